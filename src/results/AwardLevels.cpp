/*
 * Works out award levels for a ranking partition. chooseAwardScheme picks a scheme from the record
 * count, the third ratio and whether the category is exempt. computeAwardLimits turns that scheme
 * into three cumulative rank limits, and awardLevelForRank places a rank against them;
 * awardLimitsFor runs the first two steps in order. Team levels use their own rule, which depends
 * only on position and team count. Every limit passes through roundToWhole.
 */
#include "results/AwardLevels.h"

#include <QByteArray>
#include <cmath>
#include <QList>

namespace results {

namespace {
// A rank within a limit: r - L <= 1e-7, which for whole numbers is r <= L.
bool within(double rank, double limit) { return rank - limit <= 0.0000001; }
}  // namespace

QString awardName(AwardLevel level)
{
    switch (level) {
    case AwardLevel::First: return QStringLiteral("一等奖");
    case AwardLevel::Second: return QStringLiteral("二等奖");
    case AwardLevel::Third: return QStringLiteral("三等奖");
    case AwardLevel::None: break;
    }
    return QString();
}

bool isRankScope(int value) { return value >= 1 && value <= 3; }
bool isRankPartition(int value) { return value >= 1 && value <= 3; }

// floor(x + 0.5): 2.5 gives 3 and 2.4 gives 2, while -2.5 gives -2.
int roundToWhole(double value) { return static_cast<int>(std::floor(value + 0.5)); }

bool isRatioExemptCategory(const QString& categoryCode, RankScope scope, RankPartition partition)
{
    static const QList<QByteArray> byHostUnitAndGender = {"BB", "BE"};
    static const QList<QByteArray> bySchoolGroupAndGender = {"BB", "BE", "BP"};
    static const QList<QByteArray> bySchool = {"AI", "AH", "BP"};
    static const QList<QByteArray> otherwise = {"R", "U"};
    // A scope and partition pair not matched below uses the otherwise list. ByHostUnit with a
    // partition other than ByGender lands there, and BySchool with ByGroup or ByGender uses
    // bySchool.
    const QList<QByteArray>* codes = &otherwise;
    if (scope == RankScope::ByHostUnit && partition == RankPartition::ByGender)
        codes = &byHostUnitAndGender;
    else if (scope == RankScope::BySchool && partition == RankPartition::GroupThenGender)
        codes = &bySchoolGroupAndGender;
    else if (scope == RankScope::BySchool)
        codes = &bySchool;
    // The code is compared as UTF-8 bytes, so letter case and blanks count.
    return codes->contains(categoryCode.toUtf8());
}

AwardScheme chooseAwardScheme(int records, float thirdRatio, const QString& categoryCode, RankScope scope,
                              RankPartition partition)
{
    // 100 records at 8 per cent give 8 places, which means ByRatio. 90 records at 8 per cent give
    // 7.2, which rounds to 7, so ByRatio applies there only for an exempt category.
    const int prizePlaces = roundToWhole(records * static_cast<double>(thirdRatio) / 100.0);
    // prizePlaces is an int, so this test is prizePlaces >= 8.
    if (prizePlaces - 8 >= -0.0000001 || isRatioExemptCategory(categoryCode, scope, partition))
        return AwardScheme::ByRatio;
    return records >= 9 ? AwardScheme::FixedLimits : AwardScheme::SmallField;
}

AwardLimits computeAwardLimits(AwardScheme scheme, int records, const AwardRatios& ratios)
{
    const double n = records;
    switch (scheme) {
    case AwardScheme::ByRatio:
        // Cumulative ratios give cumulative limits: 200 records at 5, 15 and 30 per cent give 10,
        // 30 and 60.
        return {roundToWhole(n * static_cast<double>(ratios.first) / 100.0),
                roundToWhole(n * static_cast<double>(ratios.second) / 100.0),
                roundToWhole(n * static_cast<double>(ratios.third) / 100.0)};
    case AwardScheme::FixedLimits:
        // Top 1, top 4 and top 8, whatever the number of records.
        return {1, 4, 8};
    case AwardScheme::SmallField:
        break;
    }
    // SmallField: 7 records give 1, 3 and 6, so last place gets no award. 4 records give 1 (0.5
    // rounded up), 2 and 3. A single record gives 0, 0, 0.
    return {roundToWhole((n - 1) / 6.0), roundToWhole((n - 1) / 2.0), records - 1};
}

AwardLimits awardLimitsFor(int records, const AwardRatios& ratios, const QString& categoryCode, RankScope scope,
                           RankPartition partition)
{
    return computeAwardLimits(chooseAwardScheme(records, ratios.third, categoryCode, scope, partition), records,
                              ratios);
}

AwardLevel awardLevelForRank(int rank, const AwardLimits& limits)
{
    // The limits are tested in order, so the first limit a rank fits decides its level. A limit of
    // 0 admits no positive rank.
    if (within(rank, limits.first))
        return AwardLevel::First;
    if (within(rank, limits.second))
        return AwardLevel::Second;
    if (within(rank, limits.third))
        return AwardLevel::Third;
    return AwardLevel::None;
}

AwardLevel teamAwardLevel(int position, int teams)
{
    if (teams == 1)
        return AwardLevel::First;
    if (teams == 2)
        return position == 1 ? AwardLevel::First : AwardLevel::Second;
    // 6 teams: position 1 is First, positions 2 and 3 are Second, and the rest are Third. 3 teams:
    // limits 1 and 2, so position 3 is Third. Any position past both limits gets Third.
    if (within(position, roundToWhole(teams / 6.0)))
        return AwardLevel::First;
    if (within(position, roundToWhole(teams / 2.0)))
        return AwardLevel::Second;
    return AwardLevel::Third;
}

}  // namespace results
