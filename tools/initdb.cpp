// Sets up a database for Tarvix, in one of two ways:
//
// The local server of a single-machine installation (what ./run does):
//   tarvix-initdb --socket PATH --port N --config FILE [--regions FILE]
// reaches the server through its socket as the operating-system user who owns
// it, creates the database when it is missing (printing the password of
// "admin" once), gives the application account its password and writes the
// client settings file, marked as the local server's. A run that fails takes
// away the database and accounts it made, gives an account that was there
// the way it logged in and the rights it had and puts back a settings file
// it replaced. A database whose set-up a run began and never finished (a
// run killed outright) is taken away, with the accounts that run made and
// the rights it granted an account that was there, and laid down again. An
// account that another installation may use (it holds rights on another
// database) is never dropped, and keeps its password: a run whose settings
// hold another is refused, as is one that would make the account for this
// machine beside one of the same name at another host that another
// installation may use.
//
// An association's shared server:
//   tarvix-initdb --host HOST [--port N] --admin-user NAME --app-host PATTERN
//                 --config FILE [--database NAME] [--ca-file FILE] [--regions FILE]
//                 [--client-server NAME] [--socket PATH]
// asks for the administrative account's password on the terminal, lays down
// a new database (refusing one that holds tables, and one a run began and
// never finished with what it left), creates the application
// account with row rights on that database only, and "admin", and writes the
// settings file to hand to the schools, with the CA certificate beside it.
// A server that is not secure is refused with how to give it a certificate.
// What can be checked (the settings' folder, the CA file, the account's
// rights) is checked before anything is made; a run that fails later takes
// away what it made. On the server itself (--host 127.0.0.1), the server is
// reached over TLS when it has it, or through --socket.
//
// Either way, a run that lays a database down (a new one, or one laid down
// again over an unfinished set-up) reads the region names of --regions
// before anything is made: a file that is not a plain one, cannot be read or
// holds no name is refused, and a database laid down without them is said
// to hold none. A run over an installation that stands does not read it.
// Set-up runs on one server take turns: each holds the
// server's set-up lock (db/SetUpLock.h) from its first check to its last
// change, its removal of what it made included; a run waits a minute at
// most for another to finish. Database and account names hold only
// letters, digits and _, and each file is written whole or not at all, an
// earlier one left as it was when the write fails. The output, which alone
// shows the password of "admin", is part of the run: a run whose output
// cannot be written, or that is interrupted (SIGINT, SIGHUP, SIGTERM), is
// undone as a failed one.
// A new database is marked unfinished before anything goes into it, and
// the mark is taken away as the run's last step, once that password is out;
// in between, the mark names each account and right once the run has made
// it. A run whose session with the server is lost cannot know whether the
// statement it had sent took effect: it looks again on a new session before
// it says what the server holds (tools/SetUpRun.h).
#include "app/ClientConfiguration.h"
#include "db/AccountUse.h"
#include "db/DatabaseInstaller.h"
#include "db/SetUpRights.h"
#include "db/UnfinishedSetUp.h"
#include "HandOverFiles.h"
#include "RunSignals.h"
#include "SetUpRun.h"
#include "UnfinishedRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <iostream>
#include <pwd.h>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr const char* kCaFileName = tools::HandOverFiles::kCaFileName;

using tools::fail;
using tools::SetUpRun;

// A value as a refusal shows it: quoted, with control characters written
// out, so that a line break at its end can be seen.
QString shown(const QString& value)
{
    QString text = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            text += QStringLiteral("\\t");
        else if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            text += QLatin1Char('\\') + c;
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            text += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text + QLatin1Char('"');
}

// Why a database or account name is refused; empty when it is plain.
QString nameProblem(const QString& what, const QString& name)
{
    if (db::isPlainName(name))
        return {};
    const QString why = name.isEmpty()       ? QStringLiteral("it is empty")
                        : name.size() > 64   ? QStringLiteral("it has %1 characters, more than 64").arg(name.size())
                                             : QStringLiteral("it holds other characters than letters, digits and _");
    return QStringLiteral("the %1 %2 is refused: %3 (database and account names may hold only letters, digits and _, "
                          "1 to 64 of them); nothing was changed")
        .arg(what, shown(name), why);
}

