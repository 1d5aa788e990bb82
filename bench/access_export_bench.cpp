// The export to a local Access file on the regional workload (every table
// filled): end to end as the worker runs it, the snapshot reads alone, and
// building and writing the file alone; then the same with the entries
// doubled, and the ratios.
#include "admin/LocalExport.h"
#include "exchange/AccessDatabase.h"
#include "support/Failure.h"
#include "support/RegionalEveryTable.h"
#include "support/RegionalFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each timed phase runs seven times, and bench::report turns those durations into the single
// figure kept in Medians.
constexpr int kRuns = 7;
// The export and the later reopening of the file both use this one password, so the file phase can
// open what the end-to-end phase wrote.
const QString kPassword = QStringLiteral("bench-pw");

// Holds the three figures bench::report returns for one workload size, so main can divide the
// doubled size's figures by the regional ones.
struct Medians {
    double endToEnd = 0;
    double reading = 0;
    double file = 0;
};

// The table name is joined into the statement text rather than bound, and here it always comes
// from the information_schema listing.
qint64 count(db::Connection* c, const QString& table)
{
    return c->query(QStringLiteral("select count(*) n from ") + table).readInt(QStringLiteral("n"));
}

// The phases must run in this order. The file phase reopens the file the export runs left at path,
// and it writes the rows left by the last reading run.
Medians measure(const QString& label, const bench::RegionalSize& size)
{
    // The entry count in the name puts the regional run and the doubled run in databases of their
    // own.
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("access_export_%1").arg(size.entries));
    db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
    const bench::RegionalData data = bench::fillRegionalFixture(root.get(), size);
    bench::fillEveryTable(root.get(), data);

    qint64 total = 0;
    QStringList empty;
    // Listing every table of this schema in name order keeps the printed summary in the same order
    // from run to run.
    db::ResultSet tables = root->query(
        QStringLiteral("select table_name t from information_schema.tables where table_schema=? order by table_name"),
        {config.databaseName});
    for (int i = 0; i < tables.rowCount(); ++i) {
        tables.seekRow(i);
        const QString t = tables.readText(QStringLiteral("t"));
        const qint64 n = count(root.get(), t);
        total += n;
        // Empty tables are only collected for the printed line; they do not stop the benchmark.
        if (n == 0)
            empty << t;
    }
    // The last two %s print nothing when no table is empty, and otherwise print ", empty: "
    // followed by the names, separated by spaces.
    std::printf("%s: %d tables, %lld rows in all%s%s\n", qPrintable(label), tables.rowCount(),
                static_cast<long long>(total), empty.isEmpty() ? "" : ", empty: ", qPrintable(empty.join(QLatin1Char(' '))));

    // The worker's own connection, with the application's account.
    db::ConnectionPtr worker = db::connectDatabase(config.connectionParams());
    // The directory and the file inside it live until measure returns, so the file from the export
    // runs is still there for the file phase.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("地区.mdb"));
    Medians m;
    admin::localexport::Outcome outcome;
    // The limit of 3000 is passed only when the size has no more entries than a default
    // RegionalSize. A larger size passes 0 and is judged by the ratio printed in main.
    m.endToEnd = bench::report(label + QStringLiteral(": export end to end"),
                               bench::timeRuns(kRuns, [&] {
                                   outcome = admin::localexport::exportToLocalDatabase(worker.get(), path, kPassword);
                               }),
                               size.entries <= bench::RegionalSize{}.entries ? 3000 : 0);
    // Newlines in the message become spaces, so the message and the file size print on one line.
    std::printf("  %s  (%lld bytes)\n", qPrintable(outcome.message().replace(QLatin1Char('\n'), QLatin1Char(' '))),
                static_cast<long long>(QFileInfo(path).size()));
    // Each run overwrites outcome, so only the last run's outcome is checked, after all the
    // timing.
    bench::require(outcome.end == admin::localexport::Outcome::End::Written,
                   QStringLiteral("export: ") + outcome.message());

    // rows lives outside the lambda, so the last reading run leaves it filled for the file phase
    // below.
    admin::localexport::SourceRows rows;
    m.reading = bench::report(label + QStringLiteral(": the five reads in one snapshot"),
                              bench::timeRuns(kRuns, [&] {
                                  // Resetting rows before each run makes every run read into an
                                  // empty SourceRows.
                                  rows = {};
                                  QString reason;
                                  bench::require(
                                      admin::localexport::readSourceRows(worker.get(), {}, &rows, &reason) ==
                                          admin::localexport::ReadEnd::Done,
                                      QStringLiteral("the snapshot reads: ") + reason);
                              }));
    m.file = bench::report(label + QStringLiteral(": building and writing the file"),
                           bench::timeRuns(kRuns, [&] {
                               exchange::AccessDatabasePtr file = exchange::openAccessDatabase(path, kPassword);
                               bench::require(file != nullptr, QStringLiteral("open ") + path);
                               // The creation time comes from readAt of the rows that the last
                               // reading run left.
                               file->setCreated(rows.readAt);
                               bench::require(admin::localexport::writeSourceRows(file.get(), rows).end ==
                                                  admin::localexport::Outcome::End::Written,
                                              QStringLiteral("write the rows into ") + path);
                               // The close is inside the timed lambda, and a failed close fails
                               // the benchmark.
                               bench::require(exchange::closeAccessDatabase(file.get()), QStringLiteral("close ") + path);
                           }),
                           size.entries <= bench::RegionalSize{}.entries ? 1000 : 0);
    return m;
}

}  // namespace

// main measures the default regional size, then a size with twice the entries and athletes, and
// prints the doubled/regional ratios. For example, a 2,000 ms regional export against a 4,400 ms
// doubled one gives exactly the 2.2 the label names.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Medians regional = measure(QStringLiteral("regional"), {});
    // Doubling athletes along with entries keeps the average number of entries per athlete
    // unchanged.
    bench::RegionalSize doubledSize;
    doubledSize.entries *= 2;
    doubledSize.athletes *= 2;
    const Medians doubled = measure(QStringLiteral("entries doubled"), doubledSize);
    bench::reportRatio(QStringLiteral("export end to end, entries doubled / regional (limit 2.2)"), doubled.endToEnd,
                       regional.endToEnd);
    bench::reportRatio(QStringLiteral("building and writing the file, doubled / regional (limit 2.2)"), doubled.file,
                       regional.file);
    return 0;
}
