// Start-up and login: the login dialog against the real server, with its
// version check, settings row, role checks, password hashes and notice list.
#include "admin/LoginCheck.h"
#include "admin/LoginDialog.h"
#include "admin/NoticeReaderWindow.h"
#include "app/AccountWriteCheck.h"
#include "window/MainWindow.h"
#include "app/Session.h"
#include "window/StartUp.h"
#include "db/Codes.h"
#include "db/DateText.h"
#include "db/PasswordHash.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/PageTabWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using admin::LoginDialog;
using admin::NoticeReaderWindow;

namespace {
// The refusal expected for a wrong password, an unknown name, a chosen role that does not match
// the account's role, and every login while the server cannot be reached.
const QString kWrong = QStringLiteral("用户名或密码错误!");
// Shown to unit accounts while the yhdl setting is N; the rows show it is reported ahead of a
// wrong password and ahead of empty boxes.
const QString kClosed = QStringLiteral("当前系统设置为禁止登录状态");
// Expected when the name box or the password box is empty, as long as unit login is open.
const QString kFillIn = QStringLiteral("请填写用户名和密码!");
// Expected for an account whose approval flag is false but whose password is right; with a wrong
// password kWrong comes instead.
const QString kNotApproved = QStringLiteral("您的用户名还未审核，暂时不能登录。");
// The only message the version check shows before it ends the program, whatever the download
// address.
const QString kUpdate = QStringLiteral("当前Tarvix已有更新，请重新至协会网站下载后使用！");

// Runs check on the modal window that opens next, then closes it.
void whenModalOpens(std::function<void(QWidget*)> check)
{
    // A zero-delay single shot runs on the next pass of whichever event loop is running. Called
    // just before the click that opens a modal window, that pass is the window's own exec loop, so
    // check sees the window while the click is still blocked. If nothing opened, check gets null.
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        check(modal);
        if (modal)
            modal->close();
    });
}

void fillIn(LoginDialog& dialog, const QString& role, const QString& user, const QString& password)
{
    // The combo box index is the role code minus one, so the role must be a digit string; both the
    // UserRole constants and the literal "1", "2", "3" rows rely on this.
    dialog.findChild<QComboBox*>(QStringLiteral("类型_组合框1"))->setCurrentIndex(role.toInt() - 1);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("登录_编辑框1"));
    auto* pass = dialog.findChild<QLineEdit*>(QStringLiteral("密码_编辑框2"));
    // Both boxes are cleared first, so repeated fills on one dialog, as in the loop over roles,
    // start from empty.
    name->clear();
    pass->clear();
    testui::typeText(name, user);
    testui::typeText(pass, password);
}

// The click runs the whole login check before it returns; the tests read messages, result and
// session state right after it.
void pressLogin(LoginDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("超级按钮1"))->click(); }
}  // namespace

class LoginTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // Root connection used to set up rows and read results back, outside the login connection that
    // the code under test uses.
    db::ConnectionPtr root_;

    void setSettings(const QString& column, const QVariant& value)
    {
        // Changes one column of the settings row the dialog reads; the column name is spliced into
        // the statement text while the value is bound.
        QVERIFY(root_->exec(QStringLiteral("update zvk_qxsz set %1=? where ID='347188'").arg(column), {value}).ok);
    }
    QString storedPassword(const QString& user)
    {
        // Reads the mm column as stored, so a test can tell a clear password from a hash.
        return root_->query(QStringLiteral("select mm from zvk_yhb where yhm=?"), {user}).readText("mm");
    }

