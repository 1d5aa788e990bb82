// The item half of the item management page: the item list, the editor with
// its check boxes and tips, and adding, changing and deleting items.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/ItemManagementPage.h"
#include "rules/ScoreRuleTexts.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"
#include "setup/SetupPageDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QtTest>
#include <memory>

using namespace setuptest;
using setup::ItemEditorState;
using setup::ItemManagementPage;

// Drives the item half of ItemManagementPage through its widgets and checks each outcome twice: on
// screen, and in zvk_mxxm read through a separate root connection.
class ItemEditorTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // Root connection used to seed rows and to read stored items back without going through the
    // page.
    db::ConnectionPtr root_;
    // Rebuilt in every init and destroyed in cleanup, so no test sees editor state left behind by
    // another.
    std::unique_ptr<ItemManagementPage> page_;

    QWidget* page() { return page_.get(); }
    QLineEdit* edit(const char* name) { return named<QLineEdit>(page(), name); }
    QCheckBox* box(const char* name) { return named<QCheckBox>(page(), name); }
    QComboBox* combo(const char* name) { return named<QComboBox>(page(), name); }
    // The item list. As the checks below read it, column 0 is a running number, 2 the item code, 3
    // the name, 9 the formula and 10 the ranking.
    ui::ReportList* items() { return named<ui::ReportList>(page(), "类别项目_超级列表框2"); }
    // The category list, matched on the code in its column 0.
    ui::ReportList* categories() { return named<ui::ReportList>(page(), "模型类别_超级列表框1"); }
    void click(const char* button) { named<QPushButton>(page(), button)->click(); }

    // Selects the category row whose first column equals code. That selection decides which
    // category an add files the item under (see duplicateCode), and without one an add is refused
    // (see addNeedsACategory).
    void selectCategory(const QString& code)
    {
        for (int i = 0; i < categories()->rowCount(); ++i)
            if (categories()->text(i, 0) == code) {
                categories()->selectRow(i);
                return;
            }
        QFAIL("category not listed");
    }
    // Selects the item by the code in column 2. This loads the item into the editor and switches
    // the editor to change mode (see loadingAnItem).
    void selectItem(const QString& code)
    {
        for (int i = 0; i < items()->rowCount(); ++i)
            if (items()->text(i, 2) == code) {
                items()->selectRow(i);
                return;
            }
        QFAIL("item not listed");
    }
    // A complete, valid item typed into the editor.
    void fillItem(const QString& code, const QString& name)
    {
        // Code and name are typed through typeText; the remaining boxes are set directly.
        testui::typeText(edit("编辑框29"), code);
        testui::typeText(edit("编辑框30"), name);
        // 选择框3 carries group bit 1 (see groupBoxesAddAndRemoveBits). It is clicked only when
        // unticked, since clicking a ticked box would clear the item's only group.
        if (!box("选择框3")->isChecked())
            box("选择框3")->click();
        // Two scores in one round: 1 divides 2, as the rounds rule in rulesRefused requires.
        edit("成绩数_编辑框1")->setText("2");
        edit("轮次_编辑框1")->setText("1");
        combo("录入方式_组合框4")->setCurrentIndex(0);
        // Two score titles, then one composite title after the bar, matching the single expression
        // of the formula below.
        edit("成绩标题_编辑框3")->setText("成绩1,成绩2|总分");
        edit("成绩公式_编辑框4")->setText("cj1+cj2");
        // Ranking may only name composite columns, cj11 and up. A raw score such as cj1 is refused
        // (see formulaOrRankingRefused).
        edit("排名方式_编辑框7")->setText("cj11 DESC");
        // The three ratios 10, 30 and 60 each lie within the allowed 0 to 100.
        edit("奖级比例1_编辑框8")->setText("10");
        edit("奖级比例2_编辑框9")->setText("30");
        edit("奖级比例3_编辑框10")->setText("60");
    }
    // Reads all 30 stored columns of one item. Each row arrives as its fields joined with '|', so
    // an empty field shows as two adjacent bars.
    QStringList storedItem(const QString& category, const QString& code)
    {
        return rows(root_.get(),
                    QStringLiteral("select lbdm, lbmc, mxxm, xmmc, xmpl, plqz, plqzts, tzbz, tzqz, tzqzts, xmdyzb, bz, "
                                   "cjs, lc, lrfs, cjbt, cjgs, pmfs, pmfs1, pmfs2, jjbl1, jjbl2, jjbl3, sftt, hhtt, "
                                   "boytt, girltt, ljxzxm, user1, user2 from zvk_mxxm where lbdm=? and mxxm=?"),
                    {category, code});
    }
    // Inserts a complete item directly. The values the tests rely on are: frequency flags Y/Y with
    // prompt 请填频率; teammates Y but not required; 4 scores in 2 rounds; ranking modes 2 and 3; a
    // team event with sizes 0/2/1; ljxzxm Y; user1 N. groupSet goes to xmdyzb and entryMode to
    // lrfs.
    void seedItem(const QString& category, const QString& code, int groupSet, int entryMode = 1)
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxxm (lbdm, lbmc, mxxm, xmmc, xmpl, plqz, plqzts, tzbz, tzqz, "
                                           "tzqzts, xmdyzb, bz, cjs, lc, lrfs, cjbt, cjgs, pmfs, pmfs1, pmfs2, jjbl1, "
                                           "jjbl2, jjbl3, sftt, hhtt, boytt, girltt, ljxzxm, user1) values (?, '航空模型', "
                                           "?, '手掷', 'Y', 'Y', '请填频率', 'Y', 'N', '', ?, '规则', 4, 2, ?, "
                                           "'a,b,c,d|s,t', 'cj1+cj2|cj3+cj4', 'cj11 DESC,cj12', 2, 3, 10, 30, 60, "
                                           "'Y', 0, 2, 1, 'Y', 'N')"),
                            {category, code, groupSet, entryMode})
                    .ok);
    }

