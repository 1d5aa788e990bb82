// Who reaches the server and how: the administrative account only through the
// socket, TLS with a verified certificate for every server that is not this
// machine's, and a server that stops answering.
#include "admin/NoticeStore.h"
#include "db/Database.h"
#include "support/PausedServer.h"
#include "support/ServerWithoutTls.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>


namespace {

// Reads an environment variable as local 8-bit text; an unset variable comes back as an empty
// string, and the tests pass that on as a user, path or CA file.
QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

}  // namespace

// QtTest runs these private slots in the order they are declared, all against the one database
// that initTestCase prepares. config_ is the only state the slots share.
class ServerAccessTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

    // Starts from the application's own connection parameters and changes only the host and the CA
    // file. Each check below therefore differs from a normal client only in where it connects and
    // which certificate authority it trusts.
    db::ConnectionParams appOver(const QString& host, const QString& caFile = {}) const
    {
        db::ConnectionParams p = config_.connectionParams();
        p.host = host;
        p.tlsCaFile = caFile;
        return p;
    }
    // Asks the server for the session's Ssl_version status value. The checks treat an empty value
    // as a plain connection and a value starting with TLS as an encrypted one.
    static QString tlsVersion(db::Connection* c)
    {
        return c->query(QStringLiteral("show session status like 'Ssl_version'")).readText(QStringLiteral("Value"));
    }

