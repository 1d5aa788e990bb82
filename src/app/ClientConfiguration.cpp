#include "app/ClientConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

db::ConnectionParams ClientConfiguration::connectionParams() const
{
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
    db::ConnectionParams p = connectionParams();
    p.readTimeoutSeconds = 600;
    p.writeTimeoutSeconds = 600;
    return p;
}

ClientConfiguration& clientConfiguration()
{
    static ClientConfiguration config;
    return config;
}

QString clientConfigurationPath()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/tarvix/tarvix.ini");
}

ClientConfiguration loadClientConfiguration(const QString& path)
{
    ClientConfiguration c;
    if (!QFileInfo::exists(path))
        return c;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("database"));
    c.databaseServer = s.value(QStringLiteral("server")).toString();
    c.databasePort = s.value(QStringLiteral("port"), 0).toUInt();
    c.databaseAccount = s.value(QStringLiteral("account")).toString();
    c.databasePassword = s.value(QStringLiteral("password")).toString();
    c.databaseName = s.value(QStringLiteral("name")).toString();
    // A relative caFile lies beside the settings file, wherever the client
    // is started from: the CA certificate is handed over with it.
    c.databaseCaFile = s.value(QStringLiteral("caFile")).toString();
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
    c.pictureFtpPort = s.value(QStringLiteral("ftpPort"), 21).toUInt();
    c.pictureFtpAccount = s.value(QStringLiteral("ftpAccount")).toString();
    c.pictureFtpPassword = s.value(QStringLiteral("ftpPassword")).toString();
    c.pictureWebHost = s.value(QStringLiteral("webHost")).toString();
    c.shopSamplePictureAddress = s.value(QStringLiteral("samplePicture")).toString();
    s.endGroup();
    return c;
}

bool saveClientConfiguration(const ClientConfiguration& c, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Create the file with owner-only permissions before any secret goes in.
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("database"));
    s.setValue(QStringLiteral("server"), c.databaseServer);
    s.setValue(QStringLiteral("port"), c.databasePort);
    s.setValue(QStringLiteral("account"), c.databaseAccount);
    s.setValue(QStringLiteral("password"), c.databasePassword);
    s.setValue(QStringLiteral("name"), c.databaseName);
    if (!c.databaseCaFile.isEmpty())
        s.setValue(QStringLiteral("caFile"), c.databaseCaFile);
    if (c.localServer)
        s.setValue(QStringLiteral("local"), true);
    s.endGroup();
    s.beginGroup(QStringLiteral("association"));
    s.setValue(QStringLiteral("webAddress"), c.associationWebAddress);
    s.setValue(QStringLiteral("postalAddress"), c.associationPostalAddress);
    s.setValue(QStringLiteral("telephone"), c.associationTelephone);
    s.endGroup();
    s.beginGroup(QStringLiteral("localExport"));
    s.setValue(QStringLiteral("password"), c.localExportDatabasePassword);
    s.endGroup();
    s.beginGroup(QStringLiteral("pictures"));
    s.setValue(QStringLiteral("ftpHost"), c.pictureFtpHost);
    s.setValue(QStringLiteral("ftpPort"), c.pictureFtpPort);
    s.setValue(QStringLiteral("ftpAccount"), c.pictureFtpAccount);
    s.setValue(QStringLiteral("ftpPassword"), c.pictureFtpPassword);
    s.setValue(QStringLiteral("webHost"), c.pictureWebHost);
    s.setValue(QStringLiteral("samplePicture"), c.shopSamplePictureAddress);
    s.endGroup();
    s.sync();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return s.status() == QSettings::NoError;
}
