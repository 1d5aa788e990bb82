// The set-up pages save and delete only over what their forms read, and only
// while the stored row is still as read: a form whose read the server did
// not answer saves nothing once the server answers again, and a change
// another super user made meanwhile is neither undone nor deleted.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/HostUnitsPage.h"
#include "setup/ItemManagementPage.h"
#include "setup/JudgeAssignmentDialog.h"
#include "setup/SetupPageDriving.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

using namespace setuptest;
using Cut = testdb::StatementBreakingProxy::Cut;

namespace {
// The message the pages show when a read and its retry both fail. cutReadTwice is expected to
// produce exactly this message.
const QString kLost = QStringLiteral("与数据库服务器的连接已断开，请稍后再试。");
// 甲校's stored account link, in the "name|account" form the host units page uses.
const QString kLinkA = QStringLiteral("第一中学|yz1");
const QString kLinkB = QStringLiteral("第二中学|ez2");
// The judge account that seedJudge creates and that openJudgeDialog passes to the dialog.
const QString kJudge = QStringLiteral("cp1");

// The read and the one retry the connection makes of it both fail.
void cutReadTwice(testdb::StatementBreakingProxy& proxy, const QString& start)
{
    // Both cuts happen before the server receives the statement. The server changes nothing, and
    // the page is left without an answer to its read.
    proxy.cutNext(start, Cut::BeforeTheServerHasIt);
    proxy.cutNext(start, Cut::BeforeTheServerHasIt);
}

// Ends the user action, as returning to the event loop does: the next one
// may say again that a read failed.
void endUserAction() { QCoreApplication::processEvents(); }
}  // namespace

