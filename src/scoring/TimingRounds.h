#pragma once
#include <QString>
#include <QStringList>

#include "db/Database.h"

// Rounds of the timing screen: an item with cjs raw scores in lc rounds has
// k = cjs / lc scores per round; round r owns raw scores (r-1)k+1 .. rk.
namespace scoring {

struct RoundPlan {
    enum class Status {
        Open,      // round `round` is the next to score
        Finished,  // every round has its first score (or the item has no rounds)
        BadRules,  // rounds below 0, or scores not a whole multiple of rounds
    };
    Status status = Status::BadRules;
    int round = 0;       // 1-based, when Open
    int perRound = 0;    // k
    int firstScore = 0;  // raw score number of the round's first score, when Open
};

// Whether the rules allow timing at all: cjs 1..10, lc 0 or a divisor of cjs.
bool timingRulesValid(int scoreCount, int rounds);

// The round to time next, from the stored raw scores (texts of cj1..cj10,
// empty for a missing one; a stored 0 counts as present).
RoundPlan currentRound(const QStringList& storedScores, int scoreCount, int rounds);

// The texts of cj1..cj10 of the entry's score record, whatever its sfyx;
// ten empty texts when there is none or it cannot be read.
QStringList readStoredScores(db::Connection* connection, const QString& account, const QString& entryNumber,
                             const QString& categoryCode, const QString& itemCode);

// "第2轮".
QString roundTitle(int round);

inline const QString kAllRoundsDone = QStringLiteral("该运动员已完成当前项目竞赛！");
inline const QString kBadItemRules = QStringLiteral("项目规则不正确！");

}  // namespace scoring
