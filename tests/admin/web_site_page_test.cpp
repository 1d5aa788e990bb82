// Page 官方网站: the association's site shown inside the main window by the
// web engine, which is loaded only once the page is shown with a web address.
// The cases run in order: the first two need an engine not yet loaded.
#include "admin/WebSitePage.h"
#include "window/MainWindow.h"
#include "app/PageAccess.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "support/LocalWebSite.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "ui/PageTabWidget.h"
#include "ui/WebView.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>
#include <memory>
#include <optional>
#include <unistd.h>

using admin::WebSitePage;
using testweb::LocalWebSite;

namespace {

// A port on which nothing listens.
quint16 closedPort()
{
    // Listening on port 0 lets the system choose a free local port; the server closes when probe
    // is destroyed on return, so the port it reports has nothing listening on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool engineInMemory()
{
    // Reads this process's memory map to see whether an engine library is mapped, which is a
    // stronger check than the flag ui::webEngineLoaded(); if the file cannot be opened it reports
    // false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    return all.contains("libQt6WebEngineCore") || all.contains("libtarvix_webengine");
}

// The HTML the view shows now; nothing when the view never answers.
std::optional<QString> viewHtml(ui::WebView* view)
{
    // The answer slot lives in a shared pointer copied into the callback, so an answer arriving
    // after the wait gives up writes into memory the callback still owns, not into this returned
    // frame.
    auto html = std::make_shared<std::optional<QString>>();
    view->readHtml([html](const QString& text) { *html = text; });
    (void)QTest::qWaitFor([&] { return html->has_value(); }, 30000);
    return *html;
}

}  // namespace

class WebSitePageTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr root_;
    std::unique_ptr<window::MainWindow> window_;

