#pragma once
#include <QString>
#include <optional>

#include "results/AwardLevels.h"
#include "results/RunOutcome.h"

// Individual ranks and award levels of an item, written into its score
// records (pm, jjh, jjm) in one transaction.
namespace results {

struct RankingRules {
    QString order;      // zvk_mxxm.pmfs
    int scope = 0;      // pmfs1
    int partition = 0;  // pmfs2
    AwardRatios ratios; // jjbl1..3
};

// The item's ranking rules in one read; nothing when the read fails (error
// set) or finds no item (error kind None).
std::optional<RankingRules> readRankingRules(db::Connection* connection, const QString& categoryCode,
                                             const QString& itemCode, db::DbError* error = nullptr);

// Clears pm, jjh and jjm of every record of the item, then ranks its valid
// records ('Y') partition by partition. count: the records ranked. Refused
// (nothing written) when the rules cannot be read or are not valid.
RunOutcome rankItem(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                    const BeforeCommit& beforeCommit = {});

// pm 0, jjh 0, jjm empty for every record of the item.
RunOutcome clearRanking(db::Connection* connection, const QString& categoryCode, const QString& itemCode);

}  // namespace results
