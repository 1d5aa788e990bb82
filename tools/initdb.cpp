// Sets up a database for Tarvix, in one of two ways:
//
// The local server of a single-machine installation (what ./run does):
//   tarvix-initdb --socket PATH --port N --config FILE [--regions FILE]
// reaches the server through its socket as the operating-system user who owns
// it, creates the database when it is missing (printing the password of
// "admin" once), gives the application account its password and writes the
// client settings file, marked as the local server's. A run that fails takes
// away the database and accounts it made.
//
// An association's shared server:
//   tarvix-initdb --host HOST [--port N] --admin-user NAME --app-host PATTERN
//                 --config FILE [--database NAME] [--ca-file FILE] [--regions FILE]
//                 [--client-server NAME] [--socket PATH]
// asks for the administrative account's password on the terminal, lays down
// a new database (refusing one that holds tables), creates the application
// account with row rights on that database only, and "admin", and writes the
// settings file to hand to the schools, with the CA certificate beside it.
// A server that is not secure is refused with how to give it a certificate.
// What can be checked (the settings' folder, the CA file, the account's
// rights) is checked before anything is made; a run that fails later takes
// away what it made. On the server itself (--host 127.0.0.1), the server is
// reached over TLS when it has it, or through --socket.
//
// Either way, database and account names hold only letters, digits and _,
// and each file is written whole or not at all, an earlier one left as it
// was when the write fails.
#include "app/ClientConfiguration.h"
#include "db/DatabaseInstaller.h"
#include "db/SetUpRights.h"
#include "HandOverFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pwd.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr const char* kCaFileName = tools::HandOverFiles::kCaFileName;

int fail(const QString& what)
{
    std::fprintf(stderr, "tarvix-initdb: %s\n", what.toLocal8Bit().constData());
    return 1;
}

