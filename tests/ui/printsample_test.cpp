// Two sample documents laid out the way the program's print routines lay
// out theirs, printed through printTable and read back from the PDF: an
// athlete sheet of 35 rows a page, and staff cards two by two.
#include "app/AppSetup.h"
#include "support/PdfText.h"
#include "support/PrintSamples.h"
#include "ui/PrintCapture.h"
#include "ui/PrintTable.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace ui;

namespace {

// One sheet row's athlete fields, all kept as text, in the order of the columns after the running
// number.
struct Athlete {
    QString number, name, sex, unit, group, item;
};

// Builds count athletes numbered from 1; a count of 0 or less gives an empty list.
QList<Athlete> athletes(int count)
{
    const QStringList units = {QStringLiteral("第一中学"), QStringLiteral("实验小学"), QStringLiteral("青少年宫")};
    QList<Athlete> list;
    // Each number is "2026" and then i padded to four digits, so athlete 7 gets 20260007. Odd i
    // take the first sex string. The unit cycles on i % 3, so athlete 1 gets units[1] and athlete
    // 3 gets units[0].
    for (int i = 1; i <= count; ++i)
        list << Athlete{QStringLiteral("2026%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("选手%1").arg(i),
                        i % 2 ? QStringLiteral("男") : QStringLiteral("女"), units.at(i % 3), QStringLiteral("初中"),
                        QStringLiteral("A01、四驱车")};
    return list;
}

// An athlete sheet: 30 athletes a printed page under three title rows and a
// header, closed by a footer; 35 table rows a page.
void printAthleteSheet(PrintDataSource& source, const QString& category, const QList<Athlete>& list)
{
    // Thirty athlete rows, three title rows, one header and one footer make the 35 rows of a full
    // page. So kRowsPerPage must stay kPerPage + 5 and must match the 35 written into member 17
    // below.
    constexpr int kPerPage = 30, kRowsPerPage = 35, kColumns = 7;
    // Widths in the order of the seven headers; index c - 1 serves column c.
    const int widths[kColumns] = {120, 400, 190, 110, 600, 150, 550};
    const QStringList headers = {QStringLiteral("序号"), QStringLiteral("参赛编号"), QStringLiteral("姓名"),
                                 QStringLiteral("性别"), QStringLiteral("单位"), QStringLiteral("组别"),
                                 QStringLiteral("项目")};

    beginPrintLayout();
    PageSettings settings = getPageSettings(source);
    // Pairs of member and value. Only these members are overwritten; the rest keep what
    // getPageSettings returned. Member 17 is the one rowsPerPage reads, and 35 makes it match the
    // rows laid out per page.
    const int written[][2] = {{0, 2}, {1, 0}, {2, 100}, {3, 160}, {4, 100}, {5, 150}, {6, 6}, {14, 0}, {17, 35}, {18, -2}};
    for (const auto& w : written)
        settings.setNumber(w[0], w[1]);
    setPageSettings(source, settings);
    // Clearing keeps the page settings just written and drops any table already in the source, so
    // the sizing below starts from nothing.
    clearPrintData(source, 0, 0);

    const int n = int(list.size());
    const int full = n / kPerPage, rest = n % kPerPage;
    // Full pages take 35 rows each and a partial last page takes only rest + 5. So 1 athlete gives
    // 6 rows, 31 give 35 + 6 = 41 and 65 give 70 + 10 = 80, as athleteSheet_data expects. Every
    // row the loop writes falls inside this size.
    setPrintRows(source, kRowsPerPage * full + (rest > 0 ? rest + 5 : 0));
    setPrintColumns(source, 1, kColumns);
    for (int c = 1; c <= kColumns; ++c)
        setPrintColumnWidth(source, c, 1, widths[c - 1]);

    for (int i = 1; i <= n; ++i) {
        // page counts from 0 and place runs from 1 to 30 within it. Athlete 31 is place 1 of page
        // 1, whose rows start after top = 35.
        const int page = (i - 1) / kPerPage, place = i - kPerPage * page;
        const int top = kRowsPerPage * page;
        // Titles and header are written once per page, when its first athlete comes up, on rows
        // top + 1 to top + 4.
        if (place == 1) {
            const QString titles[] = {category, QStringLiteral("检  录  单"),
                                      QStringLiteral("项目：A01、四驱车         场地：             日期：")};
            const int heights[] = {90, 120, 90}, sizes[] = {60, 90, 50};
            for (int t = 0; t < 3; ++t) {
                // Each title is one cell merged across all seven columns, so its text spans the
                // sheet.
                mergePrintCells(source, top + 1 + t, 1, 1, kColumns);
                setPrintCellText(source, top + 1 + t, 1, titles[t]);
                setPrintRowHeight(source, top + 1 + t, 1, heights[t]);
                setPrintFontName(source, top + 1 + t, 1, 1, kColumns, QStringLiteral("黑体"));
                setPrintFontSize(source, top + 1 + t, 1, 1, kColumns, sizes[t]);
                setPrintAlignment(source, top + 1 + t, 1, 1, kColumns, t < 2 ? print_align::Centred : print_align::Left);
            }
            for (int c = 1; c <= kColumns; ++c)
                setPrintCellText(source, top + 4, c, headers.at(c - 1));
            setPrintRowHeight(source, top + 4, 1, 92);
            setPrintBold(source, top + 4, 1, 1, kColumns, 1);
            setPrintAlignment(source, top + 4, 1, 1, kColumns, print_align::Centred);
            setPrintBorders(source, top + 4, 1, 1, kColumns, print_border::All);
        }
        const Athlete& a = list.at(i - 1);
        // Athlete rows start at top + 5 because place starts at 1; place 30 lands on top + 34.
        const int row = top + 4 + place;
        const QString cells[] = {QString::number(i), a.number, a.name, a.sex, a.unit, a.group, a.item};
        for (int c = 1; c <= kColumns; ++c)
            setPrintCellText(source, row, c, cells[c - 1]);
        setPrintRowHeight(source, row, 1, 92);
        setPrintFontSize(source, row, 1, 1, kColumns, 41);
        // Only these four columns are centred; the competition number, unit and item keep the
        // default left alignment.
        for (int c : {1, 3, 4, 6})
            setPrintAlignment(source, row, c, 1, 1, print_align::Centred);
        setPrintBorders(source, row, 1, 1, kColumns, print_border::All);
        // The footer follows the 30th athlete of a page or the very last athlete. After place 30
        // it fills top + 35, the page's last row. On a partial page it fills the last row sized
        // above.
        if (place == kPerPage || i == n) {
            mergePrintCells(source, row + 1, 1, 1, kColumns);
            setPrintRowHeight(source, row + 1, 1, 180);
            setPrintCellText(source, row + 1, 1, QStringLiteral("选择顺序：1、类别码（A）→2、项目码（A01）"));
        }
    }
    printTable(source, nullptr, QStringLiteral("检录单"));
}

// Staff cards, two side by side, six table rows a card, twelve rows (two
// card rows) a printed page; each card is boxed by lines 7, 5 and 13.
void printStaffCards(PrintDataSource& source, const QString& category, const QList<QPair<QString, QString>>& people,
                     const QString& hostUnit, const QString& date)
{
    beginPrintLayout();
    PageSettings settings = getPageSettings(source);
    // Same pairs as the athlete sheet except for some values. Member 17 at 12 makes a page hold
    // two card rows of six table rows.
    const int written[][2] = {{0, 2}, {1, 0}, {2, 175}, {3, 180}, {4, 100}, {5, 180}, {6, 6}, {14, 0}, {17, 12}, {18, -2}};
    for (const auto& w : written)
        settings.setNumber(w[0], w[1]);
    setPageSettings(source, settings);
    clearPrintData(source, 0, 0);
    const int n = int(people.size());
    // One card row per two people, rounded up. Five people need 6 * 3 = 18 rows, and the last card
    // row has an empty right half.
    setPrintRows(source, 6 * ((n + 1) / 2));
    setPrintColumns(source, 1, 2);
    // Columns 1 and 2 both take width 830, one column per card.
    setPrintColumnWidth(source, 1, 2, 830);

    for (int k = 1; k <= n; ++k) {
        // Odd k takes the left column and the following even k sits beside it on the same six
        // rows. For example, k = 5 gives top 12 and column 1, which is rows 13 to 18.
        const int top = 6 * ((k - 1) / 2), column = k % 2 ? 1 : 2;
        const QString role = people.at(k - 1).first;
        // The role's first two characters each get a line of their own, with a blank line between
        // them; role.at(1) needs a role of at least two characters.
        const QString lines[] = {category,
                                 QStringLiteral("\r\n%1\r\n\r\n%2").arg(role.at(0)).arg(role.at(1)),
                                 QStringLiteral("     姓    名：") + people.at(k - 1).second,
                                 QStringLiteral("     学    校：第一中学"),
                                 QStringLiteral("     定点单位：") + hostUnit,
                                 date};
        const int heights[] = {200, 600, 100, 100, 100, 150};
        // 5 is the value print_align::Centred reads back as, so the category and role lines are
        // centred.
        const int aligns[] = {5, 5, 4, 4, 4, print_align::TopRight};
        const int sizes[] = {40, 120, 35, 35, 35, 30};
        // By the border masks, 7 draws left, top and right, 5 draws left and right, and 13 draws
        // left, bottom and right. Together the six cells of a card close into one box.
        const int borders[] = {7, 5, 5, 5, 5, 13};
        for (int line = 0; line < 6; ++line) {
            const int row = top + 1 + line;
            // Both cards share their rows, so heights come only from the left card. Every card row
            // still gets them, because each card row starts with an odd k.
            if (column == 1)
                setPrintRowHeight(source, row, 1, heights[line]);
            setPrintCellText(source, row, column, lines[line]);
            setPrintAlignment(source, row, column, 1, 1, aligns[line]);
            if (line < 2)
                setPrintFontName(source, row, column, 1, 1, QStringLiteral("黑体"));
            setPrintFontSize(source, row, column, 1, 1, sizes[line]);
            // Only the category line stays regular; every later line is bold.
            setPrintBold(source, row, column, 1, 1, line == 0 ? 0 : 1);
            setPrintBorders(source, row, column, 1, 1, borders[line]);
        }
    }
    printTable(source, nullptr, QStringLiteral("证件"));
}

}  // namespace

class PrintSampleTest : public QObject {
    Q_OBJECT
private:
    // Shared folder for the golden-text tests, each of which writes into its own subfolder; it
    // lasts for the whole run.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        // Application setup runs once before any printing, on the QApplication instance QTEST_MAIN
        // creates.
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(dir_.isValid());
    }

