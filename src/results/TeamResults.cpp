#include "results/TeamResults.h"

#include "results/IndividualRanking.h"
#include "results/JoinedUpdate.h"
#include "results/Ranking.h"

#include <QHash>
#include <map>

namespace results {

namespace {

const QString kItemCondition = QStringLiteral("c.lbdm=? AND c.mxxm=?");

QString nullableKey(const db::ResultSet& row, const QString& column)
{
    return row.isNull(column) ? QStringLiteral("\x01") : row.readText(column);
}

QVariant nullableReal(const db::ResultSet& row, const QString& column)
{
    return row.isNull(column) ? QVariant() : QVariant(row.readReal(column));
}

db::SqlStatus resetTeamColumns(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    return db::runSql(connection,
                      QStringLiteral("UPDATE zvk_cjb SET ttpm=0, ttcj1=0, ttcj2=0, ttcj3=0, ttcj4=0, ttcj5=0, "
                                     "ttcj6=0, ttmch=0, ttmc=0, ttjj='', ttjjh=0 WHERE lbdm=? AND mxxm=?"),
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
    setup::RankingOrder order;
    if (rules.sizes.isMixed()) {
        order = setup::parseRankingOrder(rules.order);
        if (!order.isValid())
            return RunOutcome::refused(kNoTeamFormed + QLatin1Char('\n') + order.error.message);
    }

    const QString teamKey = comparisonKey(QStringLiteral("c.yhm"));
    const QString memberOrder = rules.sizes.isMixed() ? orderByTerms(order, QStringLiteral("c."))
                                                      : QStringLiteral("c.pm ASC");
    const QString membersQuery =
        QStringLiteral("SELECT c.yhm, c.sfzh, c.zb, c.xb, c.pm, %1 AS team FROM zvk_cjb c "
                       "WHERE %2 AND c.pm>0 ORDER BY c.zb, team, %3, c.sfzh")
            .arg(teamKey, kItemCondition, memberOrder);
    const QString totalsQuery =
        QStringLiteral("SELECT c.zb, c.yhm, %1 AS team, SUM(c.cj11)+0e0 AS s1, SUM(c.cj12)+0e0 AS s2, "
                       "SUM(c.cj13)+0e0 AS s3, SUM(c.cj14)+0e0 AS s4, SUM(c.cj15)+0e0 AS s5, "
                       "SUM(c.cj16)+0e0 AS s6, SUM(c.pm) AS ranks FROM zvk_cjb c "
                       "WHERE %2 AND c.ttpm>0 GROUP BY c.zb, c.yhm")
            .arg(teamKey, kItemCondition);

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
        db::ResultSet rows = db::runQuery(connection, membersQuery, {categoryCode, itemCode});
        if (!rows.isValid())
            return fail(rows.error());

        std::map<int, std::vector<QVariantList>> byPosition;  // ttpm -> (yhm, sfzh) of its members
        QHash<QString, std::vector<QVariantList>> complete;   // team -> (yhm, sfzh) of a complete team's members
        std::vector<TeamCandidate> candidates;
        std::vector<std::pair<QString, QString>> keys;
        QString current;
        const auto flush = [&] {
            const TeamPick pick = pickTeamMembers(candidates, rules.sizes);
            std::vector<QVariantList> members;
            for (size_t i = 0; i < candidates.size(); ++i)
                if (pick.positions[i] > 0) {
                    byPosition[pick.positions[i]].push_back({keys[i].first, keys[i].second});
                    members.push_back({keys[i].first, keys[i].second});
                }
            if (pick.complete)
                complete.insert(current, members);
            candidates.clear();
            keys.clear();
        };
        for (rows.seekRow(0); !rows.atEnd(); rows.nextRow()) {
            const QString team = nullableKey(rows, QStringLiteral("zb")) + QLatin1Char('|') + rows.readText(QStringLiteral("team"));
            if (team != current && !candidates.empty())
                flush();
            current = team;
            candidates.push_back({rows.readText(QStringLiteral("xb")), static_cast<int>(rows.readInt(QStringLiteral("pm")))});
            keys.emplace_back(rows.readText(QStringLiteral("yhm")), rows.readText(QStringLiteral("sfzh")));
        }
        if (!candidates.empty())
            flush();

        // A handful of positions: one statement for each names its members.
        for (const auto& [position, members] : byPosition) {
            const db::SqlStatus st =
                runKeyedUpdate(connection, QStringLiteral("ttpm=?"), {position}, QStringLiteral("lbdm=? AND mxxm=?"),
                               {categoryCode, itemCode}, {QStringLiteral("yhm"), QStringLiteral("sfzh")}, members);
            if (!st.ok)
                return fail(st.error);
        }

        db::ResultSet totals = db::runQuery(connection, totalsQuery, {categoryCode, itemCode});
        if (!totals.isValid())
            return fail(totals.error());
        // Each member of a complete team gets its team's values, written by
        // its key so that every record is found through the primary key.
        std::vector<QVariantList> values;
        for (totals.seekRow(0); !totals.atEnd(); totals.nextRow()) {
            const QString team =
                nullableKey(totals, QStringLiteral("zb")) + QLatin1Char('|') + totals.readText(QStringLiteral("team"));
            const auto members = complete.constFind(team);
            if (members == complete.cend())
                continue;
            QVariantList teamValues;
            for (int i = 1; i <= 6; ++i)
                teamValues << nullableReal(totals, QStringLiteral("s%1").arg(i));
            teamValues << totals.readInt(QStringLiteral("ranks"));
            for (const QVariantList& key : *members)
                values.push_back(key + teamValues);
            ++completeTeams;
        }
        JoinedUpdate teamValues;
        teamValues.keys = {{QStringLiteral("yhm")}, {QStringLiteral("sfzh")}};
        for (int i = 1; i <= 6; ++i)
            teamValues.values.push_back({QStringLiteral("ttcj%1").arg(i), JoinedColumn::Kind::Real});
        teamValues.values.push_back({QStringLiteral("ttmch"), JoinedColumn::Kind::Integer});
        teamValues.condition = kItemCondition;
        teamValues.conditionValues = {categoryCode, itemCode};
        if (const db::SqlStatus st = runJoinedUpdate(connection, teamValues, values); !st.ok)
            return fail(st.error);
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
        // The teams in their order; this read also locks the item's team records.
        const QString teamKey = comparisonKey(QStringLiteral("c.yhm"));
        db::ResultSet teams = db::runQuery(
            connection,
            QStringLiteral("SELECT c.zb, %1 AS team FROM zvk_cjb c WHERE %2 AND c.ttmch<>0 GROUP BY c.zb, c.yhm "
                           "ORDER BY c.zb, MIN(c.ttmch), c.yhm FOR UPDATE")
                .arg(teamKey, kItemCondition),
            {categoryCode, itemCode});
        if (!teams.isValid())
            return fail(teams.error());
        QStringList groups;
        QStringList keys;
        for (teams.seekRow(0); !teams.atEnd(); teams.nextRow()) {
            groups << nullableKey(teams, QStringLiteral("zb"));
            keys << groups.last() + QLatin1Char('|') + teams.readText(QStringLiteral("team"));
        }
        const std::vector<TeamPlace> places = placeTeams(groups);
        QHash<QString, TeamPlace> placeOf;
        for (int i = 0; i < keys.size(); ++i)
            placeOf.insert(keys.at(i), places[static_cast<size_t>(i)]);
        // Every team record gets its team's place, found by its key.
        db::ResultSet members = db::runQuery(
            connection,
            QStringLiteral("SELECT c.yhm, c.sfzh, c.zb, %1 AS team FROM zvk_cjb c WHERE %2 AND c.ttmch<>0")
                .arg(teamKey, kItemCondition),
            {categoryCode, itemCode});
        if (!members.isValid())
            return fail(members.error());
        std::vector<QVariantList> rows;
        for (members.seekRow(0); !members.atEnd(); members.nextRow()) {
            const TeamPlace p = placeOf.value(nullableKey(members, QStringLiteral("zb")) + QLatin1Char('|') +
                                              members.readText(QStringLiteral("team")));
            rows.push_back({members.readText(QStringLiteral("yhm")), members.readText(QStringLiteral("sfzh")), p.position,
                            awardName(p.level), static_cast<int>(p.level)});
        }
        JoinedUpdate update;
        update.keys = {{QStringLiteral("yhm")}, {QStringLiteral("sfzh")}};
        update.values = {{QStringLiteral("ttmc"), JoinedColumn::Kind::Integer},
                         {QStringLiteral("ttjj")},
                         {QStringLiteral("ttjjh"), JoinedColumn::Kind::Integer}};
        update.condition = kItemCondition;
        update.conditionValues = {categoryCode, itemCode};
        if (const db::SqlStatus st = runJoinedUpdate(connection, update, rows); !st.ok)
            return fail(st.error);
        ranked = static_cast<int>(keys.size());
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
