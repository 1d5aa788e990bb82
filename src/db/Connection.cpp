#include "db/ConnectionErrors.h"

#include <mysql.h>

#include <poll.h>
#include <sys/socket.h>

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <mutex>

// The connection itself: connecting (over TLS to any server not on this
// machine), opening it again after a loss, and transactions.
namespace db {

using detail::isConnectionLoss;
using detail::isSelect;
using detail::looksLikeRead;
using detail::makeError;

namespace {

constexpr const char* kSessionSqlMode =
    "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'";
// A server without a limit on idle transactions ends a session that waits
// this long for anything: above the keep-alive's two minutes, so that a
// session in use is never touched.
constexpr int kIdleSessionSeconds = 180;
// The server's own default: for connections that wait long for their rows.
constexpr int kLongestLockWaitSeconds = 50;
constexpr unsigned kUnknownSystemVariable = 1193;  // ER_UNKNOWN_SYSTEM_VARIABLE
void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// A failed statement as its debug line shows it. One that sets a password
// holds it in its text, and the server's reason may quote that text: only
// its start before IDENTIFIED or PASSWORD is shown, and no reason.
QString loggedFailure(const QString& sql, const DbError& error)
{
    static const QRegularExpression secret(QStringLiteral("\\b(IDENTIFIED|PASSWORD)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = secret.match(sql);
    if (m.hasMatch())
        return QString::number(error.code) + QStringLiteral(" in ") + sql.left(m.capturedStart()) + QStringLiteral("…");
    return QString::number(error.code) + QLatin1Char(' ') + error.message + QStringLiteral(" in ") + sql;
}

}  // namespace

Connection::Connection(const ConnectionParams& params) : params_(params) {}

Connection::~Connection() { disconnect(); }

std::unique_ptr<Connection> Connection::open(const ConnectionParams& params, DbError* error)
{
    initLibraryOnce();
    std::unique_ptr<Connection> c(new Connection(params));
    if (!c->connectNow(error))
        return nullptr;
    return c;
}

bool Connection::connectNow(DbError* error)
{
    if (sessionKept_) {
        const DbError e = makeError(
            ErrorKind::NotConnected, 0, QStringLiteral("the session was lost, and with it what the server held for it"),
            {});
        if (error)
            *error = e;
        lastError_ = e;
        return false;
    }
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        if (error)
            *error = makeError(ErrorKind::NotConnected, 0, QStringLiteral("out of memory"), {});
        return false;
    }
    // The charset goes through the API so that the library itself knows GBK.
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "gbk");
    unsigned timeout = static_cast<unsigned>(params_.connectTimeoutSeconds);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    unsigned readTimeout = static_cast<unsigned>(std::max(0, params_.readTimeoutSeconds));
    unsigned writeTimeout = static_cast<unsigned>(std::max(0, params_.writeTimeoutSeconds));
    if (readTimeout > 0)
        mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    if (writeTimeout > 0)
        mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    // Rows of minors and password hashes cross the network only encrypted,
    // to a server whose certificate verifies for the name connected to.
    const bool secure = !isLocalServer(params_);
    const bool localTls = !secure && params_.tlsWhenOfferedLocally && params_.socket.isEmpty() &&
                          params_.host.trimmed().toLower() != QLatin1String("localhost");
    const QByteArray caFile = params_.tlsCaFile.toLocal8Bit();
    if (secure) {
        my_bool yes = 1;
        mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &yes);
        mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
        if (!caFile.isEmpty())
            mysql_options(m, MYSQL_OPT_SSL_CA, caFile.constData());
    } else if (localTls) {
        // A CA file, or MYSQL_OPT_SSL_ENFORCE without one, makes the library
        // use TLS when the server offers it, and plain text when it does not
        // (only the certificate check refuses that). A CA file has the
        // chain checked, without the name.
        my_bool yes = 1;
        if (!caFile.isEmpty())
            mysql_options(m, MYSQL_OPT_SSL_CA, caFile.constData());
        else
            mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &yes);
    }
    const QByteArray host = params_.host.toUtf8();
    const QByteArray user = params_.user.toUtf8();
    const QByteArray password = params_.password.toUtf8();
    const QByteArray database = params_.database.toUtf8();
    const QByteArray socket = params_.socket.toUtf8();
    if (interrupted_.load()) {
        mysql_close(m);
        const DbError e = makeError(ErrorKind::NotConnected, 0, QStringLiteral("interrupted"), {});
        if (error)
            *error = e;
        lastError_ = e;
        return false;
    }
    if (!mysql_real_connect(m, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(), database.isEmpty() ? nullptr : database.constData(),
                            params_.port, socket.isEmpty() ? nullptr : socket.constData(),
                            CLIENT_FOUND_ROWS)) {
        const unsigned code = mysql_errno(m);
        DbError e = makeError((secure || localTls) && code == CR_SSL_CONNECTION_ERROR ? ErrorKind::NotSecure
                                                                                      : ErrorKind::NotConnected,
                              code, QString::fromUtf8(mysql_error(m)), {});
        qCDebug(lcDb) << "connect failed:" << e.code << e.message;
        mysql_close(m);
        if (error)
            *error = e;
        lastError_ = e;
        return false;
    }
    {
        // From here on interrupt() reaches the session's socket.
        const std::lock_guard lock(socketLock_);
        mysql_ = m;
    }
    DbError e;
    if (interrupted_.load())
        e = makeError(ErrorKind::NotConnected, 0, QStringLiteral("interrupted"), {});
    else
        setUpSession(m, &e);
    if (e.isSet()) {
        qCDebug(lcDb) << "connect failed:" << e.code << e.message;
        disconnect();
        if (error)
            *error = e;
        lastError_ = e;
        return false;
    }
    identity_ = readIdentity(m);
    return true;
}

