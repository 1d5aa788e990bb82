/*
 * Shows one item's individual score records in a CellGrid whose row 0 holds the titles and rows
 * 1..n the records, and shares the selected row, the score counts and the mask flag with the page
 * through ResultsPageContext. fillIndividualResultsGrid reads the item's column layout, rebuilds
 * the columns through layOutColumns, then fills one row per record from the filtered query;
 * clearRows and removeDeletedRow trim rows afterwards. The selection and double-click handlers
 * keep context_.selectedRow at 0 unless a data row is chosen, and recordAt turns a row back into a
 * record key.
 */
#include "results/IndividualResultsPanel.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "db/FloatText.h"
#include "results/ScoreText.h"
#include "ui/CellGrid.h"

#include <QVBoxLayout>

namespace results {

namespace {
const QColor kCompositeColour(128, 224, 0);
// Score columns follow these six, so raw score i (from 1) sits at column 5+i and composites come
// after all raw ones; with 3 raw scores, composite 1 lands at 6+3+1-1 = 9.
constexpr int kLeadingColumns = 6;  // 序号 .. 组别
}  // namespace

IndividualResultsPanel::IndividualResultsPanel(results::ResultsPageContext& context, QWidget* parent)
    : QWidget(parent), context_(context), layout_(results::missingItemLayout())
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("成绩统计__高级表格1"));
    box->addWidget(grid_);
    // A double-click opens the correction dialog; typing still edits a cell.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid_->setFrozenColumns(4);
    layOutColumns();
    connect(grid_, &QTableWidget::currentCellChanged, this,
            &IndividualResultsPanel::onIndividualResultsGridRowSelected);
    connect(grid_, &ui::CellGrid::gridCellDoubleClicked, this, [this](int row, int) {
        // Row 0 is the title row, so a double-click there, or outside the data rows, stores and
        // emits 0.
        context_.selectedRow = row > 0 && row <= dataRowCount() ? row : 0;
        emit rowDoubleClicked(context_.selectedRow);
    });
}

void IndividualResultsPanel::layOutColumns()
{
    // The grid is cut to the title row before clearing and resizing, so only row 0 gets titles;
    // the account column is given width 0.
    grid_->setGridRows(1);
    grid_->clearGrid();
    grid_->setGridColumns(layout_.columnCount());
    grid_->setColumn(0, QStringLiteral("序号"), 40);
    grid_->setColumn(1, QStringLiteral("参赛编号"), 100);
    grid_->setColumn(2, QStringLiteral("姓名"), 60);
    grid_->setColumn(3, QStringLiteral("性别"), 35);
    grid_->setColumn(4, QStringLiteral("单位"), 180);
    grid_->setColumn(5, QStringLiteral("组别"), 40);
    for (int i = 0; i < layout_.scoreTitles.size(); ++i)
        grid_->setColumn(kLeadingColumns + i, layout_.scoreTitles.at(i), 55);
    grid_->setColumn(layout_.rankColumn(), QStringLiteral("名次"), 40);
    grid_->setColumn(layout_.awardColumn(), QStringLiteral("奖级"), 70);
    grid_->setColumn(layout_.accountColumn(), QStringLiteral("用户名"), 0);
    for (int c = 0; c < layout_.columnCount(); ++c)
        grid_->setCellAlignment(0, c, Qt::AlignCenter);
}

