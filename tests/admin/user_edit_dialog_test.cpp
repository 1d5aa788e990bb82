// The account dialog in its two modes and for both account lists, on the
// real database.
#include "AdminTestSupport.h"
#include "admin/CheckedWrite.h"
#include "admin/UserEditDialog.h"
#include "admin/UserEditDialogParams.h"
#include "app/Session.h"
#include "db/PasswordHash.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using admintest::accountColumn;

using admintest::child;
using admin::UserEditDialog;
using admin::UserEditDialogParams;
using admin::userEditDialogParams;

namespace {
// The dialog takes mode, list kind and user name from userEditDialogParams() when it is built, so
// each test calls this before constructing a UserEditDialog; mode 1 adds and mode 2 modifies, as
// the captions in typeListPerMode show.
void openAs(int mode, int listKind, const QString& userName = {})
{
    userEditDialogParams().userEditMode = mode;
    userEditDialogParams().userEditListKind = listKind;
    userEditDialogParams().userEditUserName = userName;
}

// Fills every box of the dialog with valid values for userName.
void fillComplete(UserEditDialog& d, const QString& userName, const QString& password)
{
    child<QLineEdit>(&d, "用户名_编辑框1")->setText(userName);
    child<QLineEdit>(&d, "密码_编辑框2")->setText(password);
    child<QLineEdit>(&d, "确认密码_编辑框3")->setText(password);
    child<QLineEdit>(&d, "姓名_编辑框4")->setText(QStringLiteral("李老师"));
    child<QLineEdit>(&d, "学校_编辑框5")->setText(QStringLiteral("实验小学"));
    child<QLineEdit>(&d, "学校地址_编辑框6")->setText(QStringLiteral("解放路2号"));
    child<QLineEdit>(&d, "学校电话_编辑框7")->setText(QStringLiteral("0571-888"));
    child<QLineEdit>(&d, "个人电话_编辑框8")->setText(QStringLiteral("13800000000"));
    child<QLineEdit>(&d, "电子邮件_编辑框9")->setText(QStringLiteral("li@example.org"));
    child<QLineEdit>(&d, "QQ号码_编辑框10")->setText(QStringLiteral("12345"));
    child<QPlainTextEdit>(&d, "备注_编辑框11")->setPlainText(QStringLiteral("新用户"));
}

// The save button adds or modifies according to the mode; its caption follows the window title.
void clickSave(UserEditDialog& d) { child<QPushButton>(&d, "增加修改按钮")->click(); }
}  // namespace

