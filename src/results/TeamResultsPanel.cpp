/*
 * Shows the records read for the chosen category, item and group in a grid and remembers which
 * filters they were read with. fillTeamResultsGrid rebuilds the columns and refills the rows from
 * queryTeamRows, and holdsTeamsOf compares the context's current filters with those of the last
 * successful read. Each row is tied to its team by the hidden account and group-code cells, which
 * teamAt, schoolOf and showCorrection read back from the grid, so corrections are shown in place
 * without a new read. A double-click stores the chosen data row, or 0, in the shared context
 * before emitting rowDoubleClicked.
 */
#include "results/TeamResultsPanel.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "results/IndividualGridLayout.h"
#include "ui/CellGrid.h"

#include <QVBoxLayout>

namespace results {

TeamResultsPanel::TeamResultsPanel(results::ResultsPageContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("成绩统计__高级表格2"));
    box->addWidget(grid_);
    // A double-click opens the correction dialog; typing still edits a cell.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    layOutColumns();
    connect(grid_, &ui::CellGrid::gridCellDoubleClicked, this, [this](int row, int) {
        // Row 0 is the title row; a click on it, or past the last data row, is stored and
        // signalled as 0, meaning no team.
        context_.selectedTeamRow = row > 0 && row <= dataRowCount() ? row : 0;
        emit rowDoubleClicked(context_.selectedTeamRow);
    });
}

void TeamResultsPanel::layOutColumns()
{
    // The grid is cut back to its title row first, so each layout starts from row 0 only.
    grid_->setGridRows(1);
    grid_->clearGrid();
    grid_->setGridColumns(ColumnCount);
    grid_->setColumn(EntryNumber, QStringLiteral("参赛编号"), 150);
    grid_->setColumn(Name, QStringLiteral("姓名"), 60);
    grid_->setColumn(Sex, QStringLiteral("性别"), 35);
    grid_->setColumn(School, QStringLiteral("单位"), 180);
    grid_->setColumn(Group, QStringLiteral("组别"), 40);
    grid_->setColumn(Rank, QStringLiteral("名次"), 40);
    grid_->setColumn(RankSum, QStringLiteral("名次和"), 70);
    grid_->setColumn(TeamRank, QStringLiteral("团体名次"), 70);
    grid_->setColumn(TeamAward, QStringLiteral("团体奖级"), 70);
    // teamAt reads this cell and the group code back to find a row's team.
    grid_->setColumn(UnitAccount, QStringLiteral("用户名"), 0);
    // The group's code, so that a unit's teams in two groups stay apart.
    grid_->setColumn(GroupCode, QStringLiteral("组别码"), 0);
    for (int c = 0; c < ColumnCount; ++c)
        grid_->setCellAlignment(0, c, Qt::AlignCenter);
}

QVariantList TeamResultsPanel::selectionOf(const results::ResultsPageContext& context)
{
    QVariantList selection;
    // Each filter adds its condition and its bound values, so two selections match only when both
    // the SQL text and the values agree.
    for (const FilterSlot* slot : {&context.categoryClause, &context.itemClause, &context.groupClause})
        selection << slot->condition << QVariant(slot->values);
    return selection;
}

bool TeamResultsPanel::holdsTeamsOf(const results::ResultsPageContext& context) const
{
    // False before any successful read, and after clearRows or a failed read, because filledFor_
    // is then empty.
    return filledFor_ && *filledFor_ == selectionOf(context);
}

