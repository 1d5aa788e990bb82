// A connection's write check: the query a logged-in session confirms before
// it writes. It runs once per transaction, before the first write; a write
// outside a transaction runs in a transaction of its own with it. When it
// finds no row, nothing of the transaction is stored. Its lock holds the
// account until the write commits, and lost replies keep their meaning.
#include "db/Database.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"

#include <QtTest>

using testdb::StatementBreakingProxy;
using Cut = StatementBreakingProxy::Cut;

namespace {
const QString kCheckStart = QStringLiteral("select yhm from zvk_yhb");
const db::WriteCheck kCheck{kCheckStart + QStringLiteral(" where yhm=? and sfsh='Y' lock in share mode"),
                            {QStringLiteral("writer")}};
const QString kRevokedLine = QStringLiteral("当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。");

QString insertNotice(int number)
{
    return QStringLiteral("insert into zvk_xxb (xh, bt, zt) values (%1, '通知', 'Y')").arg(number);
}
}  // namespace

class WriteCheckTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

    db::ConnectionPtr root() { return testdb::rootConnection(config_.databaseName); }
    qint64 notices()
    {
        return root()->query(QStringLiteral("select count(*) as n from zvk_xxb")).readInt("n");
    }
    // A connection through proxy that carries the check.
    db::ConnectionPtr checkedThrough(const StatementBreakingProxy& proxy)
    {
        db::ConnectionParams p = config_.connectionParams();
        p.host = QStringLiteral("127.0.0.1");
        p.port = proxy.port();
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(p, &err);
        if (c)
            c->setWriteCheck(kCheck);
        return c;
    }
    void setWriter(const QString& approved)
    {
        QVERIFY(root()->exec(QStringLiteral("delete from zvk_yhb where yhm='writer'")).ok);
        if (!approved.isEmpty())
            QVERIFY(root()
                        ->exec(QStringLiteral("insert into zvk_yhb (yhm, yhlx, sfsh) values ('writer', '3', ?)"),
                               {approved})
                        .ok);
    }

