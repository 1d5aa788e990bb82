// Page "个人信息": the logged-in account's own details and password.
#include "AdminTestSupport.h"
#include "admin/CheckedWrite.h"
#include "admin/PersonalInfoPage.h"
#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "db/PasswordHash.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using admintest::accountColumn;
using admin::PersonalInfoPage;

// Qt test fixture for PersonalInfoPage against a fresh test database; each test gets a newly built
// page after the tables are reset and unit1 is added again, so nothing typed or saved carries over
// between tests.
class PersonalInfoPageTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // Rebuilt in init and destroyed in cleanup, so each test starts from a page that has not
    // loaded yet.
    std::unique_ptr<PersonalInfoPage> page_;

    // Checks read through the session's login connection; aFailedReadKeepsTheBoxes drops it and
    // reopens it before returning, so later tests still have one.
    db::Connection* conn() { return app::loginConnection(); }
    // findChild returns null when no child carries that object name, so each name here must match
    // the page's box exactly.
    QLineEdit* box(const char* name) { return page_->findChild<QLineEdit*>(QString::fromUtf8(name)); }
    QPlainTextEdit* remark() { return page_->findChild<QPlainTextEdit*>(QStringLiteral("备注_编辑框11")); }
    // click() runs the save slot before returning, so the test can check messages and rows on the
    // next line.
    void clickSave() { page_->findChild<QPushButton*>(QStringLiteral("修改个人信息_按钮8"))->click(); }
    // Most saves need both boxes equal and non-empty: differing ones get the confirmation message
    // and an empty one the required-box message.
    void typePasswords(const QString& password, const QString& confirmation)
    {
        box("密码_编辑框2")->setText(password);
        box("确认密码_编辑框3")->setText(confirmation);
    }
    // Joins nine columns of unit1 with '|' so a test compares the whole row before and after a
    // refused save with one QCOMPARE; concat_ws skips NULL columns.
    QString storedRow()
    {
        return conn()
            ->query(QStringLiteral("select concat_ws('|', mm, xm, gzdw, dwdz, dwdh, lxdh, dzyj, qq, bz) from zvk_yhb "
                                   "where yhm='unit1'"))
            .readText(0);
    }

