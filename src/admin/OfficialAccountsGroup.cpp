/*
 * A group box listing judge and super-user accounts, with six buttons below the list. Selecting a
 * row enables audit, cancel audit and judge assignment from that row's audit flag and type. Each
 * action that may change accounts ends by refilling the list through fillOfficialAccountList,
 * which then applies the button states again to whatever row is selected. Adding and modifying
 * fill the shared UserEditDialogParams before makeUserEditDialog builds the dialog.
 */
#include "admin/OfficialAccountsGroup.h"

#include "admin/AccountListActions.h"
#include "admin/AccountLists.h"
#include "app/Access.h"
#include "admin/UserEditDialog.h"
#include "admin/UserEditDialogParams.h"
#include "app/Session.h"
#include "setup/JudgeAssignmentDialog.h"
#include "ui/Dialogs.h"
#include "ui/ReadDialog.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace admin {

OfficialAccountsGroup::OfficialAccountsGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("裁判及超级管理员用户管理"), parent)
{
    list_ = new ui::ReportList(this);
    list_->setObjectName(QStringLiteral("用户管理_超级列表框2"));
    list_->setColumns({{QStringLiteral("序号"), 40},
                       {QStringLiteral("用户名"), 100},
                       {QStringLiteral("管理类型"), 70},
                       {QStringLiteral("审核"), 50},
                       {QStringLiteral("姓名"), 60},
                       {QStringLiteral("任职单位"), 120},
                       {QStringLiteral("单位地址"), 150},
                       {QStringLiteral("学校电话"), 80},
                       {QStringLiteral("个人电话"), 100},
                       {QStringLiteral("E-MAIL"), 80},
                       {QStringLiteral("QQ号码"), 80},
                       {QStringLiteral("备注"), 100},
                       {QStringLiteral("申请日期"), 110}});

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    auto* add = addButton(QStringLiteral("按钮26"), QStringLiteral("增加用户"));
    auto* remove = addButton(QStringLiteral("按钮27"), QStringLiteral("删除用户"));
    auto* modify = addButton(QStringLiteral("按钮28"), QStringLiteral("修改用户"));
    audit_ = addButton(QStringLiteral("按钮29"), QStringLiteral("审核用户"));
    cancelAudit_ = addButton(QStringLiteral("按钮30"), QStringLiteral("取消审核"));
    assignJudge_ = addButton(QStringLiteral("按钮40"), QStringLiteral("裁判执裁"));
    buttons->addStretch();
    // These three stay disabled until a selected row has the matching flags.
    audit_->setEnabled(false);
    cancelAudit_->setEnabled(false);
    assignJudge_->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &OfficialAccountsGroup::onAddOfficialAccountClicked);
    connect(remove, &QPushButton::clicked, this, &OfficialAccountsGroup::onDeleteOfficialAccountClicked);
    connect(modify, &QPushButton::clicked, this, &OfficialAccountsGroup::onModifyOfficialAccountClicked);
    connect(audit_, &QPushButton::clicked, this, &OfficialAccountsGroup::onAuditOfficialAccountClicked);
    connect(cancelAudit_, &QPushButton::clicked, this, &OfficialAccountsGroup::onCancelOfficialAccountAuditClicked);
    connect(assignJudge_, &QPushButton::clicked, this, &OfficialAccountsGroup::onAssignJudgeClicked);
    connect(list_, &ui::ReportList::rowSelected, this, &OfficialAccountsGroup::onOfficialAccountListSelected);
    connect(list_, &ui::ReportList::rowDoubleClicked, this, &OfficialAccountsGroup::onOfficialAccountListDoubleClicked);
}

void OfficialAccountsGroup::fillOfficialAccountList()
{
    ui::ReadCheck check(app::loginConnection());
    db::ResultSet r = accounts::queryOfficialAccounts(app::loginConnection());
    // The check is made before the query so that a failed read returns here, and the list keeps
    // its old rows instead of being emptied.
    if (check.failed(this))
        return;
    list_->removeAllRows();
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        list_->addRow(accounts::officialAccountRowTexts(r, r.currentRow() + 1));
    // A refill may move or drop the selection, so the buttons follow the row selected now; -1
    // disables all three.
    onOfficialAccountListSelected(list_->selectedRow());
}

