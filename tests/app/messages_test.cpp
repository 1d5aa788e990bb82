// Message boxes of existing handlers as the dialog seam records them: the
// icon, the title and the text, the system's own text always first.
#include "admin/LoginDialog.h"
#include "admin/NoticeAdminPage.h"
#include "admin/PermissionsPage.h"
#include "admin/PersonalInfoPage.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using app::ClientConfiguration;

namespace {

// The lost-connection line; the rows that cut the connection expect it on a line of its own, after
// the handler's own failure text and a "\n".
const QString kConnectionGone = QStringLiteral("与数据库服务器的连接已断开，请稍后再试。");

// Finds a widget of type T (any QWidget by default) by its object name, turning the UTF-8 name
// literal into a QString for testui::findNamed.
template <typename T = QWidget>
T* child(QWidget* root, const char* name)
{
    return testui::findNamed<T>(root, QString::fromUtf8(name));
}

// click() emits the button's signals as a user's press would, so the button's handler runs inside
// this call.
void click(QWidget* root, const char* name) { child<QPushButton>(root, name)->click(); }

}  // namespace

// Each data row names a handler. run() sets up what that handler needs and triggers it through its
// widgets, and the test then checks the one message box the script recorded. config_ holds the
// fresh database, and root_ is a second connection used to change rows and end sessions from
// outside the client.
class MessagesTest : public QObject {
    Q_OBJECT
    ClientConfiguration config_;
    // This connection is separate from the client's login connection, so it keeps working while
    // the client's connection is killed or cut.
    db::ConnectionPtr root_;

    // Ends the client's login connection on the server by its thread id, through root_; the
    // client's next statement then meets a closed session. A failing QVERIFY here returns only
    // from this helper.
    void killLoginConnection()
    {
        QVERIFY(root_->exec(QStringLiteral("kill %1").arg(app::loginState().dbConnection->threadId())).ok);
    }
    // role is a numeric string, and the combo index is that number minus one: role "1" selects
    // entry 0. The dialog must first pass onLoginDialogCreated(); the user name and password are
    // typed into their boxes before the login button is clicked.
    void login(const QString& role, const QString& user, const QString& password)
    {
        admin::LoginDialog dialog;
        QVERIFY(dialog.onLoginDialogCreated());
        child<QComboBox>(&dialog, "类型_组合框1")->setCurrentIndex(role.toInt() - 1);
        testui::typeText(child<QLineEdit>(&dialog, "登录_编辑框1"), user);
        testui::typeText(child<QLineEdit>(&dialog, "密码_编辑框2"), password);
        click(&dialog, "超级按钮1");
    }

    // Runs the handler of a row; the script records what it shows.
    void run(const QString& handler, ui::DialogScript& script)
    {
        // Each branch prepares its state and then triggers one handler; any other name fails the
        // row.
        if (handler == QLatin1String("wrong password")) {
            login(db::UserRole::Unit, QStringLiteral("unit1"), QStringLiteral("guess"));
        } else if (handler == QLatin1String("unit login closed")) {
            // Closes unit logins in every row of zvk_qxsz, so the correct password "pw" is refused
            // for that reason alone.
            QVERIFY(root_->exec(QStringLiteral("update zvk_qxsz set yhdl='N'")).ok);
            login(db::UserRole::Unit, QStringLiteral("unit1"), QStringLiteral("pw"));
        } else if (handler == QLatin1String("account not approved")) {
            // judge_new is added in init() with its last argument false, as the account that is
            // not yet approved.
            login(db::UserRole::Judge, QStringLiteral("judge_new"), QStringLiteral("pw"));
        } else if (handler == QLatin1String("wrong clean-up password")) {
            admin::PermissionsPage page;
            page.load();
            // The answer is queued before the click because the clean-up button asks for a
            // password first; that question's title is what the row lists in questionTitles.
            script.answerPassword(QStringLiteral("guess"));
            click(&page, "超级按钮6");
        } else if (handler == QLatin1String("settings saved as the connection is cut")) {
            // While `through` lives, the login goes through the statement-breaking proxy; the page
            // is built and loaded inside that lifetime, so its reads and its save go through the
            // proxy.
            testdb::LoginThroughProxy through(config_);
            admin::PermissionsPage page;
            page.load();
            // The next statement that matches "update zvk_qxsz" is dropped before the server
            // receives it; hasCut() then confirms that the save really sent it.
            through.proxy().cutNext(QStringLiteral("update zvk_qxsz"),
                                    testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
            click(&page, "按钮24");
            QVERIFY(through.proxy().hasCut());
        } else if (handler == QLatin1String("settings saved after the server ended the session")) {
            // Unlike the proxy rows, this one ends the session between two user actions, after the
            // page has loaded, and not during the save's statement.
            admin::PermissionsPage page;
            page.load();
            killLoginConnection();
            click(&page, "按钮24");
        } else if (handler == QLatin1String("notice deleted as the connection is cut")) {
            // Inserts one notice so the list has a row 0 to select. The confirmation is answered
            // yes, so the deletion goes on to its statement, which the proxy then cuts.
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh, bt, nr, sq, zt) values (1, '通知', '正文', "
                                               "'协会', 'Y')")).ok);
            testdb::LoginThroughProxy through(config_);
            admin::NoticeAdminPage page;
            page.load();
            child<QListWidget>(&page, "通知管理_列表框2")->setCurrentRow(0);
            script.answerConfirm(true);
            through.proxy().cutNext(QStringLiteral("delete from zvk_xxb"),
                                    testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
            click(&page, "删除通知");
            QVERIFY(through.proxy().hasCut());
        } else if (handler == QLatin1String("own details with text GBK cannot hold")) {
            // Logs in as unit1, so the page loads and saves that account's details.
            testdb::setLoggedIn(QStringLiteral("unit1"), db::UserRole::Unit, QStringLiteral("第一中学"));
            admin::PersonalInfoPage page;
            page.load();
            // Each box gets a plain value and both password boxes match, which leaves the
            // character added to the remark as the only unusual input.
            const char* boxes[] = {"姓名_编辑框4", "学校_编辑框5", "学校地址_编辑框6", "学校电话_编辑框7",
                                   "个人电话_编辑框8", "电子邮件_编辑框9", "QQ号码_编辑框10"};
            for (const char* box : boxes)
                child<QLineEdit>(&page, box)->setText(QStringLiteral("1"));
            child<QPlainTextEdit>(&page, "备注_编辑框11")->setPlainText(QStringLiteral("备注") + QString::fromUtf8("\xF0\x9F\x98\x80"));
            child<QLineEdit>(&page, "密码_编辑框2")->setText(QStringLiteral("pw"));
            child<QLineEdit>(&page, "确认密码_编辑框3")->setText(QStringLiteral("pw"));
            click(&page, "修改个人信息_按钮8");
        } else {
            // qPrintable gives QFAIL the unknown handler name as its failure text.
            QFAIL(qPrintable(handler));
        }
    }

