/*
 * Ranks an item's valid score records and writes rank, award number and award name back in one
 * transaction. rankItem reads the item's rules and rejects an invalid order, scope or partition.
 * It clears old ranks, reads the records sorted by partition and ranking order, cuts them into
 * partitions by key and ranks each with rankPartition. All results are written with one joined
 * update. clearRanking runs the clearing step on its own.
 */
#include "results/IndividualRanking.h"

#include "db/CollationKey.h"
#include "results/JoinedUpdate.h"
#include "results/Ranking.h"
#include "results/ScoreText.h"

namespace results {

namespace {

// One read of the item's valid records in ranking order, partition after
// partition; partition columns come first as p0, p1, p2. Sorting by a text
// column puts the values its collation takes as equal next to each other.
QString rankingQuery(const rules::RankingOrder& order, RankScope scope, RankPartition partition)
{
    QStringList keys;
    QString from = QStringLiteral("zvk_cjb c");
    if (scope != RankScope::All) {
        // A record without a registration form in the category is not ranked.
        from += QStringLiteral(" JOIN zvk_bmxxb b ON b.yhm=c.yhm AND b.mxlb=c.lbdm");
        // The scope key comes from the form table: dddw for ByHostUnit and xx for BySchool. All
        // has no join and no scope key.
        keys << (scope == RankScope::ByHostUnit ? QStringLiteral("b.dddw") : QStringLiteral("b.xx"));
    }
    // GroupThenGender uses both zb and xb, ByGroup uses zb only, and ByGender uses xb only.
    // BySchool with GroupThenGender therefore gives b.xx, c.zb and c.xb as p0, p1 and p2.
    if (partition != RankPartition::ByGender)
        keys << QStringLiteral("c.zb");
    if (partition != RankPartition::ByGroup)
        keys << QStringLiteral("c.xb");
    QStringList columns = {QStringLiteral("c.yhm"), QStringLiteral("c.sfzh")};
    QStringList orderBy;
    for (int i = 0; i < keys.size(); ++i) {
        columns << keys.at(i) + QStringLiteral(" AS p%1").arg(i);
        orderBy << QStringLiteral("p%1").arg(i);
    }
    for (const QString& c : orderColumns(order))
        columns << exactFloat(QStringLiteral("c.") + c);
    // yhm and sfzh come last, so records that tie fully still come in a fixed order.
    orderBy << orderByTerms(order, QStringLiteral("c.")) << QStringLiteral("c.yhm") << QStringLiteral("c.sfzh");
    return QStringLiteral("SELECT %1 FROM %2 WHERE c.lbdm=? AND c.mxxm=? AND c.sfyx='Y' ORDER BY %3")
        .arg(columns.join(QStringLiteral(", ")), from, orderBy.join(QStringLiteral(", ")));
}

// Names of schools and host units, and sexes, equal in the server's
// collation (letter case, trailing blanks) are one partition.
QString partitionOf(const db::ResultSet& rows)
{
    QString key;
    for (int i = 0; i < 3; ++i) {
        const QString column = QStringLiteral("p%1").arg(i);
        // There are up to three keys, and the loop stops at the first p column the query lacks.
        // All with ByGender has only p0.
        if (!rows.hasColumn(column))
            break;
        // NULL gets a fixed marker in place of a collation key, and each key part ends with '|'.
        key += rows.isNull(column) ? QStringLiteral("\x01|") : db::collationKey(rows.readText(column)) + QLatin1Char('|');
    }
    return key;
}

}  // namespace

std::optional<RankingRules> readRankingRules(db::Connection* connection, const QString& categoryCode,
                                             const QString& itemCode, db::DbError* error)
{
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("SELECT pmfs, pmfs1, pmfs2, jjbl1+0e0 AS jjbl1, jjbl2+0e0 AS jjbl2, jjbl3+0e0 AS jjbl3 "
                       "FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"),
        {categoryCode, itemCode});
    // The error is copied even on success. rankItem uses isSet() to tell a failed read from a
    // missing item.
    if (error)
        *error = r.error();
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    RankingRules rules;
    rules.order = r.readText(QStringLiteral("pmfs"));
    rules.scope = static_cast<int>(r.readInt(QStringLiteral("pmfs1")));
    rules.partition = static_cast<int>(r.readInt(QStringLiteral("pmfs2")));
    rules.ratios = {static_cast<float>(r.readReal(QStringLiteral("jjbl1"))),
                    static_cast<float>(r.readReal(QStringLiteral("jjbl2"))),
                    static_cast<float>(r.readReal(QStringLiteral("jjbl3")))};
    return rules;
}

