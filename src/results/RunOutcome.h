#pragma once
#include <QString>
#include <functional>

#include "db/Database.h"

namespace results {

// How a computation, clear or delete ended; the page turns it into its text.
struct RunOutcome {
    enum class Status {
        Done,     // committed; count says how many records or teams
        Refused,  // nothing written: the item's rules do not allow the run (reason says why)
        Failed,   // a statement failed and the run was rolled back (error says why)
    };
    Status status = Status::Done;
    int count = 0;
    QString reason;
    db::DbError error;

    bool done() const { return status == Status::Done; }
    static RunOutcome refused(const QString& reason) { return {Status::Refused, 0, reason, {}}; }
    static RunOutcome failed(const db::DbError& error) { return {Status::Failed, 0, {}, error}; }
    static RunOutcome doneWith(int count) { return {Status::Done, count, {}, {}}; }
};

// Runs inside a run's transaction after its writes, just before the commit:
// the seam with which tests break a connection in the middle of a run.
using BeforeCommit = std::function<void()>;

}  // namespace results
