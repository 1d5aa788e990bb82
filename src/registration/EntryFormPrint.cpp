/*
 * Lays the printed registration form out on a print data source. The layout is a title row, a date
 * and page row, six label/value rows of the form, the athlete grid and, on the last page, a
 * legend. layoutEntryFormPrint first sets page settings and sizes the table from the grid. It then
 * fills texts, merges, fonts, alignment and borders. printsLegendRow and printsItemLegend compare
 * the page and page-count texts as numbers to choose what goes below the athletes. readLegendItems
 * reads the "code：name" lines a caller puts into legendItems.
 */
#include "registration/EntryFormPrint.h"

#include "db/Codes.h"
#include "db/DateText.h"
#include "ui/PrintTable.h"

#include <cmath>

namespace registration {

namespace {
constexpr double kTolerance = 0.0000001;
const QString kHeadingFont = QStringLiteral("黑体");

// Text that does not parse gives 0, so an empty page count reads as page count 0.
double numberOf(const QString& text) { return text.trimmed().toDouble(); }

struct FormRow {
    QString leftLabel, leftValue, rightLabel, rightValue;
};

// Each half of the array holds male count, male days, female count, female days; first is 0 for
// leaders and coaches, 4 for athletes.
QString lodgingText(const std::array<QString, 8>& l, size_t first)
{
    return QStringLiteral("男（") + l[first] + QStringLiteral("）人（") + l[first + 1] + QStringLiteral("）天  女（") +
           l[first + 2] + QStringLiteral("）人（") + l[first + 3] + QStringLiteral("）天");
}

// Six rows printed from table row 3 down; the host unit row has no right-hand side.
QList<FormRow> formRows(const EntryFormPrintData& d)
{
    return {
        {QStringLiteral("参赛单位"), d.unitName + d.unitSuffix, QStringLiteral("通讯地址"), d.address},
        {QStringLiteral("邮政编码"), d.postcode, QStringLiteral("联系电话"), d.phone},
        {QStringLiteral("参赛组别"), db::groupName(d.group), QStringLiteral("预计参赛人数"),
         d.expectedAthletes + QStringLiteral("       |") + QStringLiteral("实际参赛人数") + QLatin1Char('|') + d.totalsText},
        {QStringLiteral("领队姓名（电话）"), d.leaderNames + QStringLiteral("（") + d.leaderPhone + QLatin1Char(')'),
         QStringLiteral("教练姓名（电话）"), d.coachNames + QStringLiteral("（") + d.coachPhone + QLatin1Char(')')},
        {QStringLiteral("领队教练住宿"), lodgingText(d.lodging, 0), QStringLiteral("运动员住宿"), lodgingText(d.lodging, 4)},
        {QStringLiteral("定点单位"), d.hostUnit, QString(), QString()},
    };
}
}  // namespace

bool printsLegendRow(const QString& pageText, const QString& pageCountText)
{
    // At or past the last page: page "3" of "3" gives 0 and page "1" of "0" gives 1, both true;
    // page "2" of "3" gives -1, false.
    return numberOf(pageText) - numberOf(pageCountText) >= -kTolerance;
}

bool printsItemLegend(const QString& pageText, const QString& pageCountText)
{
    // Only when the page equals the count within the tolerance.
    return std::fabs(numberOf(pageText) - numberOf(pageCountText)) <= kTolerance;
}

bool printsLegend(const EntryFormPrintData& d)
{
    return d.legendBeyondLastPage ? printsLegendRow(d.pageText, d.pageCountText)
                                  : printsItemLegend(d.pageText, d.pageCountText);
}

void layoutEntryFormPrint(ui::PrintDataSource& s, const EntryFormPrintData& d)
{
    using namespace ui;
    // With nine item columns, C is 15, N is 9 and V is 10. With none, C is 6, N is 0 and V is 7,
    // which is past the last column.
    const int gridRows = static_cast<int>(d.grid.size());  // R
    int columns = 0;                                        // C
    for (const QStringList& row : d.grid)
        columns = std::max(columns, static_cast<int>(row.size()));
    columns = std::max(columns, 6);
    const int itemColumns = columns - 6;   // N
    const int rightValue = itemColumns / 3 + 7;  // V
    // legendRow without legend is a page beyond the last when legendBeyondLastPage is false; it
    // gets one empty row instead of the item lines.
    const bool legendRow = printsLegendRow(d.pageText, d.pageCountText);
    const bool legend = printsLegend(d);

    beginPrintLayout();
    PageSettings settings = getPageSettings(s);
    settings.setNumber(1, 1);
    settings.setNumber(0, 2);
    // Relies on the margin indexes running consecutively from kMarginTop to kMarginLeft.
    for (int m = PageSettings::kMarginTop; m <= PageSettings::kMarginLeft; ++m)
        settings.setNumber(m, 100);
    settings.setNumber(18, -2);
    settings.setNumber(PageSettings::kRowsPerPage, 0);
    setPageSettings(s, settings);
    clearPrintData(s, 0, 0);
    // The legend is the heading line, one line per item and the trailer,
    // each a row of its own, so that a long list goes on over the page's
    // end instead of being cut off with it.
    QStringList legendLines;
    if (legend) {
        legendLines << d.legendHeading << d.legendItems;
        if (!d.legendTrailer.isEmpty())
            legendLines << d.legendTrailer;
    }
    const int legendRows = legend ? static_cast<int>(legendLines.size()) : legendRow ? 1 : 0;
    // Two heading rows and six form rows make the 8. With 11 grid rows and 3 legend lines the
    // table has 22 rows.
    setPrintRows(s, gridRows + 8 + legendRows);
    setPrintColumns(s, 1, columns);

    const int fixedWidths[6] = {120, 420, 180, 120, 500, 120};
    for (int c = 0; c < 6; ++c)
        setPrintColumnWidth(s, c + 1, 1, fixedWidths[c]);
    // The item columns share 1200 evenly, e.g. 9 items get 133 each; the guard keeps a sheet
    // without items from dividing by zero.
    if (itemColumns > 0)
        setPrintColumnWidth(s, 7, itemColumns, 1200 / itemColumns);

    setPrintCellText(s, 1, 1, d.categoryName + d.titleSuffix);
    mergePrintCells(s, 1, 1, 1, columns);
    setPrintFontName(s, 1, 1, 1, columns, kHeadingFont);
    setPrintFontSize(s, 1, 1, 1, columns, 60);
    setPrintAlignment(s, 1, 1, 1, columns, print_align::Centred);
    setPrintRowHeight(s, 1, 1, 100);
    setPrintCellText(s, 2, 1, QStringLiteral("打印日期：") + db::dateText(d.printDate));
    mergePrintCells(s, 2, 1, 1, 3);
    setPrintAlignment(s, 2, 1, 1, 3, print_align::Left);
    setPrintCellText(s, 2, 4, QStringLiteral("页 数：") + d.pageText + QStringLiteral(" / ") + d.pageCountText);
    // Spans from column 4 to the last column.
    mergePrintCells(s, 2, 4, 1, columns - 3);
    setPrintAlignment(s, 2, 4, 1, columns - 3, print_align::Right);

    const QList<FormRow> rows = formRows(d);
    for (int i = 0; i < rows.size(); ++i) {
        const int r = 3 + i;
        const FormRow& f = rows.at(i);
        setPrintCellText(s, r, 1, f.leftLabel);
        mergePrintCells(s, r, 1, 1, 2);
        setPrintBold(s, r, 1, 1, 2, 1);
        setPrintAlignment(s, r, 1, 1, 2, print_align::Centred);
        setPrintCellText(s, r, 3, f.leftValue);
        mergePrintCells(s, r, 3, 1, 3);
        // V ≤ C holds exactly when there is at least one item column. With N=9 the right label
        // spans columns 6–9 and its value spans columns 10–15.
        if (rightValue <= columns) {
            setPrintCellText(s, r, 6, f.rightLabel);
            mergePrintCells(s, r, 6, 1, rightValue - 6);
            setPrintBold(s, r, 6, 1, rightValue - 6, 1);
            setPrintAlignment(s, r, 6, 1, rightValue - 6, print_align::Centred);
            setPrintCellText(s, r, rightValue, f.rightValue);
            mergePrintCells(s, r, rightValue, 1, columns - rightValue + 1);
        } else {
            // No item columns: the right-hand label and value share the last column.
            setPrintCellText(s, r, columns,
                             f.rightLabel.isEmpty() ? f.rightValue : f.rightLabel + QStringLiteral("：") + f.rightValue);
        }
    }

    // Grid row j goes to table row 8+j, so the grid's title row lands on row 9 and athletes start
    // at row 10.
    for (int j = 1; j <= gridRows; ++j) {
        const QStringList& cells = d.grid.at(j - 1);
        for (int k = 1; k <= cells.size(); ++k)
            setPrintCellText(s, 8 + j, k, cells.at(k - 1));
    }
    if (gridRows > 0) {
        setPrintBold(s, 9, 1, 1, columns, 1);
        setPrintAlignment(s, 9, 1, 1, columns, print_align::Centred);
    }
    if (gridRows > 1) {
        const int athletes = gridRows - 1;
        // Athlete rows: columns 1–2 left, 3–4 centred, 5 left, 6 onward centred.
        setPrintAlignment(s, 10, 1, athletes, 2, print_align::Left);
        setPrintAlignment(s, 10, 3, athletes, 2, print_align::Centred);
        setPrintAlignment(s, 10, 5, athletes, 1, print_align::Left);
        setPrintAlignment(s, 10, 6, athletes, columns - 5, print_align::Centred);
    }

    for (int i = 0; i < legendLines.size(); ++i) {
        // Legend lines follow the grid, the first at row R+9.
        const int r = gridRows + 9 + i;
        setPrintCellText(s, r, 1, legendLines.at(i));
        mergePrintCells(s, r, 1, 1, columns);
        setPrintRowHeight(s, r, 1, 50);
    }
    // Lines on the form and the athletes; an empty legend row past the
    // last page is ruled with them.
    setPrintBorders(s, 3, 1, gridRows + 6 + (legend ? 0 : legendRows), printColumnCount(s), print_border::All);
}

QStringList readLegendItems(db::Connection* connection, const QString& category, int group)
{
    QStringList out;
    // Items of the category whose xmdyzb is among the syzb values zvk_zbb pairs with the group
    // code, in item code order.
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select mxxm, xmmc from zvk_mxxm where lbdm=? "
                       "and xmdyzb in (select syzb from zvk_zbb where zbdm=?) order by mxxm"),
        {category, group});
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out << r.readText(QStringLiteral("mxxm")) + QStringLiteral("：") + r.readText(QStringLiteral("xmmc"));
    return out;
}

}  // namespace registration
