/*
 * Lays out a paged list into a print data source from a PagedList description and the grid rows.
 * layOutPagedList starts the layout, writes the page settings, clears the data and sizes the table
 * from pagedTableRows before any cell is written. Then each page gets its titles and header from
 * writeTitles, one row per athlete with texts and formats driven by the column descriptions and
 * callbacks, and a merged footer. The same page geometry, kAthletesPerPage athletes in
 * kRowsPerPrintedPage rows, fixes both the row count and each page's first row.
 */
#include "resultlists/PagedListLayout.h"

namespace resultlists {

namespace {

using namespace ui;

constexpr int kAthleteHeight = 92;
constexpr int kFooterHeight = 180;

void writeSettings(PrintDataSource& s, const std::array<int, 4>& margins)
{
    // The settings are read first and written back, so members not set here keep their values; the
    // four margins go into consecutive members starting at kMarginTop.
    PageSettings settings = getPageSettings(s);
    settings.setNumber(0, 2);
    settings.setNumber(1, 0);
    for (int i = 0; i < 4; ++i)
        settings.setNumber(PageSettings::kMarginTop + i, margins[size_t(i)]);
    settings.setNumber(6, 6);
    settings.setNumber(14, 0);
    settings.setNumber(PageSettings::kRowsPerPage, kRowsPerPrintedPage);
    settings.setNumber(18, -2);
    setPageSettings(s, settings);
}

void writeTitles(PrintDataSource& s, int first, const PagedList& list)
{
    const int columns = static_cast<int>(list.columns.size());
    const int alignments[3] = {print_align::Centred, print_align::Centred, print_align::Left};
    for (int i = 0; i < 3; ++i) {
        const int row = first + i;
        mergePrintCells(s, row, 1, 1, columns);
        setPrintCellText(s, row, 1, list.titleLines.value(i));
        setPrintRowHeight(s, row, 1, kTitleHeights[i]);
        setPrintFontName(s, row, 1, 1, columns, QStringLiteral("黑体"));
        setPrintFontSize(s, row, 1, 1, columns, kTitleFontSizes[i]);
        setPrintAlignment(s, row, 1, 1, columns, alignments[i]);
    }
    const int header = first + 3;
    for (int c = 1; c <= columns; ++c)
        setPrintCellText(s, header, c, list.columns.at(c - 1).header);
    setPrintRowHeight(s, header, 1, list.headerHeight);
    setPrintBold(s, header, 1, 1, columns, 1);
    setPrintAlignment(s, header, 1, 1, columns, print_align::Centred);
    setPrintBorders(s, header, 1, 1, columns, print_border::All);
}

}  // namespace

int pagedTableRows(int athletes)
{
    if (athletes <= 0)
        return 0;
    const int full = athletes / kAthletesPerPage;
    const int last = athletes % kAthletesPerPage;
    // Full pages take kRowsPerPrintedPage rows each, and a part page takes its athletes plus five:
    // three title rows, the header and the footer. No athletes give 0, which the layout replaces
    // with emptyRows.
    return full * kRowsPerPrintedPage + (last > 0 ? last + 5 : 0);
}

void layOutPagedList(PrintDataSource& s, const PagedList& list, const QList<QStringList>& rows)
{
    const int columns = static_cast<int>(list.columns.size());
    const int athletes = static_cast<int>(rows.size());
    beginPrintLayout();
    writeSettings(s, list.margins);
    clearPrintData(s, 0, 0);
    setPrintRows(s, athletes > 0 ? pagedTableRows(athletes) : list.emptyRows);
    setPrintColumns(s, 1, columns);
    for (int c = 1; c <= columns; ++c)
        setPrintColumnWidth(s, c, 1, list.columns.at(c - 1).width);

    for (int p = 0; p * kAthletesPerPage < athletes; ++p) {
        const int first = p * kRowsPerPrintedPage + 1;
        const int onPage = std::min(kAthletesPerPage, athletes - p * kAthletesPerPage);
        const bool morePages = (p + 1) * kAthletesPerPage < athletes;
        writeTitles(s, first, list);
        for (int i = 1; i <= onPage; ++i) {
            const QStringList& cells = rows.at(p * kAthletesPerPage + i - 1);
            const int row = first + 3 + i;
            for (int c = 1; c <= columns; ++c) {
                const PagedColumn& column = list.columns.at(c - 1);
                // A column with a negative grid column stays empty. cellText, when set, gets the
                // printed column (counted from 1) and the grid text.
                if (column.gridColumn < 0)
                    continue;
                const QString text = cells.value(column.gridColumn);
                setPrintCellText(s, row, c, list.cellText ? list.cellText(c, text) : text);
            }
            setPrintRowHeight(s, row, 1, kAthleteHeight);
            for (int c = 1; c <= columns; ++c)
                if (list.columns.at(c - 1).alignment != 0)
                    setPrintAlignment(s, row, c, 1, 1, list.columns.at(c - 1).alignment);
            // The callback's column count is capped at the table's; a count of zero or less leaves
            // the row's font size untouched.
            const int sized = list.sizedColumns ? std::min(columns, list.sizedColumns(i, onPage, morePages)) : columns;
            if (sized > 0)
                setPrintFontSize(s, row, 1, 1, sized, kBodyFontSize);
            if (list.boldColumn > 0)
                setPrintBold(s, row, list.boldColumn, 1, 1, 1);
            setPrintBorders(s, row, 1, 1, columns, print_border::All);
        }
        const int footer = first + 4 + onPage;
        mergePrintCells(s, footer, 1, 1, columns);
        setPrintCellText(s, footer, 1, list.footer ? list.footer(onPage) : QString());
        setPrintRowHeight(s, footer, 1, kFooterHeight);
    }
    // The frame covers every row, titles and footers included. With no athletes only the emptyRows
    // rows exist and no titles are written, so they print as an empty frame.
    if (list.frameWholeTable && printRowCount(s) > 0)
        setPrintBorders(s, 1, 1, printRowCount(s), columns, print_border::All);
}

}  // namespace resultlists
