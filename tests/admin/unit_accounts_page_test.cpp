// Page "帐户管理": listing, search, header sorting, audit, delete and the
// account dialog opened from the page.
#include "admin/UnitAccountsPage.h"
#include "admin/UserEditDialog.h"
#include "app/Session.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"
#include "AdminTestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using admintest::accountColumn;
using admintest::UnitAccount;
using admin::UnitAccountsPage;
using admin::UserEditDialog;

namespace {
// Column positions of the list.
constexpr int kUserName = 1, kType = 2, kAudit = 3, kName = 4, kUnit = 5, kApplied = 12, kLastLogin = 13;

// Reads the user-name column of every row from top to bottom, so a test can compare the whole
// displayed order in one QCOMPARE; an empty list gives an empty QStringList.
QStringList userNames(const ui::ReportList* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, kUserName);
    return out;
}

// Gives the display row showing userName, or -1 when no row shows it, as QStringList::indexOf does
// on no match; rows move with each sort, so tests look the row up after each load instead of
// keeping it.
int rowOf(const ui::ReportList* list, const QString& userName)
{
    return userNames(list).indexOf(userName);
}
}  // namespace

// Each test gets a page built in init after its accounts are inserted and destroyed in cleanup,
// while config_ is set once in initTestCase and reused by every test.
class UnitAccountsPageTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // Owned here and reset in cleanup, so no page from an earlier test stays alive to react to the
    // next test's rows or dialogs.
    std::unique_ptr<UnitAccountsPage> page_;

    // The tests write through the same login connection the page reads, so rows they insert or
    // delete are what the page's next load or action sees.
    db::Connection* conn() { return app::loginConnection(); }
    // Widgets are found by their object names; every helper here depends on the page keeping these
    // names.
    ui::ReportList* list() { return page_->findChild<ui::ReportList*>(QStringLiteral("用户管理_超级列表框5")); }
    QPushButton* button(const char* name) { return page_->findChild<QPushButton*>(QString::fromUtf8(name)); }
    QLineEdit* searchBox() { return page_->findChild<QLineEdit*>(QStringLiteral("查找用户_编辑框4")); }
    // Emits the header's sectionClicked signal directly, so the page's sorting runs as on a real
    // click without depending on where the section is drawn.
    void clickHeader(int column) { emit list()->header()->sectionClicked(column); }