// Each slot starts from reset tables and seeds only what it needs. It then either cuts a page's
// read through a proxy, or changes rows through a second connection standing for another super
// user. Finally it checks that the page refuses to save and that the tables still equal a
// snapshot.
class StaleSavesTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // A root connection used for seeding and for reading snapshots back. It works outside the
    // program's login.
    db::ConnectionPtr root_;
    // Another super user's client.
    db::ConnectionPtr other_;

    // QVERIFY2 returns only from this helper. The calling slot is marked failed but goes on
    // running.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        const db::SqlStatus st = root_->exec(sql, values);
        QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
    }
    // Also requires that at least one row was affected. A statement that matched nothing would
    // otherwise leave the scenario unchanged, and the test would pass without testing anything.
    void byOther(const QString& sql, const QVariantList& values = {})
    {
        const db::SqlStatus st = other_->exec(sql, values);
        QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
        QVERIFY2(st.rows > 0, qPrintable(sql));
    }
    // Takes a snapshot of the categories and their venues, one string per row with fields joined
    // by '|'. The fixed order by makes two snapshots equal only when the stored contents are
    // equal.
    QStringList categoryTables()
    {
        return rows(root_.get(), QStringLiteral("select lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz from zvk_mxlb order by lbdm")) +
               rows(root_.get(), QStringLiteral("select mxlb, dddw, qzcs, sfcy, jsgg from zvk_mxjsdw order by mxlb, dddw"));
    }
    QStringList itemTable()
    {
        return rows(root_.get(), QStringLiteral("select lbdm, mxxm, xmmc, xmdyzb, cjs, cjbt, cjgs, pmfs, jjbl1 from zvk_mxxm "
                                                "order by lbdm, mxxm"));
    }
    QStringList hostUnitTable()
    {
        return rows(root_.get(), QStringLiteral("select dwmc, dwdz, szqy, xxfz, xxdh, jsfz, jsdh, xxjj, user2 from zvk_dddw "
                                                "order by dwmc"));
    }
    // Reads the judge's assignments plus the judge's own account row, so a change to either one
    // shows up. When the account has been deleted, the second query adds no row.
    QStringList judgeTables()
    {
        return rows(root_.get(), QStringLiteral("select yhm, xm, zclb, zcdw, zcfw, qyf from zvk_cpzc order by yhm, zclb, zcdw")) +
               rows(root_.get(), QStringLiteral("select xm, gzdw, lxdh from zvk_yhb where yhm=?"), {kJudge});
    }

    // AB and CD differ in every column the snapshot reads. A form still holding AB's values that
    // saved over CD would therefore change the snapshot. Each category gets one venue.
    void seedCategories()
    {
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) values "
                            "('AB', '航空模型', 'Y', '2026-03-01', '2026-04-30', 4, 'Y', '2026-01-02'), "
                            "('CD', '车辆模型', 'N', '2025-09-01', '2025-10-31', 1, 'N', '2025-01-02')"));
        exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy, jsgg) values "
                            "('AB', '一中', 'Y', '', ''), ('CD', '二中', 'N', 'Y', '二中公告')"));
    }
    void seedItems()
    {
        // The placeholders bind in order to mxxm, xmmc, xmdyzb, cjs, cjbt, cjgs, pmfs and jjbl1.
        // The two items differ in all of them.
        const QString item = QStringLiteral(
            "insert into zvk_mxxm (lbdm, lbmc, mxxm, xmmc, xmpl, tzbz, xmdyzb, cjs, lc, lrfs, cjbt, cjgs, pmfs, jjbl1, "
            "jjbl2, jjbl3, sftt, hhtt, boytt, girltt, ljxzxm, user1) values "
            "('AB', '航空模型', ?, ?, 'N', 'N', ?, ?, 1, 1, ?, ?, ?, ?, 30, 60, 'N', 0, 0, 0, 'N', 'N')");
        exec(item, {QStringLiteral("A1"), QStringLiteral("手掷"), 7, 1, QStringLiteral("成绩|总分"), QStringLiteral("cj1"),
                    QStringLiteral("cj11 DESC"), 10});
        exec(item, {QStringLiteral("B2"), QStringLiteral("遥控"), 64, 2, QStringLiteral("一,二|和"),
                    QStringLiteral("cj1+cj2"), QStringLiteral("cj11 ASC"), 20});
    }
    void seedHostUnits()
    {
        exec(QStringLiteral("insert into zvk_qyb (qymc) values ('市区')"));
        // Both units are placed in 市区, the region seeded just above.
        const QString unit = QStringLiteral("insert into zvk_dddw (dwmc, dwdz, szqy, xxfz, xxdh, jsfz, jsdh, xxjj, user2) "
                                            "values (?, ?, '市区', '张三', '111', '李四', '222', '简介', ?)");
        // 甲校 is linked to kLinkA. 乙校 is linked to nothing ("无").
        exec(unit, {QStringLiteral("甲校"), QStringLiteral("甲路"), kLinkA});
        exec(unit, {QStringLiteral("乙校"), QStringLiteral("乙路"), QStringLiteral("无")});
    }
    void seedJudge()
    {
        // Creates cp1 as a judge account. The update then gives it the name and telephone that
        // judgeTables reads back.
        testdb::addAccount(root_.get(), kJudge, QStringLiteral("pw-1"), db::UserRole::Judge, true, QStringLiteral("裁判协会"));
        exec(QStringLiteral("update zvk_yhb set xm='王裁判', lxdh='139' where yhm=?"), {kJudge});
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('A', '航模', 'Y')"));
        // Category A has three venues. 甲校 and 乙校 get assignments below; 庚校 has none, so a later
        // assignment there counts as a change.
        exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy) values ('A', '甲校', 'Y', ''), "
                            "('A', '乙校', 'N', 'Y'), ('A', '庚校', 'Y', '')"));
        exec(QStringLiteral("insert into zvk_cpzc (yhm, xm, zclb, zcdw, zcfw, qyf) values (?, '王裁判', 'A', '甲校', '总裁判', "
                            "'Y'), (?, '王裁判', 'A', '乙校', '副裁判', 'Y')"),
             {kJudge, kJudge});
    }

    // ---------------------------------------------------------------- the item management page

    std::unique_ptr<setup::ItemManagementPage> itemPage_;
    // Null before openItemPage and after cleanup.
    QWidget* itemPage() { return itemPage_.get(); }
    ui::ReportList* categoryList() { return named<ui::ReportList>(itemPage(), "模型类别_超级列表框1"); }
    ui::ReportList* itemList() { return named<ui::ReportList>(itemPage(), "类别项目_超级列表框2"); }
    ui::ReportList* venueList() { return named<ui::ReportList>(itemPage(), "竞赛地点_超级列表框1"); }
    void clickOnItemPage(const char* button) { named<QPushButton>(itemPage(), button)->click(); }
    void openItemPage()
    {
        // Each call replaces the previous page and loads the new one through the login that is
        // current at that moment.
        itemPage_ = std::make_unique<setup::ItemManagementPage>();
        itemPage_->load();
    }
    // Categories are matched on their code in column 0. Items are matched on their code in column
    // 2.
    void chooseCategory(const QString& code) { chooseRow(categoryList(), 0, code); }
    void chooseItem(const QString& code) { chooseRow(itemList(), 2, code); }

    // ---------------------------------------------------------------- the host units page

    std::unique_ptr<setup::HostUnitsPage> unitPage_;
    QWidget* unitPage() { return unitPage_.get(); }
    QListWidget* unitList() { return named<QListWidget>(unitPage(), "列表框1"); }
    void openUnitPage()
    {
        unitPage_ = std::make_unique<setup::HostUnitsPage>();
        unitPage_->load();
    }
    void chooseUnit(const QString& name)
    {
        // Requires exactly one match, so a missing or duplicated name fails here rather than
        // choosing the wrong unit.
        const auto found = unitList()->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        unitList()->setCurrentItem(found.first());
    }

    // ---------------------------------------------------------------- the judge assignment dialog

    std::unique_ptr<setup::JudgeAssignmentDialog> judgeDialog_;
    ui::CellGrid* judgeGrid() { return named<ui::CellGrid>(judgeDialog_.get(), "高级表格1"); }
    // The dialog is built for kJudge. Its grid is filled only once a category is chosen.
    void openJudgeDialog() { judgeDialog_ = std::make_unique<setup::JudgeAssignmentDialog>(kJudge); }
    void chooseJudgeCategory(const QString& code)
    {
        chooseRow(named<ui::ReportList>(judgeDialog_.get(), "超级列表框1"), 0, code);
    }
    // Searches from row 1 for the venue in column 1. Returns -1 when the venue is not listed.
    int judgeRowOf(const QString& unit)
    {
        for (int r = 1; r < judgeGrid()->gridRows(); ++r)
            if (judgeGrid()->cellText(r, 1) == unit)
                return r;
        return -1;
    }
    void executeJudgeDialog() { named<QPushButton>(judgeDialog_.get(), "按钮1")->click(); }