    // The static_cast relies on the window's page at app::WebSite being a WebSitePage; it does no
    // type check.
    WebSitePage* page() { return static_cast<WebSitePage*>(window_->page(app::WebSite)); }
    // Looked up by object name anywhere in the window, so it is null until the page has created
    // its engine view.
    QWidget* viewWidget() { return window_->findChild<QWidget*>(QStringLiteral("超文本浏览框1")); }
    void useAddress(const QString& address) { app::clientConfiguration().associationWebAddress = address; }
    // Shows page 官方网站 through the dispatcher, coming from the notices.
    void showWebPage()
    {
        // Going to the notices first makes the move to 官方网站 a real change of tab even when that
        // tab is already current, so each call shows the page again.
        window_->tabs()->setCurrentIndex(app::NoticeBoard);
        window_->tabs()->setCurrentIndex(app::WebSite);
    }
    bool showAndWait(bool expectOk)
    {
        // The spy is attached before the page is shown, so a load that finishes quickly is still
        // recorded.
        QSignalSpy loaded(page(), &WebSitePage::webPageLoaded);
        showWebPage();
        if (!loaded.wait(60000))
            return false;
        // Only the first emission counts; its argument is the load's success flag, compared with
        // what the case expects.
        return loaded.first().first().toBool() == expectOk;
    }

private slots:
    void initTestCase()
    {
        // Starts from a fresh database with one judge account j1; the login runner marks j1 as
        // logged in and returns true, so onMainWindowCreated goes ahead without asking anyone.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        root_ = testdb::rootConnection(config_.databaseName);
        testdb::addAccount(root_.get(), QStringLiteral("j1"), QStringLiteral("pw"), db::UserRole::Judge, true);
        window_ = std::make_unique<window::MainWindow>();
        window_->setLoginRunner([](QWidget*) {
            testdb::setLoggedIn(QStringLiteral("j1"), db::UserRole::Judge);
            return true;
        });
        QVERIFY(window_->onMainWindowCreated());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanupTestCase() { window_.reset(); }

    void nothingOfTheEngineBeforeThePageIsShown()
    {
        ui::DialogScript script;
        useAddress(QStringLiteral("http://127.0.0.1:1/"));
        // Visits every page a judge can see except 官方网站 while a web address is set, to show that
        // no other page brings in the engine.
        for (int i : app::visibleMainPages(db::UserRole::Judge, {}))
            if (i != app::WebSite)
                window_->tabs()->setCurrentIndex(i);
        QVERIFY(!viewWidget());
        QVERIFY(!page()->webView());
        QVERIFY(!ui::webEngineLoaded());
        QVERIFY(!engineInMemory());
    }

    void otherAddressesLoadNothing_data()
    {
        // Each row is an address that is not loaded: a local file, a script, another protocol and
        // an empty value.
        QTest::addColumn<QString>("address");
        QTest::newRow("a local file") << "file:///etc/passwd";
        QTest::newRow("a script") << "javascript:alert(1)";
        QTest::newRow("ftp") << "ftp://127.0.0.1/";
        QTest::newRow("no address") << "";
    }
    void otherAddressesLoadNothing()
    {
        QFETCH(QString, address);
        ui::DialogScript script;
        useAddress(address);
        showWebPage();
        // The address label shows the configured text as it is, and the note label is filled, even
        // though nothing is loaded.
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("网站地址_标签"))->text(), address);
        QVERIFY(!window_->findChild<QLabel*>(QStringLiteral("网站说明_标签"))->text().isEmpty());
        QVERIFY(!viewWidget());
        QVERIFY(!ui::webEngineLoaded());
        QVERIFY(!engineInMemory());
        QVERIFY(script.openedAddresses().isEmpty());
    }

    void siteShownInsideTheWindow()
    {
        ui::DialogScript script;
        // The local site counts the page requests it serves, and its HTML holds
        // LocalWebSite::marker().
        LocalWebSite site;
        useAddress(site.address());
        QVERIFY(showAndWait(true));
        QWidget* view = viewWidget();
        QVERIFY(view);
        QVERIFY(view->inherits("QWebEngineView"));
        QVERIFY(view->isVisible());
        QVERIFY(page()->isAncestorOf(view));
        QVERIFY(ui::webEngineLoaded());
        QVERIFY(viewHtml(page()->webView()).value_or(QString()).contains(LocalWebSite::marker()));
        QCOMPARE(site.pageRequests(), 1);
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("网站地址_标签"))->text(), site.address());
        // Shown inside the window, not handed to the browser.
        QVERIFY(script.openedAddresses().isEmpty());

        // Each showing loads the page again, in the same view.
        QVERIFY(showAndWait(true));
        // The second showing makes a second request but keeps the same view widget.
        QCOMPARE(site.pageRequests(), 2);
        QCOMPARE(viewWidget(), view);

        // The button still opens the site in the default browser.
        window_->findChild<QPushButton*>(QStringLiteral("打开网站_按钮"))->click();
        QCOMPARE(script.openedAddresses(), QStringList{site.address()});

        // The engine's sandbox is off only for the root user.
        QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1", ::geteuid() == 0);
    }

    void unreachableSiteShowsTheErrorPage()
    {
        // The port from closedPort() has nothing listening, so the load fails and webPageLoaded
        // carries false.
        useAddress(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        QVERIFY(showAndWait(false));
        QVERIFY(viewWidget());
        QVERIFY(viewWidget()->isVisible());
        // The view still returns HTML after the failed load instead of timing out.
        QVERIFY(viewHtml(page()->webView()));  // still answers

        LocalWebSite site;
        useAddress(site.address());
        // Then a reachable address loads the site in the same view.
        QVERIFY(showAndWait(true));
        QVERIFY(viewHtml(page()->webView()).value_or(QString()).contains(LocalWebSite::marker()));
    }

    void laterNonWebAddressLoadsNothing()
    {
        LocalWebSite site;
        useAddress(site.address());
        QVERIFY(showAndWait(true));
        // The address of the good load is kept to check that the non-web address never replaces
        // it.
        const QUrl shown = page()->webView()->address();
        useAddress(QStringLiteral("javascript:alert(1)"));
        QSignalSpy loaded(page(), &WebSitePage::webPageLoaded);
        showWebPage();
        // With the non-web address the view is hidden, no load signal arrives within a second, the
        // view keeps its old address and the site gets no further request.
        QVERIFY(!viewWidget()->isVisible());
        QVERIFY(!loaded.wait(1000));
        QCOMPARE(page()->webView()->address(), shown);
        QCOMPARE(site.pageRequests(), 1);
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("网站地址_标签"))->text(),
                 QStringLiteral("javascript:alert(1)"));
    }
};

QTEST_MAIN(WebSitePageTest)
#include "web_site_page_test.moc"
