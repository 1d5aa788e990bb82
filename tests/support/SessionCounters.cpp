/*
 * Measures what a piece of work cost the server, using the session's status counters. readCounters
 * fetches six counters in one SELECT, fails unless exactly six rows come back, and adds prepares
 * to the questions count to get round trips. sessionCostOf reads the counters twice back to back
 * and once more after the work. The difference between the first two readings is the cost of one
 * reading, and that is taken off the before-to-after difference.
 */
#include "support/SessionCounters.h"

namespace testdb {

namespace {

// A SELECT, so that the counters read alike wherever they are read.
std::optional<SessionCost> readCounters(db::Connection* connection)
{
    const db::ResultSet r = connection->query(
        QStringLiteral("SELECT VARIABLE_NAME AS name, VARIABLE_VALUE AS value FROM information_schema.SESSION_STATUS "
                       "WHERE VARIABLE_NAME IN ('QUESTIONS', 'COM_STMT_PREPARE', 'COM_STMT_EXECUTE', "
                       "'COM_STMT_FETCH', 'CREATED_TMP_TABLES', 'CREATED_TMP_DISK_TABLES')"));
    // Any other number of rows, or an invalid result, makes the whole reading fail.
    if (!r.isValid() || r.rowCount() != 6)
        return std::nullopt;
    // Counters not found among the rows stay 0.
    SessionCost c;
    qint64 questions = 0;
    for (db::ResultSet row = r; !row.atEnd(); row.nextRow()) {
        // Names are upper-cased, so the case the server reports does not matter.
        const QString name = row.readText("name").toUpper();
        const qint64 value = row.readInt("value");
        if (name == QLatin1String("QUESTIONS"))
            questions = value;
        else if (name == QLatin1String("COM_STMT_PREPARE"))
            c.prepares = value;
        else if (name == QLatin1String("COM_STMT_EXECUTE"))
            c.executes = value;
        else if (name == QLatin1String("COM_STMT_FETCH"))
            c.fetches = value;
        else if (name == QLatin1String("CREATED_TMP_TABLES"))
            c.temporaryTables = value;
        else if (name == QLatin1String("CREATED_TMP_DISK_TABLES"))
            c.temporaryTablesOnDisk = value;
    }
    // The server counts an execution, a fetch and a statement sent as text
    // among its questions, a prepare not.
    c.roundTrips = questions + c.prepares;
    return c;
}

}  // namespace

SessionCost SessionCost::operator-(const SessionCost& o) const
{
    // Subtracts field by field, in the order the struct declares them.
    return {roundTrips - o.roundTrips, prepares - o.prepares, executes - o.executes, fetches - o.fetches,
            temporaryTables - o.temporaryTables, temporaryTablesOnDisk - o.temporaryTablesOnDisk};
}

QString SessionCost::describe() const
{
    return QStringLiteral("%1 round trips (%2 prepares, %3 executions, %4 fetches), %5 temporary tables, %6 on disk")
        .arg(roundTrips)
        .arg(prepares)
        .arg(executes)
        .arg(fetches)
        .arg(temporaryTables)
        .arg(temporaryTablesOnDisk);
}

std::optional<SessionCost> sessionCostOf(db::Connection* connection, const std::function<void()>& work)
{
    const std::optional<SessionCost> first = readCounters(connection);
    const std::optional<SessionCost> before = readCounters(connection);
    if (!first || !before)
        return std::nullopt;
    work();
    const std::optional<SessionCost> after = readCounters(connection);
    if (!after)
        return std::nullopt;
    // Worked example with round trips: first 10, before 11, after 20 gives (20 − 11) − (11 − 10) =
    // 8. The after reading includes its own cost, which the second term removes.
    return (*after - *before) - (*before - *first);
}

}  // namespace testdb
