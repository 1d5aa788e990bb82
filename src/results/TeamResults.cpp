#include "results/TeamResults.h"

#include "db/CollationKey.h"
#include "results/JoinedUpdate.h"
#include "results/Ranking.h"

namespace results {

namespace {

const QString kItemCondition = QStringLiteral("c.lbdm=? AND c.mxxm=?");

QString nullableKey(const db::ResultSet& row, const QString& column)
{
    return row.isNull(column) ? QStringLiteral("\x01") : row.readText(column);
}

// A team: the records of one group whose unit accounts the server's
// collation takes as equal (letter case, trailing blanks).
QString teamOf(const db::ResultSet& row)
{
    return nullableKey(row, QStringLiteral("zb")) + QLatin1Char('|') +
           db::collationKey(row.readText(QStringLiteral("yhm")));
}

// Every team column of the item back to 0 or empty. Records already so are
// left unwritten; the scan still locks every record of the item.
db::SqlStatus resetTeamColumns(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    return db::runSql(connection,
                      QStringLiteral("UPDATE zvk_cjb SET ttpm=0, ttcj1=0, ttcj2=0, ttcj3=0, ttcj4=0, ttcj5=0, "
                                     "ttcj6=0, ttmch=0, ttmc=0, ttjj='', ttjjh=0 WHERE lbdm=? AND mxxm=? AND NOT "
                                     "(ttpm<=>0 AND ttmch<=>0 AND ttmc<=>0 AND ttjjh<=>0 AND ttjj<=>'' AND ttcj1<=>0 "
                                     "AND ttcj2<=>0 AND ttcj3<=>0 AND ttcj4<=>0 AND ttcj5<=>0 AND ttcj6<=>0)"),
                      {categoryCode, itemCode});
}

struct TeamRules {
    QString teamFlag;  // sftt
    TeamSizes sizes;
    QString order;     // pmfs
};

}  // namespace

std::vector<TeamPlace> placeTeams(const QStringList& groupOfTeam)
{
    std::vector<TeamPlace> places(static_cast<size_t>(groupOfTeam.size()));
    int start = 0;
    while (start < groupOfTeam.size()) {
        int end = start;
        while (end < groupOfTeam.size() && groupOfTeam.at(end) == groupOfTeam.at(start))
            ++end;
        const int teams = end - start;
        for (int i = start; i < end; ++i) {
            const int position = i - start + 1;
            places[static_cast<size_t>(i)] = {position, teamAwardLevel(position, teams)};
        }
        start = end;
    }
    return places;
}

RunOutcome computeTeamResults(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                              const BeforeCommit& beforeCommit)
{
    db::ResultSet item = db::runQuery(
        connection, QStringLiteral("SELECT sftt, hhtt, boytt, girltt, pmfs FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"),
        {categoryCode, itemCode});
    if (!item.isValid())
        return RunOutcome::failed(item.error());
    if (item.rowCount() == 0)
        return RunOutcome::refused(kNoTeamFormed);
    TeamRules rules;
    rules.teamFlag = item.readText(QStringLiteral("sftt"));
    rules.sizes = {static_cast<int>(item.readInt(QStringLiteral("hhtt"))),
                   static_cast<int>(item.readInt(QStringLiteral("boytt"))),
                   static_cast<int>(item.readInt(QStringLiteral("girltt")))};
    rules.order = item.readText(QStringLiteral("pmfs"));
    if (rules.teamFlag == QStringLiteral("N"))
        return RunOutcome::refused(kNoTeamNeeded);
    if (rules.sizes.size() == 0)
        return RunOutcome::refused(kNoTeamFormed);
    rules::RankingOrder order;
    if (rules.sizes.isMixed()) {
        order = rules::parseRankingOrder(rules.order);
        if (!order.isValid())
            return RunOutcome::refused(kNoTeamFormed + QLatin1Char('\n') + order.error.message);
    }

    const QString memberOrder = rules.sizes.isMixed() ? orderByTerms(order, QStringLiteral("c."))
                                                      : QStringLiteral("c.pm ASC");
    // Sorted by account, a team's records come one after another.
    const QString membersQuery = QStringLiteral("SELECT c.yhm, c.sfzh, c.zb, c.xb, c.pm FROM zvk_cjb c "
                                                "WHERE %1 AND c.pm>0 ORDER BY c.zb, c.yhm, %2, c.sfzh")
                                     .arg(kItemCondition, memberOrder);
    // The members of complete teams, marked by a rank sum that is not 0,
    // get their team's totals and rank sum, summed by the server over the
    // team as it groups them (group, and account by the collation), which
    // is the team the members were picked in.
    const QString totalsUpdate =
        QStringLiteral("UPDATE zvk_cjb c JOIN (SELECT t.zb, t.yhm, SUM(t.cj11)+0e0 AS s1, SUM(t.cj12)+0e0 AS s2, "
                       "SUM(t.cj13)+0e0 AS s3, SUM(t.cj14)+0e0 AS s4, SUM(t.cj15)+0e0 AS s5, SUM(t.cj16)+0e0 AS s6, "
                       "SUM(t.pm) AS ranks FROM zvk_cjb t WHERE t.lbdm=? AND t.mxxm=? AND t.ttmch<>0 "
                       "GROUP BY t.zb, t.yhm) s ON c.zb<=>s.zb AND c.yhm=s.yhm "
                       "SET c.ttcj1=s.s1, c.ttcj2=s.s2, c.ttcj3=s.s3, c.ttcj4=s.s4, c.ttcj5=s.s5, c.ttcj6=s.s6, "
                       "c.ttmch=s.ranks WHERE %1 AND c.ttmch<>0")
            .arg(kItemCondition);

    int completeTeams = 0;
    db::DbError failure;
    const auto fail = [&](const db::DbError& e) {
        failure = e;
        return false;
    };
    const db::TransactionResult tr = db::runInTransaction(connection, [&]() -> bool {
        completeTeams = 0;
        const db::SqlStatus reset = resetTeamColumns(connection, categoryCode, itemCode);
        if (!reset.ok)
            return fail(reset.error);
        // Every ranked record of the item: it comes in pieces.
        db::ResultSet rows = connection->queryInPieces(membersQuery, {categoryCode, itemCode});
        if (!rows.isValid())
            return fail(rows.error());

        // What each member gets: (yhm, sfzh, ttpm, ttmch), where ttmch marks
        // the members of complete teams until their rank sum replaces it;
        // members of incomplete teams keep the zeros the reset wrote.
        std::vector<QVariantList> members;
        std::vector<TeamCandidate> candidates;
        std::vector<std::pair<QString, QString>> keys;
        const auto flush = [&] {
            const TeamPick pick = pickTeamMembers(candidates, rules.sizes);
            for (size_t i = 0; i < candidates.size(); ++i) {
                if (pick.positions[i] != 0)
                    members.push_back({keys[i].first, keys[i].second, pick.positions[i], pick.complete ? 1 : 0});
            }
            completeTeams += pick.complete ? 1 : 0;
            candidates.clear();
            keys.clear();
        };
        QString current;
        for (rows.seekRow(0); !rows.atEnd(); rows.nextRow()) {
            const QString team = teamOf(rows);
            if (team != current && !candidates.empty())
                flush();
            current = team;
            candidates.push_back({rows.readText(QStringLiteral("xb")), static_cast<int>(rows.readInt(QStringLiteral("pm")))});
            keys.emplace_back(rows.readText(QStringLiteral("yhm")), rows.readText(QStringLiteral("sfzh")));
        }
        if (!candidates.empty())
            flush();

        JoinedUpdate positions;
        positions.keys = {{QStringLiteral("yhm")}, {QStringLiteral("sfzh")}};
        positions.values = {{QStringLiteral("ttpm"), JoinedColumn::Kind::Integer},
                            {QStringLiteral("ttmch"), JoinedColumn::Kind::Integer}};
        positions.condition = kItemCondition;
        positions.conditionValues = {categoryCode, itemCode};
        if (const db::SqlStatus st = runJoinedUpdate(connection, positions, members); !st.ok)
            return fail(st.error);
        if (completeTeams > 0) {
            const db::SqlStatus st =
                db::runSql(connection, totalsUpdate, {categoryCode, itemCode, categoryCode, itemCode});
            if (!st.ok)
                return fail(st.error);
        }
        if (beforeCommit)
            beforeCommit();
        return true;
    });
    if (!tr.committed)
        return RunOutcome::failed(tr.error.isSet() ? tr.error : failure);
    if (completeTeams == 0)
        return {RunOutcome::Status::Done, 0, kNoTeamFormed, {}};
    return RunOutcome::doneWith(completeTeams);
}

RunOutcome rankTeams(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                     const BeforeCommit& beforeCommit)
{
    int ranked = 0;
    db::DbError failure;
    const auto fail = [&](const db::DbError& e) {
        failure = e;
        return false;
    };
    const db::TransactionResult tr = db::runInTransaction(connection, [&]() -> bool {
        ranked = 0;
        // The teams in their order, one row each; this read also locks the
        // item's team records. It grows with the competition: it comes in
        // pieces.
        db::ResultSet teams = connection->queryInPieces(
            QStringLiteral("SELECT c.zb, c.yhm FROM zvk_cjb c WHERE %1 AND c.ttmch<>0 GROUP BY c.zb, c.yhm "
                           "ORDER BY c.zb, MIN(c.ttmch), c.yhm FOR UPDATE")
                .arg(kItemCondition),
            {categoryCode, itemCode});
        if (!teams.isValid())
            return fail(teams.error());
        QStringList groups;
        std::vector<QVariantList> rows;  // per team: its group, one of its accounts
        for (teams.seekRow(0); !teams.atEnd(); teams.nextRow()) {
            groups << nullableKey(teams, QStringLiteral("zb"));
            rows.push_back({teams.isNull(QStringLiteral("zb")) ? QVariant() : QVariant(teams.readInt(QStringLiteral("zb"))),
                            teams.readText(QStringLiteral("yhm"))});
        }
        const std::vector<TeamPlace> places = placeTeams(groups);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] << places[i].position << awardName(places[i].level) << static_cast<int>(places[i].level);
        // Every team record gets its team's place: the server matches the
        // group and the account as it grouped them, so the members need not
        // be read.
        JoinedUpdate update;
        update.keys = {{QStringLiteral("zb"), JoinedColumn::Kind::Integer}, {QStringLiteral("yhm")}};
        update.values = {{QStringLiteral("ttmc"), JoinedColumn::Kind::Integer},
                         {QStringLiteral("ttjj")},
                         {QStringLiteral("ttjjh"), JoinedColumn::Kind::Integer}};
        update.condition = kItemCondition + QStringLiteral(" AND c.ttmch<>0");
        update.conditionValues = {categoryCode, itemCode};
        if (const db::SqlStatus st = runJoinedUpdate(connection, update, rows); !st.ok)
            return fail(st.error);
        ranked = static_cast<int>(rows.size());
        if (beforeCommit)
            beforeCommit();
        return true;
    });
    if (!tr.committed)
        return RunOutcome::failed(tr.error.isSet() ? tr.error : failure);
    if (ranked == 0)
        return RunOutcome::refused(kNoTeamToRank);
    return RunOutcome::doneWith(ranked);
}

RunOutcome clearTeamResults(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    const db::SqlStatus st = resetTeamColumns(connection, categoryCode, itemCode);
    return st.ok ? RunOutcome::doneWith(static_cast<int>(st.rows)) : RunOutcome::failed(st.error);
}

}  // namespace results
