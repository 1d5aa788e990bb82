// The members page: sub pages by role, the unit list, the member grid with
// its search, fee accounts and payments, deleting a member (also while a
// payment is booked), the add-member dialog, and member export and import.
#include "app/AccountWriteCheck.h"
#include "exchange/ExternalDb.h"
#include "members/AddMemberDialog.h"
#include "members/MemberExchange.h"
#include "members/MemberStore.h"
#include "members/MembersPage.h"
#include "members/PaymentBooking.h"
#include "support/PausedServer.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include "MembersTestSupport.h"

#include <QComboBox>
#include <QTabWidget>

#include <thread>

using namespace members;
using namespace memtest;

// Registers DeleteOutcome with the meta-type system so that QTest::addColumn<DeleteOutcome> and
// QFETCH can carry it through the data table of deleteAsksWhoseMemberFirst.
Q_DECLARE_METATYPE(members::DeleteOutcome)

namespace {
// Two unit accounts and three member numbers shared by every test. init stores them again before
// each test function, so a test may delete or change them without affecting the next one.
const QString kU1 = QStringLiteral("u1");
const QString kU2 = QStringLiteral("u2");
// The add-dialog age rows build numbers from the current year through memberBorn, and the "like
// '32010220110%'" checks below match the 2011 numbers made by memberBorn but none of kM1 to kM3,
// as their counts bear out.
const QString kM1 = memberBorn(2012, 1);
const QString kM2 = memberBorn(2013, 2);
const QString kM3 = memberBorn(2014, 3);
}  // namespace

// Drives MembersPage and AddMemberDialog through their named child widgets against a real
// database. It calls deleteMember, bookPayments and importMembers directly where a race, a killed
// session or a lost reply has to be staged around them.
class MembersPageTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;

    // Finds a descendant widget by object name. The names are passed as UTF-8 literals because
    // most of them are Chinese.
    template <typename T>
    static T* child(QWidget* root, const char* name)
    {
        return testui::findNamed<T>(root, QString::fromUtf8(name));
    }
    // The grid of members, the main grid the delete, search and import buttons work on.
    static ui::CellGrid* memberGrid(QWidget* p) { return child<ui::CellGrid>(p, "会员表格_高级表格1"); }
    // Starts at row 1 because row 0 of a CellGrid is its title row: a page with no members shows
    // gridRows() == 1, and column() then returns an empty list.
    static QStringList column(ui::CellGrid* g, int c)
    {
        QStringList out;
        for (int r = 1; r < g->gridRows(); ++r)
            out << g->cellText(r, c);
        return out;
    }
    // Unlike CellGrid, a ReportList has no title row, so reading starts at row 0, which for a
    // super user holds the "全部" entry.
    static QStringList listTexts(ui::ReportList* l, int c)
    {
        QStringList out;
        for (int r = 0; r < l->rowCount(); ++r)
            out << l->text(r, c);
        return out;
    }
    // Column 1 of the unit list holds the unit account. Every matching row is selected; with
    // unique accounts that is at most one, and an unknown account selects nothing, leaving the
    // grid as it was.
    static void chooseUnit(QWidget* p, const QString& account)
    {
        auto* units = child<ui::ReportList>(p, "会员单位_超级列表框1");
        for (int r = 0; r < units->rowCount(); ++r)
            if (units->text(r, 1) == account)
                units->selectRow(r);
    }
    // Types into the search box and presses the search button. The tests expect the box to be
    // emptied afterwards.
    static void search(QWidget* p, const QString& text)
    {
        child<QLineEdit>(p, "编辑框106")->setText(text);
        child<QPushButton>(p, "搜索会员_按钮")->click();
    }