void OfficialAccountsGroup::onOfficialAccountListSelected(int row)
{
    // With no row, both texts are empty and match neither "N" nor "Y", so all three buttons are
    // disabled.
    const QString audited = row < 0 ? QString() : list_->text(row, accounts::kAuditColumn);
    const QString type = row < 0 ? QString() : list_->text(row, accounts::kOfficialTypeColumn);
    audit_->setEnabled(audited == QLatin1String("N"));
    cancelAudit_->setEnabled(audited == QLatin1String("Y"));
    // For example, a row with audit "Y" and type "2" enables cancel audit and judge assignment;
    // "Y" with any other type enables only cancel audit, and "N" enables only audit.
    assignJudge_->setEnabled(audited == QLatin1String("Y") && type == QLatin1String("2"));
}

void OfficialAccountsGroup::onAuditOfficialAccountClicked()
{
    // The list is refilled only when the helper reports a change; a refused or failed change
    // leaves the list as it was.
    if (accounts::changeSelectedAudit(this, list_, true))
        fillOfficialAccountList();
}

void OfficialAccountsGroup::onCancelOfficialAccountAuditClicked()
{
    if (accounts::changeSelectedAudit(this, list_, false))
        fillOfficialAccountList();
}

void OfficialAccountsGroup::onDeleteOfficialAccountClicked()
{
    if (accounts::deleteSelectedAccount(this, list_))
        fillOfficialAccountList();
}

// Add passes an empty user name, which also clears any name left in the shared params.
void OfficialAccountsGroup::onAddOfficialAccountClicked() { openUserEditDialog(UserEditDialogParams::Add, {}); }

void OfficialAccountsGroup::onModifyOfficialAccountClicked()
{
    const QString userName = accounts::selectedUserName(list_);
    if (userName.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请先选择一个用户！"));
        return;
    }
    openUserEditDialog(UserEditDialogParams::Modify, userName);
}

void OfficialAccountsGroup::onOfficialAccountListDoubleClicked(int)
{
    // Unlike the modify button, a double click with no user selected does nothing and shows no
    // message.
    const QString userName = accounts::selectedUserName(list_);
    if (!userName.isEmpty())
        openUserEditDialog(UserEditDialogParams::Modify, userName);
}

void OfficialAccountsGroup::onAssignJudgeClicked()
{
    const QString userName = accounts::selectedUserName(list_);
    if (userName.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择裁判用户！"));
        return;
    }
    // The super-user check runs after the selection check, so a missing selection is reported
    // first.
    if (!app::roles::requireSuperUser(this))
        return;
    // A dialog whose judge or categories cannot be read does not open.
    const auto dialog =
        ui::dialogAfterReads<setup::JudgeAssignmentDialog>(this, app::loginConnection(), userName, this);
    // Null when the dialog's reads failed; nothing opens and the list is not refilled.
    if (!dialog)
        return;
    dialog->exec();
    // The dialog may have corrected the judge's name, unit or telephone.
    fillOfficialAccountList();
}

void OfficialAccountsGroup::openUserEditDialog(int mode, const QString& userName)
{
    // The params are one shared object that makeUserEditDialog reads, so all three fields are set
    // each time before the dialog is made.
    UserEditDialogParams& params = userEditDialogParams();
    params.userEditListKind = UserEditDialogParams::OfficialAccounts;
    params.userEditMode = mode;
    params.userEditUserName = userName;
    const auto dialog = makeUserEditDialog(this);
    // makeUserEditDialog may give no dialog; the list is refilled only when a dialog was accepted.
    if (dialog && dialog->exec() == QDialog::Accepted)
        fillOfficialAccountList();
}

}  // namespace admin
