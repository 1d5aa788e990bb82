// The printed documents of the report pages and the award list, laid out
// from plain rows and read back from their PDF files, and the program-book
// text.
#include "db/GbkText.h"
#include "reports/CardLayouts.h"
#include "reports/ProgramBookText.h"
#include "reports/SheetLayouts.h"
#include "resultlists/AwardList.h"
#include "resultlists/ListTexts.h"
#include "support/PdfText.h"
#include "ui/PrintCapture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using resultlists::GridCopy;
using resultlists::ListHeading;

namespace {

// Fixed print time, so that footers and dates can be compared exactly: the award list prints it as
// "2024年5月6日 09:05:00" and the score sheet prints only the date.
const QDateTime kPrinted(QDate(2024, 5, 6), QTime(9, 5, 0));

// An individual results grid: R raw scores, C composites, then 名次, 奖级, account.
GridCopy resultsGrid(int athletes, int raw, int composites, const QString& numberStem = QStringLiteral("N"))
{
    // Column order is six fixed titles, then the raw columns, then the composite columns, then
    // three trailing columns, so the grid is 9 + raw + composites wide. For example, raw 2 and
    // composites 2 give 13 titles.
    GridCopy g;
    g.titles = QStringList{"序号", "参赛编号", "姓名", "性别", "单位", "组别"};
    for (int i = 1; i <= raw; ++i)
        g.titles << QStringLiteral("原始%1").arg(i);
    for (int i = 1; i <= composites; ++i)
        g.titles << QStringLiteral("综合%1").arg(i);
    g.titles << "名次" << "奖级" << "用户名";
    for (int a = 1; a <= athletes; ++a) {
        // The entry number is the stem plus the athlete index padded to three digits: athlete 7
        // becomes "N007" and athlete 31 becomes "N031".
        QStringList row{QString::number(a), numberStem + QString::number(a).rightJustified(3, QLatin1Char('0')),
                        QStringLiteral("选手%1").arg(a), QStringLiteral("女"), QStringLiteral("实验中学"), QStringLiteral("初中")};
        for (int i = 1; i <= raw; ++i)
            row << QStringLiteral("r%1").arg(i);
        for (int i = 1; i <= composites; ++i)
            row << QStringLiteral("c%1x%2").arg(i).arg(a);
        row << QString::number(a) << QStringLiteral("一等奖") << QStringLiteral("u1");
        g.rows << row;
    }
    return g;
}

// With the defaults, group, sex and mask are all empty, which gives the bare item line and no
// masking of entry numbers.
ListHeading heading(const QString& group = {}, const QString& sex = {}, const QString& mask = {})
{
    return {QStringLiteral("2024年航空模型锦标赛"), QStringLiteral("101.橡筋动力飞机"), group, sex, mask, kPrinted};
}

// Eight cells per row; the last one, the remark, is left empty so that printed lines end at the
// item text.
QList<QStringList> sheetRows(int n, const QString& item = QStringLiteral("01、弹射飞机"))
{
    QList<QStringList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')),
                            QStringLiteral("学生%1").arg(i), QStringLiteral("男"), QStringLiteral("一中"),
                            QStringLiteral("小学"), item, QString()};
    return rows;
}

// Group, school and gender are left unset; the roll-call footer shows each of them as "全部".
reports::SheetBuild build()
{
    reports::SheetBuild b;
    b.categoryCode = QStringLiteral("A");
    b.categoryName = QStringLiteral("航空模型");
    b.itemCode = QStringLiteral("01");
    b.itemTitle = QStringLiteral("01、弹射飞机");
    b.sortCaption = QStringLiteral("1、组别/单位/性别/参赛编号");
    return b;
}

int fontSize(const ui::PrintDataSource& s, int row, int column) { return s.cellFormat(row, column).fontSize; }

}  // namespace

class ReportDocumentsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The capture collects every PDF that printTable writes; the last one belongs to this call. If
    // none was written, value(-1) yields an empty path.
    QString print(const ui::PrintDataSource& source, ui::PrintCapture& capture)
    {
        ui::printTable(source, nullptr, QStringLiteral("doc"));
        return capture.pdfFiles().value(capture.pdfFiles().size() - 1);
    }