// Why the hosts of --app-host are refused; empty when they are plain.
QString hostProblem(const QString& host)
{
    if (db::isPlainHost(host))
        return {};
    const QString why = host.isEmpty()       ? QStringLiteral("it is empty")
                        : host.size() > 60   ? QStringLiteral("it has %1 characters, more than 60").arg(host.size())
                                             : QStringLiteral("it holds other characters than letters, digits and "
                                                              "_ . % : -");
    return QStringLiteral("the hosts %1 of --app-host are refused: %2 (a host name, address or pattern of letters, "
                          "digits and _ . % : -, 1 to 60 of them); nothing was changed")
        .arg(shown(host), why);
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

QString adminPasswordText(const QString& password)
{
    return QStringLiteral("\n  New database created. Log in as super user:\n"
                          "    user name: admin\n    password:  %1\n"
                          "  (shown only this once; change it on the personal page)\n\n")
        .arg(password);
}

// A database laid down without region names: a host unit cannot be added
// without one, and the program never writes them.
QString noRegionsText(const QString& database)
{
    return QStringLiteral("  The database %1 holds no region names (no --regions file was given), and a host\n"
                          "  unit cannot be added without one. An administrator of the server adds them,\n"
                          "  a row for each name, with the mariadb client:\n"
                          "    INSERT INTO `%1`.zvk_qyb (qymc) VALUES ('a region'), ('another region');\n\n")
        .arg(database);
}

// Schema, seed rows, regions and "admin" on a new, empty database; returns
// the password of "admin", or nothing (with error) on failure.
std::optional<QString> layDownDatabase(const db::ConnectionParams& onDb, const QStringList& regions, QString* error)
{
    db::DbError err;
    db::ConnectionPtr c = db::connectDatabase(onDb, &err);
    if (!c) {
        *error = err.message;
        return std::nullopt;
    }
    if (!db::installSchema(c.get(), error))
        return std::nullopt;
    if (!db::addRegions(c.get(), regions, error))
        return std::nullopt;
    const QString adminPassword = db::randomPassword(12);
    if (!db::addSuperUser(c.get(), QStringLiteral("admin"), adminPassword, error))
        return std::nullopt;
    return adminPassword;
}

struct Options {
    QString socket, host, adminUser, database, appUser, appHost, configPath, caFile, clientServer;
    std::optional<QString> regionsFile;  // --regions
    unsigned port = 0;
};

// The names of --regions (none without it) for a database the run is about
// to lay down. A database without region names takes no host unit, and
// neither form can add them to it later: a file given that yields none is
// refused, with why, before anything is made.
std::optional<QStringList> readRegions(const Options& o, QString* why)
{
    if (!o.regionsFile)
        return QStringList();
    const std::optional<QStringList> regions = db::readRegionList(*o.regionsFile, why);
    if (regions && regions->isEmpty())
        *why = QStringLiteral("it holds no region name (one a line; a line that starts with # is a comment), and a "
                              "host unit cannot be added without one");
    if (regions && !regions->isEmpty())
        return regions;
    *why = QStringLiteral("the region file %1 of --regions is refused: %2; nothing was changed")
               .arg(shown(*o.regionsFile), *why);
    return std::nullopt;
}

// The hosts of the local server's application account.
const QStringList kLocalHosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};