private slots:
    void initTestCase()
    {
        // The database is created once per run; each test then only resets its tables.
        config_ = testdb::freshDatabase();
        root_ = testdb::rootConnection(config_.databaseName);
    }
    void init()
    {
        // Session state is cleared before the tables, so no login, connection or role from an
        // earlier test carries over.
        app::resetSessionState();
        testdb::resetTables(config_);
        // Restores the configuration, since some tests point it at another server or blank it.
        app::clientConfiguration() = config_;
    }

    void loginCases_data()
    {
        QTest::addColumn<QString>("chosenRole");
        QTest::addColumn<QString>("accountRole");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("unitLoginOpen");
        QTest::addColumn<QString>("message");  // empty: the login succeeds
        const QString U = db::UserRole::Unit, J = db::UserRole::Judge, S = db::UserRole::Super;
        const QString Y = QStringLiteral("Y"), N = QStringLiteral("N");
        QTest::newRow("unit") << U << U << true << true << Y << QString();
        QTest::newRow("unit, wrong password") << U << U << true << false << Y << kWrong;
        QTest::newRow("unit, not approved") << U << U << false << true << Y << kNotApproved;
        // A wrong password is reported before a missing approval: the approval is only looked at
        // once the password matches.
        QTest::newRow("unit, not approved, wrong password") << U << U << false << false << Y << kWrong;
        QTest::newRow("unit, unit login closed") << U << U << true << true << N << kClosed;
        // For a unit account the closed flag is reported even before the password is checked.
        QTest::newRow("unit, closed, wrong password") << U << U << true << false << N << kClosed;
        // Judge and super accounts still log in while unit login is closed.
        QTest::newRow("judge, unit login closed") << J << J << true << true << N << QString();
        QTest::newRow("judge, wrong password") << J << J << true << false << Y << kWrong;
        QTest::newRow("judge, not approved") << J << J << false << true << Y << kNotApproved;
        QTest::newRow("super, unit login closed") << S << S << true << true << N << QString();
        QTest::newRow("super, wrong password") << S << S << true << false << Y << kWrong;
        // The chosen role must equal the account's role; each mismatch below is reported like a
        // wrong password, so the message does not reveal that the name exists.
        QTest::newRow("judge typed as super") << S << J << true << true << Y << kWrong;
        QTest::newRow("unit typed as judge") << J << U << true << true << Y << kWrong;
        QTest::newRow("super typed as unit") << U << S << true << true << Y << kWrong;
        QTest::newRow("unit typed as super") << S << U << true << true << Y << kWrong;
        // An empty flag does not close unit login; among these rows only N does.
        QTest::newRow("empty settings flag lets units in") << U << U << true << true << QString() << QString();
    }
    void loginCases()
    {
        QFETCH(QString, chosenRole);
        QFETCH(QString, accountRole);
        QFETCH(bool, approved);
        QFETCH(bool, rightPassword);
        QFETCH(QString, unitLoginOpen);
        QFETCH(QString, message);
        setSettings(QStringLiteral("yhdl"), unitLoginOpen);
        // addAccount receives the clear password; storedHash below is what it actually stored.
        testdb::addAccount(root_.get(), QStringLiteral("一中"), QStringLiteral("密码pw1"), accountRole, approved,
                           QStringLiteral("第一中学"));
        const QString storedHash = storedPassword(QStringLiteral("一中"));

        ui::DialogScript script;
        LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        // Fixed moment compared against dlrq after the login.
        const QDateTime openedAt = db::wallClock(QDate(2026, 3, 4), QTime(5, 6, 7));
        // Set after onLoginDialogCreated, so it replaces the server time that call read; a
        // successful login writes this value into dlrq, not the local clock.
        app::loginState().serverNow = openedAt;  // the time read when the dialog opened
        fillIn(dialog, chosenRole, QStringLiteral("一中"), rightPassword ? QStringLiteral("密码pw1") : QStringLiteral("密码pw2"));
        pressLogin(dialog);

        // The chosen role is kept in the session whether or not the login succeeds.
        QCOMPARE(app::loginState().currentUserRole, chosenRole);
        const QDateTime lastLogin =
            root_->query(QStringLiteral("select dlrq from zvk_yhb where yhm=?"), {QStringLiteral("一中")})
                .readDateTime("dlrq");
        if (message.isEmpty()) {
            QVERIFY2(script.messages().isEmpty(), qPrintable(script.messages().join('|')));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(app::loginState().currentUserName, QStringLiteral("一中"));
            QCOMPARE(app::loginState().currentUserUnit, QStringLiteral("第一中学"));
            // The session holds the stored hash unchanged, so a hashed account is not rehashed on
            // login.
            QCOMPARE(app::loginState().currentUserPasswordHash, storedHash);
            QVERIFY(db::passwords::isPasswordHash(app::loginState().currentUserPasswordHash));
            QCOMPARE(lastLogin, openedAt);
        } else {
            QCOMPARE(script.messages(), QStringList{message});
            QVERIFY(dialog.result() != QDialog::Accepted);
            QVERIFY(app::loginState().currentUserName.isEmpty());
            QVERIFY(app::loginState().currentUserPasswordHash.isEmpty());
            // A refused login writes no dlrq; the fresh account reads back as 1 January of year
            // 100.
            QCOMPARE(lastLogin.date(), QDate(100, 1, 1));
            // The dialog keeps what was typed.
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("登录_编辑框1"))->text(), QStringLiteral("一中"));
        }
    }

    // The login remembers which account it was, not only its name: once
    // that account is deleted and another made under the name (in any letter
    // case, by the same unit too), the session's writes are refused.
    void theLoginKnowsItsAccountFromOneMadeLaterUnderItsName_data()
    {
        QTest::addColumn<QVariant>("appliedAt");  // sqrq of the account that logs in
        QTest::addColumn<QString>("nameMadeAgain");
        // The first row keeps the exact name and a known sqrq; the second uses "U1" and a null
        // sqrq, so only letter case differs and no application time tells the accounts apart.
        QTest::newRow("made at a known moment") << QVariant(QStringLiteral("2025-09-01 08:00:00")) << "u1";
        QTest::newRow("made at no recorded moment") << QVariant() << "U1";
    }
    void theLoginKnowsItsAccountFromOneMadeLaterUnderItsName()
    {
        QFETCH(QVariant, appliedAt);
        QFETCH(QString, nameMadeAgain);
        testdb::addAccount(root_.get(), QStringLiteral("u1"), QStringLiteral("pw1"), db::UserRole::Unit, true,
                           QStringLiteral("第一中学"));
        // Sets sqrq to the row's value, a fixed time or null, before the login reads the account.
        QVERIFY(root_->exec(QStringLiteral("update zvk_yhb set sqrq=? where yhm='u1'"), {appliedAt}).ok);
        ui::DialogScript script;
        LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        fillIn(dialog, db::UserRole::Unit, QStringLiteral("u1"), QStringLiteral("pw1"));
        pressLogin(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Turns on the check of each write against the logged-in account; the first write below
        // must still pass.
        app::checkWritesOfLoggedInAccount();
        // A do-nothing update of the settings row, used only as a write the check can refuse.
        const QString write = QStringLiteral("update zvk_qxsz set ckbt=ckbt where ID='347188'");
        db::SqlStatus st = app::loginConnection()->exec(write);
        QVERIFY2(st.ok, qPrintable(st.error.message));

        // The account is deleted and a new one made under the same or case-changed name and the
        // same unit, so nothing but the account's identity separates them.
        QVERIFY(root_->exec(QStringLiteral("delete from zvk_yhb where yhm='u1'")).ok);
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, sfsh, sqrq) "
                                           "values (?, 'x', '1', '新', '第一中学', 'Y', now())"),
                            {nameMadeAgain})
                    .ok);
        st = app::loginConnection()->exec(write);
        QVERIFY(!st.ok);
        // The refusal carries its own error kind, not a generic failure.
        QCOMPARE(st.error.kind, db::ErrorKind::AccountRevoked);
    }

    void emptyBoxesAndUnknownNames_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("unitLoginOpen");
        QTest::addColumn<QString>("message");
        QTest::newRow("both empty") << "1" << "" << "" << "Y" << kFillIn;
        QTest::newRow("password empty") << "3" << "boss" << "" << "Y" << kFillIn;
        QTest::newRow("name empty") << "2" << "" << "pw" << "Y" << kFillIn;
        // With unit login closed, the closed message comes before the empty-box check.
        QTest::newRow("both empty, unit login closed") << "1" << "" << "" << "N" << kClosed;
        // An unknown name gets the same message as a wrong password.
        QTest::newRow("no such account") << "3" << "nobody" << "pw" << "Y" << kWrong;
        // Quotes in the name and password are taken as text, so the added condition matches no
        // account.
        QTest::newRow("quote in the name") << "3" << "boss' or '1'='1" << "x' or '1'='1" << "Y" << kWrong;
    }
    void emptyBoxesAndUnknownNames()
    {
        QFETCH(QString, role);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, unitLoginOpen);
        QFETCH(QString, message);
        setSettings(QStringLiteral("yhdl"), unitLoginOpen);
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        ui::DialogScript script;
        LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        fillIn(dialog, role, user, password);
        pressLogin(dialog);
        QCOMPARE(script.messages(), QStringList{message});
        QVERIFY(app::loginState().currentUserName.isEmpty());
    }

    void clearPasswordOfAnOlderDatabaseIsReplacedByAHash()
    {
        // clearPassword stores abc as plain text, the form older databases kept.
        testdb::addAccount(root_.get(), QStringLiteral("old"), QStringLiteral("abc"), db::UserRole::Unit, true, {},
                           /*clearPassword=*/true);
        ui::DialogScript script;
        {
            // Only the exact text matches, although the column compares
            // without regard to case.
            LoginDialog dialog;
            QVERIFY(dialog.onLoginDialogCreated());
            fillIn(dialog, db::UserRole::Unit, QStringLiteral("old"), QStringLiteral("ABC"));
            pressLogin(dialog);
            QCOMPARE(script.lastMessage(), kWrong);
            // A refused attempt leaves the clear password as it was.
            QCOMPARE(storedPassword(QStringLiteral("old")), QStringLiteral("abc"));
        }
        LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        fillIn(dialog, db::UserRole::Unit, QStringLiteral("old"), QStringLiteral("abc"));
        pressLogin(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QString stored = storedPassword(QStringLiteral("old"));
        // The successful login replaced the clear text with a hash that verifies against the same
        // password.
        QVERIFY(db::passwords::isPasswordHash(stored));
        QCOMPARE(db::passwords::verifyPassword(stored, QStringLiteral("abc")), db::passwords::Check::Match);
        // The session holds the new hash, not the clear text.
        QCOMPARE(app::loginState().currentUserPasswordHash, stored);

        // The next login verifies against the hash.
        app::resetSessionState();
        script.clear();
        LoginDialog again;
        QVERIFY(again.onLoginDialogCreated());
        fillIn(again, db::UserRole::Unit, QStringLiteral("old"), QStringLiteral("abc"));
        pressLogin(again);
        QVERIFY(script.messages().isEmpty());
        QCOMPARE(again.result(), int(QDialog::Accepted));
        // The second login leaves the stored hash as the first one wrote it.
        QCOMPARE(storedPassword(QStringLiteral("old")), stored);
    }

    // Every refused password costs the same hashing work, so the time a
    // refusal takes does not tell which accounts exist or which still hold
    // a clear password.
    void refusalsCostTheSameHashingWork_data()
    {
        // Three refusal paths: no account, an account with a hash and an account with clear text,
        // each given a wrong password.
        QTest::addColumn<QString>("user");
        QTest::newRow("unknown user") << QStringLiteral("nobody");
        QTest::newRow("wrong password, hashed") << QStringLiteral("hashed");
        QTest::newRow("wrong password, clear legacy") << QStringLiteral("legacy");
    }
    void refusalsCostTheSameHashingWork()
    {
        QFETCH(QString, user);
        testdb::addAccount(root_.get(), QStringLiteral("hashed"), QStringLiteral("right1"), db::UserRole::Unit, true);
        testdb::addAccount(root_.get(), QStringLiteral("legacy"), QStringLiteral("right2"), db::UserRole::Unit, true,
                           {}, /*clearPassword=*/true);
        // checkLogin is called directly on a login connection, without the dialog.
        testdb::openLoginConnection(config_);
        // A first refusal makes what the checks keep for the whole run.
        admin::login::checkLogin(app::loginConnection(), db::UserRole::Unit, QStringLiteral("nobody"),
                                 QStringLiteral("x"), {});

        // Counting starts after the warm-up, so only the refusal under test is measured.
        const quint64 before = db::passwords::hashingWorkDone();
        const admin::login::LoginOutcome o =
            admin::login::checkLogin(app::loginConnection(), db::UserRole::Unit, user, QStringLiteral("wrong"), {});
        QVERIFY(!o.ok);
        QCOMPARE(o.message, kWrong);
        // Each path costs exactly one unit of hashing work, the unknown name and the clear-text
        // account included, although neither has a stored hash to verify.
        QCOMPARE(db::passwords::hashingWorkDone() - before, quint64(1));
    }

    void versionRow_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("address");
        // ends: onLoginDialogCreated returns false and the update message is shown.
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QStringList>("opened");
        // Equals the client's own version, which the window title shows as 1.0; nothing is shown
        // or opened.
        QTest::newRow("current") << true << "1.0" << "http://example.org/new.exe" << false << QStringList();
        QTest::newRow("newer") << true << "1.1" << "http://example.org/new.exe" << true
                               << QStringList{"http://example.org/new.exe"};
        // Any different version ends the program, not only a higher one.
        QTest::newRow("https") << true << "2.0" << "https://example.org/" << true << QStringList{"https://example.org/"};
        // The version text is compared as it stands; a trailing blank makes it differ.
        QTest::newRow("trailing blank") << true << "1.0 " << "http://example.org/" << true
                                        << QStringList{"http://example.org/"};
        // Only http and https addresses are opened; other addresses still end the program but open
        // nothing.
        QTest::newRow("not a web address") << true << "1.1" << "file:///bin/sh" << true << QStringList();
        QTest::newRow("program path") << true << "1.1" << "C:\\setup.exe" << true << QStringList();
        QTest::newRow("empty address") << true << "1.1" << "" << true << QStringList();
        // A missing version row also ends the program.
        QTest::newRow("no row") << false << "" << "" << true << QStringList();
    }
    void versionRow()
    {
        QFETCH(bool, hasRow);
        QFETCH(QString, version);
        QFETCH(QString, address);
        QFETCH(bool, ends);
        QFETCH(QStringList, opened);
        // Each row starts from an empty version table.
        QVERIFY(root_->exec(QStringLiteral("delete from zvk_bbb")).ok);
        if (hasRow)
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_bbb (bbh, xzdz) values (?, ?)"), {version, address}).ok);
        ui::DialogScript script;
        LoginDialog dialog;
        // onLoginDialogCreated returns true only when the dialog may go on to a login.
        QCOMPARE(dialog.onLoginDialogCreated(), !ends);
        QCOMPARE(script.messages(), ends ? QStringList{kUpdate} : QStringList());
        // The addresses the script saw opened, in order.
        QCOMPARE(script.openedAddresses(), opened);
    }

    void newerVersionEndsTheProgramBeforeAnyLogin()
    {
        // Makes the stored version differ from the client's.
        QVERIFY(root_->exec(QStringLiteral("update zvk_bbb set bbh='1.1'")).ok);
        ui::DialogScript script;
        bool loggedIn = true;
        // Guard for a dialog that would wait for a login: if runLoginDialog shows one modally,
        // this closes it so the test cannot hang.
        QTimer::singleShot(0, [] {
            // Nothing may wait for a login here; close whatever opened.
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        loggedIn = window::runLoginDialog(nullptr);
        QCoreApplication::processEvents();  // the guard above found nothing to close
        QVERIFY(!loggedIn);
        QCOMPARE(script.messages(), QStringList{kUpdate});
        window::MainWindow window;
        // The main window uses the real login runner, so it meets the same version check.
        window.setLoginRunner([](QWidget* parent) { return window::runLoginDialog(parent); });
        // When the login ends the program the main window reports failure and stays hidden.
        QVERIFY(!window.onMainWindowCreated());
        QVERIFY(!window.isVisible());
    }

    void unreachableServerRefusesEveryLogin()
    {
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        // A notice the dialog must not list when it cannot reach the server.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (1,'t','b','s','Y')")).ok);
        app::ClientConfiguration unreachable = config_;
        unreachable.databaseServer = QStringLiteral("127.0.0.1");
        unreachable.databasePort = 1;  // nothing listens there
        app::clientConfiguration() = unreachable;
        ui::DialogScript script;
        LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        // The failed connection leaves no connection in the session.
        QVERIFY(!app::loginState().dbConnection);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("透明标签4"))->text(), QStringLiteral("网站服务器连接失败！"));
        QVERIFY(script.messages().isEmpty());  // the version check is skipped
        QCOMPARE(dialog.findChild<QListWidget*>(QStringLiteral("列表框1"))->count(), 0);
        // Without a connection no server time is read.
        QVERIFY(!app::loginState().serverNow.isValid());
        // Every role is refused with the same message while the server cannot be reached.
        for (const QString& role : {db::UserRole::Unit, db::UserRole::Judge, db::UserRole::Super}) {
            fillIn(dialog, role, QStringLiteral("boss"), QStringLiteral("pw"));
            pressLogin(dialog);
            QCOMPARE(script.lastMessage(), kWrong);
        }
        QCOMPARE(script.messages().size(), 3);
        QVERIFY(app::loginState().currentUserName.isEmpty());
        // The keep-alive tick fails quietly.
        dialog.onLoginKeepAliveTick();
        // The tick adds no message.
        QCOMPARE(script.messages().size(), 3);
    }

    void connectedDialogShowsSettingsAndStartsItsKeepAlive()
    {
        setSettings(QStringLiteral("ckbt"), QStringLiteral("滨海市"));
        ui::DialogScript script;
        LoginDialog dialog;
        // Before onLoginDialogCreated the title shows its default text; the settings replace it.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("标题1"))->text(), QStringLiteral("Velmora科技体育竞赛"));
        QVERIFY(dialog.onLoginDialogCreated());
        QVERIFY(app::loginState().dbConnection);
        QVERIFY(app::loginState().serverNow.isValid());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("透明标签4"))->text(), QStringLiteral("网站服务器连接成功！"));
        // The ckbt prefix is put before the program name and version.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("滨海市Tarvix1.0"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("标题1"))->text(), QStringLiteral("滨海市"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("标题2"))->text(), QStringLiteral("Tarvix"));
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("类型_组合框1"))->currentText(), QStringLiteral("单位用户"));
        QCOMPARE(dialog.size(), QSize(460, 314));
        auto* timer = dialog.findChild<QTimer*>(QStringLiteral("时钟1"));
        QVERIFY(timer && timer->isActive());
        // 120000 ms: one tick every two minutes.
        QCOMPARE(timer->interval(), 120000);
        // The settings read are also kept in the application-wide systemSettings.
        QCOMPARE(app::systemSettings().titlePrefix, QStringLiteral("滨海市"));

        // A tick after the server dropped the connection says nothing.
        root_->exec(QStringLiteral("kill %1").arg(app::loginState().dbConnection->threadId()));
        dialog.onLoginKeepAliveTick();
        // A second tick after the first failure is quiet as well.
        dialog.onLoginKeepAliveTick();
        QVERIFY(script.messages().isEmpty());
    }

    void registerButtonFollowsTheSettings()
    {
        // With yhsq set to N the register button only shows a refusal.
        setSettings(QStringLiteral("yhsq"), QStringLiteral("N"));
        ui::DialogScript script;
        {
            LoginDialog dialog;
            QVERIFY(dialog.onLoginDialogCreated());
            dialog.findChild<QPushButton*>(QStringLiteral("超级按钮2"))->click();
            QCOMPARE(script.messages(), QStringList{QStringLiteral("当前系统已设置了禁止申请用户")});
        }
        setSettings(QStringLiteral("yhsq"), QStringLiteral("Y"));
        script.clear();
        LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        QString opened;
        // Registered before the click, because the click blocks until the window it opens is
        // closed.
        whenModalOpens([&opened](QWidget* w) { opened = w ? w->objectName() : QString(); });
        dialog.findChild<QPushButton*>(QStringLiteral("超级按钮2"))->click();
        // The opened window is recognised by its objectName.
        QCOMPARE(opened, QStringLiteral("AccountApplicationDialog"));
        QVERIFY(script.messages().isEmpty());
    }

    void leavingTheDialogWithoutLoginEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit button") << "exit";
        QTest::newRow("closed") << "close";
        QTest::newRow("refused login, then closed") << "refused";
    }
    void leavingTheDialogWithoutLoginEndsTheProgram()
    {
        QFETCH(QString, how);
        // The account is not approved, so the refused case fails with kNotApproved.
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, false);
        ui::DialogScript script;
        // onMainWindowCreated runs the login dialog modally; this shot acts on it from inside that
        // loop.
        QTimer::singleShot(0, [how] {
            auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (how == QLatin1String("exit")) {
                // The exit button ends the dialog without a login.
                dialog->findChild<QPushButton*>(QStringLiteral("超级按钮3"))->click();
                return;
            }
            if (how == QLatin1String("refused")) {
                fillIn(*dialog, db::UserRole::Super, QStringLiteral("boss"), QStringLiteral("pw"));
                pressLogin(*dialog);
            }
            // Closed without accepting, whether or not a login was refused first.
            dialog->close();
        });
        window::MainWindow window;
        // Without a login, onMainWindowCreated reports failure and the window stays hidden.
        QVERIFY(!window.onMainWindowCreated());
        QVERIFY(!window.isVisible());
        QVERIFY(app::loginState().currentUserName.isEmpty());
        QCOMPARE(script.messages(), how == QLatin1String("refused") ? QStringList{kNotApproved} : QStringList());
    }

    void successfulLoginOpensTheMainWindow()
    {
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        ui::DialogScript script;
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            fillIn(*dialog, db::UserRole::Super, QStringLiteral("boss"), QStringLiteral("pw"));
            pressLogin(*dialog);
        });
        window::MainWindow window;
        // An accepted login lets the main window be created.
        QVERIFY(window.onMainWindowCreated());
        QCOMPARE(app::loginState().currentUserName, QStringLiteral("boss"));
        QVERIFY(script.messages().isEmpty());
    }

    void wholeRunFromTheSettingsFileToTheMainWindowAndOut()
    {
        QTemporaryDir home;
        // Points the settings location at a temporary folder and keeps the old value to restore.
        const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        // Writes the configuration where clientConfigurationPath resolves, then blanks the
        // in-memory copy so runProgram must read it from the file.
        QVERIFY(app::saveClientConfiguration(config_, app::clientConfigurationPath()));
        app::clientConfiguration() = app::ClientConfiguration();
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        ui::DialogScript script;

        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            fillIn(*dialog, db::UserRole::Super, QStringLiteral("boss"), QStringLiteral("pw"));
            pressLogin(*dialog);
        });
        // Stays -1 until a visible main window is seen.
        int shownPages = -1;
        int polls = 0;
        QTimer poll;
        // Polls every 20 ms for a visible main window; after 500 polls, about ten seconds, it ends
        // the loop with code 1 so the test fails instead of hanging.
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<window::MainWindow*>(w);
                if (window && window->isVisible()) {
                    poll.stop();
                    shownPages = 0;
                    // Counts only the tabs shown to the logged-in role.
                    for (int i = 0; i < window->tabs()->count(); ++i)
                        shownPages += window->tabs()->isTabVisible(i) ? 1 : 0;
                    window->close();  // the last window: the message loop ends
                    return;
                }
            }
            if (++polls > 500) {
                poll.stop();
                QCoreApplication::exit(1);
            }
        });
        poll.start();
        // Runs the whole start-up and the message loop; it returns once the last window closes.
        const int exitCode = window::runProgram(*qApp);
        // Restored before the checks, since a failing QCOMPARE leaves the test at once.
        qputenv("XDG_CONFIG_HOME", oldHome);
        QCOMPARE(exitCode, 0);
        // A super user is shown 16 pages.
        QCOMPARE(shownPages, 16);
        QCOMPARE(app::loginState().currentUserName, QStringLiteral("boss"));
        QVERIFY(!app::loginState().dbConnection);  // closed with the main window
        QVERIFY(script.messages().isEmpty());
    }

    void noticeListOpensTheNoticeByItsNumber()
    {
        // Numbers 1, 2 and 5, leaving a gap at 3 and 4.
        for (int xh : {1, 2, 5})
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (?,?,?,?,'Y')"),
                                {xh, QStringLiteral("通知%1").arg(xh), QStringLiteral("正文%1").arg(xh),
                                 QStringLiteral("2026年1月%1日").arg(xh)})
                        .ok);
        ui::DialogScript script;
        LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("列表框1"));
        QCOMPARE(list->count(), 3);
        // Listed newest first, by number.
        QCOMPARE(list->item(0)->text(), QStringLiteral("通知5"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("通知2"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("通知1"));

        // Nothing selected: nothing opens.
        bool anyOpened = false;
        // Nothing is selected; processEvents below runs the shot, which finds no modal window.
        whenModalOpens([&anyOpened](QWidget* w) { anyOpened = w != nullptr; });
        dialog.onLoginNoticeDoubleClicked();
        QCoreApplication::processEvents();
        QVERIFY(!anyOpened);

        // Another client deletes the newest notice; the second entry still
        // opens notice 2, not whatever is second now.
        QVERIFY(root_->exec(QStringLiteral("delete from zvk_xxb where xh=5")).ok);
        // Row 1 still shows notice 2; the entry's own number decides what opens.
        list->setCurrentRow(1);
        QString caption, text;
        whenModalOpens([&](QWidget* w) {
            auto* reader = qobject_cast<NoticeReaderWindow*>(w);
            QVERIFY(reader);
            caption = reader->windowTitle();
            text = reader->shownText();
        });
        dialog.onLoginNoticeDoubleClicked();
        QCOMPARE(caption, QStringLiteral("通知2"));
        // The reader centres the title in 72 cells with each Chinese character as two: the title
        // takes 5 cells, (72 − 5) / 2 = 33.5, rounded down to 33 blanks; the closing line always
        // gets 60.
        QCOMPARE(text, QString(33, ' ') + QStringLiteral("通知2\n正文2\n") + QString(60, ' ') +
                           QStringLiteral("2026年1月2日"));

        // The deleted notice opens nothing.
        list->setCurrentRow(0);
        whenModalOpens([&anyOpened](QWidget* w) { anyOpened = w != nullptr; });
        // Notice 5 is gone, so nothing opens and no message is shown.
        dialog.onLoginNoticeDoubleClicked();
        QCoreApplication::processEvents();
        QVERIFY(!anyOpened);
        QVERIFY(script.messages().isEmpty());
    }
};

QTEST_MAIN(LoginTest)
#include "login_test.moc"
