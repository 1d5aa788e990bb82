#pragma once
#include <QDialog>
#include <optional>

#include "results/CorrectionSave.h"
#include "results/ResultEdits.h"

class QPushButton;
namespace ui {
class CellGrid;
}

namespace results {

// Hand correction of one unit's team in one group of the current item: its
// rank sum, team rank and team award.
class TeamScoreCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    TeamScoreCorrectionDialog(const QString& categoryCode, const QString& itemCode,
                              std::optional<results::TeamKey> team, QWidget* parent = nullptr);

    ui::CellGrid* grid() const { return grid_; }

    // After a saved correction: the texts to show in the team grid.
    QString savedRankSum() const { return savedRankSum_; }
    QString savedTeamRank() const { return savedTeamRank_; }
    QString savedAward() const { return savedAward_; }

private:
    // The grid's columns.
    enum Column { School, Group, RankSum, TeamRank, TeamAward, UnitAccount, ColumnCount };

    // Reads the team into the data row.
    void fillTeamRow();
    void onTeamScoreCorrectionSaveClicked();

    QString categoryCode_;
    QString itemCode_;
    std::optional<results::TeamKey> team_;
    bool teamRead_ = false;  // the data row holds the team as read
    // The cells as read: only a cell the user changed is saved, and only
    // over the value read.
    results::TeamCells readCells_;
    ui::CellGrid* grid_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString savedRankSum_;
    QString savedTeamRank_;
    QString savedAward_;
};

}  // namespace results
