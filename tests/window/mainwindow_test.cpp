// The main window after login: the role's pages, captions, the host unit,
// the web statistics refresh for "admin" and the page dispatcher.
#include "admin/NoticeLayout.h"
#include "app/AccountWriteCheck.h"
#include "app/AppSetup.h"
#include "window/MainWindow.h"
#include "app/PageAccess.h"
#include "app/Session.h"
#include "app/WebCategoryStats.h"
#include "db/Codes.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/PageTabWidget.h"
#include "ui/ScrolledPage.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include "app/WorkerJob.h"

#include <QThread>
#include <atomic>
#include <QtTest>
#include <memory>

using window::MainWindow;

namespace {
using PageList = QList<int>;

// A main window whose login is the given account (already in the database).
std::unique_ptr<MainWindow> loggedInWindow(const QString& user, const QString& role, const QString& unit)
{
    // Builds a window whose login step succeeds without a dialog. The runner marks the given
    // account as logged in through testdb::setLoggedIn and reports success, and
    // onMainWindowCreated then runs the post-login setup. The lambda captures by value, so it
    // keeps its own copies of the three strings.
    auto window = std::make_unique<MainWindow>();
    window->setLoginRunner([=](QWidget*) {
        testdb::setLoggedIn(user, role, unit);
        return true;
    });
    // A failed setup yields nullptr rather than a half-built window, so each caller's
    // QVERIFY(window) fails the test before anything is dereferenced.
    if (!window->onMainWindowCreated())
        return nullptr;
    return window;
}

// Collects, in ascending order, the indices of tabs whose isTabVisible is true. Roles hide tabs
// rather than remove them, which is why pagesByRole also expects count() to stay 16.
PageList visiblePages(const MainWindow& window)
{
    PageList shown;
    for (int i = 0; i < window.tabs()->count(); ++i)
        if (window.tabs()->isTabVisible(i))
            shown << i;
    return shown;
}

// The child of page named name, created for the test when the page has none.
template <typename T>
T* childOrNew(QWidget* page, const QString& name)
{
    // Reuses a child with this object name if the page already has one. Otherwise it makes one
    // parented to the page, so the page owns and deletes it, and names it so the window's own
    // findChild lookups reach it when the page is shown.
    if (T* existing = page->findChild<T*>(name))
        return existing;
    auto* made = new T(page);
    made->setObjectName(name);
    return made;
}
}  // namespace

// Every test shares one database. init() empties its tables and reopens the login connection
// before each test function, so a test sees only the rows it inserts itself through root_.
class MainWindowTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // A second connection, apart from the login one. It seeds rows, reads totals back and can kill
    // the login connection's server thread, so its reads see only what the login connection
    // committed.
    db::ConnectionPtr root_;

    // The link is passed in the form used below: a unit, a bar, then a user name. With u1 in unit
    // 一中, "一中|u1" makes u1 run the host unit, while "二中|u2", and also "二中|u1" in
    // hostUnitLookupTakesTheFirstByName, do not: unit and user must both match.
    void addHostUnit(const QString& name, const QString& link)
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_dddw (dwmc, user2) values (?, ?)"), {name, link}).ok);
    }
    // Parameters map in order to yhm, mxlb, csrs and user6. The web statistics tests add up the
    // athletes and entries of these rows per category.
    void addForm(const QString& user, const QString& category, int athletes, int entries)
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, csrs, user6) values (?,?,?,?)"),
                            {user, category, athletes, entries})
                    .ok);
    }
    // The category name goes into both mxlb and lbsm. The tests pass "Y" or "N" for shown, and the
    // three counts are the starting totals that a refresh may overwrite.
    void addWebCategory(const QString& category, const QString& shown, int units, int athletes, int entries)
    {
        QVERIFY(root_->exec(QStringLiteral("insert into cms_mxlb (mxlb, lbsm, sfxs, zcsxx, zcsrs, zcsxs) "
                                           "values (?,?,?,?,?,?)"),
                            {category, category, shown, units, athletes, entries})
                    .ok);
    }
    // Returns the three totals as units, athletes, entries, so a test can compare them with a
    // QList literal. It reads through root_ and so sees only committed values.
    QList<qint64> webTotals(const QString& category)
    {
        db::ResultSet r = root_->query(QStringLiteral("select zcsxx, zcsrs, zcsxs from cms_mxlb where mxlb=?"), {category});
        return {r.readInt("zcsxx"), r.readInt("zcsrs"), r.readInt("zcsxs")};
    }