void IndividualResultsPanel::fillIndividualResultsGrid(const QString& categoryCode, const QString& itemCode)
{
    db::Connection* connection = app::loginConnection();
    // The layout is read first because its counts decide the columns and which cj columns are read
    // below; the context gets the same counts so the rest of the page matches the grid.
    layout_ = results::readIndividualGridLayout(connection, categoryCode, itemCode);
    context_.rawScoreCount = layout_.rawScores;
    context_.compositeScoreCount = layout_.composites;
    context_.maskEntryNumbers = layout_.maskFlag;
    context_.selectedRow = 0;

    // Signals stay blocked while filling so currentCellChanged cannot overwrite the selectedRow
    // reset above; the blocker lifts on return.
    grid_->setUpdatesEnabled(false);
    const QSignalBlocker quiet(grid_);
    layOutColumns();
    db::ResultSet rows = results::queryIndividualRows(connection, layout_, context_);
    // A failed query leaves only the title row rather than reporting an error.
    const int n = rows.isValid() ? rows.rowCount() : 0;
    grid_->setGridRows(n + 1);
    const int composites = layout_.compositesRead();
    // Grid row j shows result row j-1, and column 0 numbers the rows from 1.
    for (int j = 1; j <= n; ++j) {
        rows.seekRow(j - 1);
        grid_->setCellText(j, 0, QString::number(j));
        grid_->setCellText(j, 1, rows.readText(QStringLiteral("sfzh")));
        grid_->setCellText(j, 2, rows.readText(QStringLiteral("xsxm")));
        grid_->setCellText(j, 3, rows.readText(QStringLiteral("xb")));
        grid_->setCellText(j, 4, rows.readText(QStringLiteral("xx")));
        grid_->setCellText(j, 5, db::groupNameOrNumber(static_cast<int>(rows.readInt(QStringLiteral("zb")))));
        bool entered = false;
        for (int i = 1; i <= layout_.rawScores; ++i) {
            const std::optional<float> v = results::readScore(rows, QStringLiteral("cj%1").arg(i));
            grid_->setCellText(j, kLeadingColumns + i - 1, db::floatText(v));
            // A score counts as entered when present and not below -0.0000001, so 0 locks the row
            // while an empty cell or -1 leaves it editable.
            entered = entered || (v && *v >= -0.0000001f);
        }
        // Rows with an entered score are locked; corrections go through the dialog.
        for (int i = 1; entered && i <= layout_.rawScores; ++i)
            grid_->setCellLocked(j, kLeadingColumns + i - 1, true);
        // Composite i is read from cj(10+i), i.e. cj11 onward, and shaded with kCompositeColour.
        for (int i = 1; i <= composites; ++i) {
            const int column = kLeadingColumns + layout_.rawScores + i - 1;
            grid_->setCellText(j, column, db::floatText(results::readScore(rows, QStringLiteral("cj%1").arg(10 + i))));
            grid_->setCellBackground(j, column, kCompositeColour);
        }
        grid_->setCellText(j, layout_.rankColumn(), QString::number(rows.readInt(QStringLiteral("pm"))));
        grid_->setCellText(j, layout_.awardColumn(), rows.readText(QStringLiteral("jjm")));
        grid_->setCellText(j, layout_.accountColumn(), rows.readText(QStringLiteral("yhm")));
        // The account cell is locked on every row so typing cannot change the unit account shown.
        grid_->setCellLocked(j, layout_.accountColumn(), true);
    }
    grid_->setUpdatesEnabled(true);
}

void IndividualResultsPanel::clearRows()
{
    const QSignalBlocker quiet(grid_);
    grid_->setGridRows(1);
    context_.selectedRow = 0;
}

// Rows less the title row, never below 0.
int IndividualResultsPanel::dataRowCount() const { return std::max(0, grid_->gridRows() - 1); }

std::optional<results::RecordKey> IndividualResultsPanel::recordAt(int row) const
{
    if (row < 1 || row > dataRowCount())
        return std::nullopt;
    // The key pairs the last column's text with the entry number in column 1, read from the cells
    // as they stand.
    return results::RecordKey{grid_->cellText(row, grid_->gridColumns() - 1), grid_->cellText(row, 1)};
}

void IndividualResultsPanel::removeDeletedRow(int row)
{
    const QSignalBlocker quiet(grid_);
    // Blocked signals keep the removal and reselection from firing currentCellChanged; selectedRow
    // is set by hand below. Removing row 2 of 4 leaves rows numbered 1 to 3 with row 1 selected.
    grid_->removeGridRow(row);
    for (int j = 1; j <= dataRowCount(); ++j)
        grid_->setCellText(j, 0, QString::number(j));
    const int above = row - 1;
    if (above >= 1) {
        grid_->setCurrentGridCell(above, 0);
        context_.selectedRow = above;
    } else {
        // No data row above (the first one was removed), so the current cell and selection are
        // cleared and selectedRow returns to 0.
        grid_->setCurrentCell(-1, -1);
        grid_->clearSelection();
        context_.selectedRow = 0;
    }
}

void IndividualResultsPanel::onIndividualResultsGridRowSelected()
{
    // The current row may be the title row or out of range; both map to 0.
    const int row = grid_->currentGridRow();
    context_.selectedRow = row > 0 && row <= dataRowCount() ? row : 0;
}

}  // namespace results
