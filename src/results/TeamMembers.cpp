/*
 * Walks one team's candidates in order and numbers each ranked one within the mixed quota or its
 * sex's quota until that quota is full, then reports whether every quota was filled.
 */
#include "results/TeamMembers.h"

namespace results {

TeamPick pickTeamMembers(const std::vector<TeamCandidate>& candidates, const TeamSizes& sizes)
{
    TeamPick pick;
    pick.positions.assign(candidates.size(), 0);
    if (sizes.size() == 0)
        return pick;
    int picked = 0, boys = 0, girls = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const TeamCandidate& c = candidates[i];
        // Unranked candidates keep position 0 and take no place in a quota.
        if (c.rank <= 0)
            continue;
        if (sizes.isMixed()) {
            if (picked < sizes.mixed)
                pick.positions[i] = ++picked;
        } else if (c.sex == QStringLiteral("男")) {
            if (boys < sizes.boys)
                pick.positions[i] = ++boys;
        } else if (c.sex == QStringLiteral("女")) {
            if (girls < sizes.girls)
                pick.positions[i] = ++girls;
        }
    }
    // A negative sex quota counts as 0: with boys=2 and girls=-1, two boys make the team complete.
    pick.complete = sizes.isMixed() ? picked == sizes.mixed
                                    : boys == std::max(0, sizes.boys) && girls == std::max(0, sizes.girls);
    return pick;
}

}  // namespace results
