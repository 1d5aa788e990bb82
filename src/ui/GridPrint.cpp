#include "ui/GridPrint.h"

#include "ui/CellGrid.h"

#include <QHeaderView>

namespace ui {

namespace {
constexpr int kPrintableWidth = 1800;  // 0.1 mm across a portrait page within its margins
constexpr double kMillimetresPerPixel = 2.6;  // in 0.1 mm
constexpr int kTitleFontSize = 42;            // 12 pt in 0.1 mm
}  // namespace

PrintDataSource gridPrintLayout(const CellGrid& grid, const QString& title)
{
    QList<int> columns;
    int pixels = 0;
    for (int c = 0; c < grid.gridColumns(); ++c)
        if (!grid.isColumnHidden(c) && grid.columnWidth(c) > 0) {
            columns << c;
            pixels += grid.columnWidth(c);
        }
    PrintDataSource s;
    beginPrintLayout();
    PageSettings settings = getPageSettings(s);
    settings.setNumber(PageSettings::kOrientation, 0);
    for (int m = PageSettings::kMarginTop; m <= PageSettings::kMarginLeft; ++m)
        settings.setNumber(m, 100);
    settings.setNumber(PageSettings::kRowsPerPage, 0);
    setPageSettings(s, settings);
    clearPrintData(s, 0, 0);
    const int rows = grid.gridRows() + 1;
    const int count = static_cast<int>(columns.size());
    if (count == 0)
        return s;
    setPrintRows(s, rows);
    setPrintColumns(s, 1, count);
    const double scale = std::min(kMillimetresPerPixel, double(kPrintableWidth) / std::max(1, pixels));
    for (int i = 0; i < count; ++i)
        setPrintColumnWidth(s, i + 1, 1, std::max(1, int(grid.columnWidth(columns.at(i)) * scale)));
    mergePrintCells(s, 1, 1, 1, count);
    setPrintCellText(s, 1, 1, title);
    setPrintFontName(s, 1, 1, 1, count, QStringLiteral("黑体"));
    setPrintFontSize(s, 1, 1, 1, count, kTitleFontSize);
    setPrintAlignment(s, 1, 1, 1, count, print_align::Centred);
    setPrintRowHeight(s, 1, 1, 90);
    setPrintRowHeight(s, 2, rows - 1, 60);
    for (int r = 0; r < grid.gridRows(); ++r)
        for (int i = 0; i < count; ++i)
            setPrintCellText(s, r + 2, i + 1, grid.cellText(r, columns.at(i)));
    setPrintAlignment(s, 2, 1, 1, count, print_align::Centred);
    setPrintBorders(s, 2, 1, rows - 1, count, print_border::All);
    return s;
}

void printGrid(const CellGrid& grid, const QString& title, QWidget* parent)
{
    printTable(gridPrintLayout(grid, title), parent, title);
}

}  // namespace ui
