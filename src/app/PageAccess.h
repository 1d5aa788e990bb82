#pragma once
#include <QList>
#include <QString>

// The sixteen pages of the main window and which of them each role may use.
namespace app {

enum MainPage {
    NoticeBoard = 0,     // 通知
    PersonalInfo,        // 个人信息
    Registration,        // 参赛报名
    CheckIn,             // 报到审核
    HostUnits,           // 定点单位
    Reports,             // 打印报表
    ScoreEntry,          // 成绩录入
    Results,             // 成绩统计
    Publication,         // 成绩公布
    NoticeAdmin,         // 通知管理
    UnitAccounts,        // 帐户管理
    Members,             // 会员管理
    ItemManagement,      // 项目管理
    Permissions,         // 权根管理
    Shop,                // 器材采购
    WebSite,             // 官方网站
    MainPageCount
};

// The tab titles, in page order.
QString mainPageTitle(int page);

// The pages shown to an account of role (db::UserRole) that runs the host
// unit hostUnitName (empty: none), in page order. An unknown role sees the
// notices only.
QList<int> visibleMainPages(const QString& role, const QString& hostUnitName);

}  // namespace app
