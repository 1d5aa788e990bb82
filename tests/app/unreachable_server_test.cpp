// Lists that cannot be read because the database server is down: the page
// says so with the lost-connection line, once for everything one user
// action reads, and keeps what it showed instead of showing empty lists.
// Runs on a server of its own, which it stops and starts again.
#include "admin/AdminTestSupport.h"
#include "admin/PermissionsPage.h"
#include "admin/PersonalInfoPage.h"
#include "admin/UnitAccountsPage.h"
#include "window/MainWindow.h"
#include "app/PageAccess.h"
#include "app/Session.h"
#include "support/PrivateServer.h"
#include "ui/Dialogs.h"
#include "ui/PageTabWidget.h"
#include "ui/ReportList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
const QString kLostLine = QStringLiteral("与数据库服务器的连接已断开，请稍后再试。");

QStringList column(const ui::ReportList* list, int column)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, column);
    return out;
}
}  // namespace

class UnreachableServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::PrivateServer> server_;
    ClientConfiguration config_;

    static ui::ReportList* accountList(QWidget* page)
    {
        return admintest::child<ui::ReportList>(page, "用户管理_超级列表框5");
    }
    // The user names the account list shows.
    static QStringList listedUsers(QWidget* page) { return column(accountList(page), 1); }
    // What the event loop does between two user actions.
    static void nextUserAction() { QCoreApplication::processEvents(); }

private slots:
    void initTestCase()
    {
        server_ = std::make_unique<testdb::PrivateServer>();
        QVERIFY(server_->isRunning());
        config_ = server_->freshDatabase(QStringLiteral("t_unreachable_server"));
        QVERIFY(!config_.databaseName.isEmpty());
        testdb::openLoginConnection(config_);
        testdb::addAccount(loginConnection(), QStringLiteral("admin"), QStringLiteral("adminpw"),
                           QStringLiteral("3"), true);
        for (const auto& [user, unit] : {std::pair{"u_a", "第一中学"}, std::pair{"u_b", "第二中学"},
                                         std::pair{"u_c", "实验小学"}})
            admintest::insertAccount(loginConnection(), {QString::fromUtf8(user), QStringLiteral("老师"),
                                                         QString::fromUtf8(unit), QStringLiteral("Y")});
        admintest::UnitAccount judge{QStringLiteral("j_1"), QStringLiteral("裁判"), QStringLiteral("协会"),
                                     QStringLiteral("Y")};
        judge.role = QStringLiteral("2");
        admintest::insertAccount(loginConnection(), judge);
        testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
    }
    void init()
    {
        QVERIFY(server_->isRunning() || server_->start());
        nextUserAction();
    }
    void cleanupTestCase()
    {
        loginState().dbConnection.reset();
        server_.reset();
    }

    void searchWhileTheServerIsDownKeepsTheList()
    {
        UnitAccountsPage page;
        page.show();
        page.load();
        const QStringList shown = listedUsers(&page);
        QCOMPARE(shown.size(), 3);

        ui::DialogScript script;
        QVERIFY(server_->stop());
        admintest::child<QLineEdit>(&page, "查找用户_编辑框4")->setText(QStringLiteral("第一"));
        admintest::child<QPushButton>(&page, "超级按钮13")->click();
        QCOMPARE(script.messages(), QStringList{kLostLine});
        QCOMPARE(listedUsers(&page), shown);

        // A later action says it again.
        nextUserAction();
        page.onUnitAccountListHeaderClicked(5);
        QCOMPARE(script.messages(), QStringList({kLostLine, kLostLine}));
        QCOMPARE(listedUsers(&page), shown);

        // With the server back, the same search lists what it finds.
        QVERIFY(server_->start());
        nextUserAction();
        admintest::child<QPushButton>(&page, "超级按钮13")->click();
        QCOMPARE(listedUsers(&page), QStringList{QStringLiteral("u_a")});
        QCOMPARE(script.messages().size(), 2);
    }

    void manyListsOfOneActionSayItOnce()
    {
        UnitAccountsPage units;
        PermissionsPage officials;
        units.load();
        officials.load();
        ui::DialogScript script;
        QVERIFY(server_->stop());
        units.reloadUnitAccountList();
        officials.load();
        QCOMPARE(script.messages(), QStringList{kLostLine});
        QCOMPARE(listedUsers(&units).size(), 3);
        QCOMPARE(column(admintest::child<ui::ReportList>(&officials, "用户管理_超级列表框2"), 1),
                 QStringList{QStringLiteral("j_1")});
    }

    // The page opened blank, even the user name, and said nothing.
    void personalInfoWhileTheServerIsDownSaysSo()
    {
        testdb::setLoggedIn(QStringLiteral("u_a"), QStringLiteral("1"), QStringLiteral("第一中学"));
        PersonalInfoPage page;
        page.show();
        ui::DialogScript script;
        QVERIFY(server_->stop());
        page.load();
        QCOMPARE(script.messages(), QStringList{kLostLine});

        QVERIFY(server_->start());
        nextUserAction();
        page.load();
        QCOMPARE(admintest::child<QLineEdit>(&page, "用户名_编辑框1")->text(), QStringLiteral("u_a"));
        QCOMPARE(admintest::child<QLineEdit>(&page, "学校_编辑框5")->text(), QStringLiteral("第一中学"));
        QCOMPARE(script.messages().size(), 1);

        QVERIFY(server_->stop());
        nextUserAction();
        page.load();
        QCOMPARE(script.messages().size(), 2);
        QCOMPARE(admintest::child<QLineEdit>(&page, "用户名_编辑框1")->text(), QStringLiteral("u_a"));
        QCOMPARE(admintest::child<QLineEdit>(&page, "学校_编辑框5")->text(), QStringLiteral("第一中学"));
        testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
    }

    // The page dispatcher: a page shown while the server is down is not
    // emptied by its loader.
    void pageShownWhileTheServerIsDownStaysAsItWas()
    {
        MainWindow window;
        window.setLoginRunner([](QWidget*) {
            testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
            return true;
        });
        QVERIFY(window.onMainWindowCreated());
        window.tabs()->setCurrentIndex(app::UnitAccounts);
        QWidget* page = window.findChild<UnitAccountsPage*>();
        QVERIFY(page);
        QCOMPARE(listedUsers(page).size(), 3);
        window.tabs()->setCurrentIndex(app::NoticeBoard);

        ui::DialogScript script;
        QVERIFY(server_->stop());
        nextUserAction();
        window.tabs()->setCurrentIndex(app::UnitAccounts);
        QCOMPARE(script.messages(), QStringList{kLostLine});
        QCOMPARE(listedUsers(page).size(), 3);
    }
};

QTEST_MAIN(UnreachableServerTest)
#include "unreachable_server_test.moc"
