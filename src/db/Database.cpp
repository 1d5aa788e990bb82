/*
 * Gives the pages their database operations. runSql, runSqlRepeated and runQuery forward to a
 * Connection, and a null connection becomes a NotConnected status or an invalid result.
 * Transaction binds one server transaction to a scope: its destructor rolls back unless commit()
 * ran. runInTransaction builds on Transaction, running the work again after a deadlock, and once
 * more after a lock wait timeout. escapeLike and likeContaining build LIKE patterns that match the
 * user's text literally.
 */
#include "db/ConnectionErrors.h"

#include <mysqld_error.h>

#include <algorithm>

// With QtWarningMsg as the default level, qCDebug output such as the retry message below stays off
// unless the category is enabled.
Q_LOGGING_CATEGORY(lcDb, "tarvix.db", QtWarningMsg)

// The operations under the names the pages use, transactions that are
// retried as a whole, and LIKE patterns.
namespace db {

using detail::makeError;

bool isLocalServer(const ConnectionParams& params)
{
    // A socket path makes the server local, whatever the host says.
    if (!params.socket.isEmpty())
        return true;
    const QString host = params.host.trimmed().toLower();
    // An empty host also counts as local, so it is never put under TLS.
    return host.isEmpty() || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

ConnectionPtr connectDatabase(const ConnectionParams& params, DbError* error)
{
    return Connection::open(params, error);
}

void closeDatabase(ConnectionPtr& connection) { connection.reset(); }

SqlStatus runSql(Connection* connection, const QString& sql, const QVariantList& params)
{
    if (!connection) {
        SqlStatus s;
        s.error = makeError(ErrorKind::NotConnected, 0, QStringLiteral("not connected"), sql);
        return s;
    }
    return connection->exec(sql, params);
}

SqlStatus runSqlRepeated(Connection* connection, const QString& sql, const QVariantList& params)
{
    // Handing the null connection to runSql reuses its NotConnected status.
    if (!connection)
        return runSql(connection, sql, params);
    return connection->execRepeated(sql, params);
}

ResultSet runQuery(Connection* connection, const QString& sql, const QVariantList& params)
{
    if (!connection) {
        // Unlike runSql, no error is recorded here: error() has kind None, and only isValid()
        // being false shows the failure.
        ResultSet none;
        return none;
    }
    return connection->query(sql, params);
}

Transaction::Transaction(Connection* connection, TransactionKind kind) : connection_(connection)
{
    // Active only when the server started the transaction; otherwise commit() returns false and
    // the destructor does nothing.
    active_ = connection_ && connection_->beginTransaction(kind);
}

Transaction::~Transaction()
{
    if (active_)
        connection_->rollback();
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    // Cleared before committing, so the destructor never sends a rollback after a COMMIT, whether
    // or not it succeeded.
    active_ = false;
    return connection_->commit();
}

bool isRetryableTransactionError(const DbError& error) { return error.isRowBusy(); }

bool isConnectionLost(const DbError& error)
{
    switch (error.kind) {
    case ErrorKind::NotConnected:
    case ErrorKind::NotSecure:
    case ErrorKind::ConnectionLost:
    case ErrorKind::OutcomeUnknown:
        return true;
    default:
        return false;
    }
}

bool endsEveryWrite(const DbError& error)
{
    return isConnectionLost(error) || error.kind == ErrorKind::AccountRevoked;
}

TransactionResult runInTransaction(Connection* connection, const std::function<bool()>& work,
                                   int maxAttempts)
{
    TransactionResult result;
    if (!connection) {
        result.error = makeError(ErrorKind::NotConnected, 0, QStringLiteral("not connected"),
                                 QStringLiteral("START TRANSACTION"));
        return result;
    }
    int lockWaitsTimedOut = 0;
    // A maxAttempts of zero or less still runs the work once.
    for (int attempt = 1; attempt <= std::max(1, maxAttempts); ++attempt) {
        result.attempts = attempt;
        result.error = DbError();
        // A new Transaction each attempt: leaving the loop body rolls back an uncommitted one
        // before the next start.
        Transaction transaction(connection);
        if (!transaction.isActive()) {
            result.error = connection->lastError();
            if (!result.error.isSet())
                result.error = makeError(ErrorKind::Statement, 0,
                                         QStringLiteral("a transaction is already open"),
                                         QStringLiteral("START TRANSACTION"));
            // A cluster node may refuse the start with a conflict it could
            // not tell before: nothing has run yet.
            if (result.error.isDeadlock())
                continue;
            return result;
        }
        const bool done = work();
        if (done && transaction.commit()) {
            result.committed = true;
            return result;
        }
        // The work's own refusal leaves no error behind its last statement.
        result.error = connection->lastError();
        // Anything but a deadlock or a lock wait timeout (including no error) ends here, and the
        // destructor rolls back.
        if (!isRetryableTransactionError(result.error))
            return result;
        // Tracing two 1205 errors: the first makes the count 1 and retries; the second makes it 2
        // and returns. Deadlocks are bounded only by maxAttempts.
        if (result.error.code == ER_LOCK_WAIT_TIMEOUT && ++lockWaitsTimedOut > 1)
            return result;
        qCDebug(lcDb) << "transaction retried after" << result.error.code;
    }
    // Attempts are used up: the last retryable error is returned with committed false.
    return result;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // For example, 50%_a\b becomes 50\%\_a\\b.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContaining(const QString& text)
{
    // For example, a_b becomes %a\_b%, which matches a_b anywhere but not axb.
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

}  // namespace db