private slots:
    void initTestCase() { config_ = testdb::freshDatabase(); }
    void init()
    {
        QVERIFY(root()->exec(QStringLiteral("delete from zvk_xxb")).ok);
        setWriter(QStringLiteral("Y"));
    }

    // While the check finds its row, writes are stored as ever; the check
    // runs once per transaction and never for reads.
    void writesGoWhileTheCheckPasses()
    {
        StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionPtr c = checkedThrough(proxy);
        QVERIFY(c);

        const db::SqlStatus one = c->exec(insertNotice(1));
        QVERIFY2(one.ok, qPrintable(one.error.message));
        QCOMPARE(one.rows, qint64(1));
        QVERIFY(!c->inTransaction());
        QCOMPARE(proxy.timesRun(kCheckStart), 1);

        QVERIFY(c->query(QStringLiteral("select count(*) from zvk_xxb")).isValid());
        QCOMPARE(proxy.timesRun(kCheckStart), 1);

        const db::TransactionResult tx = db::runInTransaction(c.get(), [&] {
            return c->query(QStringLiteral("select xh from zvk_xxb for update")).isValid() &&
                   c->exec(insertNotice(2)).ok && c->exec(insertNotice(3)).ok &&
                   c->exec(QStringLiteral("update zvk_xxb set bt='改' where xh=1")).ok;
        });
        QVERIFY2(tx.committed, qPrintable(tx.error.message));
        QCOMPARE(proxy.timesRun(kCheckStart), 2);
        QCOMPARE(notices(), qint64(3));
        QCOMPARE(root()->query(QStringLiteral("select bt from zvk_xxb where xh=1")).readText("bt"), QStringLiteral("改"));

        // Setting a session variable changes no table: no check.
        QVERIFY(c->exec(QStringLiteral("set timestamp = default")).ok);
        QCOMPARE(proxy.timesRun(kCheckStart), 2);

        // A snapshot only reads: no check.
        db::Transaction snapshot(c.get(), db::TransactionKind::ReadOnlySnapshot);
        QVERIFY(snapshot.isActive());
        QVERIFY(c->query(QStringLiteral("select count(*) from zvk_xxb")).isValid());
        QVERIFY(snapshot.commit());
        QCOMPARE(proxy.timesRun(kCheckStart), 2);
    }

    // No row: nothing is written, outside a transaction or inside one, even
    // by work that goes on after the refusal; reads still answer.
    void aFailedCheckWritesNothing_data()
    {
        QTest::addColumn<QString>("writer");  // "" deleted, else its sfsh
        QTest::newRow("account deleted") << QString();
        QTest::newRow("account no longer approved") << QStringLiteral("N");
    }
    void aFailedCheckWritesNothing()
    {
        QFETCH(QString, writer);
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        QVERIFY(c);
        c->setWriteCheck(kCheck);
        setWriter(writer);

        const db::SqlStatus alone = c->exec(insertNotice(1));
        QVERIFY(!alone.ok);
        QCOMPARE(alone.error.kind, db::ErrorKind::AccountRevoked);
        QCOMPARE(alone.error.userMessage(), kRevokedLine);
        QCOMPARE(ui::writeFailureText(alone.error, QStringLiteral("删除失败！")),
                 QStringLiteral("删除失败！\n") + kRevokedLine);
        QVERIFY(!c->inTransaction());
        const db::ResultSet asQuery = c->query(insertNotice(2));
        QVERIFY(!asQuery.isValid());
        QCOMPARE(asQuery.error().kind, db::ErrorKind::AccountRevoked);

        int statementsAfterTheRefusal = 0;
        const db::TransactionResult tx = db::runInTransaction(c.get(), [&] {
            c->exec(insertNotice(3));  // refused; this work goes on regardless
            statementsAfterTheRefusal += c->exec(insertNotice(4)).ok ? 1 : 0;
            statementsAfterTheRefusal += c->query(QStringLiteral("select 1 as one")).isValid() ? 1 : 0;
            return true;
        });
        QVERIFY(!tx.committed);
        QCOMPARE(tx.attempts, 1);
        QCOMPARE(tx.error.kind, db::ErrorKind::AccountRevoked);
        QCOMPARE(statementsAfterTheRefusal, 0);
        QCOMPARE(notices(), qint64(0));

        // A refusal holds nothing on the server: the account row (or its
        // place) is free at once for another client, and what that client
        // commits is seen afterwards.
        db::ConnectionPtr other = root();
        QVERIFY(other->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1")).ok);
        QVERIFY(other->exec(QStringLiteral("delete from zvk_yhb where yhm='writer'")).ok);
        const db::SqlStatus restored =
            other->exec(QStringLiteral("insert into zvk_yhb (yhm, yhlx, sfsh) values ('writer', '3', 'Y')"));
        QVERIFY2(restored.ok, qPrintable(restored.error.message));
        QCOMPARE(c->query(QStringLiteral("select count(*) as n from zvk_yhb where yhm='writer'")).readInt("n"), qint64(1));
        // The check finds the account again: the write goes.
        QVERIFY(c->exec(insertNotice(5)).ok);
        QCOMPARE(notices(), qint64(1));
        // A connection without the check writes whatever the account.
        setWriter(QString());
        c->setWriteCheck({});
        QVERIFY(c->exec(insertNotice(6)).ok);
        QCOMPARE(notices(), qint64(2));
    }

    // The check's lock keeps the account as it found it until the write
    // commits: a delete meanwhile waits; once it has gone through, the next
    // write is refused.
    void theCheckHoldsTheAccountUntilTheCommit()
    {
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        QVERIFY(c);
        c->setWriteCheck(kCheck);
        db::ConnectionPtr other = root();
        QVERIFY(other->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1")).ok);

        QVERIFY(c->beginTransaction());
        QVERIFY(c->exec(insertNotice(1)).ok);
        const db::SqlStatus waiting = other->exec(QStringLiteral("delete from zvk_yhb where yhm='writer'"));
        QVERIFY(!waiting.ok);
        QCOMPARE(waiting.error.code, 1205u);  // lock wait timeout
        QVERIFY(c->commit());
        QCOMPARE(notices(), qint64(1));

        const db::SqlStatus deleted = other->exec(QStringLiteral("delete from zvk_yhb where yhm='writer'"));
        QVERIFY(deleted.ok);
        QCOMPARE(deleted.rows, qint64(1));
        QCOMPARE(c->exec(insertNotice(2)).error.kind, db::ErrorKind::AccountRevoked);
        QCOMPARE(notices(), qint64(1));
    }

    // A write outside a transaction goes with its check in a transaction of
    // its own: a reply lost on the write leaves nothing stored (the server
    // rolls the transaction back), one lost on its COMMIT is an outcome
    // unknown; a loss before anything of it ran starts it again.
    void lostRepliesOfACheckedWrite_data()
    {
        QTest::addColumn<QString>("cutAt");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("checks");
        const int before = int(Cut::BeforeTheServerHasIt), after = int(Cut::AfterTheServerAnswered);
        const int none = int(db::ErrorKind::None);
        QTest::newRow("commit's reply lost")
            << "COMMIT" << after << false << int(db::ErrorKind::OutcomeUnknown) << 1 << 1;
        QTest::newRow("commit never reached the server")
            << "COMMIT" << before << false << int(db::ErrorKind::ConnectionLost) << 0 << 1;
        QTest::newRow("the write's reply lost")
            << "insert" << after << false << int(db::ErrorKind::ConnectionLost) << 0 << 1;
        QTest::newRow("the check never reached the server: begun again") << kCheckStart << before << true << none << 1 << 1;
        QTest::newRow("the check's reply lost: begun again") << kCheckStart << after << true << none << 1 << 2;
    }
    void lostRepliesOfACheckedWrite()
    {
        QFETCH(QString, cutAt);
        QFETCH(int, cut);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(int, checks);
        StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionPtr c = checkedThrough(proxy);
        QVERIFY(c);
        proxy.cutNext(cutAt, Cut(cut));
        const db::SqlStatus st = c->exec(insertNotice(1));
        QVERIFY(proxy.hasCut());
        QCOMPARE(st.ok, ok);
        QCOMPARE(int(st.error.kind), kind);
        QVERIFY(!c->inTransaction());
        QCOMPARE(proxy.timesRun(kCheckStart), checks);
        QCOMPARE(notices(), qint64(stored));
        // The connection goes on, opened again.
        QVERIFY(c->exec(insertNotice(2)).ok);
        QCOMPARE(notices(), qint64(stored + 1));
    }
};

QTEST_GUILESS_MAIN(WriteCheckTest)
#include "write_check_test.moc"
