/*
 * Converts a round's typed scores, then in one transaction locks the entry within the scope, adds
 * a bare record if needed and fills the round's columns only while all of them are still empty. A
 * refused update rolls back, undoing an added bare record too; the flags set inside the
 * transaction choose between Created, Updated, AlreadyTaken and Failed.
 */
#include "scoring/TimedSubmission.h"

#include "db/FloatText.h"
#include "scoring/ScoreText.h"

namespace scoring {

SubmitOutcome submitTimedRound(db::Connection* connection, const TimedRound& round,
                               const std::function<void()>& afterLock)
{
    SubmitOutcome outcome;
    QVariantList scores;
    for (const QString& text : round.scores) {
        const std::optional<double> value = parseScore(text);
        // Any unparsable text stops here, before the database is touched.
        if (!value) {
            outcome.result = SubmitResult::NotNumber;
            return outcome;
        }
        scores << *value;
        outcome.scoreTexts << db::floatText(static_cast<float>(*value));
    }
    // With no scores the default result Failed is returned without a transaction.
    if (scores.isEmpty())
        return outcome;

    const QVariantList key = {round.account, round.entryNumber, round.categoryCode, round.itemCode};
    QStringList sets, stillEmpty;
    // firstScore 3 with two scores gives "cj3=?, cj4=?" and "cj3 is null and cj4 is null".
    for (int i = 0; i < scores.size(); ++i) {
        const QString column = QStringLiteral("cj%1").arg(round.firstScore + i);
        sets << column + QStringLiteral("=?");
        stillEmpty << column + QStringLiteral(" is null");
    }
    const SqlCondition scope = round.scope.condition();
    bool taken = false;
    bool created = false;
    auto work = [&]() -> bool {
        // Reset on each run of work, so only the last run's flags count.
        taken = false;
        created = false;
        db::ResultSet entry = connection->query(
            QStringLiteral("select zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_xsbm.zb from zvk_xsbm join zvk_bmxxb"
                           " on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm"
                           " where zvk_xsbm.yhm=? and zvk_xsbm.sfzh=? and zvk_xsbm.lbdm=? and zvk_xsbm.mxxm=? and ") +
                scope.text + QStringLiteral(" for update"),
            key + scope.values);
        // No entry within the scope: Failed, with nothing written.
        if (!entry.isValid() || entry.rowCount() == 0)
            return false;
        if (afterLock)
            afterLock();
        const db::SqlStatus skeleton = connection->exec(
            QStringLiteral("insert ignore into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, scrq, scyh, sfyx)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'N')"),
            {round.account, entry.readText(QStringLiteral("xsxm")), entry.readText(QStringLiteral("xb")),
             round.entryNumber, entry.readInt(QStringLiteral("zb")), round.categoryCode, round.itemCode,
             round.serverNow, round.userName});
        if (!skeleton.ok)
            return false;
        // An ignored insert adds no row, meaning the record existed before.
        created = skeleton.rows == 1;
        // Bound values follow the placeholders: the scores for the set list first, then the key.
        const db::SqlStatus update = connection->exec(
            QStringLiteral("update zvk_cjb set ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(", sfyx='Y' where yhm=? and sfzh=? and lbdm=? and mxxm=? and ") +
                stillEmpty.join(QStringLiteral(" and ")),
            scores + key);
        if (!update.ok)
            return false;
        // No row updated means a round column already holds a score; returning false rolls the
        // transaction back.
        if (update.rows == 0) {
            taken = true;
            return false;
        }
        return true;
    };
    const db::TransactionResult tr = db::runInTransaction(connection, work);
    if (tr.committed)
        outcome.result = created ? SubmitResult::Created : SubmitResult::Updated;
    else
        outcome.result = taken ? SubmitResult::AlreadyTaken : SubmitResult::Failed;
    outcome.error = tr.error;
    return outcome;
}

}  // namespace scoring
