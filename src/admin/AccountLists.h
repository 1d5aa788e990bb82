#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "db/Database.h"

// Reading and changing the accounts shown in the unit-account list and in the
// judge and super-user list.
namespace admin::accounts {

// Columns both lists share.
inline constexpr int kUserNameColumn = 1;
inline constexpr int kAuditColumn = 3;
// Further columns of the judge and super-user list.
inline constexpr int kOfficialTypeColumn = 2;

// A condition of the unit-account list with the values it binds.
struct AccountFilter {
    QString condition = QStringLiteral(" 1=1 ");
    QVariantList values;
};
AccountFilter allAccounts();
// Work unit contains the typed text; "%", "_" and "\" match themselves.
AccountFilter unitContaining(const QString& typed);

// Sort orders of the unit-account list.
enum class UnitAccountOrder { Default, Name, Unit, Applied, LastLogin };
QString orderClause(UnitAccountOrder order, bool descending = false);

// The direction of the next header sort flips on every header click; only four
// columns sort.
class UnitAccountSort {
public:
    // The order to apply for a click on column, or none for a column that
    // does not sort. The direction flips either way.
    std::optional<UnitAccountOrder> headerClicked(int column);
    bool descending() const { return descending_; }

private:
    bool descending_ = false;
};

// Unit accounts meeting the filter, in the given order (an orderClause()).
db::ResultSet queryUnitAccounts(db::Connection* connection, const AccountFilter& filter, const QString& order);
// Judges and super users except "admin", in the default order.
db::ResultSet queryOfficialAccounts(db::Connection* connection);

// Cells of one list row from the current row of a query above.
QStringList unitAccountRowTexts(const db::ResultSet& row, int number);
QStringList officialAccountRowTexts(const db::ResultSet& row, int number);

// sfsh of one account; rows is 0 when no account has that name.
db::SqlStatus setAuditFlag(db::Connection* connection, const QString& userName, const QString& flag);
// Deletes the account and its judge assignments, inside the caller's
// transaction (deleteAccountAsSeen holds one); rows is 0 when no account has
// that name (nothing is deleted then).
db::SqlStatus deleteAccount(db::Connection* connection, const QString& userName);
// The judge assignments of userName, in every category.
db::SqlStatus removeJudgeAssignments(db::Connection* connection, const QString& userName);

}  // namespace admin::accounts
