// Reads inside transactions on the regional workload with its results part.
// A read whose result grows with the data asks for pieces: a write
// transaction reads it a piece at a time through a cursor, so that a slow
// client is never silent to the server for long; outside a transaction and
// in a read-only snapshot it comes whole. Measures a large result (the
// 15,000 score records of a category, and the 2,000 of one item) read so,
// and a thousand one-row reads, which come whole everywhere, in each of
// the three places. Prints medians and the ratios of the write transaction
// to the snapshot.
#include "support/Failure.h"
#include "support/RegionalFixture.h"
#include "support/ResultsFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include <QApplication>

#include <cstdio>

namespace {

int readAll(db::Connection* c, const QString& sql, const QVariantList& values, bool inPieces = false)
{
    const db::ResultSet r = inPieces ? c->queryInPieces(sql, values) : c->query(sql, values);
    if (!r.isValid())
        bench::fail(r.error().message + QStringLiteral(" in ") + sql);
    return r.rowCount();
}

// Runs read in a transaction of kind, or outside any when kind is empty.
int inTransaction(db::Connection* c, std::optional<db::TransactionKind> kind, const std::function<int()>& read)
{
    if (!kind)
        return read();
    db::Transaction t(c, *kind);
    if (!t.isActive())
        bench::fail(QStringLiteral("no transaction: ") + c->lastError().message);
    const int rows = read();
    if (!t.commit())
        bench::fail(QStringLiteral("commit: ") + c->lastError().message);
    return rows;
}

// One measured read three ways; prints the ratio of the write transaction
// to the snapshot.
void measure(db::Connection* c, const QString& what, int expectedRows, const std::function<int()>& read)
{
    double whole = 0;
    double written = 0;
    const std::pair<QString, std::optional<db::TransactionKind>> ways[] = {
        {QStringLiteral("outside a transaction"), std::nullopt},
        {QStringLiteral("read-only snapshot"), db::TransactionKind::ReadOnlySnapshot},
        {QStringLiteral("write transaction"), db::TransactionKind::ReadWrite},
    };
    for (const auto& [way, kind] : ways) {
        const double ms = bench::report(what + QStringLiteral(", ") + way, bench::timeRuns(7, [&] {
                                            const int rows = inTransaction(c, kind, read);
                                            if (rows != expectedRows)
                                                bench::fail(QStringLiteral("%1: %2 rows, not %3").arg(what).arg(rows).arg(expectedRows));
                                        }));
        if (kind == db::TransactionKind::ReadOnlySnapshot)
            whole = ms;
        if (kind == db::TransactionKind::ReadWrite)
            written = ms;
    }
    bench::reportRatio(what + QStringLiteral(": write transaction / snapshot"), written, whole);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("transaction_reads_bench"));
    bench::ResultsWorkload work;
    {
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        const bench::RegionalData regional = bench::fillRegionalFixture(root.get());
        work = bench::fillResultsFixture(root.get(), regional);
    }
    db::ConnectionPtr c = db::connectDatabase(config.connectionParams());
    if (!c)
        bench::fail(QStringLiteral("cannot connect"));
    const int categoryRecords =
        c->query(QStringLiteral("SELECT count(*) AS n FROM zvk_cjb WHERE lbdm=?"), {work.largeCategory}).readInt("n");
    const int itemRecords = c->query(QStringLiteral("SELECT count(*) AS n FROM zvk_cjb WHERE lbdm=? AND mxxm=?"),
                                     {work.largeCategory, work.largeItem})
                                .readInt("n");
    std::printf("category %s: %d score records; item %s: %d\n", qPrintable(work.largeCategory), categoryRecords,
                qPrintable(work.largeItem), itemRecords);

    measure(c.get(), QStringLiteral("every score record of a category, in pieces"), categoryRecords, [&] {
        return readAll(c.get(), QStringLiteral("SELECT * FROM zvk_cjb WHERE lbdm=?"), {work.largeCategory}, true);
    });
    // The shape of the ranking's read: the columns of an item's records it ranks by.
    measure(c.get(), QStringLiteral("an item's records, in pieces"), itemRecords, [&] {
        return readAll(c.get(), QStringLiteral("SELECT yhm, sfzh, xb, zb, cj11, cj12 FROM zvk_cjb WHERE lbdm=? AND mxxm=?"),
                       {work.largeCategory, work.largeItem}, true);
    });
    // A thousand reads of one row each, as a loop over records does.
    const db::ResultSet keys = c->query(QStringLiteral("SELECT yhm, sfzh FROM zvk_cjb WHERE lbdm=? AND mxxm=? LIMIT 1000"),
                                        {work.largeCategory, work.largeItem});
    measure(c.get(), QStringLiteral("1,000 one-row reads"), keys.rowCount(), [&] {
        int found = 0;
        for (db::ResultSet k = keys; !k.atEnd(); k.nextRow())
            found += readAll(c.get(),
                             QStringLiteral("SELECT count(*) AS n FROM zvk_cjb WHERE lbdm=? AND mxxm=? AND yhm=? AND sfzh=?"),
                             {work.largeCategory, work.largeItem, k.readText("yhm"), k.readText("sfzh")});
        return found;
    });
    return 0;
}
