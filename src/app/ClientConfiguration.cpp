/*
 * Holds the single client configuration for the run and moves it to and from an INI file.
 * loadClientConfiguration reads the database, association, localExport and pictures groups into a
 * fresh value. clientConfigurationText writes the same keys back through app::iniText, and
 * saveClientConfiguration creates the folder and writes that text with owner-only permissions.
 * connectionParams and workerConnectionParams turn the database fields into connection settings.
 */
#include "app/ClientConfiguration.h"

#include "app/IniText.h"
#include "exchange/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace app {

db::ConnectionParams ClientConfiguration::connectionParams() const
{
    // Fields not set here, such as the timeouts, keep the defaults of db::ConnectionParams.
    db::ConnectionParams p;
    p.host = databaseServer;
    p.port = databasePort;
    p.user = databaseAccount;
    p.password = databasePassword;
    p.database = databaseName;
    p.tlsCaFile = databaseCaFile;
    return p;
}

db::ConnectionParams ClientConfiguration::workerConnectionParams() const
{
    // The only difference from connectionParams is that read and write timeouts are set to 600
    // seconds.
    db::ConnectionParams p = connectionParams();
    p.readTimeoutSeconds = 600;
    p.writeTimeoutSeconds = 600;
    return p;
}

ClientConfiguration& clientConfiguration()
{
    // This function-local static is built on the first call and shared by every caller, holding
    // defaults until a loaded configuration is assigned.
    static ClientConfiguration config;
    return config;
}

QString clientConfigurationPath()
{
    // A non-empty XDG_CONFIG_HOME takes precedence; otherwise Qt's generic config location is
    // used, for example ~/.config on Linux, giving ~/.config/tarvix/tarvix.ini.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/tarvix/tarvix.ini");
}

ClientConfiguration loadClientConfiguration(const QString& path)
{
    ClientConfiguration c;
    // A missing file yields a default-constructed configuration, and nothing is created on disk.
    if (!QFileInfo::exists(path))
        return c;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("database"));
    c.databaseServer = s.value(QStringLiteral("server")).toString();
    // A missing or non-numeric port reads as 0.
    c.databasePort = s.value(QStringLiteral("port"), 0).toUInt();
    c.databaseAccount = s.value(QStringLiteral("account")).toString();
    c.databasePassword = s.value(QStringLiteral("password")).toString();
    c.databaseName = s.value(QStringLiteral("name")).toString();
    // A relative caFile lies beside the settings file, wherever the client
    // is started from: the CA certificate is handed over with it.
    c.databaseCaFile = s.value(QStringLiteral("caFile")).toString();
    // For example, caFile "ca.pem" with path /home/u/.config/tarvix/tarvix.ini becomes
    // /home/u/.config/tarvix/ca.pem, while absolute paths are kept as given.
    if (!c.databaseCaFile.isEmpty() && QFileInfo(c.databaseCaFile).isRelative())
        c.databaseCaFile = QFileInfo(path).absoluteDir().filePath(c.databaseCaFile);
    c.localServer = s.value(QStringLiteral("local"), false).toBool();
    s.endGroup();
    s.beginGroup(QStringLiteral("association"));
    c.associationWebAddress = s.value(QStringLiteral("webAddress")).toString();
    c.associationPostalAddress = s.value(QStringLiteral("postalAddress")).toString();
    c.associationTelephone = s.value(QStringLiteral("telephone")).toString();
    s.endGroup();
    s.beginGroup(QStringLiteral("localExport"));
    c.localExportDatabasePassword = s.value(QStringLiteral("password")).toString();
    s.endGroup();
    s.beginGroup(QStringLiteral("pictures"));
    c.pictureFtpHost = s.value(QStringLiteral("ftpHost")).toString();
    // When ftpPort is absent it becomes 21; a non-numeric value gives 0.
    c.pictureFtpPort = s.value(QStringLiteral("ftpPort"), 21).toUInt();
    c.pictureFtpAccount = s.value(QStringLiteral("ftpAccount")).toString();
    c.pictureFtpPassword = s.value(QStringLiteral("ftpPassword")).toString();
    c.pictureWebHost = s.value(QStringLiteral("webHost")).toString();
    c.shopSamplePictureAddress = s.value(QStringLiteral("samplePicture")).toString();
    s.endGroup();
    return c;
}

QByteArray clientConfigurationText(const ClientConfiguration& c)
{
    // Keys are written as group/key so that they read back into the groups loadClientConfiguration
    // opens.
    QList<std::pair<QString, QVariant>> entries{
        {QStringLiteral("database/server"), c.databaseServer},
        {QStringLiteral("database/port"), c.databasePort},
        {QStringLiteral("database/account"), c.databaseAccount},
        {QStringLiteral("database/password"), c.databasePassword},
        {QStringLiteral("database/name"), c.databaseName},
        {QStringLiteral("association/webAddress"), c.associationWebAddress},
        {QStringLiteral("association/postalAddress"), c.associationPostalAddress},
        {QStringLiteral("association/telephone"), c.associationTelephone},
        {QStringLiteral("localExport/password"), c.localExportDatabasePassword},
        {QStringLiteral("pictures/ftpHost"), c.pictureFtpHost},
        {QStringLiteral("pictures/ftpPort"), c.pictureFtpPort},
        {QStringLiteral("pictures/ftpAccount"), c.pictureFtpAccount},
        {QStringLiteral("pictures/ftpPassword"), c.pictureFtpPassword},
        {QStringLiteral("pictures/webHost"), c.pictureWebHost},
        {QStringLiteral("pictures/samplePicture"), c.shopSamplePictureAddress},
    };
    // caFile and local are written only when set, so an omitted entry reads back as empty or
    // false. caFile is saved as the absolute path that loading produced.
    if (!c.databaseCaFile.isEmpty())
        entries.append({QStringLiteral("database/caFile"), c.databaseCaFile});
    if (c.localServer)
        entries.append({QStringLiteral("database/local"), true});
    return app::iniText(entries);
}

bool saveClientConfiguration(const ClientConfiguration& c, const QString& path, QString* error)
{
    // mkpath also succeeds when the folder already exists. On failure the file is left untouched,
    // and error is filled only when a pointer is given.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // The text includes the database and FTP passwords, so only the owner may read or write the
    // file.
    return exchange::writeWholeFile(path, clientConfigurationText(c), QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                                    error);
}

}  // namespace app
