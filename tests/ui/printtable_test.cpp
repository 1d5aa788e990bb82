// The printable table's data: page settings, size, blocks, merges, formats
// and lines, as the print routines set them.
#include "ui/PrintTable.h"

#include <QtTest>

#include <climits>

using namespace ui;

namespace {

// Everything a block operation can change, cell by cell, to see that a bad
// block changed nothing.
QStringList snapshot(const PrintDataSource& s)
{
    // The table size comes first, then every column width, then, row by row, its height and each
    // cell's text, font, size, bold, alignment, lines and merge.
    QStringList out;
    out << QStringLiteral("%1x%2").arg(s.rowCount()).arg(s.columnCount());
    for (int c = 1; c <= s.columnCount(); ++c)
        out << QStringLiteral("w%1=%2").arg(c).arg(s.columnWidth(c));
    for (int r = 1; r <= s.rowCount(); ++r) {
        out << QStringLiteral("h%1=%2").arg(r).arg(s.rowHeight(r));
        for (int c = 1; c <= s.columnCount(); ++c) {
            const PrintCellFormat f = s.cellFormat(r, c);
            // The two-string arg fills %3 and %4 with the text and font name in one call; the
            // later args fill %5 to %9 in order.
            out << QStringLiteral("%1,%2:%3|%4|%5|%6|%7|%8|%9")
                       .arg(r)
                       .arg(c)
                       .arg(s.cellText(r, c), f.fontName)
                       .arg(f.fontSize)
                       .arg(f.bold)
                       .arg(f.alignment)
                       .arg(s.cellLines(r, c))
                       .arg(s.mergedBlockAt(r, c) ? s.mergedBlockAt(r, c)->row * 1000 + s.mergedBlockAt(r, c)->column
                                                  : 0);
        }
    }
    return out;
}

// A table of the given size with default cells, built the way the print routines start: clear,
// then rows, then columns.
PrintDataSource table(int rows, int columns)
{
    PrintDataSource s;
    clearPrintData(s, 0, 0);
    setPrintRows(s, rows);
    setPrintColumns(s, 1, columns);
    return s;
}

}  // namespace

class PrintTableTest : public QObject {
    Q_OBJECT
private slots:
    void freshPageSettings()
    {
        const PageSettings fresh;
        // Every one of the kMemberCount members is checked against its fresh value.
        for (int m = 0; m < PageSettings::kMemberCount; ++m) {
            int expected = 0;
            // Members 2 to 5 start at 230 and members 7, 8 and 15 start at 1; every other member
            // starts at 0.
            if (m >= 2 && m <= 5)
                expected = 230;
            if (m == 7 || m == 8 || m == 15)
                expected = 1;
            QCOMPARE(fresh.number(m), expected);
        }
        QCOMPARE(fresh.text(), QString());
        QVERIFY(!fresh.landscape());
        QCOMPARE(fresh.rowsPerPage(), 0);
        // A new data source starts with the fresh record.
        QCOMPARE(getPageSettings(PrintDataSource()), fresh);
    }

    void pageSettingsKeepWhatIsNotWritten()
    {
        PrintDataSource s;
        PageSettings p = getPageSettings(s);
        p.setNumber(0, 2);
        p.setNumber(1, 1);
        p.setNumber(17, 35);
        p.setNumber(18, -2);
        // These three writes are ignored. The reads below show the text member and member 19 still
        // at 0, and -1 names no member.
        p.setNumber(PageSettings::kTextMember, 99);  // the text member takes no number
        p.setNumber(19, 5);                          // no such member
        p.setNumber(-1, 5);
        p.setText(QStringLiteral("打印机"));
        setPageSettings(s, p);

        PageSettings back = getPageSettings(s);
        QCOMPARE(back.number(0), 2);
        QVERIFY(back.landscape());
        QCOMPARE(back.rowsPerPage(), 35);
        QCOMPARE(back.number(18), -2);
        QCOMPARE(back.number(PageSettings::kTextMember), 0);
        QCOMPARE(back.number(19), 0);
        QCOMPARE(back.text(), QStringLiteral("打印机"));
        QCOMPARE(back.number(7), 1);  // never written: still the fresh value
        QCOMPARE(back.number(3), 230);
        // Numbers are stored as given, even INT_MIN, with no clamping.
        back.setNumber(6, INT_MIN);
        QCOMPARE(back.number(6), INT_MIN);

        // Clearing the table keeps the settings: a routine writes them first.
        setPrintRows(s, 3);
        setPrintColumns(s, 1, 2);
        clearPrintData(s, 0, 0);
        QCOMPARE(printRowCount(s), 0);
        QCOMPARE(printColumnCount(s), 0);
        // The record read back still equals the one written before the table was sized and
        // cleared.
        QCOMPARE(getPageSettings(s), p);
    }