int setUpLocalServer(const Options& o)
{
    db::ConnectionParams adminParams;
    adminParams.socket = o.socket;
    adminParams.user = o.adminUser.isEmpty() ? operatingSystemUser() : o.adminUser;
    adminParams.readTimeoutSeconds = adminParams.writeTimeoutSeconds = 300;
    db::DbError err;
    db::ConnectionPtr admin = db::connectDatabase(adminParams, &err);
    if (!admin)
        return fail(tools::interruption() != 0 ? QStringLiteral("the run was %1; nothing was changed")
                                                      .arg(tools::interruptionText())
                                               : QStringLiteral("cannot reach the local server: ") + err.message);

    // A database made here whose "admin" password is never shown could
    // not be logged into, and a later run would keep it; an account whose
    // password changed locks out the clients that hold the earlier one: a
    // run that ends before it is done takes back what it made and changed.
    SetUpRun run(o.configPath, o.database, o.appUser);
    run.setAdmin(admin.get());
    if (run.interruptedAfter("connected"))
        return run.undoAndFail({});
    QString error;
    if (!run.takeTurn(&error))
        return fail(error);
    QString adminPassword;
    db::ConnectionParams onDb = adminParams;
    onDb.database = o.database;
    // What a run of this tool began and never finished is no installation:
    // nobody saw its password. It is taken away and laid down anew.
    std::optional<db::UnfinishedSetUp> unfinished;
    if (!db::readUnfinishedSetUp(admin.get(), o.database, &unfinished, &error))
        return run.undoAndFail(error);

    // The settings file of the local server: its account gets the password
    // the file holds (a new one when it holds none), so a server whose data
    // folder was made anew matches the file again. Not an account another
    // installation may use, though, unless that is its password already:
    // their settings hold it.
    const bool existed = QFileInfo::exists(o.configPath);
    app::ClientConfiguration config = app::loadClientConfiguration(o.configPath);
    static const QRegularExpression plainPassword(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{16,64}")));
    const QString appPassword = plainPassword.match(config.databasePassword).hasMatch() ? config.databasePassword
                                                                                       : db::randomPassword(24);
    std::optional<QString> locksOut =
        db::passwordChangeLocksOut(admin.get(), o.appUser, kLocalHosts, o.database, appPassword, &error);
    // Nor an account of this machine beside one of the same name at another
    // host that another installation may use: it would take its clients here.
    if (locksOut && locksOut->isEmpty())
        locksOut = db::newAccountLocksOut(admin.get(), o.appUser, kLocalHosts, &error);
    if (!locksOut)
        return run.undoAndFail(error);
    if (!locksOut->isEmpty())
        return fail(QStringLiteral("%1; nothing was changed. Give the database %2 an account of its own with "
                                   "--app-user NAME")
                        .arg(*locksOut, o.database));
    std::optional<db::SetUpState> found;
    if (!unfinished) {
        found = db::readSetUpState(admin.get(), o.database, &error);
        if (!found)
            return run.undoAndFail(error);
    }
    // An empty database, as a run cut off right after it made it leaves,
    // gets the tables, as does one laid down again; an installation that
    // stands needs no region names.
    std::optional<QStringList> regions;
    if (unfinished || found->tables == 0) {
        regions = readRegions(o, &error);
        if (!regions)
            return fail(error);
    }
    if (unfinished) {
        if (!tools::removeUnfinished(admin.get(), o.database, *unfinished, run.output()))
            return 1;
        found = db::readSetUpState(admin.get(), o.database, &error);
        if (!found)
            return run.undoAndFail(error);
    }
    if (found->tables == 0) {
        if (!run.makeDatabase(found->databaseThere, &error))
            return run.undoAndFail(error);
        if (run.interruptedAfter("database-made"))
            return run.undoAndFail({});
        const std::optional<QString> password = layDownDatabase(onDb, regions.value_or(QStringList()), &error);
        if (!password)
            return run.undoAndFail(error);
        adminPassword = *password;
        run.noteAdminPassword(adminPassword);
        if (run.interruptedAfter("tables-laid-down"))
            return run.undoAndFail({});
    } else {
        db::ConnectionPtr c = db::connectDatabase(onDb, &err);
        if (!c || !db::upgradeSchema(c.get(), &error))
            return run.undoAndFail(c ? error : err.message);
    }

    if (!db::grantApplicationAccount(admin.get(), o.database, o.appUser, appPassword, &error, kLocalHosts,
                                     &run.made(), run.noteMade()))
        return run.undoAndFail(error);
    if (run.interruptedAfter("account-granted"))
        return run.undoAndFail({});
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
        if (!run.files().writeSettings(config, &error))
            return run.undoAndFail(error);
        if (run.interruptedAfter("settings-written"))
            return run.undoAndFail({});
        run.output().print(QStringLiteral("Client settings written to %1\n").arg(o.configPath));
    }
    if (!adminPassword.isEmpty())
        run.output().print(adminPasswordText(adminPassword));
    if (!adminPassword.isEmpty() && !o.regionsFile)
        run.output().print(noRegionsText(o.database));
    return run.finish();
}

// The name the schools' clients use for the server, which its certificate
// must hold.
QString serverNameForClients(const Options& o) { return o.clientServer.isEmpty() ? o.host : o.clientServer; }

// How to give the server a certificate that the clients accept for that
// name; nextStep says what follows once the server has it.
QString certificateInstructions(const QString& serverName, const QString& nextStep)
{
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\d{1,3}(\.\d{1,3}){3}|.*:.*)")));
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

