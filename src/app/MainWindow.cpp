/*
 * Builds the main window's sixteen tabs in the order of app::MainPage and loads a page each time
 * it becomes the current tab. Each tab index is the page's position, so page(index) and the index
 * from currentChanged name the same widget.
 */
#include "app/MainWindow.h"

#include "admin/NoticeAdminPage.h"
#include "admin/NoticeBoardPage.h"
#include "admin/PermissionsPage.h"
#include "admin/PersonalInfoPage.h"
#include "admin/UnitAccountsPage.h"
#include "admin/WebSitePage.h"
#include "checkin/CheckInPage.h"
#include "members/MembersPage.h"
#include "members/ShopPage.h"
#include "registration/RegistrationPage.h"
#include "reports/ReportsPage.h"
#include "results/PublicationPage.h"
#include "results/ResultsPage.h"
#include "scoring/ScoreEntryPage.h"
#include "setup/HostUnitsPage.h"
#include "setup/ItemManagementPage.h"

#include <QTabWidget>

namespace {
// Calls load() only when w is a P; qobject_cast gives null for any other page and for a null w.
template <typename P>
void loadAs(QWidget* w)
{
    if (auto* p = qobject_cast<P*>(w))
        p->load();
}
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tarvix"));
    resize(1024, 720);
    // The tab control takes ownership of each page added to it, and the window owns the tab
    // control.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    tabs_->addTab(new NoticeBoardPage, QStringLiteral("通知"));
    tabs_->addTab(new PersonalInfoPage, QStringLiteral("个人信息"));
    tabs_->addTab(new RegistrationPage, QStringLiteral("参赛报名"));
    tabs_->addTab(new CheckInPage, QStringLiteral("报到审核"));
    tabs_->addTab(new HostUnitsPage, QStringLiteral("定点单位"));
    tabs_->addTab(new ReportsPage, QStringLiteral("打印报表"));
    tabs_->addTab(new ScoreEntryPage, QStringLiteral("成绩录入"));
    tabs_->addTab(new ResultsPage, QStringLiteral("成绩统计"));
    tabs_->addTab(new PublicationPage, QStringLiteral("成绩公布"));
    tabs_->addTab(new NoticeAdminPage, QStringLiteral("通知管理"));
    tabs_->addTab(new UnitAccountsPage, QStringLiteral("帐户管理"));
    tabs_->addTab(new MembersPage, QStringLiteral("会员管理"));
    tabs_->addTab(new ItemManagementPage, QStringLiteral("项目管理"));
    tabs_->addTab(new PermissionsPage, QStringLiteral("权根管理"));
    tabs_->addTab(new ShopPage, QStringLiteral("器材采购"));
    tabs_->addTab(new WebSitePage, QStringLiteral("官方网站"));
    setCentralWidget(tabs_);
    // This is connected only after every tab is added, so the currentChanged that the first addTab
    // emits does not run the dispatcher, and the first page is not loaded here.
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onMainTabPageChanged);
}

QWidget* MainWindow::page(int index) const { return tabs_->widget(index); }

void MainWindow::onMainTabPageChanged(int index)
{
    // Once no tab is left, currentChanged passes -1 and page() returns null, which every loadAs
    // below ignores.
    QWidget* w = page(index);
    loadAs<NoticeBoardPage>(w);
    loadAs<PersonalInfoPage>(w);
    loadAs<RegistrationPage>(w);
    loadAs<CheckInPage>(w);
    loadAs<HostUnitsPage>(w);
    loadAs<ReportsPage>(w);
    loadAs<ScoreEntryPage>(w);
    loadAs<ResultsPage>(w);
    loadAs<PublicationPage>(w);
    loadAs<NoticeAdminPage>(w);
    loadAs<UnitAccountsPage>(w);
    loadAs<MembersPage>(w);
    loadAs<ItemManagementPage>(w);
    loadAs<PermissionsPage>(w);
    loadAs<ShopPage>(w);
    loadAs<WebSitePage>(w);
}