QString operatingSystemUser()
{
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// Read from the terminal without echo; from standard input when that is not
// a terminal (a script that pipes the password in).
QString readSecret(const char* prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    return QString::fromLocal8Bit(line.c_str());
}

void printAdminPassword(const QString& password)
{
    std::printf("\n  New database created. Log in as super user:\n"
                "    user name: admin\n    password:  %s\n"
                "  (shown only this once; change it on the personal page)\n\n",
                password.toLocal8Bit().constData());
}

// Schema, seed rows, regions and "admin" on a new, empty database; returns
// the password of "admin", or nothing (with error) on failure.
std::optional<QString> layDownDatabase(const db::ConnectionParams& onDb, const QString& regionsPath, QString* error)
{
    db::DbError err;
    db::ConnectionPtr c = db::connectDatabase(onDb, &err);
    if (!c) {
        *error = err.message;
        return std::nullopt;
    }
    if (!db::installSchema(c.get(), error))
        return std::nullopt;
    if (!regionsPath.isEmpty() && !db::addRegions(c.get(), db::readRegionList(regionsPath), error))
        return std::nullopt;
    const QString adminPassword = db::randomPassword(12);
    if (!db::addSuperUser(c.get(), QStringLiteral("admin"), adminPassword, error))
        return std::nullopt;
    return adminPassword;
}

struct Options {
    QString socket, host, adminUser, database, appUser, appHost, configPath, regionsPath, caFile, clientServer;
    unsigned port = 0;
};

// A run that failed after it began to make things: takes them away again
// and says what it removed, or names what is left and how to remove it.
int undoAndFail(db::Connection* admin, const db::NewInstallation& made, tools::HandOverFiles& files, const QString& why)
{
    fail(why);
    const db::Removal onServer = db::removeInstallation(admin, made);
    const tools::HandOverFiles::Removal inFiles = files.removeWhatWasMade();
    if (onServer.left.isEmpty() && inFiles.left.isEmpty()) {
        const QStringList removed = onServer.removed + inFiles.removed;
        if (removed.isEmpty())
            fail(QStringLiteral("the run had made nothing yet, so nothing is left behind; once the cause is mended, "
                                "the same command sets the server up"));
        else
            fail(QStringLiteral("everything this run made is removed again (%1); once the cause is mended, the same "
                                "command sets the server up")
                     .arg(removed.join(QStringLiteral(", "))));
        return 1;
    }
    if (!onServer.left.isEmpty())
        fail(QStringLiteral("not everything this run made could be removed; left on the server, removed by an "
                            "administrator with the DROP right with:\n    %1")
                 .arg(onServer.left.join(QStringLiteral("\n    "))));
    if (!inFiles.left.isEmpty())
        fail(QStringLiteral("left behind, to be removed: %1").arg(inFiles.left.join(QStringLiteral(", "))));
    return 1;
}

int setUpLocalServer(const Options& o)
{
    db::ConnectionParams adminParams;
    adminParams.socket = o.socket;
    adminParams.user = o.adminUser.isEmpty() ? operatingSystemUser() : o.adminUser;
    adminParams.readTimeoutSeconds = adminParams.writeTimeoutSeconds = 300;
    db::DbError err;
    db::ConnectionPtr admin = db::connectDatabase(adminParams, &err);
    if (!admin)
        return fail(QStringLiteral("cannot reach the local server: ") + err.message);

    // A database made here whose "admin" password is never shown could
    // not be logged into, and a later run would keep it: a failure from
    // here on takes away what the run made.
    tools::HandOverFiles files(o.configPath);
    db::NewInstallation made{.database = o.database, .account = o.appUser};
    QString error;
    QString adminPassword;
    db::ConnectionParams onDb = adminParams;
    onDb.database = o.database;
    if (!db::databaseExists(admin.get(), o.database)) {
        if (!db::createDatabase(admin.get(), o.database, &error))
            return fail(error);
        made.databaseMade = true;
        const std::optional<QString> password = layDownDatabase(onDb, o.regionsPath, &error);
        if (!password)
            return undoAndFail(admin.get(), made, files, error);
        adminPassword = *password;
    } else {
        db::ConnectionPtr c = db::connectDatabase(onDb, &err);
        if (!c || !db::upgradeSchema(c.get(), &error))
            return fail(c ? error : err.message);
    }

    // The settings file of the local server: its account gets the password
    // the file holds (a new one when it holds none), so a server whose data
    // folder was made anew matches the file again.
    const bool existed = QFileInfo::exists(o.configPath);
    app::ClientConfiguration config = app::loadClientConfiguration(o.configPath);
    static const QRegularExpression plainPassword(QStringLiteral("^[A-Za-z0-9]{16,64}$"));
    const QString appPassword = plainPassword.match(config.databasePassword).hasMatch() ? config.databasePassword
                                                                                       : db::randomPassword(24);
    if (!db::grantApplicationAccount(admin.get(), o.database, o.appUser, appPassword, &error,
                                     {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}, &made.hosts))
        return undoAndFail(admin.get(), made, files, error);
    const bool changed = !existed || !config.localServer || config.databasePort != o.port ||
                         config.databasePassword != appPassword || config.databaseAccount != o.appUser ||
                         config.databaseName != o.database;
    config.databaseServer = QStringLiteral("127.0.0.1");
    config.databasePort = o.port;
    config.databaseAccount = o.appUser;
    config.databasePassword = appPassword;
    config.databaseName = o.database;
    config.localServer = true;
    if (changed) {
        if (!files.writeSettings(config, &error))
            return undoAndFail(admin.get(), made, files, error);
        std::printf("Client settings written to %s\n", o.configPath.toLocal8Bit().constData());
    }
    if (!adminPassword.isEmpty())
        printAdminPassword(adminPassword);
    return 0;
}

// The name the schools' clients use for the server, which its certificate
// must hold.
QString serverNameForClients(const Options& o) { return o.clientServer.isEmpty() ? o.host : o.clientServer; }

// How to give the server a certificate that the clients accept for that
// name; nextStep says what follows once the server has it.
QString certificateInstructions(const QString& serverName, const QString& nextStep)
{
    static const QRegularExpression address(QStringLiteral(R"(^(\d{1,3}(\.\d{1,3}){3}|.*:.*)$)"));
    const QString altName =
        (address.match(serverName).hasMatch() ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + serverName;
    return QStringLiteral(
               "  Clients reach a server that is not on their own machine only over TLS and\n"
               "  check its certificate for the name they use (%1). To give the server one:\n"
               "\n"
               "  1. On a machine of your own, make a CA and a server certificate signed by it\n"
               "     (ca-key.pem stays there, never on the server or at the schools):\n"
               "       openssl req -x509 -newkey rsa:4096 -nodes -days 3650 -subj \"/CN=Tarvix CA\" \\\n"
               "           -keyout ca-key.pem -out ca.pem\n"
               "       openssl req -newkey rsa:4096 -nodes -subj \"/CN=%1\" \\\n"
               "           -keyout server-key.pem -out server.csr\n"
               "       printf 'subjectAltName=%2\\n' > server.ext\n"
               "       openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial \\\n"
               "           -days 3650 -extfile server.ext -out server-cert.pem\n"
               "     The subjectAltName holds the server's name as the schools reach it:\n"
               "     DNS:host.name for a host name, IP:address for an address.\n"
               "  2. Copy server-cert.pem and server-key.pem to the server, e.g. into\n"
               "     /etc/mysql/tls/ (the key readable only by the account the server runs as),\n"
               "     and add to the server's configuration (MariaDB: section [mariadb];\n"
               "     MySQL: section [mysqld]):\n"
               "       ssl_cert = /etc/mysql/tls/server-cert.pem\n"
               "       ssl_key  = /etc/mysql/tls/server-key.pem\n"
               "       require_secure_transport = ON\n"
               "     and restart the server.\n"
               "  3. %3\n"
               "  (A certificate from a CA that the schools' systems trust needs no ca.pem.)\n")
        .arg(serverName, altName, nextStep);
}

void printHandOver(const Options& o)
{
    const QString folder = QFileInfo(o.configPath).absolutePath();
    const QString settings = QFileInfo(o.configPath).fileName();
    if (!o.caFile.isEmpty())
        std::printf("  Hand each school these two files from %s:\n"
                    "    %-14s the settings, which name %s as their caFile\n"
                    "    %-14s the certificate of the CA that signed the server's\n"
                    "  At the school both go into ~/.config/tarvix/, the settings as tarvix.ini.\n\n",
                    folder.toLocal8Bit().constData(), settings.toLocal8Bit().constData(), kCaFileName,
                    kCaFileName);
    else
        std::printf("  Hand each school %s from %s; at the school it goes into\n"
                    "  ~/.config/tarvix/ as tarvix.ini. A server certificate signed by a CA of your\n"
                    "  own needs that CA's certificate beside it as ca.pem, and caFile=ca.pem under\n"
                    "  [database] in the settings (--ca-file does both).\n\n",
                    settings.toLocal8Bit().constData(), folder.toLocal8Bit().constData());
}

// Refused because the server cannot be reached over TLS or the CA
// certificate is not there yet: why, and how to give the server one.
int refuseWithInstructions(const Options& o, const QString& why)
{
    fail(why);
    std::fprintf(stderr, "\n%s",
                 certificateInstructions(serverNameForClients(o),
                                         QStringLiteral("Run tarvix-initdb again, with --ca-file ca.pem."))
                     .toLocal8Bit()
                     .constData());
    return 1;
}

QString sessionValue(db::Connection* c, const QString& statement)
{
    return db::runQuery(c, statement).readText(QStringLiteral("Value"));
}

// Before anything is made: the account holds the rights the set-up needs.
bool checkRights(db::Connection* admin, const Options& o, QString* error)
{
    const std::optional<QStringList> grants = db::ownGrants(admin);
    if (!grants) {
        *error = QStringLiteral("cannot read the rights of %1: %2").arg(o.adminUser, admin->lastError().message);
        return false;
    }
    const QStringList missing = db::missingSetUpRights(*grants, o.database);
    if (missing.isEmpty())
        return true;
    *error = QStringLiteral("the account %1 lacks %2; it needs %3 on the server as a whole (all but CREATE USER "
                            "may instead be granted on the database %4, and SELECT on mysql as well)%5; nothing "
                            "was changed")
                 .arg(o.adminUser, missing.join(QStringLiteral(", ")), db::setUpRights().join(QStringLiteral(", ")),
                      o.database,
                      db::grantsRoles(*grants) ? QStringLiteral("; the rights of a role count only when it is the "
                                                                "account's default role")
                                               : QString());
    return false;
}

int setUpSharedServer(const Options& o)
{
    if (o.adminUser.isEmpty() || o.appHost.isEmpty() || o.configPath.isEmpty())
        return fail(QStringLiteral("--admin-user, --app-host and --config are needed with --host"));

    // What can be checked before the server: nothing is made yet.
    tools::HandOverFiles files(o.configPath);
    QString error;
    if (!o.caFile.isEmpty() && !QFileInfo::exists(o.caFile))
        return refuseWithInstructions(o, QStringLiteral("cannot read the CA certificate %1: it is not there; "
                                                        "step 1 makes it")
                                             .arg(o.caFile));
    if (!o.caFile.isEmpty() && !files.checkCa(o.caFile, &error))
        return fail(error);
    if (!files.checkWritable(&error))
        return fail(error);

    db::ConnectionParams adminParams;
    // The client library takes the socket only without a host.
    if (o.socket.isEmpty())
        adminParams.host = o.host;
    adminParams.port = o.port;
    adminParams.socket = o.socket;
    adminParams.user = o.adminUser;
    adminParams.tlsCaFile = o.caFile;
    // On the server itself: over TLS when the server has it (one set up by
    // step 1 requires it), else through the socket given.
    adminParams.tlsWhenOfferedLocally = true;
    adminParams.readTimeoutSeconds = adminParams.writeTimeoutSeconds = 300;
    adminParams.password = readSecret("Password of the administrative account: ");
    db::DbError err;
    db::ConnectionPtr admin = db::connectDatabase(adminParams, &err);
    if (!admin) {
        if (err.kind != db::ErrorKind::NotSecure)
            return fail(QStringLiteral("cannot reach %1 as %2: %3").arg(o.host, o.adminUser, err.message));
        // On the server itself the name is not checked, only who signed it.
        const QString check = db::isLocalServer(adminParams)
                                  ? QStringLiteral("its certificate is not signed by the CA of --ca-file")
                                  : QStringLiteral("its certificate does not verify with --ca-file (or the "
                                                   "system's CAs) for the name %1")
                                        .arg(o.host);
        return refuseWithInstructions(o, QStringLiteral("cannot reach %1 as %2: the server has no TLS, or %3: %4")
                                             .arg(o.host, o.adminUser, check, err.message));
    }

    if (!checkRights(admin.get(), o, &error))
        return fail(error);
    if (db::databaseHasTables(admin.get(), o.database))
        return fail(QStringLiteral("the database %1 already holds tables; nothing was changed").arg(o.database));
    const std::optional<bool> accountThere = db::accountExists(admin.get(), o.appUser);
    if (!accountThere)
        return fail(QStringLiteral("cannot read the server's accounts: ") + admin->lastError().message);
    if (*accountThere)
        return fail(QStringLiteral("the account %1 exists already; choose another with --app-user").arg(o.appUser));

    // From here on, a failure takes away what the run made.
    db::NewInstallation made{.database = o.database, .account = o.appUser};
    if (db::databaseExists(admin.get(), o.database)) {
        made.tablesLaidDown = true;
    } else {
        if (!db::createDatabase(admin.get(), o.database, &error))
            return undoAndFail(admin.get(), made, files, error);
        made.databaseMade = true;
    }
    db::ConnectionParams onDb = adminParams;
    onDb.database = o.database;
    const std::optional<QString> adminPassword = layDownDatabase(onDb, o.regionsPath, &error);
    if (!adminPassword)
        return undoAndFail(admin.get(), made, files, error);
    const QString appPassword = db::randomPassword(24);
    if (!db::grantApplicationAccount(admin.get(), o.database, o.appUser, appPassword, &error, {o.appHost},
                                     &made.hosts))
        return undoAndFail(admin.get(), made, files, error);

    app::ClientConfiguration config;
    config.databaseServer = serverNameForClients(o);
    config.databasePort = o.port;
    config.databaseAccount = o.appUser;
    config.databasePassword = appPassword;
    config.databaseName = o.database;
    // Relative: the client takes it from the folder of its settings file.
    if (!o.caFile.isEmpty()) {
        if (!files.placeCa(o.caFile, &error))
            return undoAndFail(admin.get(), made, files, error);
        config.databaseCaFile = QString::fromLatin1(kCaFileName);
    }
    if (!files.writeSettings(config, &error))
        return undoAndFail(admin.get(), made, files, error);
    std::printf("Client settings for the schools written to %s (it holds the account's password;\n"
                "hand it over as you would a key).\n",
                o.configPath.toLocal8Bit().constData());
    printAdminPassword(*adminPassword);
    // Reached on its own machine, the server's certificate has not been
    // checked for the schools' name: when it has none yet, how to give it one.
    if (db::isLocalServer(adminParams)) {
        const bool encrypted =
            !sessionValue(admin.get(), QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")).isEmpty();
        const bool serverHasTls =
            sessionValue(admin.get(), QStringLiteral("SHOW VARIABLES LIKE 'have_ssl'")) == QLatin1String("YES");
        if (!encrypted && !serverHasTls)
            std::printf("%s\n", certificateInstructions(serverNameForClients(o),
                                                        QStringLiteral("Hand ca.pem to the schools with the "
                                                                       "settings file."))
                                    .toLocal8Bit()
                                    .constData());
        else if (!db::isLocalServer(db::ConnectionParams{.host = serverNameForClients(o)}))
            std::printf("  Reached on its own machine, the server's certificate was not checked for the name\n"
                        "  %s, which the schools use: it must hold that name.\n\n",
                        serverNameForClients(o).toLocal8Bit().constData());
    }
    printHandOver(o);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    // A file-size limit in the administrator's shell then fails the write
    // (EFBIG), which the run undoes, instead of killing it half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sets up a Tarvix database on the local or a shared server."));
    parser.addHelpOption();
    QCommandLineOption socketOpt("socket",
                                 "local server: its Unix socket (the owner's administrative access); with --host: "
                                 "the shared server's socket, when run on the server itself",
                                 "path");
    QCommandLineOption hostOpt("host", "shared server: its host name or address", "host");
    QCommandLineOption portOpt("port", "TCP port of the server", "port");
    QCommandLineOption adminOpt("admin-user", "administrative account (shared server; its password is asked)",
                                "name");
    QCommandLineOption dbOpt("database", "database name", "name", "tarvix");
    QCommandLineOption userOpt("app-user", "application account", "name", "tarvix_app");
    QCommandLineOption appHostOpt("app-host", "shared server: hosts the schools connect from (e.g. % or 10.1.%)",
                                  "pattern");
    QCommandLineOption clientServerOpt("client-server",
                                       "shared server: the name schools use for it (default: --host)", "host");
    QCommandLineOption caOpt("ca-file", "shared server: CA certificate that signed the server's (PEM)", "path");
    QCommandLineOption configOpt("config", "client settings file to write", "path");
    QCommandLineOption regionsOpt("regions", "file of region names", "path");
    parser.addOptions({socketOpt, hostOpt, portOpt, adminOpt, dbOpt, userOpt, appHostOpt, clientServerOpt, caOpt,
                       configOpt, regionsOpt});
    parser.process(app);

    Options o;
    o.socket = parser.value(socketOpt);
    o.host = parser.value(hostOpt);
    o.port = parser.value(portOpt).toUInt();
    o.adminUser = parser.value(adminOpt);
    o.database = parser.value(dbOpt);
    o.appUser = parser.value(userOpt);
    o.appHost = parser.value(appHostOpt);
    o.clientServer = parser.value(clientServerOpt);
    o.caFile = parser.value(caOpt);
    o.configPath = parser.isSet(configOpt) ? parser.value(configOpt) : app::clientConfigurationPath();
    o.regionsPath = parser.value(regionsOpt);

    if (o.host.isEmpty() && o.socket.isEmpty())
        parser.showHelp(2);
    // Spliced into statements: anything more would change what they mean.
    if (!db::isPlainName(o.database) || !db::isPlainName(o.appUser))
        return fail(QStringLiteral("database and account names may hold only letters, digits and _"));
    return o.host.isEmpty() ? setUpLocalServer(o) : setUpSharedServer(o);
}