private slots:
    // The address and telephone are set on config_ before the first init(), so every login
    // connection opened from it carries them to the footer.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        config_.associationPostalAddress = QStringLiteral("滨海路1号");
        config_.associationTelephone = QStringLiteral("0411-1234567");
        root_ = testdb::rootConnection(config_.databaseName);
    }
    // Qt Test calls this before each test function. The order matters: the session is cleared,
    // tables are emptied, the login connection is opened, and only then can the system settings be
    // read through it.
    void init()
    {
        app::resetSessionState();
        testdb::resetTables(config_);
        testdb::openLoginConnection(config_);
        app::loadSystemSettings(app::loginConnection());
    }

    // Needs no login: all sixteen pages and their scroll areas exist once the window is
    // constructed. titles and classes are parallel lists indexed by tab.
    void sixteenPagesInOrder()
    {
        MainWindow window;
        QCOMPARE(window.tabs()->objectName(), QStringLiteral("高级选择夹1"));
        QCOMPARE(window.tabs()->count(), 16);
        const QStringList titles = {"通知",     "个人信息", "参赛报名", "报到审核", "定点单位", "打印报表",
                                    "成绩录入", "成绩统计", "成绩公布", "通知管理", "帐户管理", "会员管理",
                                    "项目管理", "权根管理", "器材采购", "官方网站"};
        const QStringList classes = {"admin::NoticeBoardPage", "admin::PersonalInfoPage",
                                     "registration::RegistrationPage", "checkin::CheckInPage", "setup::HostUnitsPage",
                                     "reports::ReportsPage", "scoring::ScoreEntryPage", "resultlists::ResultsPage",
                                     "results::PublicationPage", "admin::NoticeAdminPage", "admin::UnitAccountsPage",
                                     "members::MembersPage", "setup::ItemManagementPage", "admin::PermissionsPage",
                                     "members::ShopPage", "admin::WebSitePage"};
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(window.tabs()->tabText(i), titles.at(i));
            QCOMPARE(QString::fromLatin1(window.page(i)->metaObject()->className()), classes.at(i));
            // Each page sits in a scroll area of its own.
            QVERIFY(window.tabs()->scrollArea(i));
            QCOMPARE(window.tabs()->scrollArea(i)->page(), window.page(i));
        }
    }

    // At the design size nothing scrolls and the window is laid out as
    // designed.
    void designSizeNeedsNoScrolling()
    {
        // The account must exist in the table before loggedInWindow runs the post-login setup.
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        auto window = loggedInWindow(QStringLiteral("boss"), db::UserRole::Super, {});
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        // Resized only after the window is exposed and its pending events handled, so the size
        // under test is the design size 1040×770 itself.
        window->resize(1040, 770);
        QApplication::processEvents();
        // Design layout: the tab control has a 4 px margin on each side, so its width is 1040 − 8
        // = 1032, and its top is at 50. The footer labels sit 4 px below its bottom edge: 50 + 692
        // + 4 = 746.
        QCOMPARE(window->tabs()->geometry(), QRect(4, 50, 1032, 692));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("地址电话_标签"))->y(), 746);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("透明标签103"))->y(), 746);
        for (int i = 0; i < window->tabs()->count(); ++i) {
            window->tabs()->setCurrentIndex(i);
            QApplication::processEvents();
            // Each tab is made current and its events processed first, so the scroll bars reflect
            // that page's own layout.
            ui::ScrolledPage* area = window->tabs()->scrollArea(i);
            QVERIFY2(!area->verticalScrollBar()->isVisible(), qPrintable(window->tabs()->tabText(i)));
            QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(window->tabs()->tabText(i)));
            if (i != app::WebSite)  // that page fills whatever room it has
                QCOMPARE(window->page(i)->size(), area->viewport()->size());
        }
    }

    // On a small screen the pages scroll: nothing is cut off for good.
    void smallWindowScrollsThePages()
    {
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        auto window = loggedInWindow(QStringLiteral("boss"), db::UserRole::Super, {});
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        // 1000×640 is smaller than the design in both directions, so both scroll bars are
        // expected. The test uses the item management page, which has buttons near its far corner.
        window->resize(1000, 640);
        window->tabs()->setCurrentIndex(app::ItemManagement);
        QApplication::processEvents();
        // 78 is the design height outside the tab control (770 − 692): 50 above and 28 for the
        // footer. At 640 the tab control keeps 562.
        QCOMPARE(window->tabs()->height(), 640 - 78);
        ui::ScrolledPage* area = window->tabs()->scrollArea(app::ItemManagement);
        QVERIFY(area->verticalScrollBar()->isVisible());
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        // The page keeps its design size inside the smaller area.
        QVERIFY(window->page(app::ItemManagement)->height() > area->viewport()->height());

        // The viewport rectangle is in its own coordinates. shownWhole maps each button's top-left
        // corner into the same coordinates, so a button counts as shown only if its whole
        // rectangle lies inside what is visible.
        const QRect viewport = area->viewport()->rect();
        auto shownWhole = [&](const char* name) {
            auto* button = window->findChild<QPushButton*>(QString::fromUtf8(name));
            const QRect at(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
            return viewport.contains(at);
        };
        for (const char* name : {"项目增加_按钮8", "项目修改_按钮10", "项目删除_按钮11"})
            QVERIFY2(!shownWhole(name), name);
        // Scrolling both bars to their maximum must bring all three buttons fully into view, which
        // the loop below checks.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        for (const char* name : {"项目增加_按钮8", "项目修改_按钮10", "项目删除_按钮11"})
            QVERIFY2(shownWhole(name), name);
        // And a click there reaches the button.
        ui::DialogScript script;
        auto* remove = window->findChild<QPushButton*>(QStringLiteral("项目删除_按钮11"));
        // A click count of exactly 1 shows that the mouse click at the scrolled position reaches
        // the button itself.
        QSignalSpy clicked(remove, &QPushButton::clicked);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // The window opens no larger than the screen leaves room for.
    void windowOpensWithinTheScreen()
    {
        MainWindow window;
        const QSize available = window.screen()->availableGeometry().size();
        // boundedTo takes the smaller value in each dimension. On a 1366×768 free area the width
        // stays 1040 (less than 1366) and the height becomes 768 (less than 770).
        QCOMPARE(window.size(), QSize(1040, 770).boundedTo(available));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        // After show, the outer frame including decorations must also fit, not just the client
        // size checked above.
        QVERIFY(window.frameGeometry().width() <= available.width());
        QVERIFY(window.frameGeometry().height() <= available.height());
    }

    void pagesByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("runsHostUnit");
        QTest::addColumn<PageList>("pages");
        QTest::addColumn<QString>("accountText");
        // Text appended to the account label when the account runs a host unit: a newline, ten
        // spaces, then the host-unit text.
        const QString twoLines = QStringLiteral("\n") + QString(10, ' ') + QStringLiteral("定点单位");
        // Running a host unit adds pages 3, 5 and 6 to a unit account's base set {0, 1, 2, 8, 11,
        // 15}. For a judge the set is {0, 1, 6, 8, 15} either way, and only the label changes.
        QTest::newRow("unit running a host unit") << db::UserRole::Unit << true << PageList{0, 1, 2, 3, 5, 6, 8, 11, 15}
                                                   << QStringLiteral("帐户信息：单位用户") + twoLines;
        QTest::newRow("unit without host unit") << db::UserRole::Unit << false << PageList{0, 1, 2, 8, 11, 15}
                                                 << QStringLiteral("帐户信息：单位用户");
        QTest::newRow("judge") << db::UserRole::Judge << false << PageList{0, 1, 6, 8, 15}
                               << QStringLiteral("帐户信息：裁判用户");
        QTest::newRow("judge running a host unit") << db::UserRole::Judge << true << PageList{0, 1, 6, 8, 15}
                                                    << QStringLiteral("帐户信息：裁判用户") + twoLines;
        PageList all;
        for (int i = 0; i < 16; ++i)
            all << i;
        QTest::newRow("super user") << db::UserRole::Super << false << all << QStringLiteral("帐户信息：超级用户");
        QTest::newRow("super user running a host unit")
            << db::UserRole::Super << true << all << QStringLiteral("帐户信息：超级用户") + twoLines;
    }
    // The same account u1 in unit 一中 logs in each time; only its role and the host-unit link
    // differ. The last check ties the window's visible tabs to app::visibleMainPages for the same
    // role and host unit.
    void pagesByRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, runsHostUnit);
        QFETCH(PageList, pages);
        QFETCH(QString, accountText);
        testdb::addAccount(root_.get(), QStringLiteral("u1"), QStringLiteral("pw"), role, true, QStringLiteral("一中"));
        addHostUnit(QStringLiteral("东区中心"), runsHostUnit ? QStringLiteral("一中|u1") : QStringLiteral("二中|u2"));
        ui::DialogScript script;
        // u1's unit is passed explicitly because host-unit matching compares it as well as the
        // user name.
        auto window = loggedInWindow(QStringLiteral("u1"), role, QStringLiteral("一中"));
        QVERIFY(window);
        QCOMPARE(visiblePages(*window), pages);
        QCOMPARE(window->tabs()->count(), 16);
        QCOMPARE(app::loginState().hostUnitName, runsHostUnit ? QStringLiteral("东区中心") : QString());
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("透明标签34"))->text(), accountText);
        QCOMPARE(window->tabs()->currentIndex(), 0);
        QCOMPARE(app::visibleMainPages(role, app::loginState().hostUnitName), pages);
    }

    // A role code outside the known ones falls back to page 0 alone.
    void unknownRoleSeesTheNoticesOnly() { QCOMPARE(app::visibleMainPages(QStringLiteral("9"), {}), PageList{0}); }

    void captionsFooterAndKeepAlive()
    {
        // The caption is changed after init() has already loaded the settings, so they are loaded
        // again before the window reads them.
        QVERIFY(root_->exec(QStringLiteral("update zvk_qxsz set ckbt=?"), {QStringLiteral("滨海市")}).ok);
        app::loadSystemSettings(app::loginConnection());
        testdb::addAccount(root_.get(), QStringLiteral("u1"), QStringLiteral("pw"), db::UserRole::Unit, true,
                           QStringLiteral("第一中学"));
        ui::DialogScript script;
        auto window = loggedInWindow(QStringLiteral("u1"), db::UserRole::Unit, QStringLiteral("第一中学"));
        QVERIFY(window);
        // The title is the caption followed directly by "Tarvix1.0"; the welcome label puts the
        // unit name and a space before the caption.
        QCOMPARE(window->windowTitle(), QStringLiteral("滨海市Tarvix1.0"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("透明标签33"))->text(),
                 QStringLiteral("第一中学 欢迎登录滨海市Tarvix！"));
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("地址电话_标签"))->text().contains(QStringLiteral("滨海路1号")));
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("地址电话_标签"))->text().contains(QStringLiteral("0411-1234567")));
        auto* link = window->findChild<QLabel*>(QStringLiteral("透明标签103"));
        QCOMPARE(link->text(), config_.associationWebAddress);
        auto* timer = window->findChild<QTimer*>(QStringLiteral("时钟1"));
        QVERIFY(timer && timer->isActive());
        // 120000 ms: the keep-alive tick runs every two minutes once login succeeds.
        QCOMPARE(timer->interval(), 120000);

        // A left press opens the web address, once. A right press opens nothing, so the recorded
        // list keeps its single entry.
        QTest::mousePress(link, Qt::LeftButton);
        QCOMPARE(script.openedAddresses(), QStringList{config_.associationWebAddress});
        QTest::mousePress(link, Qt::RightButton);
        QCOMPARE(script.openedAddresses().size(), 1);

        // A tick after the server dropped the connection says nothing.
        root_->exec(QStringLiteral("kill %1").arg(app::loginState().dbConnection->threadId()));
        window->onMainKeepAliveTick();
        QVERIFY(script.messages().isEmpty());
    }

    // Only an account named exactly "admin" triggers the refresh at login. A has forms from u1 (3,
    // 5) and u2 (4, 6), giving units 2, athletes 7 and entries 11. Shown B has no forms and drops
    // to zeros. C is marked "N", so it keeps 7, 7, 7 despite u1's C form. Z, which the site does
    // not list, adds nothing anywhere.
    void adminRefreshesTheWebStatistics()
    {
        testdb::addAccount(root_.get(), QStringLiteral("admin"), QStringLiteral("pw"), db::UserRole::Super, true);
        addWebCategory(QStringLiteral("A"), QStringLiteral("Y"), 0, 0, 0);
        addWebCategory(QStringLiteral("B"), QStringLiteral("Y"), 9, 9, 9);  // no forms: back to 0
        addWebCategory(QStringLiteral("C"), QStringLiteral("N"), 7, 7, 7);  // not shown: kept
        addForm(QStringLiteral("u1"), QStringLiteral("A"), 3, 5);
        addForm(QStringLiteral("u2"), QStringLiteral("A"), 4, 6);
        addForm(QStringLiteral("u1"), QStringLiteral("C"), 2, 2);
        addForm(QStringLiteral("u1"), QStringLiteral("Z"), 8, 8);  // a category the site does not list
        ui::DialogScript script;
        auto window = loggedInWindow(QStringLiteral("admin"), db::UserRole::Super, {});
        QVERIFY(window);
        QCOMPARE(webTotals(QStringLiteral("A")), (QList<qint64>{2, 7, 11}));
        QCOMPARE(webTotals(QStringLiteral("B")), (QList<qint64>{0, 0, 0}));
        QCOMPARE(webTotals(QStringLiteral("C")), (QList<qint64>{7, 7, 7}));
        QVERIFY(script.messages().isEmpty());
    }

    // The refresh writes every category in one transaction: one account
    // check and one commit, not one of each per category.
    void webStatisticsAreWrittenInOneTransaction()
    {
        testdb::addAccount(root_.get(), QStringLiteral("admin"), QStringLiteral("pw"), db::UserRole::Super, true);
        addWebCategory(QStringLiteral("A"), QStringLiteral("Y"), 9, 9, 9);
        addWebCategory(QStringLiteral("B"), QStringLiteral("Y"), 9, 9, 9);
        addWebCategory(QStringLiteral("C"), QStringLiteral("Y"), 9, 9, 9);
        addForm(QStringLiteral("u1"), QStringLiteral("A"), 3, 5);
        // Logs in without a window, so no login-time refresh runs. The account check is made
        // before the commit counter is first read.
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        app::checkWritesOfLoggedInAccount();
        // Reads the server's per-session Com_commit counter on the login connection; the
        // difference across the refresh counts the commits it made.
        auto commits = [] {
            return app::loginConnection()
                ->query(QStringLiteral("show session status like 'Com_commit'"))
                .readInt(QStringLiteral("Value"));
        };
        const qint64 before = commits();
        app::refreshWebCategoryStats(app::loginConnection());
        QCOMPARE(commits() - before, qint64(1));
        // A has one form from one user, giving 1, 3, 5. B and C are shown but have no forms, so
        // both are written back as zeros in the same transaction.
        QCOMPARE(webTotals(QStringLiteral("A")), (QList<qint64>{1, 3, 5}));
        QCOMPARE(webTotals(QStringLiteral("B")), (QList<qint64>{0, 0, 0}));
        QCOMPARE(webTotals(QStringLiteral("C")), (QList<qint64>{0, 0, 0}));
    }

    // A connection lost in the middle of the refresh ends it: with the server
    // gone, every category left would wait through the reconnect timeouts.
    // The refresh's transaction goes with the connection: no category changes.
    void webStatisticsStopAtALostConnection()
    {
        addWebCategory(QStringLiteral("A"), QStringLiteral("Y"), 9, 9, 9);
        addWebCategory(QStringLiteral("B"), QStringLiteral("Y"), 9, 9, 9);
        addWebCategory(QStringLiteral("C"), QStringLiteral("Y"), 9, 9, 9);
        // The login connection runs through a proxy. It breaks the connection at the first "update
        // cms_mxlb", after the server has answered that statement.
        testdb::LoginThroughProxy login(config_);
        login.proxy().cutNext(QStringLiteral("update cms_mxlb"),
                              testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
        app::refreshWebCategoryStats(app::loginConnection());
        QVERIFY(login.proxy().hasCut());
        // One run of the update means the refresh did not go on to the remaining categories after
        // the loss.
        QCOMPARE(login.proxy().timesRun(QStringLiteral("update cms_mxlb")), 1);
        // Each category still at 9, 9, 9 adds 0. A count of 0 zeroed categories shows that even
        // the answered update was not committed.
        const int updated = int(webTotals(QStringLiteral("A")) == QList<qint64>{0, 0, 0}) +
                            int(webTotals(QStringLiteral("B")) == QList<qint64>{0, 0, 0}) +
                            int(webTotals(QStringLiteral("C")) == QList<qint64>{0, 0, 0});
        QCOMPARE(updated, 0);
    }

    void otherSuperUsersLeaveTheStatisticsAlone_data()
    {
        QTest::addColumn<QString>("user");
        // The name check is case-sensitive: "Admin" is a super user too, but it does not trigger
        // the refresh.
        QTest::newRow("capitalised") << "Admin";
        QTest::newRow("another name") << "boss";
    }
    void otherSuperUsersLeaveTheStatisticsAlone()
    {
        QFETCH(QString, user);
        testdb::addAccount(root_.get(), user, QStringLiteral("pw"), db::UserRole::Super, true);
        addWebCategory(QStringLiteral("A"), QStringLiteral("Y"), 9, 9, 9);
        addForm(QStringLiteral("u1"), QStringLiteral("A"), 3, 5);
        ui::DialogScript script;
        auto window = loggedInWindow(user, db::UserRole::Super, {});
        QVERIFY(window);
        // Such accounts still get all sixteen pages, while A keeps its seeded 9, 9, 9.
        QCOMPARE(visiblePages(*window).size(), 16);
        QCOMPARE(webTotals(QStringLiteral("A")), (QList<qint64>{9, 9, 9}));
    }

    void hostUnitLookupTakesTheFirstByName()
    {
        testdb::addAccount(root_.get(), QStringLiteral("u1"), QStringLiteral("pw"), db::UserRole::Unit, true,
                           QStringLiteral("一中"));
        // Inserted in the other order, so the server's own order would differ.
        for (const QString& name : {QStringLiteral("C中心"), QStringLiteral("B中心"), QStringLiteral("D中心")})
            addHostUnit(name, QStringLiteral("一中|u1"));
        // A中心 sorts first by name but links a different unit, so it must be skipped. Of the three
        // matches inserted as C, B, D, B中心 is the first by name.
        addHostUnit(QStringLiteral("A中心"), QStringLiteral("二中|u1"));
        ui::DialogScript script;
        auto window = loggedInWindow(QStringLiteral("u1"), db::UserRole::Unit, QStringLiteral("一中"));
        QVERIFY(window);
        QCOMPARE(app::loginState().hostUnitName, QStringLiteral("B中心"));
    }

    void noticesAreShownAfterLogin()
    {
        // Two notices with xh 1 and 3. The list shows the highest xh first, as "xh.title", and
        // selects that first row.
        for (int xh : {1, 3})
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (?,?,?,?,'Y')"),
                                {xh, QStringLiteral("标题%1").arg(xh), QStringLiteral("正文%1").arg(xh),
                                 QStringLiteral("协会")})
                        .ok);
        testdb::addAccount(root_.get(), QStringLiteral("j1"), QStringLiteral("pw"), db::UserRole::Judge, true);
        ui::DialogScript script;
        auto window = loggedInWindow(QStringLiteral("j1"), db::UserRole::Judge, {});
        QVERIFY(window);
        auto* list = window->findChild<QListWidget*>(QStringLiteral("通知_列表框1"));
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("通知_编辑框1"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("3.标题3"));
        QCOMPARE(list->currentRow(), 0);
        // The box shows the selected notice laid out by admin::notices::layOutForPage at width
        // 840, from title, body and the third field.
        QCOMPARE(box->toPlainText(),
                 admin::notices::layOutForPage(
                     {QStringLiteral("标题3"), QStringLiteral("正文3"), QStringLiteral("协会")}, 840));

        // Showing the page again reads the table again.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (4,'新','n','s','Y')")).ok);
        // Moving to another tab and back to the board makes the page's loader run again, which
        // picks up row 4 and puts it first.
        window->tabs()->setCurrentIndex(app::Publication);
        window->tabs()->setCurrentIndex(app::NoticeBoard);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("4.新"));
    }

    // A write over a page whose outcome is unknown: a page without a reader
    // of its own reads its lists at the next action as its loader does.
    void pageReadsAgainAtTheNextActionAfterAnUnknownWrite()
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (1,'旧','n','s','Y')")).ok);
        testdb::addAccount(root_.get(), QStringLiteral("j1"), QStringLiteral("pw"), db::UserRole::Judge, true);
        auto window = loggedInWindow(QStringLiteral("j1"), db::UserRole::Judge, {});
        QVERIFY(window);
        auto* list = window->findChild<QListWidget*>(QStringLiteral("通知_列表框1"));
        QCOMPARE(list->count(), 1);
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (2,'新','n','s','Y')")).ok);

        // After the mark the list is unchanged until an action. The first click reads the table
        // again, so row 2 appears and goes first. The mark is spent by that click.
        ui::rereadOnNextAction(list);
        QCOMPARE(list->count(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("2.新"));
        // Once: the next click is the list's own again.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (3,'再','n','s','Y')")).ok);
        QTest::mouseClick(list->viewport(), Qt::LeftButton);
        // Row 3 was inserted, but the second click does not read, so the count stays 2.
        QCOMPARE(list->count(), 2);
    }

    // A page left and shown again has had its lists read by its loader: that
    // was the re-read its next action waited for, so the action is the
    // list's own and the lists are not read a second time.
    void showingThePageAgainIsItsReread()
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (1,'旧','正文旧','s','Y')")).ok);
        testdb::addAccount(root_.get(), QStringLiteral("j1"), QStringLiteral("pw"), db::UserRole::Judge, true);
        ui::DialogScript script;
        auto window = loggedInWindow(QStringLiteral("j1"), db::UserRole::Judge, {});
        QVERIFY(window);
        QWidget* board = window->page(app::NoticeBoard);
        auto* list = window->findChild<QListWidget*>(QStringLiteral("通知_列表框1"));
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("通知_编辑框1"));
        QCOMPARE(list->count(), 1);
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (2,'新','正文新','s','Y')")).ok);

        // The mark is set and the page is then left and shown again. The loader's read there
        // counts as the pending re-read, and waitsForReread(board) confirms the page no longer
        // waits.
        ui::rereadOnNextAction(list);
        window->tabs()->setCurrentIndex(app::Publication);
        window->tabs()->setCurrentIndex(app::NoticeBoard);
        QCOMPARE(list->count(), 2);
        QVERIFY(!ui::waitsForReread(board));

        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (3,'再','正文再','s','Y')")).ok);
        // Row 1 in the list is the older notice "1.旧", since the newest comes first. Clicking it
        // selects that notice without reading again: row 3 stays absent and the box shows the old
        // text.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(box->toPlainText(),
                 admin::notices::layOutForPage({QStringLiteral("旧"), QStringLiteral("正文旧"), QStringLiteral("s")}, 840));
        QVERIFY(script.messages().isEmpty());
    }

    void noNoticesLeaveTheBoardEmpty()
    {
        testdb::addAccount(root_.get(), QStringLiteral("j1"), QStringLiteral("pw"), db::UserRole::Judge, true);
        auto window = loggedInWindow(QStringLiteral("j1"), db::UserRole::Judge, {});
        QVERIFY(window);
        // With an empty table the list has no rows and no notice text is laid out.
        QCOMPARE(window->findChild<QListWidget*>(QStringLiteral("通知_列表框1"))->count(), 0);
        QVERIFY(window->findChild<QPlainTextEdit*>(QStringLiteral("通知_编辑框1"))->toPlainText().isEmpty());
    }

    void publicationPageShowsTheLinkOrItsSubPages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("publication address set") << "http://results.example.org/";
        QTest::newRow("no publication address") << "";
    }
    void publicationPageShowsTheLinkOrItsSubPages()
    {
        QFETCH(QString, address);
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        ui::DialogScript script;
        auto window = loggedInWindow(QStringLiteral("boss"), db::UserRole::Super, {});
        QVERIFY(window);
        // The address is set after login, so it is the value in effect when the page is shown, not
        // one read during setup.
        app::systemSettings().publicationAddress = address;
        QWidget* page = window->page(app::Publication);
        auto* sub = childOrNew<QTabWidget>(page, QStringLiteral("高级选择夹4"));
        // Two tabs guarantee that index 1 exists, so the reset to 0 in the no-address case is
        // observable.
        if (sub->count() < 2) {
            sub->addTab(new QWidget, QStringLiteral("个人成绩公布"));
            sub->addTab(new QWidget, QStringLiteral("团体成绩公布"));
        }
        sub->setCurrentIndex(1);
        auto* link = childOrNew<QLabel>(page, QStringLiteral("透明标签117"));
        window->tabs()->setCurrentIndex(app::Publication);
        // The sub-tabs and the link label are shown alternately: an address hides the sub-tabs and
        // shows the link, and no address does the reverse and also returns the sub-tabs to their
        // first page.
        QCOMPARE(sub->isHidden(), !address.isEmpty());
        QCOMPARE(link->isHidden(), address.isEmpty());
        if (address.isEmpty())
            QCOMPARE(sub->currentIndex(), 0);
    }

    void reportsPageOpensOnItsFirstSubPage()
    {
        testdb::addAccount(root_.get(), QStringLiteral("boss"), QStringLiteral("pw"), db::UserRole::Super, true);
        ui::DialogScript script;
        auto window = loggedInWindow(QStringLiteral("boss"), db::UserRole::Super, {});
        QVERIFY(window);
        QWidget* page = window->page(app::Reports);
        auto* sub = childOrNew<QTabWidget>(page, QStringLiteral("高级选择夹2"));
        // At least three sub-tabs are ensured, so index 2 is valid before the test checks that
        // showing the page resets it to 0.
        while (sub->count() < 3)
            sub->addTab(new QWidget, QString::number(sub->count()));
        sub->setCurrentIndex(2);
        window->tabs()->setCurrentIndex(app::Reports);
        QCOMPARE(sub->currentIndex(), 0);
    }

    void noLoginLeavesTheWindowUnused()
    {
        MainWindow window;
        int runs = 0;
        // The runner counts its calls and reports failure, so onMainWindowCreated must return
        // false after exactly one attempt.
        window.setLoginRunner([&runs](QWidget*) {
            ++runs;
            return false;
        });
        QVERIFY(!window.onMainWindowCreated());
        QCOMPARE(runs, 1);
        // A failed login leaves everything from the post-login setup undone: the window stays
        // hidden, the keep-alive timer is stopped and the welcome label is empty.
        QVERIFY(!window.isVisible());
        QVERIFY(!window.findChild<QTimer*>(QStringLiteral("时钟1"))->isActive());
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("透明标签33"))->text().isEmpty());
    }

    void closingTheWindowClosesTheLoginConnection()
    {
        // init() opened the login connection; destroying a window, even one that never logged in,
        // must leave the login state without one.
        QVERIFY(app::loginState().dbConnection);
        {
            MainWindow window;
        }
        QVERIFY(!app::loginState().dbConnection);
    }

    void closingTheWindowStopsRunningExports()
    {
        // Atomic because the job sets it on a worker thread while the test thread reads it after
        // the window is gone.
        std::atomic<bool> sawCancel = false;
        {
            MainWindow window;
            // The job runs until it is cancelled. The window's destruction must cancel it and wait
            // for it, because sawCancel is already true and the count back to 0 right after the
            // scope closes.
            app::WorkerJob::start([&sawCancel](app::WorkerContext& ctx) {
                while (!ctx.isCancelled())
                    QThread::msleep(5);
                sawCancel = true;
            });
            QCOMPARE(app::runningWorkerJobCount(), 1);
        }
        QVERIFY(sawCancel);
        QCOMPARE(app::runningWorkerJobCount(), 0);
    }

    // At the window's design width (which a 1366×768 screen gives it too)
    // every one of the sixteen tabs lies within the tab bar: no scroll
    // arrows, no page out of sight. Last here: it sets the program's font.
    void sixteenTabsFitTheDesignWidth()
    {
        // setUpApplication changes the program-wide font, which would alter the layouts measured
        // by earlier tests.
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        auto window = loggedInWindow(QStringLiteral("boss"), db::UserRole::Super, {});
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        window->resize(1040, 770);
        // 1032 = 1040 − 2 × 4, the same margins as at the design size, so the sixteen tabs must
        // fit in that width.
        QCOMPARE(window->tabs()->width(), 1032);
        QCOMPARE(visiblePages(*window).size(), 16);
        const QTabBar* bar = window->tabs()->tabBar();
        // Each tab's rectangle must lie inside the bar. The bar's scroll buttons are QToolButton
        // children, and none may be visible.
        QVERIFY(bar->geometry().right() < window->tabs()->width());
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            QVERIFY(!arrow->isVisible());
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot. The .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
