// The report pages on the real database: the sheets' selection and sort
// modes, the custom running order and its save, the host-unit scope of every
// sub page, the program book job, the statistics with their counts, and the
// exports read back by an independent reader.
#include "app/ClientConfiguration.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "exchange/IndependentReader.h"
#include "exchange/SheetExport.h"
#include "reports/CustomOrderStore.h"
#include "reports/EntryCardPage.h"
#include "reports/EntryStatisticsPage.h"
#include "reports/ParticipationStatisticsWindow.h"
#include "reports/ProgramBookPage.h"
#include "reports/ProgramBookText.h"
#include "reports/ProgramBookTextBox.h"
#include "reports/ReportsPage.h"
#include "reports/RollCallSheetPage.h"
#include "reports/ScoreSheetPage.h"
#include "reports/SheetSelectionPanel.h"
#include "reports/StaffCardPage.h"
#include "resultlists/ResultListsPanel.h"
#include "resultlists/ResultsPage.h"
#include "results/ResultsTestData.h"
#include "scoring/EntryScope.h"
#include "scoring/EntrySelection.h"
#include "scoring/EntrySortOrder.h"
#include "scoring/ScoreGridRows.h"
#include "scoring/ScoringFixture.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/PrintCapture.h"
#include "ui/ReadOnlyGrid.h"
#include "ui/ReportList.h"
#include "support/Typing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

using namespace scoringtest;
using reports::EntryCardPage;
using reports::EntryStatisticsPage;
using reports::ParticipationContext;
using reports::ParticipationStatisticsWindow;
using reports::ProgramBookPage;
using reports::ReportsPage;
using reports::RollCallSheetPage;
using reports::ScoreSheetPage;
using reports::SheetSelectionPanel;
using reports::StaffCardPage;

namespace {

// The two host-unit names the seeded forms are spread over. init logs in a unit account at kH1, so
// by default the pages see forms u1 and u2 and their five entries of item 01, while u3 sits at
// kH2.
const QString kH1 = QStringLiteral("市青少年宫");
const QString kH2 = QStringLiteral("区少年宫");

// Sets user3 on every row of that account and number, whatever the item, so a1's rows for items 01
// and 02 both get the same value.
void setUser3(const QString& account, const QString& number, int sequence)
{
    exec(QStringLiteral("update zvk_xsbm set user3=? where yhm=? and sfzh=?"), {sequence, account, number});
}

// Category A at two host units, one form without one and one with an empty
// one; item 01 entered at all of them.
void seed()
{
    // Categories A and C pass true and B passes false; the sheet pages list two categories
    // (checked in sheetSelection), so B is the one they leave out.
    addCategory(QStringLiteral("A"), QStringLiteral("航空模型"), true, 1);
    addCategory(QStringLiteral("B"), QStringLiteral("车辆模型"), false, 2);
    addCategory(QStringLiteral("C"), QStringLiteral("航海模型"), true, 3);
    // The fourth argument and the text before '|' decide the score sheet's score columns. Item 01
    // gets 成绩1, 时间1 and 成绩2; item 03 asks for three but names only 甲, so two titles stay empty;
    // item 05 asks for 12 and gets none.
    addItem(QStringLiteral("A"), QStringLiteral("01"), QStringLiteral("弹射飞机"), 3, 1, 1, QStringLiteral("成绩1,时间1,成绩2|综合"));
    addItem(QStringLiteral("A"), QStringLiteral("02"), QStringLiteral("手掷飞机"), 1, 1, 1, QStringLiteral("成绩|总"));
    addItem(QStringLiteral("A"), QStringLiteral("03"), QStringLiteral("线操纵"), 3, 1, 1, QStringLiteral("甲|乙"));
    addItem(QStringLiteral("C"), QStringLiteral("05"), QStringLiteral("帆船"), 12, 1, 1, QStringLiteral("a,b"));
    // Five forms of category A: u1 and u2 at kH1, u3 at kH2, u4 with a NULL host unit and u5 with
    // an empty one, which lets the scope test tell the three scopes apart. u1 shows as group 小学,
    // and u2, created with 2, as 初中.
    addForm(QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("一中"), kH1, 1, 3, 4);
    addForm(QStringLiteral("u2"), QStringLiteral("A"), QStringLiteral("二中"), kH1, 2, 2, 2);
    addForm(QStringLiteral("u3"), QStringLiteral("A"), QStringLiteral("三中"), kH2, 1, 1, 1);
    addForm(QStringLiteral("u4"), QStringLiteral("A"), QStringLiteral("四中"), QVariant(), 1, 1, 1);
    addForm(QStringLiteral("u5"), QStringLiteral("A"), QStringLiteral("五中"), QString(), 1, 1, 1);
    // Only u1 gets leaders, a coach and phone numbers; the staff cards and the program book read
    // these, and u2 shows empty 领队 and 教练 lines.
    exec(QStringLiteral("update zvk_bmxxb set ldxm='甲领队、乙领队', jlxm='丙教练', lddh='111', jldh='222' where yhm='u1'"));
    const QString item = QStringLiteral("01");
    // Item 01 gets one entry at each of u3, u4 and u5, three at u1 and two at u2, whose entries
    // pass 2 as their group to match their form. a1 alone also enters item 02, yet the program
    // book still counts 一中 as three people.
    addEntry(QStringLiteral("u1"), QStringLiteral("A"), item, QStringLiteral("a1"), QStringLiteral("张一"), QStringLiteral("男"));
    addEntry(QStringLiteral("u1"), QStringLiteral("A"), item, QStringLiteral("a2"), QStringLiteral("李二"), QStringLiteral("女"));
    addEntry(QStringLiteral("u1"), QStringLiteral("A"), item, QStringLiteral("a3"), QStringLiteral("王三"), QStringLiteral("男"));
    addEntry(QStringLiteral("u2"), QStringLiteral("A"), item, QStringLiteral("b1"), QStringLiteral("赵四"), QStringLiteral("女"), 2);
    addEntry(QStringLiteral("u2"), QStringLiteral("A"), item, QStringLiteral("b2"), QStringLiteral("钱五"), QStringLiteral("男"), 2);
    addEntry(QStringLiteral("u3"), QStringLiteral("A"), item, QStringLiteral("c1"), QStringLiteral("孙六"), QStringLiteral("男"));
    addEntry(QStringLiteral("u4"), QStringLiteral("A"), item, QStringLiteral("d1"), QStringLiteral("周七"), QStringLiteral("女"));
    addEntry(QStringLiteral("u5"), QStringLiteral("A"), item, QStringLiteral("e1"), QStringLiteral("吴八"), QStringLiteral("男"));
    addEntry(QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("02"), QStringLiteral("a1"), QStringLiteral("张一"), QStringLiteral("男"));
    // By user3, u1's order is a2 (1), a3 (2), a1 (3); the entry cards list a2, a3, a1: the female
    // entry first, then this sequence.
    setUser3(QStringLiteral("u1"), QStringLiteral("a1"), 3);
    setUser3(QStringLiteral("u1"), QStringLiteral("a2"), 1);
    setUser3(QStringLiteral("u1"), QStringLiteral("a3"), 2);
}

// A CellGrid or a ReadOnlyGrid: both read with row 0 as the title row.
template <typename Grid>
QStringList column(const Grid* grid, int c)
{
    // Stops before gridRows(), so a grid holding only its title row gives an empty list; that is
    // how the tests see an empty sheet.
    QStringList out;
    for (int r = 1; r < grid->gridRows(); ++r)
        out << grid->cellText(r, c);
    return out;
}

QStringList listColumn(const ui::ReportList* list, int c, int from = 0)
{
    // A ReportList has no title row, so reading starts at 0 by default; from lets a caller skip
    // leading rows, as the program book's school list is read from row 1.
    QStringList out;
    for (int r = from; r < list->rowCount(); ++r)
        out << list->text(r, c);
    return out;
}

// Returns the first row whose cell matches exactly, or -1; callers pass -1 on to selectRow
// unchanged.
int rowWith(const ui::ReportList* list, int c, const QString& text)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->text(r, c) == text)
            return r;
    return -1;
}

// One step of a sheet selection: "category:A", "item:01", "group:2",
// "school:一中", "sex:女" / "sex:全部", "sort:3".
void apply(SheetSelectionPanel* panel, const QString& step)
{
    // section(':', 1) keeps everything after the first colon, so the value may itself hold colons.
    // A step of an unknown kind changes nothing.
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString value = step.section(QLatin1Char(':'), 1);
    // Choosing the row already chosen runs its handler again, as a click does.
    const auto choose = [&](ui::ReportList* list, void (SheetSelectionPanel::*handler)()) {
        // Lists are matched on column 0, which holds codes such as "A", "01" or the group number
        // "2"; "group:0" picks the row the data rows call 全部, clearing the group.
        const int row = rowWith(list, 0, value);
        if (list->selectedRow() == row)
            (panel->*handler)();
        else
            list->selectRow(row);
    };
    if (kind == QLatin1String("category")) {
        choose(panel->categoryList(), &SheetSelectionPanel::onCategorySelected);
    } else if (kind == QLatin1String("item")) {
        choose(panel->itemList(), &SheetSelectionPanel::onItemSelected);
    } else if (kind == QLatin1String("group")) {
        choose(panel->groupList(), &SheetSelectionPanel::onGroupSelected);
    } else if (kind == QLatin1String("school")) {
        // The handler is called directly after setCurrentIndex, so the filter is applied even when
        // the combo already shows that school.
        const int index = panel->schoolCombo()->findText(value);
        panel->schoolCombo()->setCurrentIndex(index);
        panel->onSchoolSelected(index);
    } else if (kind == QLatin1String("sex")) {
        // If no button's text matches, the first radio button found is the one clicked.
        auto* button = panel->findChild<QRadioButton*>(QString(), Qt::FindChildrenRecursively);
        for (QRadioButton* b : panel->findChildren<QRadioButton*>())
            if (b->text() == value)
                button = b;
        button->click();
    } else if (kind == QLatin1String("sort")) {
        // Sort modes are numbered from 1 in the steps and indexed from 0 in the combo: "sort:6"
        // selects index 5, shown as 6、自定义.
        const int index = value.toInt() - 1;
        panel->sortCombo()->setCurrentIndex(index);
        panel->onSortSelected(index);
    }
}

