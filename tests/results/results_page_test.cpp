// Page 成绩统计 as a super user drives it: lists and filters, the grid,
// refusals, computations through the buttons, deletes, both correction
// dialogs, and page 成绩公布.
#include "app/Session.h"
#include "db/Codes.h"
#include "results/IndividualResultsPanel.h"
#include "results/PublicationPage.h"
#include "results/ResultsActionsPanel.h"
#include "resultlists/ResultsPage.h"
#include "results/ScoreCorrectionDialog.h"
#include "results/TeamResultsPanel.h"
#include "results/TeamScoreCorrectionDialog.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include "ResultsTestData.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

using results::PublicationPage;
using results::ScoreCorrectionDialog;
using results::TeamResultsPanel;
using results::TeamScoreCorrectionDialog;

using namespace resultsdata;

namespace {
// Every helper query and every fixture write in this file goes through this connection, the one
// the logged-in session holds.
db::Connection* conn() { return app::loginConnection(); }
// Returns the query's single value as text. The values fill the query's ? placeholders in order,
// as in the delete that takes its number from a grid cell.
QString text(const QString& sql, const QVariantList& values = {}) { return scalar(conn(), sql, values); }
// Message the page gives when a button needs a chosen item but none is chosen; compared against
// what the dialog script recorded.
const QString kChooseItem = QStringLiteral("请选择模型子项目！");
// Start of the refusal text from both correction dialogs; a reason can follow after a newline.
const QString kNotSaved = QStringLiteral("修改不成功!!!");

// Runs action once the next modal dialog is up, then lets the test go on.
void whenDialogOpens(std::function<void(QDialog*)> action)
{
    // A zero-length timer queues the action, so it runs only once the caller's code has opened the
    // modal dialog and entered its event loop. Run straight away, it would find no dialog.
    // Afterwards, a dialog still open is rejected so that its exec returns and the test goes on
    // instead of blocking.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed QVERIFY only returns from this lambda: the test is marked failed and the action
        // is skipped.
        QVERIFY(dialog);
        action(dialog);
        // A dialog that closed itself on a successful save is left alone; one kept open by a
        // refused save is rejected here.
        if (dialog->isVisible())
            dialog->reject();
    });
}
}  // namespace

