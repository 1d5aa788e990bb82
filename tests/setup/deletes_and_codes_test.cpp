// Deleting a category or an item that registrations still name is refused,
// saying what holds it, so that a category or item made later under the same
// code cannot take last season's rows over; judges' assignments go with a
// deleted category. Codes are stored without surrounding blanks, and one
// stored with them can still be corrected.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/HostUnitsPage.h"
#include "setup/ItemManagementPage.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"
#include "setup/SetupPageDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

using namespace setuptest;

namespace {
// One zvk_xsbm row for user u1 naming category AB and item A1. The data rows below rewrite its
// quoted codes with QString::replace, so one literal can also point at another item or another
// category.
const QString kEntry = QStringLiteral(
    "insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, xsxm, xb) values ('u1', 'AB', '0001', 'A1', '选手甲', '男')");
// A zvk_cjb row for the same user, category AB and item A1, with cj1 7 and cj2 9. registrationRows
// reads both scores back, so a delete that changed or removed them would show in the comparison.
const QString kScore = QStringLiteral(
    "insert into zvk_cjb (yhm, sfzh, lbdm, mxxm, xsxm, cj1, cj2) values ('u1', '0001', 'AB', 'A1', '选手甲', 7, 9)");
// A zvk_bmxxb row for u1 that names category AB but no item. It is used only against the category
// delete.
const QString kForm = QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, dddw) values ('u1', 'AB', '实验小学', '一中')");
}  // namespace

// Each test starts from tables reset in init, with host units, a logged-in super account and a
// freshly built ItemManagementPage. root_ reads and writes the database directly, beside the page,
// to seed rows and to check what the page left.
class DeletesAndCodesTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr root_;
    std::unique_ptr<setup::ItemManagementPage> page_;

    // The named helper searches this widget's children by object name, so every accessor below
    // finds the widget of the page_ that the current init built.
    QWidget* page() { return page_.get(); }
    ui::ReportList* categoryList() { return named<ui::ReportList>(page(), "模型类别_超级列表框1"); }
    ui::ReportList* itemList() { return named<ui::ReportList>(page(), "类别项目_超级列表框2"); }
    // The same code box is used both to add a category and to modify the one selected, which is
    // why the tests type into it in both cases.
    QLineEdit* codeBox() { return named<QLineEdit>(page(), "编辑框5"); }
    // The button is looked up by object name on each call, so the click reaches the current page
    // even after init has replaced page_.
    void click(const char* button) { named<QPushButton>(page(), button)->click(); }

    // Runs the statement as root and fails the test with the server's message followed by the
    // statement, so the failing seed can be seen in the log.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        const db::SqlStatus st = root_->exec(sql, values);
        QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
    }
    // Adds an enabled category under the given code, plus one zvk_mxjsdw row under the same code.
    // The category-delete test counts that second row, which must go or stay together with the
    // category.
    void seedCategory(const QString& code)
    {
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) "
                            "values (?, '航空模型', 'Y', '2026-03-01', '2026-04-30', 4, 'N', '2026-01-02')"),
             {code});
        exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values (?, '一中', 'Y')"), {code});
    }
    // Only the category and item codes vary between calls. Every other column is fixed, including
    // formula cj1, one score, one round and the ratios 10, 30 and 60.
    void seedItem(const QString& category, const QString& code)
    {
        exec(QStringLiteral("insert into zvk_mxxm (lbdm, lbmc, mxxm, xmmc, xmdyzb, cjs, lc, lrfs, cjbt, cjgs, pmfs, "
                            "jjbl1, jjbl2, jjbl3, sftt) values (?, '航空模型', ?, '手掷', 7, 1, 1, 1, '成绩|总分', 'cj1', "
                            "'cj11 DESC', 10, 30, 60, 'N')"),
             {category, code});
    }
    // The lists show only what load read, so every seed must come before this call.
    void reload() { page_->load(); }
    // Category codes are in column 0 of the category list; item codes are in column 2 of the item
    // list, as the later itemList()->text(0, 2) checks show.
    void chooseCategory(const QString& code) { chooseRow(categoryList(), 0, code); }
    void chooseItem(const QString& code) { chooseRow(itemList(), 2, code); }
    // Joins the three tables that can hold a category or item, each read in a fixed order. A
    // snapshot taken before a delete equals one taken after only if no row was added, removed or
    // changed.
    QStringList registrationRows()
    {
        return rows(root_.get(), QStringLiteral("select yhm, mxlb from zvk_bmxxb order by yhm, mxlb")) +
               rows(root_.get(), QStringLiteral("select yhm, lbdm, mxxm from zvk_xsbm order by yhm, lbdm, mxxm")) +
               rows(root_.get(), QStringLiteral("select yhm, lbdm, mxxm, cj1, cj2 from zvk_cjb order by yhm, lbdm, mxxm"));
    }

