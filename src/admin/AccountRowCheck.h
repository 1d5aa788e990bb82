#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "admin/AccountStore.h"
#include "admin/CheckedWrite.h"

// Writes to an account row that the account dialog, the personal page or an
// account list read earlier: each locks the row and goes on only while it
// still holds what the user saw, so that a change another super user made
// meanwhile (an approval withdrawn to block a school, a new telephone) is
// not undone, and a name deleted and taken again by someone else is not
// approved or deleted in its place.
namespace admin::accounts {

// The account dialog's save. read: the account as the dialog read it;
// account: its boxes. Type and details are written only over the stored
// values the dialog read; the audit flag only when the user changed it
// (account.auditFlag differs from read.auditFlag), and then over the flag
// read too. Changed when the account differs or is gone.
CheckedWrite updateAccountOverRead(db::Connection* connection, const AccountDetails& read,
                                   const AccountDetails& account, const std::optional<QString>& newPasswordHash);

// The personal page's save of the own account over its details as read.
// An account that is gone fails (nothing to change).
CheckedWrite updateOwnAccountOverRead(db::Connection* connection, const AccountDetails& read,
                                      const AccountDetails& account, const QString& passwordHash);

// An account list's audit, cancel-audit and delete of the account whose row
// the list shows as seenCells (the cells both lists share, from "序号" to
// "申请日期"): Changed when the account is gone or its cells differ.
CheckedWrite setAuditFlagAsSeen(db::Connection* connection, const QString& userName, const QStringList& seenCells,
                                const QString& flag);
CheckedWrite deleteAccountAsSeen(db::Connection* connection, const QString& userName, const QStringList& seenCells);

}  // namespace admin::accounts
