// Time of laying down the regional workload, with the row counts it wrote and
// a digest of the generated data (the same digest on every run).
#include "support/Failure.h"
#include "support/RegionalFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>

namespace {
// Hashes the text of units, items, forms and entries in their generated order, so equal data in
// equal order gives an equal digest. The hex SHA-1 is cut to its first 16 characters.
QByteArray digest(const bench::RegionalData& data)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const auto& u : data.units)
        h.addData((u.account + u.name).toUtf8());
    for (const auto& i : data.items)
        h.addData((i.code + i.name + QString::number(i.groupSet)).toUtf8());
    for (const auto& f : data.forms)
        h.addData((f.account + f.category + QString::number(f.group) + f.hostUnit).toUtf8());
    for (const auto& e : data.entries)
        h.addData((e.entryNumber + e.name + e.sex + e.memberNumber + e.item + e.remark + e.teammates).toUtf8());
    return h.result().toHex().left(16);
}

qint64 count(db::Connection* c, const char* table)
{
    // The table name is joined into the statement; only the fixed names listed in main are passed.
    return c->query(QStringLiteral("select count(*) n from %1").arg(QLatin1String(table))).readInt(QStringLiteral("n"));
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::RegionalData data;
    // Only generation in memory is timed here; the database writes are timed separately below.
    bench::report(QStringLiteral("generate the regional workload"),
                  bench::timeRuns(5, [&] { data = bench::generateRegionalData(); }));
    const QByteArray first = digest(data);
    // A second generation is compared with the first, and a different digest fails the benchmark
    // below.
    const QByteArray again = digest(bench::generateRegionalData());
    std::printf("digest %s (%s on regenerating)\n", first.constData(), first == again ? "same" : "DIFFERENT");
    // Figures of one run compare with another's only on the same data.
    bench::require(first == again, QStringLiteral("the regional workload differs when generated again"));

    std::vector<double> writes;
    // Each of the three runs gets a fresh database, so every fill starts from empty tables.
    for (int run = 0; run < 3; ++run) {
        const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("regional_fixture"));
        db::ConnectionPtr c = testdb::rootConnection(config.databaseName);
        // A single timed fill; front() takes its one duration.
        writes.push_back(bench::timeRuns(1, [&] { bench::fillRegionalFixture(c.get()); }, false).front());
        // The counts are printed once, from the third run's database.
        if (run == 2) {
            for (const char* table : {"zvk_yhb", "zvk_mxlb", "zvk_mxxm", "zvk_dddw", "zvk_mxjsdw", "zvk_bmxxb", "zvk_xsbm"})
                std::printf("  %-12s %lld rows\n", table, static_cast<long long>(count(c.get(), table)));
            // Athletes are counted as distinct pairs of lbdm and sfzh in zvk_xsbm.
            std::printf("  athletes     %lld\n",
                        static_cast<long long>(c->query(QStringLiteral("select count(distinct lbdm, sfzh) n from zvk_xsbm"))
                                                   .readInt(QStringLiteral("n"))));
            // The large form's csrs is read as stored in zvk_bmxxb, looked up by account and
            // category.
            std::printf("  largest form %s/%s with %lld athletes\n", qPrintable(data.largeFormAccount),
                        qPrintable(data.largeFormCategory),
                        static_cast<long long>(c->query(QStringLiteral("select csrs from zvk_bmxxb where yhm=? and mxlb=?"),
                                                        {data.largeFormAccount, data.largeFormCategory})
                                                   .readInt(QStringLiteral("csrs"))));
        }
    }
    bench::report(QStringLiteral("write the regional workload (fresh database)"), writes);
    return 0;
}