private slots:
    // The fresh database and the root connection are made once and serve every row.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        root_ = testdb::rootConnection(config_.databaseName);
    }
    // Each row starts from reset session state and tables and a new login connection, so a killed
    // or cut connection in one row does not carry into the next. The three accounts are an
    // approved super account, an approved unit account with its school, and a judge account that
    // is not approved. The session ends logged in as admin; the login rows log in afresh.
    void init()
    {
        app::resetSessionState();
        testdb::resetTables(config_);
        testdb::openLoginConnection(config_);
        testdb::addAccount(root_.get(), QStringLiteral("admin"), QStringLiteral("adminpw"), db::UserRole::Super, true);
        testdb::addAccount(root_.get(), QStringLiteral("unit1"), QStringLiteral("pw"), db::UserRole::Unit, true,
                           QStringLiteral("第一中学"));
        testdb::addAccount(root_.get(), QStringLiteral("judge_new"), QStringLiteral("pw"), db::UserRole::Judge, false);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    void handlersShowTheirKindTitleAndText_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("text");     // the whole text shown
        QTest::addColumn<int>("kind");         // ui::MessageKind
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("questionTitles");  // of the boxes that asked first
        // The title of the confirmation box that the deletion asks before it deletes.
        const QStringList confirmed{QStringLiteral("提示")};
        const int info = int(ui::MessageKind::Information);
        const int warning = int(ui::MessageKind::Warning);
        const QString tip = QStringLiteral("提示");
        QTest::newRow("a refused login: wrong password")
            << "wrong password" << QStringLiteral("用户名或密码错误!") << warning << tip << QStringList{};
        QTest::newRow("a refused login: unit login closed")
            << "unit login closed" << QStringLiteral("当前系统设置为禁止登录状态") << warning << tip << QStringList{};
        QTest::newRow("a refused login: not approved")
            << "account not approved" << QStringLiteral("您的用户名还未审核，暂时不能登录。") << warning << tip
            << QStringList{};
        QTest::newRow("a failed clean-up password")
            << "wrong clean-up password" << QStringLiteral("您录入的密码错误！") << info << tip
            << QStringList{QStringLiteral("输入密码")};
        // The handler's failure text and the lost-connection line are joined by "\n" into one box.
        QTest::newRow("a lost connection during a save")
            << "settings saved as the connection is cut" << QStringLiteral("修改失败！\n") + kConnectionGone
            << info << tip << QStringList{};
        // Nothing of the save had gone out: it goes over a new connection.
        QTest::newRow("a save after the server ended the session")
            << "settings saved after the server ended the session" << QStringLiteral("修改成功") << info << tip
            << QStringList{};
        QTest::newRow("a lost connection during a deletion")
            << "notice deleted as the connection is cut" << QStringLiteral("操作失败！\n") + kConnectionGone
            << info << tip << confirmed;
        // The expected text quotes the offending character through arg(), so the character in the
        // box must be the very one typed into the remark.
        QTest::newRow("text GBK cannot hold")
            << "own details with text GBK cannot hold"
            << QStringLiteral("修改失败!\n输入的内容含有无法保存的字符“%1”，请删除或改写后再试。")
                   .arg(QString::fromUtf8("\xF0\x9F\x98\x80"))
            << info << tip << QStringList{};
    }
    // The script is created before run(), so it records every box the handler shows. Questions are
    // listed apart from shown(), so exactly one shown box is expected even when a question came
    // first, and unexpected() must stay empty.
    void handlersShowTheirKindTitleAndText()
    {
        QFETCH(QString, handler);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, questionTitles);
        ui::DialogScript script;
        run(handler, script);
        QCOMPARE(script.shown().size(), 1);
        const ui::ShownMessage shown = script.lastShown();
        QCOMPARE(shown.text, text);
        QCOMPARE(int(shown.kind), kind);
        QCOMPARE(shown.title, title);
        QCOMPARE(script.questionTitles(), questionTitles);
        QVERIFY(script.unexpected().isEmpty());
    }
};

// QTEST_MAIN builds a full QApplication, which the dialogs and pages need.
QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