    void sizeAndClear()
    {
        // Four rows by three columns, given text, a width, a height, fonts, lines and a merge
        // before any resizing.
        PrintDataSource s = table(4, 3);
        QCOMPARE(printRowCount(s), 4);
        QCOMPARE(printColumnCount(s), 3);
        setPrintCellText(s, 4, 3, QStringLiteral("末"));
        setPrintColumnWidth(s, 1, 1, 500);
        setPrintRowHeight(s, 2, 1, 92);
        setPrintFontName(s, 1, 1, 4, 3, QStringLiteral("黑体"));
        setPrintBorders(s, 1, 1, 4, 3, 63);
        // A one-row merge across all three columns, which growth keeps and shrinking later cuts.
        mergePrintCells(s, 1, 1, 1, 3);

        // Growing keeps everything laid out so far; new cells take the defaults.
        setPrintRows(s, 6);
        setPrintColumns(s, 1, 5);
        QCOMPARE(s.cellText(4, 3), QStringLiteral("末"));
        QCOMPARE(s.columnWidth(1), 500);
        QCOMPARE(s.columnWidth(5), PrintDataSource::kDefaultColumnWidth);
        QCOMPARE(s.rowHeight(2), 92);
        QCOMPARE(s.rowHeight(6), PrintDataSource::kDefaultRowHeight);
        QCOMPARE(s.cellFormat(4, 3).fontName, QStringLiteral("黑体"));
        QCOMPARE(s.cellFormat(6, 5).fontName, PrintDataSource::defaultFontName());
        QCOMPARE(s.mergedBlockAt(1, 3), (PrintBlock{1, 1, 1, 3}));

        // Shrinking drops what lies outside and cuts merges at the new edge.
        setPrintColumns(s, 1, 2);
        // At two columns the merge is cut to columns 1 and 2 rather than dropped.
        QCOMPARE(s.mergedBlockAt(1, 2), (PrintBlock{1, 1, 1, 2}));
        setPrintColumns(s, 1, 1);
        // At one column the block would be a single cell, so the merge goes.
        QVERIFY(!s.mergedBlockAt(1, 1));  // one cell is no merge
        setPrintColumns(s, 1, 3);
        // Growing back does not restore what shrinking dropped, so cell (4, 3) is empty again.
        QCOMPARE(s.cellText(4, 3), QString());

        // Refused sizes leave the table as it was.
        const QStringList before = snapshot(s);
        setPrintRows(s, -1);
        setPrintColumns(s, 1, -4);
        // A first argument other than 1, here 2 or 0, refuses the whole call.
        setPrintColumns(s, 2, 4);  // the first argument is always 1
        setPrintColumns(s, 0, 4);
        setPrintColumns(s, 1, PrintDataSource::kMaxColumns + 1);
        setPrintRows(s, PrintDataSource::kMaxRows + 1);
        // One row past kMaxCells / 3 at three columns goes over the cell limit, even where the row
        // count alone would be allowed.
        setPrintRows(s, int(PrintDataSource::kMaxCells / 3) + 1);  // 3 columns: too many cells
        setPrintRows(s, INT_MAX);
        QCOMPARE(snapshot(s), before);

        // An empty table, and a clear that gives a size.
        clearPrintData(s, 0, 0);
        // With no rows or columns the snapshot holds only the size line.
        QCOMPARE(snapshot(s), QStringList{QStringLiteral("0x0")});
        clearPrintData(s, 2, 2);
        QCOMPARE(printRowCount(s), 2);
        QCOMPARE(s.cellText(1, 1), QString());
        // A negative row count clears to 0 rows while the 3 columns still apply.
        clearPrintData(s, -5, 3);
        QCOMPARE(printRowCount(s), 0);
        QCOMPARE(printColumnCount(s), 3);
    }

