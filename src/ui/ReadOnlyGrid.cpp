#include "ui/ReadOnlyGrid.h"

#include <QHeaderView>

namespace ui {

ReadOnlyGrid::ReadOnlyGrid(QWidget* parent) : QTableView(parent), model_(new TextTableModel(this))
{
    setModel(model_);
    // The look of a CellGrid: no row numbers, rows of 22 pixels, one cell chosen at a time.
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(22);
    // Every row keeps the default height: nothing is measured row by row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
}

void ReadOnlyGrid::setColumns(const QStringList& titles, const QList<int>& widths)
{
    model_->setTitles(titles);
    for (int c = 0; c < titles.size(); ++c) {
        const int width = widths.value(c);
        setColumnWidth(c, width);
        setColumnHidden(c, width == 0);
    }
}

void ReadOnlyGrid::setRows(TextRows rows) { model_->setRows(std::move(rows)); }

void ReadOnlyGrid::clearRows() { model_->clearRows(); }

void ReadOnlyGrid::setRowBackground(int row, const QColor& colour) { model_->setRowBackground(row - 1, colour); }

QString ReadOnlyGrid::cellText(int row, int column) const
{
    if (row == 0)
        return model_->titles().value(column);
    return model_->text(row - 1, column);
}

QColor ReadOnlyGrid::cellBackground(int row, int) const { return row > 0 ? model_->rowBackground(row - 1) : QColor(); }

int ReadOnlyGrid::currentGridRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

}  // namespace ui