private slots:
    // Builds a fresh database once for the whole class and keeps its client configuration, whose
    // port and parameters every slot reuses.
    void initTestCase() { config_ = testdb::freshDatabase(); }

    void rootOnlyThroughTheSocketByItsOwner()
    {
        // A bare parameter set rather than the application's: only host, port and user are set,
        // and the login is tried over TCP.
        db::ConnectionParams tcp;
        tcp.host = QStringLiteral("127.0.0.1");
        tcp.port = config_.databasePort;
        // Both the literal root account and the configured administrative account must be refused
        // over TCP. The user name is the failure message, so a failure shows which account got in.
        for (const QString& user : {QStringLiteral("root"), env("TARVIX_TEST_ADMIN_USER")}) {
            tcp.user = user;
            db::DbError err;
            QVERIFY2(!db::connectDatabase(tcp, &err), qPrintable(user));
            // Only error code 1045 or 1698 passes. Any other failure, such as no server at all,
            // fails the check and prints the server's message.
            QVERIFY2(err.code == 1045 || err.code == 1698, qPrintable(err.message));
        }

        db::ConnectionPtr owner = testdb::rootConnection();
        QVERIFY(owner);
        // No row may remain for root on any host but localhost, nor for the anonymous user on any
        // host.
        db::ResultSet others = owner->query(QStringLiteral(
            "select count(*) as n from mysql.user where (User='root' and Host<>'localhost') or User=''"));
        QCOMPARE(others.readInt(QStringLiteral("n")), 0);
        // The administrative account on localhost must log in with the unix_socket plugin, which
        // ties the login to the operating-system user of the connecting process.
        db::ResultSet plugin = owner->query(
            QStringLiteral("select plugin from mysql.user where User=? and Host='localhost'"),
            {env("TARVIX_TEST_ADMIN_USER")});
        QCOMPARE(plugin.readText(QStringLiteral("plugin")), QStringLiteral("unix_socket"));

        // No other local user reaches the socket at all.
        const QFileInfo folder(QFileInfo(env("TARVIX_TEST_SOCKET")).absolutePath());
        // The socket folder's permissions, masked with every group and other bit, must give
        // nothing. Only its owner may list or enter it, so other local users cannot reach the
        // socket inside.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    // A server set up before root was locked down is mended by the start-up
    // script: passwordless root entries over TCP go.
    void olderServerIsHardenedOnTheNextStart()
    {
        db::ConnectionPtr owner = testdb::rootConnection();
        QVERIFY(owner->exec(QStringLiteral("CREATE USER 'root'@'127.0.0.1'")).ok);
        QVERIFY(owner->exec(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1'")).ok);
        QVERIFY(owner->exec(QStringLiteral("CREATE USER ''@'localhost'")).ok);

        // Goes two levels up from the socket path: the socket's folder first, then the folder that
        // holds it, which the hardening function takes as its argument.
        const QString dataDir = QFileInfo(QFileInfo(env("TARVIX_TEST_SOCKET")).absolutePath()).absolutePath();
        QProcess harden;
        // Runs the script's functions in a child bash. The string after -c is the script, "harden"
        // becomes $0 and dataDir becomes $1, so the directory reaches the function without being
        // spliced into the command text.
        harden.start(QStringLiteral("bash"),
                     {QStringLiteral("-c"),
                      QStringLiteral(". \"$TARVIX_SOURCE_DIR/scripts/mariadb.sh\" && "
                                     "TARVIX_DB_ADMIN=$(tarvix_db_admin) && tarvix_db_harden \"$1\""),
                      QStringLiteral("harden"), dataDir});
        // Waits up to sixty seconds, so a script that never finishes fails here instead of
        // blocking the run.
        QVERIFY(harden.waitForFinished(60000));
        // A nonzero exit fails the test and shows what the script wrote to standard error.
        QVERIFY2(harden.exitCode() == 0, harden.readAllStandardError().constData());

        // The same count as in the first check: the accounts added above must be gone after
        // hardening.
        db::ResultSet others = owner->query(QStringLiteral(
            "select count(*) as n from mysql.user where (User='root' and Host<>'localhost') or User=''"));
        QCOMPARE(others.readInt(QStringLiteral("n")), 0);
        // The owner must still get in afterwards.
        QVERIFY(testdb::rootConnection());
    }

    void localServerIsReachedWithoutTls()
    {
        db::ConnectionPtr c = db::connectDatabase(appOver(QStringLiteral("127.0.0.1")));
        QVERIFY(c);
        QCOMPARE(tlsVersion(c.get()), QString());
    }

    void remoteServerIsReachedOverVerifiedTls()
    {
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(appOver(QStringLiteral("127.0.0.2"), env("TARVIX_TEST_TLS_CA")), &err);
        QVERIFY2(c, qPrintable(err.message));
        QVERIFY(tlsVersion(c.get()).startsWith(QStringLiteral("TLS")));
        // A write and its undo show that the TLS link carries ordinary statements with non-ASCII
        // parameters, and they leave zvk_qyb as it was.
        QVERIFY(c->exec(QStringLiteral("insert into zvk_qyb (qymc) values (?)"), {QStringLiteral("远程区")}).ok);
        QVERIFY(c->exec(QStringLiteral("delete from zvk_qyb where qymc=?"), {QStringLiteral("远程区")}).ok);
    }

    // Two ways verification must fail: a CA that is not the server's, and an empty CA file.
    void remoteServerThatCannotBeVerifiedIsRefused_data()
    {
        QTest::addColumn<QString>("caFile");
        QTest::newRow("certificate of another CA") << env("TARVIX_TEST_TLS_WRONG_CA");
        QTest::newRow("only the system's CAs") << QString();
    }
    void remoteServerThatCannotBeVerifiedIsRefused()
    {
        QFETCH(QString, caFile);
        db::DbError err;
        QVERIFY(!db::connectDatabase(appOver(QStringLiteral("127.0.0.2"), caFile), &err));
        // The refusal must be classed NotSecure, and the message shown to the user must name
        // caFile.
        QCOMPARE(err.kind, db::ErrorKind::NotSecure);
        QVERIFY(err.userMessage().contains(QStringLiteral("caFile")));
    }

    void remoteServerWithoutTlsIsRefused()
    {
        // ServerWithoutTls opens a listener of its own. A zero port fails the test before any
        // connect is tried.
        testdb::ServerWithoutTls server;
        QVERIFY(server.port() != 0);
        db::ConnectionParams p = appOver(QStringLiteral("127.0.0.2"), env("TARVIX_TEST_TLS_CA"));
        // Keeps the remote host and the correct CA but points at that listener, so missing TLS is
        // the only fault.
        p.port = server.port();
        db::DbError err;
        QVERIFY(!db::connectDatabase(p, &err));
        QCOMPARE(err.kind, db::ErrorKind::NotSecure);
    }

    // A server that stops answering (not killed: its process halted) fails
    // the statement within the timeout with the lost-connection message
    // under the page's own failure text; once it answers again, so does the
    // connection.
    void stoppedServerFailsTheStatementInsteadOfHanging()
    {
        // The server's process id comes from the environment. An unset or unparsable value gives 0
        // and fails the next check.
        const pid_t server = static_cast<pid_t>(env("TARVIX_TEST_SERVER_PID").toLong());
        QVERIFY(server > 0);
        db::ConnectionParams p = config_.connectionParams();
        // Short timeouts make a halted server fail the statement in a couple of seconds.
        p.readTimeoutSeconds = 2;
        p.writeTimeoutSeconds = 2;
        p.connectTimeoutSeconds = 1;
        db::ConnectionPtr c = db::connectDatabase(p);
        QVERIFY(c);

        db::SqlStatus st;
        {
            // The pause lasts for this block's scope, and the query after the block expects an
            // answering server.
            const testdb::PausedServer paused(server);
            QVERIFY(paused.paused());
            st = admin::notices::publishNotice(c.get(), {QStringLiteral("标题"), QStringLiteral("内容"), QString()});
        }
        QVERIFY(!st.ok);
        // Both kinds of error are accepted.
        QVERIFY(st.error.kind == db::ErrorKind::ConnectionLost || st.error.kind == db::ErrorKind::NotConnected);
        // The page's own failure text comes first, then the lost-connection sentence on the next
        // line.
        QCOMPARE(ui::writeFailureText(st.error, QStringLiteral("发布失败！")),
                 QStringLiteral("发布失败！\n与数据库服务器的连接已断开，请稍后再试。"));

        // The same connection object must work again and find zvk_xxb empty, so the failed publish
        // stored nothing.
        db::ResultSet r = c->query(QStringLiteral("select count(*) from zvk_xxb"));
        QVERIFY2(r.isValid(), qPrintable(r.error().message));
        QCOMPARE(r.readInt(QStringLiteral("count(*)")), 0);
    }

    void userInterfaceAndWorkerConnectionsHaveTimeouts()
    {
        // The window comes back within about half a minute; exports wait longer.
        const db::ConnectionParams ui = config_.connectionParams();
        // Read plus connect timeout must fit within thirty seconds. For example, 20 s read with 10
        // s connect passes; 25 s with 10 s fails.
        QVERIFY(ui.readTimeoutSeconds > 0 && ui.readTimeoutSeconds + ui.connectTimeoutSeconds <= 30);
        QVERIFY(ui.writeTimeoutSeconds > 0 && ui.writeTimeoutSeconds <= 30);
        const db::ConnectionParams worker = config_.workerConnectionParams();
        // The worker's read timeout must be longer than the window's.
        QVERIFY(worker.readTimeoutSeconds > ui.readTimeoutSeconds);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(ServerAccessTest)
#include "server_access_test.moc"
