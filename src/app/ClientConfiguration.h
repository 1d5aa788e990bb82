#pragma once
#include <QByteArray>
#include <QString>

#include "db/Database.h"

namespace app {

// Installation settings, read at start-up before anything else. Nothing here
// is built into the program: each installation writes its own file.
struct ClientConfiguration {
    QString databaseServer;
    unsigned databasePort = 0;  // 0: the default MySQL port
    QString databaseAccount;
    QString databasePassword;
    QString databaseName;
    // PEM file of the CA that signed a remote server's certificate. In the
    // settings file a relative path is taken from the file's own folder.
    QString databaseCaFile;
    // Written by the local set-up: ./run keeps the local server of this
    // file running and may recreate its database.
    bool localServer = false;
    QString associationWebAddress;
    QString associationPostalAddress;
    QString associationTelephone;
    QString localExportDatabasePassword;
    // The shop's picture server.
    QString pictureFtpHost;
    unsigned pictureFtpPort = 21;
    QString pictureFtpAccount;
    QString pictureFtpPassword;
    QString pictureWebHost;
    QString shopSamplePictureAddress;

    // For the user-interface thread: a server that stops answering fails a
    // statement within half a minute.
    db::ConnectionParams connectionParams() const;
    // For worker jobs, whose exports may wait long for their rows.
    db::ConnectionParams workerConnectionParams() const;
};

// The configuration of this run.
ClientConfiguration& clientConfiguration();

// ~/.config/tarvix/tarvix.ini (or $XDG_CONFIG_HOME/tarvix/tarvix.ini).
QString clientConfigurationPath();
// Reads the file; a missing file leaves every value empty.
ClientConfiguration loadClientConfiguration(const QString& path);
// The bytes saveClientConfiguration writes for config.
QByteArray clientConfigurationText(const ClientConfiguration& config);
// Writes the file readable by its owner only (it holds passwords), all or
// nothing: on failure an old file is left as it was, and error says why.
bool saveClientConfiguration(const ClientConfiguration& config, const QString& path, QString* error = nullptr);

}  // namespace app
