// A connection whose server went away meanwhile: restarted, or stopped
// until the read timeout, reached directly or over TLS. Runs on a server of
// its own, so the programs that share the test server notice nothing.
#include "admin/NoticeStore.h"
#include "db/Database.h"
#include "support/PausedServer.h"
#include "support/PrivateServer.h"
#include "ui/Dialogs.h"
#include "ui/ReadFailure.h"

#include <QtTest>


namespace {
const QString kLostLine = QStringLiteral("与数据库服务器的连接已断开，请稍后再试。");

admin::notices::NoticeText notice(const QString& title) { return {title, QStringLiteral("内容"), QString()}; }
}  // namespace

class ReconnectTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::PrivateServer> server_;
    app::ClientConfiguration plain_;

    app::ClientConfiguration configFor(bool tls) const { return tls ? testdb::PrivateServer::overTls(plain_) : plain_; }
    qint64 count(const QString& where)
    {
        db::ConnectionPtr root = server_->rootConnection(plain_.databaseName);
        return root->query(QStringLiteral("select count(*) as n from zvk_xxb where ") + where).readInt("n");
    }
    // Kills the session and waits until the server has let it go.
    void killSession(unsigned long id)
    {
        db::ConnectionPtr root = server_->rootConnection();
        QVERIFY(root->exec(QStringLiteral("KILL CONNECTION %1").arg(id)).ok);
        QTRY_COMPARE(root->query(QStringLiteral("select count(*) as n from information_schema.processlist where id=?"),
                                 {qulonglong(id)})
                         .readInt("n"),
                     qint64(0));
    }
    static void addConnectionColumns()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("on this machine") << false;
        QTest::newRow("over TLS") << true;
    }

