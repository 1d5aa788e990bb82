/*
 * Lists the unit accounts in a ReportList and runs the account actions on the selected row. Every
 * fill goes through fillUnitAccountList, which queries with a filter and an order clause, replaces
 * all rows and sets the audit buttons for the selection. Actions that change data (audit, cancel
 * audit, delete, and a dialog closed with Accepted) reload the full list in the default order, so
 * a search or a header sort is dropped after them. The add and modify dialog takes its mode and
 * user name from the shared userEditDialogParams, which must be filled before makeUserEditDialog.
 */
#include "admin/UnitAccountsPage.h"

#include "admin/AccountListActions.h"
#include "admin/UserEditDialog.h"
#include "admin/UserEditDialogParams.h"
#include "app/Session.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace admin {

namespace {
// Creates a named button owned by parent and appends it to the row.
QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}
}  // namespace

UnitAccountsPage::UnitAccountsPage(QWidget* parent) : QWidget(parent)
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找学校："), this));
    search_ = new ui::GbkLineEdit(30, this);
    search_->setObjectName(QStringLiteral("查找用户_编辑框4"));
    search_->setFixedWidth(200);
    top->addWidget(search_);
    auto* searchButton = addButton(this, top, QStringLiteral("超级按钮13"), QStringLiteral("搜索"));
    top->addSpacing(20);
    auto* add = addButton(this, top, QStringLiteral("增加用户_按钮3"), QStringLiteral("增加用户"));
    auto* remove = addButton(this, top, QStringLiteral("删除用户_按钮5"), QStringLiteral("删除用户"));
    auto* modify = addButton(this, top, QStringLiteral("修改用户_按钮4"), QStringLiteral("修改用户"));
    audit_ = addButton(this, top, QStringLiteral("审核_按钮6"), QStringLiteral("审核用户"));
    cancelAudit_ = addButton(this, top, QStringLiteral("取消审核_按钮7"), QStringLiteral("取消审核"));
    top->addStretch();
    // Both audit buttons start disabled; onUnitAccountListSelected enables one of them once a
    // selected row holds a matching flag.
    audit_->setEnabled(false);
    cancelAudit_->setEnabled(false);

    list_ = new ui::ReportList(this);
    list_->setObjectName(QStringLiteral("用户管理_超级列表框5"));
    list_->setColumns({{QStringLiteral("序号"), 40},
                       {QStringLiteral("用户名"), 80},
                       {QStringLiteral("类型"), 40},
                       {QStringLiteral("审核"), 40},
                       {QStringLiteral("姓名"), 60},
                       {QStringLiteral("任职单位"), 200},
                       {QStringLiteral("单位地址"), 200},
                       {QStringLiteral("单位电话"), 100},
                       {QStringLiteral("个人电话"), 100},
                       {QStringLiteral("E-MAIL"), 150},
                       {QStringLiteral("QQ号码"), 100},
                       {QStringLiteral("备注"), 50},
                       {QStringLiteral("申请日期"), 120},
                       {QStringLiteral("登录日期"), 120}});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_);

    connect(searchButton, &QPushButton::clicked, this, &UnitAccountsPage::onSearchUnitAccountsClicked);
    connect(add, &QPushButton::clicked, this, &UnitAccountsPage::onAddUnitAccountClicked);
    connect(remove, &QPushButton::clicked, this, &UnitAccountsPage::onDeleteUnitAccountClicked);
    connect(modify, &QPushButton::clicked, this, &UnitAccountsPage::onModifyUnitAccountClicked);
    connect(audit_, &QPushButton::clicked, this, &UnitAccountsPage::onAuditUnitAccountClicked);
    connect(cancelAudit_, &QPushButton::clicked, this, &UnitAccountsPage::onCancelUnitAccountAuditClicked);
    connect(list_, &ui::ReportList::columnTitleClicked, this, &UnitAccountsPage::onUnitAccountListHeaderClicked);
    connect(list_, &ui::ReportList::rowSelected, this, &UnitAccountsPage::onUnitAccountListSelected);
    connect(list_, &ui::ReportList::rowDoubleClicked, this, &UnitAccountsPage::onUnitAccountListDoubleClicked);
}

