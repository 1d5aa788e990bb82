#pragma once
#include "db/Database.h"

// An operation of several statements whose work ends in one of a store's own
// outcomes (saved, changed meanwhile, refused, failed...), run in one
// transaction that commits only for the outcome that means success.
namespace db {

template <typename Outcome>
struct TransactionOutcome {
    Outcome outcome;
    DbError error;  // for the failed outcome: why (unset when nothing failed, e.g. no row matched)
};

// Runs work(DbError* error) in one transaction through runInTransaction, so a
// deadlock victim or a lock wait that timed out runs it again from the start
// (work reads what it needs inside the transaction). Each attempt starts
// afresh: outcome failed, error unset. work returns its outcome and, for
// failed, may set error from the failing statement. Only success commits;
// every other outcome is rolled back and stands as work gave it. A commit
// that fails turns success into failed with the commit's error, and failed
// without an error of its own takes the transaction's: the last statement's
// error, or why the transaction could not start (work has not run then).
template <typename Outcome, typename Work>
TransactionOutcome<Outcome> runForOutcome(Connection* connection, Outcome success, Outcome failed, Work&& work)
{
    TransactionOutcome<Outcome> result{failed, DbError()};
    const TransactionResult tx = runInTransaction(connection, [&] {
        result = {failed, DbError()};
        result.outcome = work(&result.error);
        return result.outcome == success;
    });
    if (result.outcome == success && !tx.committed)
        result = {failed, tx.error};
    else if (result.outcome == failed && !result.error.isSet())
        result.error = tx.error;
    return result;
}

}  // namespace db