private slots:
    // Runs once for the whole test run: creates the database and the login connection. config_ is
    // kept so that tests can open extra connections to the same database.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    // QtTest calls this before each test function and before each data row, so every case starts
    // from the same three members. The name of kM2 holds a percent sign and the name of kM3 an
    // underscore, for the search rows that must match them literally. The super login at the end
    // is the default that tests override.
    void init()
    {
        testdb::resetTables(config_);
        addUnit(kU1, QStringLiteral("第一中学"));
        addUnit(kU2, QStringLiteral("第二中学"));
        addMember(kM1, QStringLiteral("张三丰"), kU1);
        addMember(kM2, QStringLiteral("李%四"), kU2);
        addMember(kM3, QStringLiteral("王_五"));  // imported: no owner
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    void subPagesByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("hostUnit");
        QTest::addColumn<bool>("feeQuery");
        QTest::addColumn<bool>("settings");
        // A unit user sees tab 1 only when it runs a host unit; only the super user sees tab 2.
        // For example, the "unit running none" row passes an empty host unit and expects both tabs
        // hidden.
        QTest::newRow("unit running a host unit") << db::UserRole::Unit << "一中" << true << false;
        QTest::newRow("unit running none") << db::UserRole::Unit << "" << false << false;
        QTest::newRow("super") << db::UserRole::Super << "" << true << true;
    }
    void subPagesByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, hostUnit);
        testdb::setLoggedIn(kU1, role, QStringLiteral("第一中学"), hostUnit);
        MembersPage page;
        page.load();
        auto* tabs = child<QTabWidget>(&page, "高级选择夹7");
        // Tab 0 is visible for every role and is the current one after load.
        QVERIFY(tabs->isTabVisible(0));
        QFETCH(bool, feeQuery);
        QFETCH(bool, settings);
        QCOMPARE(tabs->isTabVisible(1), feeQuery);
        QCOMPARE(tabs->isTabVisible(2), settings);
        QCOMPARE(tabs->currentIndex(), 0);
        // No unit is chosen yet, so the member grid holds only its title row.
        QCOMPARE(memberGrid(&page)->gridRows(), 1);
    }

    void unitListAndChoice()
    {
        MembersPage page;
        page.load();
        auto* units = child<ui::ReportList>(&page, "会员单位_超级列表框1");
        // By gzdw in the server's GBK order: 第二 (er) before 第一 (yi).
        QCOMPARE(listTexts(units, 0), QStringList({"全部", "第二中学", "第一中学"}));
        // Row 0 ("全部") lists every member, the imported one without a unit included.
        units->selectRow(0);
        QCOMPARE(column(memberGrid(&page), 1).size(), 3);
        chooseUnit(&page, kU2);
        QCOMPARE(column(memberGrid(&page), 1), QStringList{kM2});
        // Column 0 numbers the listed rows from 1 on each listing, so the single member of u2 gets
        // serial 1 although it is the second member stored.
        QCOMPARE(column(memberGrid(&page), 0), QStringList{"1"});

        // As a unit user, the list holds only its own unit: one row, with no "全部" entry in front.
        // Row 0 is therefore u1 itself, and selecting it lists u1's member only.
        testdb::setLoggedIn(kU1, db::UserRole::Unit, QStringLiteral("第一中学"));
        page.load();
        QCOMPARE(listTexts(units, 1), QStringList{kU1});
        units->selectRow(0);
        QCOMPARE(column(memberGrid(&page), 1), QStringList{kM1});
    }

    void searchFindsNumberAndNameParts_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // The number must match whole: the 10-character prefix finds nothing. A single character
        // of a name matches part of it. The percent sign and the underscore match only the names
        // that contain them, so they are not taken as wildcards. A unit user finds neither another
        // unit's member by name nor by number.
        QTest::newRow("whole number") << db::UserRole::Super << kM2 << QStringList{kM2};
        QTest::newRow("part of a number") << db::UserRole::Super << kM2.left(10) << QStringList();
        QTest::newRow("one character of a name") << db::UserRole::Super << "丰" << QStringList{kM1};
        QTest::newRow("percent is literal") << db::UserRole::Super << "%" << QStringList{kM2};
        QTest::newRow("underscore is literal") << db::UserRole::Super << "_" << QStringList{kM3};
        QTest::newRow("another unit's member") << db::UserRole::Unit << "李" << QStringList();
        QTest::newRow("another unit's number") << db::UserRole::Unit << kM2 << QStringList();
        QTest::newRow("own member") << db::UserRole::Unit << "张" << QStringList{kM1};
    }
    void searchFindsNumberAndNameParts()
    {
        QFETCH(QString, role);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Unit rows log in as u1, which owns kM1 only; the other rows log in as the super user.
        testdb::setLoggedIn(role == db::UserRole::Unit ? kU1 : QStringLiteral("admin"), role);
        MembersPage page;
        page.load();
        search(&page, typed);
        QCOMPARE(column(memberGrid(&page), 1), found);
        // The search text is cleared once the search has run.
        QCOMPARE(child<QLineEdit>(&page, "编辑框106")->text(), QString());
    }

    void accountsAndPaymentsOfTheChosenMember()
    {
        // Two accounts for kM1 and one payment of 12.5 against the 2014 account.
        addAccount(kM1, 2013, QStringLiteral("100"));
        addAccount(kM1, 2014, QStringLiteral("120"));
        addPayment(kM1, 2014, QStringLiteral("C1"), QStringLiteral("12.5"));
        MembersPage page;
        page.load();
        chooseUnit(&page, kU1);
        // Choosing row 1 of the member grid loads that member's accounts and payments into the
        // other two grids.
        memberGrid(&page)->setCurrentGridCell(1, 1);
        auto* accounts = child<ui::CellGrid>(&page, "会员表格_高级表格2");
        // Accounts are listed newest year first, so 2014 comes before 2013.
        QCOMPARE(column(accounts, 1), QStringList({"2014", "2013"}));
        // Amounts are shown with two decimals: 120 becomes "120.00" and the payment of 12.5
        // becomes "12.50". Column 5 shows 1, the one payment booked against the 2014 account.
        QCOMPARE(accounts->cellText(1, 4), QStringLiteral("120.00"));
        QCOMPARE(accounts->cellText(1, 5), QStringLiteral("1"));
        QCOMPARE(accounts->cellText(1, 6), QStringLiteral("12.50"));
        auto* payments = child<ui::CellGrid>(&page, "会员表格_高级表格3");
        // One payment row under the title row, showing the time that addPayment stored.
        QCOMPARE(payments->gridRows(), 2);
        QCOMPARE(payments->cellText(1, 6), QStringLiteral("12.50"));
        QCOMPARE(payments->cellText(1, 7), QStringLiteral("2026-03-01 10:00:00"));
    }

    // The accounts of the next member cannot be read: the grids are emptied
    // and the user told, rather than the member before staying in view.
    void failedAccountReadClearsTheGrids()
    {
        // A second u1 member with no accounts, listed after kM1.
        addMember(memberBorn(2012, 9), QStringLiteral("赵六"), kU1);
        addAccount(kM1, 2014, QStringLiteral("120"));
        addPayment(kM1, 2014, QStringLiteral("C1"), QStringLiteral("12.5"));
        MembersPage page;
        page.load();
        chooseUnit(&page, kU1);
        QCOMPARE(column(memberGrid(&page), 1), QStringList({kM1, memberBorn(2012, 9)}));
        memberGrid(&page)->setCurrentGridCell(1, 1);
        auto* accounts = child<ui::CellGrid>(&page, "会员表格_高级表格2");
        auto* payments = child<ui::CellGrid>(&page, "会员表格_高级表格3");
        QCOMPARE(accounts->gridRows(), 2);
        QCOMPARE(payments->gridRows(), 2);

        // A root connection renames the account table away, so the read for the next member fails.
        // The table is renamed back right after the click, so that later checks and tests find it
        // again.
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("rename table zvk_hyjf to zvk_hyjf_away")).ok);
        // The script is created before the click, so the error dialog the click causes is captured
        // and not shown.
        ui::DialogScript script;
        memberGrid(&page)->setCurrentGridCell(2, 1);
        QVERIFY(root->exec(QStringLiteral("rename table zvk_hyjf_away to zvk_hyjf")).ok);
        // Both grids are cut back to their title rows, rather than keeping kM1's rows under the
        // new member.
        QCOMPARE(accounts->gridRows(), 1);
        QCOMPARE(payments->gridRows(), 1);
        QCOMPARE(script.messages(), QStringList());  // shown once the click is handled
        // The error is queued to the event loop, so it appears only once events are processed.
        QCoreApplication::processEvents();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("读取会员缴费信息失败！")});
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
    }

    void deleteWithAndWithoutPayments()
    {
        addAccount(kM1, 2014, QStringLiteral("100"));
        addMember(memberBorn(2012, 9), QStringLiteral("赵六"), kU1);
        addAccount(memberBorn(2012, 9), 2014, QStringLiteral("100"));
        // The second u1 member has an account with a payment. kM1 has an account but no payment.
        addPayment(memberBorn(2012, 9), 2014, QStringLiteral("C1"), QStringLiteral("10"));
        MembersPage page;
        page.load();
        chooseUnit(&page, kU1);
        QCOMPARE(column(memberGrid(&page), 1), QStringList({kM1, memberBorn(2012, 9)}));
        ui::DialogScript script;
        script.answerConfirm(true);
        // The member with a payment is refused, and its account row is kept.
        memberGrid(&page)->setCurrentGridCell(2, 1);
        child<QPushButton>(&page, "删除会员_按钮")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("此会员有缴费信息存在，不得删除！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjf where hyh=?"), {memberBorn(2012, 9)}), 1);

        // The script is cleared so that the second delete's dialogs are checked on their own.
        script.clear();
        script.answerConfirm(true);
        memberGrid(&page)->setCurrentGridCell(1, 1);
        child<QPushButton>(&page, "删除会员_按钮")->click();
        // Exactly one confirmation question, naming the member number, and no message after it.
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否删除会员号为：") + kM1 + QStringLiteral("？")});
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where hyh=?"), {kM1}), 0);
        // The member's account row goes with it.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjf where hyh=?"), {kM1}), 0);
        // The grid is refreshed after the delete: the remaining member moves up to row 1 and is
        // renumbered 1.
        QCOMPARE(column(memberGrid(&page), 0), QStringList{"1"});
        QCOMPARE(column(memberGrid(&page), 1), QStringList{memberBorn(2012, 9)});
    }

    void unitUserCannotDeleteAnotherUnitsMember()
    {
        // A unit may delete only its own member: u1 fails on u2's kM2 and the row stays; u2 then
        // deletes it.
        QCOMPARE(deleteMember(conn(), kM2, kU1), DeleteOutcome::Failed);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where hyh=?"), {kM2}), 1);
        QCOMPARE(deleteMember(conn(), kM2, kU2), DeleteOutcome::Deleted);
    }

    // Whose the member is comes before whether it has payments: a unit user
    // learns nothing of another unit's member.
    void deleteAsksWhoseMemberFirst_data()
    {
        QTest::addColumn<QString>("deleter");  // the unit deleting; empty: a super user
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<DeleteOutcome>("outcome");
        QTest::newRow("own, no payments") << kU1 << kM1 << false << DeleteOutcome::Deleted;
        QTest::newRow("own, with payments") << kU1 << kM1 << true << DeleteOutcome::HasPayments;
        QTest::newRow("another unit's, no payments") << kU1 << kM2 << false << DeleteOutcome::Failed;
        QTest::newRow("another unit's, with payments") << kU1 << kM2 << true << DeleteOutcome::Failed;
        QTest::newRow("imported (no unit), with payments") << kU1 << kM3 << true << DeleteOutcome::Failed;
        QTest::newRow("super user, with payments") << QString() << kM2 << true << DeleteOutcome::HasPayments;
        QTest::newRow("super user, no payments") << QString() << kM2 << false << DeleteOutcome::Deleted;
    }
    // Each row gives the member an account and, when paid is set, a payment.
    void deleteAsksWhoseMemberFirst()
    {
        QFETCH(QString, deleter);
        QFETCH(QString, member);
        QFETCH(bool, paid);
        QFETCH(DeleteOutcome, outcome);
        addAccount(member, 2014, QStringLiteral("100"));
        if (paid)
            addPayment(member, 2014, QStringLiteral("C1"), QStringLiteral("10"));
        QCOMPARE(deleteMember(conn(), member, deleter), outcome);
        // The member and its account rows go together: both counts are 0 after a Deleted outcome
        // and 1 after any other outcome, so a refused delete leaves no orphan account and no
        // half-deleted member.
        const qint64 left = outcome == DeleteOutcome::Deleted ? 0 : 1;
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where hyh=?"), {member}), left);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjf where hyh=?"), {member}), left);
    }

    // The page says only that the delete failed, payments or not.
    void unitUserDeletingAnotherUnitsMemberLearnsNothing_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::newRow("no payments") << false;
        QTest::newRow("with payments") << true;
    }
    void unitUserDeletingAnotherUnitsMemberLearnsNothing()
    {
        QFETCH(bool, paid);
        addAccount(kM2, 2014, QStringLiteral("100"));
        // The payment is booked under u2, the member's owner.
        if (paid)
            addPayment(kM2, 2014, QStringLiteral("C1"), QStringLiteral("10"), kU2);
        testdb::setLoggedIn(kU1, db::UserRole::Unit, QStringLiteral("第一中学"));
        MembersPage page;
        page.load();
        chooseUnit(&page, kU1);
        // The row was u1's when listed; another client has given the number to u2 since.
        QCOMPARE(column(memberGrid(&page), 1), QStringList{kM1});
        // The grid cell is overwritten with kM2 while the page still believes the row belongs to
        // u1, so the delete is asked for a number that u1 no longer owns.
        memberGrid(&page)->setCellText(1, 1, kM2);
        memberGrid(&page)->setCurrentGridCell(1, 1);
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>(&page, "删除会员_按钮")->click();
        // Only the generic failure message is shown, with or without payments, so nothing tells u1
        // that kM2 has payments.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("操作失败！")});
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where hyh=?"), {kM2}), 1);
        // The grid is left as it was after the failed delete.
        QCOMPARE(column(memberGrid(&page), 1), QStringList{kM2});
    }

    void judgesWriteNoMembers()
    {
        testdb::setLoggedIn(QStringLiteral("j1"), db::UserRole::Judge);
        MembersPage page;
        page.load();
        // The grid is empty after load for this login, so a row is given to it by hand so that the
        // delete button has a member to act on.
        memberGrid(&page)->setGridRows(2);
        memberGrid(&page)->setCellText(1, 1, kM1);
        memberGrid(&page)->setCurrentGridCell(1, 1);
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>(&page, "删除会员_按钮")->click();
        child<QPushButton>(&page, "新建会员_按钮")->click();
        child<QPushButton>(&page, "导入会员_按钮")->click();
        // Each of the three buttons shows one message and asks no question, so nothing is
        // confirmed or written and the three members from init remain.
        QCOMPARE(script.messages().size(), 3);
        QCOMPARE(script.questions(), QStringList());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 3);
    }

    // A delete and a booking of the same member at once: either the payment
    // is booked and the delete refused, or the member is gone and nothing is
    // booked; never a payment without its account.
    void deleteRacingABooking()
    {
        // A category C1 with an item, a form, a fee and an entry of member m for u1, so that
        // bookPayments has something to book for m.
        addCategory(QStringLiteral("C1"), QStringLiteral("航空模型"), QStringLiteral("Y"), 3,
                    QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-06-30 00:00:00"));
        addItem(QStringLiteral("C1"), Item{QStringLiteral("A01"), QStringLiteral("项目")});
        addForm(kU1, QStringLiteral("C1"), 1, QStringLiteral("第一中学"));
        addCategoryFee(QStringLiteral("C1"), QStringLiteral("40"));
        const QString m = memberBorn(2016, 7);
        addEntry(kU1, QStringLiteral("C1"), QStringLiteral("001"), QStringLiteral("甲"), QStringLiteral("A01"), 1, 1, m);
        addMember(m, QStringLiteral("甲"), kU1);
        addAccount(m, 2026, QStringLiteral("100"));
        // Six rounds give the two threads several chances to interleave differently. Each round
        // clears the payment tables and stores m and its account again, so every round starts from
        // the same rows whichever way the round before ended.
        for (int round = 0; round < 6; ++round) {
            exec(QStringLiteral("delete from zvk_hyjfmx"));
            exec(QStringLiteral("delete from zvk_hyjf"));
            exec(QStringLiteral("delete from zvk_hyb where hyh=?"), {m});
            addMember(m, QStringLiteral("甲"), kU1);
            addAccount(m, 2026, QStringLiteral("100"));
            BookingRequest request;
            request.category = QStringLiteral("C1");
            request.unitAccount = kU1;
            request.mode = FeeMode::PerCategory;
            request.method = payment_method::Cash;
            request.bookedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
            request.rows.push_back({m, 2026, QStringLiteral("A01"), 4000});
            BookingOutcome booked;
            DeleteOutcome deleted = DeleteOutcome::Failed;
            // Each thread opens its own connection, so the booking and the delete run as separate
            // sessions that the server may interleave.
            std::thread a([&] {
                db::ConnectionPtr c = db::Connection::open(config_.connectionParams());
                booked = bookPayments(c.get(), request);
            });
            std::thread b([&] {
                db::ConnectionPtr c = db::Connection::open(config_.connectionParams());
                // An empty deleter deletes as a super user, so only payments can stop the delete.
                deleted = deleteMember(c.get(), m, {});
            });
            a.join();
            b.join();
            const qint64 payments = intOf(QStringLiteral("select count(*) from zvk_hyjfmx"));
            const qint64 members = intOf(QStringLiteral("select count(*) from zvk_hyb where hyh=?"), {m});
            // Either order must leave a consistent state. If the delete wins, nothing was booked
            // and neither payment nor member remains. If the booking wins, the delete sees its
            // payment and is refused with HasPayments; Failed is never an accepted outcome here.
            if (deleted == DeleteOutcome::Deleted) {
                QCOMPARE(payments, 0);
                QCOMPARE(members, 0);
                QCOMPARE(booked.booked, 0);
            } else {
                QCOMPARE(deleted, DeleteOutcome::HasPayments);
                QCOMPARE(payments, 1);
                QCOMPARE(members, 1);
            }
            // Checked after every round, whichever side won, for a mismatch between accounts and
            // their payments.
            QCOMPARE(accountMismatches(), QString());
        }
    }

    // ------------------------------------------------------------ add dialog

    void addDialogChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");  // empty: stored
        // The ages are counted from the current year, so these rows keep their meaning as years
        // pass. Age 0 and age 101 are refused; ages 1 and 100 are accepted.
        const int year = QDate::currentDate().year();
        auto born = [](int y) { return memberBorn(y, 55); };
        // Only 18 characters pass. A lower-case x is accepted as the last character only. A
        // trailing line break is not trimmed away, and Chinese numerals are refused. A number
        // already stored gives its own duplicate message instead of the format message.
        QTest::newRow("17 characters") << born(2010).left(17) << "会员号（身份证号）输入有误！";
        QTest::newRow("19 characters") << born(2010) + "1" << "会员号（身份证号）输入有误！";
        QTest::newRow("age 0") << born(year) << "会员号（身份证号）输入有误！";
        QTest::newRow("age 1") << born(year - 1) << "";
        QTest::newRow("age 100") << born(year - 100) << "";
        QTest::newRow("age 101") << born(year - 101) << "会员号（身份证号）输入有误！";
        QTest::newRow("lower-case x") << born(2010).left(17) + "x" << "";
        QTest::newRow("x inside") << "32010x" + born(2010).mid(6) << "会员号（身份证号）输入有误！";
        QTest::newRow("line break after it") << born(2010) + "\n" << "会员号（身份证号）输入有误！";
        QTest::newRow("Chinese") << "三二零一零二" + born(2010).mid(6, 12) << "会员号（身份证号）输入有误！";
        QTest::newRow("recorded") << kM1 << "此会员号已存在！";
    }
    void addDialogChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        // The new row's last stored field is compared with u1, the account logged in here.
        testdb::setLoggedIn(kU1, db::UserRole::Unit);
        AddMemberDialog d;
        child<QLineEdit>(&d, "编辑框1")->setText(number);
        child<QLineEdit>(&d, "编辑框2")->setText(QStringLiteral("新会员"));
        // Index 1 of the sex box is stored as 女, as the expected row shows.
        child<QComboBox>(&d, "组合框1")->setCurrentIndex(1);
        child<QLineEdit>(&d, "编辑框5")->setText(QStringLiteral("第一中学"));
        child<QLineEdit>(&d, "编辑框6")->setText(QStringLiteral("0571-1"));
        ui::DialogScript script;
        child<QPushButton>(&d, "确定_按钮1")->click();
        QCOMPARE(script.lastMessage(), message);
        // The dialog accepts only when no message was shown; every refusal leaves it rejected.
        QCOMPARE(d.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The stored row repeats the number as typed in its second field, a lower-case x included;
        // the field after the sex is left empty.
        if (message.isEmpty())
            QCOMPARE(rows(QStringLiteral("select hyxz, sfzh, xm, xb, jg, user3 from zvk_hyb where hyh=?"), {number}),
                     QStringList{QStringLiteral("个人会员|") + number + QStringLiteral("|新会员|女||u1")});
    }

    // Only the number and the name are filled, so the sex, 编辑框5 and 编辑框6 are missing. The dialog
    // refuses with the required-fields message and stores nothing.
    void addDialogRequiredFields()
    {
        AddMemberDialog d;
        child<QLineEdit>(&d, "编辑框1")->setText(memberBorn(2010, 77));
        child<QLineEdit>(&d, "编辑框2")->setText(QStringLiteral("新会员"));
        ui::DialogScript script;
        child<QPushButton>(&d, "确定_按钮1")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("带*必须完整输入！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 3);
    }

    void addDialogRefusedTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // A 60-character name is refused by the table; the check looks only for the failure
        // prefix, because the empty reason is contained in any message. The emoji row also expects
        // the refused character to be named in the message.
        QTest::newRow("too long") << QString(60, QLatin1Char('a')) << "";
        QTest::newRow("not GBK") << QStringLiteral("张😀") << "😀";
    }
    void addDialogRefusedTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        AddMemberDialog d;
        child<QLineEdit>(&d, "编辑框1")->setText(memberBorn(2010, 78));
        // setText bypasses any input check of the box, so the name reaches the store unchanged.
        child<QLineEdit>(&d, "编辑框2")->setText(name);  // as pasted past the box's check
        child<QComboBox>(&d, "组合框1")->setCurrentIndex(0);
        child<QLineEdit>(&d, "编辑框5")->setText(QStringLiteral("第一中学"));
        child<QLineEdit>(&d, "编辑框6")->setText(QStringLiteral("1"));
        ui::DialogScript script;
        child<QPushButton>(&d, "确定_按钮1")->click();
        QVERIFY(script.lastMessage().startsWith(QStringLiteral("操作失败！")));
        QVERIFY(script.lastMessage().contains(reason));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The name is left in its box so that the user can correct it.
        QCOMPARE(child<QLineEdit>(&d, "编辑框2")->text(), name);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 3);
    }

    // Another client stores the number between the check and the insert:
    // the key refuses it and the user is told so.
    void addDialogKeyRace()
    {
        // The other client's insert stays uncommitted. The dialog's own insert of the same number
        // then waits on the server until the commit 400 ms later, and fails on the key.
        const QString number = memberBorn(2010, 79);
        db::ConnectionPtr other = db::Connection::open(config_.connectionParams());
        QVERIFY(other->beginTransaction());
        QVERIFY(other->exec(QStringLiteral("insert into zvk_hyb (hyh, sfzh, xm) values (?, ?, '别人')"), {number, number})
                    .ok);
        AddMemberDialog d;
        child<QLineEdit>(&d, "编辑框1")->setText(number);
        child<QLineEdit>(&d, "编辑框2")->setText(QStringLiteral("新会员"));
        child<QComboBox>(&d, "组合框1")->setCurrentIndex(0);
        child<QLineEdit>(&d, "编辑框5")->setText(QStringLiteral("第一中学"));
        child<QLineEdit>(&d, "编辑框6")->setText(QStringLiteral("1"));
        // The commit must come from another thread because click() blocks this thread until the
        // dialog's insert returns.
        std::thread committer([&] {
            QThread::msleep(400);
            other->commit();
        });
        ui::DialogScript script;
        child<QPushButton>(&d, "确定_按钮1")->click();
        committer.join();
        QCOMPARE(script.lastMessage(), QStringLiteral("此会员号已存在！"));
        // The other client's row survives under its own name; the dialog overwrote nothing.
        QCOMPARE(scalar(QStringLiteral("select xm from zvk_hyb where hyh=?"), {number}), QStringLiteral("别人"));
    }

    void addedMemberIsAppendedToTheGrid()
    {
        MembersPage page;
        page.load();
        chooseUnit(&page, kU2);
        // The click opens the dialog modally and does not return until it closes. The zero-delay
        // timer fires inside the dialog's event loop, fills the fields and accepts it.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<AddMemberDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            child<QLineEdit>(d, "编辑框1")->setText(memberBorn(2011, 80));
            child<QLineEdit>(d, "编辑框2")->setText(QStringLiteral("新会员"));
            child<QComboBox>(d, "组合框1")->setCurrentIndex(0);
            child<QLineEdit>(d, "编辑框5")->setText(QStringLiteral("第一中学"));
            child<QLineEdit>(d, "编辑框6")->setText(QStringLiteral("1"));
            child<QPushButton>(d, "确定_按钮1")->click();
        });
        child<QPushButton>(&page, "新建会员_按钮")->click();
        // The new member is appended to u2's listing and numbered 2, although the dialog's 编辑框5
        // names another school.
        QCOMPARE(column(memberGrid(&page), 1), QStringList({kM2, memberBorn(2011, 80)}));
        QCOMPARE(column(memberGrid(&page), 0), QStringList({"1", "2"}));
        // The stored owner is the logged-in super user admin, not the unit chosen in the list.
        QCOMPARE(scalar(QStringLiteral("select user3 from zvk_hyb where hyh=?"), {memberBorn(2011, 80)}),
                 QStringLiteral("admin"));
    }

    // ------------------------------------------------------------ exchange

    void exportedSheetReimportsAsPresent()
    {
        // kM1 gets a phone and a QQ value, so that its row is not mostly empty.
        exec(QStringLiteral("update zvk_hyb set lxdh='0571-88', qq='10001' where hyh=?"), {kM1});
        MembersPage page;
        page.load();
        // Row 0 ("全部") lists all three members, which are then exported.
        child<ui::ReportList>(&page, "会员单位_超级列表框1")->selectRow(0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("members.xls"));
        ui::DialogScript script;
        // The save dialog is answered with a path in a temporary directory that is removed when
        // the test ends.
        script.answerSaveFile(path);
        child<QPushButton>(&page, "导出会员_按钮")->click();
        QCOMPARE(script.lastShown().text, QStringLiteral("恭喜您，导出成功，已导出3条!！"));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Information);

        // Read back: numbers stay text with every digit.
        exchange::ExternalDbPtr file = exchange::openExternalDb(path);
        QVERIFY(file);
        exchange::ExternalRecordsPtr records = exchange::queryExternal(file.get(), exchange::selectStatement());
        QVERIFY(records);
        QCOMPARE(records->titles(), memberSheetTitles());
        QStringList numbers;
        for (exchange::firstRecord(records.get()); !exchange::isEndOfRecords(records.get());
             exchange::nextRecord(records.get())) {
            const exchange::CellValue v = exchange::readExternalValue(records.get(), QStringLiteral("会员号"));
            // Every 会员号 cell must be text: read as a number, an 18-digit value would lose digits.
            QCOMPARE(v.kind, exchange::CellValue::Kind::Text);
            numbers << v.text;
        }
        QCOMPARE(numbers.size(), 3);
        QVERIFY(numbers.contains(kM1));

        script.clear();
        script.answerOpenFile(path);
        // Importing the sheet just exported finds all three members already stored, so it imports
        // none and reports 3 present.
        child<QPushButton>(&page, "导入会员_按钮")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("导入失败，已在会员表中3条！"));
    }

    // No unit is chosen, so the grid is empty. The export still writes a file and reports success
    // with 0 records.
    void exportOfAnEmptyGrid()
    {
        MembersPage page;
        page.load();
        QTemporaryDir dir;
        ui::DialogScript script;
        script.answerSaveFile(dir.filePath(QStringLiteral("empty.xls")));
        child<QPushButton>(&page, "导出会员_按钮")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功，已导出0条!！"));
    }

    void importCases()
    {
        // A sheet written by hand: titles in another order, a number cell,
        // bad numbers, an empty name, a number twice and one already stored.
        const QString fresh = memberBorn(2011, 90);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        // The title row is row 1, so the records take rows 2 to 11. Row 2 is imported, and row 6
        // repeats it, so it is present by then. Row 7 is already stored. Rows 3, 4, 5, 8, 9, 10
        // and 11 fail. That gives 1 imported, 2 present and 7 failed out of 10, with the first
        // failure in row 3.
        writeSheet(path, {"姓名", "会员号", "性别", "籍贯", "单位", "联系电话", "电子邮件", "QQ", "支付宝"},
                   {{"新一", fresh, "男", "", "三中", 13800000000.0},
                    {"新二", 320102201100000091.0, "男"},                 // row 3: a number cell
                    {"新三", fresh.left(17), "男"},                        // row 4: 17 characters
                    {"", memberBorn(2011, 93), "男"},                      // row 5: empty name
                    {"新一", fresh, "男"},                                 // twice in the sheet
                    {"张三丰", kM1, "男"},                                 // already stored
                    {"新四", memberBorn(2011, 94) + "9", "女"},            // row 8: 19 characters
                    {QString(60, QLatin1Char('n')), memberBorn(2011, 95), "女"},  // row 9: refused by the table
                    {"新五", memberBorn(2011, 96), ""},                    // row 10: no sex
                    {"新六", "", "女"}});                                  // row 11: no number

        // Called without the page, so the outcome fields can be checked directly.
        const MemberImportOutcome o = importMembers(conn(), path);
        QCOMPARE(int(o.stage), int(MemberImportOutcome::Stage::Done));
        QCOMPARE(o.imported, 1);
        QCOMPARE(o.present, 2);
        QCOMPARE(o.failed, 7);
        QCOMPARE(o.firstFailedRow, 3);
        QCOMPARE(importMessage(o), QStringLiteral("导入成功1条，已在会员表中2条！\n另有7条记录有误未导入，第一条在第3行。"));
        // The number cell holding the phone is stored as 13800000000, without a decimal part. The
        // last two fields are empty in this direct call.
        QCOMPARE(rows_(fresh), QStringLiteral("个人会员|新一|男|三中|13800000000||"));
        // The three members from init plus the one imported.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 4);
    }

    // A member's insert loses its reply once the server had it: the import
    // ends there, and its transaction went with the connection: nothing of
    // it was stored, no record is counted as faulty, and the message says
    // where it stopped and that the records from there on were not taken.
    void importWhoseInsertReplyIsLost()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        // Two records, in rows 2 and 3.
        writeSheet(path, kMemberTitles, {{"新一", memberBorn(2011, 70), "男"}, {"新二", memberBorn(2011, 71), "女"}});
        // Routes the login connection through a proxy that can cut it at a chosen statement.
        testdb::LoginThroughProxy login(config_);
        MembersPage page;
        page.load();
        ui::DialogScript script;
        script.answerOpenFile(path);
        // The first insert is cut after the server has answered it, so the client loses the reply
        // to a statement the server did run.
        login.proxy().cutNext(QStringLiteral("insert into zvk_hyb"),
                              testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
        child<QPushButton>(&page, "导入会员_按钮")->click();
        QVERIFY2(login.proxy().hasCut(), qPrintable(script.messages().join('|')));
        // The import stops at row 2, its first record, and both records from there on count as not
        // taken. No record is counted as faulty.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("导入失败\n导入在第2行中止，其余2条记录未导入。\n"
                                                               "与数据库服务器的连接已断开，请稍后再试。")});
        QCOMPARE(rows(QStringLiteral("select xm from zvk_hyb where hyh in (?, ?)"),
                      {memberBorn(2011, 70), memberBorn(2011, 71)}),
                 QStringList{});
        // The lost insert is not sent again and the second record is never tried.
        QCOMPARE(login.proxy().timesRun(QStringLiteral("insert into zvk_hyb")), 1);
    }

    // The commit of a transaction of members loses its reply once the server
    // had it: the import ends there, its members are counted nowhere (they
    // may have been stored; here the server did store them), the members
    // after it were not taken, and the message says so.
    void importWhoseCommitReplyIsLost()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        writeSheet(path, kMemberTitles,
                   {{"新一", memberBorn(2011, 70), "男"}, {"新二", memberBorn(2011, 71), "女"},
                    {"新三", memberBorn(2011, 72), "女"}});
        testdb::LoginThroughProxy login(config_);
        login.proxy().cutNext(QStringLiteral("commit"), testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
        // The 2 makes each transaction hold two members, as the counts below bear out: rows 2 and
        // 3 share the commit that is cut.
        const MemberImportOutcome o = importMembers(conn(), path, 2);
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(int(o.error.kind), int(db::ErrorKind::OutcomeUnknown));
        // The stop is at row 2, where the lost transaction began, yet only row 4 counts as not
        // taken. The two members of that transaction are counted neither as imported nor as not
        // taken, since their outcome is unknown.
        QCOMPARE(importMessage(o), QStringLiteral("导入失败\n导入在第2行中止，其余1条记录未导入。"));
        QCOMPARE(o.error.userMessage(), QStringLiteral("与数据库服务器的连接在服务器保存数据时断开，数据可能已经保存，"
                                                       "请在服务器恢复应答后重新查看。"));
        // Here the server did commit the first two members; the third was never inserted.
        QCOMPARE(rows(QStringLiteral("select xm from zvk_hyb where hyh in (?, ?, ?) order by hyh"),
                      {memberBorn(2011, 70), memberBorn(2011, 71), memberBorn(2011, 72)}),
                 (QStringList{QStringLiteral("新一"), QStringLiteral("新二")}));
        // Only two inserts ran: nothing after the lost commit was tried.
        QCOMPARE(login.proxy().timesRun(QStringLiteral("insert into zvk_hyb")), 2);
    }

    // The connection is lost in the middle of a transaction of members: the
    // transactions committed before it stay, every member of it is undone
    // with it, and the import says exactly that: what it imported is what is
    // stored, and it stopped at the first member undone.
    void importLosingItsConnectionInTheMiddleOfATransaction()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        // The import's connection is killed as its insert of the fourth
        // member waits, its second transaction holding the third member.
        db::ConnectionPtr other = sixMembersTheFourthBeingAdded(path);
        QVERIFY(other);
        // The server id of the login connection's session, used to find it waiting and to kill it.
        const unsigned long session = conn()->threadId();
        MemberImportOutcome o;
        // The import runs on its own thread, because it blocks on the other client's row while
        // this thread kills its session.
        std::thread import([&] { o = importMembers(conn(), path, 2); });
        db::ConnectionPtr root = testdb::rootConnection();
        // The kill is sent only once the import's session is seen waiting for the row lock, so the
        // session is killed in the middle of its second transaction.
        const bool waited = testdb::waitsForRowLock(root.get(), session);
        root->exec(QStringLiteral("kill %1").arg(session));
        import.join();
        // The other client's insert is undone, so its row stays out of the checks below.
        other->rollback();
        QVERIFY(waited);
        // The first transaction, rows 2 and 3, committed before the kill and stays. The second
        // held row 4 when it was undone, so the stop is at row 4, and rows 4 to 7 are 4 records
        // not taken.
        QCOMPARE(o.imported, 2);
        QCOMPARE(o.present + o.failed, 0);
        QCOMPARE(o.stoppedAtRow, 4);
        QCOMPARE(o.notTaken, 4);
        QVERIFY(db::isConnectionLost(o.error));
        QCOMPARE(importMessage(o), QStringLiteral("导入成功2条\n导入在第4行中止，其余4条记录未导入。"));
        // The killed session was the login connection, so it is opened again before the table is
        // read.
        testdb::openLoginConnection(config_);
        QCOMPARE(rows(QStringLiteral("select xm from zvk_hyb where hyh like '32010220110%' order by hyh")),
                 (QStringList{QStringLiteral("新0"), QStringLiteral("新1")}));
    }

    // The server stops answering in the middle of an import: the import ends
    // at the first lost connection instead of letting every record left wait
    // through the reconnect timeouts, says how many were imported and that
    // the connection was lost, and blames no record. Once the server
    // answers, the same sheet imports the rest.
    void importWithTheServerStopped()
    {
        // The process id of the test database server, provided by the test runner so that the
        // server can be paused.
        const pid_t server = static_cast<pid_t>(qEnvironmentVariableIntValue("TARVIX_TEST_SERVER_PID"));
        if (server <= 0)
            QSKIP("no test server process (run through ./test)");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        // Row 2 is already stored; rows 3 to 6 are new.
        QList<QVariantList> records{{"张三丰", kM1, "男"}};  // already a member
        for (int i = 0; i < 4; ++i)
            records.append(QVariantList{QStringLiteral("新%1").arg(i), memberBorn(2011, 60 + i), "男"});
        writeSheet(path, {"姓名", "会员号", "性别", "籍贯", "单位", "联系电话", "电子邮件", "QQ", "支付宝"}, records);
        MembersPage page;
        page.load();
        // A login connection that gives a stopped server up within seconds.
        db::ConnectionParams p = config_.connectionParams();
        // Timeouts of one second make each call against the paused server fail within seconds
        // instead of waiting for the default timeouts.
        p.readTimeoutSeconds = 1;
        p.writeTimeoutSeconds = 1;
        p.connectTimeoutSeconds = 1;
        app::loginState().dbConnection = db::connectDatabase(p);
        QVERIFY(app::loginConnection());
        // Confirms that the new login connection works before the server is paused.
        QCOMPARE(countMembers(conn(), kM1), std::optional<qint64>(1));
        ui::DialogScript script;
        script.answerOpenFile(path);
        {
            // The server stays paused only inside these braces, so the second import below finds
            // it answering again.
            const testdb::PausedServer paused(server);
            QVERIFY(paused.paused());
            child<QPushButton>(&page, "导入会员_按钮")->click();
        }
        // The stop is at row 2, the first record, because even the check whether kM1 is already
        // stored fails. All five records count as not taken and none as faulty.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("导入失败\n导入在第2行中止，其余5条记录未导入。\n"
                                                               "与数据库服务器的连接已断开，请稍后再试。")});
        testdb::openLoginConnection(config_);
        // Only the three members from init are stored.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 3);

        script.clear();
        script.answerOpenFile(path);
        // The same sheet, imported again, adds the four new members and finds kM1 present.
        child<QPushButton>(&page, "导入会员_按钮")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("导入成功4条，已在会员表中1条！")});
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 7);
    }

    // An account removed while its user imports: the first refused write ends
    // the import, and the message says why instead of blaming the records.
    void importByAnAccountRemovedMeanwhile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        QList<QVariantList> records{{"张三丰", kM1, "男"}};  // already a member
        for (int i = 0; i < 3; ++i)
            records.append(QVariantList{QStringLiteral("新%1").arg(i), memberBorn(2011, 70 + i), "男"});
        writeSheet(path, {"姓名", "会员号", "性别", "籍贯", "单位", "联系电话", "电子邮件", "QQ", "支付宝"}, records);
        // A super account boss is created and logged in. After checkWritesOfLoggedInAccount,
        // writes are tested against this account, as the refusal below shows.
        testdb::addAccount(conn(), QStringLiteral("boss"), QStringLiteral("bosspw"), db::UserRole::Super, true,
                           QStringLiteral("协会"));
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super, QStringLiteral("协会"));
        app::checkWritesOfLoggedInAccount();
        MembersPage page;
        page.load();
        // The account is deleted after the page has loaded but before the import starts.
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_yhb where yhm='boss'")).ok);
        ui::DialogScript script;
        script.answerOpenFile(path);
        child<QPushButton>(&page, "导入会员_按钮")->click();
        // Row 2 (kM1) needs no write, so it still counts as present. Row 3 is the first write and
        // is refused. Rows 3 to 5 are the three records not taken, and none is counted as faulty.
        QCOMPARE(script.messages(),
                 QStringList{QStringLiteral("导入失败，已在会员表中1条！\n导入在第3行中止，其余3条记录未导入。\n"
                                            "当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。")});
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 3);
    }

    // An account removed while its user imports, between two transactions
    // of members: the transactions before stay, the next write ends the
    // import, and the message blames no record.
    void importByAnAccountRemovedBetweenTransactions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        testdb::addAccount(conn(), QStringLiteral("boss"), QStringLiteral("bosspw"), db::UserRole::Super, true,
                           QStringLiteral("协会"));
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super, QStringLiteral("协会"));
        app::checkWritesOfLoggedInAccount();
        // The import's second transaction waits for the fourth member;
        // meanwhile the account's delete waits for that transaction, which
        // holds the account as checked.
        db::ConnectionPtr other = sixMembersTheFourthBeingAdded(path);
        db::ConnectionPtr remover = db::connectDatabase(config_.connectionParams());
        db::ConnectionPtr root = testdb::rootConnection();
        QVERIFY(other && remover);
        // The import runs on its own thread; with transactions of two, its second transaction
        // holds row 4 and waits on row 5.
        const unsigned long session = conn()->threadId();
        MemberImportOutcome o;
        std::thread import([&] { o = importMembers(conn(), path, 2); });
        const bool importWaited = testdb::waitsForRowLock(root.get(), session);
        const unsigned long removerSession = remover->threadId();
        bool removed = false;
        std::thread remove(
            [&] { removed = remover->exec(QStringLiteral("delete from zvk_yhb where yhm='boss'")).rows == 1; });
        // The other client is rolled back only once both the import and the delete are seen
        // waiting, so the order of events is fixed: the import's second transaction finishes
        // first.
        const bool removeWaited = testdb::waitsForRowLock(root.get(), removerSession);
        // With the other row gone, the import stores row 5 itself and commits rows 4 and 5. The
        // delete of the account then goes through, and the next transaction, rows 6 and 7, is
        // refused with AccountRevoked.
        other->rollback();
        import.join();
        remove.join();
        QVERIFY(importWaited);
        QVERIFY(removeWaited);
        QVERIFY(removed);
        QCOMPARE(int(o.error.kind), int(db::ErrorKind::AccountRevoked));
        // Rows 2 to 5 are imported, 4 in all; the stop is at row 6, with rows 6 and 7 not taken.
        QCOMPARE(importMessage(o), QStringLiteral("导入成功4条\n导入在第6行中止，其余2条记录未导入。"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where hyh like '32010220110%'")), 4);
    }

    // An import adds its members in transactions of many, each with one
    // account check and one commit; a member the server refuses in the
    // middle of one (a name too long for its column) undoes only its own
    // insert and is counted as faulty, as are a number that is not text and
    // a character GBK cannot hold.
    void importAddsItsMembersInTransactionsOfMany()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        writeSheet(path, kMemberTitles,
                   {{"新一", memberBorn(2011, 80), "男"},
                    {"新二", memberBorn(2011, 81), "女"},
                    {QString(60, QLatin1Char('n')), memberBorn(2011, 82), "女"},  // row 4: refused by the table
                    {"新四", memberBorn(2011, 83), "男"},
                    {QStringLiteral("新\U0001F600"), memberBorn(2011, 84), "男"},  // row 6: not GBK
                    {"新一", memberBorn(2011, 80), "男"},                          // twice in the sheet
                    {"张三丰", kM1, "男"},                                         // already stored
                    {"新五", memberBorn(2011, 85), "女"}});
        testdb::addAccount(conn(), QStringLiteral("boss"), QStringLiteral("bosspw"), db::UserRole::Super, true,
                           QStringLiteral("协会"));
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super, QStringLiteral("协会"));
        app::checkWritesOfLoggedInAccount();
        // The session's commit counter before the import. Its difference after the import is the
        // number of commits the import ran on the login connection.
        const qint64 commitsBefore = sessionCount("Com_commit");
        MembersPage page;
        page.load();
        ui::DialogScript script;
        script.answerOpenFile(path);
        child<QPushButton>(&page, "导入会员_按钮")->click();
        QCOMPARE(script.messages(),
                 QStringList{QStringLiteral("导入成功4条，已在会员表中2条！\n另有2条记录有误未导入，第一条在第4行。")});
        // No transaction size is passed here, and all eight records go through one commit.
        QCOMPARE(sessionCount("Com_commit") - commitsBefore, qint64(1));
        // The rows imported before the refused row 4 were not undone by its failure.
        QCOMPARE(rows(QStringLiteral("select xm from zvk_hyb where hyh like '32010220110%' order by hyh")),
                 (QStringList{QStringLiteral("新一"), QStringLiteral("新二"), QStringLiteral("新四"),
                              QStringLiteral("新五")}));
    }

    void importRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // A sheet without a 会员号 title fails when it is queried. A file that cannot be read fails
        // when it is opened; each case shows its own error.
        QTest::newRow("missing title") << "title" << "查询失败!";
        QTest::newRow("damaged file") << "damaged" << "数据库连接失败！";
    }
    void importRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xls"));
        if (kind == QLatin1String("title")) {
            writeSheet(path, {"姓名", "性别"}, {{"某", "男"}});
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Eight fixed bytes followed by 700 filler bytes, which the import cannot read as a
            // sheet.
            f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(700, '\x07'));
        }
        MembersPage page;
        page.load();
        ui::DialogScript script;
        script.answerOpenFile(path);
        child<QPushButton>(&page, "导入会员_按钮")->click();
        QVERIFY2(script.lastMessage().startsWith(message), qPrintable(script.lastMessage()));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        // Neither refusal stores anything: the three members from init remain.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 3);
    }

