// Page "权根管理": the judge and super-user list, system settings and the
// whole-table clean-ups.
#include "AdminTestSupport.h"
#include "admin/CheckedWrite.h"
#include "admin/OfficialAccountsGroup.h"
#include "admin/PermissionsPage.h"
#include "admin/UserEditDialog.h"
#include "app/Session.h"
#include "db/DateText.h"
#include "db/PasswordHash.h"
#include "setup/JudgeAssignmentDialog.h"
#include "support/NumberBoxCases.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using admintest::accountColumn;
using admintest::countRows;
using admintest::UnitAccount;
using admin::PermissionsPage;
using admin::UserEditDialog;

namespace {
// Column indexes into the report list. Column 1 holds the user name, 2 the account type and 3 the
// audit flag. Column 0 holds the 1-based row number, as officialListLeavesOutAdminAndUnits checks.
constexpr int kUserName = 1, kType = 2, kAudit = 3;

// Collects the user-name column of every row in display order, so a comparison checks both which
// accounts are listed and their sort order. An empty list yields an empty QStringList.
QStringList userNames(const ui::ReportList* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, kUserName);
    return out;
}

// The five tables the clean-up buttons empty. tableCounts walks them so each clean-up test can
// show that only the target table changed.
const QStringList kTables = {"zvk_mxlb", "zvk_mxxm", "zvk_bmxxb", "zvk_xsbm", "zvk_yhb"};
}  // namespace

// Drives a PermissionsPage against a test database. initTestCase builds the database once. init
// logs in as admin, seeds four accounts and builds a new page for each test. cleanup destroys the
// page so no widget state carries over between rows of the data-driven tests.
class PermissionsPageTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // Owned here, created in init and reset in cleanup before the next init builds a fresh one.
    std::unique_ptr<PermissionsPage> page_;

    // Seeds, checks and queries all go through the app's login connection, the one the page uses.
    // Tests that need another user open a second connection on purpose.
    db::Connection* conn() { return app::loginConnection(); }
    // Looks up a child widget of the page by object name. The default type is QPushButton, so
    // control("...")->click() needs no template argument.
    template <typename T = QPushButton>
    T* control(const char* name)
    {
        return admintest::child<T>(page_.get(), name);
    }
    // The official-account report list. rowOf returns -1 for an absent name, and the "none"
    // selection row relies on selectRow(-1) leaving nothing selected.
    ui::ReportList* list() { return control<ui::ReportList>("用户管理_超级列表框2"); }
    int rowOf(const QString& userName) { return userNames(list()).indexOf(userName); }

    // Seeds three official accounts and one unit account with distinct application times, so the
    // list's sort can be checked. judge_ok is audited. judge_new is not audited and applied after
    // judge_ok. super2 has role "3", is audited and applied last. unit1 keeps UnitAccount's
    // default role and must never appear in the list.
    void addOfficials()
    {
        UnitAccount judgeOk{QStringLiteral("judge_ok"), QStringLiteral("审过"), QStringLiteral("体校")};
        judgeOk.role = QStringLiteral("2");
        judgeOk.audit = QStringLiteral("Y");
        judgeOk.appliedAt = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
        UnitAccount judgeNew{QStringLiteral("judge_new"), QStringLiteral("新裁"), QStringLiteral("体校")};
        judgeNew.role = QStringLiteral("2");
        judgeNew.appliedAt = QDateTime(QDate(2026, 1, 3), QTime(8, 0));
        UnitAccount super2{QStringLiteral("super2"), QStringLiteral("超"), QStringLiteral("协会")};
        super2.role = QStringLiteral("3");
        super2.audit = QStringLiteral("Y");
        super2.appliedAt = QDateTime(QDate(2026, 1, 4), QTime(8, 0));
        UnitAccount unit{QStringLiteral("unit1"), QStringLiteral("单"), QStringLiteral("一中")};
        // The insertion order differs from the expected display order, so the list's order cannot
        // come from insertion alone.
        for (const UnitAccount& a : {judgeOk, judgeNew, super2, unit})
            admintest::insertAccount(conn(), a);
    }

    // Puts rows into the four tables other than zvk_yhb: 2 in zvk_mxlb, 3 in zvk_mxxm, 1 in
    // zvk_bmxxb and 2 in zvk_xsbm. These are the counts that eachButtonClearsOnlyItsTable expects
    // to see named in the password prompt.
    void addRowsEverywhere()
    {
        for (const QString& sql :
             {QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('A1', '航模', 'Y'), ('A2', '车模', 'N')"),
              QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc) values ('A1', 'X1', '手掷'), ('A1', 'X2', '弹射'),"
                             " ('A2', 'X3', '遥控')"),
              QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx) values ('unit1', 'A1', '一中')"),
              QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, xsxm) values ('unit1', 'A1', '001', 'X1', "
                             "'小明'), ('unit1', 'A1', '002', 'X1', '小红')")}) {
            // Each insert is checked on its own, so a failure reports the database error instead
            // of surfacing later as a wrong count.
            const db::SqlStatus st = conn()->exec(sql);
            QVERIFY2(st.ok, qPrintable(st.error.message));
        }
    }

    // The settings row as an association keeps it in season.
    void storeSeasonSettings()
    {
        // Sets every column the settings controls read to known values that differ from a fresh
        // database. Later whole-row comparisons can then tell a save apart from a refused one.
        QVERIFY(conn()->exec(QStringLiteral("update zvk_qxsz set ckbt='市青少年科技体育协会', bmkqsj='2026-03-01 00:00:00', "
                                            "bmgbsj='2026-06-30 00:00:00', yhsq='N', yhdl='N', mxbmrs=6, bmrcx=3, "
                                            "bz='http://old.example.org/'")).ok);
    }
    // Flattens the settings row into one pipe-joined string, with NULL dates spelled out as
    // "NULL". Comparing the whole string proves that no column at all was written.
    QString storedSettings()
    {
        return conn()
            ->query(QStringLiteral("select concat_ws('|', ckbt, coalesce(bmkqsj, 'NULL'), coalesce(bmgbsj, 'NULL'), "
                                   "yhsq, yhdl, mxbmrs, bmrcx, bz) as s from zvk_qxsz"))
            .readText("s");
    }

    // A snapshot of the row counts of all five clean-up tables. It is compared as a whole to show
    // that a refused or cancelled clean-up changed nothing anywhere.
    QMap<QString, qint64> tableCounts()
    {
        QMap<QString, qint64> counts;
        for (const QString& t : kTables)
            counts[t] = countRows(conn(), t);
        return counts;
    }

