#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "results/ResultEdits.h"

// Saving the hand corrections of an individual and of a team result. A
// correction writes only the cells the user changed, each only while the
// record still holds the value the dialog read there: a ranking or team run,
// or another dialog, that changed other cells in between keeps its values,
// and one that changed a corrected cell stops the whole save.
namespace results {

enum class CorrectionSave {
    Saved,
    Gone,              // no such record (team) any more; nothing written
    ChangedElsewhere,  // a changed cell no longer holds what was read; nothing written
    Failed,            // a statement failed; nothing written
};

// The cells of one score record as the dialog read them, or as stored.
struct ScoreCells {
    std::vector<std::optional<float>> scores;  // cj1.. (nothing for NULL)
    int rank = 0;                              // pm
    QString awardName;                         // jjm
    int awardNumber = 0;                       // jjh
};

// The cells the user changed, with their new values; nothing: left as stored.
struct ScoreCellEdits {
    std::vector<std::optional<double>> scores;
    std::optional<int> rank;
    std::optional<QString> awardName;
    std::optional<int> awardNumber;
};

// The changed cells: a score whose text differs from the one shown (the shown
// text holds only six digits of the stored value), the other cells whose
// value differs from the one read.
ScoreCellEdits scoreCellEdits(const ScoreCells& read, const QStringList& shownScores,
                              const QStringList& typedScores, const ScoreCorrection& typed);

struct ScoreCorrectionResult {
    CorrectionSave outcome = CorrectionSave::Failed;
    db::DbError error;
    ScoreCells stored;  // Saved: the record's cells after the save
};
ScoreCorrectionResult saveScoreCorrection(db::Connection* connection, const QString& categoryCode,
                                          const QString& itemCode, const RecordKey& key, const ScoreCells& read,
                                          const ScoreCellEdits& edits);

// The team's cells as read, or as stored.
struct TeamCells {
    int rankSum = 0;   // ttmch
    int teamRank = 0;  // ttmc
    QString awardName;  // ttjj
};
struct TeamCellEdits {
    std::optional<int> rankSum;
    std::optional<int> teamRank;
    std::optional<QString> awardName;
};
TeamCellEdits teamCellEdits(const TeamCells& read, const TeamCorrection& typed);

struct TeamCorrectionResult {
    CorrectionSave outcome = CorrectionSave::Failed;
    db::DbError error;
    TeamCells stored;  // Saved: the team's cells after the save
};
// Every member record (ttmch <> 0) of the team; a changed cell must hold the
// value read in each of them.
TeamCorrectionResult saveTeamCorrection(db::Connection* connection, const QString& categoryCode,
                                        const QString& itemCode, const TeamKey& key, const TeamCells& read,
                                        const TeamCellEdits& edits);

}  // namespace results
