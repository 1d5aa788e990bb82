#pragma once
#include <QString>

#include "db/Database.h"

// Installation settings, read at start-up before anything else. Nothing here
// is built into the program: each installation writes its own file.
struct ClientConfiguration {
    QString databaseServer;
    unsigned databasePort = 0;  // 0: the default MySQL port
    QString databaseAccount;
    QString databasePassword;
    QString databaseName;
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

    db::ConnectionParams connectionParams() const;
};

// The configuration of this run.
ClientConfiguration& clientConfiguration();

// ~/.config/tarvix/tarvix.ini (or $XDG_CONFIG_HOME/tarvix/tarvix.ini).
QString clientConfigurationPath();
// Reads the file; a missing file leaves every value empty.
ClientConfiguration loadClientConfiguration(const QString& path);
// Writes the file readable by its owner only (it holds passwords).
bool saveClientConfiguration(const ClientConfiguration& config, const QString& path);
