// A transaction that the server ends on its own side without an error
// reaching the client (a cluster node aborting it in a conflict ends the
// statement that was running with no error): its COMMIT would commit
// nothing and say OK, and the statements after it would each be stored on
// their own. Such a transaction is never reported as saved: it runs again.
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {
const QString kInsert = QStringLiteral("insert into zvk_qyb (qymc) values (?)");
}  // namespace

class EndedTransactionTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr conn_;

    QStringList stored()
    {
        db::ResultSet r = testdb::rootConnection(config_.databaseName)
                              ->query(QStringLiteral("select qymc from zvk_qyb order by qymc"));
        QStringList names;
        for (; !r.atEnd(); r.nextRow())
            names << r.readText("qymc");
        return names;
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        conn_ = db::connectDatabase(config_.connectionParams());
        QVERIFY(conn_);
    }
    void init() { QVERIFY(testdb::rootConnection(config_.databaseName)->exec(QStringLiteral("delete from zvk_qyb")).ok); }

    // The first attempt's transaction is ended on the server between its two
    // writes, by a statement that says OK (as the cluster's abort does).
    void endedWithoutAWordRunsAgain_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("rolled back") << QStringLiteral("ROLLBACK");
        QTest::newRow("committed half") << QStringLiteral("COMMIT");
    }
    void endedWithoutAWordRunsAgain()
    {
        QFETCH(QString, ending);
        int attempt = 0;
        const db::TransactionResult result = db::runInTransaction(conn_.get(), [&] {
            ++attempt;
            if (!conn_->exec(kInsert, {QStringLiteral("甲%1").arg(attempt)}).ok)
                return false;
            if (attempt == 1 && !conn_->exec(ending).ok)
                return false;
            return conn_->exec(kInsert, {QStringLiteral("乙%1").arg(attempt)}).ok;
        });
        QVERIFY2(result.committed, qPrintable(result.error.message));
        QCOMPARE(result.attempts, 2);
        // The second attempt stored both; of the first, at most what the
        // server itself committed before the end, never what followed it.
        QStringList expected{QStringLiteral("甲2"), QStringLiteral("乙2")};
        if (ending == QLatin1String("COMMIT"))
            expected.prepend(QStringLiteral("甲1"));
        QCOMPARE(stored(), expected);
    }

    // A plain transaction whose end on the server shows in a read: its
    // commit fails with the error a deadlock victim's does.
    void commitAfterTheEndFails()
    {
        db::Transaction t(conn_.get());
        QVERIFY(t.isActive());
        QVERIFY(conn_->exec(kInsert, {QStringLiteral("丙")}).ok);
        QVERIFY(conn_->exec(QStringLiteral("ROLLBACK")).ok == false);
        QVERIFY(conn_->lastError().isDeadlock());
        QVERIFY(!conn_->exec(kInsert, {QStringLiteral("丁")}).ok);
        QVERIFY(!t.commit());
        QVERIFY(conn_->lastError().isDeadlock());
        QCOMPARE(stored(), QStringList());
        // The connection goes on as before.
        QVERIFY(conn_->exec(kInsert, {QStringLiteral("戊")}).ok);
        QCOMPARE(stored(), QStringList{QStringLiteral("戊")});
    }

    // After such an end a cluster node may still refuse the next command,
    // the new START TRANSACTION, as a deadlock victim: nothing has run, and
    // the transaction starts again.
    void startRefusedAsDeadlockRunsAgain()
    {
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionParams params = config_.connectionParams();
        params.port = proxy.port();
        db::ConnectionPtr c = db::connectDatabase(params);
        QVERIFY(c);
        proxy.cutNext(QStringLiteral("START TRANSACTION"), testdb::StatementBreakingProxy::Cut::RefusedAsDeadlock);
        const db::TransactionResult result = db::runInTransaction(c.get(), [&] {
            return c->exec(kInsert, {QStringLiteral("己")}).ok;
        });
        QVERIFY(proxy.hasCut());
        QVERIFY2(result.committed, qPrintable(result.error.message));
        QCOMPARE(result.attempts, 2);
        QCOMPARE(stored(), QStringList{QStringLiteral("己")});
    }
};

QTEST_GUILESS_MAIN(EndedTransactionTest)
#include "ended_transaction_test.moc"
