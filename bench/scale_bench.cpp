// The heavy page paths on the regional workload and on the large one (the
// same generator with ten times the units, athletes, entries and score
// records): 数据统计 under 全部, the score grid and the result grid of the
// largest item, composite scores, ranks and teams of every item, the fee
// figures and the fee query of the largest category, and the Access export.
// Each size runs in a process of its own, so that the resident memory after
// the 数据统计 fill is that size's alone. Prints both medians, the data ratio
// and the time ratio of every path: time that grows faster than the data
// shows at once.
#include "support/RegionalEveryTable.h"
#include "support/RegionalFixture.h"
#include "support/ReportsFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include "admin/LocalExport.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "members/FeeEntrants.h"
#include "members/FeeQueryPage.h"
#include "reports/EntryStatisticsPage.h"
#include "reports/EntryStatisticsQueries.h"
#include "reports/ReportsPage.h"
#include "results/CompositeScores.h"
#include "results/IndividualRanking.h"
#include "results/IndividualResultsPanel.h"
#include "results/TeamResults.h"
#include "scoring/ScoreEntryGrid.h"
#include "scoring/ScoreEntryPage.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReadOnlyGrid.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

using reports::EntryStatisticsPage;
using reports::ReportsPage;

namespace {

constexpr int kRuns = 3;

void fail(const QString& what)
{
    std::fprintf(stderr, "scale bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Resident memory of this process, in MB.
double residentMb(const char* field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// One measured path: the line the parent reads back.
void figure(const char* key, long long count, double ms)
{
    std::printf("#%s|%lld|%.3f\n", key, count, ms);
    std::fflush(stdout);
}

// Ranking scope and partition vary over the items; even items make teams
// of three boys and two girls, odd ones mixed teams of four.
void writeRankingRules(db::Connection* c, const bench::RegionalData& data)
{
    for (size_t i = 0; i < data.items.size(); ++i) {
        const bench::RegionalItem& item = data.items[i];
        const bool mixed = i % 2 == 1;
        const db::SqlStatus st = c->exec(
            QStringLiteral("update zvk_mxxm set pmfs1=?, pmfs2=?, jjbl1=10, jjbl2=30, jjbl3=60, sftt='Y', hhtt=?, "
                           "boytt=?, girltt=? where lbdm=? and mxxm=?"),
            {static_cast<int>(i / 3 % 3 + 1), static_cast<int>(i % 3 + 1), mixed ? 4 : 0, mixed ? 0 : 3, mixed ? 0 : 2,
             item.category, item.code});
        if (!st.ok)
            fail(st.error.message);
    }
}

struct Workload {
    QString hostUnit, hostAccount;
    QString itemCategory, item, otherItem;  // the largest item and another of its category
    QString feeCategory, otherFeeCategory;  // the membership category with the most entries
    long long entries = 0, records = 0;
};

Workload fill(db::Connection* root, const bench::RegionalSize& size)
{
    Workload w;
    const bench::RegionalData data = bench::fillRegionalFixture(root, size);
    const bench::EveryTableCounts counts = bench::fillEveryTable(root, data);
    writeRankingRules(root, data);
    w.hostUnit = bench::gatherFormsAtOneHostUnit(root, data);
    for (const bench::RegionalUnit& u : data.units)
        if (u.name == w.hostUnit)
            w.hostAccount = u.account;
    w.entries = static_cast<long long>(data.entries.size());
    w.records = counts.scores;
    db::ResultSet largest = root->query(QStringLiteral(
        "select lbdm, mxxm from zvk_cjb group by lbdm, mxxm order by count(*) desc, lbdm, mxxm limit 1"));
    w.itemCategory = largest.readText(QStringLiteral("lbdm"));
    w.item = largest.readText(QStringLiteral("mxxm"));
    db::ResultSet other = root->query(QStringLiteral("select mxxm from zvk_mxxm where lbdm=? and mxxm<>? order by mxxm limit 1"),
                                      {w.itemCategory, w.item});
    w.otherItem = other.readText(QStringLiteral("mxxm"));
    db::ResultSet fees = root->query(QStringLiteral(
        "select e.lbdm from zvk_xsbm e join zvk_mxlb c on c.lbdm=e.lbdm where c.hyz='Y' group by e.lbdm "
        "order by count(*) desc, e.lbdm"));
    w.feeCategory = fees.readText(QStringLiteral("lbdm"));
    fees.seekRow(1);
    w.otherFeeCategory = fees.readText(QStringLiteral("lbdm"));
    std::printf("workload: %zu units, %d athletes, %lld entries, %lld score records, %d members; "
                "largest item %s/%s, largest fee category %s\n",
                data.units.size(), data.athletes, w.entries, w.records, counts.members, qPrintable(w.itemCategory),
                qPrintable(w.item), qPrintable(w.feeCategory));
    return w;
}

void selectCode(ui::ReportList* list, const QString& code)
{
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->text(i, 0) == code) {
            list->selectRow(i);
            return;
        }
    fail(code + QStringLiteral(" is not listed"));
}

// The choice of code in list, each time after another row (the first time
// not measured): the refill as the user starts it.
std::vector<double> timeChoices(ui::ReportList* list, const QString& other, const QString& code)
{
    std::vector<double> runs;
    for (int i = 0; i <= kRuns; ++i) {
        selectCode(list, other);
        QElapsedTimer t;
        t.start();
        selectCode(list, code);
        if (i > 0)
            runs.push_back(t.nsecsElapsed() / 1e6);
    }
    return runs;
}

// One size, measured in this process.
int measure(const QString& label)
{
    bench::RegionalSize size;
    if (label == QLatin1String("large"))
        size = bench::RegionalSize::large();
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("scale_") + label);
    Workload w;
    {
        QElapsedTimer t;
        t.start();
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        w = fill(root.get(), size);
        std::printf("  written in %.1f s\n", t.elapsed() / 1000.0);
    }
    // What the generator held is not the program's: hand it back first.
    malloc_trim(0);
    testdb::openLoginConnection(config);
    testdb::setLoggedIn(QStringLiteral("cj025"), db::UserRole::Super, QStringLiteral("市体育局"));
    ui::DialogScript script;

    // 数据统计 under 全部.
    ReportsPage reports;
    reports.resize(1032, 692);
    reports.load();
    reports.subTabs()->setCurrentIndex(ReportsPage::EntryStatistics);
    EntryStatisticsPage* stats = reports.entryStatistics();
    const double before = residentMb();
    auto fillAll = [&] {
        stats->categoryList()->clearSelection();
        stats->categoryList()->selectRow(0);
    };
    fillAll();
    const double after = residentMb();
    const long long statsRows = stats->grid()->gridRows() - 1;
    // Each fill beside its query alone, one after the other, so that both
    // see the same load on the machine; the work beyond the query is the
    // median of their differences.
    const std::optional<reports::SqlQuery> q = reports::athleteGridQuery(stats->filters(), reports::currentStatisticsAccess());
    std::vector<double> statsRuns, queryRuns, beyondRuns;
    for (int i = 0; i < 2 * kRuns + 1; ++i) {
        QElapsedTimer t;
        t.start();
        fillAll();
        statsRuns.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        db::runQuery(app::loginConnection(), q->text, q->values);
        queryRuns.push_back(t.nsecsElapsed() / 1e6);
        beyondRuns.push_back(statsRuns.back() - queryRuns.back());
    }
    const double statsMs = bench::report(QStringLiteral("数据统计 under 全部 (%1 rows)").arg(statsRows), statsRuns);
    bench::report(QStringLiteral("  of which its query"), queryRuns);
    const double beyondMs = bench::report(QStringLiteral("  beyond its query"), beyondRuns);
    std::printf("  resident %.0f MB before the first fill, %.0f MB after it, %.0f MB after %d more "
                "(the most since the start, fixture included: %.0f MB)\n",
                before, after, residentMb(), 2 * kRuns + 1, residentMb("VmHWM:"));
    figure("stats", statsRows, statsMs);
    figure("statsBeyondQuery", statsRows, beyondMs);
    std::printf("#rss|%.0f|%.0f|%.0f\n", before, after, residentMb());

    // The score grid of the largest item, as its host unit fills it.
    testdb::setLoggedIn(w.hostAccount, db::UserRole::Unit, w.hostUnit, w.hostUnit);
    {
        scoring::ScoreEntryPage page;
        page.resize(1026, 666);
        page.load();
        selectCode(page.findChild<ui::ReportList*>(QStringLiteral("模型类别_成绩录入_超级列表框2")), w.itemCategory);
        auto* items = page.findChild<ui::ReportList*>(QStringLiteral("模型项目_成绩录入_超级列表框2"));
        const std::vector<double> runs = timeChoices(items, w.otherItem, w.item);
        const long long rows = page.grid()->gridRows() - 1;
        figure("scoreGrid", rows, bench::report(QStringLiteral("score grid of the largest item (%1 rows)").arg(rows), runs));
    }

    // The result grid of the largest item.
    testdb::setLoggedIn(QStringLiteral("cj025"), db::UserRole::Super, QStringLiteral("市体育局"));
    {
        results::ResultsPageContext context;
        context.categoryClause = results::equalsFilter("zvk_bmxxb.mxlb", w.itemCategory);
        context.itemClause = results::equalsFilter("zvk_xsbm.mxxm", w.item);
        results::IndividualResultsPanel panel(context);
        panel.resize(900, 500);
        const double ms = bench::report(QStringLiteral("result grid of the largest item"), bench::timeRuns(kRuns, [&] {
                                            panel.fillIndividualResultsGrid(w.itemCategory, w.item);
                                        }));
        const long long rows = panel.findChild<ui::CellGrid*>()->gridRows() - 1;
        std::printf("  %lld rows\n", rows);
        figure("resultGrid", rows, ms);
    }

    // Composite scores, ranks and awards, team members and places of every item.
    {
        db::ResultSet items = app::loginConnection()->query(QStringLiteral("select lbdm, mxxm from zvk_mxxm order by lbdm, mxxm"));
        std::vector<std::pair<QString, QString>> all;
        for (items.seekRow(0); !items.atEnd(); items.nextRow())
            all.emplace_back(items.readText(QStringLiteral("lbdm")), items.readText(QStringLiteral("mxxm")));
        const double ms = bench::report(
            QStringLiteral("composite + ranking + teams of all %1 items").arg(all.size()), bench::timeRuns(kRuns, [&] {
                for (const auto& [category, item] : all) {
                    db::Connection* c = app::loginConnection();
                    if (!results::computeCompositeScores(c, category, item).done() ||
                        results::rankItem(c, category, item).status == results::RunOutcome::Status::Failed ||
                        results::computeTeamResults(c, category, item).status == results::RunOutcome::Status::Failed ||
                        results::rankTeams(c, category, item).status == results::RunOutcome::Status::Failed)
                        fail(QStringLiteral("results of ") + category + QLatin1Char('/') + item);
                }
            }, false));
        figure("results", w.records, ms);
    }

    // Fee figures and the fee query of the largest membership category.
    {
        members::FeeEntrantFilter filter;
        filter.category = w.feeCategory;
        filter.mode = members::readFeeMode(app::loginConnection(), w.feeCategory).value_or(members::FeeMode::None);
        size_t entrants = 0;
        const double figures =
            bench::report(QStringLiteral("fee figures of the largest category"), bench::timeRuns(kRuns, [&] {
                              const auto rows = members::loadFeeEntrants(app::loginConnection(), filter);
                              if (!rows)
                                  fail(QStringLiteral("fee figures"));
                              entrants = rows->size();
                          }));
        std::printf("  %zu member entrants\n", entrants);
        figure("feeFigures", static_cast<long long>(entrants), figures);

        members::FeeQueryPage page;
        page.load();
        auto* categories = page.findChild<ui::ReportList*>(QStringLiteral("模型类别_超级列表框7"));
        const std::vector<double> runs = timeChoices(categories, w.otherFeeCategory, w.feeCategory);
        const long long rows = page.findChild<ui::CellGrid*>(QStringLiteral("高级表格9"))->gridRows() - 2;
        figure("feeQuery", rows, bench::report(QStringLiteral("fee query of the largest category (%1 rows)").arg(rows), runs));
    }

    // The export to a local Access file.
    {
        db::ConnectionPtr worker = db::connectDatabase(config.connectionParams());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("地区.mdb"));
        admin::localexport::Outcome outcome;
        const double ms = bench::report(QStringLiteral("Access export"), bench::timeRuns(kRuns, [&] {
                                            outcome = admin::localexport::exportToLocalDatabase(
                                                worker.get(), path, QStringLiteral("bench-pw"));
                                        }));
        if (outcome.end != admin::localexport::Outcome::End::Written)
            fail(outcome.message());
        std::printf("  %d rows\n", outcome.total());
        figure("access", outcome.total(), ms);
    }
    return 0;
}

struct Figure {
    long long count = 0;
    double ms = 0;
};

// Resident memory around the 数据统计 fills, in MB.
struct Resident {
    double before = 0, afterFirst = 0, afterAll = 0;
};

// Runs one size in a child process; echoes its lines and keeps its figures.
QMap<QString, Figure> runSize(const QString& program, const QString& label, Resident* resident)
{
    std::printf("== %s\n", qPrintable(label));
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {label});
    QMap<QString, Figure> figures;
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(1000);
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (!line.startsWith('#')) {
                std::printf("%s\n", line.constData());
                std::fflush(stdout);
                continue;
            }
            const QList<QByteArray> parts = line.mid(1).split('|');
            if (parts.value(0) == "rss") {
                *resident = {parts.value(1).toDouble(), parts.value(2).toDouble(), parts.value(3).toDouble()};
            } else {
                figures.insert(QString::fromLatin1(parts.value(0)), {parts.value(1).toLongLong(), parts.value(2).toDouble()});
            }
        }
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        fail(label + QStringLiteral(" failed"));
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1)
        return measure(QString::fromLocal8Bit(argv[1]));

    Resident regionalMb, largeMb;
    const QMap<QString, Figure> regional = runSize(app.applicationFilePath(), QStringLiteral("regional"), &regionalMb);
    const QMap<QString, Figure> large = runSize(app.applicationFilePath(), QStringLiteral("large"), &largeMb);

    const std::pair<const char*, const char*> paths[] = {
        {"stats", "数据统计 under 全部"},
        {"statsBeyondQuery", "  beyond its query"},
        {"scoreGrid", "score grid of the largest item"},
        {"resultGrid", "result grid of the largest item"},
        {"results", "composite + ranking + teams, every item"},
        {"feeFigures", "fee figures of the largest category"},
        {"feeQuery", "fee query of the largest category"},
        {"access", "Access export"}};
    std::printf("\n%12s %12s %8s %8s  %s\n", "regional ms", "large ms", "data x", "time x", "path");
    for (const auto& [key, name] : paths) {
        const Figure r = regional.value(QString::fromLatin1(key));
        const Figure l = large.value(QString::fromLatin1(key));
        std::printf("%12.1f %12.1f %8.1f %8.1f  %s\n", r.ms, l.ms,
                    r.count > 0 ? static_cast<double>(l.count) / static_cast<double>(r.count) : 0.0,
                    r.ms > 0 ? l.ms / r.ms : 0.0, name);
    }
    for (const auto& [name, mb] : {std::pair{"regional", regionalMb}, std::pair{"large", largeMb}})
        std::printf("resident memory, %s: %.0f MB before 数据统计, %.0f MB after its first fill, %.0f MB after %d fills\n",
                    name, mb.before, mb.afterFirst, mb.afterAll, 2 * kRuns + 2);
    return 0;
}
