#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/Database.h"

// The member table (zvk_hyb) with its yearly fee accounts and payments as the
// member list reads and writes them. Filters are fixed conditions with bound
// values.
namespace members {

// A member number: an 18-character ID-card number, 17 digits and a check
// character that is a digit or X.
bool isValidMemberNumber(const QString& number);
// Whole years in year: year minus characters 7 to 10 of the number.
int memberAge(const QString& number, int year);

struct MemberRecord {
    QString number;  // hyh and sfzh
    QString nature = QStringLiteral("个人会员");
    QString name, sex, nativePlace, unit, telephone, email, qq, alipay;
    QDateTime recordedAt;  // rhrq; invalid: none
    QString owner;         // user3; empty: none
};

struct OwningUnit {
    QString unitName;  // gzdw
    QString account;   // yhm
};
// The accounts that own members, by gzdw; limited to one account when given.
std::optional<std::vector<OwningUnit>> loadOwningUnits(db::Connection* connection, const QString& onlyAccount);

struct MemberFilter {
    QString owner;   // user3; empty: every member
    QString search;  // hyh equal to it, or xm containing it; empty: none
};
std::optional<std::vector<MemberRecord>> loadMembers(db::Connection* connection, const MemberFilter& filter);

// Rows as the member list's account and payment grids show them; error
// tells why the read failed.
std::optional<std::vector<QStringList>> loadFeeAccounts(db::Connection* connection, const QString& number,
                                                        db::DbError* error = nullptr);
std::optional<std::vector<QStringList>> loadPayments(db::Connection* connection, const QString& number);

// 1 when the number is recorded, 0 when not, nothing when the query failed
// (error then tells why).
std::optional<qint64> countMembers(db::Connection* connection, const QString& number, db::DbError* error = nullptr);
// The server's key refuses a number that exists (error code 1062).
db::SqlStatus insertMember(db::Connection* connection, const MemberRecord& member);
bool isDuplicateKey(const db::DbError& error);

enum class DeleteOutcome { Deleted, HasPayments, Failed };
// Deletes the member and its yearly fee accounts in one transaction: the
// accounts are locked first and the payments counted with a locking read, so
// a booking running at the same moment either finishes first (and the
// delete is refused) or finds no account. With owner given only a member of
// that owner is deleted: any other is Failed before its payments are
// counted, so the answer tells nothing about them.
DeleteOutcome deleteMember(db::Connection* connection, const QString& number, const QString& owner,
                           db::DbError* error = nullptr);

}  // namespace members