// The roll-call sub page shown, with item 01 of category A chosen.
RollCallSheetPage* rollCallOfItem01(ReportsPage& reports)
{
    // load() comes before the tab switch. The category and item are chosen on the roll-call page's
    // own panel, leaving its grid with the five kH1 entries in mode 1 order: a1, a3, a2, b2, b1.
    reports.load();
    reports.subTabs()->setCurrentIndex(ReportsPage::RollCallSheet);
    RollCallSheetPage* page = reports.rollCallSheet();
    apply(page->selection(), QStringLiteral("category:A"));
    apply(page->selection(), QStringLiteral("item:01"));
    return page;
}

// The latest PDF the capture holds; with none, value(-1) gives an empty path.
QString pdfOf(const ui::PrintCapture& capture) { return capture.pdfFiles().value(capture.pdfFiles().size() - 1); }

QStringList storedOrders(const QStringList& numbers)
{
    // Reads user4 of item 01 for each number, in the order given. ifnull turns NULL into the text
    // "null" so it stays apart from a stored 0, which is what the seeded entries hold.
    QStringList out;
    for (const QString& n : numbers)
        out << scalar(QStringLiteral("select ifnull(user4,'null') from zvk_xsbm where sfzh=? and mxxm='01'"), {n});
    return out;
}

}  // namespace