QString handOverText(const Options& o)
{
    const QString folder = QFileInfo(o.configPath).absolutePath();
    const QString settings = QFileInfo(o.configPath).fileName();
    if (!o.caFile.isEmpty())
        return QStringLiteral("  Hand each school these two files from %1:\n"
                              "    %2 the settings, which name %3 as their caFile\n"
                              "    %4 the certificate of the CA that signed the server's\n"
                              "  At the school both go into ~/.config/tarvix/, the settings as tarvix.ini.\n\n")
            .arg(folder, settings.leftJustified(14), QLatin1String(kCaFileName),
                 QString::fromLatin1(kCaFileName).leftJustified(14));
    return QStringLiteral("  Hand each school %1 from %2; at the school it goes into\n"
                          "  ~/.config/tarvix/ as tarvix.ini. A server certificate signed by a CA of your\n"
                          "  own needs that CA's certificate beside it as ca.pem, and caFile=ca.pem under\n"
                          "  [database] in the settings (--ca-file does both).\n\n")
        .arg(settings, folder);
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

// A value of SHOW … LIKE; nothing (with error) when it cannot be read.
std::optional<QString> sessionValue(db::Connection* c, const QString& statement, QString* error)
{
    db::ResultSet r = db::runQuery(c, statement);
    if (!r.isValid()) {
        *error = QStringLiteral("cannot read whether the server has TLS: ") + r.error().message;
        return std::nullopt;
    }
    return r.readText(QStringLiteral("Value"));
}

// For a server reached on its own machine: when it has no certificate yet,
// how to give it one; when it has, that it must hold the schools' name;
// nothing (with error) when that cannot be read.
std::optional<QString> localTlsNote(db::Connection* admin, const Options& o, QString* error)
{
    const std::optional<QString> cipher =
        sessionValue(admin, QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"), error);
    const std::optional<QString> haveSsl =
        cipher ? sessionValue(admin, QStringLiteral("SHOW VARIABLES LIKE 'have_ssl'"), error) : std::nullopt;
    if (!haveSsl)
        return std::nullopt;
    if (cipher->isEmpty() && *haveSsl != QLatin1String("YES"))
        return certificateInstructions(serverNameForClients(o),
                                       QStringLiteral("Hand ca.pem to the schools with the settings file.")) +
               QLatin1Char('\n');
    if (!db::isLocalServer(db::ConnectionParams{.host = serverNameForClients(o)}))
        return QStringLiteral("  Reached on its own machine, the server's certificate was not checked for the "
                              "name\n  %1, which the schools use: it must hold that name.\n\n")
            .arg(serverNameForClients(o));
    return QString();
}

// Before anything is made: the account holds the rights the set-up needs.
bool checkRights(db::Connection* admin, const Options& o, QString* error)
{
    const std::optional<QStringList> grants = db::ownGrants(admin);
    if (!grants) {
        *error = QStringLiteral("cannot read the rights of %1: %2; nothing was changed")
                     .arg(o.adminUser, admin->lastError().message);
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
    if (const QString problem = hostProblem(o.appHost); !problem.isEmpty())
        return fail(problem);

    // What can be checked before the server: nothing is made yet.
    SetUpRun run(o.configPath, o.database, o.appUser);
    tools::HandOverFiles& files = run.files();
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
    if (tools::interruption() != 0)
        return fail(QStringLiteral("the run was %1; nothing was changed").arg(tools::interruptionText()));
    db::DbError err;
    db::ConnectionPtr admin = db::connectDatabase(adminParams, &err);
    if (!admin && tools::interruption() != 0)
        return fail(QStringLiteral("the run was %1; nothing was changed").arg(tools::interruptionText()));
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
    run.setAdmin(admin.get());
    if (run.interruptedAfter("connected"))
        return run.undoAndFail({});
    if (!run.takeTurn(&error))
        return fail(error);

    if (!checkRights(admin.get(), o, &error))
        return fail(error);
    std::optional<db::UnfinishedSetUp> unfinished;
    if (!db::readUnfinishedSetUp(admin.get(), o.database, &unfinished, &error))
        return fail(error + QStringLiteral("; nothing was changed"));
    if (unfinished)
        return fail(tools::unfinishedRefusal(admin.get(), o.database, o.appUser, *unfinished));
    const std::optional<db::SetUpState> found = db::readSetUpState(admin.get(), o.database, &error);
    if (!found)
        return fail(error + QStringLiteral("; nothing was changed"));
    if (found->tables > 0)
        return fail(QStringLiteral("the database %1 already holds tables; nothing was changed").arg(o.database));
    const std::optional<bool> accountThere = db::accountExists(admin.get(), o.appUser);
    if (!accountThere)
        return fail(QStringLiteral("cannot read the server's accounts: %1; nothing was changed")
                        .arg(admin->lastError().message));
    if (*accountThere)
        return fail(QStringLiteral("the account %1 exists already; choose another with --app-user").arg(o.appUser));

    const std::optional<QStringList> regions = readRegions(o, &error);
    if (!regions)
        return fail(error);

    // Reached on its own machine, the server's certificate has not been
    // checked for the schools' name: read now, before anything is made, so
    // that a read that fails is no word about the server.
    std::optional<QString> tlsNote;
    if (db::isLocalServer(adminParams)) {
        tlsNote = localTlsNote(admin.get(), o, &error);
        if (!tlsNote)
            return fail(error + QStringLiteral("; nothing was changed"));
    }

    // From here on, a run that ends before it is done takes away what it made.
    if (!run.makeDatabase(found->databaseThere, &error))
        return run.undoAndFail(error);
    if (run.interruptedAfter("database-made"))
        return run.undoAndFail({});
    db::ConnectionParams onDb = adminParams;
    onDb.database = o.database;
    const std::optional<QString> adminPassword = layDownDatabase(onDb, *regions, &error);
    if (!adminPassword)
        return run.undoAndFail(error);
    run.noteAdminPassword(*adminPassword);
    if (run.interruptedAfter("tables-laid-down"))
        return run.undoAndFail({});
    const QString appPassword = db::randomPassword(24);
    if (!db::grantApplicationAccount(admin.get(), o.database, o.appUser, appPassword, &error, {o.appHost},
                                     &run.made(), run.noteMade()))
        return run.undoAndFail(error);
    if (run.interruptedAfter("account-granted"))
        return run.undoAndFail({});

    app::ClientConfiguration config;
    config.databaseServer = serverNameForClients(o);
    config.databasePort = o.port;
    config.databaseAccount = o.appUser;
    config.databasePassword = appPassword;
    config.databaseName = o.database;
    // Relative: the client takes it from the folder of its settings file.
    if (!o.caFile.isEmpty()) {
        if (!files.placeCa(o.caFile, &error))
            return run.undoAndFail(error);
        config.databaseCaFile = QString::fromLatin1(kCaFileName);
        if (run.interruptedAfter("ca-placed"))
            return run.undoAndFail({});
    }
    if (!files.writeSettings(config, &error))
        return run.undoAndFail(error);
    if (run.interruptedAfter("settings-written"))
        return run.undoAndFail({});
    tools::RunOutput& out = run.output();
    out.print(QStringLiteral("Client settings for the schools written to %1 (it holds the account's password;\n"
                             "hand it over as you would a key).\n")
                  .arg(o.configPath));
    out.print(adminPasswordText(*adminPassword));
    if (!o.regionsFile)
        out.print(noRegionsText(o.database));
    if (tlsNote)
        out.print(*tlsNote);
    out.print(handOverText(o));
    return run.finish();
}

}  // namespace

int main(int argc, char* argv[])
{
    // A file-size limit in the administrator's shell, or output into a pipe
    // that nobody reads, then fails the write (EFBIG, EPIPE), which the run
    // undoes, instead of killing it half-way; an interrupt ends the run as
    // a failure does.
    tools::catchRunSignals();
    // Where alone the password of "admin" is shown: when it is closed, the
    // run would make a database nobody can log into (and the first file
    // opened would take its place).
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1)
        return fail(QStringLiteral("standard output is closed, so the password of \"admin\" of a new database would "
                                   "be shown nowhere; nothing was changed"));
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

    if (o.host.isEmpty() && o.socket.isEmpty())
        parser.showHelp(2);
    // Spliced into statements: anything more would change what they mean.
    if (const QString problem = nameProblem(QStringLiteral("database name"), o.database); !problem.isEmpty())
        return fail(problem);
    if (const QString problem = nameProblem(QStringLiteral("account name"), o.appUser); !problem.isEmpty())
        return fail(problem);
    if (parser.isSet(regionsOpt))
        o.regionsFile = parser.value(regionsOpt);
    return o.host.isEmpty() ? setUpLocalServer(o) : setUpSharedServer(o);
}
