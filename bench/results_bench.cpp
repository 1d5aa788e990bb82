// Results of the regional workload: composite scores, ranks and awards of
// an item of 2,000 records, team members, totals and places of a category of
// 15,000 records, and the result grid refilled with 2,000 rows. Each
// computation runs beside a per-record path written as the first design
// had it (a read per partition or team, one statement per record, each
// committed alone) under the same rules; both must leave the same result
// columns. Prints medians, the ratios and whether the limits are kept.
// Then the team results, team places and ranking of those items on loopback
// and through the test proxy with 20 ms each way, in turns, with the round
// trips and fetches the server counts for each.
#include "app/Session.h"
#include "results/CompositeScores.h"
#include "results/IndividualRanking.h"
#include "results/IndividualResultsPanel.h"
#include "results/Ranking.h"
#include "results/ScoreText.h"
#include "results/TeamResults.h"
#include "support/RegionalFixture.h"
#include "support/ResultsFixture.h"
#include "support/LinkTurns.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"
#include "ui/CellGrid.h"

#include <QApplication>

#include <cstdio>

namespace {

using results::RunOutcome;

// WHERE fragment for one category and item; it binds category first and item second, so every
// values list used with it starts with {category, item}.
const QString kItem = QStringLiteral("c.lbdm=? AND c.mxxm=?");

// Exits with 1 on any database error; checkSame exits with 2, so the exit code tells a failed
// statement from a mismatch.
void fail(const QString& what)
{
    std::fprintf(stderr, "results bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Returns only valid result sets; an invalid one ends the program with the error text and the SQL.
db::ResultSet query(db::Connection* c, const QString& sql, const QVariantList& values)
{
    db::ResultSet r = c->query(sql, values);
    if (!r.isValid())
        fail(r.error().message + QStringLiteral(" in ") + sql);
    return r;
}

// Each call is one statement on its own, so on the per-record path every update is committed
// alone.
void run(db::Connection* c, const QString& sql, const QVariantList& values)
{
    const db::SqlStatus st = c->exec(sql, values);
    if (!st.ok)
        fail(st.error.message + QStringLiteral(" in ") + sql);
}

QVariant nullable(const db::ResultSet& r, const QString& column)
{
    // A NULL stays an invalid QVariant, so when bound back into a <=> comparison it matches NULL
    // rows instead of an empty text.
    return r.isNull(column) ? QVariant() : QVariant(r.readText(column));
}

// ------------------------------------------------------------ per record

// The ranking as one read per partition and one committed update per record.
void rankPerRecord(db::Connection* c, const QString& category, const QString& item)
{
    // Missing rules, an invalid order, or a scope or partition outside the known values leave the
    // item's records untouched.
    const std::optional<results::RankingRules> rules = results::readRankingRules(c, category, item);
    const rules::RankingOrder order = rules::parseRankingOrder(rules ? rules->order : QString());
    if (!rules || !order.isValid() || !results::isRankScope(rules->scope) || !results::isRankPartition(rules->partition))
        return;
    const auto scope = static_cast<results::RankScope>(rules->scope);
    const auto kind = static_cast<results::RankPartition>(rules->partition);
    // Resets rank and award of every record of the item first, so records not placed in any
    // partition end with 0 and an empty award name.
    run(c, QStringLiteral("UPDATE zvk_cjb SET pm=0, jjh=0, jjm='' WHERE lbdm=? AND mxxm=?"), {category, item});

    // The join to zvk_bmxxb is only needed when the scope groups by b.dddw or b.xx.
    const QString from = scope == results::RankScope::All
                             ? QStringLiteral("zvk_cjb c")
                             : QStringLiteral("zvk_cjb c JOIN zvk_bmxxb b ON b.yhm=c.yhm AND b.mxlb=c.lbdm");
    const QString base = QStringLiteral(" FROM %1 WHERE %2 AND c.sfyx='Y'").arg(from, kItem);
    // Each level is one partition column: ByHostUnit adds b.dddw and the other non-All scope b.xx;
    // c.zb is added unless partitioning by gender and c.xb unless by group. Scope All with
    // ByGender gives {c.xb}, one partition per sex.
    QStringList levels;
    if (scope != results::RankScope::All)
        levels << (scope == results::RankScope::ByHostUnit ? QStringLiteral("b.dddw") : QStringLiteral("b.xx"));
    if (kind != results::RankPartition::ByGender)
        levels << QStringLiteral("c.zb");
    if (kind != results::RankPartition::ByGroup)
        levels << QStringLiteral("c.xb");
    QStringList scoreColumns;
    for (const QString& col : results::orderColumns(order))
        scoreColumns << results::exactFloat(QStringLiteral("c.") + col);

    // Walks the lists level by level; at the last level reads and ranks one partition.
    std::function<void(int, QString, QVariantList)> walk = [&](int level, QString where, QVariantList values) {
        if (level == levels.size()) {
            // Ordering by the ranking terms and then yhm and sfzh fixes the order of tied records,
            // which the update loop relies on to pair places with rows.
            db::ResultSet rows = query(c,
                                       QStringLiteral("SELECT c.yhm, c.sfzh, %1%2%3 ORDER BY %4, c.yhm, c.sfzh")
                                           .arg(scoreColumns.join(QStringLiteral(", ")), base, where,
                                                results::orderByTerms(order, QStringLiteral("c."))),
                                       values);
            std::vector<results::CompositeValues> v;
            for (rows.seekRow(0); !rows.atEnd(); rows.nextRow()) {
                results::CompositeValues one;
                for (const QString& col : results::orderColumns(order))
                    one[static_cast<size_t>(col.mid(2).toInt() - 11)] = results::readScore(rows, col);
                v.push_back(one);
            }
            // The update loop pairs the i-th place with the i-th row, so places must come in the
            // order the rows were read.
            const auto places = results::rankPartition(order, v, rules->ratios, category, scope, kind);
            // Rewinds the rows that the score loop ran to the end, to read their keys in step with
            // places.
            rows.seekRow(0);
            for (const results::RankedPlace& p : places) {
                run(c, QStringLiteral("UPDATE zvk_cjb SET pm=?, jjh=?, jjm=? WHERE lbdm=? AND mxxm=? AND yhm=? AND sfzh=?"),
                    {p.rank, static_cast<int>(p.level), results::awardName(p.level), category, item,
                     rows.readText(QStringLiteral("yhm")), rows.readText(QStringLiteral("sfzh"))});
                rows.nextRow();
            }
            return;
        }
        const QString column = levels.at(level);
        // Lists the distinct values of this level's column among the records that match the
        // filters gathered so far.
        db::ResultSet list = query(c, QStringLiteral("SELECT DISTINCT %1 AS v%2%3").arg(column, base, where), values);
        for (list.seekRow(0); !list.atEnd(); list.nextRow()) {
            QVariantList more = values;
            more << nullable(list, QStringLiteral("v"));
            // <=> lets a NULL value form a partition of its own. With levels {c.zb, c.xb}, zb 'A'
            // and xb 男 reach the leaf with " AND c.zb<=>? AND c.xb<=>?" and values {category,
            // item, 'A', 男}.
            walk(level + 1, where + QStringLiteral(" AND %1<=>?").arg(column), more);
        }
    };
    walk(0, QString(), {category, item});
}

// Team members per team and sex, one committed update per member and per
// complete team; then the places, one update per team.
void teamsPerRecord(db::Connection* c, const QString& category, const QString& item)
{
    db::ResultSet rules = query(c, QStringLiteral("SELECT sftt, hhtt, boytt, girltt, pmfs FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"),
                                {category, item});
    const results::TeamSizes sizes{static_cast<int>(rules.readInt(QStringLiteral("hhtt"))),
                                   static_cast<int>(rules.readInt(QStringLiteral("boytt"))),
                                   static_cast<int>(rules.readInt(QStringLiteral("girltt")))};
    const rules::RankingOrder order = rules::parseRankingOrder(rules.readText(QStringLiteral("pmfs")));
    // Items without teams, with a team size of 0, or with mixed teams and an invalid order keep
    // their team columns as they are.
    if (rules.readText(QStringLiteral("sftt")) == QLatin1String("N") || sizes.size() == 0 ||
        (sizes.isMixed() && !order.isValid()))
        return;
    // Clears every team column of the item first, so members and totals left from an earlier run
    // do not stay on teams that are now incomplete.
    run(c, QStringLiteral("UPDATE zvk_cjb SET ttpm=0, ttcj1=0, ttcj2=0, ttcj3=0, ttcj4=0, ttcj5=0, ttcj6=0, ttmch=0, "
                          "ttmc=0, ttjj='', ttjjh=0 WHERE lbdm=? AND mxxm=?"),
        {category, item});
    // Only records with a rank above 0 can be team members.
    const QString ranked = QStringLiteral(" FROM zvk_cjb c WHERE %1 AND c.pm>0").arg(kItem);
    db::ResultSet groups = query(c, QStringLiteral("SELECT DISTINCT c.zb AS v") + ranked, {category, item});
    for (groups.seekRow(0); !groups.atEnd(); groups.nextRow()) {
        const QVariant zb = nullable(groups, QStringLiteral("v"));
        // Each distinct yhm within a group is one candidate team.
        db::ResultSet units = query(c, QStringLiteral("SELECT DISTINCT c.yhm AS v") + ranked + QStringLiteral(" AND c.zb<=>?"),
                                    {category, item, zb});
        for (units.seekRow(0); !units.atEnd(); units.nextRow()) {
            const QString yhm = units.readText(QStringLiteral("v"));
            const QString team = ranked + QStringLiteral(" AND c.zb<=>? AND c.yhm=?");
            bool complete = true;
            // Takes the first n records by orderBy and then sfzh and numbers them 1 to n in ttpm;
            // numbering restarts per call, so 3 boys and 2 girls get 1 to 3 and 1 to 2. Fewer than
            // n rows marks the team incomplete.
            const auto pick = [&](const QString& extra, const QVariantList& more, const QString& orderBy, int n) {
                QVariantList values = {category, item, zb, yhm};
                values += more;
                db::ResultSet members = query(c, QStringLiteral("SELECT c.sfzh%1%2 ORDER BY %3, c.sfzh LIMIT %4")
                                                     .arg(team, extra, orderBy)
                                                     .arg(n),
                                              values);
                complete = complete && members.rowCount() == n;
                int position = 0;
                for (members.seekRow(0); !members.atEnd(); members.nextRow())
                    run(c, QStringLiteral("UPDATE zvk_cjb SET ttpm=? WHERE lbdm=? AND mxxm=? AND zb<=>? AND yhm=? AND sfzh=?"),
                        {++position, category, item, zb, yhm, members.readText(QStringLiteral("sfzh"))});
            };
            if (sizes.isMixed()) {
                pick(QString(), {}, results::orderByTerms(order, QStringLiteral("c.")), sizes.mixed);
            } else {
                if (sizes.boys > 0)
                    pick(QStringLiteral(" AND c.xb=?"), {QStringLiteral("男")}, QStringLiteral("c.pm"), sizes.boys);
                if (sizes.girls > 0)
                    pick(QStringLiteral(" AND c.xb=?"), {QStringLiteral("女")}, QStringLiteral("c.pm"), sizes.girls);
            }
            // An incomplete team keeps the ttpm of its picked members but gets no totals, and with
            // ttmch left at 0 it is not placed below.
            if (!complete)
                continue;
            // Sums the six scores and the ranks over the picked members only; adding 0e0 makes
            // each score sum a floating value, and a sum over only NULLs stays NULL.
            db::ResultSet sums = query(c, QStringLiteral("SELECT SUM(cj11)+0e0 s1, SUM(cj12)+0e0 s2, SUM(cj13)+0e0 s3, "
                                                         "SUM(cj14)+0e0 s4, SUM(cj15)+0e0 s5, SUM(cj16)+0e0 s6, SUM(pm) r "
                                                         "FROM zvk_cjb WHERE lbdm=? AND mxxm=? AND zb<=>? AND yhm=? AND ttpm>0"),
                                       {category, item, zb, yhm});
            QVariantList values;
            for (int i = 1; i <= 6; ++i) {
                const QString s = QStringLiteral("s%1").arg(i);
                values << (sums.isNull(s) ? QVariant() : QVariant(sums.readReal(s)));
            }
            // The order of values follows the placeholders: six totals, the rank sum, then the
            // four keys.
            values << sums.readInt(QStringLiteral("r")) << category << item << zb << yhm;
            run(c, QStringLiteral("UPDATE zvk_cjb SET ttcj1=?, ttcj2=?, ttcj3=?, ttcj4=?, ttcj5=?, ttcj6=?, ttmch=? "
                                  "WHERE lbdm=? AND mxxm=? AND zb<=>? AND yhm=? AND ttpm>0"),
                values);
        }
    }
    // Second pass: only teams given a rank sum above, that is complete teams, get places.
    db::ResultSet teamGroups = query(c, QStringLiteral("SELECT DISTINCT c.zb AS v FROM zvk_cjb c WHERE %1 AND c.ttmch<>0").arg(kItem),
                                     {category, item});
    for (teamGroups.seekRow(0); !teamGroups.atEnd(); teamGroups.nextRow()) {
        const QVariant zb = nullable(teamGroups, QStringLiteral("v"));
        // Teams with the lower rank sum come first and ties fall back to yhm; sums of 7 and 12
        // give places 1 and 2.
        db::ResultSet teams = query(c, QStringLiteral("SELECT c.yhm FROM zvk_cjb c WHERE %1 AND c.ttmch<>0 AND c.zb<=>? "
                                                      "GROUP BY c.yhm ORDER BY MIN(c.ttmch), c.yhm")
                                           .arg(kItem),
                                    {category, item, zb});
        const int h = teams.rowCount();
        int m = 0;
        for (teams.seekRow(0); !teams.atEnd(); teams.nextRow()) {
            // The place m is passed together with the number of teams h in the group.
            const results::AwardLevel level = results::teamAwardLevel(++m, h);
            // Every member row of the team gets the same place and award.
            run(c, QStringLiteral("UPDATE zvk_cjb SET ttmc=?, ttjj=?, ttjjh=? WHERE lbdm=? AND mxxm=? AND zb<=>? "
                                  "AND yhm=? AND ttmch<>0"),
                {m, results::awardName(level), static_cast<int>(level), category, item, zb,
                 teams.readText(QStringLiteral("yhm"))});
        }
    }
}

// ------------------------------------------------------------ the set-based runs

void rankFast(db::Connection* c, const QString& category, const QString& item)
{
    // Only a Failed status stops the bench; any other status is taken as a finished run.
    const RunOutcome out = results::rankItem(c, category, item);
    if (out.status == RunOutcome::Status::Failed)
        fail(QStringLiteral("ranking: ") + out.error.message);
}

void teamsFast(db::Connection* c, const QString& category, const QString& item)
{
    // Places run after members and totals, as in teamsPerRecord, where places are read from the
    // rank sums written first.
    const RunOutcome teams = results::computeTeamResults(c, category, item);
    if (teams.status == RunOutcome::Status::Failed)
        fail(QStringLiteral("teams: ") + teams.error.message);
    const RunOutcome places = results::rankTeams(c, category, item);
    if (places.status == RunOutcome::Status::Failed)
        fail(QStringLiteral("team places: ") + places.error.message);
}

void composites(db::Connection* c, const QString& category, const QString& item)
{
    const RunOutcome out = results::computeCompositeScores(c, category, item);
    // Stricter than the other wrappers: any run that is not done stops the bench, with the error
    // and reason texts.
    if (!out.done())
        fail(QStringLiteral("composites: ") + out.error.message + out.reason);
}

// Every result column of the items' records, as exact texts.
QStringList resultColumns(db::Connection* c, const QString& category, const QStringList& items)
{
    // The result columns compared, plus the six scores and six team totals through exactFloat so
    // both paths print exactly the same text.
    QStringList columns = {QStringLiteral("mxxm"), QStringLiteral("yhm"), QStringLiteral("sfzh"), QStringLiteral("pm"),
                           QStringLiteral("jjh"),  QStringLiteral("jjm"), QStringLiteral("ttpm"), QStringLiteral("ttmch"),
                           QStringLiteral("ttmc"), QStringLiteral("ttjj"), QStringLiteral("ttjjh")};
    QStringList select = columns;
    for (int i = 11; i <= 16; ++i)
        select << results::exactFloat(QStringLiteral("cj%1").arg(i));
    for (int i = 1; i <= 6; ++i)
        select << results::exactFloat(QStringLiteral("ttcj%1").arg(i));
    QStringList out;
    for (const QString& item : items) {
        db::ResultSet r = query(c, QStringLiteral("SELECT %1 FROM zvk_cjb WHERE lbdm=? AND mxxm=? ORDER BY yhm, sfzh")
                                       .arg(select.join(QStringLiteral(", "))),
                                {category, item});
        // Rows are ordered by yhm and sfzh and cells taken in the result's column order; NULL is
        // written as the word NULL so it differs from an empty text, and cells are joined with
        // '|'.
        for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
            QStringList cells;
            for (const QString& name : r.columnNames())
                cells << (r.isNull(name) ? QStringLiteral("NULL") : r.readText(name));
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

void checkSame(const QString& what, const QStringList& fast, const QStringList& slow)
{
    int differing = 0;
    // Compares by position up to the longer list; a missing line counts as an empty text. All
    // differences are counted but only the first three are printed.
    for (int i = 0; i < std::max(fast.size(), slow.size()); ++i)
        if (fast.value(i) != slow.value(i) && differing++ < 3)
            std::printf("  differs: %s\n           %s\n", qPrintable(fast.value(i)), qPrintable(slow.value(i)));
    std::printf("%-60s %s (%lld records)\n", qPrintable(what), differing == 0 ? "same result columns" : "DIFFERENT",
                static_cast<long long>(fast.size()));
    std::fflush(stdout);
    // Any difference ends the program with 2 after the summary line.
    if (differing)
        std::exit(2);
}

// ------------------------------------------------------------ over a long link

constexpr int kLinkRounds = 5;
// Delay the proxy adds in each direction, so every round trip over it takes about 40 ms more.
constexpr int kLinkDelayMs = 20;

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("results_bench"));
    bench::ResultsWorkload work;
    {
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        const bench::RegionalData regional = bench::fillRegionalFixture(root.get());
        // The results fixture is built on the regional data in the same block, while the root
        // connection is still open.
        work = bench::fillResultsFixture(root.get(), regional);
    }
    testdb::openLoginConnection(config);
    // The login connection is used for every run up to the link section.
    db::Connection* c = app::loginConnection();
    std::printf("score records: %d; large item %s/%s; category %s of %lld items\n", work.scoreRecords,
                qPrintable(work.largeCategory), qPrintable(work.largeItem), qPrintable(work.largeCategory),
                static_cast<long long>(work.largeItems.size()));

    // The nine scope and partition variants, both ways, on regional items.
    for (const auto& [category, item] : work.variantItems) {
        composites(c, category, item);
        rankFast(c, category, item);
        teamsFast(c, category, item);
        const QStringList fast = resultColumns(c, category, {item});
        rankPerRecord(c, category, item);
        teamsPerRecord(c, category, item);
        const QStringList slow = resultColumns(c, category, {item});
        // Read only to label the variant line.
        db::ResultSet r = c->query(QStringLiteral("SELECT pmfs1, pmfs2 FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"), {category, item});
        checkSame(QStringLiteral("variant %1.%2 (%3/%4)")
                      .arg(r.readInt(QStringLiteral("pmfs1")))
                      .arg(r.readInt(QStringLiteral("pmfs2")))
                      .arg(category, item),
                  fast, slow);
    }

    // Composite scores, ranks and awards of the item of 2,000 records.
    const QString cat = work.largeCategory;
    const QString big = work.largeItem;
    const double fastRank = bench::report(QStringLiteral("composite + ranking + awards, 2,000 records (set-based)"),
                                          bench::timeRuns(5, [&] {
                                              composites(c, cat, big);
                                              rankFast(c, cat, big);
                                          }),
                                          500);
    // Saved before the per-record runs write the same columns, so the later comparison reads the
    // per-record result against this one.
    const QStringList rankedFast = resultColumns(c, cat, {big});
    const double slowRank = bench::report(QStringLiteral("composite + ranking + awards, 2,000 records (per record)"),
                                          bench::timeRuns(3, [&] {
                                              composites(c, cat, big);
                                              rankPerRecord(c, cat, big);
                                          }, false));
    checkSame(QStringLiteral("ranking of the 2,000 records"), rankedFast, resultColumns(c, cat, {big}));
    // Divides the per-record value by the set-based one; the label's bound of 10 is not checked
    // here.
    bench::reportRatio(QStringLiteral("ranking: per record / set-based (at least 10)"), slowRank, fastRank);

    // Team members, totals and places of every item of the category of 15,000 records.
    for (const QString& item : work.largeItems) {
        composites(c, cat, item);
        rankFast(c, cat, item);
    }
    const double fastTeams = bench::report(QStringLiteral("teams and team places, 15,000 records (set-based)"),
                                           bench::timeRuns(5, [&] {
                                               for (const QString& item : work.largeItems)
                                                   teamsFast(c, cat, item);
                                           }),
                                           1000);
    // Saved before the timing runs below write the team columns again.
    const QStringList teamsFastColumns = resultColumns(c, cat, work.largeItems);
    // The two steps apart.
    bench::report(QStringLiteral("  of which team members and totals"), bench::timeRuns(5, [&] {
                      for (const QString& item : work.largeItems)
                          if (results::computeTeamResults(c, cat, item).status == RunOutcome::Status::Failed)
                              fail(QStringLiteral("teams"));
                  }));
    // Timed alone, team places read the rank sums the earlier runs left in place.
    bench::report(QStringLiteral("  of which team places"), bench::timeRuns(5, [&] {
                      for (const QString& item : work.largeItems)
                          if (results::rankTeams(c, cat, item).status == RunOutcome::Status::Failed)
                              fail(QStringLiteral("team places"));
                  }));
    const double slowTeams = bench::report(QStringLiteral("teams and team places, 15,000 records (per record)"),
                                           bench::timeRuns(3, [&] {
                                               for (const QString& item : work.largeItems)
                                                   teamsPerRecord(c, cat, item);
                                           }, false));
    // The per-record team runs must leave the same columns as the saved set-based ones.
    checkSame(QStringLiteral("teams of the 15,000 records"), teamsFastColumns, resultColumns(c, cat, work.largeItems));
    bench::reportRatio(QStringLiteral("teams: per record / set-based (at least 10)"), slowTeams, fastTeams);

    // The individual grid of the 2,000 records.
    results::ResultsPageContext context;
    // The panel is restricted to the large category and item through these two filters.
    context.categoryClause = results::equalsFilter("zvk_bmxxb.mxlb", cat);
    context.itemClause = results::equalsFilter("zvk_xsbm.mxxm", big);
    results::IndividualResultsPanel panel(context);
    panel.resize(900, 500);
    // The count of valid records only names the report line.
    bench::report(QStringLiteral("result grid refilled with %1 rows").arg(c->query(
                      QStringLiteral("SELECT COUNT(*) n FROM zvk_cjb WHERE lbdm=? AND mxxm=? AND sfyx='Y'"), {cat, big})
                                                                      .readInt(QStringLiteral("n"))),
                  bench::timeRuns(5, [&] { panel.fillIndividualResultsGrid(cat, big); }), 500);

    // The set-based runs on loopback and over a long link.
    testdb::StatementBreakingProxy proxy(config.databasePort);
    // A port of 0 means the proxy is not listening.
    if (proxy.port() == 0)
        fail(QStringLiteral("the proxy does not listen"));
    proxy.delayEachWay(kLinkDelayMs);
    const db::ConnectionParams direct = config.connectionParams();
    // A copy of the direct parameters with only host and port pointed at the proxy.
    db::ConnectionParams proxied = direct;
    proxied.host = QStringLiteral("127.0.0.1");
    proxied.port = proxy.port();
    // Index 0 is loopback and index 1 the proxied link, matching linkNames.
    const db::ConnectionPtr onLinks[] = {db::connectDatabase(direct), db::connectDatabase(proxied)};
    const QStringList linkNames = {QStringLiteral("loopback"), QStringLiteral("%1 ms each way").arg(kLinkDelayMs)};
    for (int l = 0; l < 2; ++l)
        if (!onLinks[l])
            fail(QStringLiteral("connect on ") + linkNames.at(l));
    // Each run on the link's connection, with nothing to read beforehand.
    const auto onLink = [&](const std::function<void(db::Connection*)>& run) {
        // Builds, for a link index, a TurnRun holding that link's connection and the run bound to
        // it; the round number is not used.
        return [&onLinks, run](size_t l, int) {
            db::Connection* on = onLinks[l].get();
            return bench::TurnRun{on, [on, run] { run(on); }};
        };
    };
    std::printf("over a long link, in turns (%d rounds after a warm-up):\n", kLinkRounds);
    // The three runs are compared between the two links, taking turns for kLinkRounds rounds.
    bench::compareInTurns(linkNames,
                          {
                              {QStringLiteral("team members and totals, 15,000 records"), onLink([&](db::Connection* on) {
                                   for (const QString& item : work.largeItems)
                                       if (!results::computeTeamResults(on, cat, item).done())
                                           fail(QStringLiteral("teams over the link"));
                               })},
                              {QStringLiteral("team places, 15,000 records"), onLink([&](db::Connection* on) {
                                   for (const QString& item : work.largeItems)
                                       if (!results::rankTeams(on, cat, item).done())
                                           fail(QStringLiteral("team places over the link"));
                               })},
                              {QStringLiteral("ranking and awards, 2,000 records"), onLink([&](db::Connection* on) {
                                   if (!results::rankItem(on, cat, big).done())
                                       fail(QStringLiteral("ranking over the link"));
                               })},
                          },
                          kLinkRounds);
    // The link runs rewrite the team columns over other connections; they must still match the
    // saved set-based result.
    checkSame(QStringLiteral("teams of the 15,000 records after the link runs"), teamsFastColumns,
              resultColumns(c, cat, work.largeItems));
    return 0;
}