    void blocksEndAtTheTableEdge_data()
    {
        // A block is kept only when it starts inside the table and both counts are positive. Its
        // counts are then cut at the last row or column, so rows 5 to 13 of column 3 become rows 5
        // and 6.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        // The table is 6 rows by 4 columns.
        QTest::newRow("inside") << 2 << 2 << 2 << 2 << true << 3 << 3;
        QTest::newRow("50 columns means to the end") << 1 << 1 << 1 << 50 << true << 1 << 4;
        QTest::newRow("past the last row") << 5 << 3 << 9 << 1 << true << 6 << 3;
        // Counts of INT_MAX still end at row 6 and column 4, with no overflow on the way.
        QTest::newRow("as large as int") << 3 << 2 << INT_MAX << INT_MAX << true << 6 << 4;
        QTest::newRow("last cell") << 6 << 4 << 1 << 1 << true << 6 << 4;
        QTest::newRow("no rows") << 1 << 1 << 0 << 3 << false << 0 << 0;
        QTest::newRow("no columns") << 1 << 1 << 3 << 0 << false << 0 << 0;
        QTest::newRow("negative rows") << 3 << 1 << -2 << 3 << false << 0 << 0;
        QTest::newRow("negative columns") << 3 << 3 << 1 << -1 << false << 0 << 0;
        QTest::newRow("row 0") << 0 << 1 << 2 << 2 << false << 0 << 0;
        QTest::newRow("column 0") << 1 << 0 << 2 << 2 << false << 0 << 0;
        QTest::newRow("negative start") << -3 << -1 << 5 << 5 << false << 0 << 0;
        QTest::newRow("below the table") << 7 << 1 << 1 << 1 << false << 0 << 0;
        QTest::newRow("right of the table") << 1 << 5 << 1 << 1 << false << 0 << 0;
        // A start of INT_MAX is outside the table, so the huge counts never come into play.
        QTest::newRow("far outside") << INT_MAX << INT_MAX << INT_MAX << INT_MAX << false << 0 << 0;
    }
    void blocksEndAtTheTableEdge()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, kept);
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);

        PrintDataSource s = table(6, 4);
        setPrintCellText(s, 2, 2, QStringLiteral("原样"));
        // clip takes start row, start column, rows and columns, and yields nothing for a refused
        // block.
        const std::optional<PrintBlock> clipped = s.clip({row, column, rows, columns});
        QCOMPARE(bool(clipped), kept);
        if (kept) {
            QCOMPARE(clipped->row, row);
            QCOMPARE(clipped->column, column);
            QCOMPARE(clipped->lastRow(), lastRow);
            QCOMPARE(clipped->lastColumn(), lastColumn);
        }

        // Every block operation agrees with the clip: it changes exactly the
        // cells of the kept block, or nothing at all.
        const QStringList before = snapshot(s);
        // Every block operation gets the same arguments as clip, so each must cut or refuse them
        // the same way.
        setPrintFontName(s, row, column, rows, columns, QStringLiteral("黑体"));
        setPrintFontSize(s, row, column, rows, columns, 60);
        setPrintBold(s, row, column, rows, columns, 1);
        setPrintAlignment(s, row, column, rows, columns, print_align::Right);
        setPrintBorders(s, row, column, rows, columns, print_border::All);
        mergePrintCells(s, row, column, rows, columns);
        if (!kept) {
            QCOMPARE(snapshot(s), before);
            return;
        }
        for (int r = 1; r <= 6; ++r) {
            for (int c = 1; c <= 4; ++c) {
                const bool inside = clipped->contains(r, c);
                const PrintCellFormat f = s.cellFormat(r, c);
                QCOMPARE(f.bold, inside);
                QCOMPARE(f.fontSize, inside ? 60 : PrintDataSource::kDefaultFontSize);
                QCOMPARE(f.alignment, inside ? print_align::Right : PrintDataSource::kDefaultAlignment);
                // With print_border::All every cell of the block gets some line, and no cell
                // outside it gets one.
                QCOMPARE(s.cellLines(r, c) != 0, inside);
            }
        }
        const bool oneCell = clipped->rows == 1 && clipped->columns == 1;
        // A kept block of more than one cell becomes a merge, found from its first cell and,
        // below, from its last.
        QCOMPARE(bool(s.mergedBlockAt(row, column)), !oneCell);
        if (!oneCell)
            QCOMPARE(*s.mergedBlockAt(lastRow, lastColumn), *clipped);
        // Formatting and merging leave the text of cell (2, 2) alone, whether it lies inside the
        // block or not.
        QCOMPARE(s.cellText(2, 2), QStringLiteral("原样"));
    }

    void mergedBlocks()
    {
        PrintDataSource s = table(8, 5);
        setPrintCellText(s, 1, 1, QStringLiteral("标题"));
        setPrintCellText(s, 1, 2, QStringLiteral("被盖住"));
        // The count of 50 columns is cut to the five the table has.
        mergePrintCells(s, 1, 1, 1, 50);
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(s.mergedBlockAt(1, c), (PrintBlock{1, 1, 1, 5}));
        QVERIFY(!s.mergedBlockAt(2, 1));
        // The covered cells keep their texts; the block shows the first one.
        QCOMPARE(s.cellText(1, 2), QStringLiteral("被盖住"));

        // Two blocks side by side, like a photo box beside a text column.
        mergePrintCells(s, 2, 2, 4, 1);
        // The two blocks touch but do not overlap, so both stay beside the title block.
        mergePrintCells(s, 2, 3, 7, 1);
        QCOMPARE(s.mergedBlocks(), (QList<PrintBlock>{{1, 1, 1, 5}, {2, 2, 4, 1}, {2, 3, 7, 1}}));

        // A merge that overlaps earlier ones replaces them.
        mergePrintCells(s, 5, 1, 2, 3);
        // The new block covers rows 5 and 6 of columns 2 and 3, which overlaps both column blocks.
        // Both are removed whole, not trimmed, and the title block stays.
        QCOMPARE(s.mergedBlocks(), (QList<PrintBlock>{{1, 1, 1, 5}, {5, 1, 2, 3}}));
        QVERIFY(!s.mergedBlockAt(2, 2));
        // (8, 3) was in the second column block and is free once that block is gone.
        QVERIFY(!s.mergedBlockAt(8, 3));

        // A single cell merges nothing and leaves the blocks alone.
        mergePrintCells(s, 5, 1, 1, 1);
        // The block anchored at (5, 1) is still whole after the one-cell merge.
        QCOMPARE(s.mergedBlockAt(5, 1), (PrintBlock{5, 1, 2, 3}));
        clearPrintData(s, 0, 0);
        QVERIFY(s.mergedBlocks().isEmpty());
    }

    void borderMasks_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QList<int>>("lines");  // per cell of a 2 x 3 block, row by row
        using namespace print_border;
        // Short names for the four line bits a cell can hold.
        const int L = Left, T = Top, R = Right, B = Bottom;
        // Bits 1, 2, 4 and 8 draw the block's left, top, right and bottom outline, each only on
        // the cells along that side.
        QTest::newRow("left") << 1 << QList<int>{L, 0, 0, L, 0, 0};
        QTest::newRow("top") << 2 << QList<int>{T, T, T, 0, 0, 0};
        QTest::newRow("right") << 4 << QList<int>{0, 0, R, 0, 0, R};
        QTest::newRow("bottom") << 8 << QList<int>{0, 0, 0, B, B, B};
        QTest::newRow("card middle 5") << 5 << QList<int>{L, 0, R, L, 0, R};
        QTest::newRow("card top 7") << 7 << QList<int>{L | T, T, T | R, L, 0, R};
        QTest::newRow("card bottom 13") << 13 << QList<int>{L, 0, R, L | B, B, B | R};
        QTest::newRow("outline 15") << 15 << QList<int>{L | T, T, T | R, L | B, B, B | R};
        // 16 draws the lines between columns on both cells that share each one, so the middle
        // column gets left and right.
        QTest::newRow("inner columns 16") << 16 << QList<int>{R, L | R, L, R, L | R, L};
        // 32 draws the lines between rows, as the bottom of row 2's cells and the top of row 3's.
        QTest::newRow("inner rows 32") << 32 << QList<int>{B, B, B, T, T, T};
        const int all = L | T | R | B;
        QTest::newRow("every line 63") << 63 << QList<int>{all, all, all, all, all, all};
        // Bits above 63 are dropped, which leaves only the left outline here.
        QTest::newRow("higher bits ignored") << (64 | 1) << QList<int>{L, 0, 0, L, 0, 0};
        QTest::newRow("none") << 0 << QList<int>{0, 0, 0, 0, 0, 0};
        // A negative mask draws nothing at all rather than the bits of its two's complement.
        QTest::newRow("negative") << -1 << QList<int>{0, 0, 0, 0, 0, 0};
    }
    void borderMasks()
    {
        QFETCH(int, mask);
        QFETCH(QList<int>, lines);
        PrintDataSource s = table(4, 5);
        // A 2 by 3 block from (2, 2), with a free row above and below it and a free column on each
        // side.
        setPrintBorders(s, 2, 2, 2, 3, mask);
        QList<int> got;
        // The six cells are gathered row by row, in the order the data lists them.
        for (int r = 2; r <= 3; ++r)
            for (int c = 2; c <= 4; ++c)
                got << s.cellLines(r, c);
        QCOMPARE(got, lines);
        // Lines go only into the block's cells, so rows 1 and 4, next to its top and bottom, stay
        // without lines.
        for (int c = 1; c <= 5; ++c) {  // nothing outside the block
            QCOMPARE(s.cellLines(1, c), 0);
            QCOMPARE(s.cellLines(4, c), 0);
        }
    }

    void linesAddUp()
    {
        // A card: its first line draws 7, its middle lines 5, its last 13;
        // together they close a box, and a later 0 removes nothing.
        PrintDataSource s = table(3, 1);
        // Each cell of the column gets its own mask, as one card column does in printStaffCards.
        setPrintBorders(s, 1, 1, 1, 1, 7);
        setPrintBorders(s, 2, 1, 1, 1, 5);
        setPrintBorders(s, 3, 1, 1, 1, 13);
        // Masks are OR-ed into a cell's lines, so writing 0 over all three cells leaves them as
        // they were.
        setPrintBorders(s, 1, 1, 3, 1, 0);
        QCOMPARE(s.cellLines(1, 1), 7);
        QCOMPARE(s.cellLines(2, 1), 5);
        QCOMPARE(s.cellLines(3, 1), 13);
        setPrintBorders(s, 2, 1, 1, 1, print_border::Top);
        // Adding Top to the middle cell's 5 gives 7.
        QCOMPARE(s.cellLines(2, 1), 7);
    }

    void formats()
    {
        PrintDataSource s = table(3, 3);
        const PrintCellFormat plain = s.cellFormat(1, 1);
        QCOMPARE(plain.fontName, QStringLiteral("宋体"));
        QCOMPARE(plain.fontSize, PrintDataSource::kDefaultFontSize);
        QVERIFY(!plain.bold);
        QCOMPARE(plain.alignment, print_align::Left);

        setPrintFontName(s, 1, 1, 1, 3, QStringLiteral("黑体"));
        setPrintFontSize(s, 1, 1, 1, 3, 60);
        // Bold takes 1 to set and 0 to clear, on the single cell (1, 2).
        setPrintBold(s, 1, 2, 1, 1, 1);
        setPrintAlignment(s, 1, 1, 1, 1, print_align::Centred);
        setPrintAlignment(s, 1, 2, 1, 1, print_align::TopRight);
        setPrintAlignment(s, 1, 3, 1, 1, print_align::Right);
        QCOMPARE(s.cellFormat(1, 3).fontName, QStringLiteral("黑体"));
        QCOMPARE(s.cellFormat(1, 3).fontSize, 60);
        QVERIFY(s.cellFormat(1, 2).bold);
        QVERIFY(!s.cellFormat(1, 1).bold);
        // Centred reads back as 5, TopRight as 2 and Right as 6.
        QCOMPARE(s.cellFormat(1, 1).alignment, 5);
        QCOMPARE(s.cellFormat(1, 2).alignment, 2);
        QCOMPARE(s.cellFormat(1, 3).alignment, 6);

        // Values that mean nothing leave the cells as they were.
        setPrintFontSize(s, 1, 1, 1, 3, 0);
        // A size of 0 or below is no size, and 16 and -1 are no alignment, so every cell keeps 60
        // and 5.
        setPrintFontSize(s, 1, 1, 1, 3, -41);
        setPrintAlignment(s, 1, 1, 1, 3, 16);
        setPrintAlignment(s, 1, 1, 1, 3, -1);
        QCOMPARE(s.cellFormat(1, 1).fontSize, 60);
        QCOMPARE(s.cellFormat(1, 1).alignment, 5);
        // Bold 0 takes bold away again; an empty font name goes back to the default.
        setPrintBold(s, 1, 2, 1, 1, 0);
        // Clearing bold and resetting the font to the default are done by values, not by refusals.
        QVERIFY(!s.cellFormat(1, 2).bold);
        setPrintFontName(s, 1, 1, 1, 1, QString());
        QCOMPARE(s.cellFormat(1, 1).fontName, QStringLiteral("宋体"));
        // A huge size is held to the largest one.
        setPrintFontSize(s, 2, 1, 1, 1, INT_MAX);
        // INT_MAX was clamped to kMaxFontSize rather than refused.
        QCOMPARE(s.cellFormat(2, 1).fontSize, PrintDataSource::kMaxFontSize);
        // Outside the table every cell reads as the defaults.
        QCOMPARE(s.cellFormat(9, 9).fontSize, PrintDataSource::kDefaultFontSize);
        // Reading outside the table, including row 0 and column 0, gives default formats and empty
        // text.
        QCOMPARE(s.cellText(0, 0), QString());
    }

    void widthsAndHeights()
    {
        // No rows but four columns, so widths can be set before any row exists.
        PrintDataSource s = table(0, 4);
        // A table without rows has its columns' widths all the same.
        setPrintColumnWidth(s, 1, 1, 120);
        // A count of 50 from column 2 reaches the last column, giving columns 2 to 4 the width
        // 300.
        setPrintColumnWidth(s, 2, 50, 300);
        QCOMPARE(s.columnWidth(1), 120);
        QCOMPARE(s.columnWidth(4), 300);
        // A negative width, start column 0 and start column 5 past the four columns are each
        // refused; column 1 keeps 120.
        setPrintColumnWidth(s, 1, 1, -5);
        setPrintColumnWidth(s, 0, 2, 10);
        setPrintColumnWidth(s, 5, 1, 10);
        QCOMPARE(s.columnWidth(1), 120);
        // Zero is accepted as a width, unlike a negative one.
        setPrintColumnWidth(s, 3, 1, 0);  // a hidden column
        QCOMPARE(s.columnWidth(3), 0);
        // INT_MAX is clamped to kMaxLength rather than refused.
        setPrintColumnWidth(s, 2, 1, INT_MAX);
        QCOMPARE(s.columnWidth(2), PrintDataSource::kMaxLength);

        setPrintRows(s, 3);
        setPrintRowHeight(s, 1, 1, 100);
        // A count of 9 from row 2 ends at row 3, so rows 2 and 3 get 92.
        setPrintRowHeight(s, 2, 9, 92);
        setPrintRowHeight(s, 1, 1, -1);
        // Row 4 lies past the three rows and row -1 before the first, so both calls are refused.
        setPrintRowHeight(s, 4, 1, 50);
        setPrintRowHeight(s, -1, 3, 50);
        QCOMPARE(s.rowHeight(1), 100);
        QCOMPARE(s.rowHeight(3), 92);
        // Outside the table both a row height and a column width read as 0.
        QCOMPARE(s.rowHeight(4), 0);
        QCOMPARE(s.columnWidth(0), 0);
    }
};

QTEST_MAIN(PrintTableTest)
#include "printtable_test.moc"
