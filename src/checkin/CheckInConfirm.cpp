/*
 * Stores a reviewer's confirmation of a unit's form in one db::runForOutcome run. The form row is
 * locked with select … for update, and each edited column is compared three ways: typed against
 * shown tells whether the reviewer changed it, and stored against shown tells whether someone else
 * did. One UPDATE is built from only the changed columns, and the row is then read again to return
 * it. lockForm builds both reads and adds the venue condition when one is set.
 */
#include "checkin/CheckInConfirm.h"

#include "db/Codes.h"
#include "db/OutcomeTransaction.h"

namespace checkin {

namespace {
// The flag as the check box shows it: "Y", or empty for anything else.
QString shownFlag(const QString& stored)
{
    // Any value other than CheckedIn becomes NotCheckedIn, so two different not-checked-in
    // spellings compare equal.
    return stored == db::CheckInFlag::CheckedIn ? db::CheckInFlag::CheckedIn : db::CheckInFlag::NotCheckedIn;
}

db::ResultSet lockForm(db::Connection* c, const QString& account, const QString& category,
                       const registration::VenueScope& venue, bool forUpdate)
{
    QVariantList values{account, category};
    QString sql = QStringLiteral("select * from zvk_bmxxb where yhm=? and mxlb=?");
    // With a venue, a form moved to another host unit matches no row, and the confirmation ends as
    // OutOfReach.
    if (venue) {
        sql += QStringLiteral(" and dddw=?");
        values << *venue;
    }
    // The lock holds until the transaction ends, so nobody can write the row between the
    // comparisons and the UPDATE.
    if (forUpdate)
        sql += QStringLiteral(" for update");
    return c->query(sql, values);
}
}  // namespace

ConfirmResult confirmCheckInForm(db::Connection* connection, const QString& account, const QString& category,
                                 const registration::VenueScope& venue, const registration::EntryFormRecord& shown,
                                 const registration::EntryFormRecord& typed, const QString& flag)
{
    ConfirmResult result;
    const auto run = db::runForOutcome(connection, Confirm::Saved, Confirm::Failed, [&](db::DbError* error) {
        // Reset inside the body, so result.stored is only filled by a run of the body that reached
        // Saved.
        result = {};
        // Hands the error to runForOutcome through its out-parameter and ends the body as Failed.
        auto failed = [&](const db::DbError& why) {
            *error = why;
            return Confirm::Failed;
        };
        db::ResultSet row = lockForm(connection, account, category, venue, true);
        if (!row.isValid())
            return failed(row.error());
        if (row.rowCount() == 0)
            return Confirm::OutOfReach;
        const registration::EntryFormRecord stored = registration::entryFormFromRow(row);
        QStringList sets;
        QVariantList values;
        for (const registration::FormColumn& column : registration::editedFormColumns()) {
            // The host unit column (dddw) is never written, and a box left as shown is skipped.
            // Example: shown "A", typed "A", stored "B" is skipped, so the unit's "B" stays. Typed
            // "C" with stored "B" returns ChangedElsewhere, and since the UPDATE comes after the
            // loop, nothing has been written.
            if (column.name == QLatin1String("dddw") || column.value(typed) == column.value(shown))
                continue;
            if (column.value(stored) != column.value(shown))
                return Confirm::ChangedElsewhere;
            sets << column.name + QStringLiteral("=?");
            values << column.value(typed);
        }
        // The check-in flag follows the same rule, on column user5, with all three values
        // normalised.
        if (shownFlag(flag) != shownFlag(shown.checkInFlag)) {
            if (shownFlag(stored.checkInFlag) != shownFlag(shown.checkInFlag))
                return Confirm::ChangedElsewhere;
            sets << QStringLiteral("user5=?");
            values << shownFlag(flag);
        }
        // With no changes no UPDATE runs, but the row is still read again and Saved is returned.
        if (!sets.isEmpty()) {
            // account and category go last, matching the two WHERE placeholders that follow the
            // SET placeholders.
            values << account << category;
            const db::SqlStatus st = connection->exec(
                QStringLiteral("update zvk_bmxxb set %1 where yhm=? and mxlb=?").arg(sets.join(QLatin1Char(','))),
                values);
            if (!st.ok)
                return failed(st.error);
        }
        // This read takes no lock of its own because the row is already locked; it keeps the venue
        // condition.
        db::ResultSet after = lockForm(connection, account, category, venue, false);
        if (!after.isValid() || after.rowCount() == 0)
            return failed(after.error());
        result.stored = registration::entryFormFromRow(after);
        return Confirm::Saved;
    });
    result.outcome = run.outcome;
    result.error = run.error;
    return result;
}

}  // namespace checkin
