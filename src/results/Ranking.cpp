/*
 * Turns a parsed ranking order into ORDER BY text and column names, then ranks records already
 * sorted that way. competitionRanks gives ties a shared rank by comparing each record with the one
 * before it, and rankPartition adds award levels from limits computed for the partition's size.
 */
#include "results/Ranking.h"

namespace results {

QString orderByTerms(const rules::RankingOrder& order, const QString& prefix)
{
    QStringList terms;
    for (const rules::RankTerm& t : order.terms) {
        // t.column is the cj number: 12 with prefix "c." gives "c.cj12".
        const QString column = prefix + QStringLiteral("cj%1").arg(t.column);
        // The IS NULL term sorts non-NULL (false) before NULL (true), so NULLs go last whether the
        // column ascends or descends.
        terms << column + QStringLiteral(" IS NULL")
              << column + (t.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return terms.join(QStringLiteral(", "));
}

QStringList orderColumns(const rules::RankingOrder& order)
{
    QStringList columns;
    for (const rules::RankTerm& t : order.terms) {
        const QString c = QStringLiteral("cj%1").arg(t.column);
        if (!columns.contains(c))
            columns << c;
    }
    return columns;
}

bool tiedUnder(const rules::RankingOrder& order, const CompositeValues& a, const CompositeValues& b)
{
    for (const rules::RankTerm& t : order.terms) {
        // CompositeValues holds cj11..cj16, so column 11 maps to index 0; any column giving an
        // index past the array makes the records not tied.
        const size_t i = static_cast<size_t>(t.column - 11);
        if (i >= a.size() || a[i] != b[i])  // optional<float>: equal values, or both nothing
            return false;
    }
    return true;
}

std::vector<int> competitionRanks(const rules::RankingOrder& order, const std::vector<CompositeValues>& rows)
{
    std::vector<int> ranks(rows.size());
    for (size_t p = 0; p < rows.size(); ++p) {
        // The rank is the 1-based position unless tied with the previous record: values 9, 9, 7
        // give 1, 1, 3, and 9, 9, 9 give 1, 1, 1 since each takes the previous rank.
        ranks[p] = static_cast<int>(p) + 1;
        if (p > 0 && tiedUnder(order, rows[p - 1], rows[p]))
            ranks[p] = ranks[p - 1];
    }
    return ranks;
}

std::vector<RankedPlace> rankPartition(const rules::RankingOrder& order, const std::vector<CompositeValues>& rows,
                                       const AwardRatios& ratios, const QString& categoryCode, RankScope scope,
                                       RankPartition partition)
{
    // Limits depend on the partition's record count, so award levels are decided per partition.
    const AwardLimits limits =
        awardLimitsFor(static_cast<int>(rows.size()), ratios, categoryCode, scope, partition);
    const std::vector<int> ranks = competitionRanks(order, rows);
    std::vector<RankedPlace> places;
    places.reserve(ranks.size());
    for (int r : ranks)
        places.push_back({r, awardLevelForRank(r, limits)});
    return places;
}

}  // namespace results