private slots:
    // The database is created and the login connection opened once for the whole run.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Reset first, so accounts added by earlier tests (judge1, or unit1 deleted by
        // anAccountDeletedMeanwhileFails) are gone.
        testdb::resetTables(config_);
        testdb::addAccount(conn(), QStringLiteral("unit1"), QStringLiteral("oldpw"), QStringLiteral("1"), true,
                           QStringLiteral("第一中学"));
        // QVERIFY on ok aborts the test if setup fails, instead of letting later comparisons run
        // against blank columns.
        QVERIFY(conn()->exec(QStringLiteral("update zvk_yhb set xm='张老师', dwdz='人民路1号', dwdh='0571-1', "
                                            "lxdh='13900000000', dzyj='z@example.org', qq='10001', bz='备注', "
                                            "sqrq='2025-09-01 08:00:00', dlrq='2026-01-05 10:20:00' "
                                            "where yhm='unit1'")).ok);
        // The session must name unit1 before the page is built and loaded, since load fills the
        // boxes for the session's user.
        testdb::setLoggedIn(QStringLiteral("unit1"), QStringLiteral("1"), QStringLiteral("第一中学"));
        page_ = std::make_unique<PersonalInfoPage>();
        page_->show();
    }

    void cleanup() { page_.reset(); }

    void loadShowsTheOwnAccount()
    {
        // Text put in the password box beforehand shows that load clears it rather than leaving
        // it.
        box("密码_编辑框2")->setText(QStringLiteral("leftover"));
        page_->load();
        QCOMPARE(box("用户名_编辑框1")->text(), QStringLiteral("unit1"));
        QVERIFY(box("用户名_编辑框1")->isReadOnly());
        QCOMPARE(box("姓名_编辑框4")->text(), QStringLiteral("张老师"));
        QCOMPARE(box("学校_编辑框5")->text(), QStringLiteral("第一中学"));
        QCOMPARE(box("学校地址_编辑框6")->text(), QStringLiteral("人民路1号"));
        QCOMPARE(box("学校电话_编辑框7")->text(), QStringLiteral("0571-1"));
        QCOMPARE(box("个人电话_编辑框8")->text(), QStringLiteral("13900000000"));
        QCOMPARE(box("电子邮件_编辑框9")->text(), QStringLiteral("z@example.org"));
        QCOMPARE(box("QQ号码_编辑框10")->text(), QStringLiteral("10001"));
        QCOMPARE(remark()->toPlainText(), QStringLiteral("备注"));
        // The time of day stored in sqrq is not shown; only the date is.
        QCOMPARE(box("申请日期_编辑框2")->text(), QStringLiteral("2025年9月1日"));
        QCOMPARE(box("登录日期_编辑框1")->text(), QStringLiteral("2026年1月5日"));
        // Passwords are never filled from the database.
        QVERIFY(box("密码_编辑框2")->text().isEmpty());
        QVERIFY(box("确认密码_编辑框3")->text().isEmpty());
        QCOMPARE(box("密码_编辑框2")->echoMode(), QLineEdit::Password);
    }

    void saveWithANewPassword()
    {
        ui::DialogScript script;
        // Taken before the save, to prove afterwards that the session keeps its own copy of the
        // hash.
        const QString loginHash = app::loginState().currentUserPasswordHash;
        page_->load();
        box("姓名_编辑框4")->setText(QStringLiteral("李老师"));
        box("学校电话_编辑框7")->setText(QStringLiteral("0571-2"));
        // Clearing email, QQ and remark still saves, so these boxes are optional; they are stored
        // as empty text.
        box("电子邮件_编辑框9")->clear();
        box("QQ号码_编辑框10")->clear();
        remark()->clear();
        typePasswords(QStringLiteral("新密码2"), QStringLiteral("新密码2"));
        clickSave();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功!")});
        const QString stored = accountColumn(conn(), "unit1", "mm");
        QCOMPARE(db::passwords::verifyPassword(stored, QStringLiteral("新密码2")), db::passwords::Check::Match);
        // Both checks together show the stored hash was replaced by one for the new password, not
        // left alone.
        QCOMPARE(db::passwords::verifyPassword(stored, QStringLiteral("oldpw")), db::passwords::Check::Mismatch);
        QCOMPARE(accountColumn(conn(), "unit1", "xm"), QStringLiteral("李老师"));
        QCOMPARE(accountColumn(conn(), "unit1", "dwdh"), QStringLiteral("0571-2"));
        QCOMPARE(accountColumn(conn(), "unit1", "dzyj"), QString());
        QCOMPARE(accountColumn(conn(), "unit1", "bz"), QString());
        // Type and audit are not the user's to change.
        QCOMPARE(accountColumn(conn(), "unit1", "yhlx"), QStringLiteral("1"));
        QCOMPARE(accountColumn(conn(), "unit1", "sfsh"), QStringLiteral("Y"));
        // This run keeps what it read at login.
        QCOMPARE(app::loginState().currentUserPasswordHash, loginHash);
        QCOMPARE(app::loginState().currentUserUnit, QStringLiteral("第一中学"));
    }

    // The user's own new work unit leaves the session's rights as they were:
    // the next save passes the account check.
    void aNewOwnWorkUnitKeepsTheRights()
    {
        // Turns on the account check before the first save, so the second save shows the changed
        // gzdw did not break the session's rights.
        app::checkWritesOfLoggedInAccount();
        ui::DialogScript script;
        page_->load();
        box("学校_编辑框5")->setText(QStringLiteral("第一中学新校区"));
        typePasswords(QStringLiteral("oldpw"), QStringLiteral("oldpw"));
        clickSave();
        box("姓名_编辑框4")->setText(QStringLiteral("李老师"));
        typePasswords(QStringLiteral("oldpw"), QStringLiteral("oldpw"));
        clickSave();
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("修改成功!"), QStringLiteral("修改成功!")}));
        QCOMPARE(accountColumn(conn(), "unit1", "gzdw"), QStringLiteral("第一中学新校区"));
        QCOMPARE(accountColumn(conn(), "unit1", "xm"), QStringLiteral("李老师"));
        // The session still holds the unit read at login, although gzdw now holds the new one.
        QCOMPARE(app::loginState().currentUserUnit, QStringLiteral("第一中学"));
    }

    void differentPasswordsAreRefused()
    {
        ui::DialogScript script;
        page_->load();
        box("姓名_编辑框4")->setText(QStringLiteral("不该存"));
        typePasswords(QStringLiteral("abc"), QStringLiteral("abd"));
        clickSave();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("确认密码不正确!")});
        // The name typed before the refused save is not stored: the confirmation check runs before
        // any write.
        QCOMPARE(accountColumn(conn(), "unit1", "xm"), QStringLiteral("张老师"));
        QCOMPARE(db::passwords::verifyPassword(accountColumn(conn(), "unit1", "mm"), QStringLiteral("oldpw")),
                 db::passwords::Check::Match);
    }

    void requiredBoxes_data()
    {
        QTest::addColumn<QString>("boxName");
        // One row per box marked required; the test clears just that box.
        QTest::newRow("password") << "密码_编辑框2";
        QTest::newRow("confirmation") << "确认密码_编辑框3";
        QTest::newRow("name") << "姓名_编辑框4";
        QTest::newRow("unit") << "学校_编辑框5";
        QTest::newRow("address") << "学校地址_编辑框6";
        QTest::newRow("unit phone") << "学校电话_编辑框7";
        QTest::newRow("phone") << "个人电话_编辑框8";
    }
    void requiredBoxes()
    {
        QFETCH(QString, boxName);
        ui::DialogScript script;
        page_->load();
        // Both passwords are filled first so that, in most rows, the cleared box is the only empty
        // one.
        typePasswords(QStringLiteral("pw"), QStringLiteral("pw"));
        box(boxName.toUtf8().constData())->clear();
        clickSave();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("带*项必须填写!")});
        // The old password still matches, so the refused save wrote nothing.
        QCOMPARE(db::passwords::verifyPassword(accountColumn(conn(), "unit1", "mm"), QStringLiteral("oldpw")),
                 db::passwords::Check::Match);
    }

    void passwordOfTwentyGbkBytes()
    {
        ui::DialogScript script;
        page_->load();
        // 10 ASCII letters at 1 GBK byte each plus 6 Chinese characters at 2 bytes each make 22
        // bytes, over the 20 allowed.
        const QString typed = QStringLiteral("abcdefghij一二三四五六");  // 10 + 12 bytes
        testui::typeText(box("密码_编辑框2"), typed);
        testui::typeText(box("确认密码_编辑框3"), typed);
        // Typing stops at 20 bytes: 10 + 5 × 2, so the sixth character is dropped.
        const QString kept = QStringLiteral("abcdefghij一二三四五");
        QCOMPARE(box("密码_编辑框2")->text(), kept);
        clickSave();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功!")});
        // The stored hash matches the kept text, so the save used what the box holds after the
        // limit.
        QCOMPARE(db::passwords::verifyPassword(accountColumn(conn(), "unit1", "mm"), kept),
                 db::passwords::Check::Match);
    }

    void aJudgeUsesThePageTheSameWay()
    {
        // Type "2" differs from unit1's "1"; the same page serves this account too.
        testdb::addAccount(conn(), QStringLiteral("judge1"), QStringLiteral("jpw"), QStringLiteral("2"), true,
                           QStringLiteral("体校"));
        // The session switches to judge1 after the page was built for unit1; load follows the
        // current session.
        testdb::setLoggedIn(QStringLiteral("judge1"), QStringLiteral("2"), QStringLiteral("体校"));
        ui::DialogScript script;
        page_->load();
        QCOMPARE(box("用户名_编辑框1")->text(), QStringLiteral("judge1"));
        // The address and both phone boxes are required, so they are filled before saving.
        box("学校地址_编辑框6")->setText(QStringLiteral("体育路"));
        box("学校电话_编辑框7")->setText(QStringLiteral("1"));
        box("个人电话_编辑框8")->setText(QStringLiteral("2"));
        typePasswords(QStringLiteral("jpw"), QStringLiteral("jpw"));
        clickSave();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功!")});
        QCOMPARE(accountColumn(conn(), "judge1", "dwdz"), QStringLiteral("体育路"));
        // The other account is untouched.
        QCOMPARE(accountColumn(conn(), "unit1", "xm"), QStringLiteral("张老师"));
    }

    void anAccountDeletedMeanwhileFails()
    {
        ui::DialogScript script;
        page_->load();
        // The row disappears after load, so the save finds no account row and reports failure.
        QVERIFY(conn()->exec(QStringLiteral("delete from zvk_yhb where yhm='unit1'")).ok);
        typePasswords(QStringLiteral("pw"), QStringLiteral("pw"));
        clickSave();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改失败!")});
    }

    // The page was shown before; meanwhile a super user changed the
    // account, and the page's next read is cut off or refused, so the boxes
    // keep what they showed: saving them would undo that change.
    void saveWaitsForASuccessfulRead_data()
    {
        // Two ways the reload can fail: the statement is lost on the way, or the server refuses
        // it.
        QTest::addColumn<QString>("read");
        QTest::newRow("read cut off") << "cut";
        QTest::newRow("read refused") << "refused";
    }
    void saveWaitsForASuccessfulRead()
    {
        QFETCH(QString, read);
        page_->load();
        QVERIFY(conn()->exec(QStringLiteral("update zvk_yhb set dwdz='新华路9号' where yhm='unit1'")).ok);
        const QString theirs = storedRow();
        ui::DialogScript script;
        {
            // For this block the login connection goes through a proxy that can break chosen
            // statements.
            testdb::LoginThroughProxy through(config_);
            if (read == QLatin1String("cut")) {
                // Two cuts are queued, so a read tried a second time is cut as well.
                for (int i = 0; i < 2; ++i)
                    through.proxy().cutNext(QStringLiteral("select * from zvk_yhb"),
                                            testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
                page_->loadPersonalInfo();
                // Proves the page's select actually reached the proxy and was cut.
                QVERIFY(through.proxy().hasCut());
            } else {
                db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
                // With the table renamed the server refuses the select; it is renamed back before
                // the save so only the read fails.
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_yhb TO zvk_yhb_away")).ok);
                page_->loadPersonalInfo();
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_yhb_away TO zvk_yhb")).ok);
            }
            // The failed read left the address from the first load, not the value set in the
            // update.
            QCOMPARE(box("学校地址_编辑框6")->text(), QStringLiteral("人民路1号"));
            box("个人电话_编辑框8")->setText(QStringLiteral("13800000000"));
            typePasswords(QStringLiteral("pw"), QStringLiteral("pw"));
            clickSave();
            QCOMPARE(script.messages(), QStringList{ui::kFormNotRead});
            // The row still holds the updated values; the page wrote nothing.
            QCOMPARE(storedRow(), theirs);
        }
    }

    // A super user changed the account's details while the page showed
    // them: the page's save writes nothing, says so and shows the account as
    // it is now; saved again from there, it goes through.
    void detailsChangedMeanwhileAreNotOverwritten()
    {
        ui::DialogScript script;
        page_->load();
        // A separate connection, so the change comes from outside the page's own session.
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        QVERIFY(other->exec(QStringLiteral("update zvk_yhb set dwdz='新华路9号' where yhm='unit1'")).ok);
        const QString theirs = storedRow();
        box("个人电话_编辑框8")->setText(QStringLiteral("13800000000"));
        typePasswords(QStringLiteral("pw"), QStringLiteral("pw"));
        clickSave();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(storedRow(), theirs);
        // After the refusal the page shows the row as stored now: the new address, and the phone
        // as stored, not the typed one.
        QCOMPARE(box("学校地址_编辑框6")->text(), QStringLiteral("新华路9号"));
        QCOMPARE(box("个人电话_编辑框8")->text(), QStringLiteral("13900000000"));

        // The phone is typed again because the reload replaced it.
        box("个人电话_编辑框8")->setText(QStringLiteral("13800000000"));
        typePasswords(QStringLiteral("pw"), QStringLiteral("pw"));
        clickSave();
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功!"));
        QCOMPARE(accountColumn(conn(), "unit1", "lxdh"), QStringLiteral("13800000000"));
        QCOMPARE(accountColumn(conn(), "unit1", "dwdz"), QStringLiteral("新华路9号"));
        // The page's own save is no other user's change.
        box("姓名_编辑框4")->setText(QStringLiteral("张校长"));
        typePasswords(QStringLiteral("pw"), QStringLiteral("pw"));
        clickSave();
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功!"));
        QCOMPARE(accountColumn(conn(), "unit1", "xm"), QStringLiteral("张校长"));
    }

    void aFailedReadKeepsTheBoxes()
    {
        page_->load();
        box("姓名_编辑框4")->setText(QStringLiteral("正在改"));
        // Dropping the login connection makes the next load's read fail.
        app::loginState().dbConnection.reset();
        page_->load();
        // The in-progress edit stays; a failed read does not blank the boxes.
        QCOMPARE(box("姓名_编辑框4")->text(), QStringLiteral("正在改"));
        // Reopened so later tests have a login connection again.
        testdb::openLoginConnection(config_);
    }
};

// Builds the application and runs the private slots in order; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PersonalInfoPageTest)
#include "personal_info_page_test.moc"
