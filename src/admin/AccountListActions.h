#pragma once
#include <QString>

class QWidget;
namespace ui {
class ReportList;
}

// What the audit, cancel-audit and delete buttons of both account lists do
// with the list's selected row.
namespace admin::accounts {

// The user name of the selected row; empty when no row (or a row without a
// user name) is selected.
QString selectedUserName(const ui::ReportList* list);

// Both act only while the account is still as its row shows it; otherwise
// nothing is written and the caller refills its list to show it as it is.

// Sets the selected account's audit flag; on success the row shows it at
// once. True when the list is to be read again.
bool changeSelectedAudit(QWidget* parent, ui::ReportList* list, bool approve);

// Deletes the selected account after its confirmation; true when a row was
// deleted, or the account was found changed (the caller refills its list).
bool deleteSelectedAccount(QWidget* parent, ui::ReportList* list);

}  // namespace admin::accounts
