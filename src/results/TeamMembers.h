#pragma once
#include <QString>
#include <vector>

// Choosing the members of one unit's team in one group of an item.
namespace results {

struct TeamSizes {
    int mixed = 0;  // zvk_mxxm.hhtt: members of a mixed team; 0 = teams made up by sex
    int boys = 0;   // boytt
    int girls = 0;  // girltt

    bool isMixed() const { return mixed > 0; }
    // Members of a complete team; 0 means the item forms no teams.
    int size() const { return isMixed() ? mixed : std::max(0, boys) + std::max(0, girls); }
};

struct TeamCandidate {
    QString sex;   // "男" or "女"
    int rank = 0;  // pm; 0 = not ranked
};

struct TeamPick {
    std::vector<int> positions;  // per candidate: its ttpm, 0 when not picked
    bool complete = false;       // the full number of members was picked
};

// Candidates come in the order they are chosen in: a mixed team's in the
// item's ranking order, a team made up by sex by rank. Only ranked records
// are picked: the first `mixed` of them, or the first `boys` with sex "男"
// and the first `girls` with sex "女", positions counted within each sex.
TeamPick pickTeamMembers(const std::vector<TeamCandidate>& candidates, const TeamSizes& sizes);

}  // namespace results
