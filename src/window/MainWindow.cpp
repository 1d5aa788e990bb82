#include "window/MainWindow.h"

#include "admin/NoticeAdminPage.h"
#include "admin/NoticeBoardPage.h"
#include "admin/PermissionsPage.h"
#include "admin/PersonalInfoPage.h"
#include "admin/UnitAccountsPage.h"
#include "admin/WebSitePage.h"
#include "app/AccountWriteCheck.h"
#include "app/Captions.h"
#include "app/ClientConfiguration.h"
#include "app/HostUnitLookup.h"
#include "app/PageAccess.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "window/StartUp.h"
#include "app/WebCategoryStats.h"
#include "checkin/CheckInPage.h"
#include "members/MembersPage.h"
#include "members/ShopPage.h"
#include "registration/RegistrationPage.h"
#include "reports/ReportsPage.h"
#include "results/PublicationPage.h"
#include "resultlists/ResultsPage.h"
#include "scoring/ScoreEntryPage.h"
#include "setup/HostUnitsPage.h"
#include "setup/ItemManagementPage.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/PageTabWidget.h"
#include "ui/ReadFailure.h"
#include "ui/ScrolledPage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

namespace window {

namespace {
// The window's design: the tab control at (4, 50) and the footer 4 pixels
// below it. A smaller window makes the tab control smaller and its pages
// scroll; a larger one leaves everything at the design size.
const QSize kWindowDesignSize(1040, 770);
const QSize kTabsDesignSize(1032, 692);
constexpr int kTabsLeft = 4;
constexpr int kTabsTop = 50;
constexpr int kFooterHeight = 20;
constexpr int kSmallestTabs = 120;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), loginRunner_(&runLoginDialog)
{
    setWindowTitle(app::programCaption(QString(), app::loginState().programVersion));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    QFont welcomeFont(QStringLiteral("黑体"));
    welcomeFont.setPixelSize(20);
    welcomeFont.setBold(true);
    welcomeLabel_ = new QLabel(central);
    welcomeLabel_->setObjectName(QStringLiteral("透明标签33"));
    welcomeLabel_->setGeometry(10, 6, 700, 40);
    welcomeLabel_->setFont(welcomeFont);
    accountLabel_ = new QLabel(central);
    accountLabel_->setObjectName(QStringLiteral("透明标签34"));
    accountLabel_->setGeometry(760, 4, 270, 44);

    tabs_ = new ui::PageTabWidget(kTabsDesignSize, central);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    noticeBoard_ = new admin::NoticeBoardPage;
    personalInfo_ = new admin::PersonalInfoPage;
    registration_ = new registration::RegistrationPage;
    checkIn_ = new checkin::CheckInPage;
    hostUnits_ = new setup::HostUnitsPage;
    reports_ = new reports::ReportsPage;
    scoreEntry_ = new scoring::ScoreEntryPage;
    results_ = new resultlists::ResultsPage;
    publication_ = new results::PublicationPage;
    noticeAdmin_ = new admin::NoticeAdminPage;
    unitAccounts_ = new admin::UnitAccountsPage;
    members_ = new members::MembersPage;
    itemManagement_ = new setup::ItemManagementPage;
    permissions_ = new admin::PermissionsPage;
    shop_ = new members::ShopPage;
    webSite_ = new admin::WebSitePage;
    const QList<QWidget*> pages = {noticeBoard_, personalInfo_, registration_, checkIn_,     hostUnits_, reports_,
                                   scoreEntry_,  results_,      publication_,  noticeAdmin_, unitAccounts_,
                                   members_,     itemManagement_, permissions_, shop_,       webSite_};
    for (int i = 0; i < pages.size(); ++i)
        tabs_->addTab(pages.at(i), app::mainPageTitle(i));
    // After a write whose outcome is unknown, a page without a reader of its
    // own reads its lists again as the dispatcher does when it is shown.
    for (int i = 0; i < pages.size(); ++i)
        if (!ui::hasListReader(pages.at(i)))
            ui::setListReader(pages.at(i), [this, i] { loadPage(i); }, app::loginConnection);

    footerLabel_ = new QLabel(central);
    footerLabel_->setObjectName(QStringLiteral("地址电话_标签"));
    footerLabel_->resize(620, kFooterHeight);
    webAddressLabel_ = new QLabel(central);
    webAddressLabel_->setObjectName(QStringLiteral("透明标签103"));
    webAddressLabel_->resize(390, kFooterHeight);
    webAddressLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    webAddressLabel_->setCursor(Qt::PointingHandCursor);
    webAddressLabel_->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    webAddressLabel_->installEventFilter(this);

    keepAlive_ = new QTimer(this);
    keepAlive_->setObjectName(QStringLiteral("时钟1"));
    connect(keepAlive_, &QTimer::timeout, this, &MainWindow::onMainKeepAliveTick);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onMainTabPageChanged);

    placeForWindowSize(kWindowDesignSize);
    ui::fitToAvailableScreen(this, kWindowDesignSize);
}

MainWindow::~MainWindow()
{
    keepAlive_->stop();
    // Exports still running hold their own connections and write into pages
    // of this window: stop them before anything goes away. A job's waiting
    // statement is broken off, so the window does not wait out a silent
    // network; one stuck elsewhere is left behind after a few seconds.
    app::stopAllWorkerJobs();
    db::closeDatabase(app::loginState().dbConnection);
}

