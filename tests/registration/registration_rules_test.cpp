// The registration rules that need no database: periods, totals, paging,
// the athlete limit, member numbers, the athlete grid's columns by group and
// the printed registration form's layout.
#include "app/AppSetup.h"
#include "checkin/CheckInSheet.h"
#include "registration/AthleteGrid.h"
#include "registration/EntryFormPrint.h"
#include "registration/RegistrationRules.h"
#include "support/PdfText.h"
#include "support/PrintSamples.h"
#include "ui/PrintCapture.h"
#include "ui/PrintRenderer.h"
#include "ui/PrintTable.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace registration;

namespace {
// Parses "yyyy-MM-dd HH:mm" text into a QDateTime; text that does not match gives an invalid
// QDateTime, and the period tests use `QDateTime()` in the same sense for a bound that is not set.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

// A grid of R rows (title row first) for C columns: six fixed columns, then
// the item columns titled by the caller.
QList<QStringList> athleteGrid(const QStringList& itemTitles, int athletes)
{
    // The six fixed titles come first, so the item titles always start at zero-based column 6. For
    // example, athleteGrid({"A01","A02"}, 3) gives 4 rows of 8 strings each.
    QStringList titles{QStringLiteral("序号"), QStringLiteral("参赛证号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                       QStringLiteral("单位"), QStringLiteral("组别")};
    titles << itemTitles;
    QList<QStringList> grid{titles};
    // Athletes are numbered from 1. The member number is "31010" followed by that number, and the
    // name is "选手" followed by it, so the last athlete of a 20-athlete grid is "选手20". The PDF
    // tests search for that name.
    for (int a = 1; a <= athletes; ++a) {
        QStringList row{QString::number(a), QStringLiteral("31010%1").arg(a), QStringLiteral("选手%1").arg(a),
                        QStringLiteral("男"), QStringLiteral("第一中学"), QStringLiteral("小学")};
        // Only the first item column is ticked. Any further item columns, including 备注 or 同组
        // titles passed as items, stay empty.
        for (int i = 0; i < itemTitles.size(); ++i)
            row << (i == 0 ? QStringLiteral("√") : QString());
        grid << row;
    }
    return grid;
}

// Fills every field with fixed values. Only the item titles, the athlete count and the page texts
// vary between tests. The page and page count are passed as text because the layout reads them as
// text, and one test prints page "1" of "0".
EntryFormPrintData sampleData(const QStringList& itemTitles, int athletes, const QString& page, const QString& pages)
{
    EntryFormPrintData d;
    d.categoryName = QStringLiteral("航空模型");
    d.printDate = QDate(2026, 3, 9);
    d.pageText = page;
    d.pageCountText = pages;
    d.unitName = QStringLiteral("第一中学");
    d.address = QStringLiteral("人民路1号");
    d.postcode = QStringLiteral("310000");
    d.phone = QStringLiteral("0571-1");
    d.group = 1;
    d.expectedAthletes = QStringLiteral("30");
    d.totalsText = QStringLiteral("25人（共40项）");
    d.leaderNames = QStringLiteral("王领队");
    d.leaderPhone = QStringLiteral("139");
    d.coachNames = QStringLiteral("李教练、赵教练");
    d.coachPhone = QStringLiteral("138");
    // Eight lodging values. The form's lodging line shows the first four as men's count and days,
    // then women's count and days.
    d.lodging = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("3"),
                 QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("3")};
    d.hostUnit = QStringLiteral("一中");
    d.grid = athleteGrid(itemTitles, athletes);
    // Three legend items. They print one row each, below the stamp line, and only on the last
    // page.
    d.legendItems = {QStringLiteral("A01：直线竞速"), QStringLiteral("A02：定点着陆"), QStringLiteral("A03：手掷留空")};
    return d;
}

// Thin wrapper over mergedBlockAt. The tests dereference the result straight away, comparing the
// whole block: first row, first column, row count and column count.
std::optional<ui::PrintBlock> blockAt(const ui::PrintDataSource& s, int row, int column)
{
    return s.mergedBlockAt(row, column);
}
}  // namespace

// Checks the registration rules that need no database with Qt Test data-driven slots, where each
// `_data` slot feeds rows to the slot of the same name. The printed-form slots build a
// PrintDataSource through layoutEntryFormPrint and read back cells, widths, merged blocks and,
// where a PDF is written, the printed words.
class RegistrationRulesTest : public QObject {
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------- periods

