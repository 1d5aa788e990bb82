// Work that ends in a store's own outcome, run in one transaction: only the
// success outcome commits, a commit that fails turns it into failed, a
// failed outcome without an error of its own takes the transaction's, and an
// attempt retried after a lock wait starts afresh.
#include "db/OutcomeTransaction.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"

#include <QtTest>

using testdb::StatementBreakingProxy;
using Cut = StatementBreakingProxy::Cut;

namespace {
enum class Step { Done, Changed, Failed };

const QString kInsertTaken = QStringLiteral("insert into zvk_qyb (qymc) values ('甲')");  // there from init()
const QString kInsertNew = QStringLiteral("insert into zvk_qyb (qymc) values ('乙')");
const QString kInsertNull = QStringLiteral("insert into zvk_qyb (qymc) values (null)");
const QString kLockTaken = QStringLiteral("select qymc from zvk_qyb where qymc='甲' for update");
}  // namespace

class OutcomeTransactionTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr conn_;

    qint64 newRows()
    {
        return testdb::rootConnection(config_.databaseName)
            ->query(QStringLiteral("select count(*) as n from zvk_qyb where qymc='乙'"))
            .readInt("n");
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        conn_ = db::connectDatabase(config_.connectionParams());
        QVERIFY(conn_);
    }
    void init()
    {
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("delete from zvk_qyb")).ok);
        QVERIFY(root->exec(kInsertTaken).ok);
    }

    // The work writes a row, may run a statement that fails (a duplicate
    // key, 1062) and keep its error, may then run one more that fails
    // otherwise (a NULL key, 1048), and returns an outcome.
    void outcomeOfTheWork_data()
    {
        QTest::addColumn<bool>("failStatement");
        QTest::addColumn<bool>("keepError");
        QTest::addColumn<bool>("failAgain");
        QTest::addColumn<int>("returned");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<uint>("errorCode");  // 0: no error
        QTest::addColumn<qint64>("stored");
        const int done = int(Step::Done), changed = int(Step::Changed), failed = int(Step::Failed);
        QTest::newRow("success commits") << false << false << false << done << done << 0u << qint64(1);
        QTest::newRow("another outcome rolls back") << false << false << false << changed << changed << 0u << qint64(0);
        QTest::newRow("failed with its own error") << true << true << false << failed << failed << 1062u << qint64(0);
        QTest::newRow("failed without an error takes the failed statement's")
            << true << false << false << failed << failed << 1062u << qint64(0);
        QTest::newRow("failed when nothing failed has no error")
            << false << false << false << failed << failed << 0u << qint64(0);
        QTest::newRow("its own error stands over a later statement's")
            << true << true << true << failed << failed << 1062u << qint64(0);
        QTest::newRow("another outcome after a failed statement stands")
            << true << false << false << changed << changed << 0u << qint64(0);
    }
    void outcomeOfTheWork()
    {
        QFETCH(bool, failStatement);
        QFETCH(bool, keepError);
        QFETCH(bool, failAgain);
        QFETCH(int, returned);
        QFETCH(int, outcome);
        QFETCH(uint, errorCode);
        QFETCH(qint64, stored);
        int runs = 0;
        const db::TransactionOutcome<Step> r =
            db::runForOutcome(conn_.get(), Step::Done, Step::Failed, [&](db::DbError* error) {
                ++runs;
                if (!conn_->exec(kInsertNew).ok)
                    return Step::Failed;
                if (failStatement) {
                    const db::SqlStatus st = conn_->exec(kInsertTaken);
                    if (st.ok)
                        return Step::Failed;
                    if (keepError)
                        *error = st.error;
                }
                if (failAgain && conn_->exec(kInsertNull).error.code != 1048)
                    return Step::Done;  // not the failure this case needs
                return Step(returned);
            });
        QCOMPARE(runs, 1);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.error.isSet(), errorCode != 0);
        QCOMPARE(r.error.code, errorCode);
        QCOMPARE(newRows(), stored);
        QVERIFY(!conn_->inTransaction());
    }

    // The work succeeded but its COMMIT failed: the outcome is failed, with
    // the COMMIT's error (the change may even be stored when only its reply
    // was lost), and the work is not run again.
    void failedCommitFailsTheOutcome_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("commit never reached the server")
            << int(Cut::BeforeTheServerHasIt) << int(db::ErrorKind::ConnectionLost) << qint64(0);
        QTest::newRow("commit's reply lost")
            << int(Cut::AfterTheServerAnswered) << int(db::ErrorKind::OutcomeUnknown) << qint64(1);
    }
    void failedCommitFailsTheOutcome()
    {
        QFETCH(int, cut);
        QFETCH(int, kind);
        QFETCH(qint64, stored);
        StatementBreakingProxy proxy(config_.databasePort);
        QVERIFY(proxy.port() != 0);
        db::ConnectionParams p = config_.connectionParams();
        p.host = QStringLiteral("127.0.0.1");
        p.port = proxy.port();
        db::DbError err;
        db::ConnectionPtr c = db::connectDatabase(p, &err);
        QVERIFY2(c, qPrintable(err.message));
        proxy.cutNext(QStringLiteral("COMMIT"), Cut(cut));
        int runs = 0;
        const db::TransactionOutcome<Step> r = db::runForOutcome(c.get(), Step::Done, Step::Failed, [&](db::DbError*) {
            ++runs;
            return c->exec(kInsertNew).ok ? Step::Done : Step::Failed;
        });
        QVERIFY(proxy.hasCut());
        QCOMPARE(runs, 1);
        QCOMPARE(r.outcome, Step::Failed);
        QCOMPARE(int(r.error.kind), kind);
        QCOMPARE(r.error.statement, QStringLiteral("COMMIT"));
        QCOMPARE(newRows(), stored);
    }

    // Another client holds the row the work locks: the first attempt's lock
    // wait times out (1205) and the work fails with that error; the
    // transaction runs again from the start, the other client has let go by
    // then, and the second attempt's outcome is the outcome, its error
    // unset as it started.
    void retriedWorkStartsAfresh_data()
    {
        QTest::addColumn<int>("secondOutcome");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("done the second time") << int(Step::Done) << qint64(1);
        QTest::newRow("changed the second time") << int(Step::Changed) << qint64(0);
    }
    void retriedWorkStartsAfresh()
    {
        QFETCH(int, secondOutcome);
        QFETCH(qint64, stored);
        db::ConnectionPtr other = testdb::rootConnection(config_.databaseName);
        QVERIFY(other->beginTransaction());
        QVERIFY(other->query(kLockTaken).rowCount() == 1);
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        QVERIFY(c);
        QVERIFY(c->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1")).ok);

        QList<bool> errorUnsetAtStart;
        unsigned firstError = 0;
        const db::TransactionOutcome<Step> r =
            db::runForOutcome(c.get(), Step::Done, Step::Failed, [&](db::DbError* error) {
                errorUnsetAtStart << !error->isSet();
                if (errorUnsetAtStart.size() == 2)
                    other->rollback();
                const db::ResultSet locked = c->query(kLockTaken);
                if (!locked.isValid()) {
                    *error = locked.error();
                    firstError = error->code;
                    return Step::Failed;
                }
                if (!c->exec(kInsertNew).ok)
                    return Step::Failed;
                return Step(secondOutcome);
            });
        QCOMPARE(firstError, 1205u);
        QCOMPARE(errorUnsetAtStart, (QList<bool>{true, true}));
        QCOMPARE(int(r.outcome), secondOutcome);
        QVERIFY2(!r.error.isSet(), qPrintable(r.error.message));
        QCOMPARE(newRows(), stored);
    }

    // No connection: the work never runs, and the outcome is failed with why.
    void withoutConnectionTheWorkDoesNotRun()
    {
        bool ran = false;
        const db::TransactionOutcome<Step> r = db::runForOutcome(nullptr, Step::Done, Step::Failed, [&](db::DbError*) {
            ran = true;
            return Step::Done;
        });
        QVERIFY(!ran);
        QCOMPARE(r.outcome, Step::Failed);
        QCOMPARE(r.error.kind, db::ErrorKind::NotConnected);
    }
};

QTEST_GUILESS_MAIN(OutcomeTransactionTest)
#include "outcome_transaction_test.moc"
