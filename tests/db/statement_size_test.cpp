// A write of many records goes as statements that each stay within 64 KB
// on the link, each way: the text, the values of the execution and the
// server's answer to the preparation, which describes every value. Sized
// as the records come, whichever of the three they fill first; and full
// enough that a large write does not cost many more round trips than it
// must: the full statements, all of one text, are prepared once.
#include "db/RowInserts.h"
#include "db/StatementSize.h"
#include "support/SessionCounters.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"

#include <QThread>
#include <QtTest>

namespace {

// A record of the shape of a row: its tuple and its values.
struct Shape {
    QString columns;  // of the table it goes into
    QString tuple;
    std::function<QVariantList(int)> values;  // of record n
};

Shape shape(const QString& which)
{
    if (which == QStringLiteral("numbers")) {
        // Ten values a record, each a number: the answer fills first.
        return {QStringLiteral("a bigint, b double, c bigint, d double, e bigint, f double, g bigint, h double, "
                               "i bigint, j double"),
                QStringLiteral("(?,?,?,?,?,?,?,?,?,?)"), [](int n) {
                    QVariantList v;
                    for (int k = 0; k < 5; ++k)
                        v << n * 10 + k << n + k / 10.0;
                    return v;
                }};
    }
    if (which == QStringLiteral("keys and numbers")) {
        return {QStringLiteral("a varchar(30), b varchar(30), c int, d int"), QStringLiteral("(?,?,?,?)"), [](int n) {
                    return QVariantList{QStringLiteral("u%1").arg(n % 97), QStringLiteral("%1").arg(n, 18, 10, QLatin1Char('0')),
                                        n % 5, n % 2};
                }};
    }
    if (which == QStringLiteral("long texts")) {
        // Four texts of 255 Chinese characters: the values fill first.
        return {QStringLiteral("a varchar(255), b varchar(255), c varchar(255), d varchar(255)"),
                QStringLiteral("(?,?,?,?)"), [](int n) {
                    const QString text = QString(254, QChar(0x6587)) + QChar(0x4e00 + n % 100);
                    return QVariantList{text, text, text, text};
                }};
    }
    if (which == QStringLiteral("long tuple")) {
        // A record whose text is long beside its one value: the text fills
        // first.
        return {QStringLiteral("a int"),
                QStringLiteral("(?") + QString(400, QLatin1Char(' ')) + QLatin1Char(')'),
                [](int n) { return QVariantList{n}; }};
    }
    // Dates, times and NULLs.
    return {QStringLiteral("a date, b datetime, c varchar(10), d int"), QStringLiteral("(?,?,?,?)"), [](int n) {
                return QVariantList{QDate(2026, 1, 1).addDays(n % 300),
                                    QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)), QVariant(), n};
            }};
}

}  // namespace

class StatementSizeTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