    void periodAdmits_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("opens");
        QTest::addColumn<QDateTime>("closes");
        QTest::addColumn<bool>("admitted");
        // One period, from March 1 to March 31, is shared by the first six rows. Its closing time
        // is 00:00, so these rows show that the closing day is admitted in full.
        const QDateTime opens = at("2026-03-01 00:00"), closes = at("2026-03-31 00:00");
        // 23:59 on February 28 counts as February 28 00:00, which is still before the opening, so
        // it is refused.
        QTest::newRow("day before the opening") << at("2026-02-28 23:59") << opens << closes << false;
        QTest::newRow("opening day") << at("2026-03-01 00:00") << opens << closes << true;
        QTest::newRow("opening day evening") << at("2026-03-01 21:00") << opens << closes << true;
        QTest::newRow("within") << at("2026-03-15 12:00") << opens << closes << true;
        // 23:59 on March 31 counts as March 31 00:00. That equals the closing bound, so the
        // closing bound is inclusive.
        QTest::newRow("closing day, late") << at("2026-03-31 23:59") << opens << closes << true;
        QTest::newRow("day after the closing") << at("2026-04-01 00:00") << opens << closes << false;
        // Today counts as 00:00: an opening at 08:00 refuses its whole day,
        // a closing at 17:00 admits its whole day.
        QTest::newRow("opening at 08:00, same day") << at("2026-03-01 09:00") << at("2026-03-01 08:00") << closes << false;
        QTest::newRow("closing at 17:00, same day") << at("2026-03-31 18:00") << opens << at("2026-03-31 17:00") << true;
        // A missing opening bound admits, but a missing closing bound refuses. With neither bound
        // set, nothing is admitted, so a closing bound is required for any admission.
        QTest::newRow("no opening bound") << at("2026-03-15 12:00") << QDateTime() << closes << true;
        QTest::newRow("no closing bound") << at("2026-03-15 12:00") << opens << QDateTime() << false;
        QTest::newRow("nothing loaded yet") << at("2026-03-15 12:00") << QDateTime() << QDateTime() << false;
    }
    void periodAdmits()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, opens);
        QFETCH(QDateTime, closes);
        QFETCH(bool, admitted);
        QCOMPARE(registration::periodAdmits(now, opens, closes), admitted);
    }

    // The settings message shows dates only. The category message adds hours without a leading
    // zero ("8:00") and joins the two ends with an em dash. The short category text uses a plain
    // hyphen.
    void periodMessages()
    {
        QCOMPARE(settingsPeriodMessage(at("2026-03-01 00:00"), at("2026-03-31 00:00")),
                 QStringLiteral("请在2026年3月1日至2026年3月31日间报名或修改！"));
        QCOMPARE(categoryPeriodMessage(at("2026-03-01 08:00"), at("2026-03-31 17:30")),
                 QStringLiteral("该模型类别报名日期：2026年3月1日 8:00—2026年3月31日 17:30，请在该时段报名或修改！"));
        QCOMPARE(categoryPeriodText(at("2026-03-01 00:00"), at("2026-03-31 00:00")),
                 QStringLiteral("2026年3月1日-2026年3月31日"));
    }

    // --------------------------------------------------------- totals, pages

    void totalsText()
    {
        // Zero athletes and zero items still give the full text, not an empty string.
        QCOMPARE(formatEntryFormTotals(12, 30), QStringLiteral("12人（共30项）"));
        QCOMPARE(formatEntryFormTotals(0, 0), QStringLiteral("0人（共0项）"));
    }

    // Pages hold 20 athletes each and the count rounds up: 41 athletes give 3 pages, and 0
    // athletes give 0 pages.
    void pageCount_data()
    {
        QTest::addColumn<int>("athletes");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("twenty") << 20 << 1;
        QTest::newRow("twenty-one") << 21 << 2;
        QTest::newRow("forty") << 40 << 2;
        QTest::newRow("forty-one") << 41 << 3;
        QTest::newRow("forty-five") << 45 << 3;
    }
    void pageCount()
    {
        QFETCH(int, athletes);
        QFETCH(int, pages);
        QCOMPARE(athletePageCountFor(athletes), pages);
    }

    // The typed text is read as a number, its fraction is dropped, and the result is clamped to
    // 1..pageCount. The value -1 marks an empty optional.
    void typedPage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("page");  // -1: nothing happens
        QTest::newRow("a page") << QStringLiteral("2") << 3 << 2;
        QTest::newRow("fraction dropped") << QStringLiteral("2.7") << 3 << 2;
        // "4" with 3 pages is clamped to the last page. "1e300" is also read as a number and lands
        // on page 3 without overflowing.
        QTest::newRow("past the last") << QStringLiteral("4") << 3 << 3;
        QTest::newRow("fraction past the last") << QStringLiteral("3.5") << 3 << 3;
        QTest::newRow("zero") << QStringLiteral("0") << 3 << 1;
        QTest::newRow("negative") << QStringLiteral("-1") << 3 << 1;
        // With 0 pages the lower bound wins, so "2" gives page 1, not 0.
        QTest::newRow("no pages") << QStringLiteral("2") << 0 << 1;
        QTest::newRow("huge") << QStringLiteral("1e300") << 3 << 3;
        // Text that is not a number, and empty text, give no page at all, so the caller leaves the
        // current page as it is.
        QTest::newRow("not a number") << QStringLiteral("abc") << 3 << -1;
        QTest::newRow("empty") << QString() << 3 << -1;
    }
    void typedPage()
    {
        QFETCH(QString, typed);
        QFETCH(int, pageCount);
        QFETCH(int, page);
        const std::optional<int> got = typedPageNumber(typed, pageCount);
        QCOMPARE(got.value_or(-1), page);
    }

    void athleteLimit_data()
    {
        // The limit counts as reached once athletes ≥ maximum. A count above the maximum, possible
        // after an import, is also reached. A maximum of 0 blocks every entry, even on an empty
        // form.
        QTest::addColumn<int>("athletes");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("reached");
        QTest::newRow("one below") << 29 << 30 << false;
        QTest::newRow("at the maximum") << 30 << 30 << true;
        QTest::newRow("above (after an import)") << 31 << 30 << true;
        QTest::newRow("maximum 0, empty form") << 0 << 0 << true;
        QTest::newRow("maximum 0, form with athletes") << 3 << 0 << true;
    }
    void athleteLimit()
    {
        QFETCH(int, athletes);
        QFETCH(int, maximum);
        QFETCH(bool, reached);
        QCOMPARE(athleteLimitReached(athletes, maximum), reached);
        // The message embeds the maximum it is given. It is checked with a fixed 30 on every data
        // row, whatever that row's values.
        QCOMPARE(athleteLimitMessage(30), QStringLiteral("单个类别最多报名人数为30,不能再继续报名。"));
    }

    // Member numbers must be 18 bytes long. Characters 7 to 10 hold the birth year and must be
    // digits, and the current year minus that year must lie in 1..100. For example, 2026 − 2016
    // gives 10, which is valid; 1926 gives 100, which is valid; 1925 gives 101, which is refused;
    // and 2026 gives 0, which is refused.
    void memberNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ten years old") << QStringLiteral("320102201601011234") << true;
        QTest::newRow("with X") << QStringLiteral("32010220160101123X") << true;
        QTest::newRow("born this year") << QStringLiteral("320102202601011234") << false;
        QTest::newRow("born next year") << QStringLiteral("320102202701011234") << false;
        QTest::newRow("exactly 100") << QStringLiteral("320102192601011234") << true;
        QTest::newRow("101") << QStringLiteral("320102192501011234") << false;
        QTest::newRow("17 characters") << QStringLiteral("32010220160101123") << false;
        QTest::newRow("19 characters") << QStringLiteral("3201022016010112345") << false;
        // The length counts bytes, so an inner blank makes 19 bytes and the number is refused
        // rather than the blank being stripped.
        QTest::newRow("a blank counts as a byte") << QStringLiteral("3201022016 01011234") << false;
        QTest::newRow("birth year not digits") << QStringLiteral("320102abcd01011234") << false;
        QTest::newRow("Chinese counts two bytes") << QStringLiteral("甲20102201601011234").left(17) << false;
    }
    void memberNumber()
    {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        // The current year is passed in as 2026, so the ages in the data rows do not depend on the
        // clock.
        QCOMPARE(memberNumberValid(number, 2026), valid);
    }

    // Leading, inner and trailing blanks are all removed: spaces, a tab and the full-width
    // ideographic space.
    void blanksRemoved() { QCOMPARE(withoutBlanks(QStringLiteral(" 31 01\t02　")), QStringLiteral("310102")); }

    // ------------------------------------------------------ grid by group

    void gridLayoutExample()
    {
        // Items A (set 3, 备注), B (set 1, 同组) and C (set 2).
        const QList<GridItem> items{{QStringLiteral("A"), 3, QStringLiteral("Y"), QStringLiteral("N")},
                                    {QStringLiteral("B"), 1, QStringLiteral("N"), QStringLiteral("Y")},
                                    {QStringLiteral("C"), 2, QString(), QString()}};
        // Items are {code, group set, 备注 flag, 同组 flag}. Group 1 is in A's set 3 and B's set 1 but
        // not in C's set 2, so C gets no column. A "Y" flag adds a 备注 or 同组 column straight after
        // its item.
        const AthleteGridLayout primary = athleteGridLayout(items, 1);
        QStringList titles;
        QList<int> widths;
        for (const GridColumn& c : primary.columns) {
            titles << c.title;
            widths << c.width;
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("序号"), QStringLiteral("参赛证号"), QStringLiteral("姓名"),
                                      QStringLiteral("性别"), QStringLiteral("单位"), QStringLiteral("组别"),
                                      QStringLiteral("A"), QStringLiteral("备注"), QStringLiteral("B"),
                                      QStringLiteral("同组")}));
        // Item columns are 30 wide, 备注 columns 40 and 同组 columns 60, after the six fixed widths.
        QCOMPARE(widths, (QList<int>{35, 120, 60, 40, 120, 50, 30, 40, 30, 60}));
        QCOMPARE(primary.itemCodes, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        // The indexes are zero-based columns of the item columns themselves. B sits at 8 because
        // A's 备注 takes column 7.
        QCOMPARE(primary.itemIndexes, (QList<int>{6, 8}));
        QCOMPARE(primary.remarkFlags, (QStringList{QStringLiteral("Y"), QStringLiteral("N")}));
        QCOMPARE(primary.teammateFlags, (QStringList{QStringLiteral("N"), QStringLiteral("Y")}));

        // For group 2, A (set 3) and C (set 2) are offered. A's 备注 keeps C at index 8, and B's 同组
        // disappears with B, giving 9 columns.
        const AthleteGridLayout junior = athleteGridLayout(items, 2);
        QCOMPARE(junior.columns.size(), 9);
        QCOMPARE(junior.itemCodes, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        QCOMPARE(junior.itemIndexes, (QList<int>{6, 8}));
    }

    void gridItemsOffered_data()
    {
        QTest::addColumn<int>("groupSet");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("offered");
        // Set 5 covers 小学 (1) and 高中 (4) but not 初中 (2).
        QTest::newRow("set 5 to 小学") << 5 << 1 << true;
        QTest::newRow("set 5 to 高中") << 5 << 4 << true;
        QTest::newRow("set 5 to 初中") << 5 << 2 << false;
        QTest::newRow("set 31 to 幼儿") << 31 << 16 << true;
        QTest::newRow("set 31 to 公开") << 31 << 64 << false;
        QTest::newRow("set 448 to 公开") << 448 << 64 << true;
        QTest::newRow("set 448 to 青少年") << 448 << 32 << false;
        QTest::newRow("set 96 to 青少年") << 96 << 32 << true;
        // A plain bit test would admit set 160 for 32 and set 33 for 1. These rows expect refusal,
        // so only certain set values are recognised as a whole.
        QTest::newRow("set 160 (not handled) to 青少年") << 160 << 32 << false;
        QTest::newRow("set 33 (not handled) to 小学") << 33 << 1 << false;
        // Group 3 is not a single group code, so even set 31 offers nothing for it.
        QTest::newRow("group not a code") << 31 << 3 << false;
    }
    void gridItemsOffered()
    {
        QFETCH(int, groupSet);
        QFETCH(int, group);
        QFETCH(bool, offered);
        const AthleteGridLayout layout =
            athleteGridLayout({{QStringLiteral("X"), groupSet, QStringLiteral("Y"), QStringLiteral("Y")}}, group);
        // One offered item with both flags set adds three columns, its own plus 备注 and 同组, to the
        // six fixed ones.
        QCOMPARE(layout.itemCodes.size(), offered ? 1 : 0);
        QCOMPARE(layout.columns.size(), offered ? 9 : 6);
    }

    // --------------------------------------------------------- printed form

    void printedFormFourItemColumns()
    {
        ui::PrintDataSource s;
        EntryFormPrintData d = sampleData({QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03"),
                                           QStringLiteral("A04")},
                                          3, QStringLiteral("1"), QStringLiteral("2"));
        // Print rows and columns below are 1-based, unlike the zero-based grid indexes. The grid's
        // title row lands on row 9, so R athletes-plus-title rows end at row R + 8.
        layoutEntryFormPrint(s, d);
        // R = 4, page 1 of 2: R + 8 rows, no legend; C = 10.
        QCOMPARE(ui::printRowCount(s), 12);
        QCOMPARE(ui::printColumnCount(s), 10);
        // With four item columns each gets 300; with seven each gets 171, so the item columns
        // narrow as they multiply.
        for (int c = 7; c <= 10; ++c)
            QCOMPARE(s.columnWidth(c), 300);
        QCOMPARE(s.columnWidth(2), 420);
        // V = 8: right labels over columns 6 and 7, right values 8 to 10.
        QCOMPARE(*blockAt(s, 3, 6), (ui::PrintBlock{3, 6, 1, 2}));
        QCOMPARE(*blockAt(s, 3, 8), (ui::PrintBlock{3, 8, 1, 3}));
        QCOMPARE(s.cellText(3, 1), QStringLiteral("参赛单位"));
        QCOMPARE(s.cellText(3, 3), QStringLiteral("第一中学(盖章有效)"));
        // Expected athletes, the label 实际参赛人数 and the totals text are joined by '|' in one value
        // cell, with the expected count padded with blanks.
        QCOMPARE(s.cellText(5, 8), QStringLiteral("30       |实际参赛人数|25人（共40项）"));
        QCOMPARE(s.cellText(6, 3), QStringLiteral("王领队（139)"));
        QCOMPARE(s.cellText(7, 3), QStringLiteral("男（2）人（3）天  女（1）人（3）天"));
        QCOMPARE(s.cellText(2, 4), QStringLiteral("页 数：1 / 2"));
        // Row 9 is the grid's title row, so item titles start at print column 7.
        QCOMPARE(s.cellText(9, 7), QStringLiteral("A01"));
        QVERIFY(s.cellFormat(9, 2).bold);
        // In athlete rows the member number column is left-aligned, while names and item ticks are
        // centred.
        QCOMPARE(s.cellFormat(10, 2).alignment, ui::print_align::Left);
        QCOMPARE(s.cellFormat(10, 3).alignment, ui::print_align::Centred);
        QCOMPARE(s.cellFormat(10, 7).alignment, ui::print_align::Centred);
        QCOMPARE(s.cellFormat(1, 1).fontName, QStringLiteral("黑体"));
        QCOMPARE(s.rowHeight(1), 100);
        // Lines on rows 3 to R + 8.
        QVERIFY(s.cellLines(12, 10) != 0);
        // Row 2, with the print date and page text, has no lines; ruling starts at row 3.
        QCOMPARE(s.cellLines(2, 1), 0);
        QCOMPARE(s.pageSettings().number(1), 1);
        QCOMPARE(s.pageSettings().number(17), 0);
        QCOMPARE(s.pageSettings().number(18), -2);
    }

    void printedFormSevenItemColumnsLastPage()
    {
        ui::PrintDataSource s;
        // Three items, one with 备注 and 同组, two with 备注: N = 7.
        EntryFormPrintData d = sampleData({QStringLiteral("A01"), QStringLiteral("备注"), QStringLiteral("同组"),
                                           QStringLiteral("A02"), QStringLiteral("备注"), QStringLiteral("A03"),
                                           QStringLiteral("备注")},
                                          5, QStringLiteral("3"), QStringLiteral("3"));
        layoutEntryFormPrint(s, d);
        // R = 6, last page: R + 8 rows, then the legend: the stamp line and
        // the three items, a row each.
        QCOMPARE(ui::printRowCount(s), 18);
        QCOMPARE(s.columnWidth(7), 171);
        QCOMPARE(s.columnWidth(13), 171);
        // With 13 columns, V = 9: the label spans 3 columns and the value 5.
        QCOMPARE(*blockAt(s, 4, 6), (ui::PrintBlock{4, 6, 1, 3}));  // V = 9
        QCOMPARE(*blockAt(s, 4, 9), (ui::PrintBlock{4, 9, 1, 5}));
        // The stamp line is one cell of fixed text, with 47 and 41 blanks spacing its three labels
        // across the row.
        QCOMPARE(s.cellText(15, 1), QStringLiteral("项目说明：") + QString(47, QLatin1Char(' ')) +
                                        QStringLiteral("单位盖章处") + QString(41, QLatin1Char(' ')) +
                                        QStringLiteral("上级部门盖章处"));
        QCOMPARE(s.cellText(16, 1), QStringLiteral("A01：直线竞速"));
        QCOMPARE(s.cellText(17, 1), QStringLiteral("A02：定点着陆"));
        QCOMPARE(s.cellText(18, 1), QStringLiteral("A03：手掷留空"));
        // Each legend row spans all 13 columns, is 50 high and has no lines, while the last
        // athlete row above keeps its lines.
        for (int r = 15; r <= 18; ++r) {
            QCOMPARE(*blockAt(s, r, 1), (ui::PrintBlock{r, 1, 1, 13}));
            QCOMPARE(s.rowHeight(r), 50);
            QCOMPARE(s.cellLines(r, 1), 0);
        }
        QVERIFY(s.cellLines(14, 1) != 0);
    }

    void printedFormLegendGrowsByARowPerItem()
    {
        ui::PrintDataSource s;
        EntryFormPrintData d = sampleData({QStringLiteral("A01")}, 1, QStringLiteral("1"), QStringLiteral("1"));
        d.legendItems.clear();
        // With one athlete on page 1 of 1 and no legend items, the last page still gets the stamp
        // line, one row past R + 8.
        layoutEntryFormPrint(s, d);
        // R = 2: the stamp line alone below the athletes.
        QCOMPARE(ui::printRowCount(s), 2 + 9);
        QCOMPARE(s.rowHeight(11), 50);
        for (int i = 1; i <= 12; ++i)
            d.legendItems << QStringLiteral("B%1：项目%1").arg(i);
        // Laying out again into the same source rebuilds it rather than appending: the count is
        // 23, not 11 + 23.
        layoutEntryFormPrint(s, d);
        QCOMPARE(ui::printRowCount(s), 2 + 9 + 12);
        for (int i = 1; i <= 12; ++i) {
            QCOMPARE(s.cellText(11 + i, 1), QStringLiteral("B%1：项目%1").arg(i));
            QCOMPARE(s.rowHeight(11 + i), 50);
        }
    }

    void printedFormWithoutItemColumns()
    {
        ui::PrintDataSource s;
        EntryFormPrintData d = sampleData({}, 2, QStringLiteral("1"), QStringLiteral("1"));
        // With no item columns the form has only the six fixed columns, so V would fall on or
        // before the label column.
        layoutEntryFormPrint(s, d);
        QCOMPARE(ui::printColumnCount(s), 6);
        // The right-hand label and value share the last column; no block runs
        // backwards and nothing is lost.
        QCOMPARE(s.cellText(3, 6), QStringLiteral("通讯地址：人民路1号"));
        QCOMPARE(s.cellText(4, 6), QStringLiteral("联系电话：0571-1"));
        // Row 8's value cell stays empty once label and value share column 6.
        QCOMPARE(s.cellText(8, 6), QString());
        for (const ui::PrintBlock& b : s.mergedBlocks())
            QVERIFY(b.rows >= 1 && b.columns >= 1 && b.lastColumn() <= 6);
    }

    void printedFormPastTheLastPage()
    {
        // A form without athletes shows page 1 of 0: R = 1, ten rows, no legend.
        ui::PrintDataSource s;
        // Zero athletes leave only the grid's title row, so R = 1. The legend row is still laid
        // out, blank but ruled, as row 10.
        EntryFormPrintData d = sampleData({QStringLiteral("A01")}, 0, QStringLiteral("1"), QStringLiteral("0"));
        layoutEntryFormPrint(s, d);
        QCOMPARE(ui::printRowCount(s), 10);
        QCOMPARE(s.cellText(10, 1), QString());
        QVERIFY(s.cellLines(10, 1) != 0);
        // The stamp line prints on page 1 of 0, while the item legend does not. A page before the
        // last, such as 2 of 3, gets neither.
        QVERIFY(!printsItemLegend(QStringLiteral("1"), QStringLiteral("0")));
        QVERIFY(printsLegendRow(QStringLiteral("1"), QStringLiteral("0")));
        QVERIFY(!printsLegendRow(QStringLiteral("2"), QStringLiteral("3")));
    }

    // With one or two item columns the right-hand labels get column 6
    // alone, too narrow for their text on one line: they print smaller and
    // wrapped, whole and inside their cells, on the form and the check-in sheet.
    void printedLabelsFitNarrowColumns_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("checkInSheet");
        QTest::newRow("form, one item column") << QStringList{"A01"} << false;
        QTest::newRow("form, two item columns") << QStringList{"A01", "备注"} << false;
        QTest::newRow("check-in sheet, one item column") << QStringList{"A01"} << true;
        QTest::newRow("check-in sheet, two item columns") << QStringList{"A01", "同组"} << true;
    }
    void printedLabelsFitNarrowColumns()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, checkInSheet);
        EntryFormPrintData d = sampleData(items, 2, QStringLiteral("1"), QStringLiteral("1"));
        // applyCheckInSheetTexts rewrites texts in d before layout. The right-hand labels checked
        // below are expected to be unchanged.
        if (checkInSheet)
            checkin::applyCheckInSheetTexts(d);
        ui::PrintDataSource s;
        layoutEntryFormPrint(s, d);
        QCOMPARE(ui::printColumnCount(s), 6 + int(items.size()));  // the columns stay
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        // The PDF is written into a temporary directory that QTemporaryDir removes when the test
        // ends.
        QVERIFY(ui::writePrintPdf(s, pdf));
        const QList<std::pair<int, QString>> labels = {{3, QStringLiteral("通讯地址")},
                                                       {4, QStringLiteral("联系电话")},
                                                       {5, QStringLiteral("预计参赛人数")},
                                                       {6, QStringLiteral("教练姓名（电话）")},
                                                       {7, QStringLiteral("运动员住宿")}};
        for (const auto& [row, label] : labels) {
            QCOMPARE(s.cellText(row, 6), label);
            // Each label's printed words are gathered from its one-cell box on page 1 and must
            // read as the whole label and lie inside that box.
            const testprint::TextInBox printed = testprint::textInBox(pdf, testprint::blockBoxOnFirstPage(s, {row, 6, 1, 1}));
            QCOMPARE(printed.text, label);
            QVERIFY2(printed.inside, qPrintable(label));
        }
        // The left labels had room all along and keep their size: one line.
        const testprint::TextInBox left = testprint::textInBox(pdf, testprint::blockBoxOnFirstPage(s, {6, 1, 1, 2}));
        QCOMPARE(left.text, QStringLiteral("领队姓名（电话）"));
    }

    // A long list of items (up to the 50 columns a sheet holds, and a
    // legend longer than a page) goes on over the page's end: every item
    // line, the stamp line and the check-in steps are printed.
    void longItemListIsPrintedWhole_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("checkInSheet");
        QTest::newRow("form, 42 items") << 42 << false;
        QTest::newRow("form, 60 items") << 60 << false;
        QTest::newRow("check-in sheet, 42 items") << 42 << true;
        QTest::newRow("check-in sheet, 60 items") << 60 << true;
    }
    void longItemListIsPrintedWhole()
    {
        QFETCH(int, items);
        QFETCH(bool, checkInSheet);
        QStringList columns;
        // 44 item columns, zero-padded B01 to B44, plus the six fixed ones reach the 50-column
        // case. The 20 athletes fill one page's worth.
        for (int i = 1; i <= 44; ++i)
            columns << QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
        EntryFormPrintData d = sampleData(columns, 20, QStringLiteral("1"), QStringLiteral("1"));
        d.legendItems.clear();
        for (int i = 1; i <= items; ++i)
            d.legendItems << QStringLiteral("B%1：项目%1").arg(i, 2, 10, QLatin1Char('0'));
        if (checkInSheet)
            checkin::applyCheckInSheetTexts(d);
        ui::PrintDataSource s;
        layoutEntryFormPrint(s, d);
        QCOMPARE(ui::printColumnCount(s), 50);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        QVERIFY(ui::writePrintPdf(s, pdf));
        QVERIFY(testpdf::pageCount(pdf) >= 2);
        // A word is printed when it lies within the printable area of its
        // page (margins of 10 mm): what passes the page's end is clipped
        // there, or falls off the paper.
        const QSizeF paper = testpdf::pageSize(pdf);
        // 10 mm in PDF points is 10 × 72 / 25.4 ≈ 28.35. The rectangle is then widened by half a
        // point on each side so that word boxes rounding onto the margin still count.
        const double margin = 10.0 * 72.0 / 25.4;
        const QRectF printable =
            QRectF(margin, margin, paper.width() - 2 * margin, paper.height() - 2 * margin).adjusted(-0.5, -0.5, 0.5, 0.5);
        QSet<QString> printed;
        for (const testpdf::Word& w : testpdf::words(pdf))
            if (printable.contains(w.box))
                printed.insert(w.text);
        // Every legend line must appear, along with the last athlete, plus either the first and
        // last words of the check-in steps or the upper stamp label. Together these show the rows
        // past the first page's end were not dropped.
        QStringList wanted = d.legendItems;
        wanted << QStringLiteral("选手20");
        if (checkInSheet)
            wanted << QStringLiteral("报到流程：1、人员核准：") << QStringLiteral("→5、完成：");
        else
            wanted << QStringLiteral("上级部门盖章处");
        for (const QString& word : wanted)
            QVERIFY2(printed.contains(word), qPrintable(word));
    }

    void printedFormRendersToPdf()
    {
        QTemporaryDir dir;
        ui::PrintCapture capture;
        // With the capture pointed at a folder, printTable's output is expected to land there as a
        // single PDF file rather than going to a printer.
        capture.setPdfFolder(dir.path());
        ui::PrintDataSource s;
        // Page 2 of 2 with four athletes is the last page, so the stamp line and the item legend
        // are printed too.
        layoutEntryFormPrint(s, sampleData({QStringLiteral("A01"), QStringLiteral("备注"), QStringLiteral("A02")}, 4,
                                           QStringLiteral("2"), QStringLiteral("2")));
        ui::printTable(s, nullptr, QStringLiteral("航空模型报名表"));
        QCOMPARE(capture.pdfFiles().size(), 1);
        QCOMPARE(testpdf::pageCount(capture.pdfFiles().first()), 1);
        const QString text = testpdf::foldedLines(capture.pdfFiles().first()).join(QLatin1Char('\n'));
        // The title joins the category name and "报名表" with a double em dash; the print date uses
        // the same year-month-day form as the period messages.
        for (const QString& expected :
             {QStringLiteral("航空模型——报名表"), QStringLiteral("打印日期：2026年3月9日"), QStringLiteral("页 数：2 / 2"),
              QStringLiteral("参赛单位"), QStringLiteral("第一中学(盖章有效)"), QStringLiteral("选手4"),
              QStringLiteral("单位盖章处"), QStringLiteral("上级部门盖章处"), QStringLiteral("A03：手掷留空")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        const QSizeF size = testpdf::pageSize(capture.pdfFiles().first());
        QVERIFY(size.width() > size.height());  // landscape
    }
};

int main(int argc, char** argv)
{
    // A QApplication, not just a core application, is created because the tests lay out and render
    // printed pages to PDF.
    QApplication app(argc, argv);
    // Application setup runs before qExec so every slot sees it.
    app::setUpApplication(app);
    RegistrationRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "registration_rules_test.moc"