QWidget* MainWindow::page(int index) const { return tabs_->page(index); }

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeForWindowSize(event->size());
}

void MainWindow::placeForWindowSize(const QSize& size)
{
    const int width = std::clamp(size.width() - 2 * kTabsLeft, kSmallestTabs, kTabsDesignSize.width());
    const int height = std::clamp(size.height() - kTabsTop - 4 - kFooterHeight - 4, kSmallestTabs,
                                  kTabsDesignSize.height());
    tabs_->setGeometry(kTabsLeft, kTabsTop, width, height);
    const int footerTop = kTabsTop + height + 4;
    footerLabel_->move(10, footerTop);
    webAddressLabel_->move(640, footerTop);
}

bool MainWindow::onMainWindowCreated()
{
    if (!loginRunner_ || !loginRunner_(this) || app::loginState().currentUserName.isEmpty())
        return false;
    setUpAfterLogin();
    return true;
}

void MainWindow::setUpAfterLogin()
{
    app::LoginState& state = app::loginState();
    db::runSql(app::loginConnection(), QStringLiteral("set names 'GBK' "));
    keepAlive_->start(app::kKeepAliveIntervalMs);
    if (state.currentUserName == QLatin1String("admin"))
        app::refreshWebCategoryStats(app::loginConnection());
    state.hostUnitName = app::findHostUnitName(app::loginConnection(), state.currentUserUnit, state.currentUserName);
    // From here on each write confirms that the account may still make it.
    app::checkWritesOfLoggedInAccount();

    const QList<int> visible = app::visibleMainPages(state.currentUserRole, state.hostUnitName);
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->setTabVisible(i, visible.contains(i));

    const app::SystemSettings& settings = app::systemSettings();
    setWindowTitle(app::programCaption(settings.titlePrefix, state.programVersion));
    welcomeLabel_->setText(app::welcomeText(state.currentUserUnit, settings.titlePrefix));
    accountLabel_->setText(app::accountText(state.currentUserRole, state.hostUnitName));
    const app::ClientConfiguration& config = app::clientConfiguration();
    footerLabel_->setText(app::footerText(config.associationPostalAddress, config.associationTelephone));
    webAddressLabel_->setText(config.associationWebAddress);

    // The notice list is filled here whether or not the page change below
    // runs the dispatcher.
    {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(app::NoticeBoard);
    }
    noticeBoard_->fillNoticeBoardList();
    noticeBoard_->selectFirstNotice();
}

void MainWindow::onMainTabPageChanged(int index)
{
    // A page whose lists cannot be read stays as it was rather than showing
    // them empty, and the lost-connection line comes once, however many
    // lists its loader reads. The web site page reads nothing.
    ui::ReadCheck check(app::loginConnection());
    if (index != app::WebSite && !ui::serverAnswers(this, app::loginConnection()))
        return;
    loadPage(index);
    // The loader has read the page's lists: a re-read its next action still
    // waited for would swallow that action and read them a second time.
    if (!check.failed(this))
        ui::listsWereRead(page(index));
}

void MainWindow::loadPage(int index)
{
    switch (index) {
    case app::NoticeBoard: noticeBoard_->load(); break;
    case app::PersonalInfo: personalInfo_->load(); break;
    case app::Registration: registration_->load(); break;
    case app::CheckIn: checkIn_->load(); break;
    case app::HostUnits: hostUnits_->load(); break;
    case app::Reports: showReportsPage(); break;
    case app::ScoreEntry: scoreEntry_->load(); break;
    case app::Results: results_->load(); break;
    case app::Publication: showPublicationPage(); break;
    case app::NoticeAdmin: noticeAdmin_->load(); break;
    case app::UnitAccounts: unitAccounts_->load(); break;
    case app::Members: members_->load(); break;
    case app::ItemManagement: itemManagement_->load(); break;
    case app::Permissions: permissions_->load(); break;
    case app::Shop: shop_->load(); break;
    case app::WebSite: webSite_->load(); break;
    default: break;
    }
}

void MainWindow::showReportsPage()
{
    // The reports page opens on its first sub page ("打印秩序册"), loaded once.
    reports_->load();
}

void MainWindow::showPublicationPage()
{
    // With a publication address only the link to the published results is
    // shown; without one, the sub-pages from their first.
    const bool linkOnly = !app::systemSettings().publicationAddress.isEmpty();
    if (auto* sub = publication_->findChild<QTabWidget*>(QStringLiteral("高级选择夹4"))) {
        sub->setVisible(!linkOnly);
        if (!linkOnly)
            sub->setCurrentIndex(0);
    }
    if (auto* link = publication_->findChild<QWidget*>(QStringLiteral("透明标签117")))
        link->setVisible(linkOnly);
    publication_->load();
}

void MainWindow::onMainKeepAliveTick() { db::runSql(app::loginConnection(), QStringLiteral("set names 'GBK' ")); }

void MainWindow::onWebAddressLinkClicked() { ui::openWebAddress(app::clientConfiguration().associationWebAddress); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == webAddressLabel_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        onWebAddressLinkClicked();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace window