private slots:
    void initTestCase()
    {
        // Created once for the whole run; init empties the tables before each test.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        root_ = testdb::rootConnection(config_.databaseName);
    }
    void init()
    {
        // Empties the tables so that rows written by one test never reach the next.
        testdb::resetTables(config_);
        addHostUnits(root_.get());
        // Two enabled categories, so duplicateCode can show that an item code is unique only
        // within its category.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, zdxzxm) values "
                                           "('AB','航空模型','Y',3), ('EF','航海模型','Y',3)"))
                    .ok);
        // Every test starts as a super user; onlySuperUsersWrite changes the role later, after the
        // page has loaded.
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        page_ = std::make_unique<ItemManagementPage>();
        page_->load();
        // With AB selected, every add files its item under AB unless a test selects another
        // category.
        selectCategory(QStringLiteral("AB"));
    }
    void cleanup() { page_.reset(); }

    void addStoresTheItemAsTyped()
    {
        // Lower-case a1 is expected back as A1, both in the stored row and in the list.
        fillItem(QStringLiteral("a1"), QStringLiteral("弹射模型"));
        // 选择框4 adds group bit 2 to the bit 1 of 选择框3, giving the stored set 1+2 = 3.
        box("选择框4")->click();
        // 选择框1 turns frequency on, which enables 选择框20. Ticking 选择框20 in turn enables the prompt
        // box 编辑框107.
        box("选择框1")->click();
        box("选择框20")->click();
        testui::typeText(edit("编辑框107"), QStringLiteral("请填写频率"));
        // Teammates are on but not required, so the teammates prompt stays empty in the stored
        // row.
        box("选择框2")->click();
        box("选择框12")->click();
        box("选择框17")->click();
        // Ticking the team event 选择框8 puts 0 in all three size boxes. Men and women are then set
        // to 2 and 1, while the total stays 0 and is stored as hhtt.
        box("选择框8")->click();
        edit("男团体_编辑框2")->setText("2");
        edit("女团体_编辑框3")->setText("1");
        edit("轮次_编辑框1")->setText("2");
        // Combo index 2 is stored as entry mode 3. The two ranking combos likewise store index+1,
        // giving 2 and 3.
        combo("录入方式_组合框4")->setCurrentIndex(2);
        combo("排名方式1_组合框")->setCurrentIndex(1);
        combo("排名方式2_组合框")->setCurrentIndex(2);
        edit("成绩标题_编辑框3")->setText("成绩1,成绩2|差,半");
        // The bar inside the formula splits it into two expressions, matching the two composite
        // titles 差 and 半.
        const QString formula = QStringLiteral("ABS(cj1 - cj2) | Round(CJ1/2, 1)");
        edit("成绩公式_编辑框4")->setText(formula);
        // A mixed-case ranking is stored exactly as typed.
        edit("排名方式_编辑框7")->setText("cj12 desc, CJ11");
        // 12.5 shows that a ratio may carry decimals.
        edit("奖级比例1_编辑框8")->setText("12.5");
        named<QPlainTextEdit>(page(), "竞赛规则_编辑框11")->setPlainText(QStringLiteral("第一条\n第二条"));

        // Collects the messages and questions the page raises from here on, in place of real
        // dialogs.
        ui::DialogScript script;
        click("项目增加_按钮8");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加成功！")});
        // The expected row traced field by field: groups 3, frequency Y and required Y with its
        // prompt, teammates Y and not required, rules text with its newline, 2 scores, 2 rounds,
        // entry mode 3, titles and formula as typed, ranking modes 2 and 3, ratios 12.5/30/60,
        // team Y with total 0, men 2, women 1, ljxzxm Y, user1 Y, user2 empty.
        QCOMPARE(storedItem("AB", "A1"),
                 QStringList{QStringLiteral("AB|航空模型|A1|弹射模型|Y|Y|请填写频率|Y|N||3|第一条\n第二条|2|2|3|"
                                            "成绩1,成绩2|差,半|") +
                             formula + QStringLiteral("|cj12 desc, CJ11|2|3|12.5|30|60|Y|0|2|1|Y|Y|")});
        // The new item is the only row, with running number 1.
        QCOMPARE(items()->rowCount(), 1);
        QCOMPARE(items()->rowTexts(0), (QStringList{"1", "AB", "A1", "弹射模型", "Y", "Y", "3", "2", "成绩1,成绩2|差,半",
                                                    formula, "cj12 desc, CJ11", "12.5", "30", "60"}));

        // Ready for the next item of the series: rounds, modes and the male
        // and female team sizes stay; everything else is emptied.
        QVERIFY(named<QPushButton>(page(), "项目增加_按钮8")->isEnabled());
        // After an add the editor stays in add mode, with the code box editable and empty for the
        // next code.
        QVERIFY(!edit("编辑框29")->isReadOnly());
        QVERIFY(edit("编辑框29")->text().isEmpty());
        QVERIFY(edit("成绩公式_编辑框4")->text().isEmpty());
        QVERIFY(named<QPlainTextEdit>(page(), "竞赛规则_编辑框11")->toPlainText().isEmpty());
        QCOMPARE(edit("轮次_编辑框1")->text(), QStringLiteral("2"));
        QCOMPARE(combo("录入方式_组合框4")->currentIndex(), 2);
        QCOMPARE(combo("排名方式1_组合框")->currentIndex(), 1);
        QCOMPARE(combo("排名方式2_组合框")->currentIndex(), 2);
        QCOMPARE(edit("男团体_编辑框2")->text(), QStringLiteral("2"));
        QCOMPARE(edit("女团体_编辑框3")->text(), QStringLiteral("1"));
        QVERIFY(edit("团体人数_编辑框1")->text().isEmpty());
        for (const char* name : {"选择框1", "选择框2", "选择框3", "选择框4", "选择框8", "选择框12", "选择框17",
                                 "选择框20", "选择框21"})
            QVERIFY2(!box(name)->isChecked(), name);
        // With frequency unticked, the required box and its prompt are disabled again.
        QVERIFY(!box("选择框20")->isEnabled());
        QVERIFY(!edit("编辑框107")->isEnabled());
        // The editor state mirrors the emptied boxes: no groups, and both flags back to N.
        const ItemEditorState& state = page_->itemEditorState();
        QCOMPARE(state.groupSet, 0);
        QCOMPARE(state.teamEvent, QStringLiteral("N"));
        QCOMPARE(state.hasFrequency, QStringLiteral("N"));

        // The emptied mixed-team box of an item that is no team event is 0.
        fillItem(QStringLiteral("a2"), QStringLiteral("手掷模型"));
        click("项目增加_按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("添加成功！"));
        QCOMPARE(rows(root_.get(), QStringLiteral("select sftt, hhtt, boytt, girltt, lc from zvk_mxxm where mxxm='A2'")),
                 QStringList{"N|0|2|1|1"});
        // The second item gets running number 2.
        QCOMPARE(items()->text(1, 0), QStringLiteral("2"));
    }

    // Each row pairs one bad formula or ranking with a valid value for the other, plus the box
    // that the refusal's second line must name.
    void formulaOrRankingRefused_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("ranking");
        QTest::addColumn<QString>("box");  // named on the refusal's second line
        QTest::newRow("assignment in formula") << "0,pm=1" << "cj11 DESC" << "成绩公式";
        QTest::newRow("sub-select in formula") << "(select max(cj1) from zvk_cjb)" << "cj11 DESC" << "成绩公式";
        QTest::newRow("second statement") << "cj1;delete from zvk_mxxm" << "cj11 DESC" << "成绩公式";
        QTest::newRow("comment") << "cj1+cj2 -- " << "cj11 DESC" << "成绩公式";
        // pm is not a score column, so a formula may not use it.
        QTest::newRow("unknown column") << "cj1+pm" << "cj11 DESC" << "成绩公式";
        // A trailing bar leaves an empty last expression, which is refused.
        QTest::newRow("trailing bar") << "cj1+cj2|" << "cj11 DESC" << "成绩公式";
        QTest::newRow("assignment in ranking") << "cj1+cj2" << "cj11 DESC,pm=1" << "排序方式";
        QTest::newRow("limit in ranking") << "cj1+cj2" << "cj11 DESC limit 1" << "排序方式";
        QTest::newRow("sub-select in ranking") << "cj1+cj2" << "(select 1)" << "排序方式";
        // Ranking takes only composite columns, so the raw score cj1 is refused here.
        QTest::newRow("raw score in ranking") << "cj1+cj2" << "cj1 DESC" << "排序方式";
    }
    void formulaOrRankingRefused()
    {
        QFETCH(QString, formula);
        QFETCH(QString, ranking);
        QFETCH(QString, box);
        const QString refused = QStringLiteral("成绩公式或排名方式不正确！");
        // The second line only has to start with this text, so the detail that follows it may
        // vary.
        const QString reason = QStringLiteral("请检查“%1”").arg(box);
        fillItem(QStringLiteral("A1"), QStringLiteral("弹射模型"));
        edit("成绩公式_编辑框4")->setText(formula);
        edit("排名方式_编辑框7")->setText(ranking);
        ui::DialogScript script;
        click("项目增加_按钮8");
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(script.lastMessage().section('\n', 0, 0), refused);
        QVERIFY2(script.lastMessage().section('\n', 1).startsWith(reason), qPrintable(script.lastMessage()));
        // A refused add neither stores a row nor lists one.
        QCOMPARE(count(root_.get(), "zvk_mxxm"), 0);
        QCOMPARE(items()->rowCount(), 0);

        // The same texts are refused by a change of a stored item, before
        // the question.
        seedItem(QStringLiteral("AB"), QStringLiteral("B1"), 1);
        // Reloading is needed for the seeded row to be listed.
        page_->load();
        selectCategory(QStringLiteral("AB"));
        selectItem(QStringLiteral("B1"));
        const QStringList before = storedItem("AB", "B1");
        edit("成绩公式_编辑框4")->setText(formula);
        edit("排名方式_编辑框7")->setText(ranking);
        // Four score titles agree with the seeded score count of 4, so the refusal has to come
        // from the formula or ranking.
        edit("成绩标题_编辑框3")->setText("a,b,c,d|s");
        script.clear();
        click("项目修改_按钮10");
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(script.lastMessage().section('\n', 0, 0), refused);
        QVERIFY2(script.lastMessage().section('\n', 1).startsWith(reason), qPrintable(script.lastMessage()));
        // The formula check runs before the confirmation, so no question is ever asked.
        QVERIFY(script.questions().isEmpty());
        // The stored row is left exactly as it was before the refused change.
        QCOMPARE(storedItem("AB", "B1"), before);
    }

    // Each bad rule is refused with the reason below the refusal, naming the
    // box to fix.
    void rulesRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // The score count must lie between 1 and 10; 0 here and 11 below sit just outside that
        // range.
        QTest::newRow("no score") << "成绩数_编辑框1" << "0" << "请检查“成绩数”：成绩数应为1到10";
        QTest::newRow("eleven scores") << "成绩数_编辑框1" << "11" << "请检查“成绩数”：成绩数应为1到10";
        // fillItem sets 2 scores, so 0 rounds fails, and so do 3 rounds because 3 does not divide
        // 2.
        QTest::newRow("no round") << "轮次_编辑框1" << "0" << "请检查“轮次”：轮次应至少为1并能整除成绩数";
        QTest::newRow("rounds not dividing") << "轮次_编辑框1" << "3" << "请检查“轮次”：轮次应至少为1并能整除成绩数";
        QTest::newRow("ratio not a number")
            << "奖级比例2_编辑框9" << "三十" << "请检查“奖级比例2”：奖级比例应为0到100的数";
        QTest::newRow("ratio past 100") << "奖级比例3_编辑框10" << "120" << "请检查“奖级比例3”：奖级比例应为0到100的数";
        QTest::newRow("titles of three scores")
            << "成绩标题_编辑框3" << "a,b,c|s" << "请检查“成绩标题”：成绩标题有3个成绩，成绩数为2";
        // The full-width ｜ is not a separator, so no composite title is found to pair with the
        // formula's one expression.
        QTest::newRow("titles with the full-width bar")
            << "成绩标题_编辑框3" << "成绩1,成绩2｜总分" << "请检查“成绩标题”：成绩标题有0个综合成绩，成绩公式有1个";
        // In "成绩1," the second score title is empty.
        QTest::newRow("empty title")
            << "成绩标题_编辑框3" << "成绩1,|总分" << "请检查“成绩标题”：第2个成绩标题为空";
        // Counting from 1, # is the 8th character of cj1+cj2#.
        QTest::newRow("formula character")
            << "成绩公式_编辑框4" << "cj1+cj2#" << "请检查“成绩公式”第8个字符：第1个公式中不能使用字符“#”；可用的有"
               "成绩列cj1～cj10、数、运算符+ - * / %、比较= <> != < <= > >=、括号、逗号和函数名";
        // 31 starts at character 16 of ROUND(cj1+cj2, 31) and lies outside the allowed -30 to 30
        // decimal places.
        QTest::newRow("formula places")
            << "成绩公式_编辑框4" << "ROUND(cj1+cj2, 31)"
            << "请检查“成绩公式”第16个字符：第1个公式中函数ROUND的小数位数“31”不对，应为-30到30的整数";
    }
    void rulesRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // Only the box under test differs from the otherwise valid values of fillItem.
        fillItem(QStringLiteral("A1"), QStringLiteral("弹射模型"));
        named<QLineEdit>(page(), qPrintable(box))->setText(text);
        ui::DialogScript script;
        click("项目增加_按钮8");
        // Faults in the formula get the formula heading; a fault in any other rule gets the
        // general rules heading.
        const QString refusal = box == QStringLiteral("成绩公式_编辑框4") ? QStringLiteral("成绩公式或排名方式不正确！")
                                                                        : QStringLiteral("项目规则不正确！");
        QCOMPARE(script.messages(), QStringList{refusal + QLatin1Char('\n') + reason});
        // Refusals are shown as information messages.
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Information);
        QCOMPARE(count(root_.get(), "zvk_mxxm"), 0);
    }

    // A formula as associations write them, over several lines, is stored
    // as typed.
    void widerFormulaStoredAsTyped()
    {
        // IS is not among the allowed words, so this formula is refused and the message quotes
        // “IS”.
        const QString formula = QStringLiteral("IF(cj1 IS NULL, cj2, cj1)");
        // Spread over several lines and using IF, IFNULL, COALESCE, FLOOR and %, all of which are
        // accepted.
        const QString wider = QStringLiteral("IF(cj1 > cj2,\n   IFNULL(cj1, 999),\n   COALESCE(cj2, FLOOR(cj1) % 2))");
        fillItem(QStringLiteral("A1"), QStringLiteral("弹射模型"));
        edit("成绩公式_编辑框4")->setText(formula);
        ui::DialogScript script;
        click("项目增加_按钮8");
        QVERIFY2(script.lastMessage().contains(QStringLiteral("“IS”")), qPrintable(script.lastMessage()));
        edit("成绩公式_编辑框4")->setText(wider);
        click("项目增加_按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("添加成功！"));
        // Newlines and indentation are kept in cjgs.
        QCOMPARE(rows(root_.get(), QStringLiteral("select cjgs from zvk_mxxm where mxxm='A1'")), QStringList{wider});
    }

    void teamSizes()
    {
        fillItem(QStringLiteral("A1"), QStringLiteral("弹射模型"));
        box("选择框8")->click();
        // Ticking the team event sets teamEvent to Y and opens the three size boxes, each at 0.
        QCOMPARE(page_->itemEditorState().teamEvent, QStringLiteral("Y"));
        for (const char* name : {"团体人数_编辑框1", "男团体_编辑框2", "女团体_编辑框3"}) {
            QVERIFY(edit(name)->isEnabled());
            QCOMPARE(edit(name)->text(), QStringLiteral("0"));
        }
        // On an add, an empty size gets its own message, which comes before the number check.
        edit("女团体_编辑框3")->clear();
        ui::DialogScript script;
        click("项目增加_按钮8");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("团体信息不得为空！")});
        const QString wrongGirls = QStringLiteral("项目规则不正确！\n请检查“团体人数（女）”：团体人数应为不小于0的整数");
        // 1.5 and -1 are each refused as not a whole number of at least 0.
        edit("女团体_编辑框3")->setText("1.5");
        click("项目增加_按钮8");
        QCOMPARE(script.lastMessage(), wrongGirls);
        edit("女团体_编辑框3")->setText("-1");
        click("项目增加_按钮8");
        QCOMPARE(script.lastMessage(), wrongGirls);
        // None of the refused adds stored a row.
        QCOMPARE(count(root_.get(), "zvk_mxxm"), 0);

        // A change with an empty size is refused instead of failing unseen.
        seedItem(QStringLiteral("AB"), QStringLiteral("B1"), 1);
        page_->load();
        selectCategory(QStringLiteral("AB"));
        selectItem(QStringLiteral("B1"));
        QVERIFY(edit("女团体_编辑框3")->isEnabled());
        const QStringList before = storedItem("AB", "B1");
        // On a change, an empty size gets the number-check message rather than the add's empty-box
        // message, and the row stays unchanged.
        edit("女团体_编辑框3")->clear();
        script.clear();
        click("项目修改_按钮10");
        QCOMPARE(script.messages(), QStringList{wrongGirls});
        QCOMPARE(storedItem("AB", "B1"), before);

        // Unticking 是否团体 locks the sizes at 0.
        box("选择框8")->click();
        for (const char* name : {"团体人数_编辑框1", "男团体_编辑框2", "女团体_编辑框3"}) {
            QVERIFY(!edit(name)->isEnabled());
            QCOMPARE(edit(name)->text(), QStringLiteral("0"));
        }
    }

    void groupBoxesAddAndRemoveBits()
    {
        // The bit values follow from these sums: 选择框14 is 64 and 选择框13 is 32, giving 96. Unticking
        // 14 then leaves 32.
        box("选择框14")->click();  // 公开
        box("选择框13")->click();  // 青少年
        QCOMPARE(page_->itemEditorState().groupSet, 96);
        box("选择框14")->click();
        QCOMPARE(page_->itemEditorState().groupSet, 32);
        // 选择框16 is 256 and 选择框3 is 1, so the set becomes 32+256+1 = 289.
        box("选择框16")->click();  // 青年
        box("选择框3")->click();   // 小学
        QCOMPARE(page_->itemEditorState().groupSet, 289);

        // Adding with no group is refused.
        emit items()->customContextMenuRequested(QPoint());
        QCOMPARE(page_->itemEditorState().groupSet, 0);
        fillItem(QStringLiteral("A1"), QStringLiteral("弹射模型"));
        // fillItem ticked 选择框3, so this click clears it again and leaves no group at all.
        box("选择框3")->click();
        QCOMPARE(page_->itemEditorState().groupSet, 0);
        ui::DialogScript script;
        click("项目增加_按钮8");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("模型项目代码、项目名称、适用组别等必须填写！")});

        // Stored sets load into the boxes.
        const char* names[9] = {"选择框3", "选择框4", "选择框5", "选择框6", "选择框11",
                                "选择框13", "选择框14", "选择框15", "选择框16"};
        // Set 7 is 1+2+4 and ticks the first three names; set 65 is 1+64 and ticks only 选择框3 and
        // 选择框14.
        seedItem(QStringLiteral("AB"), QStringLiteral("B1"), 7);
        seedItem(QStringLiteral("AB"), QStringLiteral("B2"), 65);
        page_->load();
        selectCategory(QStringLiteral("AB"));
        selectItem(QStringLiteral("B1"));
        for (int i = 0; i < 9; ++i)
            QCOMPARE(box(names[i])->isChecked(), i < 3);
        QCOMPARE(page_->itemEditorState().groupSet, 7);
        selectItem(QStringLiteral("B2"));
        for (int i = 0; i < 9; ++i)
            QCOMPARE(box(names[i])->isChecked(), i == 0 || i == 6);
        // Unticking 选择框3 takes bit 1 away from 65, leaving 64.
        box("选择框3")->click();
        QCOMPARE(page_->itemEditorState().groupSet, 64);
    }

    void duplicateCode()
    {
        seedItem(QStringLiteral("AB"), QStringLiteral("A1"), 1);
        page_->load();
        selectCategory(QStringLiteral("AB"));
        // Lower-case a1 is still a duplicate of the stored A1.
        fillItem(QStringLiteral("a1"), QStringLiteral("弹射模型"));
        ui::DialogScript script;
        click("项目增加_按钮8");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("该项目代码已存在！")});
        QCOMPARE(count(root_.get(), "zvk_mxxm"), 1);

        // The same code is accepted under EF, and its stored category name is taken from the EF
        // category.
        selectCategory(QStringLiteral("EF"));
        fillItem(QStringLiteral("a1"), QStringLiteral("弹射模型"));
        click("项目增加_按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("添加成功！"));
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm, lbmc, mxxm from zvk_mxxm where lbdm='EF'")),
                 QStringList{"EF|航海模型|A1"});
        QCOMPARE(items()->text(0, 2), QStringLiteral("A1"));
    }

    void addNeedsACategory()
    {
        // With no category selected, the add is refused before anything is stored.
        categories()->clearSelection();
        fillItem(QStringLiteral("A1"), QStringLiteral("弹射模型"));
        ui::DialogScript script;
        click("项目增加_按钮8");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("请先选择模型类别！")});
        QCOMPARE(count(root_.get(), "zvk_mxxm"), 0);
    }

    void textOutsideGbkLosesNothing()
    {
        fillItem(QStringLiteral("A1"), QStringLiteral("弹射模型"));
        // A character given by its UTF-8 bytes, appended to the rules text.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        named<QPlainTextEdit>(page(), "竞赛规则_编辑框11")->setPlainText(QStringLiteral("规则") + emoji);
        ui::DialogScript script;
        click("项目增加_按钮8");
        QCOMPARE(script.messages().size(), 1);
        // The write fails, and the message repeats the typed text, with that character unchanged,
        // on its second line.
        QCOMPARE(script.lastMessage().section('\n', 0, 0), QStringLiteral("操作失败！"));
        QVERIFY(script.lastMessage().section('\n', 1).contains(emoji));
        QCOMPARE(count(root_.get(), "zvk_mxxm"), 0);
        QCOMPARE(items()->rowCount(), 0);
        // A failed add leaves both the typed code and the rules text in the editor.
        QCOMPARE(edit("编辑框29")->text(), QStringLiteral("A1"));
        QCOMPARE(named<QPlainTextEdit>(page(), "竞赛规则_编辑框11")->toPlainText(), QStringLiteral("规则") + emoji);
    }

    void loadingAnItem()
    {
        // Set 3 ticks 选择框3 and 选择框4.
        seedItem(QStringLiteral("AB"), QStringLiteral("B1"), 3);
        page_->load();
        selectCategory(QStringLiteral("AB"));
        selectItem(QStringLiteral("B1"));
        // A loaded item puts the editor in change mode: the add button is disabled and the code
        // box is read-only.
        QVERIFY(!named<QPushButton>(page(), "项目增加_按钮8")->isEnabled());
        QVERIFY(edit("编辑框29")->isReadOnly());
        QCOMPARE(edit("编辑框29")->text(), QStringLiteral("B1"));
        QVERIFY(box("选择框1")->isChecked());
        QVERIFY(box("选择框20")->isEnabled());
        QVERIFY(box("选择框20")->isChecked());
        QVERIFY(edit("编辑框107")->isEnabled());
        QCOMPARE(edit("编辑框107")->text(), QStringLiteral("请填频率"));
        QVERIFY(box("选择框2")->isChecked());
        // Teammates are on but not required: 选择框21 is enabled but unticked, so prompt 编辑框108 stays
        // disabled.
        QVERIFY(box("选择框21")->isEnabled());
        QVERIFY(!box("选择框21")->isChecked());
        QVERIFY(!edit("编辑框108")->isEnabled());
        QCOMPARE(edit("成绩数_编辑框1")->text(), QStringLiteral("4"));
        QCOMPARE(edit("轮次_编辑框1")->text(), QStringLiteral("2"));
        // A stored mode n shows as combo entry n-1, so 1, 2 and 3 read as the first, second and
        // third entries.
        QCOMPARE(combo("录入方式_组合框4")->currentText(), QStringLiteral("1.手动录入"));
        QCOMPARE(combo("排名方式1_组合框")->currentText(), QStringLiteral("2.按定点单位"));
        QCOMPARE(combo("排名方式2_组合框")->currentText(), QStringLiteral("3.按性别"));
        QCOMPARE(edit("成绩公式_编辑框4")->text(), QStringLiteral("cj1+cj2|cj3+cj4"));
        QCOMPARE(edit("奖级比例3_编辑框10")->text(), QStringLiteral("60"));
        QCOMPARE(named<QPlainTextEdit>(page(), "竞赛规则_编辑框11")->toPlainText(), QStringLiteral("规则"));
        QVERIFY(box("选择框8")->isChecked());
        QCOMPARE(edit("男团体_编辑框2")->text(), QStringLiteral("2"));
        QVERIFY(box("选择框12")->isChecked());
        QVERIFY(!box("选择框17")->isChecked());
        const ItemEditorState& s = page_->itemEditorState();
        // The seven flags joined in this order match the seeded xmpl, plqz, tzbz, tzqz, sftt,
        // ljxzxm and user1.
        QCOMPARE(s.hasFrequency + s.frequencyRequired + s.hasTeammates + s.teammatesRequired + s.teamEvent +
                     s.countsTowardLimit + s.maskEntryNumber,
                 QStringLiteral("YYYNYYN"));

        // A stored entry mode of 0 matches no entry: the change is refused
        // until one is chosen.
        seedItem(QStringLiteral("AB"), QStringLiteral("B2"), 3, 0);
        page_->load();
        selectCategory(QStringLiteral("AB"));
        selectItem(QStringLiteral("B2"));
        // Stored mode 0 has no entry, so nothing is chosen and the index is -1.
        QCOMPARE(combo("录入方式_组合框4")->currentIndex(), -1);
        ui::DialogScript script;
        click("项目修改_按钮10");
        // The change message lacks the 等 found in the add message.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("模型项目代码、项目名称、适用组别必须填写！")});

        // The right mouse button returns to a new item.
        emit items()->customContextMenuRequested(QPoint());
        QVERIFY(named<QPushButton>(page(), "项目增加_按钮8")->isEnabled());
        QVERIFY(!edit("编辑框29")->isReadOnly());
        QVERIFY(edit("编辑框29")->text().isEmpty());
        // After the reset the entry mode is still unchosen, 团体人数 shows 0 and no list row is
        // selected.
        QCOMPARE(combo("录入方式_组合框4")->currentIndex(), -1);
        QCOMPARE(edit("团体人数_编辑框1")->text(), QStringLiteral("0"));
        QCOMPARE(items()->selectedRow(), -1);
    }

    void flagBoxes()
    {
        box("选择框1")->click();
        QCOMPARE(page_->itemEditorState().hasFrequency, QStringLiteral("Y"));
        // 选择框20 only becomes enabled; its prompt stays closed until 选择框20 itself is ticked.
        QVERIFY(box("选择框20")->isEnabled());
        QVERIFY(!edit("编辑框107")->isEnabled());
        box("选择框20")->click();
        QVERIFY(edit("编辑框107")->isEnabled());
        testui::typeText(edit("编辑框107"), QStringLiteral("频率"));
        // Unticking frequency unticks and disables 选择框20 and empties its prompt.
        box("选择框1")->click();
        QVERIFY(!box("选择框20")->isChecked());
        QVERIFY(!box("选择框20")->isEnabled());
        QVERIFY(!edit("编辑框107")->isEnabled());
        QVERIFY(edit("编辑框107")->text().isEmpty());
        QCOMPARE(page_->itemEditorState().frequencyRequired, QStringLiteral("N"));

        // The teammates prompt opens at once with 有无同组.
        box("选择框2")->click();
        QVERIFY(box("选择框21")->isEnabled());
        QVERIFY(edit("编辑框108")->isEnabled());
        box("选择框21")->click();
        QCOMPARE(page_->itemEditorState().teammatesRequired, QStringLiteral("Y"));
        // Unticking the requirement disables the teammates prompt again.
        box("选择框21")->click();
        QVERIFY(!edit("编辑框108")->isEnabled());
        box("选择框2")->click();
        QCOMPARE(page_->itemEditorState().hasTeammates, QStringLiteral("N"));
        QVERIFY(!box("选择框21")->isEnabled());

        box("选择框12")->click();
        box("选择框17")->click();
        QCOMPARE(page_->itemEditorState().countsTowardLimit, QStringLiteral("Y"));
        QCOMPARE(page_->itemEditorState().maskEntryNumber, QStringLiteral("Y"));
        box("选择框17")->click();
        QCOMPARE(page_->itemEditorState().maskEntryNumber, QStringLiteral("N"));
    }

    void modifyAndDelete()
    {
        // A1 exists under both categories, so the test can show that a change touches only the AB
        // row.
        seedItem(QStringLiteral("AB"), QStringLiteral("A1"), 3);
        seedItem(QStringLiteral("AB"), QStringLiteral("B1"), 3);
        seedItem(QStringLiteral("EF"), QStringLiteral("A1"), 3);
        page_->load();
        selectCategory(QStringLiteral("AB"));
        selectItem(QStringLiteral("A1"));
        edit("编辑框30")->setText(QStringLiteral("新名称"));
        edit("成绩公式_编辑框4")->setText(QStringLiteral("GREATEST(cj1,cj2)|least(cj3, cj4)"));
        // An empty ranking is accepted on a change and stored empty.
        edit("排名方式_编辑框7")->clear();

        ui::DialogScript script;
        // Declining the question leaves the row unchanged and shows no message.
        script.answerConfirm(false);
        click("项目修改_按钮10");
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否修改 A1 项目的信息吗？")});
        QVERIFY(script.messages().isEmpty());
        QCOMPARE(rows(root_.get(), QStringLiteral("select xmmc from zvk_mxxm where lbdm='AB' and mxxm='A1'")),
                 QStringList{"手掷"});

        script.answerConfirm(true);
        click("项目修改_按钮10");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxxm, xmmc, cjgs, pmfs, lbmc from zvk_mxxm where lbdm='AB' "
                                                  "and mxxm='A1'")),
                 QStringList{"A1|新名称|GREATEST(cj1,cj2)|least(cj3, cj4)||航空模型"});
        // EF's A1 keeps its seeded name.
        QCOMPARE(rows(root_.get(), QStringLiteral("select xmmc from zvk_mxxm where lbdm='EF'")), QStringList{"手掷"});
        // The changed item is updated in place in the list.
        const int row = items()->selectedRow();
        QCOMPARE(items()->text(row, 3), QStringLiteral("新名称"));
        QCOMPARE(items()->text(row, 9), QStringLiteral("GREATEST(cj1,cj2)|least(cj3, cj4)"));
        QCOMPARE(items()->text(row, 10), QString());

        script.clear();
        script.answerConfirm(false);
        click("项目删除_按钮11");
        // A declined delete keeps all three rows.
        QCOMPARE(count(root_.get(), "zvk_mxxm"), 3);
        script.answerConfirm(true);
        click("项目删除_按钮11");
        // Both delete questions are listed, since the script was cleared before the first of them.
        QCOMPARE(script.questions(),
                 (QStringList{QStringLiteral("是否删除 A1 项目的信息吗？"), QStringLiteral("是否删除 A1 项目的信息吗？")}));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("删除成功！")});
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm, mxxm from zvk_mxxm order by lbdm, mxxm")),
                 (QStringList{"AB|B1", "EF|A1"}));
        QCOMPARE(items()->rowCount(), 1);
        QCOMPARE(items()->text(0, 2), QStringLiteral("B1"));
        // The rows that remain keep their running numbers.
        QCOMPARE(items()->text(0, 0), QStringLiteral("2"));  // not renumbered
        // The editor still shows the code of the deleted item.
        QCOMPARE(edit("编辑框29")->text(), QStringLiteral("A1"));
        // Nothing is selected now, so both buttons do nothing.
        script.clear();
        click("项目修改_按钮10");
        click("项目删除_按钮11");
        QVERIFY(script.messages().isEmpty());
        QVERIFY(script.questions().isEmpty());
    }

    void onlySuperUsersWrite()
    {
        seedItem(QStringLiteral("AB"), QStringLiteral("B1"), 3);
        page_->load();
        selectCategory(QStringLiteral("AB"));
        selectItem(QStringLiteral("B1"));
        // The role is switched after the page has loaded, so the check is made at each click
        // rather than at load.
        testdb::setLoggedIn(QStringLiteral("u1"), db::UserRole::Unit);
        edit("编辑框30")->setText(QStringLiteral("改名"));
        ui::DialogScript script;
        // Both confirmations are answered yes in advance, so only the role check can stop the
        // change and the delete.
        script.answerConfirm(true);
        script.answerConfirm(true);
        click("项目修改_按钮10");
        click("项目删除_按钮11");
        emit items()->customContextMenuRequested(QPoint());
        fillItem(QStringLiteral("C1"), QStringLiteral("新项目"));
        click("项目增加_按钮8");
        const QString refused = QStringLiteral("只有超级用户才能进行此操作！");
        // Change, delete and add each get the same refusal, and the stored row keeps its name.
        QCOMPARE(script.messages(), (QStringList{refused, refused, refused}));
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxxm, xmmc from zvk_mxxm")), QStringList{"B1|手掷"});
    }

    void balloonTips_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("tip");
        QTest::newRow("score count") << "成绩数_编辑框1" << "成绩个数，如(成绩1/时间1/成绩2/时间2)有4个成绩数。";
        QTest::newRow("titles") << "成绩标题_编辑框3"
                                << "显示在成绩录入、成绩统计页面中标题，格式（成绩1,时间1,成绩2,时间2｜综合成绩,综合时间），"
                                   "单组用,隔开，两组用｜隔开。";
        QTest::newRow("formula") << "成绩公式_编辑框4"
                                 << "评定最后成绩的统计方法，cj1→cj10指对应成绩标题中值的运算，如cj1+cj3|cj2+cj4 ，"
                                    "必须与综合成绩个数相同。";
        QTest::newRow("ranking") << "排名方式_编辑框7"
                                 << "综合成绩的排名方式，cj11→cj16为对应成绩标题中的综合成绩列，如（cj11 ASC,cj12 "
                                    "DESC），ASC 升序 DESC 降序。";
    }
    void balloonTips()
    {
        QFETCH(QString, box);
        QFETCH(QString, tip);
        // The page is shown so a tip can appear, and any earlier tip is hidden so that text()
        // reflects only this focus.
        page_->show();
        QToolTip::hideText();
        // A focus-in event sent to the box is what brings up its tip.
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(named<QLineEdit>(page(), qPrintable(box)), &focus);
        QCOMPARE(QToolTip::text(), tip);
    }

    // What the results computations will run: the expression built from the
    // tree, evaluated by the server over one score record.
    void formulasRunOnTheServer_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QList<double>>("values");
        // cj1+cj3 = 1+3 = 4 and cj2+cj4 = 2+4 = 6.
        QTest::newRow("sums") << "cj1+cj3|cj2+cj4" << QList<double>{4, 6};
        // -1 - -2 + .5 + 2. = 3.5, with a leading and a trailing decimal point.
        QTest::newRow("signs and decimals") << "-cj1 - -cj2 + .5 + 2." << QList<double>{3.5};
        // abs(1-4) = 3, round(3/4, 2) = 0.75, greatest(1,2,3) = 3 and least(2,4) = 2.
        QTest::newRow("functions") << "abs(cj1-cj4)|round(cj3/cj4, 2)|greatest(cj1,cj2,cj3)|LEAST(cj2, cj4)"
                                   << QList<double>{3, 0.75, 3, 2};
        // (1+2)*3/4 + +0 = 2.25, with a unary plus on cj10.
        QTest::newRow("precedence") << "(cj1+cj2)*cj3/cj4 + +cj10" << QList<double>{2.25};
    }
    void formulasRunOnTheServer()
    {
        QFETCH(QString, formula);
        QFETCH(QList<double>, values);
        // Parses the formula, then turns each expression back into SQL text through formulaText.
        const rules::CompositeFormula f = rules::parseCompositeFormula(formula);
        QVERIFY(f.isValid());
        QCOMPARE(int(f.expressions.size()), values.size());
        for (size_t i = 0; i < f.expressions.size(); ++i) {
            // One derived row with cj1 to cj4 set to 1 to 4 and cj10 set to 0; the formulas above
            // use only these columns.
            const QString sql = QStringLiteral("select %1 as v from (select 1 as cj1, 2 as cj2, 3 as cj3, 4 as cj4, "
                                               "0 as cj10) r")
                                    .arg(rules::formulaText(f.expressions[i]));
            db::ResultSet r = root_->query(sql);
            QVERIFY2(r.isValid(), qPrintable(r.error().message));
            // The value computed by the server must equal the expected number for that expression.
            QCOMPARE(r.readReal(QStringLiteral("v")), values.at(int(i)));
        }
    }
};

QTEST_MAIN(ItemEditorTest)
#include "item_editor_test.moc"