private:
    // A sheet of six new members, of which another client is adding the
    // fourth (its transaction stays open: the import's insert of that member
    // waits for it); the other client's connection, none when that failed.
    db::ConnectionPtr sixMembersTheFourthBeingAdded(const QString& path)
    {
        // 新0 to 新5 take rows 2 to 7 with serials 60 to 65.
        QList<QVariantList> records;
        for (int i = 0; i < 6; ++i)
            records.append(QVariantList{QStringLiteral("新%1").arg(i), memberBorn(2011, 60 + i), "男"});
        writeSheet(path, kMemberTitles, records);
        // The other client inserts serial 63 (新3, row 5) in a transaction left open. Any failure
        // returns null, which the callers check.
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        if (!other || !other->beginTransaction() ||
            !other->exec(QStringLiteral("insert into zvk_hyb (hyh, xm) values (?, '别人')"), {memberBorn(2011, 63)}).ok)
            return nullptr;
        return other;
    }

    // A counter of the login connection's session.
    static qint64 sessionCount(const char* name)
    {
        // Reads one counter of the current session of the login connection.
        return conn()
            ->query(QStringLiteral("show session status like '%1'").arg(QLatin1String(name)))
            .readInt(QStringLiteral("Value"));
    }

    static QString rows_(const QString& number)
    {
        // The first matching row, or an empty string when the number is not stored.
        return rows(QStringLiteral("select hyxz, xm, xb, dw, lxdh, user3, rhrq from zvk_hyb where hyh=?"), {number})
            .value(0);
    }
};

QTEST_MAIN(MembersPageTest)
#include "members_page_test.moc"
