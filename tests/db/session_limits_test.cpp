// The server ends a session whose open write transaction has waited too
// long for its client, so that a client gone silent lets go of its locks;
// but it counts that wait from the moment it handed a result to the
// network. A live client on a slow link is still receiving then: it must
// not be cut, neither in a write transaction that reads a large result in
// pieces (wide rows too, first or late in the result) nor in a read-only
// snapshot. A client that truly goes quiet inside a write transaction is
// still cut within the bound.
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {

// Rows of about a hundred bytes: a megabyte in all.
constexpr int kRows = 10000;
constexpr qint64 kSlowLinkBytesPerSecond = 200 * 1024;
// The result takes about five seconds over the slow link: well over the bound.
constexpr int kIdleBoundSeconds = 2;
// Wide rows of 60 KB each, 12 MB in all, over a link of a megabyte a second.
constexpr int kWideRows = 200;
constexpr int kWideCharacters = 30000;  // two bytes each in GBK
constexpr qint64 kWideLinkBytesPerSecond = 1024 * 1024;

}  // namespace

class SessionLimitsTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

    db::ConnectionPtr client(unsigned port)
    {
        db::ConnectionParams params = config_.connectionParams();
        params.host = QStringLiteral("127.0.0.1");
        params.port = port;
        params.idleTransactionSeconds = kIdleBoundSeconds;
        return db::connectDatabase(params);
    }

    QString valueOfFirstRow()
    {
        return testdb::rootConnection(config_.databaseName)
            ->query(QStringLiteral("select v from big where id=1"))
            .readText("v");
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("create table big (id int not null primary key, v varchar(100) not null)")).ok);
        QVERIFY(root->exec(QStringLiteral("insert into big select seq, repeat('x', 96) from seq_1_to_%1").arg(kRows)).ok);
    }

    // The whole table, locked and read in a write transaction, then one
    // row changed: the result is on its way far longer than the bound.
    void writeTransactionReadsALargeResultOverASlowLink()
    {
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionPtr c = client(proxy.port());
        QVERIFY(c);
        proxy.throttleToClients(kSlowLinkBytesPerSecond);
        QElapsedTimer clock;
        clock.start();
        int rowsRead = 0;
        const db::TransactionResult done = db::runInTransaction(c.get(), [&] {
            const db::ResultSet all = c->queryInPieces(QStringLiteral("select id, v from big order by id for update"));
            rowsRead = all.rowCount();
            return all.isValid() && c->exec(QStringLiteral("update big set v='changed' where id=1")).ok;
        });
        QVERIFY2(done.committed, qPrintable(done.error.message));
        QCOMPARE(done.attempts, 1);
        QCOMPARE(rowsRead, kRows);
        QVERIFY2(clock.elapsed() > 2000 * kIdleBoundSeconds, "the link was not slow enough to show anything");
        QCOMPARE(valueOfFirstRow(), QStringLiteral("changed"));
        QVERIFY(testdb::rootConnection(config_.databaseName)->exec(QStringLiteral("update big set v=repeat('x', 96) where id=1")).ok);
    }

    // Rows that are wide by their column come a few to a piece whatever came
    // before them: the first piece holds no more of them than any other, and
    // narrow rows first do not make the piece that holds them larger.
    void wideRowsOverASlowLink_data()
    {
        QTest::addColumn<int>("narrowRows");
        QTest::newRow("wide rows from the first") << 0;
        QTest::newRow("wide rows after narrow ones") << 300;
    }

    void wideRowsOverASlowLink()
    {
        QFETCH(int, narrowRows);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("drop table if exists wide")).ok);
        QVERIFY(root->exec(QStringLiteral("create table wide (id int not null primary key, v varchar(%1) not null)")
                               .arg(kWideCharacters))
                    .ok);
        if (narrowRows > 0)
            QVERIFY(root->exec(QStringLiteral("insert into wide select seq, 'x' from seq_1_to_%1").arg(narrowRows)).ok);
        const QString wideText(kWideCharacters, QChar(0x5bbd));  // 宽
        QVERIFY(root->exec(QStringLiteral("insert into wide select seq, repeat(?, %1) from seq_%2_to_%3")
                               .arg(kWideCharacters)
                               .arg(narrowRows + 1)
                               .arg(narrowRows + kWideRows),
                           {QString(QChar(0x5bbd))})
                    .ok);

        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionPtr c = client(proxy.port());
        QVERIFY(c);
        proxy.throttleToClients(kWideLinkBytesPerSecond);
        QElapsedTimer clock;
        clock.start();
        int rowsRead = 0;
        QString lastValue;
        const db::TransactionResult done = db::runInTransaction(c.get(), [&] {
            const db::ResultSet all = c->queryInPieces(QStringLiteral("select id, v from wide order by id for update"));
            rowsRead = all.rowCount();
            db::ResultSet last = all;
            last.seekRow(rowsRead - 1);
            lastValue = last.readText("v");
            return all.isValid() && c->exec(QStringLiteral("update wide set v='changed' where id=1")).ok;
        });
        QVERIFY2(done.committed, qPrintable(done.error.message));
        QCOMPARE(done.attempts, 1);
        QCOMPARE(rowsRead, narrowRows + kWideRows);
        QVERIFY(lastValue == wideText);
        QVERIFY2(clock.elapsed() > 2000 * kIdleBoundSeconds, "the link was not slow enough to show anything");
        QCOMPARE(root->query(QStringLiteral("select v from wide where id=1")).readText("v"), QStringLiteral("changed"));
    }

    // A read-only snapshot locks no row: it has no bound at all.
    void snapshotReadsALargeResultOverASlowLink()
    {
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionPtr c = client(proxy.port());
        QVERIFY(c);
        proxy.throttleToClients(kSlowLinkBytesPerSecond);
        db::Transaction snapshot(c.get(), db::TransactionKind::ReadOnlySnapshot);
        QVERIFY(snapshot.isActive());
        const db::ResultSet all = c->query(QStringLiteral("select id, v from big order by id"));
        QCOMPARE(all.rowCount(), kRows);
        const db::ResultSet again = c->query(QStringLiteral("select count(*) as n from big"));
        QVERIFY2(again.isValid(), qPrintable(again.error().message));
        QCOMPARE(again.readInt("n"), qint64(kRows));
        QVERIFY2(snapshot.commit(), qPrintable(c->lastError().message));
    }

    // The bound follows the kind of transaction on one connection: none in
    // a snapshot, however long the client pauses; then, in the write
    // transaction that follows, a client that says nothing for longer than
    // the bound is cut and its lock let go.
    void boundFollowsTheKindOfTransaction()
    {
        db::ConnectionPtr c = client(config_.databasePort);
        QVERIFY(c);
        {
            db::Transaction snapshot(c.get(), db::TransactionKind::ReadOnlySnapshot);
            QVERIFY(snapshot.isActive());
            QVERIFY(c->query(QStringLiteral("select v from big where id=2")).isValid());
            QThread::msleep(1000 * kIdleBoundSeconds + 1500);
            const db::ResultSet after = c->query(QStringLiteral("select v from big where id=2"));
            QVERIFY2(after.isValid(), qPrintable(after.error().message));
            QVERIFY(snapshot.commit());
        }
        db::Transaction write(c.get());
        QVERIFY(write.isActive());
        QVERIFY(c->query(QStringLiteral("select v from big where id=2 for update")).isValid());
        QThread::msleep(1000 * kIdleBoundSeconds + 1500);
        // Another client gets the row: a lock still held would end its
        // wait in a lock wait timeout.
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        const db::SqlStatus theirs = other->exec(QStringLiteral("update big set v='other' where id=2"));
        QVERIFY2(theirs.ok, qPrintable(theirs.error.message));
        QVERIFY(!c->exec(QStringLiteral("update big set v='mine' where id=2")).ok);
        QVERIFY(!write.commit());
        QCOMPARE(testdb::rootConnection(config_.databaseName)
                     ->query(QStringLiteral("select v from big where id=2"))
                     .readText("v"),
                 QStringLiteral("other"));
    }
};

QTEST_GUILESS_MAIN(SessionLimitsTest)
#include "session_limits_test.moc"
