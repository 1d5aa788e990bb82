/*
 * Lays out the individual result list and the team award list into a print data source. The result
 * list is described as a PagedList and handed to layOutPagedList. The team award list is laid out
 * here page by page, with its own row count, settings, titles and footer, so that its team cells
 * can be merged over runs of rows. Both footers share the same labels and footerDateText, with
 * different spacing.
 */
#include "resultlists/ListLayouts.h"

#include "resultlists/ListTexts.h"
#include "resultlists/PagedListLayout.h"

namespace resultlists {

namespace {

using namespace ui;

void setListSettings(PrintDataSource& source, int rowsPerPage, int lastMember)
{
    // The settings are read first and written back, so members not set here keep their values;
    // rows per page go into member 17 and lastMember into 18.
    PageSettings s = getPageSettings(source);
    const std::pair<int, int> values[] = {{0, 2}, {1, 0}, {2, 100}, {3, 120}, {4, 100}, {5, 120}, {6, 6}, {14, 0}};
    for (auto [member, value] : values)
        s.setNumber(member, value);
    s.setNumber(17, rowsPerPage);
    s.setNumber(18, lastMember);
    setPageSettings(source, s);
}

// Rows needed for n athletes at perPage a page, each page with four title
// rows and a footer; 5 when there is none.
int tableRows(int athletes, int perPage)
{
    if (athletes == 0)
        return 5;
    // For example, 60 athletes at 28 a page make 3 pages with 4 on the last, so (28 + 5) * 2 + 4 +
    // 5 = 75 rows.
    const int pages = (athletes + perPage - 1) / perPage;
    const int last = athletes - (pages - 1) * perPage;
    return (perPage + 5) * (pages - 1) + last + 5;
}

// The category, the list's name and the item line, each merged across the
// row, then the column header.
void writePageTitles(PrintDataSource& s, int first, int columns, const QStringList& lines,
                     const QStringList& headers)
{
    const int alignments[3] = {print_align::Centred, print_align::Centred, print_align::Left};
    for (int i = 0; i < 3; ++i) {
        const int row = first + i;
        // Each title line is one cell merged across every column; any line the list lacks prints
        // empty.
        mergePrintCells(s, row, 1, 1, columns);
        setPrintCellText(s, row, 1, lines.value(i));
        setPrintRowHeight(s, row, 1, kTitleHeights[i]);
        setPrintFontName(s, row, 1, 1, columns, QStringLiteral("黑体"));
        setPrintFontSize(s, row, 1, 1, columns, kTitleFontSizes[i]);
        setPrintAlignment(s, row, 1, 1, columns, alignments[i]);
    }
    const int header = first + 3;
    for (int c = 1; c <= columns; ++c)
        setPrintCellText(s, header, c, headers.value(c - 1));
    setPrintRowHeight(s, header, 1, 100);
    setPrintBold(s, header, 1, 1, columns, 1);
    setPrintAlignment(s, header, 1, 1, columns, print_align::Centred);
    setPrintBorders(s, header, 1, 1, columns, print_border::All);
}

void writeFooter(PrintDataSource& s, int row, int columns, const QString& text)
{
    mergePrintCells(s, row, 1, 1, columns);
    setPrintCellText(s, row, 1, text);
    setPrintRowHeight(s, row, 1, 180);
}

}  // namespace

QString resultListFooter(const QDateTime& printedAt)
{
    return QStringLiteral("裁判长：") + QString(26, QLatin1Char(' ')) + QStringLiteral("成统裁判：") +
           QString(29, QLatin1Char(' ')) + QStringLiteral("打印日期：") + footerDateText(printedAt);
}

QString teamAwardListFooter(const QDateTime& printedAt)
{
    return QStringLiteral("裁判长：") + QString(23, QLatin1Char(' ')) + QStringLiteral("成统裁判：") +
           QString(23, QLatin1Char(' ')) + QStringLiteral("打印日期：") + footerDateText(printedAt);
}

void layOutResultList(PrintDataSource& s, const GridCopy& grid, const ListHeading& heading)
{
    // The grid holds six identification columns, the scores, 名次, 奖级 and the account, so n =
    // columns - 9; 奖级 and the account are not printed.
    const int n = std::max(0, static_cast<int>(grid.titles.size()) - 9);  // score columns
    PagedList list;
    list.margins = {100, 120, 100, 120};
    list.titleLines = {heading.categoryName, QStringLiteral("竞赛成绩单"),
                       itemLineText(heading.itemTitle, groupLineText(heading.groupName, heading.genderTitle))};
    list.columns = {{QStringLiteral("序号"), 110, print_align::Centred, 0},
                    {QStringLiteral("参赛编号"), 400, print_align::Left, 1},
                    {QStringLiteral("姓名"), 190, print_align::Centred, 2},
                    {QStringLiteral("性别"), 110, print_align::Centred, 3},
                    {QStringLiteral("单位"), 430, print_align::Left, 4},
                    {QStringLiteral("组别"), 120, print_align::Centred, 5}};
    // Score i is grid column 5 + i. With n zero no score column is added, so 750 / n is never
    // evaluated.
    for (int i = 1; i <= n; ++i)
        list.columns << PagedColumn{grid.titles.value(5 + i), 750 / n, print_align::Centred, 5 + i};
    list.columns << PagedColumn{QStringLiteral("名次"), 100, print_align::Centred, n + 6};
    list.headerHeight = 100;
    list.boldColumn = 3;
    // Only the first row of a full page gets the body font on its first 6 columns; every other row
    // gets it on 8, capped at the column count.
    list.sizedColumns = [](int rowOnPage, int onPage, bool) {
        return rowOnPage == 1 && onPage == kAthletesPerPage ? 6 : 8;
    };
    const QString footer = resultListFooter(heading.printedAt);
    list.footer = [footer](int) { return footer; };
    list.frameWholeTable = true;
    list.emptyRows = 5;  // an item without results prints its empty frame
    layOutPagedList(s, list, grid.rows);
}

void layOutTeamAwardList(PrintDataSource& s, const GridCopy& grid, const ListHeading& heading)
{
    // A page is 33 rows: three title rows, the header, 28 athletes and the footer. This is the
    // rows-per-page value given to setListSettings.
    constexpr int perPage = 28;
    constexpr int columns = 9;
    constexpr int accountColumn = 9;  // of the grid
    constexpr int groupCodeColumn = 10;
    const int athletes = static_cast<int>(grid.rows.size());
    const int rows = tableRows(athletes, perPage);

    beginPrintLayout();
    setListSettings(s, perPage + 5, -1);
    clearPrintData(s, 0, 0);
    setPrintRows(s, rows);
    setPrintColumns(s, 1, columns);
    const int widths[columns] = {400, 190, 110, 510, 120, 120, 220, 220, 220};
    const int alignments[columns] = {print_align::Left,    print_align::Centred, print_align::Centred,
                                     print_align::Left,    print_align::Centred, print_align::Centred,
                                     print_align::Centred, print_align::Centred, print_align::Centred};
    for (int c = 0; c < columns; ++c)
        setPrintColumnWidth(s, c + 1, 1, widths[c]);
    const QStringList headers = {QStringLiteral("参赛编号"), QStringLiteral("姓名"),   QStringLiteral("性别"),
                                 QStringLiteral("单位"),     QStringLiteral("组别"),   QStringLiteral("名次"),
                                 QStringLiteral("名次和"),   QStringLiteral("团体名次"), QStringLiteral("团体奖级")};
    const QStringList lines = {heading.categoryName, QStringLiteral("获奖成绩"),
                               itemLineText(heading.itemTitle, teamGroupLineText(heading.groupName))};
    // A team is the rows of one unit account in one group.
    const auto teamOf = [&](int index) {
        const QStringList& cells = grid.rows.at(index);
        return cells.value(accountColumn) + QLatin1Char('\n') +
               (cells.size() > groupCodeColumn ? cells.value(groupCodeColumn) : cells.value(4));
    };

    for (int p = 0; p * perPage < athletes; ++p) {
        // Page p starts at row p * 33 + 1, with titles in its first three rows, the header in the
        // fourth, athletes from the fifth and the footer right after the last athlete.
        const int first = p * (perPage + 5) + 1;
        const int onPage = std::min(perPage, athletes - p * perPage);
        writePageTitles(s, first, columns, lines, headers);
        for (int i = 1; i <= onPage; ++i) {
            const QStringList& cells = grid.rows.at(p * perPage + i - 1);
            const int row = first + 3 + i;
            // Printed column 1 is the entry number, masked by the heading's flag; printed columns
            // 2 to 9 take grid columns 1 to 8.
            setPrintCellText(s, row, 1, maskEntryNumber(cells.value(0), heading.maskFlag));
            for (int c = 2; c <= columns; ++c)
                setPrintCellText(s, row, c, cells.value(c - 1));
            for (int c = 1; c <= columns; ++c)
                setPrintAlignment(s, row, c, 1, 1, alignments[c - 1]);
            setPrintBold(s, row, 2, 1, 1, 1);
            setPrintFontSize(s, row, 1, 1, (i == 1 && onPage == perPage) ? 6 : 8, kBodyFontSize);
            // Row 1 and every row of a part-filled page are 90 high, and the rest 92. The first
            // row of a full page gets the body font on 6 columns, and any other row on 8.
            setPrintRowHeight(s, row, 1, (i == 1 || onPage < perPage) ? 90 : 92);
            setPrintBorders(s, row, 1, 1, columns, print_border::All);
        }
        // Team cells merged over each run of one team's rows on this page.
        for (int i = 1; i <= onPage;) {
            int end = i;
            // end moves forward while the next row on the page belongs to the team of row i, and
            // it stops at the page's last row. For example, if rows 3 to 5 belong to one team, end
            // reaches 5, 名次和, 团体名次 and 团体奖级 are merged over 3 rows starting at row first + 6, and
            // i becomes 6. A single row is not merged.
            while (end < onPage && teamOf(p * perPage + end) == teamOf(p * perPage + i - 1))
                ++end;
            for (int c = 7; end > i && c <= columns; ++c)
                mergePrintCells(s, first + 3 + i, c, end - i + 1, 1);
            i = end + 1;
        }
        writeFooter(s, first + 4 + onPage, columns, teamAwardListFooter(heading.printedAt));
    }
}

}  // namespace resultlists