private slots:
    // ------------------------------------------------------------ 获奖成绩

    void awardListPages_data()
    {
        // Each page holds up to 30 athletes between four heading rows and one footer row. For
        // example, 31 athletes give 35 + (4 + 1 + 1) = 41 rows, and 61 give 35 + 35 + 6 = 76 rows.
        QTest::addColumn<int>("athletes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("30") << 30 << 35 << 1;
        QTest::newRow("31") << 31 << 41 << 2;
        QTest::newRow("45") << 45 << 55 << 2;
        QTest::newRow("61") << 61 << 76 << 3;
    }
    void awardListPages()
    {
        QFETCH(int, athletes);
        QFETCH(int, rows);
        QFETCH(int, pages);
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        resultlists::layOutAwardList(s, resultsGrid(athletes, 2, 2), heading(), {2, 2});
        QCOMPARE(ui::printRowCount(s), rows);
        // Ten printed columns: six fixed, two composites, 名次 and 奖级. The raw scores and the
        // account column are dropped.
        QCOMPARE(ui::printColumnCount(s), 10);
        // A full page is 4 heading rows + 30 athletes + 1 footer.
        QCOMPARE(s.pageSettings().rowsPerPage(), 35);
        QCOMPARE(s.pageSettings().number(3), 120);
        // The body size: 1..8 on every athlete row, but only 1..6 on the
        // first row of a page that another page follows.
        for (int p = 0; p < pages; ++p) {
            // Rows 1 to 4 of each page are headings, so the first athlete of page p sits on row
            // 35p + 5; page 1 starts at row 40.
            const int first = 35 * p + 5;
            // Page p holds athletes 30p + 1 to 30p + 30, so another page follows exactly when more
            // athletes remain. For example, 31 athletes with p = 0 gives 30 < 31.
            const bool more = 30 * (p + 1) < athletes;
            QCOMPARE(fontSize(s, first, 6), 41);
            QCOMPARE(fontSize(s, first, 7), more ? 40 : 41);
            QCOMPARE(fontSize(s, first, 9), 40);
            // The second athlete row is checked only if the page has one. With 31 athletes, page 2
            // holds just athlete 31, so the check is skipped.
            if (athletes - 30 * p > 1)
                QCOMPARE(fontSize(s, first + 1, 8), 41);
        }
        QCOMPARE(s.cellText(rows, 1), resultlists::resultListFooter(kPrinted));
        // The name column of the first athlete row is bold.
        QVERIFY(s.cellFormat(5, 3).bold);
        // Every cell framed, the titles and the footer too.
        QCOMPARE(s.cellLines(1, 1), 15);
        QCOMPARE(s.cellLines(rows, 1), 15);

        const QString pdf = print(s, capture);
        QCOMPARE(testpdf::pageCount(pdf), pages);
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = testpdf::foldedLines(pdf, page);
            QCOMPARE(lines.value(0), QStringLiteral("2024年航空模型锦标赛"));
            QCOMPARE(lines.value(1), QStringLiteral("获奖成绩"));
            // The raw-score and account titles never reach the page; the composites sit between 组别
            // and 名次.
            QCOMPARE(lines.value(3), QStringLiteral("序号 参赛编号 姓名 性别 单位 组别 综合1 综合2 名次 奖级"));
            const int a = 30 * (page - 1) + 1;
            // Each page restarts with its own first athlete: page 2 begins with "31 N031 选手31 …".
            QCOMPARE(lines.value(4), QStringLiteral("%1 N%2 选手%1 女 实验中学 初中 c1x%1 c2x%1 %1 一等奖")
                                         .arg(a)
                                         .arg(a, 3, 10, QLatin1Char('0')));
            QCOMPARE(lines.last(), QStringLiteral("裁判长： 成统裁判： 打印日期：2024年5月6日 09:05:00"));
        }
        // No raw score text appears anywhere in the printed file.
        QVERIFY(!testpdf::layoutText(pdf).contains(QStringLiteral("r1")));
    }

    void awardListCompositeColumns_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("composites");
        QTest::addColumn<int>("claimedRaw");
        QTest::addColumn<int>("claimedComposites");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("eighthHeader");
        // Columns are 8 + C. The composites share a width of 500 by integer division: C = 3 gives
        // 166 and C = 4 gives 125. The header of column 8 is 奖级 for C = 0, 名次 for C = 1, and a
        // composite title from C = 2 on.
        QTest::newRow("C=0") << 2 << 0 << 2 << 0 << 8 << 0 << QStringLiteral("奖级");
        QTest::newRow("C=1") << 3 << 1 << 3 << 1 << 9 << 500 << QStringLiteral("名次");
        QTest::newRow("C=3") << 1 << 3 << 1 << 3 << 11 << 166 << QStringLiteral("综合2");
        QTest::newRow("C=4") << 1 << 4 << 1 << 4 << 12 << 125 << QStringLiteral("综合2");
        // Counts that do not fit the grid are held to it.
        QTest::newRow("C past the grid") << 2 << 1 << 2 << 5 << 9 << 500 << QStringLiteral("名次");
        QTest::newRow("negative C") << 2 << 0 << 2 << -3 << 8 << 0 << QStringLiteral("奖级");
    }
    void awardListCompositeColumns()
    {
        QFETCH(int, raw);
        QFETCH(int, composites);
        QFETCH(int, claimedRaw);
        QFETCH(int, claimedComposites);
        QFETCH(int, columns);
        QFETCH(int, width);
        QFETCH(QString, eighthHeader);
        const GridCopy grid = resultsGrid(3, raw, composites);
        // The column count passed in is the grid's full title count, e.g. 6 + 2 + 1 + 3 = 12 for
        // the "C past the grid" row.
        const resultlists::AwardListColumns counts =
            resultlists::awardListColumns(static_cast<int>(grid.titles.size()), claimedRaw, claimedComposites);
        QCOMPARE(counts.composites, composites);
        ui::PrintDataSource s;
        resultlists::layOutAwardList(s, grid, heading(), counts);
        QCOMPARE(ui::printColumnCount(s), columns);
        if (composites > 0)
            QCOMPARE(s.columnWidth(7), width);
        // 名次 and 奖级 follow the composites directly: with C = 0 they land in columns 7 and 8.
        QCOMPARE(s.cellText(4, 7 + composites), QStringLiteral("名次"));
        QCOMPARE(s.cellText(4, 8 + composites), QStringLiteral("奖级"));
        QCOMPARE(s.cellText(5, 8 + composites), QStringLiteral("一等奖"));
        QCOMPARE(s.cellText(4, std::min(8, columns)), eighthHeader);
        // The first composite value lands in column 7, right after 组别.
        if (composites > 0)
            QCOMPARE(s.cellText(5, 7), QStringLiteral("c1x1"));
    }

    void awardListItemLineAndMasking_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("printed");
        const QString id18 = QStringLiteral("330102201005061234");
        // The item line is "项目：" plus the item, four blanks, then "组别：" with the group and a
        // 男子组/女子组/组 suffix. With neither group nor sex, only the blanks follow. Only an upper-case
        // "Y" masks: characters eleven through sixteen become stars, so a 12-character number
        // keeps its first ten characters and loses its last two.
        QTest::newRow("group and sex, masked") << "初中" << "男" << "Y" << id18
                                               << "项目：101.橡筋动力飞机    组别：初中男子组" << "3301022010******34";
        QTest::newRow("group only, N") << "初中" << "" << "N" << id18 << "项目：101.橡筋动力飞机    组别：初中组" << id18;
        QTest::newRow("sex only, empty flag") << "" << "女" << "" << id18 << "项目：101.橡筋动力飞机    组别：女子组" << id18;
        QTest::newRow("neither, lower-case y") << "" << "" << "y" << id18 << "项目：101.橡筋动力飞机    " << id18;
        QTest::newRow("12 characters masked") << "" << "" << "Y" << "AB1234567890" << "项目：101.橡筋动力飞机    "
                                              << "AB12345678**";
    }
    void awardListItemLineAndMasking()
    {
        QFETCH(QString, group);
        QFETCH(QString, sex);
        QFETCH(QString, mask);
        QFETCH(QString, number);
        QFETCH(QString, line);
        QFETCH(QString, printed);
        GridCopy grid = resultsGrid(1, 1, 1);
        // Column 1 of a grid row is the entry number, the value that masking acts on.
        grid.rows[0][1] = number;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        resultlists::layOutAwardList(s, grid, heading(group, sex, mask), {1, 1});
        // Row 3 is the item line, and row 5 column 2 is the first athlete's entry number.
        QCOMPARE(s.cellText(3, 1), line);
        QCOMPARE(s.cellText(5, 2), printed);
        const QStringList lines = testpdf::foldedLines(print(s, capture));
        QVERIFY2(lines.value(4).contains(printed), qPrintable(lines.value(4)));
        // Masking changes only the printed copy; the caller's grid keeps the full number.
        QCOMPARE(grid.rows[0][1], number);
    }

    void awardListWithoutAthletesHasNoRows()
    {
        ui::PrintDataSource s;
        resultlists::layOutAwardList(s, resultsGrid(0, 1, 1), heading(), {1, 1});
        // With no athletes, not even the headings or the footer are laid out.
        QCOMPARE(ui::printRowCount(s), 0);
    }

    // ------------------------------------------------------------ 检录单

    void rollCallSheetPages_data()
    {
        QTest::addColumn<int>("athletes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // The same 30-per-page rule as the award list: one athlete gives 4 + 1 + 1 = 6 rows, and
        // 65 give 35 + 35 + (4 + 5 + 1) = 80.
        QTest::newRow("1") << 1 << 6 << 1;
        QTest::newRow("29") << 29 << 34 << 1;
        QTest::newRow("30") << 30 << 35 << 1;
        QTest::newRow("31") << 31 << 41 << 2;
        QTest::newRow("65") << 65 << 80 << 3;
    }
    void rollCallSheetPages()
    {
        QFETCH(int, athletes);
        QFETCH(int, rows);
        QFETCH(int, pages);
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        reports::layOutRollCallSheet(s, sheetRows(athletes), build());
        QCOMPARE(ui::printRowCount(s), rows);
        QCOMPARE(ui::printColumnCount(s), 8);
        int total = 0;
        for (int c = 1; c <= 8; ++c)
            total += s.columnWidth(c);
        // The eight column widths add up to 2320, the same total that the score sheet reaches with
        // one score column.
        QCOMPARE(total, 2320);
        QCOMPARE(s.pageSettings().number(5), 150);
        QCOMPARE(fontSize(s, 5, 8), 41);
        QCOMPARE(s.cellLines(1, 1), 0);  // the titles carry no lines
        const QString footer = QStringLiteral(
            "选择顺序：1、类别码（A）→2、项目码（01）→3、组别（全部）→4、单位（全部）→5、性别（全部)→6、排序（1、组别/单位/性别/参赛编号)");
        QCOMPARE(s.cellText(rows, 1), footer);
        const QString pdf = print(s, capture);
        QCOMPARE(testpdf::pageCount(pdf), pages);
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = testpdf::foldedLines(pdf, page);
            QCOMPARE(lines.value(0), QStringLiteral("航空模型"));
            QCOMPARE(lines.value(1), QStringLiteral("检 录 单"));
            QCOMPARE(lines.value(2), QStringLiteral("项目：01、弹射飞机 场地： 日期："));
            QCOMPARE(lines.value(3), QStringLiteral("序号 参赛编号 姓名 性别 单位 组别 项目 备注"));
            const int a = 30 * (page - 1) + 1;
            QCOMPARE(lines.value(4), QStringLiteral("%1 B%2 学生%1 男 一中 小学 01、弹射飞机").arg(a).arg(a, 3, 10, QLatin1Char('0')));
            QCOMPARE(lines.last(), footer.simplified());
            // Each page has four heading lines, its athletes and the footer. For example, page 3
            // of 65 athletes starts at athlete 61 and has 4 + 5 + 1 = 10 lines.
            QCOMPARE(lines.size(), 4 + std::min(30, athletes - a + 1) + 1);
        }
    }

    void rollCallSheetCutsItemAndKeepsRemark()
    {
        // 25 bytes end inside the eleventh Chinese character after "01、":
        // it is left out whole.
        const QString item = QStringLiteral("01、一二三四五六七八九十百千");
        // 28 bytes: "01" is 2 bytes, "、" is 2, and twelve characters take 2 bytes each.
        QCOMPARE(db::gbkByteLength(item), 28);
        QList<QStringList> rows = sheetRows(2, item);
        // The second athlete's remark must reach sheet row 6, column 8, unchanged.
        rows[1][7] = QStringLiteral("迟到");
        reports::SheetBuild b = build();
        // Setting group, school and gender replaces the matching 全部 in the footer, which falls on
        // row 7 (4 headings + 2 athletes + 1).
        b.groupName = QStringLiteral("小学");
        b.schoolText = QStringLiteral("一中");
        b.genderText = QStringLiteral("男");
        b.sortCaption = QStringLiteral("6、自定义");
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        reports::layOutRollCallSheet(s, rows, b);
        QCOMPARE(s.cellText(5, 7), QStringLiteral("01、一二三四五六七八九十"));
        // The kept text, "01、" plus ten characters, is 2 + 2 + 20 = 24 bytes.
        QCOMPARE(db::gbkByteLength(s.cellText(5, 7)), 24);
        QCOMPARE(s.cellText(6, 8), QStringLiteral("迟到"));
        QCOMPARE(s.cellText(7, 1), QStringLiteral("选择顺序：1、类别码（A）→2、项目码（01）→3、组别（小学）→4、单位（一中）→5、性别（男)→6、排序（6、自定义)"));
        const QString text = testpdf::layoutText(print(s, capture));
        QVERIFY(text.contains(QStringLiteral("迟到")));
        QVERIFY(text.contains(QStringLiteral("九十")));
        QVERIFY(!text.contains(QStringLiteral("百")));
    }

    // ------------------------------------------------------------ 成绩记录单

    void scoreSheetColumns_data()
    {
        QTest::addColumn<int>("scores");
        QTest::addColumn<int>("scoreWidth");
        QTest::addColumn<int>("total");
        // Seven columns besides the scores (six fixed plus 签 名) take 1570. The score columns share
        // 750 by integer division: four scores give 187 each, so 748, and the total is 2318 rather
        // than 2320.
        QTest::newRow("S=0") << 0 << 0 << 1570;
        QTest::newRow("S=1") << 1 << 750 << 2320;
        QTest::newRow("S=4") << 4 << 187 << 2318;
        QTest::newRow("S=10") << 10 << 75 << 2320;
    }
    void scoreSheetColumns()
    {
        QFETCH(int, scores);
        QFETCH(int, scoreWidth);
        QFETCH(int, total);
        QStringList titles;
        for (int i = 1; i <= scores; ++i)
            titles << QStringLiteral("第%1轮").arg(i);
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        reports::layOutScoreSheet(s, titles, sheetRows(3), build(), QStringLiteral("市青少年宫"), kPrinted);
        // Columns are the six fixed ones, one per score title, then the signature column.
        QCOMPARE(ui::printColumnCount(s), scores + 7);
        int sum = 0;
        for (int c = 1; c <= scores + 7; ++c)
            sum += s.columnWidth(c);
        QCOMPARE(sum, total);
        if (scores > 0)
            QCOMPARE(s.columnWidth(7), scoreWidth);
        QCOMPARE(s.cellText(4, scores + 7), QStringLiteral("签 名"));
        // Score cells are laid out empty.
        QCOMPARE(s.cellText(5, 7), QString());
        QCOMPARE(fontSize(s, 5, 6), 41);
        QCOMPARE(fontSize(s, 5, 7), 40);
        // The item line puts five blanks before the stamp caption and the unit name.
        QCOMPARE(s.cellText(3, 1), QStringLiteral("项目：01、弹射飞机     定点单位(盖章)：市青少年宫"));
        for (int i = 0; i < scores; ++i)
            QCOMPARE(s.cellText(4, 7 + i), titles.at(i));
        const QStringList lines = testpdf::foldedLines(print(s, capture));
        QCOMPARE(lines.value(1), QStringLiteral("成绩记录单"));
        QVERIFY2(lines.value(3).startsWith(QStringLiteral("序号 参赛编号 姓名 性别 单位 组别 ") + titles.value(0)),
                 qPrintable(lines.value(3)));
        // With empty score and signature cells, a printed athlete line ends at the group.
        QVERIFY(lines.contains(QStringLiteral("1 B001 学生1 男 一中 小学")));
    }

    void scoreSheetFooterBlanks_data()
    {
        QTest::addColumn<int>("athletes");
        QTest::addColumn<QList<int>>("footerRows");
        QTest::addColumn<QList<int>>("blanks");
        // One score column, 30 athletes per page. Footers sit on the last row of each page: 31
        // athletes give rows 35 and 41. The gap after 裁判长： is 17 blanks on a page holding 30
        // athletes and 16 on every other page in these rows.
        QTest::newRow("29") << 29 << QList<int>{34} << QList<int>{16};
        QTest::newRow("30") << 30 << QList<int>{35} << QList<int>{17};
        QTest::newRow("31") << 31 << QList<int>{35, 41} << QList<int>{17, 16};
        QTest::newRow("60") << 60 << QList<int>{35, 70} << QList<int>{17, 17};
    }
    void scoreSheetFooterBlanks()
    {
        QFETCH(int, athletes);
        QFETCH(QList<int>, footerRows);
        QFETCH(QList<int>, blanks);
        ui::PrintDataSource s;
        reports::layOutScoreSheet(s, {QStringLiteral("成绩")}, sheetRows(athletes), build(), QStringLiteral("宫"), kPrinted);
        QCOMPARE(ui::printRowCount(s), footerRows.last());
        for (int i = 0; i < footerRows.size(); ++i) {
            const QString footer = s.cellText(footerRows.at(i), 1);
            // The footer is the selection line, a CRLF, then fixed labels with fixed blank runs
            // around the one run that varies. Only the date of the print time appears.
            const QString expected = reports::selectionLine(build()) + QStringLiteral("\r\n巡视员：") +
                                     QString(17, QLatin1Char(' ')) + QStringLiteral("裁判长：") +
                                     QString(blanks.at(i), QLatin1Char(' ')) + QStringLiteral("现场裁判：") +
                                     QString(25, QLatin1Char(' ')) + QStringLiteral("打印日期：2024年5月6日");
            QCOMPARE(footer, expected);
        }
    }

    // ------------------------------------------------------------ 参赛证

    void entryCardsPairAthletes()
    {
        // Five cards pair into three bands; the fifth card has no partner.
        QList<reports::EntryCard> cards;
        for (int i = 1; i <= 5; ++i)
            cards << reports::EntryCard{QStringLiteral("E%1").arg(i), QStringLiteral("运动员%1").arg(i), QStringLiteral("女"),
                                        QStringLiteral("小学"), QStringLiteral("实验小学"), QStringLiteral("01 03 ")};
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        reports::layOutEntryCards(s, cards, QStringLiteral("市青少年宫"));
        // Each band is 8 rows, with the left card in column 1 and the right card in column 4. For
        // example, band 1 starts at row 9, so card 4's name is on row 11, and three bands give 24
        // rows.
        QCOMPARE(ui::printRowCount(s), 24);
        QCOMPARE(ui::printColumnCount(s), 5);
        QCOMPARE(s.pageSettings().rowsPerPage(), 0);
        QCOMPARE(s.rowHeight(1), 105);
        QCOMPARE(s.rowHeight(2), 73);
        QCOMPARE(fontSize(s, 9, 4), 65);
        // Band 0's right card has one blank less before 性别.
        QCOMPARE(s.cellText(3, 1), QStringLiteral(" 姓名：运动员1      性别：女"));
        QCOMPARE(s.cellText(3, 4), QStringLiteral(" 姓名：运动员2     性别：女"));
        // Band 1's right card has the same six blanks as the left cards.
        QCOMPARE(s.cellText(11, 4), QStringLiteral(" 姓名：运动员4      性别：女"));
        // The odd last card's partner keeps its labels with empty values.
        QCOMPARE(s.cellText(17, 4), QStringLiteral("参 赛 证"));
        QCOMPARE(s.cellText(18, 4), QStringLiteral(" 参赛证号："));
        QCOMPARE(s.cellText(19, 4), QStringLiteral(" 姓名：      性别："));
        QCOMPARE(s.cellText(22, 4), QStringLiteral(" 参赛项目："));
        QCOMPARE(s.cellText(23, 4), QStringLiteral(" 定点单位：市青少年宫"));
        QVERIFY(s.mergedBlockAt(21, 5).has_value());
        // Band 2 starts at row 17, and its column 3 is one merged block running down the card's
        // seven rows.
        QCOMPARE(*s.mergedBlockAt(17, 3), (ui::PrintBlock{17, 3, 7, 1}));
        const QString text = testpdf::layoutText(print(s, capture));
        QVERIFY(text.contains(QStringLiteral("E5")));
        QVERIFY(text.contains(QStringLiteral("01 03")));
        QVERIFY(text.contains(QStringLiteral("贴照")));
    }

    void entryCardsNeverSplitAcrossPages()
    {
        QList<reports::EntryCard> cards;
        // 21 cards make 11 bands. The unpaired last card still gets an empty partner with its
        // labels, so 22 card titles are expected.
        for (int i = 1; i <= 21; ++i)
            cards << reports::EntryCard{QStringLiteral("E%1").arg(i), QStringLiteral("选手"), QStringLiteral("男"),
                                        QStringLiteral("初中"), QStringLiteral("二中"), QStringLiteral("02 ")};
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        reports::layOutEntryCards(s, cards, QStringLiteral("宫"));
        const QString pdf = print(s, capture);
        const int pages = testpdf::pageCount(pdf);
        QVERIFY(pages >= 2);
        int titles = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString text = testpdf::layoutText(pdf, page);
            // The printed title may have spaces between its characters, and the lookahead keeps
            // the "参赛证号：" label from counting as a title.
            const int onPage = static_cast<int>(text.count(QRegularExpression(QStringLiteral("参\\s*赛\\s*证(?!号)"))));
            titles += onPage;
            // Every card begun on a page ends there.
            QVERIFY2(static_cast<int>(text.count(QStringLiteral("定点单位："))) == onPage, qPrintable(text));
            // Each card printed on a page also has its number label on that page.
            QCOMPARE(static_cast<int>(text.count(QStringLiteral("参赛证号："))), onPage);
        }
        QCOMPARE(titles, 22);
    }

    // ------------------------------------------------------------ 领队、教练证、裁判证

    void staffNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Names split on "、", keeping empty pieces and surrounding blanks. Empty text gives no
        // names at all, not one empty name.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one") << "张三" << QStringList{"张三"};
        QTest::newRow("two") << "张三、李四" << QStringList{"张三", "李四"};
        QTest::newRow("trailing") << "张三、" << QStringList{"张三", ""};
        QTest::newRow("leading and double") << "、王五、、赵六" << QStringList{"", "王五", "", "赵六"};
        QTest::newRow("blanks kept") << " 张三 " << QStringList{" 张三 "};
    }
    void staffNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(reports::splitStaffNames(text), names);
    }

    void staffCardsInOrder()
    {
        // Each row gives a school, its leaders, then its coaches. An empty leader field adds no
        // card.
        const QList<reports::StaffListRow> rows = {{QStringLiteral("一中"), QStringLiteral("甲、乙"), QStringLiteral("丙")},
                                                   {QStringLiteral("二中"), QString(), QStringLiteral("丁")}};
        // Cards run school by school, leaders before coaches, then the judges from the separate
        // text with an empty school line. The trailing "、" adds a judge with no name.
        const QList<reports::StaffCard> cards = reports::buildStaffCards(rows, QStringLiteral("戊、"));
        QStringList names;
        for (const reports::StaffCard& c : cards)
            names << c.name + QLatin1Char('/') + c.schoolLine;
        QCOMPARE(names, (QStringList{"甲/学    校：一中", "乙/学    校：一中", "丙/学    校：一中", "丁/学    校：二中", "戊/", "/"}));
        // Role texts are written vertically, with a line break between the characters.
        QCOMPARE(cards.at(0).roleText, QStringLiteral("\r\n领\r\n\r\n队"));
        QCOMPARE(cards.at(2).roleText, QStringLiteral("\r\n教\r\n\r\n练"));
        QCOMPARE(cards.at(4).roleText, QStringLiteral("\r\n裁\r\n\r\n判"));

        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource s;
        reports::layOutStaffCards(s, cards.mid(0, 3), QStringLiteral("航空模型"), QStringLiteral("市青少年宫"), kPrinted);
        // Two cards per band of six rows, so three cards fill two bands (12 rows), and a page
        // holds two bands.
        QCOMPARE(ui::printRowCount(s), 12);
        QCOMPARE(ui::printColumnCount(s), 2);
        QCOMPARE(s.pageSettings().rowsPerPage(), 12);
        // Band 2 spans rows 7 to 12: name, school and unit on rows 9 to 11, and the date, without
        // the time, on row 12.
        QCOMPARE(s.cellText(9, 1), QStringLiteral("     姓    名：丙"));
        QCOMPARE(s.cellText(10, 1), QStringLiteral("     学    校：一中"));
        QCOMPARE(s.cellText(11, 1), QStringLiteral("     定点单位：市青少年宫"));
        QCOMPARE(s.cellText(12, 1), QStringLiteral("2024年5月6日"));
        QCOMPARE(s.cellFormat(12, 1).alignment, ui::print_align::TopRight);
        // The right half of the last card row stays blank.
        for (int r = 7; r <= 12; ++r) {
            QCOMPARE(s.cellText(r, 2), QString());
            QCOMPARE(s.cellLines(r, 2) & (ui::print_border::Top | ui::print_border::Right | ui::print_border::Bottom), 0);
        }
        QCOMPARE(s.cellLines(1, 1), 7);
        QCOMPARE(s.cellLines(6, 1), 13);
        const QStringList lines = testpdf::foldedLines(print(s, capture));
        // The category line of both cards in a band is extracted as one line.
        QCOMPARE(lines.value(0), QStringLiteral("航空模型 航空模型"));
        // The blanks inside "姓    名" come out of the PDF as a single space.
        QVERIFY(lines.contains(QStringLiteral("姓 名：甲 姓 名：乙")));
    }

    // ------------------------------------------------------------ 秩序册

    void athleteEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        // An entry is the name, "(男)" and trailing blanks, 14 GBK bytes in all. A name of exactly
        // four bytes gets two blanks after its first two bytes. For example, "李明" is 2 + 2 + 2 = 6
        // bytes, plus 4 for "(男)", plus 4 blanks.
        QTest::newRow("two characters") << "李明" << "李  明(男)    ";
        QTest::newRow("three characters") << "王小明" << "王小明(男)    ";
        QTest::newRow("four characters") << "欧阳小明" << "欧阳小明(男)  ";
        // Names over eight bytes are not held to 14: ten bytes plus 4 plus 8 blanks make 22.
        QTest::newRow("five characters") << "欧阳小明明" << "欧阳小明明(男)        ";
        QTest::newRow("one character") << "李" << "李(男)        ";
        QTest::newRow("ASCII four") << "Mike" << "Mi  ke(男)    ";
        // The first two bytes would cut 张 in half: the cut moves before it.
        QTest::newRow("mixed four") << "a张b" << "a  张b(男)    ";
    }
    void athleteEntries()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        const QString built = reports::athleteEntry(name, QStringLiteral("男"));
        QCOMPARE(built, entry);
        // Byte lengths count each Chinese character as two and each ASCII character as one.
        if (db::gbkByteLength(name) <= 8)
            QCOMPARE(db::gbkByteLength(built), 14);
    }

    void formBlocks_data()
    {
        QTest::addColumn<int>("athletes");
        QTest::addColumn<QString>("block");
        // The block starts with the index, school and the count from form.athleteCount (not the
        // list length), then the leader and coach lines.
        const QString head = QStringLiteral("3.实验中学(7)\r\n领  队：张老师、王老师\r\n教  练：李教练\r\n");
        const QString e = QStringLiteral("李  明(男)    ");
        const QString indent(8, QLatin1Char(' '));
        QTest::newRow("none") << 0 << head + QStringLiteral("\r\n");
        // Athletes go five to a line. Continuation lines are indented 8 blanks, the byte width of
        // "队  员：". An extra blank line follows only when the last line is full or there are no
        // athletes, as with 7 versus 10.
        QTest::newRow("5") << 5 << head + QStringLiteral("队  员：") + e.repeated(5) + QStringLiteral("\r\n\r\n");
        QTest::newRow("7") << 7
                           << head + QStringLiteral("队  员：") + e.repeated(5) + QStringLiteral("\r\n") + indent +
                                  e.repeated(2) + QStringLiteral("\r\n");
        QTest::newRow("10") << 10
                            << head + QStringLiteral("队  员：") + e.repeated(5) + QStringLiteral("\r\n") + indent +
                                   e.repeated(5) + QStringLiteral("\r\n\r\n");
    }
    void formBlocks()
    {
        QFETCH(int, athletes);
        QFETCH(QString, block);
        reports::ProgramBookForm form;
        form.school = QStringLiteral("实验中学");
        form.athleteCount = QStringLiteral("7");
        form.leaders = QStringLiteral("张老师、王老师");
        form.coaches = QStringLiteral("李教练");
        QList<reports::ProgramBookAthlete> list;
        for (int i = 0; i < athletes; ++i)
            list << reports::ProgramBookAthlete{QString::number(i), QStringLiteral("李明"), QStringLiteral("男")};
        QCOMPARE(reports::formBlock(3, form, list), block);
    }

    void noticeAndHeading()
    {
        // The three notice parts are joined by CRLF, and the block ends with a blank line.
        QCOMPARE(reports::noticeBlock({QStringLiteral("通知"), QStringLiteral("正文"), QStringLiteral("协会")}),
                 QStringLiteral("通知\r\n正文\r\n协会\r\n\r\n"));
        // The list heading is preceded by 38 blanks and ends with CRLF.
        QCOMPARE(reports::athleteListHeading(), QString(38, QLatin1Char(' ')) + QStringLiteral("运动员名单\r\n"));
    }
};

QTEST_MAIN(ReportDocumentsTest)
#include "report_documents_test.moc"
