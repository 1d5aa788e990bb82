// A connection lost while a write is under way, cut by a proxy at a chosen
// statement: before the server has the statement, a plain failure that left
// nothing behind; after the server has run the statement that stores the
// change (a COMMIT, or a write outside a transaction) and before its reply
// arrives, an outcome the client cannot know, never retried. A write after
// the server ended the session goes over a new connection, under the same
// rules; a session whose sql_mode cannot be set is no connection.
#include "db/Database.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"

#include <QtTest>

using testdb::StatementBreakingProxy;
using Cut = StatementBreakingProxy::Cut;

namespace {
const QString kInsertFirst = QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (1, '甲', 'Y')");
const QString kInsertSecond = QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (2, '乙', 'Y')");
const QString kUnknownLine =
    QStringLiteral("与数据库服务器的连接在服务器保存数据时断开，数据可能已经保存，请在服务器恢复应答后重新查看。");
const QString kLostLine = QStringLiteral("与数据库服务器的连接已断开，请稍后再试。");
}  // namespace

class LostReplyTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

    qint64 storedRows()
    {
        return testdb::rootConnection(config_.databaseName)
            ->query(QStringLiteral("select count(*) as n from zvk_xxb"))
            .readInt("n");
    }

    // Kills c's session and waits until the proxy has passed its end on.
    void killSession(db::Connection* c, const StatementBreakingProxy& proxy)
    {
        const int before = proxy.connectionCount();
        QVERIFY(testdb::rootConnection(config_.databaseName)
                    ->exec(QStringLiteral("KILL CONNECTION %1").arg(c->threadId()))
                    .ok);
        QTRY_COMPARE(proxy.connectionCount(), before - 1);
    }

