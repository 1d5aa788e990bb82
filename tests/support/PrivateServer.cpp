/*
 * Runs a private MariaDB server for a test by sourcing the project's shell functions in bash and
 * calling their start and stop functions on a data folder inside a QTemporaryDir. The default
 * constructor picks a port that is free on both loopback addresses and starts the server at once.
 * The address-and-port constructor only records its arguments, so start() must be called
 * afterwards. pid() and isRunning() read the pid file in the data folder, and the destructor calls
 * stop(). freshDatabase builds a database over the owner's socket connection and returns client
 * settings for an application account; overTls rewrites those settings for the TLS address.
 */
#include "support/PrivateServer.h"

#include "db/DatabaseInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <csignal>

namespace testdb {

namespace {
// Runs a script with the server functions of the scripts folder; its
// standard output, or nothing when it failed.
std::optional<QString> runServerScript(const QString& script, const QStringList& args)
{
    QProcess shell;
    // "private-server" becomes $0, so args become $1, $2 and so on inside the script.
    shell.start(QStringLiteral("bash"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral(". \"$TARVIX_SOURCE_DIR/scripts/mariadb.sh\" && ") + script,
                            QStringLiteral("private-server")} +
                    args);
    // Waits up to three minutes. An empty output still counts as success.
    if (!shell.waitForFinished(180000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        qWarning("server script failed: %s", shell.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromLocal8Bit(shell.readAllStandardOutput()).trimmed();
}
}  // namespace

PrivateServer::PrivateServer(const QStringList& serverOptions)
    : dir_(QDir::tempPath() + QStringLiteral("/tarvix-private-XXXXXX")), serverOptions_(serverOptions)
{
    // Without a temporary folder nothing starts, and isRunning() is false because there is no pid
    // file to read.
    if (!dir_.isValid())
        return;
    port_ = freePort();
    if (port_ != 0)
        start();
}

unsigned PrivateServer::freePort()
{
    // Free on both addresses, below the range the system hands out to
    // outgoing connections: a restart on the same port then cannot meet a
    // connection of another program that took the number meanwhile.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Candidates fall between 20000 and 31999.
        const quint16 candidate = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        // Both listeners close at the end of each attempt, so the port is only tested here, not
        // held.
        QTcpServer first, second;
        if (first.listen(QHostAddress(QStringLiteral("127.0.0.1")), candidate) &&
            second.listen(QHostAddress(QStringLiteral("127.0.0.2")), candidate))
            return candidate;
    }
    // Returned after 100 failed attempts. The constructor then leaves the server unstarted.
    return 0;
}

PrivateServer::PrivateServer(const QString& address, unsigned port)
    : dir_(QDir::tempPath() + QStringLiteral("/tarvix-private-XXXXXX")), addresses_(address), port_(port)
{
}

PrivateServer::~PrivateServer() { stop(); }

bool PrivateServer::start()
{
    // The certificate the shared test server presents on 127.0.0.2.
    const QString tls = QFileInfo(qEnvironmentVariable("TARVIX_TEST_TLS_CA")).absolutePath();
    // In the script, $1 is the data folder, $2 the port, $3 the certificate folder, $4 the bind
    // addresses, and $5 onwards the serverOptions, which come after the shared test options. Only
    // success is used; the start function's output is sent to standard error.
    return runServerScript(QStringLiteral("TARVIX_DB_OPTIONS=(--ssl-ca=\"$3/ca.pem\" --ssl-cert=\"$3/server-cert.pem\" "
                                          "--ssl-key=\"$3/server-key.pem\" \"${TARVIX_TEST_DB_OPTIONS[@]}\" \"${@:5}\") && "
                                          "TARVIX_DB_BIND=\"$4\" tarvix_db_start \"$1\" \"$2\" >&2"),
                           QStringList{dataDir(), QString::number(port_), tls, addresses_} + serverOptions_)
        .has_value();
}

bool PrivateServer::startWithoutTls()
{
    return runServerScript(QStringLiteral("TARVIX_DB_OPTIONS=(\"${TARVIX_TEST_DB_OPTIONS[@]}\") && TARVIX_DB_BIND=\"$3\" "
                                          "tarvix_db_start \"$1\" \"$2\" >&2"),
                           {dataDir(), QString::number(port_), addresses_})
        .has_value();
}

bool PrivateServer::stop()
{
    // Without a temporary folder there is no data folder, so there is nothing to stop.
    if (!dir_.isValid())
        return false;
    // A stopped (SIGSTOP) server must go on before it can shut down.
    if (const pid_t p = pid(); p > 0)
        kill(p, SIGCONT);
    // Success needs both the stop script to succeed and the process named in the pid file to be
    // gone.
    return runServerScript(QStringLiteral("tarvix_db_stop \"$1\""), {dataDir()}).has_value() && !isRunning();
}

pid_t PrivateServer::pid() const
{
    QFile file(dataDir() + QStringLiteral("/run/mysqld.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Unreadable contents give 0, which isRunning treats as not running.
    return static_cast<pid_t>(file.readAll().trimmed().toLong());
}

bool PrivateServer::isRunning() const
{
    const pid_t p = pid();
    // Signal 0 only checks that the process exists; nothing is sent to it.
    return p > 0 && kill(p, 0) == 0;
}

db::ConnectionPtr PrivateServer::rootConnection(const QString& database) const
{
    db::ConnectionParams p;
    // Connects through the data folder's socket as the admin user named in the environment. No
    // password is set.
    p.socket = socket();
    p.user = qEnvironmentVariable("TARVIX_TEST_ADMIN_USER");
    p.database = database;
    return db::connectDatabase(p);
}

app::ClientConfiguration PrivateServer::freshDatabase(const QString& name)
{
    // The password is made once per server and reused, so every database on it shares the same
    // account password.
    if (appPassword_.isEmpty())
        appPassword_ = db::randomPassword(20);
    return freshDatabase(name, appPassword_);
}

app::ClientConfiguration PrivateServer::freshDatabase(const QString& name, const QString& appPassword)
{
    // A password given here replaces the stored one, so later one-argument calls reuse it.
    appPassword_ = appPassword;
    app::ClientConfiguration c;
    db::ConnectionPtr root = rootConnection();
    if (!root)
        return c;
    QString error;
    root->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    db::ConnectionPtr onDb;
    // Runs in order: create, connect to the new database, install the schema, grant access. The
    // first failure stops the chain, logs the error, and returns empty settings.
    if (!db::createDatabase(root.get(), name, &error) || !(onDb = rootConnection(name)) ||
        !db::installSchema(onDb.get(), &error) ||
        !db::grantApplicationAccount(root.get(), name, QStringLiteral("tarvix_app"), appPassword_, &error)) {
        qWarning("private server database: %s", qPrintable(error));
        return c;
    }
    c.databaseServer = QStringLiteral("127.0.0.1");
    c.databasePort = port_;
    c.databaseAccount = QStringLiteral("tarvix_app");
    c.databasePassword = appPassword_;
    c.databaseName = name;
    return c;
}

app::ClientConfiguration PrivateServer::overTls(app::ClientConfiguration config)
{
    config.databaseServer = QStringLiteral("127.0.0.2");
    config.databaseCaFile = qEnvironmentVariable("TARVIX_TEST_TLS_CA");
    return config;
}

}  // namespace testdb