RunOutcome rankItem(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                    const BeforeCommit& beforeCommit)
{
    db::DbError readError;
    const std::optional<RankingRules> rules = readRankingRules(connection, categoryCode, itemCode, &readError);
    if (!rules)
        return readError.isSet() ? RunOutcome::failed(readError) : RunOutcome::refused(QStringLiteral("找不到当前项目。"));
    const rules::RankingOrder order = rules::parseRankingOrder(rules->order);
    if (!order.isValid())
        return RunOutcome::refused(order.error.message);
    // Stored numbers outside 1..3 are refused before they are cast to the enums.
    if (!isRankScope(rules->scope) || !isRankPartition(rules->partition))
        return RunOutcome::refused(QStringLiteral("排名方式不正确。"));
    const auto scope = static_cast<RankScope>(rules->scope);
    const auto partition = static_cast<RankPartition>(rules->partition);
    const QStringList columns = orderColumns(order);

    int ranked = 0;
    db::DbError failure;
    const auto fail = [&](const db::DbError& e) {
        failure = e;
        return false;
    };
    const db::TransactionResult tr = db::runInTransaction(connection, [&]() -> bool {
        // Reset at the start of the body, so a repeated run does not count twice.
        ranked = 0;
        // Clearing first locks every record of the item and leaves unranked
        // ones (not valid, no form in the scope) without a stale rank.
        const db::SqlStatus cleared =
            db::runSql(connection, QStringLiteral("UPDATE zvk_cjb SET pm=0, jjh=0, jjm='' WHERE lbdm=? AND mxxm=?"),
                       {categoryCode, itemCode});
        if (!cleared.ok)
            return fail(cleared.error);
        // Every valid record of the item: it grows with the competition.
        db::ResultSet rows = connection->queryInPieces(rankingQuery(order, scope, partition), {categoryCode, itemCode});
        if (!rows.isValid())
            return fail(rows.error());

        std::vector<QVariantList> writes;
        writes.reserve(static_cast<size_t>(rows.rowCount()));
        std::vector<CompositeValues> values;
        std::vector<std::pair<QString, QString>> keys;
        // Ranks the buffered partition, then adds one write per record. places[i] lines up with
        // keys[i] because both keep the read order.
        const auto flush = [&] {
            const std::vector<RankedPlace> places =
                rankPartition(order, values, rules->ratios, categoryCode, scope, partition);
            for (size_t i = 0; i < places.size(); ++i)
                writes.push_back({keys[i].first, keys[i].second, places[i].rank,
                                  static_cast<int>(places[i].level), awardName(places[i].level)});
            values.clear();
            keys.clear();
        };
        QString current;
        for (rows.seekRow(0); !rows.atEnd(); rows.nextRow()) {
            const QString partitionKey = partitionOf(rows);
            // The rows are sorted by partition keys, so a change of key ends the buffered
            // partition.
            if (partitionKey != current && !values.empty())
                flush();
            current = partitionKey;
            CompositeValues v;
            for (const QString& c : columns)
                v[static_cast<size_t>(c.mid(2).toInt() - 11)] = readScore(rows, c);
            values.push_back(v);
            keys.emplace_back(rows.readText(QStringLiteral("yhm")), rows.readText(QStringLiteral("sfzh")));
        }
        // The last partition has no key change after it, so it is flushed here.
        if (!values.empty())
            flush();

        // Each (yhm, sfzh) pair gets its pm, jjh and jjm, limited to this category and item.
        JoinedUpdate update;
        update.keys = {{QStringLiteral("yhm")}, {QStringLiteral("sfzh")}};
        update.values = {{QStringLiteral("pm"), JoinedColumn::Kind::Integer},
                         {QStringLiteral("jjh"), JoinedColumn::Kind::Integer},
                         {QStringLiteral("jjm")}};
        update.condition = QStringLiteral("c.lbdm=? AND c.mxxm=?");
        update.conditionValues = {categoryCode, itemCode};
        const db::SqlStatus written = runJoinedUpdate(connection, update, writes);
        if (!written.ok)
            return fail(written.error);
        // Counts the records written, not the records cleared.
        ranked = static_cast<int>(writes.size());
        // Runs after the writes and before the commit, inside the transaction.
        if (beforeCommit)
            beforeCommit();
        return true;
    });
    if (!tr.committed)
        return RunOutcome::failed(tr.error.isSet() ? tr.error : failure);
    return RunOutcome::doneWith(ranked);
}

RunOutcome clearRanking(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    // Runs outside any transaction, and the count is the number of rows affected.
    const db::SqlStatus st =
        db::runSql(connection, QStringLiteral("UPDATE zvk_cjb SET pm=0, jjh=0, jjm='' WHERE lbdm=? AND mxxm=?"),
                   {categoryCode, itemCode});
    return st.ok ? RunOutcome::doneWith(static_cast<int>(st.rows)) : RunOutcome::failed(st.error);
}

}  // namespace results
