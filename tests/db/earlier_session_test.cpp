// A connection opened again after a loss ends its own earlier session, which
// may still hold locks on the server, but never another client's: session
// ids start again from the bottom on a restarted server, and every school
// logs in with the same account. A set-up's kept session whose link went
// silent is ended so too when its connection opens a new one, and the
// set-up lock with it. Runs on a server of its own, which it restarts.
#include "db/SetUpLock.h"
#include "support/PrivateServer.h"
#include "support/StatementBreakingProxy.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <thread>

class EarlierSessionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::PrivateServer> server_;
    app::ClientConfiguration config_;

    // Killed outright and started again at once, as a crash loop does: the
    // new instance starts within moments of the old one.
    bool restartAtOnce()
    {
        const pid_t pid = server_->pid();
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
            return false;
        QElapsedTimer clock;
        clock.start();
        while (server_->isRunning() && clock.elapsed() < 20000)
            QThread::msleep(20);
        return !server_->isRunning() && server_->start();
    }

    // A connection of the program through config that the server numbers id.
    static db::ConnectionPtr connectionNumbered(const app::ClientConfiguration& config, unsigned long id)
    {
        for (int i = 0; i < 50; ++i) {
            db::ConnectionPtr next = db::connectDatabase(config.connectionParams());
            if (!next || next->threadId() > id)
                return nullptr;
            if (next->threadId() == id)
                return next;
        }
        return nullptr;
    }

    static qint64 count(testdb::PrivateServer& server, const QString& database, const QString& name)
    {
        return server.rootConnection(database)
            ->query(QStringLiteral("select count(*) as n from zvk_qyb where qymc=?"), {name})
            .readInt("n");
    }

    qint64 count(const QString& name)
    {
        return server_->rootConnection(config_.databaseName)
            ->query(QStringLiteral("select count(*) as n from zvk_qyb where qymc=?"), {name})
            .readInt("n");
    }

