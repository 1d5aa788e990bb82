#pragma once
#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

#include "results/CorrectionSave.h"
#include "results/ResultEdits.h"

class QPushButton;
namespace ui {
class CellGrid;
}

namespace results {

// Hand correction of one athlete's raw scores, rank and award in the
// current item. Opened for the record of a grid row, or for none.
class ScoreCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    ScoreCorrectionDialog(const QString& categoryCode, const QString& itemCode,
                          std::optional<results::RecordKey> record, QWidget* parent = nullptr);

    ui::CellGrid* grid() const { return grid_; }

    // After a saved correction: the texts to show in the result grid.
    QStringList savedScores() const { return savedScores_; }
    QString savedRank() const { return savedRank_; }
    QString savedAward() const { return savedAward_; }

private:
    void fillScoreCorrectionGrid();
    void onScoreCorrectionSaveClicked();

    QString categoryCode_;
    QString itemCode_;
    std::optional<results::RecordKey> record_;
    int scoreCount_ = 0;  // cj1..cjN of the item; 0 when it cannot be read
    QStringList scoreTitles_;
    bool recordShown_ = false;
    ui::CellGrid* grid_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // The cells as read, and the scores as shown: only a cell the user
    // changed is saved, and only over the value read.
    results::ScoreCells readCells_;
    QStringList shownScores_;
    QStringList savedScores_;
    QString savedRank_;
    QString savedAward_;
};

}  // namespace results
