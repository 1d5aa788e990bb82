/*
 * Builds a fixed-size dialog around a five-column cell grid and fills it once, when constructed,
 * from readScoreProgress for the given category and host unit. Data rows start at grid row 1, so
 * the grid always holds one row more than the progress rows read. Each row shows the school,
 * athletes, entries, records and missing count, and the missing column is coloured by whether
 * anything is still missing.
 */
#include "scoring/ScoreEntryProgressWindow.h"

#include "app/Session.h"
#include "scoring/ScoreProgress.h"
#include "ui/CellGrid.h"

namespace scoring {

ScoreEntryProgressWindow::ScoreEntryProgressWindow(const QString& categoryCode, const QString& categoryName,
                                                   const QString& hostUnit, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScoreEntryProgressWindow"));
    setFixedSize(618, 376);
    setWindowTitle(categoryName + QStringLiteral("——成绩录入情况！"));
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    grid_->setGeometry(6, 8, 600, 336);
    grid_->setFixedColumns(5);
    grid_->setColumn(0, QStringLiteral("单位"), 300);
    grid_->setColumn(1, QStringLiteral("参赛人数"), 70);
    grid_->setColumn(2, QStringLiteral("参赛人项"), 70);
    grid_->setColumn(3, QStringLiteral("已录成绩数"), 70);
    grid_->setColumn(4, QStringLiteral("未录入数"), 70);
    // One row before any data is read, so a failed read leaves the grid at exactly this size.
    grid_->setGridRows(1);
    fillProgressGrid(categoryCode, hostUnit);
}

void ScoreEntryProgressWindow::fillProgressGrid(const QString& categoryCode, const QString& hostUnit)
{
    const auto rows = scoring::readScoreProgress(app::loginConnection(), categoryCode, hostUnit);
    // A failed query leaves the dialog open with its single row and reports nothing.
    if (!rows)
        return;
    // One extra row because data starts at row 1: three schools give four grid rows, rows 1 to 3
    // filled.
    grid_->setGridRows(static_cast<int>(rows->size()) + 1);
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const scoring::ProgressRow& p = (*rows)[static_cast<size_t>(i)];
        const int row = i + 1;
        grid_->setCellText(row, 0, p.school);
        grid_->setCellText(row, 1, QString::number(p.athletes));
        grid_->setCellText(row, 2, QString::number(p.entries));
        grid_->setCellText(row, 3, QString::number(p.records));
        grid_->setCellText(row, 4, QString::number(p.missing()));
        // missing() is entries minus records: 12 entries with 9 records shows 3 in red; 0, or a
        // negative count when records exceed entries, shows black.
        grid_->setCellForeground(row, 4, p.missing() > 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
}

}  // namespace scoring
