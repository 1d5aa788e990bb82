/*
 * Fills a print data source with the two card sheets of the report pages. Entry cards go two to a
 * band of eight rows over five columns. Staff cards go two to a band of six rows over two columns.
 * Each layout calls beginPrintLayout, writes its page settings, clears the print data and sizes
 * the table before it writes any cell. buildStaffCards turns the leader and coach list and the
 * judge text into StaffCard values, and layOutStaffCards places them in list order, left card
 * first.
 */
#include "reports/CardLayouts.h"

#include "db/DateText.h"

namespace reports {

using namespace ui;

namespace {

// CR LF inside a cell's text starts a new line in that cell; the photo box and the role characters
// are stacked with it.
const QString kBreak = QStringLiteral("\r\n");

// Reads the source's whole page settings, overwrites only the listed members, then writes the set
// back, so any member not listed keeps the value the source already held.
void writeSettings(PrintDataSource& s, std::initializer_list<std::pair<int, int>> values)
{
    PageSettings settings = getPageSettings(s);
    for (auto [member, value] : values)
        settings.setNumber(member, value);
    setPageSettings(s, settings);
}

// One entry card in the column pair (first, first + 1) of the band at row r;
// a missing athlete keeps the labels with empty values.
void writeEntryCard(PrintDataSource& s, int r, int first, const EntryCard* card, const QString& hostUnit,
                    bool fiveBlanksBeforeSex)
{
    // A default card stands in for a missing athlete, so the labels print with empty values; it
    // lives until the function returns, which keeps the reference c valid.
    const EntryCard blank;
    const EntryCard& c = card ? *card : blank;
    setPrintCellText(s, r, first, QStringLiteral("参 赛 证"));
    setPrintAlignment(s, r, first, 1, 1, print_align::Centred);
    setPrintFontSize(s, r, first, 1, 1, 65);
    setPrintBold(s, r, first, 1, 1, 1);
    // The arguments are row, column, row count and column count, as the band merges in
    // layOutEntryCards show. The photo box covers rows r to r+3 of the card's second column.
    mergePrintCells(s, r, first + 1, 4, 1);
    setPrintCellText(s, r, first + 1, kBreak + kBreak + QStringLiteral("贴照") + kBreak + kBreak + QStringLiteral("片处"));
    setPrintAlignment(s, r, first + 1, 1, 1, print_align::Centred);
    // Six blanks before the sex label, or five when fiveBlanksBeforeSex; layOutEntryCards asks for
    // five only on the right card of the first band.
    const QString sexLabel = QString(fiveBlanksBeforeSex ? 5 : 6, QLatin1Char(' ')) + QStringLiteral("性别：");
    const QString lines[6] = {QStringLiteral(" 参赛证号：") + c.entryNumber,
                              QStringLiteral(" 姓名：") + c.name + sexLabel + c.sex,
                              QStringLiteral(" 组别：") + c.groupName,
                              QStringLiteral(" 单位：") + c.unit,
                              QStringLiteral(" 参赛项目：") + c.items,
                              QStringLiteral(" 定点单位：") + hostUnit};
    // The text lines fill rows r+1 to r+6. The first three stay in the left column beside the
    // photo box, which ends at row r+3. From the fourth line on (row r+4), each line is merged
    // over both columns, because the box no longer takes the second one.
    for (int i = 0; i < 6; ++i) {
        const int row = r + 1 + i;
        if (i >= 3)
            mergePrintCells(s, row, first, 1, 2);
        setPrintCellText(s, row, first, lines[i]);
        setPrintAlignment(s, row, first, 1, 1, print_align::Left);
    }
}

}  // namespace

void layOutEntryCards(PrintDataSource& s, const QList<EntryCard>& cards, const QString& hostUnitName)
{
    const int n = static_cast<int>(cards.size());
    // Two cards to a band, rounded up: 5 cards give 3 bands and 24 table rows, and the last band's
    // right card is blank.
    const int bands = (n + 1) / 2;
    beginPrintLayout();
    writeSettings(s, {{0, 2}, {1, 0}, {2, 100}, {3, 180}, {4, 100}, {5, 180}, {6, 6}, {14, 0}, {17, 0}, {18, -2}});
    clearPrintData(s, 0, 0);
    setPrintRows(s, 8 * bands);
    setPrintColumns(s, 1, 5);
    // Columns 1–2 hold the left card (text, photo), column 3 sits between the cards, and columns
    // 4–5 hold the right card.
    const int widths[5] = {595, 255, 100, 595, 255};
    for (int c = 0; c < 5; ++c)
        setPrintColumnWidth(s, c + 1, 1, widths[c]);
    for (int b = 0; b < bands; ++b) {
        // Table rows count from 1, so band b starts at row 8b+1: band 0 at row 1, band 1 at row 9.
        const int r = 8 * b + 1;
        // All eight rows of the band get one height first, then the title row gets its own; in the
        // other order the first call would undo the second.
        setPrintRowHeight(s, r, 8, 73);
        setPrintRowHeight(s, r, 1, 105);
        // Column 3 between the cards is merged over the band's seven card rows.
        mergePrintCells(s, r, 3, 7, 1);
        const int right = 2 * b + 1;
        // The left card always exists. Because b < (n+1)/2, index 2b is at most n−1; with n = 5
        // and b = 2, it reads card 4.
        writeEntryCard(s, r, 1, &cards.at(2 * b), hostUnitName, false);
        writeEntryCard(s, r, 4, right < n ? &cards.at(right) : nullptr, hostUnitName, b == 0);
        // The band's eighth row becomes one cell over all five columns.
        mergePrintCells(s, r + 7, 1, 1, 5);
    }
    // Zero cards give zero bands and zero rows, so the border call is skipped then.
    if (bands > 0)
        setPrintBorders(s, 1, 1, 8 * bands, 5, print_border::All);
}

QStringList splitStaffNames(const QString& text)
{
    // Splitting an empty text would give one empty name and so one nameless card. A non-empty text
    // keeps its empty pieces, so "甲、、乙" gives three names.
    if (text.isEmpty())
        return {};
    return text.split(QStringLiteral("、"));
}

QList<StaffCard> buildStaffCards(const QList<StaffListRow>& rows, const QString& judges)
{
    // Sets the role's two characters down the card: a break, the first character, two breaks, the
    // second. The word needs at least two UTF-16 units, and 领队, 教练 and 裁判 each have two.
    const auto role = [](const char16_t* word) {
        const QString w = QString::fromUtf16(word);
        return kBreak + w.at(0) + kBreak + kBreak + w.at(1);
    };
    QList<StaffCard> cards;
    for (const StaffListRow& row : rows) {
        // Built once per list row and shared by all of that row's leader and coach cards.
        const QString school = QStringLiteral("学    校：") + row.school;
        for (const QString& name : splitStaffNames(row.leaders))
            cards << StaffCard{name, role(u"领队"), school};
        for (const QString& name : splitStaffNames(row.coaches))
            cards << StaffCard{name, role(u"教练"), school};
    }
    // Judges follow every school's cards and carry an empty school line.
    for (const QString& name : splitStaffNames(judges))
        cards << StaffCard{name, role(u"裁判"), QString()};
    return cards;
}

void layOutStaffCards(PrintDataSource& s, const QList<StaffCard>& cards, const QString& categoryName,
                      const QString& hostUnitName, const QDateTime& printedAt)
{
    const int n = static_cast<int>(cards.size());
    // Six rows to a pair of cards: 3 cards give 2 pairs and 12 rows.
    const int cardRows = (n + 1) / 2;
    beginPrintLayout();
    writeSettings(s, {{0, 2}, {1, 0}, {2, 175}, {3, 180}, {4, 100}, {5, 180}, {6, 6}, {14, 0}, {17, 12}, {18, -2}});
    clearPrintData(s, 0, 0);
    setPrintRows(s, 6 * cardRows);
    setPrintColumns(s, 1, 2);
    // One call sets the width of columns 1 and 2.
    setPrintColumnWidth(s, 1, 2, 830);
    // These per-line tables are indexed by line: 0 category, 1 role, 2 name, 3 school, 4 host
    // unit, 5 print date.
    const int heights[6] = {200, 600, 100, 100, 100, 150};
    const int alignments[6] = {print_align::Centred, print_align::Centred, print_align::Left,
                               print_align::Left,    print_align::Left,    print_align::TopRight};
    const int sizes[6] = {40, 120, 35, 35, 35, 30};
    const int borders[6] = {7, 5, 5, 5, 5, 13};
    const QString date = db::dateText(printedAt.date());
    for (int k = 0; k < n; ++k) {
        const StaffCard& card = cards.at(k);
        // Card k goes in pair k/2, starting at row 6(k/2)+1, column k%2+1; card 3 starts at row 7
        // in column 2.
        const int first = 6 * (k / 2) + 1;
        const int column = k % 2 + 1;
        const QString texts[6] = {categoryName,
                                  card.roleText,
                                  QStringLiteral("     姓    名：") + card.name,
                                  QStringLiteral("     ") + card.schoolLine,
                                  QStringLiteral("     定点单位：") + hostUnitName,
                                  date};
        for (int line = 0; line < 6; ++line) {
            const int row = first + line;
            // Row heights are set only while writing the left card. A lone left card in the last
            // pair still sizes its rows, and a right card never resizes them.
            if (column == 1)
                setPrintRowHeight(s, row, 1, heights[line]);
            setPrintCellText(s, row, column, texts[line]);
            setPrintAlignment(s, row, column, 1, 1, alignments[line]);
            // Only the category line and the role line take the 黑体 font.
            if (line < 2)
                setPrintFontName(s, row, column, 1, 1, QStringLiteral("黑体"));
            setPrintFontSize(s, row, column, 1, 1, sizes[line]);
            // Every line except the category line is bold.
            if (line > 0)
                setPrintBold(s, row, column, 1, 1, 1);
            setPrintBorders(s, row, column, 1, 1, borders[line]);
        }
    }
}

}  // namespace reports
