// The category half of the item management page: adding, changing and
// deleting categories with their venues, and the web site's copy.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/CategoryStore.h"
#include "setup/ItemManagementPage.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/OptionalDateEdit.h"
#include "ui/ReportList.h"
#include "setup/SetupPageDriving.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace setuptest;
using setup::ItemManagementPage;
using setup::VenuePickerDialog;

// Drives a real ItemManagementPage against a test database. Each test seeds rows through root_,
// works the page's widgets by object name, and then checks both the dialogs the page showed and
// the rows left in zvk_mxlb, zvk_mxjsdw and cms_mxlb.
class CategoryPageTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // A connection of the test's own, used to seed rows and read results straight from the tables
    // without passing through the page.
    db::ConnectionPtr root_;
    // Built anew in init and destroyed in cleanup, so no editor text, selection or list contents
    // carry over from one test to the next.
    std::unique_ptr<ItemManagementPage> page_;

    QWidget* page() { return page_.get(); }
    // These look the widget up by object name on every call, so they keep working after the page
    // reloads its lists.
    ui::ReportList* categoryList() { return named<ui::ReportList>(page(), "模型类别_超级列表框1"); }
    ui::ReportList* venueList() { return named<ui::ReportList>(page(), "竞赛地点_超级列表框1"); }
    QLineEdit* codeBox() { return named<QLineEdit>(page(), "编辑框5"); }
    QLineEdit* nameBox() { return named<QLineEdit>(page(), "编辑框6"); }
    QLineEdit* maxBox() { return named<QLineEdit>(page(), "最大选择项目_编辑框4"); }
    void click(const char* button) { named<QPushButton>(page(), button)->click(); }

    // The fixed values here are what later checks rely on: the dates 2026-03-01 and 2026-04-30,
    // the maximum 4 that the maximum box shows, hyz 'Y' behind 选择框19, and scrq 2026-01-02, which a
    // modify must leave unchanged.
    void seedCategory(const QString& code, const QString& name = QStringLiteral("航空模型"))
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) "
                                           "values (?, ?, 'Y', '2026-03-01', '2026-04-30', 4, 'Y', '2026-01-02')"),
                            {code, name})
                    .ok);
    }
    // forced goes to qzcs and chosen to sfcy, which is empty unless given; jsgg is always 本校公告, so
    // a later check can tell whether a modify kept the unit's own columns.
    void seedVenue(const QString& code, const QString& unit, const QString& forced, const QString& chosen = {})
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy, jsgg) values (?, ?, ?, ?, ?)"),
                            {code, unit, forced, chosen, QStringLiteral("本校公告")})
                    .ok);
    }
    // Reloads the page first so that rows seeded after init are listed. It then selects the first
    // row whose column 0 equals the code, and fails the test if no row matches.
    void selectCategory(const QString& code)
    {
        page_->load();
        for (int i = 0; i < categoryList()->rowCount(); ++i)
            if (categoryList()->text(i, 0) == code) {
                categoryList()->selectRow(i);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("category %1 not listed").arg(code)));
    }
    // A new category typed into the boxes after the right mouse button.
    void typeNewCategory(const QString& code, const QString& name)
    {
        // Emitting the context-menu signal directly stands in for the right mouse button. The page
        // answers by clearing the editors for a new category.
        emit categoryList()->customContextMenuRequested(QPoint());
        testui::typeText(codeBox(), code);
        testui::typeText(nameBox(), name);
        // A valid maximum, so an add is not refused by the integer check; addRefused overwrites it
        // afterwards to test that check.
        maxBox()->setText(QStringLiteral("3"));
    }

