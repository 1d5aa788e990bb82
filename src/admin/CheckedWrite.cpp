/*
 * Wraps db::runForOutcome for checked writes and supplies helpers that turn statement and read
 * results inside work into CheckedOutcome values; reportCheckedWrite then turns the final result
 * into a message or nothing.
 */
#include "admin/CheckedWrite.h"

#include "db/OutcomeTransaction.h"

namespace admin {

CheckedWrite writeOverReadRow(db::Connection* connection,
                              const std::function<CheckedOutcome(db::DbError* error)>& work)
{
    const auto run = db::runForOutcome(connection, CheckedOutcome::Written, CheckedOutcome::Failed, work);
    return {run.outcome, run.error};
}

CheckedOutcome outcomeOfWrite(const db::SqlStatus& status, db::DbError* error)
{
    // A statement that succeeded but changed no rows still counts as Failed, so an update that
    // matched nothing is not taken for a save; error must not be null here.
    if (status.ok && status.rows > 0)
        return CheckedOutcome::Written;
    *error = status.error;
    return CheckedOutcome::Failed;
}

std::optional<CheckedOutcome> failedRead(const db::ResultSet& result, db::DbError* error)
{
    if (result.isValid())
        return std::nullopt;
    *error = result.error();
    return CheckedOutcome::Failed;
}

bool reportCheckedWrite(QWidget* parent, const CheckedWrite& result, const QString& failureText,
                        ui::MessageKind kind)
{
    switch (result.outcome) {
    case CheckedOutcome::Written:
        return true;
    case CheckedOutcome::Changed:
        ui::showMessage(parent, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        return false;
    case CheckedOutcome::Failed:
        ui::showWriteFailure(parent, result.error, failureText, kind);
        return false;
    }
    // Reached only for a value outside the enum, and it reports nothing written.
    return false;
}

}  // namespace admin
