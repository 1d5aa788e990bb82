// Lists of categories, items, regions, units and groups keep one order by
// their codes (or names), whatever order the server hands the rows out in.
// The tables here are keyed by the order their rows were written, not by
// their codes, as in an older association database whose tables had no
// primary key: the server then returns rows in the order they were written,
// and the fixture writes them scrambled. (The key is an invisible column, so
// that the tables keep one while no statement of the program sees it.)
#include "app/Session.h"
#include "db/Codes.h"
#include "members/CompetitionFeeDialog.h"
#include "registration/RegistrationPage.h"
#include "reports/ProgramBookPage.h"
#include "reports/ReportsPage.h"
#include "reports/RollCallSheetPage.h"
#include "reports/SheetSelectionPanel.h"
#include "reports/StaffCardPage.h"
#include "setup/HostUnitsPage.h"
#include "setup/ItemManagementPage.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

using reports::ProgramBookPage;
using reports::ReportsPage;
using reports::SheetSelectionPanel;
using reports::StaffCardPage;
using setup::HostUnitsPage;
using setup::ItemManagementPage;

namespace {
// The host unit's name, written both into zvk_dddw and into the dddw column of every zvk_bmxxb
// row. reportPagesUnitsAndGroups logs in as the account tied to it, so the report pages list the
// units registered under it.
const QString kHost = QStringLiteral("青少年宫");

// Collects one column's text from row `from` to the last row, in the order the list shows them, so
// the QCOMPAREs check order as well as content. A `from` past the last row gives an empty list. A
// `from` of 1 skips a leading row such as "全部".
QStringList listColumn(const ui::ReportList* list, int column, int from = 0)
{
    QStringList out;
    for (int r = from; r < list->rowCount(); ++r)
        out << list->text(r, column);
    return out;
}

// Does the same as listColumn for a combo box's entries, starting at index `from`.
QStringList comboTexts(const QComboBox* combo, int from = 0)
{
    QStringList out;
    for (int i = from; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Selects each row whose text in `column` equals `text`. When nothing matches, the selection is
// left as it was, and the comparison that follows reads whatever the page shows at that point.
void selectRowWith(ui::ReportList* list, int column, const QString& text)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->text(r, column) == text)
            list->selectRow(r);
}
}  // namespace

// Builds one database in initTestCase, with rows written out of code order. Each slot then opens
// one page or dialog and compares one of its lists with the sorted order.
class ListOrderTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // A root connection that works outside the program's own login. It is used for the schema
    // change and the seeding.
    db::ConnectionPtr root_;

    // A failed statement fails the test with the server's message and the statement. QVERIFY2
    // returns only from this helper, so initTestCase goes on to the next statement.
    void exec(const QString& sql)
    {
        const db::SqlStatus st = root_->exec(sql);
        QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
    }
    // Finds root's child widget by its object name, taking the name as UTF-8 so the Chinese names
    // in the source match.
    template <typename T>
    static T* named(QWidget* root, const char* name)
    {
        return testui::findNamed<T>(root, QString::fromUtf8(name));
    }