// Each test starts as admin with default dialog params, on the database created once in
// initTestCase.
class UserEditDialogTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

    db::Connection* conn() { return app::loginConnection(); }

    // Adds "OldName" from the list of listKind; taken: refused as a name in use.
    void addOldName(int listKind, bool taken)
    {
        // Messages shown while the helper runs are captured by this script alone.
        ui::DialogScript script;
        openAs(1, listKind);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("OldName"), QStringLiteral("pw1"));
        clickSave(d);
        QCOMPARE(script.messages(),
                 QStringList{taken ? QStringLiteral("用户名已存在！请换名。") : QStringLiteral("申请成功！")});
        // Counting by 'oldname' finds the row saved as OldName, since the server compares names
        // without case.
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='oldname'"), taken ? 0 : 1);
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        admintest::startAsAdmin(config_);
        // Restoring the defaults keeps one test's openAs values, or the dialog's own clearing of
        // them, from reaching the next test.
        userEditDialogParams() = UserEditDialogParams();
    }

    void typeListPerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("listKind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("typeEnabled");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("userNameReadOnly");
        // The type box's index maps to the role: index 0 is role 1, 1 is 2 and 2 is 3. Adding from
        // list 1 fixes role 1 with the box disabled; adding from list 2 enables it at index 1,
        // role 2; modifying u1, stored with role 1, shows index 0 in either list.
        QTest::newRow("add unit") << 1 << 1 << "增加用户" << false << 0 << "1" << false;
        QTest::newRow("add official") << 1 << 2 << "增加用户" << true << 1 << "2" << false;
        QTest::newRow("modify unit") << 2 << 1 << "修改用户" << false << 0 << "1" << true;
        QTest::newRow("modify official") << 2 << 2 << "修改用户" << true << 0 << "1" << true;
    }
    void typeListPerMode()
    {
        QFETCH(int, mode);
        QFETCH(int, listKind);
        QFETCH(QString, caption);
        QFETCH(bool, typeEnabled);
        QFETCH(int, typeIndex);
        QFETCH(QString, role);
        QFETCH(bool, userNameReadOnly);
        admintest::insertAccount(conn(), {QStringLiteral("u1"), QStringLiteral("王"), QStringLiteral("一中")});
        openAs(mode, listKind, QStringLiteral("u1"));
        UserEditDialog d;
        QCOMPARE(d.windowTitle(), caption);
        QCOMPARE(child<QPushButton>(&d, "增加修改按钮")->text(), caption);
        // The dialog has the same fixed size in every mode.
        QCOMPARE(d.size(), QSize(560, 361));
        auto* type = child<QComboBox>(&d, "组合框1");
        QCOMPARE(type->count(), 3);
        QCOMPARE(type->itemText(2), QStringLiteral("超级用户"));
        QCOMPARE(type->isEnabled(), typeEnabled);
        QCOMPARE(type->currentIndex(), typeIndex);
        QCOMPARE(d.userEditRole(), role);
        QCOMPARE(child<QLineEdit>(&d, "用户名_编辑框1")->isReadOnly(), userNameReadOnly);
        QVERIFY(child<QLineEdit>(&d, "申请日期_编辑框2")->isReadOnly());
        // Adding starts not audited, with 单选框2 checked and flag N, and fills the application date
        // with today's date as year, month and day without leading zeros.
        if (mode == 1) {
            QVERIFY(child<QRadioButton>(&d, "单选框2")->isChecked());
            QCOMPARE(d.userEditAuditFlag(), QStringLiteral("N"));
            QCOMPARE(child<QLineEdit>(&d, "申请日期_编辑框2")->text(),
                     QStringLiteral("%1年%2月%3日")
                         .arg(QDate::currentDate().year())
                         .arg(QDate::currentDate().month())
                         .arg(QDate::currentDate().day()));
        }
    }

    // Each row names one required box that the test empties after filling all of them.
    void addingNeedsEveryRequiredField_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("user name") << "用户名_编辑框1";
        QTest::newRow("password") << "密码_编辑框2";
        QTest::newRow("confirmation") << "确认密码_编辑框3";
        QTest::newRow("name") << "姓名_编辑框4";
        QTest::newRow("unit") << "学校_编辑框5";
        QTest::newRow("address") << "学校地址_编辑框6";
        QTest::newRow("unit phone") << "学校电话_编辑框7";
        QTest::newRow("phone") << "个人电话_编辑框8";
    }
    void addingNeedsEveryRequiredField()
    {
        QFETCH(QString, box);
        ui::DialogScript script;
        openAs(1, 1);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("newunit"), QStringLiteral("pw1"));
        // child takes a char pointer, so the box name is passed as UTF-8.
        child<QLineEdit>(&d, box.toUtf8().constData())->clear();
        clickSave(d);
        // One empty required box is enough for the message; nothing is added and the dialog's
        // result stays Rejected.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("带*必须填写!")});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // Only the row present before the save remains.
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb"), 1);
    }

    // Email, QQ and notes are optional: with all three empty the add succeeds and the email column
    // reads back as an empty QString.
    void optionalFieldsMayStayEmpty()
    {
        ui::DialogScript script;
        openAs(1, 1);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("newunit"), QStringLiteral("pw1"));
        child<QLineEdit>(&d, "电子邮件_编辑框9")->clear();
        child<QLineEdit>(&d, "QQ号码_编辑框10")->clear();
        child<QPlainTextEdit>(&d, "备注_编辑框11")->clear();
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("申请成功！")});
        QCOMPARE(accountColumn(conn(), "newunit", "dzyj"), QString());
    }

    // A confirmation that differs empties both password boxes but leaves the other boxes as typed,
    // and adds nothing.
    void addingWithDifferentConfirmationEmptiesBoth()
    {
        ui::DialogScript script;
        openAs(1, 1);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("newunit"), QStringLiteral("pw1"));
        child<QLineEdit>(&d, "确认密码_编辑框3")->setText(QStringLiteral("pw2"));
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("确认密码不正确，请重输。")});
        QVERIFY(child<QLineEdit>(&d, "密码_编辑框2")->text().isEmpty());
        QVERIFY(child<QLineEdit>(&d, "确认密码_编辑框3")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(&d, "姓名_编辑框4")->text(), QStringLiteral("李老师"));
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb"), 1);
    }

    void addingAnExistingUserNameIsRefused()
    {
        // taken exists before the add; adding it from list 2 is refused and the stored row keeps
        // its name 原来.
        admintest::insertAccount(conn(), {QStringLiteral("taken"), QStringLiteral("原来"), QStringLiteral("二中")});
        ui::DialogScript script;
        openAs(1, 2);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("taken"), QStringLiteral("pw1"));
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("用户名已存在！请换名。")});
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb"), 2);
        QCOMPARE(accountColumn(conn(), "taken", "xm"), QStringLiteral("原来"));
        // The server compares names without case, as the key does.
        fillComplete(d, QStringLiteral("TAKEN"), QStringLiteral("pw1"));
        // The same dialog is saved again after the refusal; the upper-case TAKEN is refused too
        // and no row is added.
        clickSave(d);
        QCOMPARE(script.lastMessage(), QStringLiteral("用户名已存在！请换名。"));
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb"), 2);
    }

    // Forms and members left under a deleted account's name: an account of
    // another unit may not take the name, one of the same unit may.
    void addingANameWhoseDataBelongsToAnotherUnit_data()
    {
        QTest::addColumn<int>("listKind");
        QTest::addColumn<QString>("formUnit");
        QTest::addColumn<bool>("taken");
        // The new account's unit is 实验小学, set by fillComplete. A 第二中学 form under oldname makes the
        // name taken from either list; a 实验小学 form with a trailing space counts as the same unit,
        // so the name is free.
        QTest::newRow("unit account, another school's forms") << 1 << QStringLiteral("第二中学") << true;
        QTest::newRow("judge, another school's forms") << 2 << QStringLiteral("第二中学") << true;
        QTest::newRow("unit account, its own school's forms") << 1 << QStringLiteral("实验小学 ") << false;
    }
    void addingANameWhoseDataBelongsToAnotherUnit()
    {
        QFETCH(int, listKind);
        QFETCH(QString, formUnit);
        QFETCH(bool, taken);
        // A form row left under oldname, with the unit given by the data row.
        QVERIFY(conn()->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx) values ('oldname', 'A1', ?)"),
                             {formUnit})
                    .ok);
        addOldName(listKind, taken);
        // A failed QCOMPARE inside addOldName returns only from the helper, so the test checks for
        // failure here before going on.
        if (QTest::currentTestFailed())
            return;
        // The leftover form is neither deleted nor moved, whichever way the add went.
        QCOMPARE(admintest::countRows(conn(), "zvk_bmxxb", " where yhm='oldname'"), 1);
    }

    // Entries left under a deleted account's name with no form or member of
    // the new account's unit belong to another school: the name is taken.
    // Score records alone hold nothing.
    void addingANameWithEntriesLeft_data()
    {
        QTest::addColumn<int>("listKind");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<bool>("score");
        QTest::addColumn<QString>("formUnit");  // "-": no form
        QTest::addColumn<bool>("taken");
        // Across the rows: entries alone take the name from both lists; entries with a form of the
        // new account's own unit free it; entries with another school's form take it; score
        // records alone leave it free.
        QTest::newRow("unit account, entries only") << 1 << true << true << QStringLiteral("-") << true;
        QTest::newRow("judge, entries only") << 2 << true << false << QStringLiteral("-") << true;
        QTest::newRow("unit account, entries and its own school's form")
            << 1 << true << true << QStringLiteral("实验小学") << false;
        QTest::newRow("unit account, entries and another school's form")
            << 1 << true << false << QStringLiteral("第二中学") << true;
        QTest::newRow("unit account, scores only") << 1 << false << true << QStringLiteral("-") << false;
    }
    void addingANameWithEntriesLeft()
    {
        QFETCH(int, listKind);
        QFETCH(bool, entry);
        QFETCH(bool, score);
        QFETCH(QString, formUnit);
        QFETCH(bool, taken);
        // The entry and the score record carry the same student, category and item values.
        if (entry)
            QVERIFY(conn()->exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, mxxm) values "
                                                "('oldname', 'TK', '330100201001011234', '甲学生', 'T01')"))
                        .ok);
        if (score)
            QVERIFY(conn()->exec(QStringLiteral("insert into zvk_cjb (yhm, xsxm, sfzh, lbdm, mxxm, cj1) values "
                                                "('oldname', '甲学生', '330100201001011234', 'TK', 'T01', 9.5)"))
                        .ok);
        // "-" in the data means no form row is added.
        if (formUnit != QLatin1String("-"))
            QVERIFY(conn()->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx) values ('oldname', 'TK', ?)"),
                                 {formUnit})
                        .ok);
        addOldName(listKind, taken);
        if (QTest::currentTestFailed())
            return;
        // The entry row, when there is one, stays whatever the outcome.
        QCOMPARE(admintest::countRows(conn(), "zvk_xsbm", " where yhm='oldname'"), entry ? 1 : 0);
    }

    // A complete add from the unit list: every box lands in its column, the account gets type 1
    // and stays not audited, and the dialog closes Accepted.
    void addingAUnitAccount()
    {
        ui::DialogScript script;
        openAs(1, 1);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("newunit"), QStringLiteral("密码pw"));
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("申请成功！")});
        QCOMPARE(d.result(), int(QDialog::Accepted));
        db::ResultSet r = conn()->query(QStringLiteral("select * from zvk_yhb where yhm='newunit'"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.readText("yhlx"), QStringLiteral("1"));
        QCOMPARE(r.readText("sfsh"), QStringLiteral("N"));
        QCOMPARE(r.readText("xm"), QStringLiteral("李老师"));
        QCOMPARE(r.readText("gzdw"), QStringLiteral("实验小学"));
        QCOMPARE(r.readText("dwdz"), QStringLiteral("解放路2号"));
        QCOMPARE(r.readText("dwdh"), QStringLiteral("0571-888"));
        QCOMPARE(r.readText("lxdh"), QStringLiteral("13800000000"));
        QCOMPARE(r.readText("dzyj"), QStringLiteral("li@example.org"));
        QCOMPARE(r.readText("qq"), QStringLiteral("12345"));
        QCOMPARE(r.readText("bz"), QStringLiteral("新用户"));
        // The password is kept as a hash, never as typed.
        QVERIFY(r.readText("mm") != QStringLiteral("密码pw"));
        // verifyPassword checks the typed text against the stored hash.
        QCOMPARE(db::passwords::verifyPassword(r.readText("mm"), QStringLiteral("密码pw")), db::passwords::Check::Match);
        // Application time from the server clock, now.
        const QDateTime now = conn()->query(QStringLiteral("select now()")).readDateTime("now()");
        QVERIFY(qAbs(r.readDateTime("sqrq").secsTo(now)) < 60);
    }

    // Adding from list 2 lets the type go to index 2, role 3, and the audit radio to 单选框1, flag Y;
    // both are saved as chosen.
    void addingAnOfficialAccountOfAnyType()
    {
        ui::DialogScript script;
        openAs(1, 2);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("boss"), QStringLiteral("pw"));
        auto* type = child<QComboBox>(&d, "组合框1");
        type->setCurrentIndex(2);
        QCOMPARE(d.userEditRole(), QStringLiteral("3"));
        child<QRadioButton>(&d, "单选框1")->click();
        QCOMPARE(d.userEditAuditFlag(), QStringLiteral("Y"));
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("申请成功！")});
        QCOMPARE(accountColumn(conn(), "boss", "yhlx"), QStringLiteral("3"));
        QCOMPARE(accountColumn(conn(), "boss", "sfsh"), QStringLiteral("Y"));
    }

    void passwordBoxesTakeTwentyGbkBytes()
    {
        ui::DialogScript script;
        openAs(1, 1);
        UserEditDialog d;
        // Shown before typing; fillComplete leaves both password boxes empty, so typeText starts
        // from an empty box.
        d.show();
        fillComplete(d, QStringLiteral("longpw"), QString());
        // Ten Chinese characters are twenty bytes; the eleventh is refused.
        const QString typed = QStringLiteral("一二三四五六七八九十百");
        testui::typeText(child<QLineEdit>(&d, "密码_编辑框2"), typed);
        // The confirmation gets the same keys and keeps the same ten characters, so the two match.
        testui::typeText(child<QLineEdit>(&d, "确认密码_编辑框3"), typed);
        const QString kept = QStringLiteral("一二三四五六七八九十");
        // Ten characters at two GBK bytes each fill the twenty-byte limit, so the eleventh, 百, is
        // dropped.
        QCOMPARE(child<QLineEdit>(&d, "密码_编辑框2")->text(), kept);
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("申请成功！")});
        // The stored hash matches the ten characters kept, not the eleven typed.
        QCOMPARE(db::passwords::verifyPassword(accountColumn(conn(), "longpw", "mm"), kept),
                 db::passwords::Check::Match);
    }

    void modifyShowsTheStoredAccount()
    {
        // insertAccount also stores the unit followed by 路1号 as the address and 备注 as notes, which
        // the dialog must show.
        admintest::UnitAccount a{QStringLiteral("u1"), QStringLiteral("王五"), QStringLiteral("一中")};
        a.audit = QStringLiteral("Y");
        a.appliedAt = QDateTime(QDate(2025, 3, 9), QTime(8, 30));
        admintest::insertAccount(conn(), a);
        openAs(2, 1, QStringLiteral("u1"));
        UserEditDialog d;
        QCOMPARE(child<QLineEdit>(&d, "用户名_编辑框1")->text(), QStringLiteral("u1"));
        QCOMPARE(child<QLineEdit>(&d, "姓名_编辑框4")->text(), QStringLiteral("王五"));
        QCOMPARE(child<QLineEdit>(&d, "学校_编辑框5")->text(), QStringLiteral("一中"));
        QCOMPARE(child<QLineEdit>(&d, "学校地址_编辑框6")->text(), QStringLiteral("一中路1号"));
        QCOMPARE(child<QPlainTextEdit>(&d, "备注_编辑框11")->toPlainText(), QStringLiteral("备注"));
        // The stored 2025-03-09 08:30 shows as a date only.
        QCOMPARE(child<QLineEdit>(&d, "申请日期_编辑框2")->text(), QStringLiteral("2025年3月9日"));
        // Both password boxes stay empty on modify; the stored hash is not shown.
        QVERIFY(child<QLineEdit>(&d, "密码_编辑框2")->text().isEmpty());
        QVERIFY(child<QLineEdit>(&d, "确认密码_编辑框3")->text().isEmpty());
        // Audit flag Y checks 单选框1.
        QVERIFY(child<QRadioButton>(&d, "单选框1")->isChecked());
        QCOMPARE(d.userEditAuditFlag(), QStringLiteral("Y"));
    }

    void modifyWithEmptyPasswordsKeepsThePassword()
    {
        // judge1 has role 2, unit 体校 and password oldpw; false leaves it not audited, as the sfsh
        // check below shows.
        testdb::addAccount(conn(), QStringLiteral("judge1"), QStringLiteral("oldpw"), QStringLiteral("2"), false,
                           QStringLiteral("体校"));
        const QString oldHash = accountColumn(conn(), "judge1", "mm");
        ui::DialogScript script;
        openAs(2, 2, QStringLiteral("judge1"));
        UserEditDialog d;
        child<QLineEdit>(&d, "学校地址_编辑框6")->setText(QStringLiteral("体育路"));
        child<QLineEdit>(&d, "学校电话_编辑框7")->setText(QStringLiteral("1"));
        child<QLineEdit>(&d, "个人电话_编辑框8")->setText(QStringLiteral("2"));
        child<QLineEdit>(&d, "姓名_编辑框4")->setText(QStringLiteral("赵裁判"));
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // With both password boxes empty the hash stays as it was, while the new name is saved and
        // role 2 kept.
        QCOMPARE(accountColumn(conn(), "judge1", "mm"), oldHash);
        QCOMPARE(accountColumn(conn(), "judge1", "xm"), QStringLiteral("赵裁判"));
        QCOMPARE(accountColumn(conn(), "judge1", "yhlx"), QStringLiteral("2"));
        // The audit flag stays as stored.
        QCOMPARE(accountColumn(conn(), "judge1", "sfsh"), QStringLiteral("N"));
    }

    void modifyWithANewPasswordStoresItsHash()
    {
        admintest::insertAccount(conn(), {QStringLiteral("u1"), QStringLiteral("王五"), QStringLiteral("一中")});
        ui::DialogScript script;
        openAs(2, 1, QStringLiteral("u1"));
        UserEditDialog d;
        // Only the confirmation typed: both are required then.
        child<QLineEdit>(&d, "确认密码_编辑框3")->setText(QStringLiteral("new"));
        clickSave(d);
        // With only the confirmation filled, the save asks for the required boxes.
        QCOMPARE(script.lastMessage(), QStringLiteral("带*必须填写!"));
        child<QLineEdit>(&d, "密码_编辑框2")->setText(QStringLiteral("neu"));
        clickSave(d);
        // A password that differs from the confirmation is refused and the confirmation emptied;
        // the stored password column still holds x from insertAccount.
        QCOMPARE(script.lastMessage(), QStringLiteral("确认密码不正确，请重输。"));
        QVERIFY(child<QLineEdit>(&d, "确认密码_编辑框3")->text().isEmpty());
        QCOMPARE(accountColumn(conn(), "u1", "mm"), QStringLiteral("x"));
        child<QLineEdit>(&d, "密码_编辑框2")->setText(QStringLiteral("new"));
        child<QLineEdit>(&d, "确认密码_编辑框3")->setText(QStringLiteral("new"));
        // Clicking 单选框1 marks the account audited, which the same save writes along with the new
        // hash.
        child<QRadioButton>(&d, "单选框1")->click();
        clickSave(d);
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功！"));
        QCOMPARE(db::passwords::verifyPassword(accountColumn(conn(), "u1", "mm"), QStringLiteral("new")),
                 db::passwords::Check::Match);
        QCOMPARE(accountColumn(conn(), "u1", "sfsh"), QStringLiteral("Y"));
        // The type of a unit account stays.
        QCOMPARE(accountColumn(conn(), "u1", "yhlx"), QStringLiteral("1"));
    }

    void modifyAnAccountOfUnknownTypeNeedsAType()
    {
        // Role 9 and audit ? match no item of the type box and neither radio, so the box shows
        // index -1 and no radio is checked.
        admintest::UnitAccount a{QStringLiteral("odd"), QStringLiteral("某"), QStringLiteral("某单位")};
        a.role = QStringLiteral("9");
        a.audit = QStringLiteral("?");
        admintest::insertAccount(conn(), a);
        ui::DialogScript script;
        openAs(2, 2, QStringLiteral("odd"));
        UserEditDialog d;
        auto* type = child<QComboBox>(&d, "组合框1");
        QCOMPARE(type->currentIndex(), -1);
        QVERIFY(!child<QRadioButton>(&d, "单选框1")->isChecked());
        QVERIFY(!child<QRadioButton>(&d, "单选框2")->isChecked());
        // The save is refused as missing a required field until a type is chosen; index 1 then
        // saves role 2, and the untouched audit flag keeps ?.
        clickSave(d);
        QCOMPARE(script.lastMessage(), QStringLiteral("带*必须填写!"));
        type->setCurrentIndex(1);
        clickSave(d);
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功！"));
        QCOMPARE(accountColumn(conn(), "odd", "yhlx"), QStringLiteral("2"));
        QCOMPARE(accountColumn(conn(), "odd", "sfsh"), QStringLiteral("?"));
    }

    void modifyAnAccountDeletedMeanwhileIsRefused()
    {
        admintest::insertAccount(conn(), {QStringLiteral("gone"), QStringLiteral("王"), QStringLiteral("一中")});
        ui::DialogScript script;
        openAs(2, 1, QStringLiteral("gone"));
        UserEditDialog d;
        // The account is deleted after the dialog read it; the save refuses with the
        // changed-by-another-user message and the result stays Rejected.
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_yhb where yhm='gone'")).ok);
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='gone'"), 0);
    }

    // The account's read failed (here the table gone for a moment): the
    // boxes stay empty, and whatever is typed into them, with an audit flag
    // chosen, is not saved over the account.
    void modifyAfterAFailedReadWritesNothing()
    {
        admintest::UnitAccount a{QStringLiteral("u1"), QStringLiteral("王五"), QStringLiteral("一中")};
        admintest::insertAccount(conn(), a);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        const QString rowSql = QStringLiteral("select concat_ws('|', yhlx, xm, gzdw, dwdz, dwdh, lxdh, sfsh) from zvk_yhb "
                                              "where yhm='u1'");
        const QString before = root->query(rowSql).readText(0);
        ui::DialogScript script;
        openAs(2, 2, QStringLiteral("u1"));
        // The table is renamed away only while the dialog is constructed, so the account's read
        // fails; it is back before typing, so the save's statements would find the table again.
        QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_yhb TO zvk_yhb_away")).ok);
        UserEditDialog d;
        QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_yhb_away TO zvk_yhb")).ok);
        QVERIFY(child<QLineEdit>(&d, "姓名_编辑框4")->text().isEmpty());
        fillComplete(d, QStringLiteral("u1"), QString());
        child<QComboBox>(&d, "组合框1")->setCurrentIndex(2);
        child<QRadioButton>(&d, "单选框1")->click();
        clickSave(d);
        // The save reports kFormNotRead and the stored row, type and audit flag included, is as
        // before.
        QCOMPARE(script.messages(), QStringList{ui::kFormNotRead});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(root->query(rowSql).readText(0), before);
    }

    // Another super user withdrew the approval (to block a school) while
    // the dialog was open; the dialog's save changes only a telephone
    // number: the approval stays withdrawn.
    void anApprovalWithdrawnMeanwhileStaysWithdrawn()
    {
        admintest::UnitAccount a{QStringLiteral("school"), QStringLiteral("王五"), QStringLiteral("一中")};
        a.audit = QStringLiteral("Y");
        admintest::insertAccount(conn(), a);
        ui::DialogScript script;
        openAs(2, 1, QStringLiteral("school"));
        UserEditDialog d;
        // The dialog read the account as audited.
        QVERIFY(child<QRadioButton>(&d, "单选框1")->isChecked());
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        // The other connection withdraws the approval after the dialog's read.
        QVERIFY(other->exec(QStringLiteral("update zvk_yhb set sfsh='N' where yhm='school'")).ok);
        child<QLineEdit>(&d, "个人电话_编辑框8")->setText(QStringLiteral("13911112222"));
        clickSave(d);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(accountColumn(conn(), "school", "lxdh"), QStringLiteral("13911112222"));
        // The save writes the phone but leaves sfsh at N, because the user left the audit radios
        // as they were read.
        QCOMPARE(accountColumn(conn(), "school", "sfsh"), QStringLiteral("N"));
    }

    // A change the user makes to the audit flag is written, over the flag
    // the dialog read; when another super user changed that flag meanwhile,
    // nothing is written.
    void theAuditFlagTheUserChanges_data()
    {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("as read") << false;
        QTest::newRow("changed meanwhile") << true;
    }
    void theAuditFlagTheUserChanges()
    {
        QFETCH(bool, changedMeanwhile);
        admintest::insertAccount(conn(), {QStringLiteral("school"), QStringLiteral("王五"), QStringLiteral("一中")});
        ui::DialogScript script;
        openAs(2, 1, QStringLiteral("school"));
        UserEditDialog d;
        // insertAccount leaves the account not audited, so 单选框2 is checked.
        QVERIFY(child<QRadioButton>(&d, "单选框2")->isChecked());
        if (changedMeanwhile) {
            db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
            // Set to ?, which differs from the N the dialog read.
            QVERIFY(other->exec(QStringLiteral("update zvk_yhb set sfsh='?' where yhm='school'")).ok);
        }
        // The user changes the flag to audited; Y is written only when the stored flag is still
        // the N that was read.
        child<QRadioButton>(&d, "单选框1")->click();
        clickSave(d);
        QCOMPARE(script.messages(),
                 QStringList{changedMeanwhile ? ui::kChangedByAnotherUser : QStringLiteral("修改成功！")});
        QCOMPARE(accountColumn(conn(), "school", "sfsh"), changedMeanwhile ? QStringLiteral("?") : QStringLiteral("Y"));
    }

    // Another super user changed the account's details while the dialog
    // was open: the save writes nothing, says so and shows the account as it
    // is now; saved again from there, it goes through.
    void detailsChangedMeanwhileAreNotOverwritten()
    {
        admintest::insertAccount(conn(), {QStringLiteral("school"), QStringLiteral("王五"), QStringLiteral("一中")});
        ui::DialogScript script;
        openAs(2, 1, QStringLiteral("school"));
        UserEditDialog d;
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        // Another user changes the unit phone after the dialog's read.
        QVERIFY(other->exec(QStringLiteral("update zvk_yhb set dwdh='0571-999' where yhm='school'")).ok);
        child<QLineEdit>(&d, "姓名_编辑框4")->setText(QStringLiteral("李四"));
        clickSave(d);
        // The name change is refused, the stored name stays, and the dialog rereads the account,
        // showing the new phone and the stored name again.
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(accountColumn(conn(), "school", "xm"), QStringLiteral("王五"));
        QCOMPARE(child<QLineEdit>(&d, "学校电话_编辑框7")->text(), QStringLiteral("0571-999"));
        QCOMPARE(child<QLineEdit>(&d, "姓名_编辑框4")->text(), QStringLiteral("王五"));

        // Typed again over the reread boxes, the name now saves and the other user's phone is
        // kept.
        child<QLineEdit>(&d, "姓名_编辑框4")->setText(QStringLiteral("李四"));
        clickSave(d);
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功！"));
        QCOMPARE(accountColumn(conn(), "school", "xm"), QStringLiteral("李四"));
        QCOMPARE(accountColumn(conn(), "school", "dwdh"), QStringLiteral("0571-999"));
    }

    void textGbkCannotHoldIsReportedAndNothingWritten()
    {
        ui::DialogScript script;
        openAs(1, 1);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("emoji"), QStringLiteral("pw"));
        // Notes ending in a character the test expects GBK cannot hold.
        child<QPlainTextEdit>(&d, "备注_编辑框11")->setPlainText(QStringLiteral("好") + QString::fromUtf8("\xF0\x9F\x98\x80"));
        clickSave(d);
        QCOMPARE(script.messages().size(), 1);
        // The message's first line is the failure text and the rest names the character; no row is
        // written.
        QCOMPARE(script.lastMessage().section('\n', 0, 0), QStringLiteral("申请失败！"));
        QVERIFY(script.lastMessage().section('\n', 1).contains(QString::fromUtf8("\xF0\x9F\x98\x80")));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='emoji'"), 0);
    }

    void onlySuperUsersSave()
    {
        // judge1 with role 2 is logged in; the add from list 2 is refused with a single message
        // and no row.
        testdb::addAccount(conn(), QStringLiteral("judge1"), QStringLiteral("pw"), QStringLiteral("2"), true);
        testdb::setLoggedIn(QStringLiteral("judge1"), QStringLiteral("2"));
        ui::DialogScript script;
        openAs(1, 2);
        UserEditDialog d;
        fillComplete(d, QStringLiteral("intruder"), QStringLiteral("pw"));
        clickSave(d);
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.lastMessage() != QStringLiteral("申请成功！"));
        QCOMPARE(admintest::countRows(conn(), "zvk_yhb", " where yhm='intruder'"), 0);
    }

    void cancelWritesNothing()
    {
        admintest::insertAccount(conn(), {QStringLiteral("u1"), QStringLiteral("王五"), QStringLiteral("一中")});
        ui::DialogScript script;
        openAs(2, 1, QStringLiteral("u1"));
        UserEditDialog d;
        child<QLineEdit>(&d, "姓名_编辑框4")->setText(QStringLiteral("改了"));
        // Cancel rejects, resets the shared params to mode 0 and an empty user name, shows no
        // message and writes nothing.
        child<QPushButton>(&d, "取消")->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(userEditDialogParams().userEditMode, 0);
        QVERIFY(userEditDialogParams().userEditUserName.isEmpty());
        QVERIFY(script.messages().isEmpty());
        QCOMPARE(accountColumn(conn(), "u1", "xm"), QStringLiteral("王五"));
    }
};

QTEST_MAIN(UserEditDialogTest)
#include "user_edit_dialog_test.moc"