private slots:
    void initTestCase()
    {
        // A fresh database for the whole run; the connection opened here is the one conn()
        // returns.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        admintest::startAsAdmin(config_);
        // Four unit accounts with distinct names, units and dates; one judge.
        UnitAccount a{QStringLiteral("u_a"), QStringLiteral("甲"), QStringLiteral("第一中学")};
        a.audit = QStringLiteral("Y");
        // Applied and last-login dates are all distinct, so every date sort has exactly one
        // expected order.
        a.appliedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        a.lastLoginAt = QDateTime(QDate(2026, 2, 3), QTime(10, 0));
        // The units of u_b, u_c and u_d carry a percent sign, an underscore and a backslash, so
        // the search tests can check that each is matched exactly as typed.
        UnitAccount b{QStringLiteral("u_b"), QStringLiteral("乙"), QStringLiteral("实验小学50%班")};
        b.appliedAt = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
        b.lastLoginAt = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
        UnitAccount c{QStringLiteral("u_c"), QStringLiteral("丙"), QStringLiteral("科技_中心")};
        c.appliedAt = QDateTime(QDate(2026, 1, 3), QTime(8, 0));
        c.lastLoginAt = QVariant();  // NULL
        UnitAccount d{QStringLiteral("u_d"), QStringLiteral("丁"), QStringLiteral("体校\\分部")};
        d.audit = QStringLiteral("Y");
        d.appliedAt = QDateTime(QDate(2026, 1, 4), QTime(8, 0));
        // The judge shares u_a's unit but has role 2; it is in no expected list, so the page
        // leaves it out even when the search text matches its unit.
        UnitAccount judge{QStringLiteral("j1"), QStringLiteral("裁"), QStringLiteral("第一中学")};
        judge.role = QStringLiteral("2");
        for (const UnitAccount& x : {a, b, c, d, judge})
            admintest::insertAccount(conn(), x);
        // Shown so mouse clicks in the double-click test reach the list's viewport.
        page_ = std::make_unique<UnitAccountsPage>();
        page_->show();
    }

    void cleanup() { page_.reset(); }

    void loadListsUnitAccountsInTheDefaultOrder()
    {
        // Text typed before load checks that load empties the search box and lists all accounts
        // instead of filtering by it.
        searchBox()->setText(QStringLiteral("一中"));
        page_->load();
        QVERIFY(searchBox()->text().isEmpty());
        // Not audited first, then the newest application first.
        QCOMPARE(userNames(list()), QStringList({"u_c", "u_b", "u_d", "u_a"}));
        QCOMPARE(list()->columnCount(), 14);
        QCOMPARE(list()->headerItem()->text(kLastLogin), QStringLiteral("登录日期"));
        QCOMPARE(list()->columnWidth(kUnit), 200);
        const int r = rowOf(list(), "u_a");
        // Column 0 numbers the rows from 1, so row r shows r + 1.
        QCOMPARE(list()->text(r, 0), QString::number(r + 1));
        QCOMPARE(list()->text(r, kType), QStringLiteral("1"));
        QCOMPARE(list()->text(r, kAudit), QStringLiteral("Y"));
        QCOMPARE(list()->text(r, kName), QStringLiteral("甲"));
        QCOMPARE(list()->text(r, kUnit), QStringLiteral("第一中学"));
        QCOMPARE(list()->text(r, 6), QStringLiteral("第一中学路1号"));
        QCOMPARE(list()->text(r, 9), QStringLiteral("a@b.cn"));
        // Dates show year, month and day without leading zeros, so January 1 appears as 1月1日.
        QCOMPARE(list()->text(r, kApplied), QStringLiteral("2026年1月1日"));
        QCOMPARE(list()->text(r, kLastLogin), QStringLiteral("2026年2月3日"));
        // Never logged in: year 100 or nothing at all shows empty.
        QCOMPARE(list()->text(rowOf(list(), "u_d"), kLastLogin), QString());
        QCOMPARE(list()->text(rowOf(list(), "u_c"), kLastLogin), QString());
    }

    void searchFindsTheTypedTextLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // 中学 occurs only in the units of u_a and the judge, and the judge is never listed, so u_a
        // alone is found; u_b's 小学 does not match.
        QTest::newRow("chinese") << "中学" << QStringList{"u_a"};
        // Each of these characters appears in exactly one unit; were % or _ taken as LIKE
        // wildcards, they would match every account.
        QTest::newRow("percent") << "%" << QStringList{"u_b"};
        QTest::newRow("underscore") << "_" << QStringList{"u_c"};
        QTest::newRow("backslash") << "\\" << QStringList{"u_d"};
        // No account holds a quote, so it must reach the query as plain text and find nothing.
        QTest::newRow("quote") << "'" << QStringList{};
        // Empty text lists every account in the same default order as load.
        QTest::newRow("nothing") << "" << QStringList({"u_c", "u_b", "u_d", "u_a"});
    }
    void searchFindsTheTypedTextLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        page_->load();
        searchBox()->setText(typed);
        // The search runs when this button is clicked, not while typing.
        button("超级按钮13")->click();
        QCOMPARE(userNames(list()), found);
    }

    void headerSortsToggle_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("descending");
        // Ascending is the reverse.
        // GBK keeps its common characters in pinyin order: 乙 yi, 甲 jia, 丁 ding, 丙 bing.
        QTest::newRow("name") << kName << QStringList({"u_b", "u_a", "u_d", "u_c"});
        // 体 ti, 实 shi, 科 ke, 第 di.
        QTest::newRow("unit") << kUnit << QStringList({"u_d", "u_b", "u_c", "u_a"});
        // Applied dates run Jan 4, 3, 2, 1 for u_d, u_c, u_b, u_a, which is the descending order.
        QTest::newRow("applied") << kApplied << QStringList({"u_d", "u_c", "u_b", "u_a"});
        // u_a (Feb 3) and u_b (Feb 1) lead; u_d and u_c both show no last login and come last,
        // with u_d above u_c, so the sort tells their stored values apart even though both cells
        // are empty.
        QTest::newRow("last login") << kLastLogin << QStringList({"u_a", "u_b", "u_d", "u_c"});
    }
    void headerSortsToggle()
    {
        QFETCH(int, column);
        QFETCH(QStringList, descending);
        page_->load();
        // The first click on a column sorts it descending and the second ascending.
        clickHeader(column);
        QCOMPARE(userNames(list()), descending);
        clickHeader(column);
        QStringList ascending = descending;
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(userNames(list()), ascending);
    }

    // A column with no sort of its own, here the user name, still flips the shared direction: name
    // gives descending, user name flips it to ascending without reordering, and name flips it
    // back, so the order matches the first click.
    void otherHeadersOnlyFlipTheDirection()
    {
        page_->load();
        clickHeader(kName);  // descending
        const QStringList descending = userNames(list());
        clickHeader(kUserName);  // flips, no new order
        QCOMPARE(userNames(list()), descending);
        clickHeader(kName);  // descending again
        QCOMPARE(userNames(list()), descending);
    }

    void headerSortAfterSearchListsAll()
    {
        // After a search for % leaves one row, a header sort reloads all four accounts yet keeps
        // the typed % in the box.
        page_->load();
        searchBox()->setText(QStringLiteral("%"));
        button("超级按钮13")->click();
        QCOMPARE(list()->rowCount(), 1);
        clickHeader(kApplied);
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(searchBox()->text(), QStringLiteral("%"));
    }

    void selectionDecidesTheAuditButtons()
    {
        // Audit is enabled only while a not-audited account is selected and cancel only for an
        // audited one; load drops the selection and disables both again.
        page_->load();
        QVERIFY(!button("审核_按钮6")->isEnabled());
        QVERIFY(!button("取消审核_按钮7")->isEnabled());
        list()->selectRow(rowOf(list(), "u_b"));
        QVERIFY(button("审核_按钮6")->isEnabled());
        QVERIFY(!button("取消审核_按钮7")->isEnabled());
        list()->selectRow(rowOf(list(), "u_a"));
        QVERIFY(!button("审核_按钮6")->isEnabled());
        QVERIFY(button("取消审核_按钮7")->isEnabled());
        page_->load();
        QVERIFY(!button("审核_按钮6")->isEnabled());
        QVERIFY(!button("取消审核_按钮7")->isEnabled());
    }

    void auditAndCancelAudit()
    {
        ui::DialogScript script;
        page_->load();
        // Calling the slots directly reaches their no-selection messages, which the disabled
        // buttons would keep a click from reaching.
        page_->onAuditUnitAccountClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("请先选择需要审核的用户!"));
        page_->onCancelUnitAccountAuditClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("请先选择需要取消审核的用户!"));

        const int r = rowOf(list(), "u_b");
        list()->selectRow(r);
        button("审核_按钮6")->click();
        // The message starts with the selected user name; the shown cell and the sfsh column both
        // become Y.
        QCOMPARE(script.lastMessage(), QStringLiteral("u_b，已审额。"));
        QCOMPARE(list()->text(r, kAudit), QStringLiteral("Y"));
        QCOMPARE(accountColumn(conn(), "u_b", "sfsh"), QStringLiteral("Y"));
        // The buttons keep their state until the selection changes.
        QVERIFY(button("审核_按钮6")->isEnabled());
        // The cancel button is still disabled here, so its slot is called directly.
        page_->onCancelUnitAccountAuditClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("u_b，已取消审额。"));
        QCOMPARE(list()->text(r, kAudit), QStringLiteral("N"));
        QCOMPARE(accountColumn(conn(), "u_b", "sfsh"), QStringLiteral("N"));
    }

    void auditOfAnAccountDeletedMeanwhileIsRefused()
    {
        ui::DialogScript script;
        page_->load();
        const int r = rowOf(list(), "u_b");
        list()->selectRow(r);
        // Deleted through the page's own connection after the row was selected; the audit must
        // find it gone, write nothing, say so and reload the list without u_b.
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_yhb where yhm='u_b'")).ok);
        button("审核_按钮6")->click();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='u_b'"), 0);
        QCOMPARE(userNames(list()), QStringList({"u_c", "u_d", "u_a"}));
    }

    // The selected row is the account the buttons act on, as it shows it.
    // Meanwhile another super user deleted it and another school applied
    // under the same name, or its details were changed: the audit, the
    // cancelled audit and the deletion leave the account as it is, say that
    // another user changed it, and the list shows the accounts as they are.
    void listActionsActOnlyOnTheAccountAsShown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("change");
        for (const char* action : {"audit", "cancel audit", "delete"})
            for (const char* change : {"name taken again", "details changed"})
                QTest::addRow("%s, %s", action, change) << action << change;
    }
    void listActionsActOnlyOnTheAccountAsShown()
    {
        QFETCH(QString, action);
        QFETCH(QString, change);
        // Cancel audit needs an audited row, u_a, and the other actions a not-audited one, u_b, so
        // each button would act if the row were unchanged.
        const QString userName = action == QLatin1String("cancel audit") ? QStringLiteral("u_a") : QStringLiteral("u_b");
        ui::DialogScript script;
        page_->load();
        list()->selectRow(rowOf(list(), userName));
        // A second connection stands for the other super user.
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        if (change == QLatin1String("name taken again")) {
            QVERIFY(other->exec(QStringLiteral("delete from zvk_yhb where yhm=?"), {userName}).ok);
            UnitAccount taker{userName, QStringLiteral("冒"), QStringLiteral("别的学校")};
            // The newcomer keeps the audit flag the shown row had, so only its name, unit and
            // applied date differ from what the page shows.
            taker.audit = action == QLatin1String("cancel audit") ? QStringLiteral("Y") : QStringLiteral("N");
            taker.appliedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
            admintest::insertAccount(other.get(), taker);
        } else {
            QVERIFY(other->exec(QStringLiteral("update zvk_yhb set gzdw='别的学校' where yhm=?"), {userName}).ok);
        }
        // The row is read after the other user's change and again after the click, so any write by
        // the page would show as a difference.
        const QString rowSql = QStringLiteral("select concat_ws('|', xm, gzdw, sfsh) from zvk_yhb where yhm=?");
        const QString theirs = conn()->query(rowSql, {userName}).readText(0);
        // Yes is scripted so a delete gets past its confirmation question.
        script.answerConfirm(true);
        if (action == QLatin1String("audit"))
            button("审核_按钮6")->click();
        else if (action == QLatin1String("cancel audit"))
            button("取消审核_按钮7")->click();
        else
            button("删除用户_按钮5")->click();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(conn()->query(rowSql, {userName}).readText(0), theirs);
        // The list has been reloaded and shows the unit the other user wrote.
        QCOMPARE(list()->text(rowOf(list(), userName), kUnit), QStringLiteral("别的学校"));
    }

    // The account dialog opens only once its account has been read: when
    // the read is cut off, the line says so and no dialog with empty boxes
    // opens.
    void theDialogOpensOnlyWithItsAccountRead()
    {
        ui::DialogScript script;
        // The login connection goes through a proxy that can cut chosen statements on their way to
        // the server.
        testdb::LoginThroughProxy through(config_);
        page_->load();
        list()->selectRow(rowOf(list(), "u_a"));
        // Each of the next two statements starting with this text is cut before the server
        // receives it.
        for (int i = 0; i < 2; ++i)
            through.proxy().cutNext(QStringLiteral("select * from zvk_yhb where yhm"),
                                    testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
        // Any dialog that does open is rejected at once so the test cannot hang on it; opened()
        // reports whether one did.
        admintest::ModalWatcher<UserEditDialog> watcher([](UserEditDialog* d) { d->reject(); });
        button("修改用户_按钮4")->click();
        // Waiting lets queued events run, so a dialog opened after the click would still be seen.
        QTest::qWait(20);
        QVERIFY(through.proxy().hasCut());
        QVERIFY(!watcher.opened());
        // The only message is the lost-connection text.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("与数据库服务器的连接已断开，请稍后再试。")});
    }

    void deleteAsksFirst()
    {
        ui::DialogScript script;
        page_->load();
        // With no selection the page says so and asks nothing.
        page_->onDeleteUnitAccountClicked();
        QCOMPARE(script.lastMessage(), QStringLiteral("请先选择一个用户！"));
        QVERIFY(script.questions().isEmpty());

        list()->selectRow(rowOf(list(), "u_c"));
        // Answering no leaves the row in the table and the list at four rows.
        script.answerConfirm(false);
        button("删除用户_按钮5")->click();
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否真的要删除‘u_c’吗？")});
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='u_c'"), 1);
        QCOMPARE(list()->rowCount(), 4);

        // Answering yes deletes the row, reports success and reloads the list without u_c.
        script.answerConfirm(true);
        button("删除用户_按钮5")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功！"));
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='u_c'"), 0);
        QCOMPARE(userNames(list()), QStringList({"u_b", "u_d", "u_a"}));
        // No dialog came up that the script had not been told to expect.
        QVERIFY(script.unexpected().isEmpty());
    }

    void deleteOfAnAccountDeletedMeanwhileIsRefused()
    {
        ui::DialogScript script;
        page_->load();
        list()->selectRow(rowOf(list(), "u_c"));
        // The row is gone before the click: the page still asks, then refuses with the
        // changed-by-another-user message and reloads.
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_yhb where yhm='u_c'")).ok);
        script.answerConfirm(true);
        button("删除用户_按钮5")->click();
        QCOMPARE(script.lastMessage(), ui::kChangedByAnotherUser);
        QCOMPARE(userNames(list()), QStringList({"u_b", "u_d", "u_a"}));
    }

    void onlySuperUsersChangeAccounts()
    {
        // Logged in as u_a with type 1; each slot gives one message that is not its success text,
        // and u_b stays present and not audited.
        testdb::setLoggedIn(QStringLiteral("u_a"), QStringLiteral("1"));
        ui::DialogScript script;
        script.answerConfirm(true);
        page_->load();
        list()->selectRow(rowOf(list(), "u_b"));
        page_->onAuditUnitAccountClicked();
        page_->onDeleteUnitAccountClicked();
        QCOMPARE(script.messages().size(), 2);
        QVERIFY(!script.messages().contains(QStringLiteral("u_b，已审额。")));
        QVERIFY(!script.messages().contains(QStringLiteral("删除成功！")));
        QCOMPARE(accountColumn(conn(), "u_b", "sfsh"), QStringLiteral("N"));
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='u_b'"), 1);
    }

    void modifyNeedsASelectedRow()
    {
        ui::DialogScript script;
        page_->load();
        admintest::ModalWatcher<UserEditDialog> watcher([](UserEditDialog* d) { d->reject(); });
        button("修改用户_按钮4")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("请先选择一个用户！"));
        // A double click without a selected row opens nothing and says nothing.
        page_->onUnitAccountListDoubleClicked(-1);
        QCOMPARE(script.messages().size(), 1);
        QTest::qWait(20);
        QVERIFY(!watcher.opened());
    }

    // A search narrows the list to one row; the add that follows must reload all accounts
    // regardless of it.
    void addFromThePageListsAllAgain()
    {
        ui::DialogScript script;
        page_->load();
        searchBox()->setText(QStringLiteral("%"));
        button("超级按钮13")->click();
        QCOMPARE(list()->rowCount(), 1);
        // Inside the modal dialog the callback fills every required box and clicks save.
        admintest::ModalWatcher<UserEditDialog> watcher([](UserEditDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("用户名_编辑框1"))->setText(QStringLiteral("u_new"));
                d->findChild<QLineEdit*>(QStringLiteral("密码_编辑框2"))->setText(QStringLiteral("pw"));
                d->findChild<QLineEdit*>(QStringLiteral("确认密码_编辑框3"))->setText(QStringLiteral("pw"));
                d->findChild<QLineEdit*>(QStringLiteral("姓名_编辑框4"))->setText(QStringLiteral("戊"));
                d->findChild<QLineEdit*>(QStringLiteral("学校_编辑框5"))->setText(QStringLiteral("新学校"));
                d->findChild<QLineEdit*>(QStringLiteral("学校地址_编辑框6"))->setText(QStringLiteral("路"));
                d->findChild<QLineEdit*>(QStringLiteral("学校电话_编辑框7"))->setText(QStringLiteral("1"));
                d->findChild<QLineEdit*>(QStringLiteral("个人电话_编辑框8"))->setText(QStringLiteral("2"));
                d->findChild<QPushButton*>(QStringLiteral("增加修改按钮"))->click();
            });
        button("增加用户_按钮3")->click();
        QVERIFY(watcher.opened());
        QCOMPARE(script.lastMessage(), QStringLiteral("申请成功！"));
        QCOMPARE(accountColumn(conn(), "u_new", "yhlx"), QStringLiteral("1"));
        // Four listed accounts plus the new one; u_new comes first because it is not audited and
        // was applied for last.
        QCOMPARE(list()->rowCount(), 5);
        QCOMPARE(list()->text(0, kUserName), QStringLiteral("u_new"));  // newest not audited first
    }

    void modifyFromADoubleClick()
    {
        ui::DialogScript script;
        page_->load();
        const int r = rowOf(list(), "u_a");
        list()->selectRow(r);
        QString shownName;
        admintest::ModalWatcher<UserEditDialog> watcher([&shownName](UserEditDialog* d) {
                shownName = d->findChild<QLineEdit*>(QStringLiteral("用户名_编辑框1"))->text();
                d->findChild<QLineEdit*>(QStringLiteral("姓名_编辑框4"))->setText(QStringLiteral("甲改"));
                d->findChild<QPushButton*>(QStringLiteral("增加修改按钮"))->click();
            });
        // A point inside row r's rectangle; the single click selects the row before the double
        // click opens the dialog on it.
        const QPoint at = list()->visualItemRect(list()->topLevelItem(r)).topLeft() + QPoint(20, 5);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(watcher.opened());
        // The dialog shows the user name of the selected row.
        QCOMPARE(shownName, QStringLiteral("u_a"));
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功！"));
        // After the save the list shows the changed name.
        QCOMPARE(list()->text(rowOf(list(), "u_a"), kName), QStringLiteral("甲改"));
    }

    void cancelledDialogRefillsNothing()
    {
        ui::DialogScript script;
        page_->load();
        list()->selectRow(rowOf(list(), "u_b"));
        // A row added behind the page's back shows only when something refills.
        admintest::insertAccount(conn(), {QStringLiteral("u_late"), QStringLiteral("晚"), QStringLiteral("晚校")});
        // Cancel closes the dialog without a reload, so u_late stays hidden, the list keeps four
        // rows and no message appears.
        admintest::ModalWatcher<UserEditDialog> watcher(
            [](UserEditDialog* d) { d->findChild<QPushButton*>(QStringLiteral("取消"))->click(); });
        button("修改用户_按钮4")->click();
        QVERIFY(watcher.opened());
        QCOMPARE(list()->rowCount(), 4);
        QVERIFY(script.messages().isEmpty());
    }
};

QTEST_MAIN(UnitAccountsPageTest)
#include "unit_accounts_page_test.moc"
