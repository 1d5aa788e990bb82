/*
 * Fills a CellGrid with a summary: setupSummaryGrid must run first to lay out title row 0 and the
 * ten columns, then fillSummaryGrid writes the form rows and the total row below it.
 */
#include "admin/OwnUnitSummaryGrid.h"

#include "ui/CellGrid.h"

namespace admin::ownunit {

void setupSummaryGrid(ui::CellGrid* grid)
{
    grid->setGridRows(1);
    const QList<SummaryColumn>& columns = summaryColumns();
    grid->setGridColumns(static_cast<int>(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        grid->setColumn(c, columns.at(c).title, columns.at(c).width);
}

void fillSummaryGrid(ui::CellGrid* grid, const std::optional<std::vector<SummaryRow>>& rows)
{
    if (!rows)
        return;
    const QList<QStringList> texts = summaryGridRows(*rows);
    // One grid row per text row plus the title row; two forms give three texts with the total, so
    // four grid rows.
    grid->setGridRows(static_cast<int>(texts.size()) + 1);
    for (int r = 0; r < texts.size(); ++r)
        for (int c = 0; c < texts.at(r).size(); ++c)
            grid->setCellText(r + 1, c, texts.at(r).at(c));
}

}  // namespace admin::ownunit