private slots:
    // The database is created once for the whole run. The page uses the login connection, while
    // root_ is a separate connection used for seeding and checking.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        root_ = testdb::rootConnection(config_.databaseName);
    }
    // Runs before every test function and every data row: the tables are emptied, host units and a
    // super account are added, and the session is set before the page is built.
    void init()
    {
        testdb::resetTables(config_);
        addHostUnits(root_.get());
        testdb::addAccount(root_.get(), QStringLiteral("admin"), QStringLiteral("pw-0"), db::UserRole::Super, true);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        page_ = std::make_unique<setup::ItemManagementPage>();
    }
    // Destroys the page after each test, so no page outlives the tables that the next init resets.
    void cleanup() { page_.reset(); }

    // ================================================================ deletes

    void itemDeleteRefusedWhileRegistrationsNameIt_data()
    {
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QString>("message");
        // A refusal names every kind of row that holds the item in one message. With both kinds
        // present, entries come before score records.
        QTest::newRow("entries") << QStringList{kEntry} << QStringLiteral("该项目已有参赛选手，不能删除！");
        QTest::newRow("score records") << QStringList{kScore} << QStringLiteral("该项目已有成绩记录，不能删除！");
        QTest::newRow("both") << QStringList{kEntry, kScore} << QStringLiteral("该项目已有参赛选手、成绩记录，不能删除！");
        // Rows of another item, or of the same item code in another category, do not hold it.
        QTest::newRow("another item's entry")
            << QStringList{QString(kEntry).replace(QStringLiteral("'A1'"), QStringLiteral("'B2'"))}
            << QStringLiteral("删除成功！");
        // kScore moved to category EF keeps item code A1, so the hold check must match the
        // category as well as the item code for this delete to succeed.
        QTest::newRow("the same code in another category")
            << QStringList{QString(kScore).replace(QStringLiteral("'AB'"), QStringLiteral("'EF'"))}
            << QStringLiteral("删除成功！");
    }
    // Seeds AB/A1 plus the row's data, confirms the delete, then checks the single message, the
    // item count in both the table and the list, and that the registration rows are untouched in
    // every case.
    void itemDeleteRefusedWhileRegistrationsNameIt()
    {
        QFETCH(QStringList, data);
        QFETCH(QString, message);
        seedCategory(QStringLiteral("AB"));
        seedItem(QStringLiteral("AB"), QStringLiteral("A1"));
        for (const QString& sql : data)
            exec(sql);
        // The snapshot is taken before the delete, so the final comparison covers both refused and
        // allowed deletes.
        const QStringList registrations = registrationRows();
        reload();
        chooseCategory(QStringLiteral("AB"));
        chooseItem(QStringLiteral("A1"));
        ui::DialogScript script;
        // Answering yes to the confirmation means any refusal comes from the registration check
        // and not from the question.
        script.answerConfirm(true);
        click("项目删除_按钮11");
        QCOMPARE(script.messages(), QStringList{message});
        // Success is told apart only by its exact text. The item success message ends in a
        // full-width mark, while the category success message uses an ASCII one.
        const bool deleted = message == QStringLiteral("删除成功！");
        QCOMPARE(rows(root_.get(), QStringLiteral("select count(*) from zvk_mxxm")),
                 QStringList{deleted ? QStringLiteral("0") : QStringLiteral("1")});
        // The item list is refreshed after the delete: it shows 0 rows when the item went and 1
        // when it stayed.
        QCOMPARE(itemList()->rowCount(), deleted ? 0 : 1);
        QCOMPARE(registrationRows(), registrations);
    }

    void categoryDeleteRefusedWhileRegistrationsNameIt_data()
    {
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QString>("message");
        // Entries and score records of items deleted before they were refused.
        QTest::newRow("form") << QStringList{kForm} << QStringLiteral("该模型类别已有报名表，不能删除！");
        // No item is seeded in this test, so kEntry and kScore name an item A1 that does not
        // exist. They still hold category AB.
        QTest::newRow("entry") << QStringList{kEntry} << QStringLiteral("该模型类别已有参赛选手，不能删除！");
        QTest::newRow("score record") << QStringList{kScore} << QStringLiteral("该模型类别已有成绩记录，不能删除！");
        // All three kinds are named in one message, in the order form, entry, score record.
        QTest::newRow("all three") << QStringList{kForm, kEntry, kScore}
                                   << QStringLiteral("该模型类别已有报名表、参赛选手、成绩记录，不能删除！");
        // Fee settings and payments do not hold it, and stay.
        QTest::newRow("fee setting and payment")
            << QStringList{QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfje) values ('AB', 1, '20.00')"),
                           QStringLiteral("insert into zvk_hyjfmx (hyh, jflb, jfje) values ('1', 'AB', '20.00')")}
            << QStringLiteral("删除成功!");
        // Judges' assignments go with it.
        QTest::newRow("judge assignment")
            << QStringList{QStringLiteral("insert into zvk_cpzc (yhm, zclb, zcdw) values ('cp1', 'AB', '一中'), "
                                          "('cp1', 'EF', '一中')")}
            << QStringLiteral("删除成功!");
    }
    // Unlike the item delete, no confirmation answer is scripted here. The checks cover the
    // message, zvk_mxlb and zvk_mxjsdw going or staying together, untouched registrations and
    // fees, and judge assignments.
    void categoryDeleteRefusedWhileRegistrationsNameIt()
    {
        QFETCH(QStringList, data);
        QFETCH(QString, message);
        seedCategory(QStringLiteral("AB"));
        for (const QString& sql : data)
            exec(sql);
        const QStringList registrations = registrationRows();
        // Fee settings and payments are snapshotted separately. Even when the delete succeeds they
        // must be unchanged, so they are not removed along with the category.
        const QStringList fees = rows(root_.get(), QStringLiteral("select sflb from zvk_hyxmsf")) +
                                 rows(root_.get(), QStringLiteral("select jflb from zvk_hyjfmx"));
        reload();
        chooseCategory(QStringLiteral("AB"));
        ui::DialogScript script;
        click("模型类别删除_按钮10");
        QCOMPARE(script.messages(), QStringList{message});
        const bool deleted = message == QStringLiteral("删除成功!");
        QCOMPARE(rows(root_.get(), QStringLiteral("select count(*) from zvk_mxlb")),
                 QStringList{deleted ? QStringLiteral("0") : QStringLiteral("1")});
        // zvk_mxjsdw follows zvk_mxlb: both counts are 0 after a delete and 1 after a refusal.
        QCOMPARE(rows(root_.get(), QStringLiteral("select count(*) from zvk_mxjsdw")),
                 QStringList{deleted ? QStringLiteral("0") : QStringLiteral("1")});
        QCOMPARE(registrationRows(), registrations);
        QCOMPARE(rows(root_.get(), QStringLiteral("select sflb from zvk_hyxmsf")) +
                     rows(root_.get(), QStringLiteral("select jflb from zvk_hyjfmx")),
                 fees);
        // Only the judge-assignment row's statement mentions zvk_cpzc. For that row, the AB
        // assignment goes with the category and the EF one stays; every other row has no
        // assignments at all.
        QCOMPARE(rows(root_.get(), QStringLiteral("select zclb from zvk_cpzc")),
                 data.first().contains(QStringLiteral("zvk_cpzc")) ? QStringList{QStringLiteral("EF")} : QStringList{});
        QCOMPARE(categoryList()->rowCount(), deleted ? 0 : 1);
    }

    // Last season's item with an entry and two scores: neither the item nor
    // its category goes, so a new category and item under the same codes
    // cannot take them over.
    void lastSeasonsRowsHoldTheirItemAndCategory()
    {
        // The form, entry and score all name AB/A1, so the item is held by the entry and score,
        // and the category by all three.
        seedCategory(QStringLiteral("AB"));
        seedItem(QStringLiteral("AB"), QStringLiteral("A1"));
        exec(kForm);
        exec(kEntry);
        exec(kScore);
        const QStringList registrations = registrationRows();
        reload();
        chooseCategory(QStringLiteral("AB"));
        chooseItem(QStringLiteral("A1"));
        ui::DialogScript script;
        script.answerConfirm(true);
        // The item delete is tried first. Because it is refused, the category delete then finds an
        // item still under it.
        click("项目删除_按钮11");
        click("模型类别删除_按钮10");
        // Exactly two messages: the category refusal reports the remaining item, which is checked
        // before its registrations.
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("该项目已有参赛选手、成绩记录，不能删除！"),
                                                 QStringLiteral("请先删除该模型类别下的子项目,才可删除本类别!")}));
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm, mxxm from zvk_mxxm")), QStringList{"AB|A1"});
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm from zvk_mxlb")), QStringList{"AB"});
        QCOMPARE(registrationRows(), registrations);
    }

    // ================================================================ codes

    void codesAreStoredWithoutSurroundingBlanks()
    {
        // Starts from an empty category list and emits by hand the signal the list sends on a
        // right-click, before typing the new category.
        reload();
        ui::DialogScript script;
        emit categoryList()->customContextMenuRequested(QPoint());
        // A leading blank and a small letter: the stored code is [B], so the page both trims and
        // upper-cases the typed code.
        testui::typeText(codeBox(), QStringLiteral(" b"));
        testui::typeText(named<QLineEdit>(page(), "编辑框6"), QStringLiteral("车辆模型"));
        named<QLineEdit>(page(), "最大选择项目_编辑框4")->setText(QStringLiteral("3"));
        chooseVenues(page(), {{QStringLiteral("一中"), false}});
        click("模型类别增加_按钮8");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加成功!")});
        // Wrapping the code in brackets with concat makes any stored blank visible in the compared
        // text.
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', lbdm, ']') from zvk_mxlb")), QStringList{"[B]"});
        // The zvk_mxjsdw row gets the same trimmed, upper-cased code as zvk_mxlb.
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', mxlb, ']') from zvk_mxjsdw")), QStringList{"[B]"});

        // Typed again with a blank, it is the same code.
        emit categoryList()->customContextMenuRequested(QPoint());
        // "B " trims to B, which already exists, so the second add is refused as a duplicate code.
        testui::typeText(codeBox(), QStringLiteral("B "));
        testui::typeText(named<QLineEdit>(page(), "编辑框6"), QStringLiteral("又一个"));
        chooseVenues(page(), {{QStringLiteral("一中"), false}});
        click("模型类别增加_按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("当前类别代码已存在,不可重名!"));

        // Reload so the new category B is in the list before it is chosen.
        reload();
        chooseCategory(QStringLiteral("B"));
        // Item code " a1 " is stored and listed as A1, so item codes are trimmed and upper-cased
        // as category codes are.
        testui::typeText(named<QLineEdit>(page(), "编辑框29"), QStringLiteral(" a1 "));
        testui::typeText(named<QLineEdit>(page(), "编辑框30"), QStringLiteral("手掷"));
        named<QCheckBox>(page(), "选择框3")->click();
        named<QLineEdit>(page(), "成绩数_编辑框1")->setText(QStringLiteral("1"));
        named<QLineEdit>(page(), "轮次_编辑框1")->setText(QStringLiteral("1"));
        named<QComboBox>(page(), "录入方式_组合框4")->setCurrentIndex(0);
        named<QLineEdit>(page(), "成绩标题_编辑框3")->setText(QStringLiteral("成绩|总分"));
        named<QLineEdit>(page(), "成绩公式_编辑框4")->setText(QStringLiteral("cj1"));
        named<QLineEdit>(page(), "奖级比例1_编辑框8")->setText(QStringLiteral("10"));
        named<QLineEdit>(page(), "奖级比例2_编辑框9")->setText(QStringLiteral("30"));
        named<QLineEdit>(page(), "奖级比例3_编辑框10")->setText(QStringLiteral("60"));
        click("项目增加_按钮8");
        // The item add reports success with a full-width mark, unlike the category add.
        QCOMPARE(script.lastMessage(), QStringLiteral("添加成功！"));
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', mxxm, ']') from zvk_mxxm")), QStringList{"[A1]"});
        QCOMPARE(itemList()->text(0, 2), QStringLiteral("A1"));
    }

    // stored is written straight to the table, blanks included, without going through the page;
    // typed is put in the code box before the modify click.
    void categoryCodeStoredWithABlankCanBeCorrected_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("codes");  // the stored codes afterwards, bracketed
        const QString done = QStringLiteral("修改成功！");
        const QString taken = QStringLiteral("当前类别代码已存在,不可重名!");
        // Typed B, b and "B " all become B, and a stored "B " or " B" is rewritten to B; in each
        // case the result reads [B][C].
        QTest::newRow("trailing blank dropped") << "B " << "B" << done << "[B][C]";
        QTest::newRow("small letter") << "B " << "b" << done << "[B][C]";
        QTest::newRow("retyped with the blank") << "B " << "B " << done << "[B][C]";
        QTest::newRow("leading blank dropped") << " B" << "b" << done << "[B][C]";
        // "c " becomes C, the other seeded category's code, so the change is refused and the
        // stored "B " keeps its blank.
        QTest::newRow("another category's code") << "B " << "c " << taken << "[B ][C]";
    }
    void categoryCodeStoredWithABlankCanBeCorrected()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, codes);
        seedCategory(stored);
        seedCategory(QStringLiteral("C"));
        reload();
        // The category is chosen by its exact stored text, blanks included.
        chooseCategory(stored);
        codeBox()->setText(typed);
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{message});
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', lbdm, ']') from zvk_mxlb order by lbdm")).join(QString()),
                 codes);
        // Venue rows are checked only after a success: both categories' zvk_mxjsdw rows then carry
        // trimmed codes.
        if (message == QStringLiteral("修改成功！")) {
            QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', mxlb, ']') from zvk_mxjsdw order by mxlb")),
                     (QStringList{"[B]", "[C]"}));
        }
    }

    // A code the server takes as the same names the same rows: one in use
    // can be corrected, and its items stay listed under it.
    void codeInUseCorrectedToTheSameCode()
    {
        // Category "B " with item A1 under it, both written directly.
        seedCategory(QStringLiteral("B "));
        seedItem(QStringLiteral("B "), QStringLiteral("A1"));
        reload();
        chooseCategory(QStringLiteral("B "));
        codeBox()->setText(QStringLiteral("B"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', lbdm, ']') from zvk_mxlb")), QStringList{"[B]"});
        reload();
        // After the correction the category is chosen by its trimmed code, and item A1 is still
        // listed under it.
        chooseCategory(QStringLiteral("B"));
        QCOMPARE(itemList()->rowCount(), 1);
        QCOMPARE(itemList()->text(0, 2), QStringLiteral("A1"));
    }

    // Builds a HostUnitsPage on its own, apart from page_, to check that unit names are trimmed as
    // codes are.
    void hostUnitNameStoredWithoutSurroundingBlanks()
    {
        setup::HostUnitsPage units;
        // One region row, so index 0 of the region combo has a region to choose.
        exec(QStringLiteral("insert into zvk_qyb (qymc) values ('市区')"));
        units.load();
        named<QLineEdit>(&units, "单位名称_编辑框1")->setText(QStringLiteral(" 新校 "));
        named<QLineEdit>(&units, "单位地址_编辑框3")->setText(QStringLiteral("路"));
        named<QComboBox>(&units, "区域_组合框1")->setCurrentIndex(0);
        for (const char* box : {"学校负责_编辑框4", "学校电话_编辑框5", "竞赛负责_编辑框6", "竞赛电话_编辑框7"})
            named<QLineEdit>(&units, box)->setText(QStringLiteral("1"));
        ui::DialogScript script;
        named<QPushButton>(&units, "添加_按钮2")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加定点单位成功")});
        // like '%…%' finds the row whether or not blanks were stored; the brackets then show that
        // none were.
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', dwmc, ']') from zvk_dddw where dwmc like '%新校%'")),
                 QStringList{"[新校]"});
        // Typed again with blanks, it is the same name.
        named<QLineEdit>(&units, "单位名称_编辑框1")->setText(QStringLiteral("新校  "));
        // Trailing blanks only: the name trims to the stored one, so the add is refused as a
        // duplicate name.
        named<QPushButton>(&units, "添加_按钮2")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("当前定点单位名称已存在，请重新输入。"));
    }
};

QTEST_MAIN(DeletesAndCodesTest)
#include "deletes_and_codes_test.moc"
