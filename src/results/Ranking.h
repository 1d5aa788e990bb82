#pragma once
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "results/AwardLevels.h"
#include "rules/ScoreRuleTexts.h"

// Individual ranking as plain functions: the sort order of an item's ranking
// rule, the tie test and the ranks and awards of one partition.
namespace results {

// cj11..cj16 of one score record; nothing where the column is NULL.
using CompositeValues = std::array<std::optional<float>, 6>;

// "c.cj11 IS NULL, c.cj11 ASC, c.cj12 IS NULL, c.cj12 DESC": the terms of
// the parsed order, each with its NULLs last. prefix names the table ("c.").
QString orderByTerms(const rules::RankingOrder& order, const QString& prefix = {});

// The columns the terms name, in term order, without repeats ("cj12", "cj11").
QStringList orderColumns(const rules::RankingOrder& order);

// Two records tie when every column the order names holds the same 4-byte
// value in both, NULL matching only NULL.
bool tiedUnder(const rules::RankingOrder& order, const CompositeValues& a, const CompositeValues& b);

// Competition ranks of records given in ranking order: a record tied with
// the one before it shares that one's rank (1, 1, 3).
std::vector<int> competitionRanks(const rules::RankingOrder& order, const std::vector<CompositeValues>& rows);

struct RankedPlace {
    int rank = 0;
    AwardLevel level = AwardLevel::None;
};

// Ranks and award levels of one partition whose records are in ranking order.
std::vector<RankedPlace> rankPartition(const rules::RankingOrder& order, const std::vector<CompositeValues>& rows,
                                       const AwardRatios& ratios, const QString& categoryCode, RankScope scope,
                                       RankPartition partition);

}  // namespace results
