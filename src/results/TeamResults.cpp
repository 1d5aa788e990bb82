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

    const QString teamKey = comparisonKey(QStringLiteral("c.yhm"));
    const QString memberOrder = rules.sizes.isMixed() ? orderByTerms(order, QStringLiteral("c."))
                                                      : QStringLiteral("c.pm ASC");
    const QString membersQuery =
        QStringLiteral("SELECT c.yhm, c.sfzh, c.zb, c.xb, c.pm, %1 AS team FROM zvk_cjb c "
                       "WHERE %2 AND c.pm>0 ORDER BY c.zb, team, %3, c.sfzh")
            .arg(teamKey, kItemCondition, memberOrder);
    // Sums over the members of complete teams, named by their keys: the
    // members are not marked yet when their totals are read.
    const QString totalsQuery =
        QStringLiteral("SELECT c.zb, %1 AS team, SUM(c.cj11)+0e0 AS s1, SUM(c.cj12)+0e0 AS s2, "
                       "SUM(c.cj13)+0e0 AS s3, SUM(c.cj14)+0e0 AS s4, SUM(c.cj15)+0e0 AS s5, "
                       "SUM(c.cj16)+0e0 AS s6, SUM(c.pm) AS ranks FROM zvk_cjb c "
                       "WHERE %2 AND (c.yhm, c.sfzh) IN (%3) GROUP BY c.zb, c.yhm")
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
        // Every ranked record of the item, and below the totals of up to a
        // thousand members at a time: they come in pieces.
        db::ResultSet rows = connection->queryInPieces(membersQuery, {categoryCode, itemCode});
        if (!rows.isValid())
            return fail(rows.error());

        std::map<int, std::vector<QVariantList>> incomplete;  // ttpm -> (yhm, sfzh) of members of incomplete teams
        std::vector<std::vector<QVariantList>> complete;      // per complete team: (yhm, sfzh, ttpm) of its members
        QStringList completeKeys;                             // group and team key of each complete team
        std::vector<TeamCandidate> candidates;
        std::vector<std::pair<QString, QString>> keys;
        QString current;
        const auto flush = [&] {
            const TeamPick pick = pickTeamMembers(candidates, rules.sizes);
            std::vector<QVariantList> members;
            for (size_t i = 0; i < candidates.size(); ++i) {
                if (pick.positions[i] == 0)
                    continue;
                if (pick.complete)
                    members.push_back({keys[i].first, keys[i].second, pick.positions[i]});
                else
                    incomplete[pick.positions[i]].push_back({keys[i].first, keys[i].second});
            }
            if (pick.complete) {
                complete.push_back(members);
                completeKeys << current;
            }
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

        // Members of incomplete teams get their position only: a handful of
        // positions, one statement for each.
        for (const auto& [position, members] : incomplete) {
            const db::SqlStatus st =
                runKeyedUpdate(connection, QStringLiteral("ttpm=?"), {position}, QStringLiteral("lbdm=? AND mxxm=?"),
                               {categoryCode, itemCode}, {QStringLiteral("yhm"), QStringLiteral("sfzh")}, members);
            if (!st.ok)
                return fail(st.error);
        }

        // Members of complete teams get their position and their team's
        // totals and rank sum in one write, by their key. The totals are read
        // for whole teams, about a thousand members at a time.
        std::vector<QVariantList> values;
        for (size_t first = 0; first < complete.size();) {
            QStringList tuples;
            QVariantList bound = {categoryCode, itemCode};
            size_t next = first;
            for (int members = 0; next < complete.size() && members < 1000; ++next) {
                for (const QVariantList& m : complete[next]) {
                    tuples << QStringLiteral("(?,?)");
                    bound << m.at(0) << m.at(1);
                }
                members += static_cast<int>(complete[next].size());
            }
            db::ResultSet totals = connection->queryInPieces(totalsQuery.arg(tuples.join(QLatin1Char(','))), bound);
            if (!totals.isValid())
                return fail(totals.error());
            QHash<QString, QVariantList> totalsOf;
            for (totals.seekRow(0); !totals.atEnd(); totals.nextRow()) {
                QVariantList teamValues;
                for (int i = 1; i <= 6; ++i)
                    teamValues << nullableReal(totals, QStringLiteral("s%1").arg(i));
                teamValues << totals.readInt(QStringLiteral("ranks"));
                totalsOf.insert(nullableKey(totals, QStringLiteral("zb")) + QLatin1Char('|') +
                                    totals.readText(QStringLiteral("team")),
                                teamValues);
            }
            for (size_t t = first; t < next; ++t) {
                const auto found = totalsOf.constFind(completeKeys.at(static_cast<qsizetype>(t)));
                if (found == totalsOf.cend())
                    continue;
                for (const QVariantList& m : complete[t])
                    values.push_back(m + *found);
                ++completeTeams;
            }
            first = next;
        }
        JoinedUpdate teamValues;
        teamValues.keys = {{QStringLiteral("yhm")}, {QStringLiteral("sfzh")}};
        teamValues.values.push_back({QStringLiteral("ttpm"), JoinedColumn::Kind::Integer});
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
        // The teams in their order; this read also locks the item's team
        // records. Both reads grow with the competition: they come in pieces.
        const QString teamKey = comparisonKey(QStringLiteral("c.yhm"));
        db::ResultSet teams = connection->queryInPieces(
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
        db::ResultSet members = connection->queryInPieces(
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