private slots:
    void initTestCase()
    {
        server_ = std::make_unique<testdb::PrivateServer>();
        QVERIFY(server_->isRunning());
        config_ = server_->freshDatabase(QStringLiteral("t_earlier_session"));
        QVERIFY(!config_.databaseName.isEmpty());
    }
    void cleanupTestCase() { server_.reset(); }

    // Client A connected to a server that was then restarted twice in quick
    // succession; client B now holds A's old session id inside a
    // transaction. A's next statement finds its session gone and connects
    // again: B's transaction is left alone and commits.
    void anotherClientHoldingTheOldIdIsLeftAlone()
    {
        QVERIFY(restartAtOnce());
        // A few sessions first, so that B can be given A's id below.
        for (int i = 0; i < 4; ++i)
            QVERIFY(db::connectDatabase(config_.connectionParams()));
        db::ConnectionPtr a = db::connectDatabase(config_.connectionParams());
        QVERIFY(a);
        const unsigned long idOfA = a->threadId();

        QVERIFY(restartAtOnce());
        db::ConnectionPtr b = connectionNumbered(config_, idOfA);
        QVERIFY2(b, "the restarted server did not give A's id to a new session");
        db::Transaction mine(b.get());
        QVERIFY(mine.isActive());
        QVERIFY(b->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('乙')")).ok);

        const db::ResultSet read = a->query(QStringLiteral("select count(*) as n from zvk_qyb"));
        QVERIFY2(read.isValid(), qPrintable(read.error().message));
        QVERIFY(a->threadId() != idOfA);

        QVERIFY2(b->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('丙')")).ok, qPrintable(b->lastError().message));
        QVERIFY2(mine.commit(), qPrintable(b->lastError().message));
        QCOMPARE(count(QStringLiteral("乙")), qint64(1));
        QCOMPARE(count(QStringLiteral("丙")), qint64(1));
    }

    // Two nodes of a cluster behind one name (one host name and port,
    // started together) and a balancer in front: client A is moved from the
    // first node, which fails, to the second, where client B holds A's old
    // session id inside a transaction. B's transaction is left alone.
    void clientMovedToAnotherNodeLeavesItsSessionsAlone()
    {
        const unsigned port = testdb::PrivateServer::freePort();
        QVERIFY(port != 0);
        testdb::PrivateServer first(QStringLiteral("127.0.0.1"), port);
        testdb::PrivateServer second(QStringLiteral("127.0.0.2"), port);
        bool secondStarted = false;
        std::thread startingSecond([&] { secondStarted = second.start(); });
        const bool firstStarted = first.start();
        startingSecond.join();
        QVERIFY(firstStarted && secondStarted);
        const QString password = QStringLiteral("NodesShare1Password");
        const app::ClientConfiguration onFirst = first.freshDatabase(QStringLiteral("t_nodes"), password);
        const app::ClientConfiguration onSecond =
            testdb::PrivateServer::overTls(second.freshDatabase(QStringLiteral("t_nodes"), password));
        QVERIFY(!onFirst.databaseName.isEmpty() && !onSecond.databaseName.isEmpty());

        testdb::StatementBreakingProxy balancer(port);
        app::ClientConfiguration throughBalancer = onFirst;
        throughBalancer.databasePort = balancer.port();
        for (int i = 0; i < 4; ++i)
            QVERIFY(db::connectDatabase(onFirst.connectionParams()));
        db::ConnectionPtr a = db::connectDatabase(throughBalancer.connectionParams());
        QVERIFY(a);
        const unsigned long idOfA = a->threadId();

        db::ConnectionPtr b = connectionNumbered(onSecond, idOfA);
        QVERIFY2(b, "the second node did not give A's id to a session");
        db::Transaction mine(b.get());
        QVERIFY(mine.isActive());
        QVERIFY(b->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('乙')")).ok);

        balancer.forwardTo(QStringLiteral("127.0.0.2"), port);
        QVERIFY(::kill(first.pid(), SIGKILL) == 0);
        const db::ResultSet read = a->query(QStringLiteral("select count(*) as n from zvk_qyb"));
        QVERIFY2(read.isValid(), qPrintable(read.error().message));

        QVERIFY2(b->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('丙')")).ok, qPrintable(b->lastError().message));
        QVERIFY2(mine.commit(), qPrintable(b->lastError().message));
        QCOMPARE(count(second, onSecond.databaseName, QStringLiteral("乙")), qint64(1));
        QCOMPARE(count(second, onSecond.databaseName, QStringLiteral("丙")), qint64(1));
    }

    // The set-up tool's session holds the server's set-up lock when its
    // link goes silent: the tool gives the statement up, and the server
    // would keep the session, and the lock, for hours. The new session the
    // connection opens ends it, so that the lock can be taken again at
    // once.
    void lostSetUpSessionEndedByTheNewOne()
    {
        testdb::StatementBreakingProxy link(server_->port());
        db::ConnectionParams params = config_.connectionParams();
        params.host = QStringLiteral("127.0.0.1");
        params.port = link.port();
        params.readTimeoutSeconds = 2;
        db::ConnectionPtr setUp = db::connectDatabase(params);
        QVERIFY(setUp);
        QString error;
        QCOMPARE(db::takeSetUpLock(setUp.get(), 1, &error), db::SetUpLockTaken::Taken);
        const unsigned long lostId = setUp->threadId();

        link.cutNext(QStringLiteral("select IS_USED_LOCK"), testdb::StatementBreakingProxy::Cut::SilentBeforeTheAnswer);
        QVERIFY(!db::holdsSetUpLock(setUp.get()));
        QVERIFY(link.hasCut());
        // The kept session is not opened again by itself.
        QVERIFY(!setUp->query(QStringLiteral("select 1")).isValid());
        db::ConnectionPtr owner = server_->rootConnection();
        QCOMPARE(db::setUpLockHolder(owner.get()), qulonglong(lostId));

        db::DbError why;
        QVERIFY2(setUp->openNewSession(&why), qPrintable(why.message));
        QVERIFY(setUp->threadId() != lostId);
        QCOMPARE(db::takeSetUpLock(setUp.get(), 5, &error), db::SetUpLockTaken::Taken);
        QVERIFY(db::holdsSetUpLock(setUp.get()));
        db::releaseSetUpLock(setUp.get());
    }
};

QTEST_GUILESS_MAIN(EarlierSessionTest)
#include "earlier_session_test.moc"