// The session's mode and limits. Composite scores rely on the mode (under
// some servers' default one zero divisor fails the whole computation), and
// the limits keep a session its client gave up on from holding its locks:
// a session without them is no session to work on.
bool Connection::setUpSession(st_mysql* m, DbError* error)
{
    const int lockWait = params_.readTimeoutSeconds > 0
                             ? std::clamp(params_.readTimeoutSeconds * 3 / 4, 1, kLongestLockWaitSeconds)
                             : kLongestLockWaitSeconds;
    const QByteArray modeAndLockWait =
        QByteArray(kSessionSqlMode) + ", innodb_lock_wait_timeout=" + QByteArray::number(lockWait);
    idleBoundIsSessionWide_ = false;
    QByteArray sql = modeAndLockWait + ", idle_transaction_timeout=" + QByteArray::number(writeTransactionIdleBound());
    bool ok = mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) == 0;
    idleBoundIsSessionWide_ = !ok && mysql_errno(m) == kUnknownSystemVariable;
    if (idleBoundIsSessionWide_) {
        sql = modeAndLockWait + ", wait_timeout=" + QByteArray::number(writeTransactionIdleBound());
        ok = mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) == 0;
    }
    if (ok)
        idleBound_ = writeTransactionIdleBound();
    if (!ok)
        *error = makeError(ErrorKind::NotConnected, mysql_errno(m),
                           QStringLiteral("the session's sql_mode and limits could not be set: ") +
                               QString::fromUtf8(mysql_error(m)),
                           QString::fromLatin1(sql));
    return ok;
}

void Connection::dropKeptStatement()
{
    if (kept_)
        mysql_stmt_close(kept_);
    kept_ = nullptr;
    keptText_.clear();
}

void Connection::disconnect()
{
    dropKeptStatement();
    st_mysql* m = nullptr;
    {
        const std::lock_guard lock(socketLock_);
        std::swap(m, mysql_);
    }
    if (m)
        mysql_close(m);
}

void Connection::interrupt()
{
    interrupted_.store(true);
    const std::lock_guard lock(socketLock_);
    if (!mysql_)
        return;
    // A read or write blocked on the socket returns at once; the session
    // then fails as lost, and nothing opens it again.
    const my_socket fd = mysql_get_socket(mysql_);
    if (fd != MARIADB_INVALID_SOCKET)
        ::shutdown(fd, SHUT_RDWR);
}

// Opens the connection again after a loss. The open transaction went with
// the old connection. False, and in why the reason, when the server cannot
// be reached again.
bool Connection::reopenAfterLoss(DbError* why)
{
    disconnect();
    DbError reason;
    const SessionIdentity earlier = identity_;
    const bool reopened = connectNow(&reason);
    if (reopened)
        endEarlierSession(earlier);
    if (inTransaction_)
        markTransactionLost(reopened ? DbError() : reason);
    if (why)
        *why = reopened ? DbError() : reason;
    return reopened;
}

bool Connection::openNewSession(DbError* why)
{
    sessionKept_ = false;
    DbError reason;
    if (reopenAfterLoss(&reason))
        return true;
    if (why)
        *why = reason;
    return false;
}

