// What a read costs the server. A read whose result is small by its nature
// costs one execution and no temporary table wherever it runs, inside a
// write transaction too; only a SELECT asked for in pieces comes through a
// cursor there, each piece holding as many rows as fit 64 KB at the widest
// row its columns can hold. A statement that returns rows but is no SELECT
// is read whole and leaves the connection in step for the next one.
#include "support/SessionCounters.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

constexpr int kRows = 1000;

enum class Where { NoTransaction, Snapshot, WriteTransaction };
enum class Way { Whole, InPieces };

}  // namespace

Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(Way)

class ReadCostsTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr c_;

    db::ResultSet read(Way way, const QString& sql)
    {
        return way == Way::InPieces ? c_->queryInPieces(sql) : c_->query(sql);
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("create table big (id int not null primary key, v varchar(100) not null)")).ok);
        QVERIFY(root->exec(QStringLiteral("insert into big select seq, repeat('x', 96) from seq_1_to_%1").arg(kRows)).ok);
        QVERIFY(root->exec(QStringLiteral("create table wide (id int not null primary key, v varchar(30000) not null)")).ok);
        QVERIFY(root->exec(QStringLiteral("insert into wide select seq, 'x' from seq_1_to_20")).ok);
        c_ = db::connectDatabase(config_.connectionParams());
        QVERIFY(c_);
    }

    void cursorOnlyWhereAskedInAWriteTransaction_data()
    {
        QTest::addColumn<Where>("where");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("cursor");
        const QString byKey = QStringLiteral("select v from big where id=7");
        const QString count = QStringLiteral("select count(*) as n from big");
        const QString locking = QStringLiteral("select v from big where id=7 for update");
        const QString all = QStringLiteral("select id, v from big order by id");
        QTest::newRow("by key, in a write transaction") << Where::WriteTransaction << Way::Whole << byKey << 1 << false;
        QTest::newRow("a count, in a write transaction") << Where::WriteTransaction << Way::Whole << count << 1 << false;
        QTest::newRow("locking by key, in a write transaction")
            << Where::WriteTransaction << Way::Whole << locking << 1 << false;
        QTest::newRow("a large read, whole, in a write transaction")
            << Where::WriteTransaction << Way::Whole << all << kRows << false;
        QTest::newRow("by key, outside a transaction") << Where::NoTransaction << Way::Whole << byKey << 1 << false;
        QTest::newRow("by key, in a snapshot") << Where::Snapshot << Way::Whole << byKey << 1 << false;
        QTest::newRow("in pieces, outside a transaction") << Where::NoTransaction << Way::InPieces << all << kRows << false;
        QTest::newRow("in pieces, in a snapshot") << Where::Snapshot << Way::InPieces << all << kRows << false;
        QTest::newRow("in pieces, in a write transaction")
            << Where::WriteTransaction << Way::InPieces << all << kRows << true;
        QTest::newRow("no SELECT, in pieces, in a write transaction")
            << Where::WriteTransaction << Way::InPieces << QStringLiteral("show create table big") << 1 << false;
    }

    void cursorOnlyWhereAskedInAWriteTransaction()
    {
        QFETCH(Where, where);
        QFETCH(Way, way);
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(bool, cursor);
        std::optional<db::Transaction> transaction;
        if (where != Where::NoTransaction)
            transaction.emplace(c_.get(), where == Where::Snapshot ? db::TransactionKind::ReadOnlySnapshot
                                                                  : db::TransactionKind::ReadWrite);
        QVERIFY(!transaction || transaction->isActive());
        int rowsRead = -1;
        const std::optional<testdb::SessionCost> cost = testdb::sessionCostOf(c_.get(), [&] {
            const db::ResultSet r = read(way, sql);
            rowsRead = r.isValid() ? r.rowCount() : -1;
        });
        QVERIFY(cost);
        QCOMPARE(rowsRead, rows);
        if (cursor) {
            QVERIFY2(cost->fetches > 0, qPrintable(cost->describe()));
        } else {
            // Its prepare and its execution, which brings every row.
            QVERIFY2(cost->roundTrips == 2 && cost->executes == 1 && cost->fetches == 0, qPrintable(cost->describe()));
            QVERIFY2(cost->temporaryTables == 0, qPrintable(cost->describe()));
        }
        if (transaction)
            QVERIFY(transaction->commit());
    }

    // Each piece holds as many rows as fit 64 KB at the widest row the
    // columns can hold: 60,000 bytes for 30,000 GBK characters, however
    // short the values; 4 bytes for an int and 201 for 100 GBK characters
    // and their length, in a row of 6 bytes of its own. After a full piece
    // one more fetch finds the end.
    void piecesBoundByTheWidestPossibleRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("fetches");
        QTest::newRow("a column of 30,000 characters holding one")
            << QStringLiteral("select id, v from wide order by id") << 20 << 21;
        // 65,536 / 211 = 310 rows a piece: three full pieces and the rest.
        QTest::newRow("narrow columns") << QStringLiteral("select id, v from big order by id") << kRows << 4;
        // Numbers and a date at the width they travel in (4, 8 and 12 bytes,
        // and 13 for a decimal's 12 characters), not at their width as
        // text: 1,524 rows a piece, all of them in one.
        QTest::newRow("numbers and a date")
            << QStringLiteral("select id, id+0e0 as d, now() as t, cast(id as decimal(10,2)) as m from big order by id")
            << kRows << 1;
    }

    void piecesBoundByTheWidestPossibleRow()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(int, fetches);
        db::Transaction transaction(c_.get());
        QVERIFY(transaction.isActive());
        int rowsRead = -1;
        const std::optional<testdb::SessionCost> cost =
            testdb::sessionCostOf(c_.get(), [&] { rowsRead = c_->queryInPieces(sql).rowCount(); });
        QVERIFY(cost);
        QCOMPARE(rowsRead, rows);
        QCOMPARE(cost->fetches, qint64(fetches));
        QVERIFY(transaction.commit());
    }

    // Statements that return rows without being a SELECT come whole, asked
    // for in pieces too, and the next statement finds the connection in
    // step. CHECK and ANALYZE TABLE end an open transaction on the server
    // as they run (an implicit commit): there the transaction fails as one
    // the server ended, and the connection still serves the next statement.
    void rowsOfStatementsThatAreNoSelect_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("endsTransaction");
        const std::pair<const char*, Way> ways[] = {{"whole", Way::Whole}, {"in pieces", Way::InPieces}};
        for (const auto& [name, way] : ways) {
            QTest::addRow("SHOW GRANTS, %s", name) << QStringLiteral("SHOW GRANTS") << way << false;
            QTest::addRow("EXPLAIN, %s", name) << QStringLiteral("EXPLAIN SELECT v FROM big WHERE id=7") << way << false;
            QTest::addRow("SHOW CREATE TABLE, %s", name) << QStringLiteral("SHOW CREATE TABLE big") << way << false;
            QTest::addRow("CHECK TABLE, %s", name) << QStringLiteral("CHECK TABLE big") << way << true;
            QTest::addRow("ANALYZE TABLE, %s", name) << QStringLiteral("ANALYZE TABLE big") << way << true;
        }
    }

    void rowsOfStatementsThatAreNoSelect()
    {
        QFETCH(QString, sql);
        QFETCH(Way, way);
        QFETCH(bool, endsTransaction);
        const db::ResultSet outside = read(way, sql);
        QVERIFY2(outside.isValid() && outside.rowCount() > 0, qPrintable(outside.error().message));
        {
            db::Transaction transaction(c_.get());
            QVERIFY(transaction.isActive());
            QVERIFY(c_->exec(QStringLiteral("update big set v='mine' where id=8")).ok);
            const db::ResultSet inside = read(way, sql);
            if (endsTransaction) {
                QVERIFY(!inside.isValid());
                QVERIFY2(inside.error().isDeadlock(), qPrintable(inside.error().message));
            } else {
                QVERIFY2(inside.isValid() && inside.rowCount() > 0, qPrintable(inside.error().message));
                QCOMPARE(c_->query(QStringLiteral("select v from big where id=8")).readText("v"), QStringLiteral("mine"));
                QVERIFY(transaction.commit());
            }
        }
        const db::ResultSet next = c_->query(QStringLiteral("select id from big where id=9"));
        QVERIFY2(next.isValid(), qPrintable(next.error().message));
        QCOMPARE(next.readInt("id"), qint64(9));
        QVERIFY(c_->exec(QStringLiteral("update big set v=repeat('x', 96) where id=8")).ok);
    }
};

QTEST_GUILESS_MAIN(ReadCostsTest)
#include "read_costs_test.moc"
