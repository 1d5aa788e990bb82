/*
 * Turns a cell grid into a print table. It collects the shown columns, picks the page orientation
 * from their total width, then fills one title row across all columns and one framed row per grid
 * row. printGrid lays out a fresh data source with a fixed title font and hands it to printTable.
 */
#include "ui/GridPrint.h"

#include "ui/CellGrid.h"

#include <algorithm>

namespace ui {

namespace {
// Pixels to the printable table's 0.1 mm.
constexpr int kPixel = 3;
constexpr int kTitleHeight = 120;
constexpr int kPrintedRowHeight = 70;
constexpr int kCellFont = 30;
// Points to 0.1 mm for a line of text (1 pt = 0.3528 mm; a line about 1.2 em).
int lineHeightOf(int points) { return points * 42 / 10; }
// The printable width of a portrait A4 page with the default margins.
constexpr int kPortraitWidth = 2100 - 2 * 230;
}  // namespace

void layOutGridPrint(PrintDataSource& source, const CellGrid& grid, const QString& title,
                     const QString& fontName, int fontSize)
{
    // Only shown columns of positive width are printed, and columns maps printed column i+1 to its
    // grid column. For example, 600 px of columns makes 1800 (0.1 mm), more than the 1640 of a
    // portrait page, so the page turns to landscape.
    QList<int> columns;
    int width = 0;
    for (int c = 0; c < grid.gridColumns(); ++c) {
        if (grid.isColumnHidden(c) || grid.columnWidth(c) <= 0)
            continue;
        columns << c;
        width += grid.columnWidth(c) * kPixel;
    }
    const int gridRows = grid.gridRows();

    beginPrintLayout();
    PageSettings settings = getPageSettings(source);
    settings.setNumber(PageSettings::kOrientation, width > kPortraitWidth ? 1 : 0);
    settings.setNumber(PageSettings::kRowsPerPage, 0);
    setPageSettings(source, settings);
    // The page settings are written before the empty-columns return, so a table with no columns
    // still keeps its orientation and row flow.
    clearPrintData(source, 0, 0);
    if (columns.isEmpty())
        return;
    // Printed row 1 is the title, and grid row r goes to printed row r+2.
    setPrintRows(source, gridRows + 1);
    setPrintColumns(source, 1, columns.size());
    for (int i = 0; i < columns.size(); ++i)
        setPrintColumnWidth(source, i + 1, 1, grid.columnWidth(columns.at(i)) * kPixel);

    setPrintCellText(source, 1, 1, title);
    mergePrintCells(source, 1, 1, 1, columns.size());
    // At 12 pt the font takes 50 (12*42/10), so the row keeps the 120 minimum; only above 24 pt
    // does the line plus 20 set the height.
    setPrintRowHeight(source, 1, 1, std::max(kTitleHeight, lineHeightOf(fontSize) + 20));
    setPrintFontName(source, 1, 1, 1, columns.size(), fontName);
    setPrintFontSize(source, 1, 1, 1, columns.size(), lineHeightOf(fontSize));
    setPrintBold(source, 1, 1, 1, columns.size(), 1);
    setPrintAlignment(source, 1, 1, 1, columns.size(), print_align::Centred);

    for (int r = 0; r < gridRows; ++r) {
        const int row = r + 2;
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            setPrintCellText(source, row, i + 1, grid.cellText(r, c));
        }
    }
    if (gridRows > 0) {
        setPrintRowHeight(source, 2, gridRows, kPrintedRowHeight);
        setPrintFontName(source, 2, 1, gridRows, columns.size(), fontName);
        setPrintFontSize(source, 2, 1, gridRows, columns.size(), kCellFont);
        setPrintAlignment(source, 2, 1, gridRows, columns.size(), print_align::Centred);
        setPrintBorders(source, 2, 1, gridRows, columns.size(), print_border::All);
        // The grid's first row is its title row, and it is printed bold.
        if (grid.hasTitleRow())
            setPrintBold(source, 2, 1, 1, columns.size(), 1);
    }
}

void printGrid(const CellGrid& grid, const QString& title, QWidget* parent)
{
    PrintDataSource source;
    layOutGridPrint(source, grid, title, QStringLiteral("黑体"), 12);
    printTable(source, parent, title);
}

}  // namespace ui