private slots:
    void initTestCase()
    {
        // One database for the whole run. The page writes through the login connection, while the
        // test reads and seeds through root_.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        root_ = testdb::rootConnection(config_.databaseName);
    }
    void init()
    {
        // Every table is emptied before each test, so the counts and row lists below start from
        // nothing.
        testdb::resetTables(config_);
        // These host units are the ones chooseVenues picks from, such as 一中 and 二中.
        addHostUnits(root_.get());
        // The user name admin matters as well as the role: webCopyOnlyForAdmin shows that only
        // this user writes the cms_mxlb copy.
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        page_ = std::make_unique<ItemManagementPage>();
        page_->load();
    }
    void cleanup() { page_.reset(); }

    void addCategoryWithVenues()
    {
        // Records the messages shown while it lives. Creating it before typing is harmless,
        // because only the add click shows a message.
        ui::DialogScript script;
        // The code is typed in small letters; the stored row and the list show it as AB.
        typeNewCategory(QStringLiteral("ab"), QStringLiteral("航空模型"));
        named<QCheckBox>(page(), "选择框7")->setChecked(true);
        named<QCheckBox>(page(), "选择框19")->setChecked(true);
        named<QDateEdit>(page(), "模型类别_起始日期框1")->setDate(QDate(2026, 3, 1));
        named<QDateEdit>(page(), "模型类别_结束日期框2")->setDate(QDate(2026, 4, 30));
        // 一中 is forced and 二中 is not, which become qzcs Y and N in zvk_mxjsdw.
        chooseVenues(page(), {{QStringLiteral("一中"), true}, {QStringLiteral("二中"), false}});
        QCOMPARE(venueList()->rowCount(), 2);
        click("模型类别增加_按钮8");

        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加成功!")});
        // scrq is the server's date from the login state at midnight, not the client clock, so the
        // expected value is built from that date.
        const QString created = app::loginState().serverNow.date().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        // zdxzxm is 3 from typeNewCategory, and sfqy and hyz are Y from 选择框7 and 选择框19.
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq from zvk_mxlb")),
                 QStringList{QStringLiteral("AB|航空模型|Y|2026-03-01 00:00:00|2026-04-30 00:00:00|3|Y|") + created});
        QStringList venues = rows(root_.get(), QStringLiteral("select mxlb, dddw, qzcs, sfcy from zvk_mxjsdw"));
        // The venue rows come back in no fixed order, so they are sorted before the comparison.
        venues.sort();
        QCOMPARE(venues, (QStringList{QStringLiteral("AB|一中|Y|"), QStringLiteral("AB|二中|N|")}));
        // Because admin is logged in, a web copy is written too: the name, sfxs Y following 选择框7,
        // and zcsxx 0.
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, lbsm, sfxs, zcsxx from cms_mxlb")),
                 QStringList{QStringLiteral("AB|航空模型|Y|0")});
        QCOMPARE(categoryList()->rowCount(), 1);
        // The list is refreshed after the add and shows the code, the name and the enabled flag.
        QCOMPARE(categoryList()->rowTexts(0), (QStringList{"AB", "航空模型", "Y"}));
    }

    void addRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withVenue");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("message");
        // A missing code, a missing name and no venue all give this one message.
        const QString missing = QStringLiteral("类别代码、模型类别、竞赛地点不能为空！！！");
        QTest::newRow("no venue") << "CD" << "车辆模型" << false << "3" << missing;
        QTest::newRow("no code") << "" << "车辆模型" << true << "3" << missing;
        QTest::newRow("no name") << "CD" << "" << true << "3" << missing;
        QTest::newRow("code taken") << "AB" << "车辆模型" << true << "3" << "当前类别代码已存在,不可重名!";
        // The small-letter code is refused as well: codes are compared after being upper-cased, so
        // ab meets the seeded AB.
        QTest::newRow("code taken, small letters") << "ab" << "车辆模型" << true << "3" << "当前类别代码已存在,不可重名!";
        QTest::newRow("no maximum") << "CD" << "车辆模型" << true << "" << "最大选择项数必须填写整数！";
    }
    void addRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, withVenue);
        QFETCH(QString, maximum);
        QFETCH(QString, message);
        // AB is seeded and the page reloaded, so the duplicate rows have something to clash with
        // and the list starts with one row.
        seedCategory(QStringLiteral("AB"));
        page_->load();
        typeNewCategory(code, name);
        // Overrides the 3 set by typeNewCategory, so the no maximum row can leave the box empty.
        maxBox()->setText(maximum);
        if (withVenue)
            chooseVenues(page(), {{QStringLiteral("一中"), false}});
        // Created after the typing, so only the messages from the add click are compared.
        ui::DialogScript script;
        click("模型类别增加_按钮8");
        QCOMPARE(script.messages(), QStringList{message});
        // No table gains a row on any refusal: the seeded category stays the only one and nothing
        // is written to the venue or web tables.
        QCOMPARE(count(root_.get(), "zvk_mxlb"), 1);
        QCOMPARE(count(root_.get(), "zvk_mxjsdw"), 0);
        QCOMPARE(count(root_.get(), "cms_mxlb"), 0);
        QCOMPARE(categoryList()->rowCount(), 1);
    }

    // Calls the store directly, bypassing the page, to make the venue insert fail partway through
    // an add and then a modify.
    void aFailedVenueWriteUndoesTheCategory()
    {
        setup::CategoryRecord c;
        c.code = QStringLiteral("CD");
        c.name = QStringLiteral("车辆模型");
        c.opensAt = c.closesAt = QDate(2026, 5, 1);
        // The second unit's name is too long for the venue table.
        const QList<setup::VenueChoice> venues{{QStringLiteral("一中"), true}, {QString(150, QLatin1Char('x')), false}};
        setup::CategoryResult r = setup::addCategory(app::loginConnection(), c, venues, QDate(2026, 1, 1), true);
        // The add reports Failed with its error set, and none of the three tables keeps a row, so
        // the category insert was rolled back with the venue failure.
        QCOMPARE(r.outcome, setup::CategoryOutcome::Failed);
        QVERIFY(r.error.isSet());
        QCOMPARE(count(root_.get(), "zvk_mxlb"), 0);
        QCOMPARE(count(root_.get(), "zvk_mxjsdw"), 0);
        QCOMPARE(count(root_.get(), "cms_mxlb"), 0);

        // A real CD with one venue is seeded, and a modify is tried from a fresh read of it with
        // the same failing venue list.
        seedCategory(QStringLiteral("CD"));
        seedVenue(QStringLiteral("CD"), QStringLiteral("二中"), QStringLiteral("N"));
        const std::optional<setup::StoredCategory> seen = setup::readCategory(app::loginConnection(), QStringLiteral("CD"));
        QVERIFY(seen);
        r = setup::modifyCategory(app::loginConnection(), *seen, c, venues, true);
        QCOMPARE(r.outcome, setup::CategoryOutcome::Failed);
        // After the failed modify the old name and the old venue list are still there, so nothing
        // of the modify was kept.
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbmc from zvk_mxlb")), QStringList{"航空模型"});
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, dddw from zvk_mxjsdw")), QStringList{"CD|二中"});
    }

    void choosingACategoryFillsTheEditors()
    {
        seedCategory(QStringLiteral("AB"));
        // With sfqy set to N, 选择框7 must show unchecked while hyz Y still checks 选择框19.
        root_->exec(QStringLiteral("update zvk_mxlb set sfqy='N' where lbdm='AB'"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("Y"));
        // An empty qzcs is listed as N in the venue list.
        seedVenue(QStringLiteral("AB"), QStringLiteral("三中"), QString());
        // B2 is inserted before A1; the item list shows A1 as row 1, so items are listed ordered
        // by item code.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc, xmpl, tzbz, xmdyzb, cjs, cjbt, cjgs, "
                                           "pmfs, jjbl1, jjbl2, jjbl3) values "
                                           "('AB','B2','遥控','N','Y',3,2,'a,b|s','cj1+cj2','cj11 DESC',10,30,60.5),"
                                           "('AB','A1','手掷','Y','N',448,1,'a|s','cj1','',12.5,30,60)"))
                    .ok);
        selectCategory(QStringLiteral("AB"));
        QCOMPARE(codeBox()->text(), QStringLiteral("AB"));
        QCOMPARE(nameBox()->text(), QStringLiteral("航空模型"));
        // The item editors 编辑框27 and 编辑框28 get the category's code and name too, and new items are
        // added under them.
        QCOMPARE(named<QLineEdit>(page(), "编辑框27")->text(), QStringLiteral("AB"));
        QCOMPARE(named<QLineEdit>(page(), "编辑框28")->text(), QStringLiteral("航空模型"));
        QVERIFY(!named<QCheckBox>(page(), "选择框7")->isChecked());
        QVERIFY(named<QCheckBox>(page(), "选择框19")->isChecked());
        QCOMPARE(named<QDateEdit>(page(), "模型类别_起始日期框1")->date(), QDate(2026, 3, 1));
        QCOMPARE(named<QDateEdit>(page(), "模型类别_结束日期框2")->date(), QDate(2026, 4, 30));
        QCOMPARE(maxBox()->text(), QStringLiteral("4"));
        // The two venue rows are joined and sorted, since their order in the list is not fixed.
        QStringList venues{venueList()->rowTexts(0).join('|'), venueList()->rowTexts(1).join('|')};
        venues.sort();
        QCOMPARE(venues, (QStringList{"一中|Y", "三中|N"}));

        auto* items = named<ui::ReportList>(page(), "类别项目_超级列表框2");
        QCOMPARE(items->rowCount(), 2);
        // Numbers appear as stored, with no padding: 448, 12.5, 30 and 60. Row 2's last column
        // shows 60.5.
        QCOMPARE(items->rowTexts(0), (QStringList{"1", "AB", "A1", "手掷", "Y", "N", "448", "1", "a|s", "cj1", "", "12.5",
                                                  "30", "60"}));
        QCOMPARE(items->rowTexts(1).mid(0, 4), (QStringList{"2", "AB", "B2", "遥控"}));
        QCOMPARE(items->text(1, 13), QStringLiteral("60.5"));

        // The right mouse button starts a new category: dates today, the
        // maximum and the item list stay.
        emit categoryList()->customContextMenuRequested(QPoint());
        QVERIFY(codeBox()->text().isEmpty());
        QVERIFY(nameBox()->text().isEmpty());
        QVERIFY(!named<QCheckBox>(page(), "选择框19")->isChecked());
        // Both date boxes are reset to today's client date, unlike the maximum box, which keeps 4.
        QCOMPARE(named<QDateEdit>(page(), "模型类别_起始日期框1")->date(), QDate::currentDate());
        QCOMPARE(named<QDateEdit>(page(), "模型类别_结束日期框2")->date(), QDate::currentDate());
        QCOMPARE(maxBox()->text(), QStringLiteral("4"));
        QCOMPARE(venueList()->rowCount(), 0);
        QCOMPARE(items->rowCount(), 2);

        // Showing the page again empties the item list and rereads the categories.
        page_->load();
        // Reloading empties the item list but relists the categories.
        QCOMPARE(items->rowCount(), 0);
        QCOMPARE(categoryList()->rowCount(), 1);
    }

    // A category stored without a date (an older database, or rows written
    // elsewhere), chosen after one with dates: its boxes are empty, and a
    // change of its name alone leaves it without; a date chosen is stored.
    void aCategoryWithoutDatesKeepsThem_data()
    {
        QTest::addColumn<QString>("missing");     // the columns stored as NULL
        QTest::addColumn<QDate>("chosenStart");   // invalid: the start box left as shown
        QTest::addColumn<QString>("stored");      // qsrq|jsrq after 修改
        // In the first three rows no date is chosen; the last row chooses a start while both
        // stored dates are NULL.
        QTest::newRow("both dates missing") << "qsrq=null, jsrq=null" << QDate() << "null|null";
        QTest::newRow("start missing") << "qsrq=null" << QDate() << "null|2026-06-30 00:00:00";
        QTest::newRow("end missing") << "jsrq=null" << QDate() << "2026-05-01 00:00:00|null";
        QTest::newRow("a start chosen") << "qsrq=null, jsrq=null" << QDate(2026, 5, 2) << "2026-05-02 00:00:00|null";
    }
    void aCategoryWithoutDatesKeepsThem()
    {
        QFETCH(QString, missing);
        QFETCH(QDate, chosenStart);
        QFETCH(QString, stored);
        seedCategory(QStringLiteral("AB"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("Y"));
        seedCategory(QStringLiteral("CD"), QStringLiteral("车辆模型"));
        seedVenue(QStringLiteral("CD"), QStringLiteral("二中"), QStringLiteral("N"));
        // Both dates are set first, and the row's missing columns are then set to NULL, so a
        // column left out keeps a known date.
        QVERIFY(root_->exec(QStringLiteral("update zvk_mxlb set qsrq='2026-05-01', jsrq='2026-06-30' where lbdm='CD'")).ok);
        QVERIFY(root_->exec(QStringLiteral("update zvk_mxlb set %1 where lbdm='CD'").arg(missing)).ok);
        auto* opens = named<ui::OptionalDateEdit>(page(), "模型类别_起始日期框1");
        auto* closes = named<ui::OptionalDateEdit>(page(), "模型类别_结束日期框2");
        // AB is chosen first, so the boxes hold real dates that must be cleared when CD, stored
        // without them, is chosen.
        selectCategory(QStringLiteral("AB"));
        QCOMPARE(opens->date(), QDate(2026, 3, 1));
        QCOMPARE(closes->date(), QDate(2026, 4, 30));
        selectCategory(QStringLiteral("CD"));
        QCOMPARE(opens->isEmpty(), missing.contains(QStringLiteral("qsrq")));
        QCOMPARE(closes->isEmpty(), missing.contains(QStringLiteral("jsrq")));
        // An empty box shows blank text; otherwise it shows the date still stored.
        if (opens->isEmpty())
            QCOMPARE(opens->text().trimmed(), QString());
        else
            QCOMPARE(opens->date(), QDate(2026, 5, 1));
        // Only the last data row sets a date; the other rows leave the start box as it was shown.
        if (chosenStart.isValid())
            opens->setDate(chosenStart);
        nameBox()->setText(QStringLiteral("车模"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        // ifnull turns a NULL into the text null, so one string covers both a stored date and a
        // missing one.
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbmc, ifnull(qsrq,'null'), ifnull(jsrq,'null') from zvk_mxlb "
                                                  "where lbdm='CD'")),
                 QStringList{QStringLiteral("车模|") + stored});
        // The other category keeps its own.
        QCOMPARE(rows(root_.get(), QStringLiteral("select qsrq, jsrq from zvk_mxlb where lbdm='AB'")),
                 QStringList{QStringLiteral("2026-03-01 00:00:00|2026-04-30 00:00:00")});
    }

    void modifyKeepsTheUnitsOwnVenueColumns()
    {
        seedCategory(QStringLiteral("AB"));
        // 一中 has sfcy Y and is not forced; 二中 is forced. The modify must keep 一中's sfcy and jsgg
        // and drop 二中.
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("N"), QStringLiteral("Y"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("二中"), QStringLiteral("Y"));
        // An item under AB would block a code change, so this modify only works because the code
        // stays the same.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc) values ('AB', 'A1', '手掷')")).ok);
        selectCategory(QStringLiteral("AB"));
        chooseVenues(page(), {{QStringLiteral("一中"), true}});
        // Retyping the own code in small letters is no change of code.
        codeBox()->setText(QStringLiteral("ab"));
        nameBox()->setText(QStringLiteral("航模"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        // 一中 is now forced, and its sfcy Y and jsgg 本校公告 are kept. 二中 is gone because it was left
        // out of the picker.
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, dddw, qzcs, sfcy, jsgg from zvk_mxjsdw")),
                 QStringList{QStringLiteral("AB|一中|Y|Y|本校公告")});
        // The creation date scrq is kept on a modify.
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm, lbmc, scrq from zvk_mxlb")),
                 QStringList{QStringLiteral("AB|航模|2026-01-02 00:00:00")});
        QCOMPARE(categoryList()->rowTexts(0), (QStringList{"AB", "航模", "Y"}));
        QCOMPARE(named<QLineEdit>(page(), "编辑框28")->text(), QStringLiteral("航模"));
        // A modify does not create a web copy where none exists, even for admin.
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, lbsm from cms_mxlb")), QStringList{});
    }

    void modifyRefusedWithoutCodeOrVenues()
    {
        seedCategory(QStringLiteral("AB"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("Y"));
        selectCategory(QStringLiteral("AB"));
        // Opens the venue picker, unchecks column 2 of the 一中 row and confirms with 按钮1, which
        // leaves the venue list empty.
        withVenuePicker(page(), [](VenuePickerDialog* picker) {
            auto* grid = named<ui::CellGrid>(picker, "高级表格1");
            clickCheckCell(grid, pickerRow(grid, QStringLiteral("一中")), 2, false);
            named<QPushButton>(picker, "按钮1")->click();
        });
        QCOMPARE(venueList()->rowCount(), 0);
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改项或竞赛地点不能为空！")});
        // The refused modify leaves the stored venue row in place.
        QCOMPARE(count(root_.get(), "zvk_mxjsdw"), 1);
        // With nothing selected the button does nothing at all.
        categoryList()->clearSelection();
        click("模型类别修改_按钮11");
        // Still one message, so the second click showed nothing.
        QCOMPARE(script.messages().size(), 1);
    }

    void codeChangeRefusedWhileUsed_data()
    {
        // Each row puts a row naming AB into another table; any one of them must block a change of
        // AB's code.
        QTest::addColumn<QString>("use");
        QTest::newRow("item") << "insert into zvk_mxxm (lbdm, mxxm) values ('AB', 'A1')";
        QTest::newRow("registration form") << "insert into zvk_bmxxb (yhm, mxlb, xx) values ('u1', 'AB', '一中')";
        QTest::newRow("entry") << "insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm) values ('u1', 'AB', '001', 'A1')";
        QTest::newRow("score") << "insert into zvk_cjb (yhm, sfzh, lbdm, mxxm) values ('u1', '001', 'AB', 'A1')";
        QTest::newRow("fee setting") << "insert into zvk_hyxmsf (sflb, sffs, sfje) values ('AB', 1, '20.00')";
        QTest::newRow("fee payment") << "insert into zvk_hyjfmx (hyh, jflb, jfje) values ('1', 'AB', '20.00')";
        QTest::newRow("judge assignment") << "insert into zvk_cpzc (yhm, zclb, zcdw) values ('j1', 'AB', '一中')";
    }
    void codeChangeRefusedWhileUsed()
    {
        QFETCH(QString, use);
        seedCategory(QStringLiteral("AB"));
        QVERIFY(root_->exec(use).ok);
        selectCategory(QStringLiteral("AB"));
        // A venue is chosen so the empty-venue check passes and only the in-use check can refuse.
        chooseVenues(page(), {{QStringLiteral("一中"), false}});
        codeBox()->setText(QStringLiteral("CD"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("该类别已有项目或报名数据，不能修改类别代码！")});
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm from zvk_mxlb")), QStringList{"AB"});
        // The refusal writes no venue rows under the new code either.
        QCOMPARE(rows(root_.get(), QStringLiteral("select count(*) from zvk_mxjsdw where mxlb='CD'")), QStringList{"0"});
        QCOMPARE(categoryList()->text(0, 0), QStringLiteral("AB"));
    }

    void codeChangeAllowedWhileUnused()
    {
        seedCategory(QStringLiteral("AB"));
        seedCategory(QStringLiteral("EF"), QStringLiteral("车辆模型"));
        // A web copy for AB exists before the change, so the test can check that the copy follows
        // the new code.
        QVERIFY(root_->exec(QStringLiteral("insert into cms_mxlb (mxlb, lbsm, sfxs) values ('AB', '航空模型', 'Y')")).ok);
        selectCategory(QStringLiteral("AB"));
        // AB was seeded with no venues, so the list starts empty.
        QCOMPARE(venueList()->rowCount(), 0);
        chooseVenues(page(), {{QStringLiteral("一中"), false}});

        // Another category's code is refused first.
        codeBox()->setText(QStringLiteral("ef"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("当前类别代码已存在,不可重名!")});

        // Empties the recorded messages, so the next comparison sees only the second click.
        script.clear();
        codeBox()->setText(QStringLiteral("cd"));
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        // The code is stored upper-cased as CD beside the untouched EF.
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm from zvk_mxlb order by lbdm")), (QStringList{"CD", "EF"}));
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, dddw, qzcs from zvk_mxjsdw")), QStringList{"CD|一中|N"});
        // The web copy is moved to CD and keeps its name.
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, lbsm from cms_mxlb")), QStringList{"CD|航空模型"});
        // The selection stays on the renamed row, wherever it now sits in the list.
        const int row = categoryList()->selectedRow();
        QCOMPARE(categoryList()->text(row, 0), QStringLiteral("CD"));
        // New items go to the category under its new code.
        QCOMPARE(named<QLineEdit>(page(), "编辑框27")->text(), QStringLiteral("CD"));
    }

    void codeChangeTakesTheVenuesAlong()
    {
        seedCategory(QStringLiteral("AB"));
        // 一中 carries sfcy Y and jsgg; 二中 is forced and has both of those columns empty.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy, jsgg) "
                                           "values ('AB', '一中', 'N', 'Y', '本校公告'), ('AB', '二中', 'Y', '', '')")).ok);
        selectCategory(QStringLiteral("AB"));
        QCOMPARE(venueList()->rowCount(), 2);
        // 二中 is dropped from the list; 一中 stays and becomes forced.
        chooseVenues(page(), {{QStringLiteral("一中"), true}});
        codeBox()->setText(QStringLiteral("CD"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        // Only 一中 moves to CD, now forced, with its sfcy and jsgg carried over.
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, dddw, qzcs, sfcy, jsgg from zvk_mxjsdw")),
                 QStringList{QStringLiteral("CD|一中|Y|Y|本校公告")});
    }

    void deleteRefusedWhileItemsRemain()
    {
        seedCategory(QStringLiteral("AB"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("Y"));
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm) values ('AB', 'A1')")).ok);
        selectCategory(QStringLiteral("AB"));
        ui::DialogScript script;
        click("模型类别删除_按钮10");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("请先删除该模型类别下的子项目,才可删除本类别!")});
        // The refusal comes before any confirmation question is asked.
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(count(root_.get(), "zvk_mxlb"), 1);
        QCOMPARE(count(root_.get(), "zvk_mxjsdw"), 1);
        QCOMPARE(categoryList()->rowCount(), 1);
    }

    void deleteRemovesVenuesAndWebCopy()
    {
        seedCategory(QStringLiteral("AB"));
        // EF's rows show that the delete touches only the selected category's rows.
        seedCategory(QStringLiteral("EF"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("Y"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("二中"), QStringLiteral("N"));
        seedVenue(QStringLiteral("EF"), QStringLiteral("一中"), QStringLiteral("N"));
        QVERIFY(root_->exec(QStringLiteral("insert into cms_mxlb (mxlb, lbsm, sfxs) values ('AB', 'x', 'Y')")).ok);
        // A form of the other category does not hold this one.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb) values ('u1', 'EF')")).ok);
        selectCategory(QStringLiteral("AB"));
        ui::DialogScript script;
        click("模型类别删除_按钮10");
        // A successful delete asks no confirmation question either.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("删除成功!")});
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm from zvk_mxlb")), QStringList{"EF"});
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, dddw from zvk_mxjsdw")), QStringList{"EF|一中"});
        // Because admin is logged in, AB's web copy goes with the category.
        QCOMPARE(count(root_.get(), "cms_mxlb"), 0);
        QCOMPARE(count(root_.get(), "zvk_bmxxb"), 1);
        QCOMPARE(categoryList()->rowCount(), 1);
        QCOMPARE(categoryList()->text(0, 0), QStringLiteral("EF"));
        // After the delete, 选择框7 is unchecked while the code box still shows AB.
        QVERIFY(!named<QCheckBox>(page(), "选择框7")->isChecked());
        QCOMPARE(codeBox()->text(), QStringLiteral("AB"));
    }

    void failedDeleteKeepsTheVenues()
    {
        seedCategory(QStringLiteral("AB"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("Y"));
        selectCategory(QStringLiteral("AB"));
        // Another client removed the category row meanwhile: the page lists
        // the categories anew.
        QVERIFY(root_->exec(QStringLiteral("delete from zvk_mxlb")).ok);
        ui::DialogScript script;
        click("模型类别删除_按钮10");
        // The page reports the category as changed by another user, leaves the venue rows alone
        // and relists the now-empty categories.
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(count(root_.get(), "zvk_mxjsdw"), 1);
        QCOMPARE(categoryList()->rowCount(), 0);
    }

    void webCopyOnlyForAdmin()
    {
        // Another super user: the web table is left alone.
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super);
        ui::DialogScript script;
        typeNewCategory(QStringLiteral("CD"), QStringLiteral("车辆模型"));
        chooseVenues(page(), {{QStringLiteral("一中"), false}});
        click("模型类别增加_按钮8");
        // One script spans all the clicks below, so each check looks only at the last message.
        QCOMPARE(script.lastMessage(), QStringLiteral("添加成功!"));
        QCOMPARE(count(root_.get(), "cms_mxlb"), 0);

        // "admin" adds, changes and deletes the copy along with the category.
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        typeNewCategory(QStringLiteral("EF"), QStringLiteral("航海模型"));
        // 选择框7 decides sfxs in the copy: checked gives Y here, and unchecked gives N after the
        // modify below.
        named<QCheckBox>(page(), "选择框7")->setChecked(true);
        chooseVenues(page(), {{QStringLiteral("二中"), false}});
        click("模型类别增加_按钮8");
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, lbsm, sfxs from cms_mxlb")), QStringList{"EF|航海模型|Y"});

        // selectCategory reloads the page, so CD and EF are both listed.
        selectCategory(QStringLiteral("EF"));
        nameBox()->setText(QStringLiteral("航海"));
        named<QCheckBox>(page(), "选择框7")->setChecked(false);
        click("模型类别修改_按钮11");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功！"));
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, lbsm, sfxs from cms_mxlb")), QStringList{"EF|航海|N"});

        // Changing the category made by the other super user adds no copy.
        selectCategory(QStringLiteral("CD"));
        nameBox()->setText(QStringLiteral("车模"));
        click("模型类别修改_按钮11");
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb from cms_mxlb")), QStringList{"EF"});

        // Deleting as the other super user leaves the copy behind.
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super);
        selectCategory(QStringLiteral("EF"));
        click("模型类别删除_按钮10");
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功!"));
        // The delete by boss leaves EF's copy behind in cms_mxlb.
        QCOMPARE(count(root_.get(), "cms_mxlb"), 1);

        // A stale copy under the code is brought up to date by the next add.
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        // This new EF leaves 选择框7 unchecked, so the stale copy is overwritten with the new name
        // and sfxs N.
        typeNewCategory(QStringLiteral("EF"), QStringLiteral("新航海"));
        chooseVenues(page(), {{QStringLiteral("二中"), false}});
        click("模型类别增加_按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("添加成功!"));
        QCOMPARE(rows(root_.get(), QStringLiteral("select mxlb, lbsm, sfxs from cms_mxlb")), QStringList{"EF|新航海|N"});
        selectCategory(QStringLiteral("EF"));
        click("模型类别删除_按钮10");
        // The delete by admin removes the copy.
        QCOMPARE(count(root_.get(), "cms_mxlb"), 0);
    }

    void onlySuperUsersWrite_data()
    {
        QTest::addColumn<QString>("role");
        // The roles are passed as QString values of db::UserRole.
        QTest::newRow("unit user") << db::UserRole::Unit;
        QTest::newRow("judge") << db::UserRole::Judge;
    }
    void onlySuperUsersWrite()
    {
        QFETCH(QString, role);
        seedCategory(QStringLiteral("AB"));
        seedVenue(QStringLiteral("AB"), QStringLiteral("一中"), QStringLiteral("Y"));
        selectCategory(QStringLiteral("AB"));
        // The login changes after the page was loaded and AB selected, so the refusals come from
        // checks made at click time.
        testdb::setLoggedIn(QStringLiteral("u1"), role);
        nameBox()->setText(QStringLiteral("改名"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        click("模型类别删除_按钮10");
        // A new code is typed so the add is not refused as a duplicate; its refusal is the role
        // check.
        codeBox()->setText(QStringLiteral("CD"));
        click("模型类别增加_按钮8");
        const QString refused = QStringLiteral("只有超级用户才能进行此操作！");
        // Modify, delete and add each show the same refusal, and no row is changed.
        QCOMPARE(script.messages(), (QStringList{refused, refused, refused}));
        QCOMPARE(rows(root_.get(), QStringLiteral("select lbdm, lbmc from zvk_mxlb")), QStringList{"AB|航空模型"});
        QCOMPARE(count(root_.get(), "zvk_mxjsdw"), 1);
    }
};

// QTEST_MAIN builds an application object, which the page's widgets need.
QTEST_MAIN(CategoryPageTest)
#include "category_page_test.moc"