bool TeamResultsPanel::fillTeamResultsGrid(db::DbError* error)
{
    // Signals stay blocked until the blocker leaves scope, and painting is off until updates are
    // enabled again at the end.
    const QSignalBlocker quiet(grid_);
    grid_->setUpdatesEnabled(false);
    layOutColumns();
    db::ResultSet rows = results::queryTeamRows(app::loginConnection(), context_);
    // Only a successful read records its filters; a failed one clears them, so holdsTeamsOf then
    // answers false.
    if (rows.isValid())
        filledFor_ = selectionOf(context_);
    else
        filledFor_.reset();
    if (!rows.isValid() && error)
        *error = rows.error();
    // On failure n is 0 and the grid keeps only its title row.
    const int n = rows.isValid() ? rows.rowCount() : 0;
    grid_->setGridRows(n + 1);
    // Data row i shows result row i-1, since grid row 0 holds the titles.
    for (int i = 1; i <= n; ++i) {
        rows.seekRow(i - 1);
        // The visible group cell shows the name or number, while the hidden cell keeps the number
        // as read, for teamAt.
        const int group = static_cast<int>(rows.readInt(QStringLiteral("zb")));
        grid_->setCellText(i, EntryNumber, rows.readText(QStringLiteral("sfzh")));
        grid_->setCellText(i, Name, rows.readText(QStringLiteral("xsxm")));
        grid_->setCellText(i, Sex, rows.readText(QStringLiteral("xb")));
        grid_->setCellText(i, School, rows.readText(QStringLiteral("xx")));
        grid_->setCellText(i, Group, db::groupNameOrNumber(group));
        grid_->setCellText(i, Rank, QString::number(rows.readInt(QStringLiteral("pm"))));
        grid_->setCellText(i, RankSum, QString::number(rows.readInt(QStringLiteral("ttmch"))));
        grid_->setCellText(i, TeamRank, QString::number(rows.readInt(QStringLiteral("ttmc"))));
        grid_->setCellText(i, TeamAward, rows.readText(QStringLiteral("ttjj")));
        grid_->setCellText(i, UnitAccount, rows.readText(QStringLiteral("yhm")));
        grid_->setCellText(i, GroupCode, QString::number(group));
        // Only the columns from Group on are centred; the text columns before it keep the default
        // alignment.
        for (int c = Group; c < ColumnCount; ++c)
            grid_->setCellAlignment(i, c, Qt::AlignCenter);
    }
    grid_->setUpdatesEnabled(true);
    return rows.isValid();
}

void TeamResultsPanel::clearRows()
{
    const QSignalBlocker quiet(grid_);
    // Filters are forgotten too, so the next holdsTeamsOf check answers false and the grid is
    // refilled.
    grid_->setGridRows(1);
    filledFor_.reset();
}

// Never below 0, even if the grid has no rows at all.
int TeamResultsPanel::dataRowCount() const { return std::max(0, grid_->gridRows() - 1); }

std::optional<results::TeamKey> TeamResultsPanel::teamAt(int row) const
{
    if (row < 1 || row > dataRowCount())
        return std::nullopt;
    // The group cell is parsed with toInt, so an empty cell gives group 0.
    return results::TeamKey{grid_->cellText(row, UnitAccount), grid_->cellText(row, GroupCode).toInt()};
}

QString TeamResultsPanel::schoolOf(const results::TeamKey& team) const
{
    // The first row of the team gives the school; no matching row gives an empty string.
    for (int i = 1; i <= dataRowCount(); ++i)
        if (teamAt(i)->unitAccount == team.unitAccount && teamAt(i)->group == team.group)
            return grid_->cellText(i, School);
    return QString();
}

void TeamResultsPanel::showCorrection(const results::TeamKey& team, const QString& rankSum, const QString& teamRank,
                                      const QString& award)
{
    // Each member's row shows its team's values, so every row of the team is rewritten with the
    // texts given, without a new read.
    for (int i = 1; i <= dataRowCount(); ++i) {
        const results::TeamKey k = *teamAt(i);
        if (k.unitAccount != team.unitAccount || k.group != team.group)
            continue;
        grid_->setCellText(i, RankSum, rankSum);
        grid_->setCellText(i, TeamRank, teamRank);
        grid_->setCellText(i, TeamAward, award);
    }
}

}  // namespace results