private slots:
    // The keys must be rewritten before any row is inserted. Rows written earlier would already be
    // stored in code order.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        root_ = testdb::rootConnection(config_.databaseName);
        // For each of the six tables: drops its key and adds written_order as an auto_increment
        // primary key. The server then stores the rows in insertion order. Because the column is
        // invisible, the program's statements that use `select *` or omit a column list behave as
        // before.
        for (const char* table : {"zvk_mxlb", "zvk_mxxm", "zvk_qyb", "zvk_yhb", "zvk_bmxxb", "zvk_xsbm"})
            exec(QStringLiteral("alter table %1 drop primary key, add column written_order int not null "
                                "auto_increment primary key invisible")
                     .arg(QString::fromLatin1(table)));
        // The categories are written HK, CL, HH, so the written order differs from code order CL,
        // HH, HK. serverOrderIsTheWrittenOrder depends on these three rows.
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) values "
                            "('HK', '航海模型', 'Y', '2000-01-01', '2099-12-31', 3, 'Y', '2026-01-01'), "
                            "('CL', '车辆模型', 'Y', '2000-01-01', '2099-12-31', 3, 'Y', '2026-01-01'), "
                            "('HH', '航空模型', 'Y', '2000-01-01', '2099-12-31', 3, 'Y', '2026-01-01')"));
        // HH's items are written 03, 01, 02. Column 2 of the item list must still read 01, 02, 03.
        exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc, xmdyzb, cjs) values "
                            "('HH', '03', '线操纵', 31, 1), ('HH', '01', '弹射飞机', 31, 1), ('HH', '02', '手掷飞机', 31, 1)"));
        // GBK order: 丙 (bing), 甲 (jia), 乙 (yi).
        exec(QStringLiteral("insert into zvk_qyb (qymc) values ('乙区'), ('甲区'), ('丙区')"));
        // Accounts are written u3, u1, u2, with units 三中, 一中, 二中. The pages are expected to list
        // those units as 二中, 三中, 一中.
        exec(QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, sfsh) values "
                            "('u3', 'x', '1', '三', '三中', 'Y'), ('u1', 'x', '1', '一', '一中', 'Y'), "
                            "('u2', 'x', '1', '二', '二中', 'Y')"));
        // zvk_dddw is not among the rewritten tables and holds only this one row. Row 0 of the
        // host units page's unit list is therefore kHost.
        exec(QStringLiteral("insert into zvk_dddw (dwmc, user2) values ('%1', '无')").arg(kHost));
        // Registrations are written with zb 4, 1, 2. The roll call sheet's group list must show
        // them as 1, 2, 4.
        exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, zb, csrs, user6, dddw) values "
                            "('u3', 'HH', '三中', 4, 1, 1, '%1'), ('u1', 'HH', '一中', 1, 1, 1, '%1'), "
                            "('u2', 'HH', '二中', 2, 1, 1, '%1')")
                 .arg(kHost));
        // One student per account, all for item 01 of HH, carrying the same zb values as the
        // registrations. Choosing HH and 01 on the roll call sheet finds three groups.
        exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, xsxm, xb, zb, user3) values "
                            "('u3', 'HH', 'c1', '01', '丙', '男', 4, 1), ('u1', 'HH', 'a1', '01', '甲', '男', 1, 1), "
                            "('u2', 'HH', 'b1', '01', '乙', '女', 2, 1)"));
    }

    // Runs before each slot. Slots that need a unit account log in again inside themselves, after
    // this call.
    void init() { testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super); }

    // The server really hands the rows out as written, not by code.
    void serverOrderIsTheWrittenOrder()
    {
        // The derived table has no order by, so group_concat sees the rows as stored. Written
        // order HK,CL,HH proves the key change took effect. Without it the rows would come back in
        // code order, and the other slots would pass without testing anything.
        QCOMPARE(root_->query(QStringLiteral("select group_concat(lbdm) as c from (select lbdm from zvk_mxlb) t"))
                     .readText(QStringLiteral("c"))
                     .split(QLatin1Char(',')),
                 QStringList({"HK", "CL", "HH"}));
    }

    void registrationCategories()
    {
        // The registration page is loaded as unit account u1.
        testdb::setLoggedIn(QStringLiteral("u1"), db::UserRole::Unit, QStringLiteral("一中"));
        registration::RegistrationPage page;
        page.load();
        QCOMPARE(listColumn(named<ui::ReportList>(&page, "模型类别_超级列表框2"), 0),
                 QStringList({"CL", "HH", "HK"}));
    }

    void itemManagementCategoriesAndItems()
    {
        ItemManagementPage page;
        page.load();
        auto* categories = named<ui::ReportList>(&page, "模型类别_超级列表框1");
        QCOMPARE(listColumn(categories, 0), QStringList({"CL", "HH", "HK"}));
        selectRowWith(categories, 0, QStringLiteral("HH"));
        // Choosing HH fills the item list. Column 2 of that list holds the item code.
        QCOMPARE(listColumn(named<ui::ReportList>(&page, "类别项目_超级列表框2"), 2), QStringList({"01", "02", "03"}));
    }

    void hostUnitsPageLists()
    {
        HostUnitsPage page;
        page.load();
        QCOMPARE(comboTexts(named<QComboBox>(&page, "区域_组合框1")), QStringList({"丙区", "甲区", "乙区"}));
        // The link combo lists "无" first, then each unit as "name|account", ordered by unit name.
        QCOMPARE(comboTexts(named<QComboBox>(&page, "定点单位关联_组合框2")),
                 QStringList({"无", "二中|u2", "三中|u3", "一中|u1"}));
        auto* units = named<QListWidget>(&page, "列表框1");
        // Choosing the only unit fills that unit's category list.
        units->setCurrentRow(0);
        QCOMPARE(listColumn(named<ui::ReportList>(&page, "定点单位_模型类别_超级列表框4"), 0),
                 QStringList({"CL", "HH", "HK"}));
    }

    void competitionFeeCategories()
    {
        members::CompetitionFeeDialog dialog(1, {});
        // Each entry is "code.name", and the expected entries run in code order.
        QCOMPARE(comboTexts(named<QComboBox>(&dialog, "组合框1")),
                 QStringList({"CL.车辆模型", "HH.航空模型", "HK.航海模型"}));
    }

    void reportPagesUnitsAndGroups()
    {
        // Logs in as an account tied to kHost, so the report pages show only registrations under
        // that host.
        testdb::setLoggedIn(QStringLiteral("host"), db::UserRole::Unit, QStringLiteral("青少年宫"), kHost);
        ReportsPage reports;
        reports.load();
        reports.subTabs()->setCurrentIndex(ReportsPage::ProgramBook);
        ProgramBookPage* book = reports.programBook();
        selectRowWith(book->categoryList(), 0, QStringLiteral("HH"));
        // Row 0 is "全部"; the units follow by name.
        QCOMPARE(listColumn(book->schoolList(), 0, 1), QStringList({"二中", "三中", "一中"}));

        reports.subTabs()->setCurrentIndex(ReportsPage::StaffCards);
        StaffCardPage* cards = reports.staffCards();
        // Chooses the first entry that starts with HH. findText returns -1 when there is none,
        // which leaves the combo without a current entry.
        cards->categoryCombo()->setCurrentIndex(cards->categoryCombo()->findText(QStringLiteral("HH"), Qt::MatchStartsWith));
        // Fills the staff list. Column 1 holds each entry's unit name.
        cards->onListLeadersAndCoachesClicked();
        QCOMPARE(listColumn(cards->staffList(), 1), QStringList({"二中", "三中", "一中"}));

        reports.subTabs()->setCurrentIndex(ReportsPage::RollCallSheet);
        SheetSelectionPanel* panel = reports.rollCallSheet()->selection();
        selectRowWith(panel->categoryList(), 0, QStringLiteral("HH"));
        selectRowWith(panel->itemList(), 0, QStringLiteral("01"));
        // Row 0 is skipped as in the program book. The groups 1, 2, 4 come from the zb values
        // seeded above.
        QCOMPARE(listColumn(panel->groupList(), 0, 1), QStringList({"1", "2", "4"}));
    }
};

QTEST_MAIN(ListOrderTest)
#include "list_order_test.moc"
