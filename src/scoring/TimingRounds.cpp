/*
 * Works out from the item rules and the stored raw scores which round is next, and reads those
 * scores from the score table.
 */
#include "scoring/TimingRounds.h"

#include "scoring/ScoreItemRules.h"
#include "scoring/ScoreText.h"

namespace scoring {

bool timingRulesValid(int scoreCount, int rounds)
{
    if (scoreCount < 1 || scoreCount > kMaxRawScores || rounds < 0)
        return false;
    // scoreCount 6 allows rounds 0, 1, 2, 3 or 6; rounds 4 is refused.
    return rounds == 0 || scoreCount % rounds == 0;
}

RoundPlan currentRound(const QStringList& storedScores, int scoreCount, int rounds)
{
    RoundPlan plan;
    if (!timingRulesValid(scoreCount, rounds))
        return plan;
    plan.status = RoundPlan::Status::Finished;
    // No rounds: the rules are valid, but there is nothing to time.
    if (rounds == 0)
        return plan;
    plan.perRound = scoreCount / rounds;
    for (int r = 1; r <= rounds; ++r) {
        const int first = (r - 1) * plan.perRound + 1;
        // Only a round's first score is checked, and value() yields an empty text past the list's
        // end. With 6 scores in 3 rounds the firsts are 1, 3, 5; stored "9.8", "9.5", "" opens
        // round 2 at score 3.
        if (storedScores.value(first - 1).isEmpty()) {
            plan.status = RoundPlan::Status::Open;
            plan.round = r;
            plan.firstScore = first;
            return plan;
        }
    }
    return plan;
}

QStringList readStoredScores(db::Connection* connection, const QString& account, const QString& entryNumber,
                             const QString& categoryCode, const QString& itemCode)
{
    QStringList scores;
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select cj1, cj2, cj3, cj4, cj5, cj6, cj7, cj8, cj9, cj10 from zvk_cjb"
                                                  " where yhm=? and lbdm=? and mxxm=? and sfzh=?"),
                                   {account, categoryCode, itemCode, entryNumber});
    // Every text is empty when the query fails or finds no record.
    for (int k = 1; k <= kMaxRawScores; ++k)
        scores << (r.isValid() && r.rowCount() > 0 ? storedScoreText(r.readText(QStringLiteral("cj%1").arg(k)))
                                                   : QString());
    return scores;
}

QString roundTitle(int round) { return QStringLiteral("第%1轮").arg(round); }

}  // namespace scoring