private slots:
    void initTestCase()
    {
        // The database is created once for the whole test case, and its configuration is kept for
        // opening extra connections later.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // The order matters: the admin session and the official accounts must exist before the
        // page is built. Each test then calls load itself where the list or the settings must be
        // read.
        admintest::startAsAdmin(config_);
        addOfficials();
        page_ = std::make_unique<PermissionsPage>();
        page_->show();
    }

    // Destroying the page here means every test, and every data row, starts from a newly built
    // page.
    void cleanup() { page_.reset(); }

    // Judge and super-user list.

    void officialListLeavesOutAdminAndUnits()
    {
        // load fills the list from the accounts seeded in init. admin and unit1 are both absent
        // from the expected result.
        page_->load();
        // Not audited first, then the newest application first.
        QCOMPARE(userNames(list()), QStringList({"judge_new", "super2", "judge_ok"}));
        // Thirteen columns, the last one headed with the application date.
        QCOMPARE(list()->columnCount(), 13);
        QCOMPARE(list()->headerItem()->text(12), QStringLiteral("申请日期"));
        const int r = rowOf("super2");
        // Column 0 numbers rows from 1, so the row at index r shows r + 1.
        QCOMPARE(list()->text(r, 0), QString::number(r + 1));
        QCOMPARE(list()->text(r, kType), QStringLiteral("3"));
        QCOMPARE(list()->text(r, kAudit), QStringLiteral("Y"));
        QCOMPARE(list()->text(r, 5), QStringLiteral("协会"));
        // The application time shows as a date in year-month-day form, with its clock time
        // dropped.
        QCOMPARE(list()->text(r, 12), QStringLiteral("2026年1月4日"));
    }

    void anAccountNamedDifferentlyFromAdminIsListed()
    {
        // Only "admin" itself is left out; "Admin" is an ordinary account.
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_yhb where yhm='admin'")).ok);
        // "Admin" differs from the excluded name only in case, so the exclusion must compare user
        // names case-sensitively.
        UnitAccount other{QStringLiteral("Admin"), QStringLiteral("别人"), QStringLiteral("协会")};
        other.role = QStringLiteral("3");
        admintest::insertAccount(conn(), other);
        page_->load();
        QVERIFY(userNames(list()).contains(QStringLiteral("Admin")));
    }

    // Each row picks one account and the expected enabled state of the audit (按钮29), cancel-audit
    // (按钮30) and judge-assignment (按钮40) buttons. From the rows: audit needs an unaudited account,
    // cancel-audit needs an audited one, and judge assignment needs an audited role-"2" account.
    void selectionDecidesTheButtons_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<bool>("audit");
        QTest::addColumn<bool>("cancelAudit");
        QTest::addColumn<bool>("assignJudge");
        QTest::newRow("judge not audited") << "judge_new" << true << false << false;
        QTest::newRow("audited judge") << "judge_ok" << false << true << true;
        QTest::newRow("audited super user") << "super2" << false << true << false;
        QTest::newRow("none") << "" << false << false << false;
    }
    void selectionDecidesTheButtons()
    {
        QFETCH(QString, userName);
        QFETCH(bool, audit);
        QFETCH(bool, cancelAudit);
        QFETCH(bool, assignJudge);
        page_->load();
        list()->selectRow(rowOf("judge_ok"));  // all three are on some state first
        // Selecting judge_ok first enables cancel-audit and judge-assignment. This makes each row
        // prove that the second selection updates every button rather than inheriting its state.
        // In the "none" row the second selection is -1.
        list()->selectRow(rowOf(userName));
        QCOMPARE(control("按钮29")->isEnabled(), audit);
        QCOMPARE(control("按钮30")->isEnabled(), cancelAudit);
        QCOMPARE(control("按钮40")->isEnabled(), assignJudge);
    }

    // Runs three list actions in sequence on one loaded page. It audits judge_new, cancels
    // super2's audit, then tries to delete super2 twice: first with the confirmation refused, then
    // accepted.
    void auditCancelAuditAndDelete()
    {
        ui::DialogScript script;
        page_->load();
        list()->selectRow(rowOf("judge_new"));
        control("按钮29")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("judge_new，已审额。"));
        // Both the shown row and the stored sfsh column change, so the action updates the list as
        // well as the database.
        QCOMPARE(list()->text(rowOf("judge_new"), kAudit), QStringLiteral("Y"));
        QCOMPARE(accountColumn(conn(), "judge_new", "sfsh"), QStringLiteral("Y"));

        list()->selectRow(rowOf("super2"));
        control("按钮30")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("super2，已取消审额。"));
        QCOMPARE(accountColumn(conn(), "super2", "sfsh"), QStringLiteral("N"));

        // Answering no to the question leaves the account in place. The question names the
        // selected user.
        script.answerConfirm(false);
        control("按钮27")->click();
        QCOMPARE(script.questions().last(), QStringLiteral("是否真的要删除‘super2’吗？"));
        QCOMPARE(countRows(conn(), "zvk_yhb", " where yhm='super2'"), 1);
        script.answerConfirm(true);
        control("按钮27")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功！"));
        QCOMPARE(countRows(conn(), "zvk_yhb", " where yhm='super2'"), 0);
        // After the deletion the list keeps the remaining two accounts in their sort order.
        QCOMPARE(userNames(list()), QStringList({"judge_new", "judge_ok"}));
    }

    // Another super user changed the account the row shows: the list's
    // cancelled audit and deletion leave it alone and the list shows it anew.
    void listActionsActOnlyOnTheAccountAsShown()
    {
        ui::DialogScript script;
        page_->load();
        list()->selectRow(rowOf("super2"));
        // The second connection stands for another super user. Its update lands between the page's
        // read of the row and the button press.
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        QVERIFY(other->exec(QStringLiteral("update zvk_yhb set xm='换人' where yhm='super2'")).ok);
        // The cancelled audit is refused with that single message. The audit flag stays "Y", and
        // the row is re-read so it shows the other user's name.
        control("按钮30")->click();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(accountColumn(conn(), "super2", "sfsh"), QStringLiteral("Y"));
        QCOMPARE(list()->text(rowOf("super2"), 4), QStringLiteral("换人"));

        // A second, different change after the refresh shows that deletion is also checked against
        // the row as last shown. The deletion is refused and the list then shows the new address.
        QVERIFY(other->exec(QStringLiteral("update zvk_yhb set dwdz='新址' where yhm='super2'")).ok);
        list()->selectRow(rowOf("super2"));
        script.answerConfirm(true);
        control("按钮27")->click();
        QCOMPARE(script.lastMessage(), ui::kChangedByAnotherUser);
        QCOMPARE(countRows(conn(), "zvk_yhb", " where yhm='super2'"), 1);
        QCOMPARE(list()->text(rowOf("super2"), 6), QStringLiteral("新址"));
    }

    void buttonsWithoutASelection()
    {
        ui::DialogScript script;
        page_->load();
        // With nothing selected, the audit, cancel-audit and judge-assignment buttons are
        // disabled, and a disabled QPushButton ignores click(). Their handlers are therefore
        // called directly. The five prompts come back in call order, with delete and edit (按钮28)
        // sharing one text.
        page_->officialAccounts()->onAuditOfficialAccountClicked();
        page_->officialAccounts()->onCancelOfficialAccountAuditClicked();
        page_->officialAccounts()->onDeleteOfficialAccountClicked();
        control("按钮28")->click();
        page_->officialAccounts()->onAssignJudgeClicked();
        QCOMPARE(script.messages(), QStringList({QStringLiteral("请先选择需要审核的用户!"),
                                                 QStringLiteral("请先选择需要取消审核的用户!"),
                                                 QStringLiteral("请先选择一个用户！"), QStringLiteral("请先选择一个用户！"),
                                                 QStringLiteral("请选择裁判用户！")}));
        // A double click without a selection opens nothing and says nothing.
        admintest::ModalWatcher<UserEditDialog> watcher([](UserEditDialog* d) { d->reject(); });
        // Row -1 stands for a double click outside any row. The short wait gives a modal dialog
        // time to open if one were going to, and the message count stays at five.
        page_->officialAccounts()->onOfficialAccountListDoubleClicked(-1);
        QTest::qWait(20);
        QVERIFY(!watcher.opened());
        QCOMPARE(script.messages().size(), 5);
    }

    void judgeAssignmentOpensForTheSelectedJudge()
    {
        page_->load();
        list()->selectRow(rowOf("judge_ok"));
        QString judge;
        // The watcher runs once the dialog is modal. It records which judge the dialog was opened
        // for and rejects it, so the test does not block.
        admintest::ModalWatcher<setup::JudgeAssignmentDialog> watcher([&judge](setup::JudgeAssignmentDialog* d) {
            judge = d->judgeUserName();
            d->reject();
        });
        control("按钮40")->click();
        QVERIFY(watcher.opened());
        QCOMPARE(judge, QStringLiteral("judge_ok"));
    }

    // In the edit dialog, type index 0 stores yhlx "1", turning judge_ok into a unit account,
    // after which the list no longer shows it. The type box must be editable for an official
    // account.
    void anOfficialAccountTurnedUnitLeavesTheList()
    {
        ui::DialogScript script;
        page_->load();
        list()->selectRow(rowOf("judge_ok"));
        admintest::ModalWatcher<UserEditDialog> watcher([](UserEditDialog* d) {
            auto* type = d->findChild<QComboBox*>(QStringLiteral("组合框1"));
            QVERIFY(type->isEnabled());
            type->setCurrentIndex(0);
            d->findChild<QPushButton*>(QStringLiteral("增加修改按钮"))->click();
        });
        control("按钮28")->click();
        QVERIFY(watcher.opened());
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功！"));
        QCOMPARE(accountColumn(conn(), "judge_ok", "yhlx"), QStringLiteral("1"));
        QCOMPARE(userNames(list()), QStringList({"judge_new", "super2"}));
    }

    void addingFromTheOfficialList()
    {
        ui::DialogScript script;
        page_->load();
        admintest::ModalWatcher<UserEditDialog> watcher([](UserEditDialog* d) {
            // Opened from this page, the add dialog preselects type index 1, which is stored as
            // yhlx "2". The new account is therefore a judge and appears in the list.
            QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("组合框1"))->currentIndex(), 1);
            const QList<std::pair<const char*, QString>> values = {
                {"用户名_编辑框1", "judge_3"}, {"密码_编辑框2", "pw"},      {"确认密码_编辑框3", "pw"},
                {"姓名_编辑框4", "三号"},      {"学校_编辑框5", "体校"},    {"学校地址_编辑框6", "路"},
                {"学校电话_编辑框7", "1"},     {"个人电话_编辑框8", "2"}};
            // Fills every line edit of the dialog by object name, with matching password and
            // confirmation.
            for (const auto& [name, value] : values)
                d->findChild<QLineEdit*>(QString::fromUtf8(name))->setText(value);
            d->findChild<QPushButton*>(QStringLiteral("增加修改按钮"))->click();
        });
        control("按钮26")->click();
        QVERIFY(watcher.opened());
        QCOMPARE(script.lastMessage(), QStringLiteral("申请成功！"));
        QCOMPARE(accountColumn(conn(), "judge_3", "yhlx"), QStringLiteral("2"));
        QVERIFY(userNames(list()).contains(QStringLiteral("judge_3")));
    }

    // System settings.

    void settingsLoadIntoTheControls()
    {
        // yhdl is empty rather than "Y", so the unit-login pair must show off. mxbmrs and bmrcx
        // reach the two limit boxes as text.
        QVERIFY(conn()->exec(QStringLiteral("update zvk_qxsz set ckbt='市青少年', bmkqsj='2026-03-01 00:00:00', "
                                            "bmgbsj='2026-04-30 00:00:00', yhsq='Y', yhdl='', mxbmrs=30, "
                                            "bmrcx=4, bz='http://results.example.org/'")).ok);
        page_->load();
        QCOMPARE(control<QLineEdit>("编辑框54")->text(), QStringLiteral("市青少年"));
        QCOMPARE(control<QDateEdit>("日期框1")->date(), QDate(2026, 3, 1));
        QCOMPARE(control<QDateEdit>("日期框2")->date(), QDate(2026, 4, 30));
        // The 单选框16/17 pair follows yhsq and the 单选框14/15 pair follows yhdl, as the settings tests
        // below also rely on.
        QVERIFY(control<QRadioButton>("单选框16")->isChecked());
        QVERIFY(!control<QRadioButton>("单选框17")->isChecked());
        // Anything but "Y" shows "关".
        QVERIFY(!control<QRadioButton>("单选框14")->isChecked());
        QVERIFY(control<QRadioButton>("单选框15")->isChecked());
        QCOMPARE(control<QLineEdit>("编辑框50")->text(), QStringLiteral("30"));
        QCOMPARE(control<QLineEdit>("编辑框53")->text(), QStringLiteral("4"));
        QCOMPARE(control<QLineEdit>("编辑框48")->text(), QStringLiteral("http://results.example.org/"));
    }

    // A fresh database has no registration period: the boxes show no date
    // and a save keeps it unset, until a date is chosen.
    void unsetPeriodShowsAndSavesEmpty()
    {
        // Reads both registration dates with NULL shown as "-", so an unset date cannot be
        // confused with a stored value.
        auto stored = [this] {
            return conn()
                ->query(QStringLiteral("select concat(coalesce(bmkqsj, '-'), '|', coalesce(bmgbsj, '-')) from zvk_qxsz"))
                .readText(0);
        };
        QCOMPARE(stored(), QStringLiteral("-|-"));
        ui::DialogScript script;
        page_->load();
        auto* opens = control<QDateEdit>("日期框1");
        auto* closes = control<QDateEdit>("日期框2");
        // The empty date box's text is compared after trimming; with no date chosen it shows
        // nothing.
        QCOMPARE(opens->text().trimmed(), QString());
        QCOMPARE(closes->text().trimmed(), QString());
        control("按钮24")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        // Saving the untouched empty boxes writes NULL back, not some default date.
        QCOMPARE(stored(), QStringLiteral("-|-"));

        opens->setDate(QDate(2026, 5, 1));
        // A chosen date shows in the page's year-month-day form. The closing box stays blank and
        // is still stored as NULL.
        QCOMPARE(opens->text(), QStringLiteral("2026年5月1日"));
        QCOMPARE(closes->text().trimmed(), QString());
        control("按钮24")->click();
        QCOMPARE(stored(), QStringLiteral("2026-05-01 00:00:00|-"));

        // A box that showed a date is emptied when the row holds none.
        QVERIFY(conn()->exec(QStringLiteral("update zvk_qxsz set bmkqsj=null")).ok);
        // Reloading must clear a box that showed a date; otherwise the next save would write the
        // stale date back.
        page_->load();
        QCOMPARE(opens->text().trimmed(), QString());
    }

    void settingsSaveTakesEffectAtTheNextStart()
    {
        // loadSystemSettings fills a process-wide value that app::systemSettings returns. Loading
        // it here records the run's starting state, in which unit login is "Y".
        QVERIFY(app::loadSystemSettings(conn()));  // what this run read at its start
        const app::SystemSettings atStart = app::systemSettings();
        QCOMPARE(atStart.unitLoginOpen, QStringLiteral("Y"));
        ui::DialogScript script;
        page_->load();
        control<QLineEdit>("编辑框54")->setText(QStringLiteral("新标题"));
        control<QDateEdit>("日期框1")->setDate(QDate(2026, 5, 1));
        control<QDateEdit>("日期框2")->setDate(QDate(2026, 5, 31));
        control<QRadioButton>("单选框17")->setChecked(true);
        control<QRadioButton>("单选框15")->setChecked(true);
        // "12.8" is stored as 12 and "0.9" as 0: the decimal part is dropped, not rounded. The
        // emptied address box stores an empty string.
        control<QLineEdit>("编辑框50")->setText(QStringLiteral("12.8"));
        control<QLineEdit>("编辑框53")->setText(QStringLiteral("0.9"));
        control<QLineEdit>("编辑框48")->setText(QString());
        control("按钮24")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        // The running program keeps what it read at its start.
        QCOMPARE(app::systemSettings().unitLoginOpen, QStringLiteral("Y"));
        QCOMPARE(app::systemSettings().titlePrefix, atStart.titlePrefix);

        // The next start reads the new row on a connection of its own.
        db::ConnectionPtr next = app::openDatabaseConnection();
        QVERIFY(next);
        // Loading on the new connection overwrites the process-wide settings, so s now reflects
        // the saved row.
        QVERIFY(app::loadSystemSettings(next.get()));
        const app::SystemSettings& s = app::systemSettings();
        QCOMPARE(s.titlePrefix, QStringLiteral("新标题"));
        QCOMPARE(s.registrationOpensAt, db::wallClock(QDate(2026, 5, 1)));
        QCOMPARE(s.registrationClosesAt, db::wallClock(QDate(2026, 5, 31)));
        QCOMPARE(s.selfRegistrationOpen, QStringLiteral("N"));
        QCOMPARE(s.unitLoginOpen, QStringLiteral("N"));
        QCOMPARE(s.maxEntrantsPerCategory, 12);
        QCOMPARE(s.maxEntriesPerPerson, 0);
        QCOMPARE(s.publicationAddress, QString());

        // And turned on again.
        control<QRadioButton>("单选框14")->setChecked(true);
        control<QRadioButton>("单选框16")->setChecked(true);
        control("按钮24")->click();
        // Reloading on the same connection picks up the second save, which turns both switches
        // back to "Y".
        QVERIFY(app::loadSystemSettings(next.get()));
        QCOMPARE(app::systemSettings().unitLoginOpen, QStringLiteral("Y"));
        QCOMPARE(app::systemSettings().selfRegistrationOpen, QStringLiteral("Y"));
    }

    // A limit is stored as the number its box shows (a decimal part dropped),
    // or the save is refused, names the box and stores nothing. "typed" goes
    // through the keyboard; "set" puts the text in the box as code would.
    void settingsLimitsStoreWhatTheyShow_data()
    {
        // Each row crosses one limit box with one entry case. It gives the text entered, what the
        // box shows afterwards, and what is stored. An empty stored value means a refusal with
        // that box's own message.
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");   // the box afterwards
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::addColumn<QString>("refusal");
        const struct {
            const char* name;
            const char* box;
            const char* column;
            const char* refusal;
        } boxes[] = {{"athletes", "编辑框50", "mxbmrs", "模型单个类别最大报名人数须填写整数！"},
                     {"entries", "编辑框53", "bmrcx", "模型单个类别个人最多报名人次项须填写整数！"}};
        // The shared cases' fields are name, typed, text, shown and stored, in the same order as
        // the columns above.
        std::vector<testui::NumberBoxCase> cases = testui::wholeNumberBoxCases();
        // The limits also take a decimal part, which is dropped.
        cases.insert(cases.end(), {{"fraction", true, "12.7", "12.7", "12"},
                                   {"fraction", false, "12.7", "12.7", "12"},
                                   {"no number", false, "abc", "abc", ""},
                                   {"negative", false, "-3", "-3", ""}});
        // Two boxes times every case gives row names such as "athletes, typed fraction".
        for (const auto& b : boxes)
            for (const auto& c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 %3")
                                             .arg(QString::fromUtf8(b.name),
                                                  c.typed ? QStringLiteral("typed") : QStringLiteral("set"),
                                                  QString::fromUtf8(c.name))))
                    << QString::fromUtf8(b.box) << QString::fromUtf8(b.column) << c.typed << QString::fromUtf8(c.text)
                    << QString::fromUtf8(c.shown) << QString::fromUtf8(c.stored) << QString::fromUtf8(b.refusal);
    }

    void settingsLimitsStoreWhatTheyShow()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, column);
        QFETCH(bool, typed);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        storeSeasonSettings();
        page_->load();
        // The snapshot is taken before the click, so a refusal can be shown to write nothing at
        // all, not merely to leave its own column alone.
        const QString before = storedSettings();
        auto* limit = control<QLineEdit>(boxName.toUtf8().constData());
        limit->clear();
        // Typing goes through the box's key handling, while setText places the text directly. That
        // is why the shown text is compared rather than assumed to equal what was entered.
        if (typed)
            testui::typeText(limit, text);
        else
            limit->setText(text);
        QCOMPARE(limit->text(), shown);
        ui::DialogScript script;
        control("按钮24")->click();
        if (stored.isEmpty()) {
            QCOMPARE(script.messages(), QStringList{refusal});
            QCOMPARE(storedSettings(), before);
        } else {
            QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
            QCOMPARE(conn()->query(QStringLiteral("select %1 from zvk_qxsz").arg(column)).readText(0), stored);
        }
        // The save leaves the box's text untouched, whether it succeeded or was refused.
        QCOMPARE(limit->text(), shown);
    }

    void settingsSaveWithoutTheRowFails()
    {
        // With the settings row deleted, the save reports failure. The zero count shows it does
        // not insert a new row.
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_qxsz")).ok);
        ui::DialogScript script;
        page_->load();
        control("按钮24")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改失败！")});
        QCOMPARE(countRows(conn(), "zvk_qxsz"), 0);
    }

    // The row could not be read into the controls (the page never loaded
    // because the server did not answer, the read was cut off, or it was
    // refused): once the server answers, a save of the half-empty controls
    // is refused and the row stays as it was.
    void settingsSaveWaitsForASuccessfulRead_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("never read") << "never";
        QTest::newRow("read cut off") << "cut";
        QTest::newRow("read refused") << "refused";
    }
    void settingsSaveWaitsForASuccessfulRead()
    {
        QFETCH(QString, read);
        storeSeasonSettings();
        const QString before = storedSettings();
        // Pins the row as storeSeasonSettings wrote it, so every later comparison starts from a
        // known string.
        QCOMPARE(before, QStringLiteral("市青少年科技体育协会|2026-03-01 00:00:00|2026-06-30 00:00:00|N|N|6|3|"
                                        "http://old.example.org/"));
        ui::DialogScript script;
        {
            // Inside this block the login goes through a proxy. In the "never" case no load
            // happens at all, so the controls stay as the page was built.
            testdb::LoginThroughProxy through(config_);
            if (read == QLatin1String("cut")) {
                // The read and its retry on a new connection.
                for (int i = 0; i < 2; ++i)
                    through.proxy().cutNext(QStringLiteral("select * from zvk_qxsz"),
                                            testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
                page_->load();
                QVERIFY(through.proxy().hasCut());
            } else if (read == QLatin1String("refused")) {
                // The "refused" case hides the table under another name during the read, using a
                // separate root connection, and restores it before the save.
                db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_qxsz TO zvk_qxsz_away")).ok);
                page_->load();
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_qxsz_away TO zvk_qxsz")).ok);
            }
            // In every case the title box is empty, showing that the read never filled the
            // controls.
            QCOMPARE(control<QLineEdit>("编辑框54")->text(), QString());
            control<QLineEdit>("编辑框48")->setText(QStringLiteral("http://results.example.org/"));
            control("按钮24")->click();
            QCOMPARE(script.lastMessage(), ui::kFormNotRead);
            QVERIFY(!script.messages().contains(QStringLiteral("修改成功")));
            // Even though the address box was edited, the row stays exactly as before and no
            // success message appears.
            QCOMPARE(storedSettings(), before);
        }
        // Read once the server answers, the row is saved as usual.
        page_->load();
        // Leaving the block ends the proxy, so this load reads the row normally and the same edit
        // now saves.
        QCOMPARE(control<QLineEdit>("编辑框54")->text(), QStringLiteral("市青少年科技体育协会"));
        control<QLineEdit>("编辑框48")->setText(QStringLiteral("http://results.example.org/"));
        control("按钮24")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(storedSettings(), QStringLiteral("市青少年科技体育协会|2026-03-01 00:00:00|2026-06-30 00:00:00|N|N|6|3|"
                                                  "http://results.example.org/"));
    }

    // Another super user saved the settings while the page showed them: the
    // save writes nothing over that change, says so, and shows the row as it
    // is now; saved again from there, it goes through.
    void settingsSaveOverAnotherUsersChangeIsRefused()
    {
        storeSeasonSettings();
        ui::DialogScript script;
        page_->load();
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        // The other connection changes yhdl and mxbmrs after the page's read. theirs records the
        // row as it stands after that change.
        QVERIFY(other->exec(QStringLiteral("update zvk_qxsz set yhdl='Y', mxbmrs=8")).ok);
        const QString theirs = storedSettings();
        control<QLineEdit>("编辑框54")->setText(QStringLiteral("新标题"));
        control("按钮24")->click();
        // Only the conflict message is shown and the row keeps the other user's values. The page
        // reloads them, discarding the local title edit.
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(storedSettings(), theirs);
        QCOMPARE(control<QLineEdit>("编辑框54")->text(), QStringLiteral("市青少年科技体育协会"));
        QVERIFY(control<QRadioButton>("单选框14")->isChecked());
        QCOMPARE(control<QLineEdit>("编辑框50")->text(), QStringLiteral("8"));

        // Re-entering the title over the reloaded controls saves it, and the other user's yhdl "Y"
        // and limit 8 are kept in the row.
        control<QLineEdit>("编辑框54")->setText(QStringLiteral("新标题"));
        control("按钮24")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(storedSettings(), QStringLiteral("新标题|2026-03-01 00:00:00|2026-06-30 00:00:00|N|Y|8|3|"
                                                  "http://old.example.org/"));
    }

    void restoreButtonDoesNothing()
    {
        ui::DialogScript script;
        page_->load();
        control<QLineEdit>("编辑框54")->setText(QStringLiteral("改了没存"));
        // 按钮25 neither reloads the controls nor writes anything, and it shows no message.
        control("按钮25")->click();
        QCOMPARE(control<QLineEdit>("编辑框54")->text(), QStringLiteral("改了没存"));
        QVERIFY(script.messages().isEmpty());
        // The stored title is still the fresh database's value, so the unsaved edit never reached
        // the row.
        QCOMPARE(conn()->query(QStringLiteral("select ckbt from zvk_qxsz")).readText("ckbt"), QStringLiteral("科技体育竞赛"));
    }

    void onlySuperUsersSaveSettings()
    {
        // Logged in as the role-"2" account judge_ok. The save gives exactly one message that is
        // not the success text, and the title stays as stored.
        testdb::setLoggedIn(QStringLiteral("judge_ok"), QStringLiteral("2"));
        ui::DialogScript script;
        page_->load();
        control<QLineEdit>("编辑框54")->setText(QStringLiteral("不该存"));
        control("按钮24")->click();
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.lastMessage() != QStringLiteral("修改成功"));
        QCOMPARE(conn()->query(QStringLiteral("select ckbt from zvk_qxsz")).readText("ckbt"), QStringLiteral("科技体育竞赛"));
    }

    // Data clean-up.

    void eachButtonClearsOnlyItsTable_data()
    {
        // Each row names a clean-up button, its table, and the number of rows it should remove and
        // report in the password prompt.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("counted");
        QTest::newRow("categories") << "超级按钮5" << "zvk_mxlb" << qint64(2);
        QTest::newRow("items") << "超级按钮6" << "zvk_mxxm" << qint64(3);
        QTest::newRow("entry forms") << "超级按钮7" << "zvk_bmxxb" << qint64(1);
        QTest::newRow("athlete entries") << "超级按钮8" << "zvk_xsbm" << qint64(2);
        // For zvk_yhb only unit1 is counted: it is the one unit account, and judges, super users
        // and admin stay.
        QTest::newRow("unit accounts") << "超级按钮11" << "zvk_yhb" << qint64(1);
    }
    void eachButtonClearsOnlyItsTable()
    {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(qint64, counted);
        addRowsEverywhere();
        const QMap<QString, qint64> before = tableCounts();
        ui::DialogScript script;
        // The script answers the password prompt with admin's login password, then confirms the
        // second question.
        script.answerPassword(QStringLiteral("adminpw"));
        script.answerConfirm(true);
        control(button.toUtf8().constData())->click();
        QCOMPARE(script.questions(),
                 QStringList({QStringLiteral("数据库中有%1条记录，要删除请输入您的登录密码！").arg(counted),
                              QStringLiteral("您真的要清空该数据吗？")}));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("清空数据成功")});
        // The first question carries the password-input title, the second the default message
        // title.
        QCOMPARE(script.questionTitles(), (QStringList{QStringLiteral("输入密码"), ui::defaultMessageTitle()}));
        // No dialog beyond the scripted ones was shown.
        QVERIFY(script.unexpected().isEmpty());
        for (const QString& t : kTables) {
            // Worked example for the "items" row: zvk_mxxm goes from 3 rows to 0, and the other
            // four tables keep their counts.
            const qint64 expected = t == table ? before[t] - counted : before[t];
            QCOMPARE(countRows(conn(), t), expected);
        }
        if (table == QLatin1String("zvk_yhb")) {
            // Judges and super users, "admin" among them, stay.
            QCOMPARE(countRows(conn(), "zvk_yhb", " where yhlx='1'"), 0);
            QCOMPARE(countRows(conn(), "zvk_yhb", " where yhm in ('admin', 'super2', 'judge_ok', 'judge_new')"), 4);
        }
    }

    void wrongOrMissingPasswordClearsNothing_data()
    {
        // std::optional lets a row tell an empty answer apart from a cancelled prompt, which has
        // no value.
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::newRow("wrong") << std::optional<QString>(QStringLiteral("guess"));
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("cancelled") << std::optional<QString>();
        QTest::newRow("the stored hash") << std::optional<QString>(QStringLiteral("HASH"));
    }
    void wrongOrMissingPasswordClearsNothing()
    {
        QFETCH(std::optional<QString>, typed);
        // The "HASH" row types the stored password hash itself, which must not pass as the
        // password.
        if (typed && *typed == QLatin1String("HASH"))
            typed = app::loginState().currentUserPasswordHash;
        addRowsEverywhere();
        const QMap<QString, qint64> before = tableCounts();
        ui::DialogScript script;
        script.answerPassword(typed);
        control("超级按钮11")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("您录入的密码错误！")});
        // No confirmation is asked.
        QCOMPARE(script.questions().size(), 1);
        // None of the five tables changed.
        QCOMPARE(tableCounts(), before);
        // The caption shows the count whatever was typed.
        QCOMPARE(control("超级按钮11")->text(), QStringLiteral("清空用户信息\n（1）"));
    }

    void cancelledConfirmationKeepsTheRows()
    {
        // After the correct password, answering no to the second question writes nothing and shows
        // no message. The count of two shows both questions were asked.
        addRowsEverywhere();
        const QMap<QString, qint64> before = tableCounts();
        ui::DialogScript script;
        script.answerPassword(QStringLiteral("adminpw"));
        script.answerConfirm(false);
        control("超级按钮6")->click();
        QVERIFY(script.messages().isEmpty());
        QCOMPARE(script.questions().size(), 2);
        QCOMPARE(tableCounts(), before);
    }

    void emptyTableCountsZero()
    {
        // With zvk_xsbm empty, the prompt still asks and reports 0, and the clearing still reports
        // success.
        ui::DialogScript script;
        script.answerPassword(QStringLiteral("adminpw"));
        script.answerConfirm(true);
        control("超级按钮8")->click();
        QCOMPARE(script.questions().first(), QStringLiteral("数据库中有0条记录，要删除请输入您的登录密码！"));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("清空数据成功")});
    }

    void theLoginPasswordCountsNotALaterOne()
    {
        // The password changed after login (as the personal page does):
        // this run still asks for the one used at login.
        QVERIFY(conn()->exec(QStringLiteral("update zvk_yhb set mm=? where yhm='admin'"),
                             {db::passwords::hashPassword(QStringLiteral("newpw"))}).ok);
        // The tables are filled after the password change, so the first attempt has rows to
        // protect.
        addRowsEverywhere();
        ui::DialogScript script;
        script.answerPassword(QStringLiteral("newpw"));
        control("超级按钮5")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("您录入的密码错误！"));
        // "newpw" is refused and the rows stay, so the check uses the hash held since login, not
        // the row as it now stands. The login password then clears the table.
        QCOMPARE(countRows(conn(), "zvk_mxlb"), 2);
        script.answerPassword(QStringLiteral("adminpw"));
        script.answerConfirm(true);
        control("超级按钮5")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("清空数据成功"));
        QCOMPARE(countRows(conn(), "zvk_mxlb"), 0);
    }

    void aClearPasswordOfAnOlderDatabaseIsAccepted()
    {
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_yhb where yhm='admin'")).ok);
        // Re-creates admin with a clear stored password and logs in again, so the session holds
        // that password.
        testdb::addAccount(conn(), QStringLiteral("admin"), QStringLiteral("plain"), QStringLiteral("3"), true, {},
                           true);
        testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
        addRowsEverywhere();
        ui::DialogScript script;
        script.answerPassword(QStringLiteral("plain"));
        script.answerConfirm(true);
        control("超级按钮7")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("清空数据成功"));
        QCOMPARE(countRows(conn(), "zvk_bmxxb"), 0);
    }

    void onlySuperUsersClear()
    {
        // A role-"2" login gets one message and no password prompt at all, and every table keeps
        // its rows.
        testdb::setLoggedIn(QStringLiteral("judge_ok"), QStringLiteral("2"));
        addRowsEverywhere();
        const QMap<QString, qint64> before = tableCounts();
        ui::DialogScript script;
        script.answerPassword(QStringLiteral("x"));
        script.answerConfirm(true);
        control("超级按钮5")->click();
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(tableCounts(), before);
    }

    void noticeAndMessageButtonsDoNothing()
    {
        addRowsEverywhere();
        const QMap<QString, qint64> before = tableCounts();
        ui::DialogScript script;
        // 超级按钮9 and 超级按钮10 show no dialog and touch none of the five tables.
        control("超级按钮9")->click();
        control("超级按钮10")->click();
        QVERIFY(script.messages().isEmpty());
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(tableCounts(), before);
        // The warning label keeps its fixed text after those clicks.
        QCOMPARE(control<QLabel>("标签47")->text(), QStringLiteral("* 以上数据请谨慎删除，一旦删除将无法恢复。"));
    }
};

QTEST_MAIN(PermissionsPageTest)
#include "permissions_page_test.moc"
