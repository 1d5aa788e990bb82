#pragma once
#include <QString>

#include "ui/PrintTable.h"

class QWidget;

namespace ui {

class CellGrid;

// A cell grid printed as it is shown: a title line above the grid's title
// row and rows, each shown column at its width (pixels taken as 0.3 mm, so that
// a grid as wide as a window fits a landscape page), hidden and zero-wide columns
// left out, every cell framed. The title is set in fontName at fontSize
// points; a table that is wider than a portrait page turns the page.
void layOutGridPrint(PrintDataSource& source, const CellGrid& grid, const QString& title,
                     const QString& fontName, int fontSize);
// The grid laid out as above with its title in "黑体" 12 pt, then printed
// through the print preview.
void printGrid(const CellGrid& grid, const QString& title, QWidget* parent);

}  // namespace ui
