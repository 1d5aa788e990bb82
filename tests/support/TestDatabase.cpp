#include "support/TestDatabase.h"

#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "db/DatabaseInstaller.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace testdb {

namespace {
QString env(const char* name)
{
    const QString v = QString::fromLocal8Bit(qgetenv(name));
    if (v.isEmpty())
        qFatal("%s is not set: run the tests through ./test", name);
    return v;
}

QString databaseNameFor(QString name)
{
    if (name.isEmpty())
        name = QString::fromLocal8Bit(qgetenv("TARVIX_TEST_NAME"));
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return (QStringLiteral("t_") + name).left(64);
}
}  // namespace

db::ConnectionPtr rootConnection(const QString& database)
{
    db::ConnectionParams p;
    p.socket = env("TARVIX_TEST_SOCKET");
    // The server's owner, authenticated by the socket itself (no password).
    p.user = env("TARVIX_TEST_ADMIN_USER");
    p.database = database;
    // It stands for a client that is alive however long a test keeps its
    // transaction open: the server does not end it for waiting.
    p.idleTransactionSeconds = 3600;
    db::DbError err;
    db::ConnectionPtr c = db::connectDatabase(p, &err);
    if (!c)
        qFatal("cannot reach the test server: %s", qPrintable(err.message));
    return c;
}

app::ClientConfiguration freshDatabase(const QString& name)
{
    const QString dbName = databaseNameFor(name);
    {
        db::ConnectionPtr root = rootConnection();
        root->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbName));
        QString error;
        if (!db::createDatabase(root.get(), dbName, &error))
            qFatal("create database: %s", qPrintable(error));
    }
    db::ConnectionPtr onDb = rootConnection(dbName);
    QString error;
    if (!db::installSchema(onDb.get(), &error))
        qFatal("schema: %s", qPrintable(error));

    app::ClientConfiguration c;
    c.databaseServer = QStringLiteral("127.0.0.1");
    c.databasePort = env("TARVIX_TEST_PORT").toUInt();
    c.databaseAccount = env("TARVIX_TEST_APP_USER");
    c.databasePassword = env("TARVIX_TEST_APP_PASSWORD");
    c.databaseName = dbName;
    c.associationWebAddress = QStringLiteral("http://www.example.org/");
    return c;
}

void openLoginConnection(const app::ClientConfiguration& config)
{
    app::clientConfiguration() = config;
    app::loginState().dbConnection = app::openDatabaseConnection();
    QVERIFY2(app::loginState().dbConnection, "login connection");
    app::readServerClock(app::loginState().dbConnection.get());
}

void resetTables(const app::ClientConfiguration& config)
{
    // The accounts a session's write check looked for are gone with the rows:
    // the fixtures that follow write over the login connection unchecked.
    if (db::Connection* login = app::loginConnection())
        login->setWriteCheck({});
    db::ConnectionPtr root = rootConnection(config.databaseName);
    db::ResultSet tables = root->query(QStringLiteral("show tables"));
    for (int i = 0; i < tables.rowCount(); ++i) {
        tables.seekRow(i);
        root->exec(QStringLiteral("DELETE FROM `%1`").arg(tables.readText(0)));
    }
    QFile seed(QStringLiteral(":/db/seed.sql"));
    QVERIFY(seed.open(QIODevice::ReadOnly));
    for (const QString& s : db::splitSqlScript(QString::fromUtf8(seed.readAll())))
        QVERIFY2(root->exec(s).ok, qPrintable(s));
}

}  // namespace testdb

#include "db/PasswordHash.h"

#include <sodium.h>

namespace testdb {

namespace {
// Fixture accounts carry real Argon2id hashes at the library's lowest cost:
// the login check reads the cost from the hash, and tests that add many
// accounts would otherwise spend their time filling 64 MiB per account.
QString fixtureHash(const QString& password)
{
    static const bool started = sodium_init() >= 0;
    Q_UNUSED(started);
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        return db::passwords::hashPassword(password);
    return QString::fromLatin1(out);
}
}  // namespace

void addAccount(db::Connection* connection, const QString& userName, const QString& password,
                const QString& role, bool approved, const QString& unit, bool clearPassword)
{
    const QString stored = clearPassword ? password : fixtureHash(password);
    db::SqlStatus st = connection->exec(
        QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, sfsh, sqrq, dlrq) "
                       "values (?, ?, ?, ?, ?, ?, now(), '0100-01-01 00:00:00')"),
        {userName, stored, role, userName, unit, approved ? QStringLiteral("Y") : QStringLiteral("N")});
    QVERIFY2(st.ok, qPrintable(st.error.message));
}

bool waitsForRowLock(db::Connection* root, unsigned long session)
{
    // The server refreshes its list of transactions only when it has not
    // been read for a tenth of a second.
    for (int i = 0; i < 40; ++i) {
        QThread::msleep(150);
        if (root->query(QStringLiteral("select count(*) from information_schema.innodb_trx "
                                       "where trx_mysql_thread_id=? and trx_state='LOCK WAIT'"),
                        {qulonglong(session)})
                .readText(0) == QLatin1String("1"))
            return true;
    }
    return false;
}

void setLoggedIn(const QString& userName, const QString& role, const QString& unit, const QString& hostUnit)
{
    app::LoginState& s = app::loginState();
    s.currentUserName = userName;
    s.currentUserRole = role;
    s.currentUserUnit = unit;
    s.hostUnitName = hostUnit;
    // A new login: what the last one checked before its writes no longer
    // applies (a test that wants the check installs it for this login).
    if (s.dbConnection)
        s.dbConnection->setWriteCheck({});
    db::ResultSet r = db::runQuery(s.dbConnection.get(), QStringLiteral("select mm, gzdw, sqrq from zvk_yhb where yhm=?"),
                                   {userName});
    s.currentUserPasswordHash = r.readText(QStringLiteral("mm"));
    // The account as the login reads it, whatever unit the caller names.
    s.loggedInAccount = app::accountIdentityOfRow(r);
}

}  // namespace testdb
