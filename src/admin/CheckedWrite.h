#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "db/Database.h"
#include "ui/Dialogs.h"

class QWidget;

// Saves and deletes over a row that a page or dialog read earlier. The form
// is saved only once its read has succeeded, and the write runs in one
// transaction that first locks the row and checks that it is still as the
// user saw it: a row another user changed or removed meanwhile is left
// alone, and the page reads it again.
namespace admin {

enum class CheckedOutcome {
    Written,
    Changed,  // the row is no longer as read, or gone: nothing written
    Failed,   // a statement failed or matched no row: nothing written
};

struct CheckedWrite {
    CheckedOutcome outcome = CheckedOutcome::Failed;
    db::DbError error;  // why, for Failed (unset when a write matched no row)
};

// Runs work in one transaction, retried as db::runInTransaction retries.
// work locks and compares the row, then writes: it returns Written when its
// writes succeeded, Changed when the row was not as read, and Failed, with
// error set from the failing statement, otherwise. Only Written commits.
CheckedWrite writeOverReadRow(db::Connection* connection,
                              const std::function<CheckedOutcome(db::DbError* error)>& work);

// Inside work: Written for a write that succeeded and matched a row, Failed
// (its error in error) otherwise.
CheckedOutcome outcomeOfWrite(const db::SqlStatus& status, db::DbError* error);
// Inside work: Failed (its error in error) for a locking read that failed;
// none when it succeeded.
std::optional<CheckedOutcome> failedRead(const db::ResultSet& result, db::DbError* error);

// Says why a checked write did not happen: kChangedByAnotherUser, or the
// write failure under failureText. True when it was written (nothing shown).
bool reportCheckedWrite(QWidget* parent, const CheckedWrite& result, const QString& failureText,
                        ui::MessageKind kind = ui::MessageKind::Information);

}  // namespace admin