// The rest of the open transaction fails with a lost connection, or with why
// when the server that answers again is not secure: the user is told that.
void Connection::markTransactionLost(const DbError& why)
{
    if (transactionBroken_)
        return;
    transactionBroken_ = true;
    brokenBy_ = why.kind == ErrorKind::NotSecure
                    ? why
                    : makeError(ErrorKind::ConnectionLost, CR_SERVER_LOST,
                                QStringLiteral("transaction lost with its connection"), {});
}

// A new connection with the open transaction started again on it; false
// (and the transaction lost, the reason in why) when either fails.
bool Connection::restartTransaction(DbError* why)
{
    disconnect();
    DbError reason;
    const SessionIdentity earlier = identity_;
    if (connectNow(&reason)) {
        endEarlierSession(earlier);
        const SqlStatus started = startTransactionOnce(transactionKind_);
        if (started.ok)
            return true;
        reason = started.error;
    }
    markTransactionLost(reason);
    if (why)
        *why = reason;
    return false;
}

// True when the reply to sql, once sql was sent, is the reply that says
// whether a change was stored: a COMMIT of a transaction in which a
// statement ran, or any write outside a transaction.
bool Connection::replyStoresChange(const QString& sql) const
{
    if (!inTransaction_)
        return !looksLikeRead(sql);
    return transactionKind_ == TransactionKind::ReadWrite && transactionStatementsRun_ > 0 &&
           sql.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
}

// True when the session can no longer carry a statement, found before
// anything of the next one is sent: the client library closed it after an
// error, or the server ended it since the last statement (a restart, a KILL,
// its idle timeout). Between statements the server sends nothing unasked
// but its farewell as it closes, so a socket with anything to read (that
// farewell, or the close itself) belongs to an ended session.
bool Connection::sessionEnded() const
{
    const my_socket fd = mysql_get_socket(mysql_);
    if (fd == MARIADB_INVALID_SOCKET)
        return true;
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&p, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

unsigned Connection::serverStatus() const
{
    unsigned status = 0;
    if (mysql_)
        mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status);
    return status;
}

// Only a SELECT opens a cursor: any other statement that returns rows (SHOW,
// EXPLAIN, CHECK TABLE) gets none, and asking for one would leave its rows
// unread on the connection.
bool Connection::readsInPieces(const QString& sql, Rows rows) const
{
    return rows == Rows::InPieces && inTransaction_ && transactionKind_ == TransactionKind::ReadWrite &&
           isSelect(sql);
}

bool Connection::transactionEndedOnServer() const
{
    return inTransaction_ && !committing_ && mysql_ && !(serverStatus() & SERVER_STATUS_IN_TRANS);
}

unsigned long Connection::threadId() const { return mysql_ ? mysql_thread_id(mysql_) : 0; }

SqlStatus Connection::exec(const QString& sql, const QVariantList& params)
{
    if (needsWriteCheck(sql))
        return runCheckedWrite(sql, params, nullptr);
    return run(sql, params, nullptr, false);
}

SqlStatus Connection::execRepeated(const QString& sql, const QVariantList& params)
{
    if (needsWriteCheck(sql))
        return runCheckedWrite(sql, params, nullptr, Preparation::Kept);
    return run(sql, params, nullptr, false, Rows::Whole, Preparation::Kept);
}

ResultSet Connection::query(const QString& sql, const QVariantList& params)
{
    return queryAs(sql, params, Rows::Whole);
}

ResultSet Connection::queryInPieces(const QString& sql, const QVariantList& params)
{
    return queryAs(sql, params, Rows::InPieces);
}

ResultSet Connection::queryAs(const QString& sql, const QVariantList& params, Rows rows)
{
    ResultSet result;
    SqlStatus status = needsWriteCheck(sql) ? runCheckedWrite(sql, params, &result)
                                            : run(sql, params, &result, looksLikeRead(sql), rows);
    if (!status.ok) {
        result = ResultSet();
        result.error_ = status.error;
    }
    return result;
}

SqlStatus Connection::run(const QString& sql, const QVariantList& params, ResultSet* result, bool retryRead, Rows rows,
                          Preparation preparation)
{
    return runGuarded(sql, retryRead,
                      [&](bool* sent) { return execOnce(sql, params, result, sent, rows, preparation); });
}

// A statement that sets a session variable changes no table, and a
// read-only snapshot needs no check: the server refuses its writes.
bool Connection::needsWriteCheck(const QString& sql) const
{
    return writeCheck_.isSet() && !looksLikeRead(sql) &&
           !sql.trimmed().startsWith(QLatin1String("set "), Qt::CaseInsensitive) &&
           !(inTransaction_ && transactionKind_ == TransactionKind::ReadOnlySnapshot);
}

