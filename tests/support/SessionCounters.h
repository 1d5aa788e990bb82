#pragma once
#include <QString>

#include <functional>
#include <optional>

#include "db/Database.h"

// What work cost the server, read from the session's own status counters:
// round trips, statements prepared, executed and fetched from, and the
// temporary tables the server made for them.
namespace testdb {

struct SessionCost {
    qint64 roundTrips = 0;  // statements prepared, executed, fetched from or sent as text
    qint64 prepares = 0;
    qint64 executes = 0;
    qint64 fetches = 0;
    qint64 temporaryTables = 0;
    qint64 temporaryTablesOnDisk = 0;

    SessionCost operator-(const SessionCost& other) const;
    QString describe() const;
};

// The cost of work on connection, as the server counts it for the session.
// Reading the counters is a statement of that session too, and what it
// costs depends on where it runs (inside a write transaction or not): each
// measure reads them once more with nothing between, in the same place, and
// takes that reading's own cost off. Nothing when a reading fails.
std::optional<SessionCost> sessionCostOf(db::Connection* connection, const std::function<void()>& work);

}  // namespace testdb
