/*
 * Saves hand corrections with a check before each write. scoreCellEdits and teamCellEdits reduce
 * the typed values to the cells that changed. saveScoreCorrection and saveTeamCorrection then lock
 * and re-read the record, compare every changed cell with what the dialog read, and write only
 * those cells. runCorrection wraps both in db::runForOutcome, which commits only when the work
 * returns Saved. The stored cells are returned so the dialog can show the record as it now is.
 */
#include "results/CorrectionSave.h"

#include "db/OutcomeTransaction.h"
#include "results/ScoreText.h"

namespace results {

namespace {

// Runs work(stored, error) in one transaction; it fills in the cells as
// stored and returns the outcome, which commits only when Saved.
template <typename Result, typename Work>
Result runCorrection(db::Connection* connection, Work work)
{
    Result result;
    const auto run = db::runForOutcome(connection, CorrectionSave::Saved, CorrectionSave::Failed,
                                       [&](db::DbError* error) {
                                           // Reset on every run of the work, so each run starts
                                           // from empty cells.
                                           result = {};
                                           return work(result.stored, error);
                                       });
    // The outcome and error are taken from the transaction run, not straight from what work
    // returned.
    result.outcome = run.outcome;
    result.error = run.error;
    return result;
}

}  // namespace

ScoreCellEdits scoreCellEdits(const ScoreCells& read, const QStringList& shownScores,
                              const QStringList& typedScores, const ScoreCorrection& typed)
{
    ScoreCellEdits edits;
    for (size_t k = 0; k < typed.scores.size(); ++k) {
        const int i = static_cast<int>(k);
        // Scores are compared as text, because the shown text holds only six digits and a value
        // comparison would flag untouched scores. A score with no shown or no typed text at its
        // index counts as changed.
        const bool changed = i >= shownScores.size() || i >= typedScores.size() || typedScores.at(i) != shownScores.at(i);
        edits.scores.push_back(changed ? std::optional<double>(typed.scores[k]) : std::nullopt);
    }
    if (typed.rank != read.rank)
        edits.rank = typed.rank;
    if (typed.awardName != read.awardName)
        edits.awardName = typed.awardName;
    if (typed.awardNumber != read.awardNumber)
        edits.awardNumber = typed.awardNumber;
    return edits;
}

ScoreCorrectionResult saveScoreCorrection(db::Connection* connection, const QString& categoryCode,
                                          const QString& itemCode, const RecordKey& key, const ScoreCells& read,
                                          const ScoreCellEdits& edits)
{
    // At most ten score columns (cj1..cj10) are read and written, and any score edits beyond the
    // tenth are ignored.
    const int n = static_cast<int>(std::min<size_t>(edits.scores.size(), 10));
    const QVariantList where{categoryCode, itemCode, key.unitAccount, key.entryNumber};
    return runCorrection<ScoreCorrectionResult>(connection, [&](ScoreCells& stored, db::DbError* error) {
        QStringList columns;
        for (int k = 1; k <= n; ++k)
            columns << exactFloat(QStringLiteral("cj%1").arg(k));
        columns << QStringLiteral("pm") << QStringLiteral("jjm") << QStringLiteral("jjh");
        // FOR UPDATE locks the record until commit, so nothing else can change it between the
        // comparison and the write.
        db::ResultSet row = connection->query(
            QStringLiteral("SELECT %1 FROM zvk_cjb WHERE lbdm=? AND mxxm=? AND yhm=? AND sfzh=? FOR UPDATE")
                .arg(columns.join(QStringLiteral(", "))),
            where);
        if (!row.isValid()) {
            *error = row.error();
            return CorrectionSave::Failed;
        }
        if (row.rowCount() == 0)
            return CorrectionSave::Gone;
        // stored first takes the database values; each edited cell is then overwritten with its
        // new value.
        for (int k = 1; k <= n; ++k)
            stored.scores.push_back(readScore(row, QStringLiteral("cj%1").arg(k)));
        stored.rank = static_cast<int>(row.readInt(QStringLiteral("pm")));
        stored.awardName = row.readText(QStringLiteral("jjm"));
        stored.awardNumber = static_cast<int>(row.readInt(QStringLiteral("jjh")));

        QStringList sets;
        QVariantList values;
        for (int k = 0; k < n; ++k) {
            const std::optional<double>& edit = edits.scores[static_cast<size_t>(k)];
            if (!edit)
                continue;
            // When read.scores is shorter than n, the missing entry counts as NULL. A stored
            // non-NULL value then stops the save as ChangedElsewhere.
            const std::optional<float> wasRead =
                static_cast<size_t>(k) < read.scores.size() ? read.scores[static_cast<size_t>(k)] : std::nullopt;
            if (stored.scores[static_cast<size_t>(k)] != wasRead)
                return CorrectionSave::ChangedElsewhere;
            sets << QStringLiteral("cj%1=?").arg(k + 1);
            // Values are appended in the same order as the SET terms, and the key values come
            // after them.
            values << *edit;
            stored.scores[static_cast<size_t>(k)] = static_cast<float>(*edit);
        }
        if (edits.rank) {
            if (stored.rank != read.rank)
                return CorrectionSave::ChangedElsewhere;
            sets << QStringLiteral("pm=?");
            values << *edits.rank;
            stored.rank = *edits.rank;
        }
        if (edits.awardName) {
            if (stored.awardName != read.awardName)
                return CorrectionSave::ChangedElsewhere;
            sets << QStringLiteral("jjm=?");
            values << *edits.awardName;
            stored.awardName = *edits.awardName;
        }
        if (edits.awardNumber) {
            if (stored.awardNumber != read.awardNumber)
                return CorrectionSave::ChangedElsewhere;
            sets << QStringLiteral("jjh=?");
            values << *edits.awardNumber;
            stored.awardNumber = *edits.awardNumber;
        }
        // With no changed cells nothing is written; stored holds the locked values and the outcome
        // is Saved.
        if (sets.isEmpty())
            return CorrectionSave::Saved;
        const db::SqlStatus st = connection->exec(
            QStringLiteral("UPDATE zvk_cjb SET %1 WHERE lbdm=? AND mxxm=? AND yhm=? AND sfzh=?")
                .arg(sets.join(QStringLiteral(", "))),
            values + where);
        if (!st.ok) {
            *error = st.error;
            return CorrectionSave::Failed;
        }
        return CorrectionSave::Saved;
    });
}

TeamCellEdits teamCellEdits(const TeamCells& read, const TeamCorrection& typed)
{
    TeamCellEdits edits;
    // Team cells are compared by value, with no shown text involved.
    if (typed.rankSum != read.rankSum)
        edits.rankSum = typed.rankSum;
    if (typed.teamRank != read.teamRank)
        edits.teamRank = typed.teamRank;
    if (typed.awardName != read.awardName)
        edits.awardName = typed.awardName;
    return edits;
}

TeamCorrectionResult saveTeamCorrection(db::Connection* connection, const QString& categoryCode,
                                        const QString& itemCode, const TeamKey& key, const TeamCells& read,
                                        const TeamCellEdits& edits)
{
    // A team is identified by unit account and group within the item.
    const QVariantList where{categoryCode, itemCode, key.unitAccount, key.group};
    return runCorrection<TeamCorrectionResult>(connection, [&](TeamCells& stored, db::DbError* error) {
        // ttmch<>0 picks out the member records, and the UPDATE below uses the same condition, so
        // the rows checked are the rows written.
        db::ResultSet rows = connection->query(
            QStringLiteral("SELECT ttmch, ttmc, ttjj FROM zvk_cjb WHERE lbdm=? AND mxxm=? AND yhm=? AND zb=? "
                           "AND ttmch<>0 FOR UPDATE"),
            where);
        if (!rows.isValid()) {
            *error = rows.error();
            return CorrectionSave::Failed;
        }
        if (rows.rowCount() == 0)
            return CorrectionSave::Gone;
        // A changed cell must hold what was read in every member record.
        for (rows.seekRow(0); !rows.atEnd(); rows.nextRow())
            if ((edits.rankSum && rows.readInt(QStringLiteral("ttmch")) != read.rankSum) ||
                (edits.teamRank && rows.readInt(QStringLiteral("ttmc")) != read.teamRank) ||
                (edits.awardName && rows.readText(QStringLiteral("ttjj")) != read.awardName))
                return CorrectionSave::ChangedElsewhere;
        rows.seekRow(0);
        // An unedited cell takes the first member's value, since only edited cells are checked
        // across all members.
        stored.rankSum = static_cast<int>(edits.rankSum.value_or(rows.readInt(QStringLiteral("ttmch"))));
        stored.teamRank = static_cast<int>(edits.teamRank.value_or(rows.readInt(QStringLiteral("ttmc"))));
        stored.awardName = edits.awardName.value_or(rows.readText(QStringLiteral("ttjj")));

        QStringList sets;
        QVariantList values;
        if (edits.rankSum) {
            sets << QStringLiteral("ttmch=?");
            values << *edits.rankSum;
        }
        if (edits.teamRank) {
            sets << QStringLiteral("ttmc=?");
            values << *edits.teamRank;
        }
        if (edits.awardName) {
            sets << QStringLiteral("ttjj=?");
            values << *edits.awardName;
        }
        // Nothing changed, so the save counts as Saved without a statement.
        if (sets.isEmpty())
            return CorrectionSave::Saved;
        const db::SqlStatus st = connection->exec(
            QStringLiteral("UPDATE zvk_cjb SET %1 WHERE lbdm=? AND mxxm=? AND yhm=? AND zb=? AND ttmch<>0")
                .arg(sets.join(QStringLiteral(", "))),
            values + where);
        if (!st.ok) {
            *error = st.error;
            return CorrectionSave::Failed;
        }
        return CorrectionSave::Saved;
    });
}

}  // namespace results