void UnitAccountsPage::load()
{
    search_->clear();
    fillUnitAccountList(accounts::allAccounts(), accounts::orderClause(accounts::UnitAccountOrder::Default));
}

void UnitAccountsPage::fillUnitAccountList(const accounts::AccountFilter& filter, const QString& order)
{
    // The ReadCheck exists before the query so it covers it; when the query failed, the list keeps
    // its old rows.
    ui::ReadCheck check(app::loginConnection());
    db::ResultSet r = accounts::queryUnitAccounts(app::loginConnection(), filter, order);
    if (check.failed(this))
        return;
    list_->removeAllRows();
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        list_->addRow(accounts::unitAccountRowTexts(r, r.currentRow() + 1));
    // The selection after the refill sets the audit buttons; with no row selected, both are
    // disabled.
    onUnitAccountListSelected(list_->selectedRow());
}

void UnitAccountsPage::reloadUnitAccountList()
{
    fillUnitAccountList(accounts::allAccounts(), accounts::orderClause(accounts::UnitAccountOrder::Default));
}

void UnitAccountsPage::onSearchUnitAccountsClicked()
{
    // Only the search fills the list with a filter; its order is always the default one.
    fillUnitAccountList(accounts::unitContaining(search_->text()),
                        accounts::orderClause(accounts::UnitAccountOrder::Default));
}

void UnitAccountsPage::onUnitAccountListHeaderClicked(int column)
{
    // No order means the column does not sort and the list stays as it is; otherwise the direction
    // comes from sort_. A sorted list is unfiltered, whatever the search box holds.
    const auto order = sort_.headerClicked(column);
    if (order)
        fillUnitAccountList(accounts::allAccounts(), accounts::orderClause(*order, sort_.descending()));
}

void UnitAccountsPage::onUnitAccountListSelected(int row)
{
    // Audit is enabled only for "N" and cancel audit only for "Y"; no selection or any other text
    // disables both.
    const QString audited = row < 0 ? QString() : list_->text(row, accounts::kAuditColumn);
    audit_->setEnabled(audited == QLatin1String("N"));
    cancelAudit_->setEnabled(audited == QLatin1String("Y"));
}

void UnitAccountsPage::onAuditUnitAccountClicked()
{
    // The list is reloaded only when changeSelectedAudit reports true; the same holds for the two
    // handlers below.
    if (accounts::changeSelectedAudit(this, list_, true))
        reloadUnitAccountList();
}

void UnitAccountsPage::onCancelUnitAccountAuditClicked()
{
    if (accounts::changeSelectedAudit(this, list_, false))
        reloadUnitAccountList();
}

void UnitAccountsPage::onDeleteUnitAccountClicked()
{
    if (accounts::deleteSelectedAccount(this, list_))
        reloadUnitAccountList();
}

// Adding needs no selection and passes an empty user name.
void UnitAccountsPage::onAddUnitAccountClicked() { openUserEditDialog(UserEditDialogParams::Add, {}); }

void UnitAccountsPage::onModifyUnitAccountClicked()
{
    const QString userName = accounts::selectedUserName(list_);
    // An empty name stops modify here with a prompt, before any dialog is built.
    if (userName.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请先选择一个用户！"));
        return;
    }
    openUserEditDialog(UserEditDialogParams::Modify, userName);
}

void UnitAccountsPage::onUnitAccountListDoubleClicked(int)
{
    const QString userName = accounts::selectedUserName(list_);
    // A double click without a user name does nothing and shows no prompt.
    if (!userName.isEmpty())
        openUserEditDialog(UserEditDialogParams::Modify, userName);
}

void UnitAccountsPage::openUserEditDialog(int mode, const QString& userName)
{
    // The params object is one shared instance; its fields must be set before makeUserEditDialog,
    // because the dialog reads them while it is being built.
    UserEditDialogParams& params = userEditDialogParams();
    params.userEditListKind = UserEditDialogParams::UnitAccounts;
    params.userEditMode = mode;
    params.userEditUserName = userName;
    const auto dialog = makeUserEditDialog(this);
    // A null dialog opens nothing; the list is reloaded only when the dialog ends with Accepted.
    if (dialog && dialog->exec() == QDialog::Accepted)
        reloadUnitAccountList();
}

}  // namespace admin