    void athleteSheet_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // Rows follow the row formula in printAthleteSheet, and pages are one per 30 athletes
        // rounded up: 31 athletes spill onto a second page.
        QTest::newRow("one athlete") << 1 << 6 << 1;
        QTest::newRow("29 athletes") << 29 << 34 << 1;
        QTest::newRow("30 athletes") << 30 << 35 << 1;
        QTest::newRow("31 athletes") << 31 << 41 << 2;
        QTest::newRow("65 athletes") << 65 << 80 << 3;
    }
    void athleteSheet()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(int, pages);
        // A fresh folder per data row, so pdfFiles sees only this row's output and the count of
        // one holds.
        QTemporaryDir out;
        PrintCapture capture;
        capture.setPdfFolder(out.path());
        PrintDataSource source;
        printAthleteSheet(source, QStringLiteral("2026年青少年航空航天模型锦标赛"), athletes(count));
        QCOMPARE(printRowCount(source), rows);
        QCOMPARE(capture.pdfFiles().size(), 1);
        const QString pdf = capture.pdfFiles().first();
        QCOMPARE(testpdf::pageCount(pdf), pages);
        const QSizeF size = testpdf::pageSize(pdf);
        QVERIFY(size.height() > size.width());  // portrait
        // Every page: its titles, header, its own athletes in order, footer.
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = testpdf::foldedLines(pdf, page);
            const int first = 30 * (page - 1) + 1, last = qMin(count, 30 * page);
            // Each page holds three titles and a header, its own athletes, then the footer. For 65
            // athletes, page 3 holds athletes 61 to 65, so 4 + 5 + 1 = 10 lines.
            QCOMPARE(lines.size(), 4 + (last - first + 1) + 1);
            QCOMPARE(lines.at(0), QStringLiteral("2026年青少年航空航天模型锦标赛"));
            // The title's doubled spaces come back single in the folded lines; the third title
            // line is not compared.
            QCOMPARE(lines.at(1), QStringLiteral("检 录 单"));
            QCOMPARE(lines.at(3), QStringLiteral("序号 参赛编号 姓名 性别 单位 组别 项目"));
            // A page's first athlete row opens with running number, padded competition number and
            // name; on page 2 that is "31 20260031 选手31 ".
            QVERIFY(lines.at(4).startsWith(QStringLiteral("%1 2026%2 选手%1 ").arg(first).arg(first, 4, 10, QLatin1Char('0'))));
            // The line before the footer is the page's last athlete, opening with its running
            // number.
            QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral("%1 ").arg(last)));
            QCOMPARE(lines.last(), QStringLiteral("选择顺序：1、类别码（A）→2、项目码（A01）"));
        }
    }

    void athleteSheetMatchesItsGoldenText()
    {
        PrintCapture capture;
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("sheet")));
        capture.setPdfFolder(dir_.filePath(QStringLiteral("sheet")));
        PrintDataSource source;
        printAthleteSheet(source, QStringLiteral("2026年青少年航空航天模型锦标赛"), athletes(3));
        // value(0) yields an empty path when no PDF was written, so a missing file shows up as a
        // failed comparison.
        QCOMPARE(testpdf::foldedLines(capture.pdfFiles().value(0)), testprint::goldenLines(QStringLiteral("athlete_sheet.txt")));
    }

    void staffCards()
    {
        PrintCapture capture;
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("cards")));
        capture.setPdfFolder(dir_.filePath(QStringLiteral("cards")));
        PrintDataSource source;
        // The fifth person has an empty name; the fourth and fifth share a role.
        const QList<QPair<QString, QString>> people = {
            {QStringLiteral("领队"), QStringLiteral("王老师")}, {QStringLiteral("教练"), QStringLiteral("李教练")},
            {QStringLiteral("教练"), QStringLiteral("赵教练")}, {QStringLiteral("裁判"), QStringLiteral("陈裁判")},
            {QStringLiteral("裁判"), QStringLiteral("")}};
        printStaffCards(source, QStringLiteral("航海模型"), people, QStringLiteral("市青少年宫"),
                        QStringLiteral("2026年5月6日"));
        // Five people in two columns need three card rows of six: 18 rows.
        QCOMPARE(printRowCount(source), 18);
        // The fifth card's right neighbour stays empty, without lines.
        QCOMPARE(source.cellText(13, 2), QString());
        // No lines are drawn in (13, 2), because no sixth card exists. Rows 13 and 18 of column 1
        // are the fifth card's top and bottom, with the masks 7 and 13.
        QCOMPARE(source.cellLines(13, 2), 0);
        QCOMPARE(source.cellLines(13, 1), 7);
        QCOMPARE(source.cellLines(18, 1), 13);

        const QString pdf = capture.pdfFiles().value(0);
        // Twelve rows a page hold two card rows, so cards 1 to 4 fill page 1 and card 5 stands
        // alone on page 2.
        QCOMPARE(testpdf::pageCount(pdf), 2);  // four cards, then one
        QCOMPARE(testpdf::foldedLines(pdf, 1), testprint::goldenLines(QStringLiteral("staff_cards_page1.txt")));
        QCOMPARE(testpdf::foldedLines(pdf, 2), testprint::goldenLines(QStringLiteral("staff_cards_page2.txt")));

        // The date line sits at the right of its card.
        for (const testpdf::Word& w : testpdf::words(pdf)) {
            // The first matching word on page 1 decides the check; the return skips the QFAIL
            // below.
            if (w.text == QStringLiteral("2026年5月6日") && w.page == 1) {
                // The left card's right edge is the 180 offset plus the 830 column width,
                // converted at 72 points per 254 units. 1010 * 72 / 254 is about 286.3 points, so
                // the word must end between about 271.3 and 286.3.
                const double cardRight = (180 + 830) * 72.0 / 254.0;
                QVERIFY2(w.box.right() > cardRight - 15 && w.box.right() < cardRight,
                         qPrintable(QString::number(w.box.right())));
                return;
            }
        }
        QFAIL("no date line on page 1");
    }
};

QTEST_MAIN(PrintSampleTest)
#include "printsample_test.moc"
