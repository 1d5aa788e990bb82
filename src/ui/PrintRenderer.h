#pragma once
#include "ui/PrintTable.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QSizeF>

class QPainter;
class QPrinter;

// Draws a laid-out printable table on paper (A4). Lengths are 0.1 mm; a table
// wider than the printable width is scaled down to fit it, and so is a
// table whose fixed pages ([17] rows each) would not fit the printable
// height. A cell text that does not fit its cell prints at the largest
// smaller size at which it fits, wrapped where that helps. With [17] at 0
// the rows flow onto pages by their height, and a page never breaks inside
// a merged block unless the block alone is taller than a page. Runs on the
// user-interface thread (fonts, printers).
namespace ui {

struct PrintPage {
    int firstRow = 1;
    int lastRow = 0;  // below firstRow: a page without rows
    int rowCount() const { return lastRow >= firstRow ? lastRow - firstRow + 1 : 0; }
};

struct PrintPagePlan {
    double scale = 1.0;      // table lengths times scale give lengths on paper
    QList<PrintPage> pages;  // never empty: a table without rows prints one blank page
};

// Margins are held to 0..80 mm each, so that something of the page stays.
constexpr int kMaxPrintMargin = 800;

// A4 in the orientation of member [1], with the margins of members [2]..[5].
QPageLayout printPageLayout(const PageSettings& settings);

// printable: width and height of the printable area in 0.1 mm.
PrintPagePlan planPrintPages(const PrintDataSource& source, const QSizeF& printable);

// Paints one page of the plan. The painter's coordinates are 0.1 mm on paper
// with the origin at the top left of the printable area.
void paintPrintPage(QPainter& painter, const PrintDataSource& source, const PrintPagePlan& plan,
                    int pageIndex);

// The font a cell prints with, sized in hundredths of a millimetre: a line
// of it (ascent plus descent) is as high as the cell's font size asks.
QFont printFont(const PrintCellFormat& format);

// Paints every page on the printer with its current page layout. False when
// the printer cannot be painted on (no printer installed, a PDF path that
// cannot be written) or a page could not be started.
bool renderPrintTable(const PrintDataSource& source, QPrinter& printer);

// Writes the table as a PDF file, laid out by its page settings.
bool writePrintPdf(const PrintDataSource& source, const QString& path, const QString& documentName = {});

}  // namespace ui
