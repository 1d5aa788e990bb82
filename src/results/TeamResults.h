#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "results/AwardLevels.h"
#include "results/RunOutcome.h"
#include "results/TeamMembers.h"

// Team results of an item: members, totals and rank sums, then team ranks
// and awards, each in one transaction.
namespace results {

inline const QString kNoTeamNeeded = QStringLiteral("当前项目团体成绩无需统计！");
inline const QString kNoTeamFormed = QStringLiteral("无团体队，统计团体不成功！");
inline const QString kNoTeamToRank = QStringLiteral("无团体单位排名！！！");

// Resets the ten team columns of the item, picks every unit's members per
// group from the ranked records, and gives every complete team its totals
// (ttcj1..6) and rank sum (ttmch). count: complete teams. Refused with
// kNoTeamNeeded (sftt "N") or kNoTeamFormed (team size 0), writing nothing.
RunOutcome computeTeamResults(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                              const BeforeCommit& beforeCommit = {});

// Ranks the complete teams of each group by rank sum (equal sums by unit
// account) and writes ttmc, ttjj and ttjjh. count: teams ranked. Refused
// with kNoTeamToRank when the item has no complete team.
RunOutcome rankTeams(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                     const BeforeCommit& beforeCommit = {});

// Every team column of the item back to 0 or empty.
RunOutcome clearTeamResults(db::Connection* connection, const QString& categoryCode, const QString& itemCode);

struct TeamPlace {
    int position = 0;  // ttmc: 1..h within the group
    AwardLevel level = AwardLevel::None;
};

// Places of teams listed group after group, each group in ranking order;
// one group key per team.
std::vector<TeamPlace> placeTeams(const QStringList& groupOfTeam);

}  // namespace results
