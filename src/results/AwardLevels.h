#pragma once
#include <QString>

// Award levels of individual and team rankings: which scheme a ranking
// partition uses, its three rank limits, and the level of a rank. One
// rounding rule serves every limit: halves round up.
namespace results {

enum class AwardLevel { None = 0, First = 1, Second = 2, Third = 3 };

// "一等奖", "二等奖", "三等奖"; empty for None.
QString awardName(AwardLevel level);

// zvk_mxxm.pmfs1: who competes with whom.
enum class RankScope { All = 1, ByHostUnit = 2, BySchool = 3 };
// zvk_mxxm.pmfs2: how each scope is divided.
enum class RankPartition { GroupThenGender = 1, ByGroup = 2, ByGender = 3 };

// Nothing for a stored number outside 1..3.
bool isRankScope(int value);
bool isRankPartition(int value);

enum class AwardScheme { ByRatio, FixedLimits, SmallField };

struct AwardLimits {
    int first = 0;
    int second = 0;
    int third = 0;
    friend bool operator==(const AwardLimits&, const AwardLimits&) = default;
};

// The item's award ratios in per cent of a partition, cumulative (zvk_mxxm.jjbl1..3).
struct AwardRatios {
    float first = 0;
    float second = 0;
    float third = 0;
};

// Nearest whole number; x.5 rounds up.
int roundToWhole(double value);

// Category codes that always award by ratio, whatever the partition's size,
// for this scope and partition kind; compared byte for byte.
bool isRatioExemptCategory(const QString& categoryCode, RankScope scope, RankPartition partition);

// ByRatio when the ratios give at least eight prize places or the category is
// exempt; otherwise FixedLimits above eight records, SmallField up to eight.
AwardScheme chooseAwardScheme(int records, float thirdRatio, const QString& categoryCode, RankScope scope,
                              RankPartition partition);
AwardLimits computeAwardLimits(AwardScheme scheme, int records, const AwardRatios& ratios);
// Both steps for one partition.
AwardLimits awardLimitsFor(int records, const AwardRatios& ratios, const QString& categoryCode, RankScope scope,
                           RankPartition partition);

AwardLevel awardLevelForRank(int rank, const AwardLimits& limits);

// The level of the team at position (1..teams) among its group's teams;
// never None for a position within the group.
AwardLevel teamAwardLevel(int position, int teams);

}  // namespace results