private slots:
    void initTestCase() { config_ = testdb::freshDatabase(); }
    void init()
    {
        QVERIFY(testdb::rootConnection(config_.databaseName)->exec(QStringLiteral("delete from zvk_xxb")).ok);
    }

    void cutWrite_data()
    {
        QTest::addColumn<QString>("work");  // "transaction", "second statement", "autocommit"
        QTest::addColumn<QString>("cutAt");
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("cutStatementRuns");
        QTest::addColumn<int>("firstInsertRuns");
        const int before = int(Cut::BeforeTheServerHasIt), after = int(Cut::AfterTheServerAnswered);
        const int unknown = int(db::ErrorKind::OutcomeUnknown), lost = int(db::ErrorKind::ConnectionLost);
        QTest::newRow("commit's reply lost") << "transaction" << "COMMIT" << after << unknown << 1 << 1 << 1;
        QTest::newRow("commit never reached the server") << "transaction" << "COMMIT" << before << lost << 0 << 0 << 1;
        QTest::newRow("a statement's reply lost inside the transaction")
            << "second statement" << "insert into zvk_xxb (xh, bt, zt) values (2" << after << lost << 0 << 1 << 1;
        QTest::newRow("autocommit write's reply lost") << "autocommit" << "insert" << after << unknown << 1 << 1 << 1;
        QTest::newRow("autocommit write never reached the server")
            << "autocommit" << "insert" << before << lost << 0 << 0 << 0;
        // The session was killed before the write: it goes over a new
        // connection, and no further.
        QTest::newRow("killed session, the write's reply lost")
            << "autocommit after a kill" << "insert" << after << unknown << 1 << 1 << 1;
        QTest::newRow("killed session, the write never reached the server")
            << "autocommit after a kill" << "insert" << before << lost << 0 << 0 << 0;
    }
    void cutWrite()
    {
        QFETCH(QString, work);
        QFETCH(QString, cutAt);
        QFETCH(int, cut);
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(int, cutStatementRuns);
        QFETCH(int, firstInsertRuns);
        StatementBreakingProxy proxy(config_.databasePort);
        QVERIFY(proxy.port() != 0);
        db::ConnectionParams p = config_.connectionParams();
        p.host = QStringLiteral("127.0.0.1");
        p.port = proxy.port();
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(p, &err);
        QVERIFY2(c, qPrintable(err.message));

        if (work == QLatin1String("autocommit after a kill")) {
            killSession(c.get(), proxy);
            if (QTest::currentTestFailed())
                return;
        }
        proxy.cutNext(cutAt, Cut(cut));
        db::DbError error;
        int attempts = 0;
        if (work.startsWith(QLatin1String("autocommit"))) {
            const db::SqlStatus st = c->exec(kInsertFirst);
            QVERIFY(!st.ok);
            error = st.error;
            attempts = 1;
        } else {
            const db::TransactionResult tx = db::runInTransaction(c.get(), [&] {
                return c->exec(kInsertFirst).ok && (work != QLatin1String("second statement") || c->exec(kInsertSecond).ok);
            });
            QVERIFY(!tx.committed);
            error = tx.error;
            attempts = tx.attempts;
        }
        QVERIFY(proxy.hasCut());
        QCOMPARE(int(error.kind), kind);
        QCOMPARE(error.kind == db::ErrorKind::OutcomeUnknown ? kUnknownLine : kLostLine, error.userMessage());
        QCOMPARE(c->lastError().kind, error.kind);
        // Nothing ran again: not the statement, not the transaction.
        QCOMPARE(attempts, 1);
        QCOMPARE(proxy.timesRun(cutAt), cutStatementRuns);
        QCOMPARE(proxy.timesRun(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (1")), firstInsertRuns);
        QCOMPARE(storedRows(), qint64(stored));

        // The connection goes on, opened again.
        QVERIFY(c->exec(QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (3, '丙', 'Y')")).ok);
        QCOMPARE(storedRows(), qint64(stored + 1));
    }

    // A session whose sql_mode cannot be set is no session: connecting
    // fails, and so does opening the connection again after a loss, so that
    // no statement runs under the server's own mode.
    void sessionWithoutItsSqlModeIsNoConnection()
    {
        StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionParams p = config_.connectionParams();
        p.host = QStringLiteral("127.0.0.1");
        p.port = proxy.port();
        proxy.cutNext(QStringLiteral("SET SESSION sql_mode"), Cut::BeforeTheServerHasIt);
        db::DbError err;
        QVERIFY(!db::connectDatabase(p, &err));
        QVERIFY(proxy.hasCut());
        QCOMPARE(err.kind, db::ErrorKind::NotConnected);
        QCOMPARE(err.userMessage(), kLostLine);

        db::ConnectionPtr c = db::connectDatabase(p, &err);
        QVERIFY2(c, qPrintable(err.message));
        killSession(c.get(), proxy);
        proxy.cutNext(QStringLiteral("SET SESSION sql_mode"), Cut::BeforeTheServerHasIt);
        const db::ResultSet refused = c->query(QStringLiteral("select @@session.sql_mode as m"));
        QVERIFY(proxy.hasCut());
        QVERIFY(!refused.isValid());
        QCOMPARE(refused.error().userMessage(), kLostLine);
        // Set at the next attempt, the mode is the client's.
        const db::ResultSet mode = c->query(QStringLiteral("select @@session.sql_mode as m"));
        QVERIFY2(mode.isValid(), qPrintable(mode.error().message));
        QCOMPARE(mode.readText("m"), QStringLiteral("STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION"));
    }

    // A read whose reply is lost changes nothing: it is asked again on a new
    // connection, as before.
    void readWithLostReplyIsAskedAgain()
    {
        StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionParams p = config_.connectionParams();
        p.port = proxy.port();
        db::ConnectionPtr c = db::connectDatabase(p);
        QVERIFY(c);
        proxy.cutNext(QStringLiteral("select count(*)"), Cut::AfterTheServerAnswered);
        const db::ResultSet r = c->query(QStringLiteral("select count(*) as n from zvk_xxb"));
        QVERIFY(proxy.hasCut());
        QVERIFY2(r.isValid(), qPrintable(r.error().message));
        QCOMPARE(proxy.timesRun(QStringLiteral("select count(*)")), 2);
    }

    // What the user is told: the page's failure text and the line, once.
    void failureTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("failureText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("outcome unknown") << int(db::ErrorKind::OutcomeUnknown) << QStringLiteral("报名失败！")
                                         << QStringLiteral("报名失败！\n") + kUnknownLine;
        QTest::newRow("lost") << int(db::ErrorKind::ConnectionLost) << QStringLiteral("上传失败！")
                              << QStringLiteral("上传失败！\n") + kLostLine;
        QTest::newRow("a text that holds the line already")
            << int(db::ErrorKind::ConnectionLost) << QStringLiteral("导入失败\n") + kLostLine
            << QStringLiteral("导入失败\n") + kLostLine;
        QTest::newRow("refused") << int(db::ErrorKind::Statement) << QStringLiteral("操作失败！")
                                 << QStringLiteral("操作失败！");
    }
    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, failureText);
        QFETCH(QString, shown);
        db::DbError e;
        e.kind = db::ErrorKind(kind);
        QCOMPARE(ui::writeFailureText(e, failureText), shown);
    }

    // Several failures of one action in one box: each text, then each reason once.
    void severalFailuresSayAReasonOnce()
    {
        db::DbError lost, unknown, none;
        lost.kind = db::ErrorKind::ConnectionLost;
        unknown.kind = db::ErrorKind::OutcomeUnknown;
        QCOMPARE(ui::writeFailureText({{none, QStringLiteral("报名成功")},
                                       {lost, QStringLiteral("人数未能刷新")},
                                       {lost, QStringLiteral("会员登记未能完成")}}),
                 QStringLiteral("报名成功\n人数未能刷新\n会员登记未能完成\n") + kLostLine);
        QCOMPARE(ui::writeFailureText({{lost, QStringLiteral("甲")}, {unknown, QStringLiteral("乙")}, {none, QString()}}),
                 QStringLiteral("甲\n乙\n") + kLostLine + QLatin1Char('\n') + kUnknownLine);
    }
};

QTEST_GUILESS_MAIN(LostReplyTest)
#include "lost_reply_test.moc"