// Each test slot gets freshly reset tables, the fixture data and a new page from init. cleanup
// then fails the test if the dialog script holds anything in its unexpected list.
class ResultsPageTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // Built anew in init for each test and destroyed in cleanup before the script is checked.
    std::unique_ptr<resultlists::ResultsPage> page_;
    // Records the messages and questions the page shows and the addresses it opens, and gives the
    // answer set by answerConfirm to confirmations.
    std::unique_ptr<ui::DialogScript> script_;

    // Looks up a named descendant of the page. The object names are Chinese, so they are converted
    // with fromUtf8; a Latin-1 conversion would not match.
    template <typename T>
    T* child(const char* name)
    {
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    // Shorthand for the page's report lists, found by object name.
    ui::ReportList* list(const char* name) { return child<ui::ReportList>(name); }
    // The individual results grid; its row 0 holds the column titles and its data starts at row 1.
    ui::CellGrid* grid() { return child<ui::CellGrid>("成绩统计__高级表格1"); }
    // The team results grid on the second tab of 高级选择夹5.
    ui::CellGrid* teamGrid() { return child<ui::CellGrid>("成绩统计__高级表格2"); }
    // Clicks a page button found by object name; a missing name gives a null pointer here.
    void click(const char* name) { child<QPushButton>(name)->click(); }
    // Runs action as a second client: on its own connection.
    static void asSecondClient(db::ConnectionPtr& connection, const std::function<void()>& action)
    {
        // Swaps the given connection into the login state for the length of action, then swaps it
        // back. The caller's pointer holds its own connection again afterwards, and the session
        // has its original one.
        std::swap(app::loginState().dbConnection, connection);
        action();
        std::swap(app::loginState().dbConnection, connection);
    }

    // Linear search of column 0 for the code; returns -1 when no row matches.
    int rowOf(ui::ReportList* l, const QString& code)
    {
        for (int r = 0; r < l->rowCount(); ++r)
            if (l->text(r, 0) == code)
                return r;
        return -1;
    }
    // Selects the category first, because the item list depends on it. An empty item leaves only a
    // category chosen, which is how the refusal tests reach the state of having a category but no
    // item.
    void choose(const QString& category, const QString& item)
    {
        list("模型类别_成绩统计_超级列表框1")->selectRow(rowOf(list("模型类别_成绩统计_超级列表框1"), category));
        if (!item.isEmpty())
            list("模型项目_成绩统计_超级列表框1")->selectRow(rowOf(list("模型项目_成绩统计_超级列表框1"), item));
    }
    // Skips row 0, the title row, so the list has one entry per data row; for example, five
    // entries for the five valid records after load.
    QStringList column(ui::CellGrid* g, int c)
    {
        // Filled top to bottom, so comparisons also check the grid's sort order.
        QStringList out;
        for (int r = 1; r < g->gridRows(); ++r)
            out << g->cellText(r, c);
        return out;
    }
    // Finds a data row by the number in column 1 of the individual grid; returns -1 if it is
    // absent.
    int gridRowOf(const QString& number)
    {
        for (int r = 1; r < grid()->gridRows(); ++r)
            if (grid()->cellText(r, 1) == number)
                return r;
        return -1;
    }

    // Category A with item 101 (two raw scores, one composite) and item 102;
    // units u1 (一中, host unit 甲), u2 (O'Brien学校, 乙); u1 also has a form
    // in category B under the other school's name.
    void fixture()
    {
        // B is added before A but with a later creation time, so the category list's order (A
        // first) shows a sort by that time rather than by insertion.
        addCategory(conn(), QStringLiteral("B"), QStringLiteral("航海模型"), QStringLiteral("2024-02-01 08:00:00"));
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"), QStringLiteral("2024-01-01 08:00:00"));
        // The default Item is the one the tests address as item 101, with two raw scores and a
        // composite; the team flag is set so that team results can be computed.
        Item item;
        item.team = QStringLiteral("Y");
        item.mixed = 2;
        addItem(conn(), item);
        Item second;
        second.code = QStringLiteral("102");
        second.name = QStringLiteral("手掷飞机");
        // Three scores but one title, "甲|": the grid still has three score columns, with the
        // missing titles left empty.
        second.scores = 3;
        second.titles = QStringLiteral("甲|");
        addItem(conn(), second);
        // A copy of item 101 placed in category B, so that the same item code exists in two
        // categories; B's entries must never show under A.
        Item inB = item;
        inB.category = QStringLiteral("B");
        addItem(conn(), inB);
        addForm(conn(), QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("一中"), QStringLiteral("甲"), 2);
        addForm(conn(), QStringLiteral("u2"), QStringLiteral("A"), QStringLiteral("O'Brien学校"), QStringLiteral("乙"), 2);
        // u1's form in B names the school of u2. Deleting by school under A must still leave u1's
        // A records alone.
        addForm(conn(), QStringLiteral("u1"), QStringLiteral("B"), QStringLiteral("O'Brien学校"), QString(), 2);
        // Five valid entrants of A/101, each with two raw scores. For example, a2 has 8 and
        // 1.2345678, whose composite later shows as 9.23457.
        const struct {
            const char* account;
            const char* number;
            const char* sex;
            int group;
            double a, b;
        } rows[] = {{"u1", "330102201005061234", "男", 2, 9.5, 0.1},  {"u1", "a2", "女", 2, 8, 1.2345678},
                    {"u1", "a3", "男", 3, 7, 2},                      {"u2", "b1", "男", 2, 6, 3},
                    {"u2", "b2", "女", 2, 5, 4}};
        // Names are "选手" plus the number's last two characters, e.g. "选手34" for the first row.
        for (const auto& r : rows) {
            Athlete a{QString::fromLatin1(r.account), QString::fromLatin1(r.number),
                      QStringLiteral("选手") + QString::fromLatin1(r.number).right(2), QString::fromUtf8(r.sex), r.group};
            addEntrant(conn(), a, QStringLiteral("A"), QStringLiteral("101"), {r.a, r.b});
        }
        // u1's entry in category B, and a record not yet valid.
        Athlete other{QStringLiteral("u1"), QStringLiteral("z1"), QStringLiteral("别类"), QStringLiteral("男"), 2};
        addEntrant(conn(), other, QStringLiteral("B"), QStringLiteral("101"), {1, 1});
        // b3 has an entry and a score row whose flag is "N" instead of valid. It is never listed
        // in the grid and survives delete-all.
        Athlete pending{QStringLiteral("u2"), QStringLiteral("b3"), QStringLiteral("未录"), QStringLiteral("男"), 2};
        addEntry(conn(), pending, QStringLiteral("A"), QStringLiteral("101"));
        addScore(conn(), pending, QStringLiteral("A"), QStringLiteral("101"), {}, {}, QStringLiteral("N"));
    }

private slots:
    // The database is created once for the whole run; init only resets its tables.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Reset, then log in as super user, then create the script before the fixture and the
        // page, so that anything the page shows while loading is recorded.
        testdb::resetTables(config_);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        script_ = std::make_unique<ui::DialogScript>();
        fixture();
        page_ = std::make_unique<resultlists::ResultsPage>();
        page_->resize(1024, 660);
        // load fills the category list. Nothing is chosen yet, which the refusal tests rely on for
        // their first click.
        page_->load();
    }

    void cleanup()
    {
        // The page is destroyed before the script is checked, so messages shown during teardown
        // count too.
        page_.reset();
        if (script_)
            QVERIFY2(script_->unexpected().isEmpty(), qPrintable(script_->unexpected().join('|')));
        script_.reset();
    }

    // ------------------------------------------------------------ lists and filters

    void listsFollowTheChoices()
    {
        // Category list, sorted by creation time.
        ui::ReportList* categories = list("模型类别_成绩统计_超级列表框1");
        QCOMPARE(categories->rowCount(), 2);
        QCOMPARE(categories->text(0, 0), QStringLiteral("A"));  // by creation time
        choose(QStringLiteral("A"), QStringLiteral("101"));
        ui::ReportList* groups = list("组别_成绩统计_超级列表框1");
        // Group 3 (not a group bit) shows as its number; category B's
        // entries of the same item code are not listed.
        QCOMPARE(groups->rowCount(), 3);
        QCOMPARE(groups->text(0, 1), QStringLiteral("全部"));
        QCOMPARE(groups->text(1, 1), QStringLiteral("初中"));
        QCOMPARE(groups->text(2, 1), QStringLiteral("3"));
        auto* schools = child<QComboBox>("学校_成绩统计_组合框1");
        // The school combo lists three entries for this item.
        QCOMPARE(schools->count(), 3);
        QCOMPARE(page_->context().itemTitle, QStringLiteral("101.橡筋动力飞机"));
        // Valid records only; unranked ones by group, school, sex, number.
        const QStringList all = {"b1", "b2", "330102201005061234", "a2", "a3"};
        // Order by group, school, sex, number: the group-2 records of u2 (b1 男, b2 女) come before
        // those of u1 (330…, 男; a2, 女), and a3 of group 3 comes last.
        QCOMPARE(column(grid(), 1), all);

        // Group row 1 is 初中; a3 stays listed because the filter follows its form's group, not its
        // own.
        groups->selectRow(1);
        QCOMPARE(column(grid(), 1), all);  // both forms are of group 2
        QCOMPARE(page_->context().groupName, QStringLiteral("初中"));
        // Radio button 4 filters to 女, leaving b2 and a2 in the same school order as before.
        child<QRadioButton>("成绩统计_单选框4")->click();
        QCOMPARE(column(grid(), 1), (QStringList{"b2", "a2"}));
        QCOMPARE(page_->context().genderTitle, QStringLiteral("女"));

        // A new item resets every filter.
        choose(QStringLiteral("A"), QStringLiteral("102"));
        // Radio button 6 is the "both sexes" choice that the reset brings back.
        QVERIFY(child<QRadioButton>("成绩统计_单选框6")->isChecked());
        QVERIFY(page_->context().genderClause.isAll());
        QVERIFY(page_->context().groupName.isEmpty());
    }

    // The school name contains an apostrophe; the filter must still match it exactly and return
    // u2's two records.
    void quoteInASchoolFilter()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        auto* schools = child<QComboBox>("学校_成绩统计_组合框1");
        const int index = schools->findText(QStringLiteral("O'Brien学校"));
        QVERIFY(index > 0);
        schools->setCurrentIndex(index);
        // The selection handler is called directly as well as the index being set, so that the
        // filter is applied for certain.
        page_->onResultsSchoolSelected(index);
        QCOMPARE(column(grid(), 1), (QStringList{"b1", "b2"}));
        // Column 4 holds the school from the form.
        QCOMPARE(column(grid(), 4), (QStringList{"O'Brien学校", "O'Brien学校"}));
    }

    void gridColumnsAndValues()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        ui::CellGrid* g = grid();
        // Twelve columns in total. Scores are in 6–8 (here two raw scores and the composite), the
        // rank is in 9, and column 11 is hidden.
        QCOMPARE(g->gridColumns(), 12);
        QCOMPARE(g->cellText(0, 6), QStringLiteral("第一轮"));
        QCOMPARE(g->cellText(0, 8), QStringLiteral("综合成绩"));
        QVERIFY(g->isColumnHidden(11));
        // Columns 0–3 stay in place when the grid scrolls sideways.
        QCOMPARE(g->frozenColumns(), 4);
        const int r = gridRowOf(QStringLiteral("a2"));
        // The stored 4-byte values as the server shows them: six digits.
        QCOMPARE(g->cellText(r, 7), QStringLiteral("1.23457"));
        QCOMPARE(g->cellText(r, 8), QString());  // no composite yet
        // A stored 0.1 shows as "0.1", not as the float's longer expansion.
        QCOMPARE(g->cellText(gridRowOf(QStringLiteral("330102201005061234")), 7), QStringLiteral("0.1"));
        // Raw score cells cannot be edited in the grid, while the composite cell can and is
        // coloured to mark it.
        QVERIFY(g->isCellLocked(r, 6));
        QVERIFY(!g->isCellLocked(r, 8));
        QCOMPARE(g->cellBackground(r, 8), QColor(128, 224, 0));
        // Column 5 shows a group's name where it has one, otherwise its number (3 for a3).
        QCOMPARE(g->cellText(r, 5), QStringLiteral("初中"));
        QCOMPARE(g->cellText(gridRowOf(QStringLiteral("a3")), 5), QStringLiteral("3"));

        // Fewer titles than scores: padded, no composite column.
        choose(QStringLiteral("A"), QStringLiteral("102"));
        // Item 102 keeps 12 columns: its third score fills column 8, so the rank title still sits
        // in column 9.
        QCOMPARE(g->gridColumns(), 12);
        QCOMPARE(g->cellText(0, 6), QStringLiteral("甲"));
        QCOMPARE(g->cellText(0, 8), QString());
        QCOMPARE(g->cellText(0, 9), QStringLiteral("名次"));
        // With no composite column, the context records zero composite scores.
        QCOMPARE(page_->context().compositeScoreCount, 0);
    }

    // The first columns stay put when a grid scrolls sideways, and clicks on
    // them reach the grid's own signals.
    void frozenColumns()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        QCOMPARE(grid()->frozenColumns(), 4);

        // A standalone grid: eight columns 100 wide, except column 1, which has width 0.
        ui::CellGrid g;
        g.setGridColumns(8);
        for (int c = 0; c < 8; ++c)
            g.setColumn(c, QStringLiteral("列%1").arg(c), c == 1 ? 0 : 100);
        g.setGridRows(30);
        g.setCellText(5, 0, QStringLiteral("左"));
        // Three frozen columns: 100 + 0 + 100 = 200 pixels for the frozen view.
        g.setFrozenColumns(3);
        g.resize(360, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        auto* frozen = g.findChild<QTableView*>();
        QVERIFY(frozen && frozen->isVisible());
        QCOMPARE(frozen->width(), 200);  // the hidden column takes no room
        QVERIFY(frozen->isColumnHidden(1));
        // Column 3 lies beyond the frozen ones and is hidden in the frozen view.
        QVERIFY(frozen->isColumnHidden(3));
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QVERIFY(g.horizontalScrollBar()->value() > 0);
        // After a full sideways scroll, the frozen view stays at the frame's inner edge.
        QCOMPARE(frozen->x(), g.frameWidth());
        g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
        // Vertical scrolling of the main view is mirrored in the frozen view.
        QCOMPARE(frozen->verticalScrollBar()->value(), g.verticalScrollBar()->value());
        int clicked = -1;
        connect(&g, &ui::CellGrid::gridCellDoubleClicked, &g, [&](int row, int) { clicked = row; });
        // Model row 4 of the frozen view reaches the grid's signal as grid row 5, one more,
        // because row 0 of the grid is its title row.
        emit frozen->doubleClicked(frozen->model()->index(4, 0));
        QCOMPARE(clicked, 5);
        // Widening a frozen column resizes the frozen view: 100 + 0 + 150 = 250.
        g.setColumn(2, QStringLiteral("宽"), 150);
        QCOMPARE(frozen->width(), 250);
        // Setting zero frozen columns hides the frozen view.
        g.setFrozenColumns(0);
        QVERIFY(!frozen->isVisible());
    }

    // ------------------------------------------------------------ refusals

    void computationsNeedAnItem_data()
    {
        // Every computation, print and export button; each one needs a chosen item.
        QTest::addColumn<QString>("button");
        for (const char* b : {"统计综合成绩_超级按钮5", "删除综合成绩_超级按钮8", "成绩排名_超级按钮6", "删除排名_超级按钮7",
                              "统计团体_超级按钮15", "超级按钮16", "超级按钮17", "打印成绩名次_按钮1", "打印团体获奖_按钮1",
                              "成绩导出_超级按钮1", "成绩导出_超级按钮2"})
            QTest::newRow(b) << QString::fromUtf8(b);
    }
    void computationsNeedAnItem()
    {
        QFETCH(QString, button);
        // Right after the page is shown, and after another category is chosen.
        child<QPushButton>(button.toUtf8().constData())->click();
        QCOMPARE(script_->lastMessage(), kChooseItem);
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // Choosing category B without an item makes the earlier choice of A/101 no longer count.
        choose(QStringLiteral("B"), QString());
        // Cleared so that the second check sees only the second click.
        script_->clear();
        child<QPushButton>(button.toUtf8().constData())->click();
        QCOMPARE(script_->lastMessage(), kChooseItem);
        // The refusal comes before any confirmation question.
        QVERIFY(script_->questions().isEmpty());
    }

    void unitUsersAreRefused_data()
    {
        // The buttons that compute, rank or change stored results.
        QTest::addColumn<QString>("button");
        for (const char* b : {"统计综合成绩_超级按钮5", "删除综合成绩_超级按钮8", "成绩排名_超级按钮6", "删除排名_超级按钮7",
                              "统计团体_超级按钮15", "超级按钮16", "超级按钮17", "修改成绩_按钮6", "删除选定成绩_按钮7",
                              "删除全部成绩_按钮17"})
            QTest::newRow(b) << QString::fromUtf8(b);
    }
    void unitUsersAreRefused()
    {
        QFETCH(QString, button);
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // A selected row means the row check cannot be what refuses the delete-selected button.
        grid()->setCurrentGridCell(1, 1);
        // Snapshot of the stored results, to prove the refused click wrote nothing.
        const QString before = text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', sfzh, cj11, pm, ttpm) ORDER BY sfzh) FROM zvk_cjb"));
        // The role is changed after the page loaded, so the check must happen at click time.
        app::loginState().currentUserRole = db::UserRole::Unit;
        child<QPushButton>(button.toUtf8().constData())->click();
        QCOMPARE(script_->lastMessage(), QStringLiteral("只有超级用户才能进行此操作！"));
        QVERIFY(script_->questions().isEmpty());
        QCOMPARE(text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', sfzh, cj11, pm, ttpm) ORDER BY sfzh) FROM zvk_cjb")), before);
    }

    // ------------------------------------------------------------ computations

    void computeRankAndTeamsThroughTheButtons()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // The confirmation is answered yes before each button that asks.
        script_->answerConfirm(true);
        click("统计综合成绩_超级按钮5");
        QCOMPARE(script_->questions().last(), QStringLiteral("是否对当前项目：101、橡筋动力飞机，进行排序吗？"));
        QCOMPARE(script_->lastMessage(), QStringLiteral("综合成绩统计成功！"));
        // 8 + 1.2345678 is stored as 9.2345676: shown as the server shows it.
        QCOMPARE(grid()->cellText(gridRowOf(QStringLiteral("a2")), 8), QStringLiteral("9.23457"));

        script_->answerConfirm(true);
        click("成绩排名_超级按钮6");
        // The count message matches the five valid records ranked.
        QCOMPARE(script_->lastMessage(), QStringLiteral("5"));
        QCOMPARE(child<QLabel>("透明标签80")->text(), QString());
        // By rank now: group 2 has 9.6, 9.23457, 9, 9; group 3 one record.
        QCOMPARE(column(grid(), 1), (QStringList{"330102201005061234", "a3", "a2", "b1", "b2"}));
        QCOMPARE(column(grid(), 9), (QStringList{"1", "1", "2", "3", "3"}));

        script_->answerConfirm(true);
        // The teams are computed first, then ranked by the second button.
        click("统计团体_超级按钮15");
        QCOMPARE(script_->lastMessage(), QStringLiteral("统计团体成功！"));
        click("超级按钮17");
        QCOMPARE(script_->lastMessage(), QStringLiteral("团体排名成功"));
        child<QTabWidget>("高级选择夹5")->setCurrentIndex(1);
        // A title row and four team rows.
        QCOMPARE(teamGrid()->gridRows(), 5);
        QCOMPARE(column(teamGrid(), TeamResultsPanel::TeamRank), (QStringList{"1", "1", "2", "2"}));
        // Any filter brings the individual results back to the front.
        child<QRadioButton>("成绩统计_单选框5")->click();
        QCOMPARE(child<QTabWidget>("高级选择夹5")->currentIndex(), 0);
    }

    void invalidFormulaShowsTheParser()
    {
        // An item formula that the parser rejects at the semicolon.
        exec(conn(), QStringLiteral("UPDATE zvk_mxxm SET cjgs='cj1;cj2' WHERE mxxm='101'"));
        choose(QStringLiteral("A"), QStringLiteral("101"));
        script_->answerConfirm(true);
        click("统计综合成绩_超级按钮5");
        const ui::ShownMessage shown = script_->lastShown();
        QVERIFY2(shown.text.startsWith(QStringLiteral("计算综合成绩失败！\n")) && shown.text.contains(QStringLiteral("“;”")),
                 qPrintable(shown.text));
        // Shown as a warning, and no composite value is stored for any record.
        QCOMPARE(shown.kind, ui::MessageKind::Warning);
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE cj11 IS NOT NULL")), QStringLiteral("0"));
    }

    void cancelChangesNothing()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // The answer is no: nothing may be shown after the question, and no rank may be stored.
        script_->answerConfirm(false);
        click("成绩排名_超级按钮6");
        QCOMPARE(script_->messages().size(), 0);
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE pm<>0")), QStringLiteral("0"));
    }

    // ------------------------------------------------------------ deletes

    void deletingOneRenumbers()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // With no row selected, the page asks for one instead of deleting.
        click("删除选定成绩_按钮7");
        QCOMPARE(script_->lastMessage(), QStringLiteral("请选择要删除成绩的行！"));
        // Grid row 3 is 330102201005061234 in the load order b1, b2, 330…, a2, a3.
        grid()->setCurrentGridCell(3, 1);
        QCOMPARE(page_->context().selectedRow, 3);
        script_->answerConfirm(true);
        click("删除选定成绩_按钮7");
        QCOMPARE(script_->questions().last(), QStringLiteral("是否真的要删除当前330102201005061234,的成绩吗?!!!"));
        // The sequence column is renumbered 1–4 after the removal.
        QCOMPARE(column(grid(), 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(grid(), 1), (QStringList{"b1", "b2", "a2", "a3"}));
        // The selection moves to the row before the deleted one: 3 becomes 2.
        QCOMPARE(page_->context().selectedRow, 2);
        QCOMPARE(grid()->currentGridRow(), 2);
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE sfzh='330102201005061234'")), QStringLiteral("0"));
        // Only the score record is deleted; the athlete's row in zvk_xsbm stays.
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_xsbm WHERE sfzh='330102201005061234'")), QStringLiteral("1"));
        // A refill forgets the row.
        page_->onResultsGroupSelected(0);
        QCOMPARE(page_->context().selectedRow, 0);
    }

    void deletingARecordGoneMeanwhile()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        grid()->setCurrentGridCell(1, 1);
        // The record is deleted behind the page's back, so the page's delete finds nothing to
        // remove.
        exec(conn(), QStringLiteral("DELETE FROM zvk_cjb WHERE sfzh=?"), {grid()->cellText(1, 1)});
        script_->answerConfirm(true);
        click("删除选定成绩_按钮7");
        QVERIFY(script_->lastMessage().startsWith(QStringLiteral("操作失败！")));
        // A failed delete keeps the grid as it was: a title row plus five data rows.
        QCOMPARE(grid()->gridRows(), 6);
    }

    void deleteAllFollowsTheFilters()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        auto* schools = child<QComboBox>("学校_成绩统计_组合框1");
        const int index = schools->findText(QStringLiteral("O'Brien学校"));
        schools->setCurrentIndex(index);
        page_->onResultsSchoolSelected(index);
        script_->answerConfirm(true);
        click("删除全部成绩_按钮17");
        QCOMPARE(script_->lastMessage(), QStringLiteral("删除成功！"));
        // Only the title row is left after the filtered delete.
        QCOMPARE(grid()->gridRows(), 1);
        // u2's records that the grid listed are gone (b3, not valid and not
        // listed, stays); u1's stay, although its form in category B names
        // that school.
        QCOMPARE(text(QStringLiteral("SELECT GROUP_CONCAT(sfzh ORDER BY sfzh) FROM zvk_cjb WHERE lbdm='A'")),
                 QStringLiteral("330102201005061234,a2,a3,b3"));
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE lbdm='B'")), QStringLiteral("1"));
        script_->clear();
        click("删除全部成绩_按钮17");
        // The second click is refused because the filtered list is empty, although category A
        // still has records.
        QCOMPARE(script_->lastMessage(), QStringLiteral("当前竞赛成绩为空表，不得删除！"));
    }

    void deleteAllWithGroupAndSex()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // Group 初中 plus 女 lists a2 and b2, and only those two are deleted.
        list("组别_成绩统计_超级列表框1")->selectRow(1);
        child<QRadioButton>("成绩统计_单选框4")->click();
        script_->answerConfirm(true);
        click("删除全部成绩_按钮17");
        QCOMPARE(text(QStringLiteral("SELECT GROUP_CONCAT(sfzh ORDER BY sfzh) FROM zvk_cjb WHERE lbdm='A'")),
                 QStringLiteral("330102201005061234,a3,b1,b3"));
    }

    // Under a filter the delete takes exactly the records the grid lists,
    // also where a record's own copy of the sex or group differs from the
    // entry and form the grid reads (an athlete corrected before the records
    // followed, an entry whose group is not its form's).
    void deleteAllTakesWhatTheGridLists_data()
    {
        // Each row sets a filter and a record whose own sex copy disagrees with its entry. For
        // example, in the first row b1 is a 男 entry whose record says 女; the 女 filter lists only
        // a2 and b2, so b1 survives.
        QTest::addColumn<QString>("sex");        // empty: both
        QTest::addColumn<int>("groupRow");       // of the group list; 0 all
        QTest::addColumn<QString>("staleNumber");
        QTest::addColumn<QString>("staleSex");   // the record's copy
        QTest::addColumn<QString>("left");       // records of the item after the delete
        QTest::newRow("女, a 男 whose record still says 女")
            << QStringLiteral("女") << 0 << QStringLiteral("b1") << QStringLiteral("女")
            << QStringLiteral("330102201005061234,a3,b1,b3");
        QTest::newRow("男, a 女 whose record still says 男")
            << QStringLiteral("男") << 0 << QStringLiteral("a2") << QStringLiteral("男") << QStringLiteral("a2,b2,b3");
        QTest::newRow("初中, an entry of another group on a 初中 form")
            << QString() << 1 << QString() << QString() << QStringLiteral("b3");
    }
    void deleteAllTakesWhatTheGridLists()
    {
        QFETCH(QString, sex);
        QFETCH(int, groupRow);
        QFETCH(QString, staleNumber);
        QFETCH(QString, staleSex);
        QFETCH(QString, left);
        // The stale value is written before the page loads, so the grid has only the entry and
        // form to go by.
        if (!staleNumber.isEmpty())
            exec(conn(), QStringLiteral("UPDATE zvk_cjb SET xb=? WHERE sfzh=?"), {staleSex, staleNumber});
        choose(QStringLiteral("A"), QStringLiteral("101"));
        if (groupRow > 0)
            list("组别_成绩统计_超级列表框1")->selectRow(groupRow);
        if (sex == QStringLiteral("女"))
            child<QRadioButton>("成绩统计_单选框4")->click();
        else if (sex == QStringLiteral("男"))
            child<QRadioButton>("成绩统计_单选框5")->click();
        // Captured before the delete: the numbers the user saw.
        QStringList listed = column(grid(), 1);
        QVERIFY(!listed.isEmpty());
        QStringList before = text(QStringLiteral("SELECT GROUP_CONCAT(sfzh ORDER BY sfzh) FROM zvk_cjb "
                                                 "WHERE lbdm='A' AND mxxm='101'"))
                                 .split(QLatin1Char(','));
        script_->answerConfirm(true);
        click("删除全部成绩_按钮17");
        QCOMPARE(script_->lastMessage(), QStringLiteral("删除成功！"));
        const QString after =
            text(QStringLiteral("SELECT GROUP_CONCAT(sfzh ORDER BY sfzh) FROM zvk_cjb WHERE lbdm='A' AND mxxm='101'"));
        // Checked two ways: against the expected list, and against all records of the item before
        // the delete minus those the grid listed.
        QCOMPARE(after, left);
        for (const QString& number : listed)
            before.removeAll(number);
        QCOMPARE(after, before.join(QLatin1Char(',')));
    }

    // ------------------------------------------------------------ corrections

    void correctionCellsAreChecked_data()
    {
        // Dialog columns: 6 and 7 are scores, 8 is the rank, 9 the award and 10 the award number.
        QTest::addColumn<int>("column");  // of the dialog
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty score") << 6 << "";
        QTest::newRow("abc") << 6 << "abc";
        // The exponent form "1e3" is refused as a score.
        QTest::newRow("1e3") << 7 << "1e3";
        QTest::newRow("rank 2.5") << 8 << "2.5";
        // Twenty-one copies of one CJK character, one more than the award allows.
        QTest::newRow("award too long") << 9 << QString(21, QChar(0x5956));
        QTest::newRow("award not GBK") << 9 << QStringLiteral("一等奖€");
        // An empty award number is refused.
        QTest::newRow("number empty") << 10 << "";
    }
    void correctionCellsAreChecked()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // Stored values before the refused save, compared at the end.
        const QString before = text(QStringLiteral("SELECT CONCAT_WS('/', cj1, cj2, pm, jjm, jjh) FROM zvk_cjb WHERE sfzh='a2'"));
        ScoreCorrectionDialog dialog(QStringLiteral("A"), QStringLiteral("101"),
                                     results::RecordKey{QStringLiteral("u1"), QStringLiteral("a2")});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("a2的成绩修改"));
        // The dialog shows a stored score as the grid does, with six significant digits.
        QCOMPARE(dialog.grid()->cellText(1, 7), QStringLiteral("1.23457"));
        // A valid rank is typed as well, to show that a refusal leaves every typed cell in place,
        // not just the faulty one.
        dialog.grid()->setCellText(1, 8, QStringLiteral("4"));
        dialog.grid()->setCellText(1, column, typed);
        dialog.show();
        testui::findNamed<QPushButton>(&dialog, QStringLiteral("按钮1"))->click();
        // The refusal carries a reason after a newline, and the dialog stays open.
        QVERIFY(script_->lastMessage().startsWith(kNotSaved + QLatin1Char('\n')));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.grid()->cellText(1, column), typed);
        QCOMPARE(dialog.grid()->cellText(1, 8), column == 8 ? typed : QStringLiteral("4"));
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS('/', cj1, cj2, pm, jjm, jjh) FROM zvk_cjb WHERE sfzh='a2'")), before);
    }

    void correctionFromTheGrid()
    {
        // An award to clear: the empty 奖级 is stored as typed.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET jjm='三等奖' WHERE sfzh='a2'"));
        choose(QStringLiteral("A"), QStringLiteral("101"));
        const int row = gridRowOf(QStringLiteral("a2"));
        grid()->setCurrentGridCell(row, 1);
        // Runs once 修改成绩_按钮6 opens the dialog on the selected row: it sets score 1, the rank, an
        // empty award and award number 1, then saves.
        whenDialogOpens([](QDialog* d) {
            auto* g = testui::findNamed<ui::CellGrid>(d, QStringLiteral("修改成绩_高级表格1"));
            g->setCellText(1, 6, QStringLiteral("8.25"));
            g->setCellText(1, 8, QStringLiteral("2"));
            g->setCellText(1, 9, QString());
            g->setCellText(1, 10, QStringLiteral("1"));
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        // Adding 0e0 makes the server give the stored float as a double in text form.
        const QString storedSecond = text(QStringLiteral("SELECT cj2+0e0 FROM zvk_cjb WHERE sfzh='a2'"));
        click("修改成绩_按钮6");
        QCOMPARE(script_->lastMessage(), QStringLiteral("修改成功!!!"));
        QCOMPARE(grid()->cellText(row, 6), QStringLiteral("8.25"));
        // The second score, left as shown (1.23457), keeps all its stored digits.
        QCOMPARE(grid()->cellText(row, 7), QStringLiteral("1.23457"));
        // The unchanged second score is not rewritten from its rounded text, so the stored float
        // stays exactly 1.2345678f and not 1.23457.
        QCOMPARE(text(QStringLiteral("SELECT cj2+0e0 FROM zvk_cjb WHERE sfzh='a2'")), storedSecond);
        QCOMPARE(storedSecond.toDouble(), static_cast<double>(1.2345678f));
        // The grid row is updated in place: rank in column 9, and the cleared award in column 10.
        QCOMPARE(grid()->cellText(row, 9), QStringLiteral("2"));
        QCOMPARE(grid()->cellText(row, 10), QString());
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS('/', cj1, pm, jjm, jjh) FROM zvk_cjb WHERE sfzh='a2'")),
                 QStringLiteral("8.25/2//1"));
    }

    void correctionOfNoRecord()
    {
        choose(QStringLiteral("A"), QStringLiteral("101"));
        // No record key: the dialog opens with an empty title prefix and an empty row.
        ScoreCorrectionDialog dialog(QStringLiteral("A"), QStringLiteral("101"), std::nullopt);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("的成绩修改"));
        QCOMPARE(dialog.grid()->cellText(1, 1), QString());
        testui::findNamed<QPushButton>(&dialog, QStringLiteral("按钮1"))->click();
        // The refusal is the bare text with no reason appended.
        QCOMPARE(script_->lastMessage(), kNotSaved);

        // A record deleted after the dialog opened.
        ScoreCorrectionDialog late(QStringLiteral("A"), QStringLiteral("101"),
                                   results::RecordKey{QStringLiteral("u2"), QStringLiteral("b1")});
        // The record is deleted after the dialog read it; saving must not create it again.
        exec(conn(), QStringLiteral("DELETE FROM zvk_cjb WHERE sfzh='b1'"));
        testui::findNamed<QPushButton>(&late, QStringLiteral("按钮1"))->click();
        QVERIFY(script_->lastMessage().startsWith(kNotSaved));
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE sfzh='b1'")), QStringLiteral("0"));
    }

    // u1 has a team in group 2 and in group 3; correcting one leaves the other.
    void teamCorrectionKeepsToItsGroup()
    {
        // Gives every valid A record the same team values, so that both u1 teams (groups 2 and 3)
        // start as 5/2/二等奖.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET ttpm=1, ttmch=5, ttmc=2, ttjj='二等奖', ttjjh=2 WHERE lbdm='A' AND sfyx='Y'"));
        choose(QStringLiteral("A"), QStringLiteral("101"));
        child<QTabWidget>("高级选择夹5")->setCurrentIndex(1);
        // A title row and five team rows.
        QCOMPARE(teamGrid()->gridRows(), 6);
        int row = -1;
        // The last match wins, but only one row has u1 and group 2.
        for (int r = 1; r < teamGrid()->gridRows(); ++r)
            if (teamGrid()->cellText(r, TeamResultsPanel::UnitAccount) == QLatin1String("u1") &&
                teamGrid()->cellText(r, TeamResultsPanel::GroupCode) == QLatin1String("2"))
                row = r;
        QVERIFY(row > 0);
        whenDialogOpens([](QDialog* d) {
            auto* g = testui::findNamed<ui::CellGrid>(d, QStringLiteral("修改成绩_高级表格1"));
            QCOMPARE(g->cellText(1, 0), QStringLiteral("一中"));
            QCOMPARE(g->cellText(1, 1), QStringLiteral("初中"));
            // "abc" as the rank sum is refused and the dialog stays open; the second save uses
            // valid values.
            g->setCellText(1, 2, QStringLiteral("abc"));
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
            QVERIFY(d->isVisible());
            g->setCellText(1, 2, QStringLiteral("7"));
            g->setCellText(1, 3, QStringLiteral("1"));
            g->setCellText(1, 4, QStringLiteral("一等奖"));
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        // Emitting the double-click opens the team dialog as a user's double-click would.
        emit teamGrid()->gridCellDoubleClicked(row, 0);
        QCOMPARE(script_->messages().first().left(kNotSaved.size()), kNotSaved);
        QCOMPARE(script_->lastMessage(), QStringLiteral("修改成功！"));
        // Group 2 now holds 7/1/一等奖 while ttjjh stays 2, and group 3 keeps 5/2/二等奖/2.
        QCOMPARE(text(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT CONCAT_WS('/', zb, ttmch, ttmc, ttjj, ttjjh) ORDER BY zb) "
                                     "FROM zvk_cjb WHERE yhm='u1' AND lbdm='A'")),
                 QStringLiteral("2/7/1/一等奖/2,3/5/2/二等奖/2"));
        for (int r = 1; r < teamGrid()->gridRows(); ++r) {
            const bool corrected = teamGrid()->cellText(r, TeamResultsPanel::UnitAccount) == QLatin1String("u1") &&
                                   teamGrid()->cellText(r, TeamResultsPanel::GroupCode) == QLatin1String("2");
            // Only the corrected row's rank sum shows 7 in the grid.
            QCOMPARE(teamGrid()->cellText(r, TeamResultsPanel::RankSum), corrected ? QStringLiteral("7") : QStringLiteral("5"));
        }
    }

    void teamCorrectionOfNoRow()
    {
        // No team row: the dialog shows zeros and an empty row.
        TeamScoreCorrectionDialog dialog(QStringLiteral("A"), QStringLiteral("101"), std::nullopt);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改团体成绩"));
        QCOMPARE(dialog.grid()->cellText(1, 2), QStringLiteral("0"));
        QCOMPARE(dialog.grid()->cellText(1, 5), QString());  // never the title "用户名"
        // Saving that row is refused.
        testui::findNamed<QPushButton>(&dialog, QStringLiteral("按钮1"))->click();
        QCOMPARE(script_->lastMessage(), kNotSaved);
    }

    // The record's read failed for another reason than the lost server
    // (here a table gone for a moment): the dialog opens with an empty row,
    // and neither that row nor values typed into it are saved over the
    // stored result.
    void correctionAfterAFailedReadWritesNothing_data()
    {
        QTest::addColumn<bool>("team");
        QTest::newRow("individual result") << false;
        QTest::newRow("team result") << true;
    }
    void correctionAfterAFailedReadWritesNothing()
    {
        QFETCH(bool, team);
        // Known values, so that any wrongful write would change the snapshot.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET pm=3, jjm='三等奖', jjh=3, ttpm=1, ttmch=7, ttmc=2, "
                                    "ttjj='一等奖', ttjjh=1 WHERE lbdm='A' AND sfyx='Y' AND yhm='u1' AND zb=2"));
        const QString storedSql = QStringLiteral(
            "SELECT GROUP_CONCAT(CONCAT_WS('/', sfzh, cj1, cj2, pm, jjm, jjh, ttmch, ttmc, ttjj, ttjjh) ORDER BY sfzh) "
            "FROM zvk_cjb");
        const QString stored = text(storedSql);
        choose(QStringLiteral("A"), QStringLiteral("101"));
        if (team)
            child<QTabWidget>("高级选择夹5")->setCurrentIndex(1);
        ui::CellGrid* shown = team ? teamGrid() : grid();
        // The entry number's column in the chosen grid; the loop finds a2's row.
        const int entryColumn = team ? int(TeamResultsPanel::EntryNumber) : 1;
        int row = 1;
        while (row < shown->gridRows() && shown->cellText(row, entryColumn) != QLatin1String("a2"))
            ++row;
        QVERIFY(row < shown->gridRows());
        QStringList rowBefore;
        for (int c = 0; c < shown->gridColumns(); ++c)
            rowBefore << shown->cellText(row, c);

        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // Renaming the table makes the dialog's read fail while it opens.
        QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_bmxxb TO zvk_bmxxb_away")).ok);
        bool renamedBack = false;
        // Restores the table at most once. It is called inside the dialog, so that the saves run
        // with the table in place and can only be refused because the read failed. It is called
        // again after the emit in case the dialog never opened.
        const auto renameBack = [&] {
            if (!renamedBack)
                renamedBack = root->exec(QStringLiteral("RENAME TABLE zvk_bmxxb_away TO zvk_bmxxb")).ok;
        };
        // The cells the dialog would save, as it shows them.
        QStringList editable;
        bool openAfterSaves = false;
        // Saves once with the row as shown, then again after typing 9 into every editable cell;
        // both saves must be refused.
        whenDialogOpens([&](QDialog* d) {
            renameBack();
            auto* g = testui::findNamed<ui::CellGrid>(d, QStringLiteral("修改成绩_高级表格1"));
            const int first = team ? 2 : 6;
            const int last = team ? 4 : 10;
            for (int c = first; c <= last; ++c)
                editable << g->cellText(1, c);
            auto* save = testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"));
            save->click();
            // What the user types into the empty row is not saved either.
            for (int c = first; c <= last; ++c)
                g->setCellText(1, c, QStringLiteral("9"));
            save->click();
            // Recorded here because whenDialogOpens rejects the dialog after this action returns.
            openAfterSaves = d->isVisible();
        });
        emit shown->gridCellDoubleClicked(row, 1);
        renameBack();
        QVERIFY(renamedBack);
        QCOMPARE(text(storedSql), stored);
        QCOMPARE(script_->messages(), QStringList({kNotSaved, kNotSaved}));
        // The failed read left every editable cell empty: three for a team, five for an individual
        // result.
        QCOMPARE(editable, QStringList(team ? 3 : 5, QString()));
        QVERIFY(openAfterSaves);
        // The grid row the user double-clicked is unchanged.
        for (int c = 0; c < shown->gridColumns(); ++c)
            QCOMPARE(shown->cellText(row, c), rowBefore.at(c));
    }

    // The team's results were cleared by another client before the dialog
    // read them and computed again before 修改: the zeros the dialog shows
    // for a team it did not find are not saved over the new results.
    void teamCorrectionOfATeamNotFoundWritesNothing()
    {
        // %1 is the rank sum: 7 before the page reads it, 0 to clear the team before the dialog
        // reads it.
        const QString teamValues = QStringLiteral("UPDATE zvk_cjb SET ttpm=1, ttmch=%1, ttmc=2, ttjj='一等奖' "
                                                  "WHERE lbdm='A' AND sfyx='Y' AND yhm='u1' AND zb=2");
        exec(conn(), teamValues.arg(7));
        choose(QStringLiteral("A"), QStringLiteral("101"));
        child<QTabWidget>("高级选择夹5")->setCurrentIndex(1);
        QVERIFY(teamGrid()->gridRows() > 1);
        const QString storedSql = QStringLiteral(
            "SELECT GROUP_CONCAT(DISTINCT CONCAT_WS('/', ttmch, ttmc, ttjj)) FROM zvk_cjb WHERE lbdm='A' AND yhm='u1' AND zb=2");
        // The team is cleared before the dialog opens, so the dialog does not find it.
        exec(conn(), teamValues.arg(0));
        QStringList editable;
        whenDialogOpens([&](QDialog* d) {
            // Another client computes the team again before the save, putting back 7.
            exec(conn(), teamValues.arg(7));
            auto* g = testui::findNamed<ui::CellGrid>(d, QStringLiteral("修改成绩_高级表格1"));
            editable << g->cellText(1, 2) << g->cellText(1, 3) << g->cellText(1, 4);
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        emit teamGrid()->gridCellDoubleClicked(1, 0);
        // The recomputed values stay; the zeros the dialog showed were not written.
        QCOMPARE(text(storedSql), QStringLiteral("7/2/一等奖"));
        QCOMPARE(script_->messages(), QStringList{kNotSaved});
        QCOMPARE(editable, QStringList({QStringLiteral("0"), QStringLiteral("0"), QString()}));
    }

    // ------------------------------------------------ corrections and other clients

    // Another client's ranking run gave a2 rank 4 (and a3 rank 3) after the
    // dialog showed rank 3: a save that changes only the award keeps rank 4,
    // so no two athletes hold rank 3 without a tie.
    void correctionKeepsTheRankOfAnotherClientsRun()
    {
        // a2 starts at rank 3 and a3 at rank 4; the dialog reads 3.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET pm=IF(sfzh='a2', 3, 4), jjm='三等奖', jjh=3 "
                                    "WHERE sfzh IN ('a2', 'a3')"));
        choose(QStringLiteral("A"), QStringLiteral("101"));
        ScoreCorrectionDialog dialog(QStringLiteral("A"), QStringLiteral("101"),
                                     results::RecordKey{QStringLiteral("u1"), QStringLiteral("a2")});
        QCOMPARE(dialog.grid()->cellText(1, 8), QStringLiteral("3"));
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        // Another connection swaps the two ranks after the dialog read them.
        QVERIFY(other->exec(QStringLiteral("UPDATE zvk_cjb SET pm=IF(sfzh='a2', 4, 3) WHERE sfzh IN ('a2', 'a3')")).ok);
        dialog.grid()->setCellText(1, 9, QStringLiteral("优胜奖"));
        testui::findNamed<QPushButton>(&dialog, QStringLiteral("按钮1"))->click();
        QCOMPARE(script_->messages(), QStringList{QStringLiteral("修改成功!!!")});
        // Only the award changed; the stored rank 4 and award number 3 remain.
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS('/', pm, jjm, jjh) FROM zvk_cjb WHERE sfzh='a2'")),
                 QStringLiteral("4/优胜奖/3"));
        QCOMPARE(text(QStringLiteral("SELECT GROUP_CONCAT(sfzh) FROM zvk_cjb WHERE lbdm='A' AND pm=3")),
                 QStringLiteral("a3"));
        // The grid row is given the record as stored: rank 4.
        QCOMPARE(dialog.savedRank(), QStringLiteral("4"));
        QCOMPARE(dialog.savedAward(), QStringLiteral("优胜奖"));
    }

    // Two dialogs (two clients) on one record: the first corrects score 1
    // from 7 to 9, the second changes only the award; both are kept.
    void twoCorrectionsOfOneRecordBothStay()
    {
        // Score 1 is 7 in both dialogs before either saves.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET cj1=7, pm=2, jjm='二等奖', jjh=2 WHERE sfzh='a2'"));
        choose(QStringLiteral("A"), QStringLiteral("101"));
        db::ConnectionPtr second = app::openDatabaseConnection();
        QVERIFY(second);
        const results::RecordKey key{QStringLiteral("u1"), QStringLiteral("a2")};
        ScoreCorrectionDialog first(QStringLiteral("A"), QStringLiteral("101"), key);
        std::unique_ptr<ScoreCorrectionDialog> later;
        // The later dialog reads on its own connection, as a second client would.
        asSecondClient(second, [&] {
            later = std::make_unique<ScoreCorrectionDialog>(QStringLiteral("A"), QStringLiteral("101"), key);
        });
        QCOMPARE(first.grid()->cellText(1, 6), QStringLiteral("7"));
        QCOMPARE(later->grid()->cellText(1, 6), QStringLiteral("7"));
        first.grid()->setCellText(1, 6, QStringLiteral("9"));
        testui::findNamed<QPushButton>(&first, QStringLiteral("按钮1"))->click();
        later->grid()->setCellText(1, 9, QStringLiteral("一等奖"));
        asSecondClient(second, [&] { testui::findNamed<QPushButton>(later.get(), QStringLiteral("按钮1"))->click(); });
        QCOMPARE(script_->messages(), (QStringList{QStringLiteral("修改成功!!!"), QStringLiteral("修改成功!!!")}));
        // The score from the first dialog and the award from the later one are both stored.
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS('/', cj1, pm, jjm, jjh) FROM zvk_cjb WHERE sfzh='a2'")),
                 QStringLiteral("9/2/一等奖/2"));
        // The later dialog reports the stored score 9, not its own 7.
        QCOMPARE(later->savedScores().value(0), QStringLiteral("9"));
    }

    // Both change the same cell: the later save writes nothing, says that
    // another user changed the record, and shows the record anew; saved
    // again over what it shows now, it is stored.
    void correctionsOfOneCellConflict_data()
    {
        // For each column: the first dialog saves one value, and the later one tries another in
        // the same cell.
        QTest::addColumn<int>("column");  // of the dialog
        QTest::addColumn<QString>("firstValue");
        QTest::addColumn<QString>("laterValue");
        QTest::newRow("score 1") << 6 << "9" << "8";
        QTest::newRow("rank") << 8 << "1" << "5";
        QTest::newRow("award") << 9 << "一等奖" << "二等奖";
        QTest::newRow("award number") << 10 << "1" << "6";
    }
    void correctionsOfOneCellConflict()
    {
        QFETCH(int, column);
        QFETCH(QString, firstValue);
        QFETCH(QString, laterValue);
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET cj1=7, pm=2, jjm='三等奖', jjh=3 WHERE sfzh='a2'"));
        choose(QStringLiteral("A"), QStringLiteral("101"));
        db::ConnectionPtr second = app::openDatabaseConnection();
        QVERIFY(second);
        const results::RecordKey key{QStringLiteral("u1"), QStringLiteral("a2")};
        ScoreCorrectionDialog first(QStringLiteral("A"), QStringLiteral("101"), key);
        std::unique_ptr<ScoreCorrectionDialog> later;
        asSecondClient(second, [&] {
            later = std::make_unique<ScoreCorrectionDialog>(QStringLiteral("A"), QStringLiteral("101"), key);
        });
        // Shown so that its staying open can be checked after the refusal.
        later->show();
        first.grid()->setCellText(1, column, firstValue);
        testui::findNamed<QPushButton>(&first, QStringLiteral("按钮1"))->click();
        const QString sql = QStringLiteral("SELECT CONCAT_WS('/', cj1, pm, jjm, jjh) FROM zvk_cjb WHERE sfzh='a2'");
        const QString afterFirst = text(sql);
        later->grid()->setCellText(1, column, laterValue);
        // Score 2 is typed with a new value too; the refused save must not write it either.
        later->grid()->setCellText(1, 7, QStringLiteral("2"));  // and score 2, unchanged by the first
        asSecondClient(second, [&] { testui::findNamed<QPushButton>(later.get(), QStringLiteral("按钮1"))->click(); });
        QCOMPARE(script_->messages(), (QStringList{QStringLiteral("修改成功!!!"), ui::kChangedByAnotherUser}));
        QCOMPARE(text(sql), afterFirst);
        // The stored score 2 is still the original float.
        QCOMPARE(text(QStringLiteral("SELECT cj2+0e0 FROM zvk_cjb WHERE sfzh='a2'")).toDouble(),
                 static_cast<double>(1.2345678f));
        QVERIFY(later->isVisible());
        // The later dialog now shows the record as the first dialog left it.
        QCOMPARE(later->grid()->cellText(1, column), firstValue);
        QCOMPARE(later->grid()->cellText(1, 7), QStringLiteral("1.23457"));
        later->grid()->setCellText(1, column, laterValue);
        asSecondClient(second, [&] { testui::findNamed<QPushButton>(later.get(), QStringLiteral("按钮1"))->click(); });
        QCOMPARE(script_->lastMessage(), QStringLiteral("修改成功!!!"));
        QCOMPARE(later->grid()->cellText(1, column), laterValue);
        // Maps a dialog column to a field of cj1/pm/jjm/jjh. Column 6 gives 0; otherwise the field
        // is column − 7, e.g. 9 gives 2, jjm.
        QCOMPARE(text(sql).split('/').value(column == 6 ? 0 : column - 7), laterValue);
    }

    // Another client recomputed the teams (rank sum 42, team rank 4) after
    // the dialog showed 6 and 1: a save of the award alone keeps them, so
    // no two teams hold team rank 1. A changed award of the other client's
    // stops the save.
    void teamCorrectionKeepsAnotherClientsTeams()
    {
        // u1's group-2 team starts at rank sum 6 and team rank 1; u2's team starts at 9 and 2.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET ttpm=1, ttmch=IF(yhm='u1', 6, 9), ttmc=IF(yhm='u1', 1, 2), "
                                    "ttjj='一等奖', ttjjh=1 WHERE lbdm='A' AND sfyx='Y' AND zb=2"));
        const results::TeamKey team{QStringLiteral("u1"), 2};
        TeamScoreCorrectionDialog dialog(QStringLiteral("A"), QStringLiteral("101"), team);
        QCOMPARE(dialog.grid()->cellText(1, 2), QStringLiteral("6"));
        QCOMPARE(dialog.grid()->cellText(1, 3), QStringLiteral("1"));
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        // The other client recomputes: u1 gets 42 and 4, u2 gets 5 and 1.
        QVERIFY(other->exec(QStringLiteral("UPDATE zvk_cjb SET ttmch=IF(yhm='u1', 42, 5), ttmc=IF(yhm='u1', 4, 1) "
                                           "WHERE lbdm='A' AND sfyx='Y' AND zb=2")).ok);
        dialog.show();
        dialog.grid()->setCellText(1, 4, QStringLiteral("优胜奖"));
        testui::findNamed<QPushButton>(&dialog, QStringLiteral("按钮1"))->click();
        QCOMPARE(script_->messages(), QStringList{QStringLiteral("修改成功！")});
        const QString teams = QStringLiteral(
            "SELECT GROUP_CONCAT(DISTINCT CONCAT_WS('/', yhm, ttmch, ttmc, ttjj) ORDER BY yhm) FROM zvk_cjb "
            "WHERE lbdm='A' AND sfyx='Y' AND zb=2");
        QCOMPARE(text(teams), QStringLiteral("u1/42/4/优胜奖,u2/5/1/一等奖"));
        // savedRankSum and savedTeamRank give the stored recomputed values, for updating the grid.
        QCOMPARE(dialog.savedRankSum(), QStringLiteral("42"));
        QCOMPARE(dialog.savedTeamRank(), QStringLiteral("4"));

        TeamScoreCorrectionDialog again(QStringLiteral("A"), QStringLiteral("101"), team);
        again.show();
        // The other client changes the award after this dialog read it, so this award save
        // conflicts.
        QVERIFY(other->exec(QStringLiteral("UPDATE zvk_cjb SET ttjj='二等奖' WHERE yhm='u1' AND lbdm='A' AND zb=2")).ok);
        again.grid()->setCellText(1, 4, QStringLiteral("三等奖"));
        testui::findNamed<QPushButton>(&again, QStringLiteral("按钮1"))->click();
        QCOMPARE(script_->lastMessage(), ui::kChangedByAnotherUser);
        QCOMPARE(text(teams), QStringLiteral("u1/42/4/二等奖,u2/5/1/一等奖"));
        QVERIFY(again.isVisible());
        // After the refusal, the dialog shows the other client's award.
        QCOMPARE(again.grid()->cellText(1, 4), QStringLiteral("二等奖"));
    }

    // ------------------------------------------------------------ publication page

    void publicationLinks()
    {
        PublicationPage publication;
        auto* link = testui::findNamed<QLabel>(&publication, QStringLiteral("透明标签117"));
        // With an address set, clicking the link label opens that address once.
        app::systemSettings().publicationAddress = QStringLiteral("https://results.example.org/2024");
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(script_->openedAddresses(), QStringList{QStringLiteral("https://results.example.org/2024")});
        // With the address cleared, clicking the other label opens nothing, so the count stays at
        // one.
        app::systemSettings().publicationAddress.clear();
        QTest::mouseClick(testui::findNamed<QLabel>(&publication, QStringLiteral("透明标签100")), Qt::LeftButton);
        QCOMPARE(script_->openedAddresses().size(), 1);
        QVERIFY(testui::findNamed<ui::CellGrid>(&publication, QStringLiteral("高级表格8")));
    }

    // The four lists have no column titles of their own: no stray "1" shows.
    void publicationListsShowNoTitle_data()
    {
        // List names as they stand, one data row each.
        QTest::addColumn<QString>("list");
        for (const char* name : {"成绩公布_年份_超级列表框1", "成绩公布_模型类别_超级列表框7", "模型类别_超级列表框8",
                                 "组别_数据统计_超级列表框1"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void publicationListsShowNoTitle()
    {
        QFETCH(QString, list);
        PublicationPage publication;
        publication.resize(1024, 660);
        // Shown and exposed first, because visibility checks need a shown window.
        publication.show();
        QVERIFY(QTest::qWaitForWindowExposed(&publication));
        auto* view = testui::findNamed<ui::ReportList>(&publication, list);
        QVERIFY(view);
        QVERIFY(view->isVisible());
        // The header row, which would carry a default title, is hidden.
        QVERIFY(!view->header()->isVisible());
    }
};

// Builds the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(ResultsPageTest)
#include "results_page_test.moc"