private slots:
    void initTestCase()
    {
        server_ = std::make_unique<testdb::PrivateServer>();
        QVERIFY(server_->isRunning());
        plain_ = server_->freshDatabase(QStringLiteral("t_reconnect"));
        QVERIFY(!plain_.databaseName.isEmpty());
    }
    void init()
    {
        QVERIFY(server_->isRunning() || server_->start());
        QVERIFY(server_->rootConnection(plain_.databaseName)->exec(QStringLiteral("delete from zvk_xxb")).ok);
    }
    void cleanupTestCase() { server_.reset(); }

    // A session the server did not end is kept: nothing left on the socket
    // between statements (a TLS record, a result read to its end) passes for
    // an ended one and opens a new connection.
    void liveSessionIsKept_data() { addConnectionColumns(); }
    void liveSessionIsKept()
    {
        QFETCH(bool, tls);
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(configFor(tls).connectionParams(), &err);
        QVERIFY2(c, qPrintable(err.message));
        const unsigned long id = c->threadId();
        for (int i = 1; i <= 20; ++i) {
            QVERIFY(admin::notices::publishNotice(c.get(), notice(QStringLiteral("第%1条").arg(i))).ok);
            QCOMPARE(c->query(QStringLiteral("select count(*) as n from zvk_xxb")).readInt("n"), qint64(i));
            QVERIFY(c->exec(QStringLiteral("update zvk_xxb set zt='Y' where xh=?"), {i}).ok);
        }
        QCOMPARE(c->threadId(), id);
    }

    // The connection is found gone by the next save's START TRANSACTION:
    // nothing of that save has run, so it starts again on a new connection.
    void saveAfterARestartSucceedsAtOnce_data() { addConnectionColumns(); }
    void saveAfterARestartSucceedsAtOnce()
    {
        QFETCH(bool, tls);
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(configFor(tls).connectionParams(), &err);
        QVERIFY2(c, qPrintable(err.message));
        QVERIFY(admin::notices::publishNotice(c.get(), notice(QStringLiteral("第一条"))).ok);

        QVERIFY(server_->restart());
        const db::SqlStatus second = admin::notices::publishNotice(c.get(), notice(QStringLiteral("第二条")));
        QVERIFY2(second.ok, qPrintable(second.error.message));
        QCOMPARE(count(QStringLiteral("1=1")), 2);
    }

    // The server ended the session since the last statement (restarted, or
    // killed it): the next single write, found unsent, goes once over a new
    // connection, and nothing tells of a loss.
    void writeAfterTheSessionEndedGoesOnce_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("restart");  // else the session is killed
        QTest::newRow("server restarted") << false << true;
        QTest::newRow("server restarted, over TLS") << true << true;
        QTest::newRow("session killed") << false << false;
        QTest::newRow("session killed, over TLS") << true << false;
    }
    void writeAfterTheSessionEndedGoesOnce()
    {
        QFETCH(bool, tls);
        QFETCH(bool, restart);
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(configFor(tls).connectionParams(), &err);
        QVERIFY2(c, qPrintable(err.message));
        QVERIFY(c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (1, '甲', 'Y')")).ok);
        if (restart)
            QVERIFY(server_->restart());
        else
            killSession(c->threadId());
        if (QTest::currentTestFailed())
            return;

        const quint64 unreachable = c->unreachableCount();
        const db::SqlStatus st = c->exec(QStringLiteral("update zvk_xxb set bt='乙' where xh=1"));
        QVERIFY2(st.ok, qPrintable(st.error.message));
        QCOMPARE(st.rows, qint64(1));
        QCOMPARE(c->unreachableCount(), unreachable);
        const db::SqlStatus added = c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (2, '丙', 'Y')"));
        QVERIFY2(added.ok, qPrintable(added.error.message));
        QCOMPARE(count(QStringLiteral("xh=1 and bt='乙'")), 1);
        QCOMPARE(count(QStringLiteral("1=1")), 2);
    }

    // Lost after START TRANSACTION but before any statement of the
    // transaction ran: the transaction starts again and the work goes on.
    void lossBeforeTheFirstStatementStartsTheTransactionAgain()
    {
        db::ConnectionPtr c = db::connectDatabase(plain_.connectionParams());
        QVERIFY(c);
        int runs = 0;
        const db::TransactionResult tx = db::runInTransaction(c.get(), [&] {
            ++runs;
            if (runs == 1 && !server_->restart())
                return false;
            return c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (1, '甲', 'Y')")).ok &&
                   c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (2, '乙', 'Y')")).ok;
        });
        QVERIFY2(tx.committed, qPrintable(tx.error.message));
        QCOMPARE(runs, 1);
        QCOMPARE(count(QStringLiteral("1=1")), 2);
    }

    // Once a statement of the transaction has run, a lost connection ends
    // it: nothing is retried, neither the statement nor the transaction, and
    // nothing of it stays; the next statement works on a new connection.
    void transactionWithAStatementRunIsNeverRetried_data() { addConnectionColumns(); }
    void transactionWithAStatementRunIsNeverRetried()
    {
        QFETCH(bool, tls);
        db::ConnectionPtr c = db::connectDatabase(configFor(tls).connectionParams());
        QVERIFY(c);
        int runs = 0;
        db::SqlStatus first, second;
        const db::TransactionResult tx = db::runInTransaction(c.get(), [&] {
            ++runs;
            first = c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (1, '甲', 'Y')"));
            if (!server_->restart())
                return false;
            second = c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (2, '乙', 'Y')"));
            // Even work that goes on regardless cannot commit.
            return true;
        });
        QVERIFY(first.ok);
        QVERIFY(!second.ok);
        QCOMPARE(second.error.kind, db::ErrorKind::ConnectionLost);
        QVERIFY(!tx.committed);
        QCOMPARE(tx.attempts, 1);
        QCOMPARE(runs, 1);
        QCOMPARE(count(QStringLiteral("1=1")), 0);

        QVERIFY(c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (3, '丙', 'Y')")).ok);
        QCOMPARE(count(QStringLiteral("xh=3")), 1);
    }

    // A server that stops answering fails a write over TLS after the read
    // timeout with the lost-connection line; once it answers again, the
    // next write reconnects and succeeds at the first attempt.
    void stoppedServerOverTlsIsALostConnection()
    {
        db::ConnectionParams p = configFor(true).connectionParams();
        p.readTimeoutSeconds = 2;
        p.writeTimeoutSeconds = 2;
        p.connectTimeoutSeconds = 1;
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(p, &err);
        QVERIFY2(c, qPrintable(err.message));
        QVERIFY(admin::notices::publishNotice(c.get(), notice(QStringLiteral("第一条"))).ok);

        const pid_t pid = server_->pid();
        QVERIFY(pid > 0);
        db::SqlStatus stalled;
        {
            const testdb::PausedServer paused(pid);
            QVERIFY(paused.paused());
            stalled = admin::notices::publishNotice(c.get(), notice(QStringLiteral("停顿时")));
        }
        QVERIFY(!stalled.ok);
        QCOMPARE(stalled.error.kind, db::ErrorKind::ConnectionLost);
        QCOMPARE(ui::writeFailureText(stalled.error, QStringLiteral("发布失败！")),
                 QStringLiteral("发布失败！\n") + kLostLine);

        const db::SqlStatus next = admin::notices::publishNotice(c.get(), notice(QStringLiteral("第二条")));
        QVERIFY2(next.ok, qPrintable(next.error.message));
        QCOMPARE(count(QStringLiteral("bt='第二条'")), 1);
    }

    // A server restarted without TLS: a client that was open says what a new
    // client says, in a write (in a transaction or not) and in a read.
    void serverRestartedWithoutTlsIsNotSecure()
    {
        db::ConnectionPtr writer = db::connectDatabase(configFor(true).connectionParams());
        db::ConnectionPtr reader = db::connectDatabase(configFor(true).connectionParams());
        QVERIFY(writer && reader);
        QVERIFY(admin::notices::publishNotice(writer.get(), notice(QStringLiteral("第一条"))).ok);
        struct RestoreTls {
            testdb::PrivateServer* server;
            ~RestoreTls() { server->stop() && server->start(); }
        } restore{server_.get()};
        QVERIFY(server_->stop());
        QVERIFY(server_->startWithoutTls());

        db::DbError fresh;
        QVERIFY(!db::connectDatabase(configFor(true).connectionParams(), &fresh));
        QCOMPARE(fresh.kind, db::ErrorKind::NotSecure);
        const QString tlsLine = fresh.userMessage();

        const db::SqlStatus published = admin::notices::publishNotice(writer.get(), notice(QStringLiteral("第二条")));
        QVERIFY(!published.ok);
        QCOMPARE(published.error.kind, db::ErrorKind::NotSecure);
        QCOMPARE(ui::writeFailureText(published.error, QStringLiteral("发布失败！")),
                 QStringLiteral("发布失败！\n") + tlsLine);
        const db::SqlStatus plain =
            writer->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (9, '丙', 'Y')"));
        QCOMPARE(plain.error.kind, db::ErrorKind::NotSecure);

        ui::DialogScript script;
        ui::ReadCheck check(reader.get());
        QVERIFY(!reader->query(QStringLiteral("select count(*) from zvk_xxb")).isValid());
        QVERIFY(check.failed(nullptr));
        QCOMPARE(script.messages(), QStringList{tlsLine});
        QCOMPARE(count(QStringLiteral("1=1")), 1);
    }
};

QTEST_GUILESS_MAIN(ReconnectTest)
#include "reconnect_test.moc"
