#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

#include "db/Database.h"

// One account row of zvk_yhb as the account dialog and the personal page use it.
namespace admin::accounts {

struct AccountDetails {
    QString userName;  // yhm
    QString role;      // yhlx
    QString name;      // xm
    QString unit;      // gzdw
    QString unitAddress;  // dwdz
    QString unitPhone;    // dwdh
    QString phone;        // lxdh
    QString email;        // dzyj
    QString qq;           // qq
    QString remark;       // bz
    QString auditFlag;    // sfsh
    QDateTime appliedAt;    // sqrq
    QDateTime lastLoginAt;  // dlrq
};

// The account named userName; none when the query fails. An account that
// does not exist reads as empty details.
std::optional<AccountDetails> readAccount(db::Connection* connection, const QString& userName);
// The account of the current row of a "select *" on zvk_yhb.
AccountDetails accountOfRow(const db::ResultSet& row);

// How many accounts carry userName; none (and the reason in error) when the
// query fails.
std::optional<qint64> countAccountsNamed(db::Connection* connection, const QString& userName,
                                         db::DbError* error = nullptr);

// A new account; appliedAt becomes sqrq.
db::SqlStatus insertAccount(db::Connection* connection, const AccountDetails& account, const QString& passwordHash,
                            const QDateTime& appliedAt);

// Type, details and audit flag of an existing account, and its password when
// newPasswordHash is given; user name and dates stay.
db::SqlStatus updateAccount(db::Connection* connection, const AccountDetails& account,
                            const std::optional<QString>& newPasswordHash);

// The details a user keeps on the personal page, with the new password.
db::SqlStatus updateOwnAccount(db::Connection* connection, const AccountDetails& account,
                               const QString& passwordHash);

// True when userName still owns registration forms or members that name a
// unit other than unit, or athlete entries while no form or member under it
// names unit: the data of an account deleted earlier, which a new account of
// that name would take over. Names and units are compared as the server
// compares them (letter case and trailing blanks aside); forms and members
// that name no unit count for none. None (the reason in error) when the
// query fails.
std::optional<bool> nameHeldByAnotherUnit(db::Connection* connection, const QString& userName, const QString& unit,
                                          db::DbError* error = nullptr);

}  // namespace admin::accounts
