#pragma once
#include <QString>

#include "ui/PrintTable.h"

class QWidget;

namespace ui {

class CellGrid;

// A cell grid printed as it is shown: a title line in "黑体" 12 pt over the
// columns, then every row of the grid (its title row first) in the grid's
// visible columns, widths in proportion to the grid's and scaled to fit the
// page, with all lines. Hidden columns are left out.
PrintDataSource gridPrintLayout(const CellGrid& grid, const QString& title);
void printGrid(const CellGrid& grid, const QString& title, QWidget* parent);

}  // namespace ui