private slots:
    void initTestCase() { config_ = testdb::freshDatabase(); }

    // Sized without a server: a record too large for a statement still goes,
    // alone; a statement full by its fixed part takes one record each.
    void recordsPerStatement_data()
    {
        QTest::addColumn<qsizetype>("fixedText");
        QTest::addColumn<qsizetype>("fixedCount");
        QTest::addColumn<qsizetype>("recordText");
        QTest::addColumn<qsizetype>("recordValues");
        QTest::addColumn<qsizetype>("recordCount");
        QTest::addColumn<int>("records");
        QTest::newRow("by the text") << qsizetype(1536) << qsizetype(0) << qsizetype(1000) << qsizetype(11)
                                     << qsizetype(1) << 64;
        QTest::newRow("by the values") << qsizetype(100) << qsizetype(0) << qsizetype(10) << qsizetype(1000)
                                       << qsizetype(4) << 65;
        QTest::newRow("by the answer") << qsizetype(100) << qsizetype(0) << qsizetype(10) << qsizetype(40)
                                       << qsizetype(10) << 211;
        QTest::newRow("by the answer, values fixed") << qsizetype(100) << qsizetype(920) << qsizetype(10)
                                                     << qsizetype(40) << qsizetype(10) << 119;
        QTest::newRow("a record larger than a statement") << qsizetype(100) << qsizetype(0) << qsizetype(70000)
                                                          << qsizetype(10) << qsizetype(1) << 1;
        QTest::newRow("no room besides the fixed part") << qsizetype(65536) << qsizetype(0) << qsizetype(10)
                                                        << qsizetype(10) << qsizetype(1) << 1;
    }

    void recordsPerStatement()
    {
        QFETCH(qsizetype, fixedText);
        QFETCH(qsizetype, fixedCount);
        QFETCH(qsizetype, recordText);
        QFETCH(qsizetype, recordValues);
        QFETCH(qsizetype, recordCount);
        QFETCH(int, records);
        db::StatementBytes fixed;
        fixed.text = fixedText;
        fixed.count = fixedCount;
        QCOMPARE(db::recordsPerStatement(fixed, {recordText, recordValues, recordCount}), records);
    }

    // Inserted through a proxy that measures what passes: several
    // statements, none of which passes 64 KB either way, the fullest of
    // them at least three quarters full; every record stored.
    void statementsStayWithinTheirSize_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("records");
        for (const char* which : {"numbers", "keys and numbers", "long texts", "long tuple", "dates and nulls"})
            QTest::newRow(which) << QString::fromLatin1(which) << 2000;
    }

    void statementsStayWithinTheirSize()
    {
        QFETCH(QString, which);
        QFETCH(int, records);
        const Shape s = shape(which);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("drop table if exists t")).ok);
        QVERIFY(root->exec(QStringLiteral("create table t (id int not null auto_increment primary key, %1)")
                               .arg(s.columns))
                    .ok);

        std::vector<QVariantList> rows;
        for (int n = 0; n < records; ++n)
            rows.push_back(s.values(n));
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionParams params = config_.connectionParams();
        params.host = QStringLiteral("127.0.0.1");
        params.port = proxy.port();
        db::ConnectionPtr c = db::connectDatabase(params);
        QVERIFY(c);
        proxy.forgetLargest();
        QStringList names;
        for (const QString& column : s.columns.split(QLatin1Char(',')))
            names << column.trimmed().section(QLatin1Char(' '), 0, 0);
        const QString insert = QStringLiteral("insert into t (%1) values ").arg(names.join(QLatin1Char(',')));
        const db::SqlStatus st = db::insertRows(c.get(), insert, s.tuple, rows);
        QVERIFY2(st.ok, qPrintable(st.error.message));
        QCOMPARE(st.rows, qint64(records));
        QVERIFY(proxy.timesRun(QStringLiteral("insert into t")) > 1);
        // A statement that is sent as it comes.
        c.reset();
        const testdb::StatementBreakingProxy::Largest largest = proxy.largest();
        qInfo("%d statements; largest command %lld bytes, largest answer to a preparation %lld bytes",
              proxy.timesRun(QStringLiteral("insert into t")), static_cast<long long>(largest.command),
              static_cast<long long>(largest.prepareAnswer));
        QVERIFY2(largest.command <= db::kMostStatementBytes && largest.prepareAnswer <= db::kMostStatementBytes,
                 qPrintable(QStringLiteral("command %1 bytes, answer %2 bytes").arg(largest.command).arg(largest.prepareAnswer)));
        QVERIFY2(std::max(largest.command, largest.prepareAnswer) >= db::kMostStatementBytes * 3 / 4,
                 qPrintable(QStringLiteral("command %1 bytes, answer %2 bytes").arg(largest.command).arg(largest.prepareAnswer)));
        QCOMPARE(root->query(QStringLiteral("select count(*) as n from t")).readInt("n"), qint64(records));
    }

    // A write of many records prepares its full statement once, and its last
    // one, shorter, once more: each further full statement is one round trip.
    void fullStatementsArePreparedOnce()
    {
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("drop table if exists k")).ok);
        QVERIFY(root->exec(QStringLiteral("create table k (id int not null primary key, v varchar(20))")).ok);
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        QVERIFY(c);
        std::vector<QVariantList> rows;
        for (int n = 0; n < 5000; ++n)  // 2,116 values a statement: 1,058 rows
            rows.push_back({n, QStringLiteral("v%1").arg(n)});
        db::SqlStatus st;
        const std::optional<testdb::SessionCost> cost = testdb::sessionCostOf(c.get(), [&] {
            const db::TransactionResult tr = db::runInTransaction(c.get(), [&] {
                st = db::insertRows(c.get(), QStringLiteral("insert into k (id, v) values "), QStringLiteral("(?,?)"), rows);
                return st.ok;
            });
            QVERIFY2(tr.committed, qPrintable(tr.error.message));
        });
        QVERIFY(cost);
        QCOMPARE(st.rows, qint64(5000));
        // Four full statements and the last: the three full ones after the
        // first need no preparation.
        QVERIFY2(cost->executes - cost->prepares == 3, qPrintable(cost->describe()));
    }

    // A kept preparation serves only the same text on the same session,
    // after a run that succeeded: a failure, another text or a new session
    // prepare it again, and the statement still does its work.
    void keptPreparationIsDroppedWhenItMayNoLongerServe_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("prepares");  // of the last run
        QTest::newRow("nothing") << QString() << 0;
        QTest::newRow("a failed run") << QStringLiteral("failure") << 1;
        QTest::newRow("another text") << QStringLiteral("other") << 1;
        QTest::newRow("the session ended") << QStringLiteral("kill") << 1;
    }

    void keptPreparationIsDroppedWhenItMayNoLongerServe()
    {
        QFETCH(QString, between);
        QFETCH(int, prepares);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("drop table if exists r")).ok);
        QVERIFY(root->exec(QStringLiteral("create table r (id int not null primary key, v int)")).ok);
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        QVERIFY(c);
        const QString insert = QStringLiteral("insert into r (id, v) values (?, ?)");
        QVERIFY(c->execRepeated(insert, {1, 10}).ok);
        if (between == QStringLiteral("failure")) {
            const db::SqlStatus twice = c->execRepeated(insert, {1, 11});
            QVERIFY(!twice.ok);
            QCOMPARE(twice.error.code, 1062u);
        } else if (between == QStringLiteral("other")) {
            QVERIFY(c->execRepeated(QStringLiteral("update r set v=? where id=?"), {12, 1}).ok);
        } else if (between == QStringLiteral("kill")) {
            QVERIFY(root->exec(QStringLiteral("KILL %1").arg(c->threadId())).ok);
            QThread::msleep(200);
        }
        db::SqlStatus last;
        const std::optional<testdb::SessionCost> cost =
            testdb::sessionCostOf(c.get(), [&] { last = c->execRepeated(insert, {2, 20}); });
        QVERIFY(cost);
        QVERIFY2(last.ok, qPrintable(last.error.message));
        QVERIFY2(cost->prepares == prepares && cost->executes == 1, qPrintable(cost->describe()));
        QCOMPARE(root->query(QStringLiteral("select count(*) as n from r")).readInt("n"), qint64(2));
    }
};

QTEST_GUILESS_MAIN(StatementSizeTest)
#include "statement_size_test.moc"