// config_ is set once in initTestCase and kept for every test. dir_ holds the PDFs and export
// files of the whole run, so tests use distinct file names or read only the latest PDF.
class ReportPagesTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        // Creates the database once for the run; per-test state is reset in init.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Runs before each test, so each starts from empty tables, a unit account at kH1 and the
        // seeded data; nothing one test writes reaches the next.
        testdb::resetTables(config_);
        testdb::setLoggedIn(QStringLiteral("host1"), db::UserRole::Unit, QStringLiteral("青少年宫"), kH1);
        seed();
    }

    // ------------------------------------------------------------ the sheets' selection

    void sheetSelection_data()
    {
        // Each row names the sub page (0 roll call, 1 score sheet), the selection steps, the entry
        // numbers expected in grid column 1 in order, and the printed footer.
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("footer");
        // The four placeholders are group, school, sex and the sort caption. Category and item are
        // fixed to A and 01, and the item-02 row swaps in its own code.
        const QString a = QStringLiteral("选择顺序：1、类别码（A）→2、项目码（01）→3、组别（%1）→4、单位（%2）→5、性别（%3)→6、排序（%4)");
        const QStringList modes = scoring::entrySortCaptions();
        // Both sheets use the same panel type, so every case runs once for each page with the same
        // expectations.
        for (int page = 0; page < 2; ++page) {
            const QString p = page == 0 ? QStringLiteral("roll-call ") : QStringLiteral("score sheet ");
            // Mode 1 sorts by group, unit, sex and number. Group 1 (u1) comes first with 男 before
            // 女, giving a1, a3, a2; then group 2 (u2) with b2 (男) before b1 (女).
            QTest::newRow(qPrintable(p + "item, mode 1"))
                << page << QStringList{"category:A", "item:01"} << QStringList{"a1", "a3", "a2", "b2", "b1"}
                << a.arg("全部", "全部", "全部", modes[0]);
            QTest::newRow(qPrintable(p + "group 初中"))
                << page << QStringList{"category:A", "item:01", "group:2"} << QStringList{"b2", "b1"}
                << a.arg("初中", "全部", "全部", modes[0]);
            // 一中's entries are in group 1, so group 2 with school 一中 matches nothing, and the test
            // expects no PDF at all.
            QTest::newRow(qPrintable(p + "group and school apart"))
                << page << QStringList{"category:A", "item:01", "group:2", "school:一中"} << QStringList()
                << a.arg("初中", "一中", "全部", modes[0]);
            // Picking group 0 after group 2 clears only the group; the school stays, leaving u1's
            // three entries.
            QTest::newRow(qPrintable(p + "school then group 全部"))
                << page << QStringList{"category:A", "item:01", "school:一中", "group:2", "group:0"}
                << QStringList{"a1", "a3", "a2"} << a.arg("全部", "一中", "全部", modes[0]);
            QTest::newRow(qPrintable(p + "sex 女"))
                << page << QStringList{"category:A", "item:01", "sex:女"} << QStringList{"a2", "b1"}
                << a.arg("全部", "全部", "女", modes[0]);
            QTest::newRow(qPrintable(p + "mode 2"))
                << page << QStringList{"category:A", "item:01", "sort:2"} << QStringList{"b2", "b1", "a1", "a3", "a2"}
                << a.arg("全部", "全部", "全部", modes[1]);
            QTest::newRow(qPrintable(p + "mode 3"))
                << page << QStringList{"category:A", "item:01", "sort:3"} << QStringList{"b2", "a1", "a3", "b1", "a2"}
                << a.arg("全部", "全部", "全部", modes[2]);
            QTest::newRow(qPrintable(p + "mode 4"))
                << page << QStringList{"category:A", "item:01", "sort:4"} << QStringList{"b1", "b2", "a1", "a2", "a3"}
                << a.arg("全部", "全部", "全部", modes[3]);
            QTest::newRow(qPrintable(p + "mode 5"))
                << page << QStringList{"category:A", "item:01", "sort:5"} << QStringList{"a1", "a2", "a3", "b1", "b2"}
                << a.arg("全部", "全部", "全部", modes[4]);
            // Choosing another item resets school, sex and sort. Only a1 entered item 02, and the
            // footer shows 全部 throughout and mode 1.
            QTest::newRow(qPrintable(p + "another item resets"))
                << page << QStringList{"category:A", "item:01", "school:一中", "sex:女", "sort:5", "item:02"}
                << QStringList{"a1"}
                << a.arg("全部", "全部", "全部", modes[0]).replace(QStringLiteral("（01）"), QStringLiteral("（02）"));
            // A category chosen without an item keeps the grid and its print.
            QTest::newRow(qPrintable(p + "stale category"))
                << page << QStringList{"category:A", "item:01", "group:2", "category:C"} << QStringList{"b2", "b1"}
                << a.arg("初中", "全部", "全部", modes[0]);
        }
    }
    void sheetSelection()
    {
        QFETCH(int, page);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, numbers);
        QFETCH(QString, footer);
        ui::DialogScript script;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(page == 0 ? ReportsPage::RollCallSheet : ReportsPage::ScoreSheet);
        SheetSelectionPanel* panel =
            page == 0 ? reports.rollCallSheet()->selection() : reports.scoreSheet()->selection();
        ui::CellGrid* grid = page == 0 ? reports.rollCallSheet()->grid() : reports.scoreSheet()->grid();
        QCOMPARE(panel->categoryList()->rowCount(), 2);  // the disabled category is left out
        for (const QString& step : steps)
            apply(panel, step);
        // Column 1 holds the entry numbers and column 0 the serials; both must have exactly as
        // many rows as expected.
        QCOMPARE(column(grid, 1), numbers);
        QCOMPARE(column(grid, 0).size(), numbers.size());
        if (page == 0)
            reports.rollCallSheet()->onPrintRollCallSheetClicked();
        else
            reports.scoreSheet()->onPrintScoreSheetClicked();
        if (numbers.isEmpty()) {
            QVERIFY(capture.pdfFiles().isEmpty());  // an empty sheet is not printed
            return;
        }
        // The first folded line is the category name. The footer is the last line on the roll call
        // but the second to last on the score sheet, which prints one more line after it.
        const QStringList lines = testpdf::foldedLines(pdfOf(capture));
        QCOMPARE(lines.value(0), QStringLiteral("航空模型"));
        const QString last = page == 0 ? lines.last() : lines.value(lines.size() - 2);
        QCOMPARE(last, footer.simplified());
        // No dialog may have been shown along the way.
        QVERIFY(script.messages().isEmpty());

        // Showing the sub page again resets the five filters and the grid.
        reports.subTabs()->setCurrentIndex(ReportsPage::ProgramBook);
        // Switching to the program book and back is what triggers the reset. The item list is
        // emptied too, so a category must be chosen again.
        reports.subTabs()->setCurrentIndex(page == 0 ? ReportsPage::RollCallSheet : ReportsPage::ScoreSheet);
        QCOMPARE(panel->filters(), scoring::EntryFilters());
        QCOMPARE(grid->gridRows(), 1);
        QCOMPARE(panel->itemList()->rowCount(), 0);
    }

    // Each title row has six fixed columns, then the item's score columns, then 签名. Item 03's row
    // carries two empty titles after 甲. Item 05 asks for 12, outside 1..10, and gets no score
    // columns.
    void scoreSheetColumnsFollowTheItem_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("three titles") << "A" << "01" << QStringList{"序号", "参赛编号", "姓名", "性别", "单位", "组别", "成绩1", "时间1", "成绩2", "签名"};
        QTest::newRow("one title") << "A" << "02" << QStringList{"序号", "参赛编号", "姓名", "性别", "单位", "组别", "成绩", "签名"};
        QTest::newRow("missing titles empty") << "A" << "03" << QStringList{"序号", "参赛编号", "姓名", "性别", "单位", "组别", "甲", "", "", "签名"};
        QTest::newRow("cjs outside 1..10") << "C" << "05" << QStringList{"序号", "参赛编号", "姓名", "性别", "单位", "组别", "签名"};
    }
    void scoreSheetColumnsFollowTheItem()
    {
        QFETCH(QString, category);
        QFETCH(QString, item);
        QFETCH(QStringList, titles);
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::ScoreSheet);
        apply(reports.scoreSheet()->selection(), QStringLiteral("category:") + category);
        apply(reports.scoreSheet()->selection(), QStringLiteral("item:") + item);
        QStringList shown;
        // Row 0 holds the titles, read across every column.
        for (int c = 0; c < reports.scoreSheet()->grid()->gridColumns(); ++c)
            shown << reports.scoreSheet()->grid()->cellText(0, c);
        QCOMPARE(shown, titles);
    }

    // ------------------------------------------------------------ custom running order

    void customOrderIsRefusedThenFollowed()
    {
        ui::DialogScript script;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        // Preset orders: a1 30, a3 10, a2 NULL, b1 20, b2 40. In mode 6 they would run a3, b1, a1,
        // b2, but a2's NULL blocks that.
        exec(QStringLiteral("update zvk_xsbm set user4=30 where sfzh='a1'"));
        exec(QStringLiteral("update zvk_xsbm set user4=10 where sfzh='a3'"));
        exec(QStringLiteral("update zvk_xsbm set user4=null where sfzh='a2'"));
        exec(QStringLiteral("update zvk_xsbm set user4=20 where sfzh='b1'"));
        exec(QStringLiteral("update zvk_xsbm set user4=40 where sfzh='b2'"));
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::RollCallSheet);
        RollCallSheetPage* page = reports.rollCallSheet();
        SheetSelectionPanel* panel = page->selection();
        apply(panel, QStringLiteral("category:A"));
        apply(panel, QStringLiteral("item:01"));
        // NULL counts as no order: the empty cell, and mode 6 refused.
        QCOMPARE(column(page->grid(), 8), (QStringList{"30", "10", "", "40", "20"}));
        apply(panel, QStringLiteral("sort:6"));
        // After the refusal the rows stay in mode 1 order while the combo still shows 6. The
        // printed footer names mode 1, following the order actually shown.
        QCOMPARE(script.lastMessage(), scoring::kCustomOrderMissing);
        QCOMPARE(column(page->grid(), 1), (QStringList{"a1", "a3", "a2", "b2", "b1"}));
        QCOMPARE(panel->sortCombo()->currentText(), QStringLiteral("6、自定义"));
        page->onPrintRollCallSheetClicked();
        QVERIFY(testpdf::foldedLines(pdfOf(capture)).last().endsWith(QStringLiteral("6、排序（1、组别/单位/性别/参赛编号)")));
        // Hidden entries do not block it: 二中 alone has its orders.
        apply(panel, QStringLiteral("school:二中"));
        apply(panel, QStringLiteral("sort:6"));
        QCOMPARE(column(page->grid(), 1), (QStringList{"b1", "b2"}));

        // Generate 10, 20 ... in the order shown and save them.
        apply(panel, QStringLiteral("item:01"));
        apply(panel, QStringLiteral("sort:3"));
        const QStringList shown = column(page->grid(), 1);
        script.answerConfirm(true);
        page->onGenerateCustomOrderClicked();
        QCOMPARE(column(page->grid(), 8), (QStringList{"10", "20", "30", "40", "50"}));
        QCOMPARE(storedOrders({"a2"}), QStringList{"null"});  // nothing stored yet
        script.answerConfirm(true);
        // Saving writes the shown numbers: b2 10, a1 20, a3 30, b1 40, a2 50.
        page->onSaveCustomOrderClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("保存成功!"));
        QCOMPARE(storedOrders(shown), (QStringList{"10", "20", "30", "40", "50"}));
        QCOMPARE(storedOrders({"c1", "d1", "e1"}), (QStringList{"0", "0", "0"}));  // other venues untouched
        apply(panel, QStringLiteral("sort:6"));
        // Mode 6 now reproduces the mode 3 order just saved.
        QCOMPARE(column(page->grid(), 1), shown);

        // The score sheet and score entry follow the same order.
        reports.subTabs()->setCurrentIndex(ReportsPage::ScoreSheet);
        SheetSelectionPanel* scorePanel = reports.scoreSheet()->selection();
        apply(scorePanel, QStringLiteral("category:A"));
        apply(scorePanel, QStringLiteral("item:01"));
        apply(scorePanel, QStringLiteral("sort:6"));
        QCOMPARE(column(reports.scoreSheet()->grid(), 1), shown);
        // Reads the score-entry rows directly with the same category and item filters, the current
        // entry scope and the custom sort clause, and checks that they come out in the saved
        // order.
        scoring::EntryFilters filters;
        filters.category = scoring::FilterSlot::equals(scoring::FilterColumn::FormCategory, QStringLiteral("A"));
        filters.item = scoring::FilterSlot::equals(scoring::FilterColumn::EntryItem, QStringLiteral("01"));
        const auto scoreRows = scoring::readScoreGridRows(
            conn(), filters, scoring::currentEntryScope(), scoring::entrySortOrderClause(scoring::kCustomSortMode), 3);
        QVERIFY(scoreRows);
        QStringList entryOrder;
        for (const scoring::ScoreGridRow& r : *scoreRows)
            entryOrder << r.entryNumber;
        QCOMPARE(entryOrder, shown);
        // Only zvk_xsbm.user4 changed.
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
    }

    void savingTypedOrders_data()
    {
        QTest::addColumn<QStringList>("typed");  // rows a1, a3, a2, b2, b1
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        // An empty expected message means no message box appears. With every cell empty nothing is
        // written and all stored orders stay 0.
        QTest::newRow("all empty") << QStringList{"", "", "", "", ""} << "" << QStringList{"0", "0", "0", "0", "0"};
        // Empty cells are passed over, so a2 and b1 keep 0 while a1 gets 10, a3 15 and b2 20; the
        // values need not be multiples of ten.
        QTest::newRow("15 by hand, empties passed over")
            << QStringList{"10", "15", "", "20", ""} << "保存成功!" << QStringList{"10", "15", "0", "20", "0"};
        // Negative numbers are accepted and surrounding blanks are trimmed, so " 7 " stores 7.
        QTest::newRow("negative and blanks around") << QStringList{"-5", " 7 ", "", "", ""} << "保存成功!"
                                                    << QStringList{"-5", "7", "0", "0", "0"};
        // One bad cell refuses the whole save, including a1's valid 10; the message gives the grid
        // row, here 2, counted from 1.
        QTest::newRow("abc") << QStringList{"10", "abc", "30", "", ""} << "第2行的自定义序不是整数！"
                             << QStringList{"0", "0", "0", "0", "0"};
        // 3000000000 lies above 2147483647 and is refused with the same message as text; a decimal
        // such as 1.5 in row 4 is refused too.
        QTest::newRow("3000000000") << QStringList{"3000000000", "", "", "", ""} << "第1行的自定义序不是整数！"
                                    << QStringList{"0", "0", "0", "0", "0"};
        QTest::newRow("decimal") << QStringList{"", "", "", "1.5", ""} << "第4行的自定义序不是整数！"
                                 << QStringList{"0", "0", "0", "0", "0"};
    }
    void savingTypedOrders()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        ui::DialogScript script;
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::RollCallSheet);
        RollCallSheetPage* page = reports.rollCallSheet();
        apply(page->selection(), QStringLiteral("category:A"));
        apply(page->selection(), QStringLiteral("item:01"));
        // Entry r of typed goes to grid row r + 1 in column 8, since row 0 holds the titles.
        for (int r = 0; r < typed.size(); ++r)
            page->grid()->setCellText(r + 1, 8, typed.at(r));
        script.answerConfirm(true);
        page->onSaveCustomOrderClicked();
        QCOMPARE(script.lastMessage(), message);
        QCOMPARE(storedOrders({"a1", "a3", "a2", "b2", "b1"}), stored);
    }

    // The grid reads a1, a3, a2, b2, b1 with 10 ... 50; another client then
    // stores its change; this page changes what the row says and saves.
    void savingKeepsWhatAnotherClientStored_data()
    {
        QTest::addColumn<QString>("otherEntry");    // the entry another client changes meanwhile
        QTest::addColumn<QVariant>("otherOrder");
        QTest::addColumn<bool>("generate");          // 产生自定义序列 before the save
        QTest::addColumn<QStringList>("typed");      // rows a1, a3, a2, b2, b1; empty: as read
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");      // column 8 after the save
        // a2 is changed elsewhere while this page types 15 on a1. Only a1 is written, so the store
        // holds 15, 20, 5, 40, 50, but the grid keeps showing 30 for a2 because a successful save
        // does not reread.
        QTest::newRow("another row changed") << "a2" << QVariant(5) << false << QStringList{"15", "", "", "", ""}
                                             << "保存成功!" << QStringList{"15", "20", "5", "40", "50"}
                                             << QStringList{"15", "20", "30", "40", "50"};
        // When the row typed over was changed elsewhere (a1 to 7), the save is refused and a1
        // keeps 7. The grid rereads the current orders, so 7 replaces the typed 15.
        QTest::newRow("the typed row changed") << "a1" << QVariant(7) << false << QStringList{"15", "", "", "", ""}
                                               << ui::kChangedByAnotherUser << QStringList{"7", "20", "30", "40", "50"}
                                               << QStringList{"7", "20", "30", "40", "50"};
        // A row cleared to NULL elsewhere counts as changed as well; after the refusal the grid
        // shows it as an empty cell.
        QTest::newRow("the typed row cleared") << "a1" << QVariant() << false << QStringList{"15", "", "", "", ""}
                                               << ui::kChangedByAnotherUser
                                               << QStringList{"null", "20", "30", "40", "50"}
                                               << QStringList{"", "20", "30", "40", "50"};
        // Generation rewrites every row, including b1, which another client set to 5, so the save
        // is refused. The store keeps its values apart from that client's 5, and the reread grid
        // shows the same.
        QTest::newRow("generated over a changed row") << "b1" << QVariant(5) << true << QStringList{"", "", "", "", ""}
                                                      << ui::kChangedByAnotherUser
                                                      << QStringList{"10", "20", "30", "40", "5"}
                                                      << QStringList{"10", "20", "30", "40", "5"};
        // Generated values equal to those read still end in the success message.
        QTest::newRow("generated, nothing changed") << "" << QVariant() << true << QStringList{"", "", "", "", ""}
                                                    << "保存成功!" << QStringList{"10", "20", "30", "40", "50"}
                                                    << QStringList{"10", "20", "30", "40", "50"};
        // Typing the value already read (10) is no change. No message appears, a1 keeps the other
        // client's 7, and the grid is not reread, so it still shows 10.
        QTest::newRow("the same value typed again") << "a1" << QVariant(7) << false << QStringList{"10", "", "", "", ""}
                                                    << "" << QStringList{"7", "20", "30", "40", "50"}
                                                    << QStringList{"10", "20", "30", "40", "50"};
    }
    void savingKeepsWhatAnotherClientStored()
    {
        QFETCH(QString, otherEntry);
        QFETCH(QVariant, otherOrder);
        QFETCH(bool, generate);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        const QStringList rows = {"a1", "a3", "a2", "b2", "b1"};
        // Stores 10 to 50 down the mode 1 row order, so the grid starts as a1 10, a3 20, a2 30, b2
        // 40, b1 50.
        for (int i = 0; i < rows.size(); ++i)
            exec(QStringLiteral("update zvk_xsbm set user4=? where sfzh=? and mxxm='01'"), {10 * (i + 1), rows.at(i)});
        ui::DialogScript script;
        ReportsPage reports;
        RollCallSheetPage* page = rollCallOfItem01(reports);
        QCOMPARE(column(page->grid(), 1), rows);
        QCOMPARE(column(page->grid(), 8), (QStringList{"10", "20", "30", "40", "50"}));

        if (!otherEntry.isEmpty()) {
            // A second connection stands for another client, writing while the page holds its
            // grid.
            db::ConnectionPtr other = app::openDatabaseConnection();
            QVERIFY(other->exec(QStringLiteral("update zvk_xsbm set user4=? where sfzh=? and mxxm='01'"),
                                {otherOrder, otherEntry})
                        .ok);
        }
        if (generate) {
            script.answerConfirm(true);
            page->onGenerateCustomOrderClicked();
        }
        // An empty typed text leaves that cell as read.
        for (int r = 0; r < typed.size(); ++r)
            if (!typed.at(r).isEmpty())
                page->grid()->setCellText(r + 1, 8, typed.at(r));
        script.answerConfirm(true);
        page->onSaveCustomOrderClicked();
        QCOMPARE(script.lastMessage(), message);
        QCOMPARE(storedOrders(rows), stored);
        QCOMPARE(column(page->grid(), 1), rows);
        QCOMPARE(column(page->grid(), 8), shown);
        // Every dialog shown must have been one the script expected.
        QVERIFY(script.unexpected().isEmpty());
    }

    // After a save the grid counts as read anew: a second save writes only
    // what changed after the first.
    void aSecondSaveWritesOnlyItsOwnChange()
    {
        ui::DialogScript script;
        ReportsPage reports;
        RollCallSheetPage* page = rollCallOfItem01(reports);
        script.answerConfirm(true);
        page->onGenerateCustomOrderClicked();
        script.answerConfirm(true);
        page->onSaveCustomOrderClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("保存成功!"));
        const QStringList rows = {"a1", "a3", "a2", "b2", "b1"};
        QCOMPARE(storedOrders(rows), (QStringList{"10", "20", "30", "40", "50"}));
        // b1 was saved as 50. The other client now sets 5 and the page edits only a1, so the
        // second save writes a1's 25 alone and b1 keeps 5 instead of the grid's 50.
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other->exec(QStringLiteral("update zvk_xsbm set user4=5 where sfzh='b1' and mxxm='01'")).ok);
        page->grid()->setCellText(1, 8, QStringLiteral("25"));
        script.answerConfirm(true);
        page->onSaveCustomOrderClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("保存成功!"));
        QCOMPARE(storedOrders(rows), (QStringList{"25", "20", "30", "40", "5"}));
    }

    void savingOverAnEntryGoneMeanwhile()
    {
        ui::DialogScript script;
        ReportsPage reports;
        RollCallSheetPage* page = rollCallOfItem01(reports);
        QCOMPARE(column(page->grid(), 1), (QStringList{"a1", "a3", "a2", "b2", "b1"}));
        db::ConnectionPtr other = app::openDatabaseConnection();
        // a2's item-01 entry is deleted by another connection after the grid was read. The edits
        // on a1 (row 1) and a2 (row 3) are refused together, the message names a2, and a1 keeps
        // its 0.
        QVERIFY(other->exec(QStringLiteral("delete from zvk_xsbm where sfzh='a2' and mxxm='01'")).ok);
        page->grid()->setCellText(1, 8, QStringLiteral("15"));
        page->grid()->setCellText(3, 8, QStringLiteral("25"));
        script.answerConfirm(true);
        page->onSaveCustomOrderClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("保存失败！\n参赛编号a2的报名已不在本定点单位的此项目中。"));
        QCOMPARE(storedOrders({"a1", "a3", "b2", "b1"}), (QStringList{"0", "0", "0", "0"}));
        // The grid shows what is there now.
        QCOMPARE(column(page->grid(), 1), (QStringList{"a1", "a3", "b2", "b1"}));
        // Stored 0s show as empty cells here, as NULL does.
        QCOMPARE(column(page->grid(), 8), (QStringList{"", "", "", ""}));
    }

    void savingNeedsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("hostUnit");
        QTest::addColumn<bool>("allowed");
        // A judge is refused even at kH1, and a unit account needs a host unit. A super user
        // without one may save but owns none of the grid's kH1 entries, so its save fails. A unit
        // at kH1 succeeds.
        QTest::newRow("judge") << QString(db::UserRole::Judge) << kH1 << false;
        QTest::newRow("unit without host unit") << QString(db::UserRole::Unit) << QString() << false;
        QTest::newRow("super user without host unit") << QString(db::UserRole::Super) << QString() << true;
        QTest::newRow("unit with host unit") << QString(db::UserRole::Unit) << kH1 << true;
    }
    void savingNeedsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, hostUnit);
        QFETCH(bool, allowed);
        ui::DialogScript script;
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::RollCallSheet);
        RollCallSheetPage* page = reports.rollCallSheet();
        apply(page->selection(), QStringLiteral("category:A"));
        apply(page->selection(), QStringLiteral("item:01"));
        page->grid()->setCellText(1, 8, QStringLiteral("5"));
        // The page was reached; the account changes before the click.
        testdb::setLoggedIn(QStringLiteral("someone"), role, QString(), hostUnit);
        script.answerConfirm(true);
        page->onSaveCustomOrderClicked();
        if (allowed) {
            // The grid's entries belong to 市青少年宫: only an account there stores them.
            QCOMPARE(script.lastMessage().section(QLatin1Char('\n'), 0, 0),
                     hostUnit == kH1 ? QStringLiteral("保存成功!") : QStringLiteral("保存失败！"));
        } else {
            // On refusal a warning is the last box and no confirmation was asked, so the role
            // check comes before the confirm.
            QCOMPARE(script.lastShown().kind, ui::MessageKind::Warning);
            QVERIFY(script.questions().isEmpty());
        }
        // a1 gets 5 only when the save is allowed and runs for kH1.
        QCOMPARE(storedOrders({"a1"}), QStringList{hostUnit == kH1 && allowed ? "5" : "0"});
    }

    void anotherVenuesEntryIsNeverWritten()
    {
        // Calls the save directly with a value for u1's a1 at kH1 and one for u3's c1 at kH2. The
        // whole save is refused with c1 in the reason, and a1 is not written either.
        const reports::CustomOrderSave saved = reports::saveCustomOrders(
            conn(), QStringLiteral("A"), QStringLiteral("01"), kH1,
            {{QStringLiteral("u1"), QStringLiteral("a1"), 7}, {QStringLiteral("u3"), QStringLiteral("c1"), 8}});
        QVERIFY(!saved.saved);
        QVERIFY(saved.reason.contains(QStringLiteral("c1")));
        QCOMPARE(storedOrders({"a1", "c1"}), (QStringList{"0", "0"}));
        // The forms that name no host unit, NULL or empty, for an account without one.
        const reports::CustomOrderSave none = reports::saveCustomOrders(
            conn(), QStringLiteral("A"), QStringLiteral("01"), QString(),
            {{QStringLiteral("u4"), QStringLiteral("d1"), 1}, {QStringLiteral("u5"), QStringLiteral("e1"), 2}});
        // An empty host unit reaches both u4 (NULL) and u5 (empty); the other host units' entries
        // stay 0.
        QVERIFY(none.saved);
        QCOMPARE(storedOrders({"d1", "e1", "a1", "c1"}), (QStringList{"1", "2", "0", "0"}));
    }

    // Two saves of one item from grids that read the same orders: the first
    // stores its orders whole, the second finds them changed and stores none.
    void twoSavesOfOneItemNeverMix()
    {
        // keys pair each account with an entry number; numbers lists the same entries in the same
        // order for storedOrders.
        const QList<QPair<QString, QString>> keys = {{"u1", "a1"}, {"u1", "a2"}, {"u1", "a3"}, {"u2", "b1"}, {"u2", "b2"}};
        const QStringList numbers = {"a1", "a2", "a3", "b1", "b2"};
        // Eight rounds, each starting from the orders the previous round left, since before is
        // read again every round.
        for (int round = 0; round < 8; ++round) {
            const QStringList before = storedOrders(numbers);
            QList<reports::CustomOrderValue> up, down;
            for (int i = 0; i < keys.size(); ++i) {
                const int j = static_cast<int>(keys.size()) - 1 - i;
                // up writes 100*round + 1 to 5 in key order, and down writes 100*round + 51 to 55
                // in reverse key order; in round 0, up gives a1 1 through b2 5, and down gives b2
                // 51 through a1 55. Each value carries the order read before the round.
                up << reports::CustomOrderValue{keys[i].first, keys[i].second, 100 * round + i + 1, before[i].toInt()};
                down << reports::CustomOrderValue{keys[j].first, keys[j].second, 100 * round + 50 + i + 1,
                                                  before[j].toInt()};
            }
            // The counters are atomic because both threads add to them. Each thread opens its own
            // connection and skips the save if that fails.
            std::atomic<int> saved{0}, changed{0};
            const auto save = [&](const QList<reports::CustomOrderValue>& values) {
                db::ConnectionPtr c = app::openDatabaseConnection();
                if (!c)
                    return;
                const reports::CustomOrderSave outcome =
                    reports::saveCustomOrders(c.get(), QStringLiteral("A"), QStringLiteral("01"), kH1, values);
                if (outcome.saved)
                    ++saved;
                if (outcome.changedElsewhere)
                    ++changed;
            };
            std::thread first(save, up);
            std::thread second(save, down);
            first.join();
            second.join();
            // Exactly one save succeeds and the other reports changedElsewhere; a failed
            // connection would leave a count short and fail here.
            QCOMPARE(saved.load(), 1);
            QCOMPARE(changed.load(), 1);
            const QStringList now = storedOrders(numbers);
            QStringList upTexts, downTexts;
            for (const auto& v : up)
                upTexts << QString::number(v.order);
            // downTexts is rebuilt in key order so that both expectations line up with numbers.
            for (int i = 0; i < keys.size(); ++i)
                for (const auto& v : down)
                    if (v.entryNumber == keys[i].second)
                        downTexts << QString::number(v.order);
            // The stored orders must equal one save's values whole, never a mix of the two.
            QVERIFY2(now == upTexts || now == downTexts, qPrintable(now.join(',')));
        }
    }

    void aKilledConnectionStoresNothing()
    {
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->beginTransaction());
        // Hold 二中's entries so that the save waits after locking 一中's.
        QVERIFY(root->query(QStringLiteral("select * from zvk_xsbm where yhm='u2' for update")).isValid());
        db::ConnectionPtr saver = app::openDatabaseConnection();
        // The saver's thread id is read before the save starts, so its connection can be found in
        // the process list and killed.
        const unsigned long id = saver->threadId();
        reports::CustomOrderSave outcome;
        std::thread save([&] {
            outcome = reports::saveCustomOrders(
                saver.get(), QStringLiteral("A"), QStringLiteral("01"), kH1,
                {{QStringLiteral("u1"), QStringLiteral("a1"), 1}, {QStringLiteral("u2"), QStringLiteral("b1"), 2}});
        });
        // Polls until the saver's connection shows a lock wait, or is running its select … for
        // update, behind the root transaction.
        QTRY_VERIFY(count(QStringLiteral("select count(*) from information_schema.processlist where id=? and state like '%lock%' or (id=? and info like 'select%for update')"),
                          {qulonglong(id), qulonglong(id)}) > 0);
        // Killing the saver mid-save must leave nothing stored. a1, which the save reached first,
        // stays 0 along with b1, and the outcome carries a reason.
        QVERIFY(root->exec(QStringLiteral("kill connection %1").arg(id)).ok);
        save.join();
        // The join has already waited for the save to end; rollback then releases the rows the
        // root connection held.
        root->rollback();
        QVERIFY(!outcome.saved);
        QVERIFY(!outcome.reason.isEmpty());
        QCOMPARE(storedOrders({"a1", "b1"}), (QStringList{"0", "0"}));
    }

    // ------------------------------------------------------------ host-unit scope

    void hostUnitScopeOnEverySubPage_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("hostUnit");
        QTest::addColumn<QStringList>("schools");     // sub pages 0, 1, 4
        QTest::addColumn<QStringList>("entries");     // sub pages 2, 3
        QTest::addColumn<QStringList>("statistics");  // sub page 5
        const QStringList all = {"一中", "二中", "三中", "四中", "五中"};
        // A unit account sees only its host unit's forms, statistics included. A super user's host
        // unit narrows the first five sub pages, while statistics list all five schools. With no
        // host unit, the sub pages see u4 (NULL) and u5 (empty).
        QTest::newRow("unit user with a venue") << QString(db::UserRole::Unit) << kH1 << QStringList{"一中", "二中"}
                                                << QStringList{"a1", "a2", "a3", "b1", "b2"} << QStringList{"一中", "二中"};
        QTest::newRow("super user with one") << QString(db::UserRole::Super) << kH2 << QStringList{"三中"}
                                             << QStringList{"c1"} << all;
        QTest::newRow("super user without one") << QString(db::UserRole::Super) << QString() << QStringList{"四中", "五中"}
                                                << QStringList{"d1", "e1"} << all;
    }
    void hostUnitScopeOnEverySubPage()
    {
        QFETCH(QString, role);
        QFETCH(QString, hostUnit);
        QFETCH(QStringList, schools);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, statistics);
        // Sorted copies make the comparisons ignore row order; the expected entries are already
        // given sorted.
        const auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        testdb::setLoggedIn(QStringLiteral("someone"), role, QString(), hostUnit);
        ReportsPage reports;
        reports.load();
        // 0: program book schools.
        ProgramBookPage* book = reports.programBook();
        book->categoryList()->selectRow(rowWith(book->categoryList(), 0, QStringLiteral("A")));
        // The program book's school list is read from row 1; its row 0, selected in
        // programBookText, produces every school.
        QCOMPARE(sorted(listColumn(book->schoolList(), 0, 1)), sorted(schools));
        // 1: entry-card schools.
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryCards);
        EntryCardPage* cards = reports.entryCards();
        // Row 0 is the first category listed.
        cards->categoryList()->selectRow(0);
        QCOMPARE(sorted(listColumn(cards->schoolList(), 0)), sorted(schools));
        // 2 and 3: the sheets.
        for (int sub : {int(ReportsPage::RollCallSheet), int(ReportsPage::ScoreSheet)}) {
            reports.subTabs()->setCurrentIndex(sub);
            SheetSelectionPanel* panel =
                sub == ReportsPage::RollCallSheet ? reports.rollCallSheet()->selection() : reports.scoreSheet()->selection();
            apply(panel, QStringLiteral("category:A"));
            apply(panel, QStringLiteral("item:01"));
            ui::CellGrid* grid = sub == ReportsPage::RollCallSheet ? reports.rollCallSheet()->grid() : reports.scoreSheet()->grid();
            QCOMPARE(sorted(column(grid, 1)), entries);
        }
        // 4: leaders and coaches.
        reports.subTabs()->setCurrentIndex(ReportsPage::StaffCards);
        StaffCardPage* staff = reports.staffCards();
        // The staff page starts with no category chosen and lists two categories, the same two the
        // sheets show.
        QCOMPARE(staff->categoryCombo()->currentIndex(), -1);
        QCOMPARE(staff->categoryCombo()->count(), 2);
        staff->categoryCombo()->setCurrentIndex(0);
        staff->onListLeadersAndCoachesClicked();
        // Column 1 of the staff list holds the school.
        QCOMPARE(sorted(listColumn(staff->staffList(), 1)), sorted(schools));
        // 5: statistics, whatever the host-unit combo holds.
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryStatistics);
        EntryStatisticsPage* stats = reports.entryStatistics();
        stats->categoryList()->selectRow(rowWith(stats->categoryList(), 0, QStringLiteral("A")));
        QCOMPARE(sorted(listColumn(stats->schoolList(), 1)), sorted(statistics));
        // The host-unit combo is disabled for unit accounts, whose statistics stay at their own
        // host unit.
        QCOMPARE(stats->hostUnitCombo()->isEnabled(), role != db::UserRole::Unit);
        stats->categoryList()->selectRow(0);  // 全部
        QCOMPARE(sorted(listColumn(stats->schoolList(), 1)), sorted(statistics));
    }

    // ------------------------------------------------------------ cards

    void entryCardsReadItemsByAccount()
    {
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        // A second form named 一中 at another venue with an entry a1 of its own.
        addForm(QStringLiteral("u9"), QStringLiteral("A"), QStringLiteral("一中"), kH2, 1, 1, 1);
        addEntry(QStringLiteral("u9"), QStringLiteral("A"), QStringLiteral("03"), QStringLiteral("a1"), QStringLiteral("张一"), QStringLiteral("男"));
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryCards);
        EntryCardPage* page = reports.entryCards();
        page->categoryList()->selectRow(0);
        // Picks the school row by account (column 1), not by name, so u9's a1 of item 03, under
        // the same school name at another venue, stays out.
        page->schoolList()->selectRow(rowWith(page->schoolList(), 1, QStringLiteral("u1")));
        // 女 first, then by the unit's sequence.
        QCOMPARE(column(page->grid(), 1), (QStringList{"a2", "a3", "a1"}));
        // Column 6 lists each entry's item codes, each followed by a space: a1 shows "01 02 " and
        // no 03 from u9; column 5 is the group.
        QCOMPARE(column(page->grid(), 6), (QStringList{"01 ", "01 ", "01 02 "}));
        QCOMPARE(column(page->grid(), 5), (QStringList{"小学", "小学", "小学"}));
        page->onPrintEntryCardsClicked();
        const QString text = testpdf::layoutText(pdfOf(capture));
        // The printed text names the host unit of the chosen form.
        QVERIFY(text.contains(QStringLiteral("定点单位：") + kH1));
        QCOMPARE(ui::printRowCount(page->printSource()), 16);
    }

    void staffCardsNameTheirListsCategory()
    {
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::StaffCards);
        StaffCardPage* page = reports.staffCards();
        // The judge text ends in 、, which yields a second judge card with an empty name.
        page->judgeBox()->setText(QStringLiteral("裁判甲、"));
        page->categoryCombo()->setCurrentIndex(0);  // A、航空模型
        page->onListLeadersAndCoachesClicked();
        // The combo moves to C before printing, yet the cards name 航空模型: they carry the category
        // the list was made for.
        page->categoryCombo()->setCurrentIndex(1);  // C、航海模型, not listed
        page->onPrintStaffCardsClicked();
        const ui::PrintDataSource& s = page->printSource();
        // 一中: two leaders, one coach; 二中: none; then two judge cards.
        QCOMPARE(ui::printRowCount(s), 18);
        QCOMPARE(s.cellText(1, 1), QStringLiteral("航空模型"));
        QCOMPARE(s.cellText(3, 1), QStringLiteral("     姓    名：甲领队"));
        QCOMPARE(s.cellText(3, 2), QStringLiteral("     姓    名：乙领队"));
        QCOMPARE(s.cellText(9, 1), QStringLiteral("     姓    名：丙教练"));
        QCOMPARE(s.cellText(9, 2), QStringLiteral("     姓    名：裁判甲"));
        QCOMPARE(s.cellText(15, 1), QStringLiteral("     姓    名："));
        QCOMPARE(s.cellText(16, 1), QStringLiteral("     "));
        // The judges stay when the sub page is shown again; the list does not.
        reports.subTabs()->setCurrentIndex(ReportsPage::ProgramBook);
        reports.subTabs()->setCurrentIndex(ReportsPage::StaffCards);
        QCOMPARE(page->judgeBox()->text(), QStringLiteral("裁判甲、"));
        QCOMPARE(page->staffList()->rowCount(), 0);
        QCOMPARE(testpdf::pageCount(pdfOf(capture)), 2);  // two card rows a page
    }

    // ------------------------------------------------------------ program book

    void programBookText()
    {
        ui::DialogScript script;
        // The notices are inserted with xh 2 before 1, yet the list shows them in xh order after
        // the 全部 row.
        exec(QStringLiteral("insert into zvk_xxb (xh, bt, nr, sq) values (2, '通知二', '内容二', '协会'), (1, '通知一', '内容一', '协会')"));
        // 七中 at kH1 has no entries; it still appears, numbered 3, with (0) and no 队员 line.
        addForm(QStringLiteral("u7"), QStringLiteral("A"), QStringLiteral("七中"), kH1, 4, 0, 0);
        ReportsPage reports;
        reports.load();
        ProgramBookPage* page = reports.programBook();
        QCOMPARE(listColumn(page->noticeList(), 1), (QStringList{"全部", "通知一", "通知二"}));
        // Adding 全部 appends every notice, then adding row 2 appends 通知二 again, so duplicates are
        // kept. Each notice is its title, content and 协会 on CRLF lines, then a blank line.
        page->noticeList()->selectRow(0);
        page->onProgramBookAddNoticesClicked();
        page->noticeList()->selectRow(2);
        page->onProgramBookAddNoticesClicked();
        QCOMPARE(page->textBox()->programBookText(),
                 QStringLiteral("通知一\r\n内容一\r\n协会\r\n\r\n通知二\r\n内容二\r\n协会\r\n\r\n通知二\r\n内容二\r\n协会\r\n\r\n"));
        page->onProgramBookClearClicked();

        // Without a category no job starts: the handler returns nullptr and prompts.
        QCOMPARE(page->onProgramBookAddAthletesClicked(), nullptr);
        QCOMPARE(script.lastMessage(), QStringLiteral("请选择生成条件！"));
        page->categoryList()->selectRow(rowWith(page->categoryList(), 0, QStringLiteral("A")));
        page->schoolList()->selectRow(0);
        // The job runs in the background; the add button is disabled while it runs and enabled
        // again once finished is emitted.
        app::WorkerJob* job = page->onProgramBookAddAthletesClicked();
        QVERIFY(job);
        QVERIFY(!page->addAthletesButton()->isEnabled());
        QSignalSpy done(job, &app::WorkerJob::finished);
        QVERIFY(done.wait(30000));
        QVERIFY(page->addAthletesButton()->isEnabled());
        // Schools are numbered in order with their count of people: 一中(3), though a1 has two entry
        // rows. Men come before women in each 队员 list. u3, u4 and u5 are absent, not being at kH1.
        const QString expected =
            reports::athleteListHeading() + QStringLiteral("1.一中(3)\r\n领  队：甲领队、乙领队\r\n教  练：丙教练\r\n队  员：") +
            reports::athleteEntry(QStringLiteral("王三"), QStringLiteral("男")) +
            reports::athleteEntry(QStringLiteral("张一"), QStringLiteral("男")) +
            reports::athleteEntry(QStringLiteral("李二"), QStringLiteral("女")) +
            QStringLiteral("\r\n2.二中(2)\r\n领  队：\r\n教  练：\r\n队  员：") +
            reports::athleteEntry(QStringLiteral("钱五"), QStringLiteral("男")) +
            reports::athleteEntry(QStringLiteral("赵四"), QStringLiteral("女")) +
            QStringLiteral("\r\n3.七中(0)\r\n领  队：\r\n教  练：\r\n\r\n\r\n");
        QCOMPARE(page->textBox()->programBookText(), expected);
        // The program book text box uses a font whose family contains "Mono".
        QVERIFY(page->textBox()->font().family().contains(QStringLiteral("Mono")));

        // A category without forms at the host unit: the heading and a line break.
        page->onProgramBookClearClicked();
        // Category C has no forms, so only the heading and one CRLF are produced.
        page->categoryList()->selectRow(rowWith(page->categoryList(), 0, QStringLiteral("C")));
        page->schoolList()->selectRow(0);
        job = page->onProgramBookAddAthletesClicked();
        QSignalSpy doneAgain(job, &app::WorkerJob::finished);
        QVERIFY(doneAgain.wait(30000));
        QCOMPARE(page->textBox()->programBookText(), reports::athleteListHeading() + QStringLiteral("\r\n"));
        // Leaving the sub page and coming back empties the text.
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryCards);
        reports.subTabs()->setCurrentIndex(ReportsPage::ProgramBook);
        QVERIFY(page->textBox()->toPlainText().isEmpty());
    }

    // ------------------------------------------------------------ statistics

    void statisticsFilters_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("numbers");
        // By item, group, school (三中 四中 五中 一中 in GBK order), sex, number.
        QTest::newRow("all of A") << QStringList{"category:A"} << QStringList{"c1", "d1", "e1", "a1", "a3", "a2", "b2", "b1", "a1"};
        // Check-in comes from user5 as set in the test: u1 'Y', u3 'N'. 未报到 takes both 'N' and
        // forms with nothing set; 已报到 takes only u1's rows.
        QTest::newRow("未报到 over empty and N") << QStringList{"category:A", "checkin:未报到"}
                                                << QStringList{"c1", "d1", "e1", "b2", "b1"};
        QTest::newRow("已报到") << QStringList{"category:A", "checkin:已报到"} << QStringList{"a1", "a3", "a2", "a1"};
        QTest::newRow("item and sex") << QStringList{"category:A", "item:01", "sex:女"} << QStringList{"d1", "a2", "b1"};
        QTest::newRow("host unit") << QStringList{"category:A", "host:区少年宫"} << QStringList{"c1"};
        QTest::newRow("group 初中") << QStringList{"category:A", "group:2"} << QStringList{"b2", "b1"};
        // The school row keeps its account: u8 is also called 一中.
        QTest::newRow("school row") << QStringList{"category:A", "school:u8"} << QStringList{"f1"};
        // The school row stays chosen across a sex change, but picking a group drops it, so all
        // group 1 rows return.
        QTest::newRow("school row survives sex") << QStringList{"category:A", "school:u1", "sex:男"} << QStringList{"a1", "a3", "a1"};
        QTest::newRow("school row dropped by group") << QStringList{"category:A", "school:u1", "group:1"}
                                                     << QStringList{"c1", "d1", "e1", "a1", "a3", "a2", "a1"};
    }
    void statisticsFilters()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, numbers);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        exec(QStringLiteral("update zvk_bmxxb set user5='Y' where yhm='u1'"));
        exec(QStringLiteral("update zvk_bmxxb set user5='N' where yhm='u3'"));
        // u8, another 一中 with no host unit and group 8, serves the school-row case; its entry is
        // deleted in every other case, so the other lists need not include f1.
        addForm(QStringLiteral("u8"), QStringLiteral("A"), QStringLiteral("一中"), QString(), 8, 1, 1);
        addEntry(QStringLiteral("u8"), QStringLiteral("A"), QStringLiteral("03"), QStringLiteral("f1"), QStringLiteral("郑九"), QStringLiteral("女"), 8);
        if (!steps.contains(QStringLiteral("school:u8")))
            exec(QStringLiteral("delete from zvk_xsbm where yhm='u8'"));
        // An entry whose group is not its form's is never listed.
        addEntry(QStringLiteral("u2"), QStringLiteral("A"), QStringLiteral("02"), QStringLiteral("b9"), QStringLiteral("错组"), QStringLiteral("男"), 1);
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryStatistics);
        EntryStatisticsPage* page = reports.entryStatistics();
        for (const QString& step : steps) {
            const QString kind = step.section(':', 0, 0), value = step.section(':', 1);
            if (kind == "category")
                page->categoryList()->selectRow(rowWith(page->categoryList(), 0, value));
            else if (kind == "item")
                page->itemList()->selectRow(rowWith(page->itemList(), 0, value));
            else if (kind == "group")
                page->groupList()->selectRow(rowWith(page->groupList(), 0, value));
            else if (kind == "school")
                page->schoolList()->selectRow(rowWith(page->schoolList(), 24, value));
            else if (kind == "host") {
                const int index = page->hostUnitCombo()->findText(value);
                page->hostUnitCombo()->setCurrentIndex(index);
                page->onEntryStatisticsHostUnitSelected(index);
            } else if (kind == "sex")
                page->sexButton(value == "女" ? 0 : value == "男" ? 1 : 2)->click();
            else if (kind == "checkin")
                page->checkInButton(value == "未报到" ? 0 : value == "已报到" ? 1 : 2)->click();
        }
        QCOMPARE(column(page->grid(), 1), numbers);
        // The first row's serial is 1 whenever anything is listed.
        QCOMPARE(column(page->grid(), 0).value(0), numbers.isEmpty() ? QString() : QStringLiteral("1"));
        // The school list ignores the item, sex, check-in and school-row filters.
        if (!steps.join(',').contains(QStringLiteral("group")) && !steps.join(',').contains(QStringLiteral("host")))
            QVERIFY(page->schoolList()->rowCount() >= 5);
    }

    void participationCounts()
    {
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        // P has four items, P3 with no entries. x1 enters P1, P2 and P4 at u1, and P1 again at u2;
        // u3 has y1 (女) in P1 and y2 (女) in P2; u4 has a form but no entries.
        addCategory(QStringLiteral("P"), QStringLiteral("计数"), true, 5);
        for (const char* item : {"P1", "P2", "P3", "P4"})
            addItem(QStringLiteral("P"), QString::fromLatin1(item), QStringLiteral("项") + QString::fromLatin1(item), 1, 1, 1, QStringLiteral("x|y"));
        addForm(QStringLiteral("u1"), QStringLiteral("P"), QStringLiteral("一中"), kH1, 1, 9, 8);
        addForm(QStringLiteral("u2"), QStringLiteral("P"), QStringLiteral("二中"), kH1, 1, 5, 4);
        addForm(QStringLiteral("u3"), QStringLiteral("P"), QStringLiteral("三中"), kH2, 1, 2, 2);
        addForm(QStringLiteral("u4"), QStringLiteral("P"), QStringLiteral("四中"), kH2, 1, 7, 7);  // no entries
        for (const char* item : {"P1", "P2", "P4"})
            addEntry(QStringLiteral("u1"), QStringLiteral("P"), QString::fromLatin1(item), QStringLiteral("x1"), QStringLiteral("甲"), QStringLiteral("男"));
        addEntry(QStringLiteral("u2"), QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("x1"), QStringLiteral("甲"), QStringLiteral("男"));
        addEntry(QStringLiteral("u3"), QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("y1"), QStringLiteral("乙"), QStringLiteral("女"));
        addEntry(QStringLiteral("u3"), QStringLiteral("P"), QStringLiteral("P2"), QStringLiteral("y2"), QStringLiteral("丙"), QStringLiteral("女"));
        ui::DialogScript script;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryStatistics);
        EntryStatisticsPage* page = reports.entryStatistics();
        // The button needs a category first.
        page->onParticipationStatisticsClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("请选择模型类别!"));
        page->categoryList()->selectRow(rowWith(page->categoryList(), 0, QStringLiteral("P")));

        // The window is built from a context: the page's filters, the current access, and the
        // names its condition line prints.
        ParticipationContext context;
        context.filters = page->filters();
        context.access = reports::currentStatisticsAccess();
        context.categoryName = QStringLiteral("计数");
        context.groupName = context.hostUnitText = context.schoolName = QStringLiteral("全部");
        ParticipationStatisticsWindow window(context);
        const auto rowTexts = [](const ui::CellGrid* g, int r) {
            QStringList out;
            for (int c = 0; c < g->gridColumns(); ++c)
                out << g->cellText(r, c);
            return out.join(' ');
        };
        ui::CellGrid* items = window.itemGrid();
        QCOMPARE(items->gridRows(), 6);
        // P3, with no entries, still gets a row of zeros. The last row is the deduplicated total,
        // and its cell in column 9 is painted yellow.
        QCOMPARE(rowTexts(items, 1), QStringLiteral("P1.项P1 3 2 2 1 1 1 3 2 1"));
        QCOMPARE(rowTexts(items, 2), QStringLiteral("P2.项P2 2 2 1 1 1 1 2 1 1"));
        QCOMPARE(rowTexts(items, 3), QStringLiteral("P3.项P3 0 0 0 0 0 0 0 0 0"));
        QCOMPARE(rowTexts(items, 4), QStringLiteral("P4.项P4 1 1 1 1 0 0 1 1 0"));
        QCOMPARE(rowTexts(items, 5), QStringLiteral("合计（去重复）： 3 3 2 1 1 2 6 4 2"));
        QCOMPARE(items->cellBackground(5, 9), QColor(255, 255, 0));
        window.tabs()->setCurrentIndex(1);
        ui::CellGrid* forms = window.hostUnitGrid();
        QCOMPARE(forms->gridRows(), 5);
        // The host-unit tab lists forms with entries, by host unit, then school; u4 has none and
        // is absent. The first two numbers are the last two addForm arguments, and the totals add
        // them: 2+5+9 = 16 and 2+4+8 = 14, over two host units and three schools.
        QCOMPARE(rowTexts(forms, 1), QStringLiteral("区少年宫 三中 2 2 0 2 0 2"));
        QCOMPARE(rowTexts(forms, 2), QStringLiteral("市青少年宫 二中 5 4 1 0 1 0"));
        QCOMPARE(rowTexts(forms, 3), QStringLiteral("市青少年宫 一中 9 8 1 0 3 0"));
        QCOMPARE(rowTexts(forms, 4), QStringLiteral("定点单位数（2） 参赛单位数（3） 16 14 1 2 4 2"));
        window.onPrintHostUnitParticipationClicked();
        const QStringList lines = testpdf::foldedLines(pdfOf(capture));
        // The print's first line is the condition line built from the context's names.
        QCOMPARE(lines.value(0), QStringLiteral("计数——统计条件 组别：全部 定点单位：全部 单位：全部"));
        QVERIFY(lines.contains(QStringLiteral("定点单位数（2） 参赛单位数（3） 16 14 1 2 4 2")));

        // With the all-female school's row chosen, only its account counts.
        page->schoolList()->selectRow(rowWith(page->schoolList(), 24, QStringLiteral("u3")));
        context.filters = page->filters();
        context.schoolName = QStringLiteral("三中");
        ParticipationStatisticsWindow narrowed(context);
        QCOMPARE(rowTexts(narrowed.itemGrid(), 1), QStringLiteral("P1.项P1 1 1 0 0 1 1 1 0 1"));
        QVERIFY(narrowed.conditionLine().endsWith(QStringLiteral("  单位：三中")));

        // A category without items or forms: titles and the totals rows alone.
        addCategory(QStringLiteral("Q"), QStringLiteral("空"), true, 6);
        // school.reset() clears the u3 row carried over from the previous window.
        context.filters.category = QStringLiteral("Q");
        context.filters.school.reset();
        ParticipationStatisticsWindow empty(context);
        QCOMPARE(empty.itemGrid()->gridRows(), 2);
        empty.tabs()->setCurrentIndex(1);
        QCOMPARE(rowTexts(empty.hostUnitGrid(), 1), QStringLiteral("定点单位数（0） 参赛单位数（0） 0 0 0 0 0 0"));
    }

    // ------------------------------------------------------------ award list

    void awardListFromTheResultsPage()
    {
        ui::DialogScript script;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        // The item gets one score and the titles "成绩|综合成绩"; the award list shows the title after
        // '|' over the second value passed to addScore, 19.
        resultsdata::Item item;
        item.scores = 1;
        item.titles = QStringLiteral("成绩|综合成绩");
        item.mask = QStringLiteral("Y");
        resultsdata::addItem(conn(), item);
        const resultsdata::Athlete a{QStringLiteral("u1"), QStringLiteral("330102201005061234"), QStringLiteral("张一"),
                                     QStringLiteral("男"), 1, QString()};
        resultsdata::addEntry(conn(), a, QStringLiteral("A"), QStringLiteral("101"));
        resultsdata::addScore(conn(), a, QStringLiteral("A"), QStringLiteral("101"), {9.5}, {19});
        // Every score row gets rank 1 and 一等奖.
        exec(QStringLiteral("update zvk_cjb set pm=1, jjm='一等奖'"));
        resultlists::ResultsPage page;
        page.load();
        // Printing with no item chosen only prompts; no PDF is made.
        page.listsPanel()->onPrintAwardListClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("请选择模型子项目！"));
        QVERIFY(capture.pdfFiles().isEmpty());
        // The results page's widgets are found by object name.
        auto* categories = testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"));
        categories->selectRow(rowWith(categories, 0, QStringLiteral("A")));
        auto* items = testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型项目_成绩统计_超级列表框1"));
        items->selectRow(rowWith(items, 0, QStringLiteral("101")));
        testui::findNamed<QPushButton>(&page, QStringLiteral("打印成绩获奖_按钮2"))->click();
        QCOMPARE(capture.documentNames().value(0), QStringLiteral("获奖成绩"));
        const QStringList lines = testpdf::foldedLines(pdfOf(capture));
        QCOMPARE(lines.value(0), QStringLiteral("航空模型"));
        QCOMPARE(lines.value(1), QStringLiteral("获奖成绩"));
        QCOMPARE(lines.value(3), QStringLiteral("序号 参赛编号 姓名 性别 单位 组别 综合成绩 名次 奖级"));
        // The printed number keeps its first ten and last two characters, with six asterisks
        // between.
        QCOMPARE(lines.value(4), QStringLiteral("1 3301022010******34 张一 男 一中 小学 19 1 一等奖"));
        // The last line starts with the signature fields and the print date.
        QVERIFY(lines.last().startsWith(QStringLiteral("裁判长： 成统裁判： 打印日期：")));
    }

    // ------------------------------------------------------------ exports

    void rollCallExport()
    {
        ui::DialogScript script;
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::RollCallSheet);
        RollCallSheetPage* page = reports.rollCallSheet();
        // An empty grid: the titles alone.
        const QString empty = dir_.filePath(QStringLiteral("空检录单.xls"));
        script.answerSaveFile(empty);
        app::WorkerJob* job = page->onExportRollCallSheetClicked();
        // The message box follows the job's end, so it is awaited with QTRY.
        QVERIFY(job && job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        QTRY_COMPARE(page->findChild<QLabel*>(QStringLiteral("标签54"))->text(), QStringLiteral("导出成功，已导出0条!"));
        QCOMPARE(independent::csvRows(empty)->size(), 1);

        apply(page->selection(), QStringLiteral("category:A"));
        apply(page->selection(), QStringLiteral("item:01"));
        // A remark in column 7 and an order in column 8 are typed into the grid but not saved; the
        // export carries both, so it takes the grid's text rather than the stored user4.
        page->grid()->setCellText(2, 7, QStringLiteral("O'Neil 迟到"));
        page->grid()->setCellText(1, 8, QStringLiteral("10"));
        const QString path = dir_.filePath(QStringLiteral("检录单.xls"));
        script.answerSaveFile(path);
        job = page->onExportRollCallSheetClicked();
        QVERIFY(job);
        // Changes after the click leave the running export alone.
        apply(page->selection(), QStringLiteral("sex:女"));
        QVERIFY(job->wait(60000));
        QTRY_COMPARE(script.lastShown().kind, ui::MessageKind::Information);
        const auto rows = independent::csvRows(path);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 6);
        QCOMPARE(rows->at(0), (QStringList{"序号", "参赛编号", "姓名", "性别", "学校", "组别", "项目", "备注", "自定义序"}));
        QCOMPARE(rows->at(1), (QStringList{"1", "a1", "张一", "男", "一中", "小学", "01、弹射飞机", "", "10"}));
        QCOMPARE(rows->at(2).value(7), QStringLiteral("O'Neil 迟到"));
        const auto book = independent::read(path);
        QVERIFY(book);
        // The serial is written as a number and the entry number as text.
        QVERIFY(book->sheets.value(0).cell(1, 0)->isNumber());
        QVERIFY(book->sheets.value(0).cell(1, 1)->isString());
    }

    void scoreSheetExport()
    {
        ui::DialogScript script;
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::ScoreSheet);
        ScoreSheetPage* page = reports.scoreSheet();
        // With no category chosen, no job starts and a prompt appears.
        QCOMPARE(page->onExportScoreSheetClicked(), nullptr);
        QCOMPARE(script.lastMessage(), QStringLiteral("请选择模型类别！"));
        apply(page->selection(), QStringLiteral("category:A"));
        apply(page->selection(), QStringLiteral("item:01"));
        const QString path = dir_.filePath(QStringLiteral("成绩记录单.xls"));
        script.answerSaveFile(path);
        app::WorkerJob* job = page->onExportScoreSheetClicked();
        QVERIFY(job && job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        const auto rows = independent::csvRows(path);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 6);
        QCOMPARE(rows->at(1).mid(0, 9), (QStringList{"1", "a1", "张一", "男", "一中", "小学", "A", "01", "弹射飞机"}));
        QCOMPARE(rows->at(1).value(9), QString());  // 辅导员 and the scores stay empty
        QCOMPARE(rows->at(1).value(10), QString());

        // The item is gone by the time the export reads it: no file, and why.
        exec(QStringLiteral("delete from zvk_mxxm where lbdm='A' and mxxm='01'"));
        const QString failed = dir_.filePath(QStringLiteral("失败.xls"));
        script.answerSaveFile(failed);
        job = page->onExportScoreSheetClicked();
        QVERIFY(job && job->wait(60000));
        QTRY_VERIFY(script.lastMessage().startsWith(QStringLiteral("导出数据失败！\n")));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        // The failed export creates no file at the chosen path.
        QVERIFY(!QFile::exists(failed));
    }

    void statisticsExports()
    {
        ui::DialogScript script;
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        exec(QStringLiteral("update zvk_bmxxb set user5='Y' where yhm='u1'"));
        // The apostrophe in u5's school name must come through the school export unchanged.
        exec(QStringLiteral("update zvk_bmxxb set xx=\"O'Hara学校\" where yhm='u5'"));
        // An entry whose item is missing from zvk_mxxm: listed, not exported.
        addEntry(QStringLiteral("u2"), QStringLiteral("A"), QStringLiteral("99"), QStringLiteral("b3"), QStringLiteral("无项"), QStringLiteral("男"), 2);
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryStatistics);
        EntryStatisticsPage* page = reports.entryStatistics();
        QCOMPARE(page->onExportStudentEntriesClicked(), nullptr);
        QCOMPARE(script.lastMessage(), QStringLiteral("请选择模型类别！"));
        page->categoryList()->selectRow(0);  // 全部
        // Under 全部 the grid lists ten rows: the nine of A plus b3.
        QCOMPARE(page->grid()->gridRows(), 1 + 10);

        const QString schools = dir_.filePath(QStringLiteral("学校报名.xls"));
        script.answerSaveFile(schools);
        page->onExportSchoolEntriesClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Information);
        const auto schoolRows = independent::csvRows(schools);
        QVERIFY(schoolRows);
        // The school export has the title row plus one row for each of u1 to u5, in 24 columns.
        // Column 23 holds user5: 'Y' for 一中, empty for O'Hara学校. Column 0 is text here, unlike in
        // the roll-call export.
        QCOMPARE(schoolRows->size(), 6);
        QCOMPARE(schoolRows->at(0).size(), 24);
        QCOMPARE(schoolRows->at(1).mid(0, 7), (QStringList{"1", "O'Hara学校", "", "", "", "A", "小学"}));
        QCOMPARE(schoolRows->at(2).value(1), QStringLiteral("二中"));
        QStringList flags;
        for (int r = 1; r < schoolRows->size(); ++r)
            flags << schoolRows->at(r).value(1) + QLatin1Char('=') + schoolRows->at(r).value(23);
        QVERIFY(flags.contains(QStringLiteral("一中=Y")));
        QVERIFY(flags.contains(QStringLiteral("O'Hara学校=")));
        QVERIFY(independent::read(schools)->sheets.value(0).cell(1, 0)->isString());

        const QString students = dir_.filePath(QStringLiteral("学生报名.xls"));
        script.answerSaveFile(students);
        app::WorkerJob* job = page->onExportStudentEntriesClicked();
        QVERIFY(job);
        page->sexButton(0)->click();  // the running export keeps its copy of the query
        QVERIFY(job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        const auto studentRows = independent::csvRows(students);
        QVERIFY(studentRows);
        // Nine rows: b3, whose item is missing, is left out, as the loop checks.
        QCOMPARE(studentRows->size(), 1 + 9);
        QCOMPARE(studentRows->at(1).value(0), QStringLiteral("1"));
        QStringList a1;
        for (const QStringList& row : *studentRows) {
            QVERIFY(row.value(1) != QLatin1String("b3"));
            if (row.value(1) == QLatin1String("a1") && row.value(9) == QLatin1String("01"))
                for (int c = 1; c < 13; ++c)
                    a1 << row.value(c);
        }
        // a1's item-01 row: number, name, sex, school, group, an empty column, host unit,
        // category, item code and name, then two empty columns.
        QCOMPARE(a1, (QStringList{"a1", "张一", "男", "一中", "小学", "", kH1, "A", "01", "弹射飞机", "", ""}));

        // An unreachable server: the failure, not a success.
        const QString password = app::clientConfiguration().databasePassword;
        app::clientConfiguration().databasePassword = QStringLiteral("wrong");
        const QString unreachable = dir_.filePath(QStringLiteral("连不上.xls"));
        script.answerSaveFile(unreachable);
        job = page->onExportStudentEntriesClicked();
        QVERIFY(job && job->wait(60000));
        app::clientConfiguration().databasePassword = password;
        QTRY_VERIFY(script.lastMessage().startsWith(QStringLiteral("导出数据失败！")));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
    }

    // More entries than one sheet holds: the grid lists them all, and the
    // student export is refused before the chosen file is touched.
    void studentExportBeyondOneSheet()
    {
        ui::DialogScript script;
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        // Adds 65536 entries, z00001 to z65536, at u1 from the seq_1_to_65536 sequence table.
        exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, xb, zb, mxxm) "
                            "select 'u1', 'A', concat('z', lpad(seq, 5, '0')), '多', '男', 1, '01' from seq_1_to_65536"));
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::EntryStatistics);
        EntryStatisticsPage* page = reports.entryStatistics();
        page->categoryList()->selectRow(0);  // 全部
        ui::ReadOnlyGrid* grid = page->grid();
        // 1 title row + 9 seeded rows + 65536 new ones = 65546 rows; the last index, 65545,
        // carries serial 65545, so serials equal row indices.
        QCOMPARE(grid->gridRows(), 1 + 9 + 65536);
        QCOMPARE(grid->gridColumns(), 12);
        QCOMPARE(grid->cellText(0, 1), QStringLiteral("参赛编号"));
        QCOMPARE(grid->columnWidth(1), 140);
        QCOMPARE(grid->columnWidth(11), 50);
        QCOMPARE(grid->cellText(65545, 0), QStringLiteral("65545"));
        // z65536's row is searched for; its serial must equal its row index and its other cells
        // the inserted values.
        int last = -1;
        for (int r = 1; r < grid->gridRows(); ++r)
            if (grid->cellText(r, 1) == QLatin1String("z65536"))
                last = r;
        QVERIFY(last > 0);
        QCOMPARE(grid->cellText(last, 0), QString::number(last));
        QCOMPARE((QStringList{grid->cellText(last, 2), grid->cellText(last, 3), grid->cellText(last, 4),
                              grid->cellText(last, 5), grid->cellText(last, 7), grid->cellText(last, 8)}),
                 (QStringList{"多", "男", "一中", "小学", "A", "01"}));

        // The target file is prefilled with "kept", so the test can tell that the refused export
        // left it alone.
        const QString path = dir_.filePath(QStringLiteral("太多.xls"));
        {
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("kept");
        }
        script.answerSaveFile(path);
        app::WorkerJob* job = page->onExportStudentEntriesClicked();
        QVERIFY(job && job->wait(120000));
        QTRY_VERIFY(script.lastMessage().startsWith(QStringLiteral("导出数据失败！\n")));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        // The message names the 65545 entries and the 65536-row limit.
        QVERIFY2(script.lastMessage().contains(QStringLiteral("65545条")), qPrintable(script.lastMessage()));
        QVERIFY(script.lastMessage().contains(QStringLiteral("65536行")));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        // 65535 data rows fit and 65536 do not; with the title row, that is at most 65536 rows on
        // a sheet.
        QVERIFY(exchange::texts::fitsOneSheet(65535));
        QVERIFY(!exchange::texts::fitsOneSheet(65536));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(ReportPagesTest)
#include "report_pages_test.moc"
