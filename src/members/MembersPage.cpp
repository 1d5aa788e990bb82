/*
 * Builds the members page as three tabs and loads them on demand. load() sets which tabs are
 * visible by role and always reloads the member list. The other two tabs are loaded only when the
 * user switches to them.
 */
#include "members/MembersPage.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "members/FeeQueryPage.h"
#include "members/FeeSettingsPage.h"
#include "members/MemberListPage.h"
#include "ui/ReadFailure.h"

#include <QTabWidget>

namespace members {

MembersPage::MembersPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MembersPage"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹7"));
    tabs_->setGeometry(8, 32, 1005, 616);
    memberList_ = new members::MemberListPage;
    feeQuery_ = new members::FeeQueryPage;
    feeSettings_ = new members::FeeSettingsPage;
    tabs_->addTab(memberList_, QStringLiteral("会员信息"));
    tabs_->addTab(feeQuery_, QStringLiteral("竞赛缴费查询"));
    tabs_->addTab(feeSettings_, QStringLiteral("会员收费设置"));
    setMinimumSize(1021, 656);
    connect(tabs_, &QTabWidget::currentChanged, this, &MembersPage::onMembersSubPageChanged);
}

void MembersPage::load()
{
    const bool unitUser = app::loginState().currentUserRole == db::UserRole::Unit;
    // With signals blocked, hiding tabs and returning to index 0 cannot fire currentChanged, so no
    // sub page is loaded as a side effect.
    tabs_->blockSignals(true);
    tabs_->setTabVisible(2, !unitUser);
    // Unit users see the fee query only when hostUnitName is set.
    tabs_->setTabVisible(1, !unitUser || !app::loginState().hostUnitName.isEmpty());
    tabs_->setCurrentIndex(0);
    tabs_->blockSignals(false);
    memberList_->load();
}

void MembersPage::onMembersSubPageChanged(int index)
{
    // As the main window's pages: a sub page that cannot be read stays as it was.
    ui::ReadCheck check(app::loginConnection());
    // If the server does not answer, no sub page is loaded.
    if (!ui::serverAnswers(this, app::loginConnection()))
        return;
    // Index 0 is not handled here; only load() fills it.
    if (index == 1)
        feeQuery_->load();
    else if (index == 2)
        feeSettings_->load();
    check.failed(this);
}

}  // namespace members