private slots:
    void initTestCase()
    {
        // other_ is opened with the same parameters as the program's login. Its statements
        // therefore run in a separate session, as another client's would.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        root_ = testdb::rootConnection(config_.databaseName);
        other_ = db::connectDatabase(config_.connectionParams());
        QVERIFY(other_);
    }
    void init()
    {
        // Resets the tables before every slot, so rows seeded or changed in one slot never reach
        // the next. The host units and the super account are then added and logged in.
        testdb::resetTables(config_);
        addHostUnits(root_.get());
        testdb::addAccount(root_.get(), QStringLiteral("admin"), QStringLiteral("pw-0"), db::UserRole::Super, true);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        // Starts each slot as a fresh user action.
        endUserAction();
    }
    void cleanup()
    {
        // Destroys the dialog and pages before the next init resets the tables they read.
        judgeDialog_.reset();
        itemPage_.reset();
        unitPage_.reset();
        endUserAction();
    }

    // ================================================================ a read that failed

    // The dates, maximum and membership box still show the category chosen
    // before: none of them may reach the category whose read failed.
    void categoryFormWhoseReadFailedSavesNothing()
    {
        seedCategories();
        openItemPage();
        chooseCategory(QStringLiteral("AB"));
        // Taken while AB is the chosen category. Nothing that follows may change it.
        const QStringList before = categoryTables();
        {
            testdb::LoginThroughProxy through(config_);
            ui::DialogScript script;
            // Cuts the read of the chosen category's details, which begins with "select qsrq".
            cutReadTwice(through.proxy(), QStringLiteral("select qsrq"));
            chooseCategory(QStringLiteral("CD"));
            // Confirms the cut really fired, so the refusals below come from a failed read and not
            // from a read that never ran.
            QVERIFY(through.proxy().hasCut());
            QCOMPARE(script.messages(), QStringList{kLost});
            // Ends the action, so the three clicks below each form a new action.
            endUserAction();

            script.clear();
            // Renaming, deleting, and adding a new code EF are all refused. The form still holds
            // AB's values, even for the new category, and each refusal shows kFormNotRead once.
            named<QLineEdit>(itemPage(), "编辑框6")->setText(QStringLiteral("车模"));
            clickOnItemPage("模型类别修改_按钮11");
            clickOnItemPage("模型类别删除_按钮10");
            named<QLineEdit>(itemPage(), "编辑框5")->setText(QStringLiteral("EF"));
            clickOnItemPage("模型类别增加_按钮8");
            QCOMPARE(script.messages(), QStringList(3, ui::kFormNotRead));
            QCOMPARE(categoryTables(), before);
        }
        // Read again, the category saves.
        ui::DialogScript script;
        // Chooses AB and then CD, so choosing CD is a real change of row and CD's read runs again.
        chooseCategory(QStringLiteral("AB"));
        chooseCategory(QStringLiteral("CD"));
        // CD's start date, 2025-09-01, proves the form now holds CD rather than AB.
        QCOMPARE(named<QDateEdit>(itemPage(), "模型类别_起始日期框1")->date(), QDate(2025, 9, 1));
        named<QLineEdit>(itemPage(), "编辑框6")->setText(QStringLiteral("车模"));
        clickOnItemPage("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        // Only lbmc changes. Every other field keeps CD's own value, not AB's.
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz from zvk_mxlb where lbdm='CD'")),
                 QStringList{QStringLiteral("车模|N|2025-09-01 00:00:00|2025-10-31 00:00:00|1|N")});
    }

    // The editor still shows the item chosen before: its rules may not be
    // written over the item whose read failed.
    void itemEditorWhoseReadFailedSavesNothing()
    {
        seedCategories();
        seedItems();
        openItemPage();
        chooseCategory(QStringLiteral("AB"));
        chooseItem(QStringLiteral("A1"));
        const QStringList before = itemTable();
        {
            testdb::LoginThroughProxy through(config_);
            ui::DialogScript script;
            // Cuts the read of the chosen item's details.
            cutReadTwice(through.proxy(), QStringLiteral("select lbdm, lbmc, mxxm"));
            chooseItem(QStringLiteral("B2"));
            QVERIFY(through.proxy().hasCut());
            QCOMPARE(script.messages(), QStringList{kLost});
            endUserAction();

            script.clear();
            script.answerConfirm(true);
            script.answerConfirm(true);
            clickOnItemPage("项目修改_按钮10");
            clickOnItemPage("项目删除_按钮11");
            QCOMPARE(script.messages(), QStringList(2, ui::kFormNotRead));
            QVERIFY(script.questions().isEmpty());
            QCOMPARE(itemTable(), before);
        }
    }

    void hostUnitFormWhoseReadFailedSavesNothing()
    {
        seedHostUnits();
        openUnitPage();
        chooseUnit(QStringLiteral("甲校"));
        const QStringList before = hostUnitTable();
        testdb::LoginThroughProxy through(config_);
        ui::DialogScript script;
        cutReadTwice(through.proxy(), QStringLiteral("select dwmc, dwdz"));
        chooseUnit(QStringLiteral("乙校"));
        QVERIFY(through.proxy().hasCut());
        QCOMPARE(script.messages(), QStringList{kLost});
        endUserAction();

        script.clear();
        // The queued confirmation would let the delete go ahead had the page asked.
        script.answerConfirm(true);
        named<QLineEdit>(unitPage(), "单位地址_编辑框3")->setText(QStringLiteral("新路"));
        named<QPushButton>(unitPage(), "修改_按钮3")->click();
        named<QPushButton>(unitPage(), "删除_按钮4")->click();
        QCOMPARE(script.messages(), QStringList(2, ui::kFormNotRead));
        QCOMPARE(hostUnitTable(), before);
    }

    // A grid left empty by a failed read would remove every assignment of
    // the category.
    void judgeGridWhoseReadFailedSavesNothing()
    {
        seedJudge();
        openJudgeDialog();
        const QStringList before = judgeTables();
        testdb::LoginThroughProxy through(config_);
        ui::DialogScript script;
        // Cuts the read that fills the grid for the chosen category.
        cutReadTwice(through.proxy(), QStringLiteral("select j.qyf"));
        chooseJudgeCategory(QStringLiteral("A"));
        QVERIFY(through.proxy().hasCut());
        QCOMPARE(script.messages(), QStringList{kLost});
        endUserAction();

        script.clear();
        // Executes with the grid the failed read left unfilled.
        executeJudgeDialog();
        QCOMPARE(script.messages(), QStringList{ui::kFormNotRead});
        QCOMPARE(judgeTables(), before);
    }

    // ================================================================ another super user's change

    void categoryChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("button");
        // A venue added, taken up by its unit, with a form held there.
        QTest::newRow("venue added, then modify") << "venue" << "模型类别修改_按钮11";
        // The venue rows check that deleting the category would not also remove the other user's
        // venue. The rename and delete rows cover the category row itself.
        QTest::newRow("venue added, then delete") << "venue" << "模型类别删除_按钮10";
        QTest::newRow("renamed, then modify") << "name" << "模型类别修改_按钮11";
        QTest::newRow("deleted, then modify") << "deleted" << "模型类别修改_按钮11";
    }
    void categoryChangedMeanwhile()
    {
        QFETCH(QString, change);
        QFETCH(QString, button);
        seedCategories();
        openItemPage();
        chooseCategory(QStringLiteral("AB"));
        if (change == QStringLiteral("venue")) {
            // The other user adds venue 二中 for AB, marks it taken up, and adds a registration
            // under it.
            byOther(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values ('AB', '二中', 'N')"));
            byOther(QStringLiteral("update zvk_mxjsdw set sfcy='Y', jsgg='二中欢迎' where mxlb='AB' and dddw='二中'"));
            byOther(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, dddw) values ('u2', 'AB', '实验小学', '二中')"));
        } else if (change == QStringLiteral("name")) {
            byOther(QStringLiteral("update zvk_mxlb set lbmc='航模新名' where lbdm='AB'"));
        } else {
            // The venue rows go first, then the category itself.
            byOther(QStringLiteral("delete from zvk_mxjsdw where mxlb='AB'"));
            byOther(QStringLiteral("delete from zvk_mxlb where lbdm='AB'"));
        }
        // Taken after the other user's change, so it is the state the refused save must leave
        // alone.
        const QStringList stored = categoryTables();

        // A new maximum is typed before saving. After the refusal it must be replaced by the
        // stored 4.
        named<QLineEdit>(itemPage(), "最大选择项目_编辑框4")->setText(QStringLiteral("9"));
        ui::DialogScript script;
        clickOnItemPage(button.toUtf8().constData());
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(categoryTables(), stored);

        // The page shows the category as it is now.
        const int row = listRow(categoryList(), 0, QStringLiteral("AB"));
        if (change == QStringLiteral("deleted")) {
            QCOMPARE(row, -1);
            QCOMPARE(categoryList()->selectedRow(), -1);
            return;
        }
        QCOMPARE(categoryList()->selectedRow(), row);
        QCOMPARE(named<QLineEdit>(itemPage(), "最大选择项目_编辑框4")->text(), QStringLiteral("4"));
        QCOMPARE(named<QLineEdit>(itemPage(), "编辑框6")->text(),
                 change == QStringLiteral("name") ? QStringLiteral("航模新名") : QStringLiteral("航空模型"));
        // The stored venues: the seeded 一中, plus 二中 in the venue case.
        QCOMPARE(venueList()->rowCount(), change == QStringLiteral("venue") ? 2 : 1);

        // Saved over what it shows now, the other user's venue stays.
        if (button == QStringLiteral("模型类别修改_按钮11")) {
            script.clear();
            named<QLineEdit>(itemPage(), "最大选择项目_编辑框4")->setText(QStringLiteral("9"));
            clickOnItemPage("模型类别修改_按钮11");
            QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
            QCOMPARE(rows(root_.get(), QStringLiteral("select count(*) from zvk_mxjsdw where mxlb='AB'")),
                     QStringList{change == QStringLiteral("venue") ? QStringLiteral("2") : QStringLiteral("1")});
        }
    }

    void itemChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("button");
        QTest::newRow("new formula, then modify") << "formula" << "项目修改_按钮10";
        QTest::newRow("new formula, then delete") << "formula" << "项目删除_按钮11";
        QTest::newRow("deleted, then modify") << "deleted" << "项目修改_按钮10";
    }
    void itemChangedMeanwhile()
    {
        QFETCH(QString, change);
        QFETCH(QString, button);
        seedCategories();
        seedItems();
        openItemPage();
        chooseCategory(QStringLiteral("AB"));
        chooseItem(QStringLiteral("A1"));
        // The other user gives A1 B2's formula and ranking, so a save from the stale editor would
        // put the old rules back.
        if (change == QStringLiteral("formula"))
            byOther(QStringLiteral("update zvk_mxxm set cjs=2, cjbt='一,二|和', cjgs='cj1+cj2', pmfs='cj11 ASC' "
                                   "where lbdm='AB' and mxxm='A1'"));
        else
            byOther(QStringLiteral("delete from zvk_mxxm where lbdm='AB' and mxxm='A1'"));
        const QStringList stored = itemTable();

        // A new name is typed before saving. After the refusal it must return to the stored 手掷.
        named<QLineEdit>(itemPage(), "编辑框30")->setText(QStringLiteral("手掷飞机"));
        ui::DialogScript script;
        // The confirmation lets a delete reach its check for changes made meanwhile.
        script.answerConfirm(true);
        clickOnItemPage(button.toUtf8().constData());
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(itemTable(), stored);

        if (change == QStringLiteral("deleted")) {
            QCOMPARE(listRow(itemList(), 2, QStringLiteral("A1")), -1);
            return;
        }
        // The editor shows the item as it is now; saved over that, the other
        // user's rules stay.
        QCOMPARE(named<QLineEdit>(itemPage(), "成绩公式_编辑框4")->text(), QStringLiteral("cj1+cj2"));
        QCOMPARE(named<QLineEdit>(itemPage(), "排名方式_编辑框7")->text(), QStringLiteral("cj11 ASC"));
        // The name typed before the refusal has been replaced by the stored name.
        QCOMPARE(named<QLineEdit>(itemPage(), "编辑框30")->text(), QStringLiteral("手掷"));
        if (button == QStringLiteral("项目修改_按钮10")) {
            script.clear();
            script.answerConfirm(true);
            named<QLineEdit>(itemPage(), "编辑框30")->setText(QStringLiteral("手掷飞机"));
            clickOnItemPage("项目修改_按钮10");
            QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
            // The new name is saved while the other user's formula and ranking remain.
            QCOMPARE(rows(root_.get(), QStringLiteral("select xmmc, cjgs, pmfs from zvk_mxxm where mxxm='A1'")),
                     QStringList{QStringLiteral("手掷飞机|cj1+cj2|cj11 ASC")});
        }
    }

    void hostUnitChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("button");
        // The unit's own page changed its telephone.
        QTest::newRow("telephone, then modify") << "update zvk_dddw set xxdh='999' where dwmc='甲校'" << "修改_按钮3";
        // Another super user linked it to another account.
        QTest::newRow("link, then modify") << "update zvk_dddw set user2='第二中学|ez2' where dwmc='甲校'" << "修改_按钮3";
        QTest::newRow("telephone, then delete") << "update zvk_dddw set xxdh='999' where dwmc='甲校'" << "删除_按钮4";
        QTest::newRow("deleted, then modify") << "delete from zvk_dddw where dwmc='甲校'" << "修改_按钮3";
    }
    void hostUnitChangedMeanwhile()
    {
        QFETCH(QString, change);
        QFETCH(QString, button);
        seedHostUnits();
        openUnitPage();
        chooseUnit(QStringLiteral("甲校"));
        // Applies the row's own statement as the other user. byOther fails the slot if it changed
        // no row.
        byOther(change);
        const QStringList stored = hostUnitTable();

        // Typed into the form before saving. After the refusal it must give way to the stored 甲路.
        named<QLineEdit>(unitPage(), "单位地址_编辑框3")->setText(QStringLiteral("新路"));
        ui::DialogScript script;
        script.answerConfirm(true);
        named<QPushButton>(unitPage(), button.toUtf8().constData())->click();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(hostUnitTable(), stored);

        // The form shows the unit as it is now.
        if (change.startsWith(QStringLiteral("delete"))) {
            QVERIFY(unitList()->findItems(QStringLiteral("甲校"), Qt::MatchExactly).isEmpty());
            QCOMPARE(named<QLineEdit>(unitPage(), "单位名称_编辑框1")->text(), QString());
            return;
        }
        QCOMPARE(named<QLineEdit>(unitPage(), "单位地址_编辑框3")->text(), QStringLiteral("甲路"));
        // Compares the form with the stored telephone: 999 after the telephone change, 111
        // otherwise.
        QCOMPARE(named<QLineEdit>(unitPage(), "学校电话_编辑框5")->text(),
                 rows(root_.get(), QStringLiteral("select xxdh from zvk_dddw where dwmc='甲校'")).value(0));
        // The link the page holds must be the one stored now. This catches the case where another
        // user relinked the unit to 第二中学|ez2.
        QCOMPARE(unitPage_->storedAccountLink(),
                 rows(root_.get(), QStringLiteral("select user2 from zvk_dddw where dwmc='甲校'")).value(0));
    }

    void judgeAssignmentsChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        // Another super user's execute for the same judge and category.
        QTest::newRow("assignment added") << "insert into zvk_cpzc (yhm, xm, zclb, zcdw, zcfw, qyf) "
                                             "values ('cp1', '王裁判', 'A', '庚校', '记录', 'Y')";
        QTest::newRow("assignment removed") << "delete from zvk_cpzc where yhm='cp1' and zcdw='乙校'";
        // An assignment at a venue the grid does not list goes with the execute as well.
        QTest::newRow("assignment at an unlisted venue") << "insert into zvk_cpzc (yhm, xm, zclb, zcdw, qyf) "
                                                            "values ('cp1', '王裁判', 'A', '丙校', 'Y')";
        // Changes only the judge's account row, which judgeTables also reads.
        QTest::newRow("the judge's telephone") << "update zvk_yhb set lxdh='800' where yhm='cp1'";
        QTest::newRow("the judge's account deleted") << "delete from zvk_yhb where yhm='cp1'";
    }
    void judgeAssignmentsChangedMeanwhile()
    {
        QFETCH(QString, change);
        seedJudge();
        openJudgeDialog();
        chooseJudgeCategory(QStringLiteral("A"));
        byOther(change);
        const QStringList stored = judgeTables();

        // Changes 甲校's entry in the grid, so the execute has something to save.
        const int row = judgeRowOf(QStringLiteral("甲校"));
        judgeGrid()->setCellText(row, 2, QStringLiteral("裁判长"));
        ui::DialogScript script;
        executeJudgeDialog();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(judgeTables(), stored);

        // The dialog shows what is stored now; executed over that, the other
        // user's change stays.
        QCOMPARE(judgeGrid()->cellText(judgeRowOf(QStringLiteral("甲校")), 2), QStringLiteral("总裁判"));
        // Only the "assignment added" row matches this prefix; the unlisted-venue insert has no
        // zcfw column. After the reload 庚校 shows as checked, and executing again keeps it, leaving
        // three assignments: 甲校, 乙校 and 庚校.
        if (change.startsWith(QStringLiteral("insert into zvk_cpzc (yhm, xm, zclb, zcdw, zcfw"))) {
            QVERIFY(judgeGrid()->isChecked(judgeRowOf(QStringLiteral("庚校")), 0));
            script.clear();
            executeJudgeDialog();
            QCOMPARE(script.messages(), QStringList{QStringLiteral("执行成功！")});
            QCOMPARE(rows(root_.get(), QStringLiteral("select zcdw from zvk_cpzc where yhm='cp1' order by zcdw")).size(), 3);
        }
    }
};

QTEST_MAIN(StaleSavesTest)
#include "stale_saves_test.moc"
