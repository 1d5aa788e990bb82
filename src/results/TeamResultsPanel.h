#pragma once
#include <QWidget>
#include <optional>

#include "results/ResultEdits.h"
#include "results/ResultsPageContext.h"

namespace ui {
class CellGrid;
}

namespace results {

// Sub page 团体成绩: the members of the complete teams of the chosen item.
class TeamResultsPanel : public QWidget {
    Q_OBJECT
public:
    // Columns of the grid; the last two are hidden.
    enum Column {
        EntryNumber, Name, Sex, School, Group, Rank, RankSum, TeamRank, TeamAward, UnitAccount, GroupCode,
        ColumnCount
    };

    TeamResultsPanel(results::ResultsPageContext& context, QWidget* parent = nullptr);

    ui::CellGrid* grid() const { return grid_; }

    // False when the rows could not be read (error tells why): the grid then
    // holds its title row only.
    bool fillTeamResultsGrid(db::DbError* error = nullptr);
    // Only the title row is left.
    void clearRows();
    // The grid holds the teams last read for the category, item and group
    // that context now names (rows may have been corrected in place since).
    bool holdsTeamsOf(const results::ResultsPageContext& context) const;

    int dataRowCount() const;
    // The team a data row belongs to; nothing for row 0 or past the grid.
    std::optional<results::TeamKey> teamAt(int row) const;
    // The school shown for the team (first row of it).
    QString schoolOf(const results::TeamKey& team) const;
    // Writes corrected team values into every row of that team.
    void showCorrection(const results::TeamKey& team, const QString& rankSum, const QString& teamRank,
                        const QString& award);

signals:
    void rowDoubleClicked(int row);

private:
    void layOutColumns();

    // The category, item and group filters the grid is read by.
    static QVariantList selectionOf(const results::ResultsPageContext& context);

    results::ResultsPageContext& context_;
    ui::CellGrid* grid_ = nullptr;
    // The filters of the last successful read; nothing while the grid holds none.
    std::optional<QVariantList> filledFor_;
};

}  // namespace results
