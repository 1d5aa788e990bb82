/*
 * Each write runs inside writeOverReadRow. A callback reads the account row with select ... for
 * update, compares it with what the user saw, and only then performs the write. It returns
 * Changed, Failed or the outcome of the write. The row lock holds the row fixed between that
 * comparison and the write. The dialog saves compare the full details, while the list actions
 * compare the list cells.
 */
#include "admin/AccountRowCheck.h"

#include "admin/AccountLists.h"

namespace admin::accounts {

namespace {
// The account locked for the rest of the transaction; none when it is gone.
// A failed read sets refused.
std::optional<AccountDetails> lockAccount(db::Connection* connection, const QString& userName,
                                          std::optional<CheckedOutcome>* refused, db::DbError* error,
                                          db::ResultSet* row = nullptr)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select * from zvk_yhb where yhm=? for update"), {userName});
    // failedRead's result is stored into refused before the test. A missing row leaves refused
    // empty, so callers can tell a failed read from an account that is gone.
    if ((*refused = failedRead(r, error)) || r.rowCount() == 0)
        return std::nullopt;
    // The raw row is handed back only when asked for, for callers that compare list cells rather
    // than details.
    if (row)
        *row = r;
    return accountOfRow(r);
}

// The details both the account dialog and the personal page show and write.
bool sameDetails(const AccountDetails& a, const AccountDetails& b)
{
    return a.name == b.name && a.unit == b.unit && a.unitAddress == b.unitAddress && a.unitPhone == b.unitPhone &&
           a.phone == b.phone && a.email == b.email && a.qq == b.qq && a.remark == b.remark;
}

// The cells the lists share, but the running number.
bool listCellsAsSeen(const db::ResultSet& row, const QStringList& seenCells)
{
    // The stored row is rendered as an official list row with number 0, and the number cell is
    // dropped on both sides.
    const QStringList now = officialAccountRowTexts(row, 0);
    // seenCells is cut to the rendered length, so a unit row's extra last-login cell is not
    // compared. For example, 14 seen cells against 13 rendered ones compare cells 1 through 12.
    return now.mid(1) == seenCells.mid(1, now.size() - 1);
}

CheckedWrite writeOverSeenListRow(db::Connection* connection, const QString& userName, const QStringList& seenCells,
                                  const std::function<db::SqlStatus()>& write)
{
    return writeOverReadRow(connection, [&](db::DbError* error) {
        std::optional<CheckedOutcome> refused;
        db::ResultSet row;
        // An account that is gone counts as Changed, so the list gets refilled.
        if (!lockAccount(connection, userName, &refused, error, &row))
            return refused.value_or(CheckedOutcome::Changed);
        if (!listCellsAsSeen(row, seenCells))
            return CheckedOutcome::Changed;
        return outcomeOfWrite(write(), error);
    });
}
}  // namespace

CheckedWrite updateAccountOverRead(db::Connection* connection, const AccountDetails& read,
                                   const AccountDetails& account, const std::optional<QString>& newPasswordHash)
{
    // Computed before the lock, this decides both whether the stored flag must match the read one
    // and which flag is written.
    const bool auditChanged = account.auditFlag != read.auditFlag;
    return writeOverReadRow(connection, [&](db::DbError* error) {
        std::optional<CheckedOutcome> refused;
        const auto stored = lockAccount(connection, read.userName, &refused, error);
        if (!stored)
            return refused.value_or(CheckedOutcome::Changed);
        // Role and details must match what was read; the stored flag is checked only when the user
        // changed it.
        if (stored->role != read.role || !sameDetails(*stored, read) ||
            (auditChanged && stored->auditFlag != read.auditFlag))
            return CheckedOutcome::Changed;
        AccountDetails toWrite = account;
        // The name is taken from the read account, so the row written is the one that was locked.
        toWrite.userName = read.userName;
        // Unchanged by the user: the flag stays as stored, whatever it was read as.
        if (!auditChanged)
            toWrite.auditFlag = stored->auditFlag;
        return outcomeOfWrite(updateAccount(connection, toWrite, newPasswordHash), error);
    });
}

CheckedWrite updateOwnAccountOverRead(db::Connection* connection, const AccountDetails& read,
                                      const AccountDetails& account, const QString& passwordHash)
{
    return writeOverReadRow(connection, [&](db::DbError* error) {
        std::optional<CheckedOutcome> refused;
        const auto stored = lockAccount(connection, account.userName, &refused, error);
        // Unlike the account dialog's save, an account that is gone here is Failed rather than
        // Changed.
        if (!stored)
            return refused.value_or(CheckedOutcome::Failed);
        if (!sameDetails(*stored, read))
            return CheckedOutcome::Changed;
        // Only the details are compared; role and audit flag are not checked for the own account.
        return outcomeOfWrite(updateOwnAccount(connection, account, passwordHash), error);
    });
}

CheckedWrite setAuditFlagAsSeen(db::Connection* connection, const QString& userName, const QStringList& seenCells,
                                const QString& flag)
{
    return writeOverSeenListRow(connection, userName, seenCells,
                                [&] { return setAuditFlag(connection, userName, flag); });
}

CheckedWrite deleteAccountAsSeen(db::Connection* connection, const QString& userName, const QStringList& seenCells)
{
    // deleteAccount also removes the account's judge assignments inside the same transaction.
    return writeOverSeenListRow(connection, userName, seenCells, [&] { return deleteAccount(connection, userName); });
}

}  // namespace admin::accounts