SqlStatus Connection::runCheckedWrite(const QString& sql, const QVariantList& params, ResultSet* result,
                                      Preparation preparation)
{
    if (inTransaction_) {
        if (!writeCheckPassed_) {
            const SqlStatus checked = confirmWriteCheck(sql);
            if (!checked.ok)
                return checked;
        }
        return run(sql, params, result, false, Rows::Whole, preparation);
    }
    // The check and the write commit together, or neither stays.
    if (!beginTransaction()) {
        SqlStatus failed;
        failed.error = lastError_;
        return failed;
    }
    SqlStatus status = confirmWriteCheck(sql);
    if (status.ok)
        status = run(sql, params, result, false, Rows::Whole, preparation);
    if (!status.ok) {
        rollback();
        lastError_ = status.error;
        return status;
    }
    if (!commit()) {
        SqlStatus failed;
        failed.error = lastError_;
        return failed;
    }
    return status;
}

// Runs the write check in the open transaction. No row: the account may no
// longer write, and nothing of this transaction may be stored.
SqlStatus Connection::confirmWriteCheck(const QString& sql)
{
    ResultSet rows;
    SqlStatus status = run(writeCheck_.sql, writeCheck_.params, &rows, false);
    if (!status.ok)
        return status;
    if (rows.rowCount() == 0) {
        status.ok = false;
        status.error = makeError(ErrorKind::AccountRevoked, 0,
                                 QStringLiteral("the account may no longer write"), sql);
        transactionBroken_ = true;
        brokenBy_ = status.error;
        lastError_ = status.error;
        // The server's side of the transaction ends at once, with the locks
        // its reads took; the client's side fails until its commit or
        // rollback, which then send nothing more.
        if (mysql_)
            mysql_real_query(mysql_, "ROLLBACK", 8);
        qCDebug(lcDb).noquote() << "write refused by the account check:" << sql;
        return status;
    }
    writeCheckPassed_ = true;
    return status;
}

SqlStatus Connection::runGuarded(const QString& sql, bool retryOutsideTransaction,
                                 const std::function<SqlStatus(bool* sent)>& once)
{
    SqlStatus status;
    // Why the server could not be reached again after a loss.
    DbError reopenError;
    if (transactionBroken_) {
        status.error = brokenBy_;
        status.error.statement = sql;
    } else if (!mysql_ && !reopenAfterLoss(&reopenError)) {
        status.error = makeError(ErrorKind::NotConnected, 0, QStringLiteral("not connected"), sql);
    } else {
        bool sent = false;
        // A session found ended before anything of the statement went out
        // counts as lost with the statement known not to have been sent:
        // even a write then goes once over a new connection.
        const bool endedBeforeSending = sessionEnded();
        if (endedBeforeSending)
            status.error = makeError(ErrorKind::ConnectionLost, CR_SERVER_GONE_ERROR,
                                     QStringLiteral("the session had ended before the statement"), sql);
        else
            status = once(&sent);
        if (!status.ok && isConnectionLoss(status.error.code)) {
            if (sent && replyStoresChange(sql)) {
                // The server may have stored the change: it is neither run
                // again nor reported as not done.
                status.error.kind = ErrorKind::OutcomeUnknown;
                reopenAfterLoss(nullptr);
            } else if (inTransaction_ && transactionStatementsRun_ == 0) {
                // Nothing of the transaction ran: it starts again on a new
                // connection. A second loss ends it.
                if (restartTransaction(&reopenError))
                    status = once(&sent);
                if (!status.ok && isConnectionLoss(status.error.code)) {
                    disconnect();
                    markTransactionLost();
                }
            } else {
                const bool wasInTransaction = inTransaction_;
                const bool reopened = reopenAfterLoss(&reopenError);
                if (reopened && !wasInTransaction && (retryOutsideTransaction || endedBeforeSending)) {
                    sent = false;
                    status = once(&sent);
                    // Sent once more, a write whose reply is lost again may
                    // have been stored: it goes no further.
                    if (!status.ok && isConnectionLoss(status.error.code) && sent && replyStoresChange(sql)) {
                        status.error.kind = ErrorKind::OutcomeUnknown;
                        reopenAfterLoss(nullptr);
                    }
                }
            }
        }
    }
    // A server that answers again but not securely is what the user must
    // hear of, not the loss that came before.
    if (!status.ok && status.error.kind != ErrorKind::OutcomeUnknown && reopenError.kind == ErrorKind::NotSecure) {
        status.error = reopenError;
        status.error.statement = sql;
    }
    // The reply to a statement of the open transaction says that no
    // transaction is open any more: the server has ended it without a word
    // (a cluster that aborts a transaction in a conflict may end the
    // statement that ran meanwhile with no error). Its COMMIT would report
    // success for nothing, and what follows would run outside it: it fails
    // as a deadlock victim does, and runs again.
    if (status.ok && transactionEndedOnServer()) {
        status.ok = false;
        status.error = makeError(ErrorKind::Statement, ER_LOCK_DEADLOCK,
                                 QStringLiteral("the server had ended the transaction"), sql);
        // A cluster node tells the conflict with the next command: this
        // ROLLBACK takes it, so that the transaction can start again.
        mysql_real_query(mysql_, "ROLLBACK", 8);
    }
    if (status.ok && inTransaction_)
        ++transactionStatementsRun_;
    // The server has rolled a deadlock victim back: what follows must not
    // run outside the transaction, so the rest of it fails the same way.
    if (!status.ok && inTransaction_ && status.error.code == ER_LOCK_DEADLOCK) {
        transactionBroken_ = true;
        brokenBy_ = status.error;
    }
    if (!status.ok && (status.error.kind == ErrorKind::ConnectionLost || status.error.kind == ErrorKind::NotConnected ||
                       status.error.kind == ErrorKind::NotSecure)) {
        ++unreachableCount_;
        lastUnreachable_ = status.error;
    }
    lastError_ = status.error;
    if (!status.ok)
        qCDebug(lcDb).noquote() << "statement failed:" << loggedFailure(sql, status.error);
    return status;
}

