// Sets up the local database of a single-machine installation: creates the
// database on first use, its application account and the client settings
// file, and prints the password of the "admin" account once.
#include "app/ClientConfiguration.h"
#include "db/DatabaseInstaller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption socketOpt("socket", "Unix socket of the server (root access)", "path");
    QCommandLineOption portOpt("port", "TCP port the program connects to", "port");
    QCommandLineOption dbOpt("database", "database name", "name", "tarvix");
    QCommandLineOption userOpt("app-user", "application account", "name", "tarvix_app");
    QCommandLineOption configOpt("config", "client settings file to write", "path");
    QCommandLineOption regionsOpt("regions", "file of region names", "path");
    parser.addOptions({socketOpt, portOpt, dbOpt, userOpt, configOpt, regionsOpt});
    parser.process(app);

    auto fail = [](const QString& what) {
        std::fprintf(stderr, "tarvix-initdb: %s\n", what.toLocal8Bit().constData());
        return 1;
    };

    db::ConnectionParams rootParams;
    rootParams.socket = parser.value(socketOpt);
    rootParams.user = QStringLiteral("root");
    db::DbError err;
    db::ConnectionPtr root = db::connectDatabase(rootParams, &err);
    if (!root)
        return fail(QStringLiteral("cannot reach the server: ") + err.message);

    const QString dbName = parser.value(dbOpt);
    const QString configPath = parser.isSet(configOpt) ? parser.value(configOpt) : clientConfigurationPath();
    QString error;
    QString adminPassword;

    if (!db::databaseExists(root.get(), dbName)) {
        if (!db::createDatabase(root.get(), dbName, &error))
            return fail(error);
        db::ConnectionParams onDb = rootParams;
        onDb.database = dbName;
        db::ConnectionPtr c = db::connectDatabase(onDb, &err);
        if (!c)
            return fail(err.message);
        if (!db::installSchema(c.get(), &error))
            return fail(error);
        if (parser.isSet(regionsOpt) &&
            !db::addRegions(c.get(), db::readRegionList(parser.value(regionsOpt)), &error))
            return fail(error);
        adminPassword = db::randomPassword(12);
        if (!db::addSuperUser(c.get(), QStringLiteral("admin"), adminPassword, &error))
            return fail(error);
    }

    if (!QFileInfo::exists(configPath)) {
        const QString appPassword = db::randomPassword(24);
        if (!db::grantApplicationAccount(root.get(), dbName, parser.value(userOpt), appPassword, &error))
            return fail(error);
        ClientConfiguration config;
        config.databaseServer = QStringLiteral("127.0.0.1");
        config.databasePort = parser.value(portOpt).toUInt();
        config.databaseAccount = parser.value(userOpt);
        config.databasePassword = appPassword;
        config.databaseName = dbName;
        if (!saveClientConfiguration(config, configPath))
            return fail(QStringLiteral("cannot write ") + configPath);
        std::printf("Client settings written to %s\n", configPath.toLocal8Bit().constData());
    }

    if (!adminPassword.isEmpty()) {
        std::printf("\n  New database created. Log in as super user:\n"
                    "    user name: admin\n    password:  %s\n"
                    "  (shown only this once; change it on the personal page)\n\n",
                    adminPassword.toLocal8Bit().constData());
    }
    return 0;
}
