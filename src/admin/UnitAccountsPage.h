#pragma once
#include <QWidget>

#include "admin/AccountLists.h"

class QPushButton;
namespace ui {
class GbkLineEdit;
class ReportList;
}  // namespace ui

namespace admin {

// Page "帐户管理" of the main window: the unit accounts, with search, header
// sorting, add, modify, delete, audit and cancel audit.
class UnitAccountsPage : public QWidget {
    Q_OBJECT
public:
    explicit UnitAccountsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown: empties the
    // search and lists every unit account in the default order.
    void load();

    void fillUnitAccountList(const accounts::AccountFilter& filter, const QString& order);
    // All unit accounts in the default order (after the account dialog saved).
    void reloadUnitAccountList();

    void onSearchUnitAccountsClicked();
    void onUnitAccountListHeaderClicked(int column);
    void onUnitAccountListSelected(int row);
    void onAuditUnitAccountClicked();
    void onCancelUnitAccountAuditClicked();
    void onDeleteUnitAccountClicked();
    void onAddUnitAccountClicked();
    void onModifyUnitAccountClicked();
    void onUnitAccountListDoubleClicked(int row);

private:
    void openUserEditDialog(int mode, const QString& userName);

    accounts::UnitAccountSort sort_;
    ui::GbkLineEdit* search_ = nullptr;
    ui::ReportList* list_ = nullptr;
    QPushButton* audit_ = nullptr;
    QPushButton* cancelAudit_ = nullptr;
};

}  // namespace admin