int Connection::writeTransactionIdleBound() const
{
    const int idle = std::max(1, params_.idleTransactionSeconds);
    return idleBoundIsSessionWide_ ? std::max(idle, kIdleSessionSeconds) : idle;
}

// A write transaction is bounded; a read-only snapshot, which locks no row,
// is not: a large export over a slow link keeps it open while its rows are
// on their way, long after the server handed them to the network.
SqlStatus Connection::boundIdleTransactionsFor(TransactionKind kind)
{
    const int wanted = kind == TransactionKind::ReadOnlySnapshot ? 0 : writeTransactionIdleBound();
    if (wanted == idleBound_) {
        SqlStatus done;
        done.ok = true;
        return done;
    }
    // Without the bound on transactions, the session's own limit stands in
    // for it: back to the server's default for a snapshot.
    const QString sql = idleBoundIsSessionWide_
                            ? (wanted == 0 ? QStringLiteral("SET SESSION wait_timeout=DEFAULT")
                                           : QStringLiteral("SET SESSION wait_timeout=%1").arg(wanted))
                            : QStringLiteral("SET SESSION idle_transaction_timeout=%1").arg(wanted);
    const SqlStatus set = execOnce(sql, {}, nullptr);
    idleBound_ = set.ok ? wanted : -1;
    return set;
}

SqlStatus Connection::startTransactionOnce(TransactionKind kind)
{
    if (const SqlStatus bounded = boundIdleTransactionsFor(kind); !bounded.ok)
        return bounded;
    if (kind == TransactionKind::ReadOnlySnapshot) {
        const SqlStatus isolation =
            execOnce(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"), {}, nullptr);
        if (!isolation.ok)
            return isolation;
        return execOnce(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"), {}, nullptr);
    }
    return execOnce(QStringLiteral("START TRANSACTION"), {}, nullptr);
}

bool Connection::beginTransaction(TransactionKind kind)
{
    if (inTransaction_)
        return false;
    transactionBroken_ = false;
    // The start itself changes nothing: on a connection the server dropped
    // since the last statement it is opened again and the start retried.
    const SqlStatus s = runGuarded(QStringLiteral("START TRANSACTION"), true,
                                   [&](bool*) { return startTransactionOnce(kind); });
    inTransaction_ = s.ok;
    transactionKind_ = kind;
    transactionStatementsRun_ = 0;
    writeCheckPassed_ = false;
    return s.ok;
}

bool Connection::commit()
{
    if (!inTransaction_)
        return false;
    bool ok = false;
    if (!transactionBroken_) {
        committing_ = true;
        ok = run(QStringLiteral("COMMIT"), {}, nullptr, false).ok;
        committing_ = false;
    }
    if (!ok && mysql_)
        mysql_real_query(mysql_, "ROLLBACK", 8);
    inTransaction_ = false;
    transactionBroken_ = false;
    return ok;
}

void Connection::rollback()
{
    if (!inTransaction_)
        return;
    if (!transactionBroken_ && mysql_)
        mysql_real_query(mysql_, "ROLLBACK", 8);
    inTransaction_ = false;
    transactionBroken_ = false;
}

}  // namespace db
