#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;

// Access to the shared MariaDB/MySQL database. Every statement is sent as a
// server-side prepared statement with its values bound; texts travel as GBK.
namespace db {

struct ConnectionParams {
    QString host;
    unsigned port = 0;  // 0: the client library's default
    QString socket;     // a Unix socket instead of host and port
    QString user;
    QString password;
    QString database;
    int connectTimeoutSeconds = 5;
    // A statement whose answer (or sending) takes longer fails as a lost
    // connection, so a server that stops answering cannot hang the caller.
    int readTimeoutSeconds = 20;
    int writeTimeoutSeconds = 20;
    // The server ends a session whose open write transaction has waited
    // this long for the client's next statement, and with it the locks it
    // holds: a client whose network went silent mid-save must not block
    // every other school until the server's own idle limit of hours. The
    // program never waits on a person or a file transfer inside a
    // transaction, and a write transaction reads a result that grows with
    // the data a small piece at a time (queryInPieces), so a live client is
    // never that long silent however slow its link. A read-only snapshot
    // holds no row locks and has no such bound. (A server without this
    // bound gets the session's idle limit instead, kept above the
    // two-minute keep-alive.) A row lock is waited for three quarters of
    // the read timeout, so that a wait ends as the server's "lock wait
    // timeout", told as such, before the client gives the statement up as
    // a lost connection.
    int idleTransactionSeconds = 30;
    // CA certificates that sign the server's certificate (PEM); empty: the
    // system's. Used for every server that is not on this machine.
    QString tlsCaFile;
    // For the set-up tool run on the server's own machine: a local server
    // reached over TCP is reached over TLS when it offers it (one that
    // requires secure transport refuses anything else), its certificate
    // checked against tlsCaFile when one is given, but not for the name: it
    // holds the name the schools use, not the loopback address. A server
    // without TLS is reached in plain text, as every local server is.
    bool tlsWhenOfferedLocally = false;
};

// True for the local server: a socket, or "localhost", 127.0.0.1 or ::1.
// Every other server is reached over TLS with its certificate verified.
bool isLocalServer(const ConnectionParams& params);

enum class ErrorKind {
    None,
    NotConnected,    // no connection (connecting failed, or the server went away)
    NotSecure,       // a remote server without TLS or whose certificate does not verify
    NotGbk,          // a text GBK cannot hold; nothing was sent
    ConnectionLost,  // the server dropped the connection during the statement
    Statement,       // the server refused the statement
    // The connection was lost after the server had been sent the statement
    // that stores a change (a COMMIT, or a write outside a transaction) and
    // before its reply came: the change may well have been stored. Never
    // retried.
    OutcomeUnknown,
    // The connection's write check (WriteCheck) found that the account which
    // writes may no longer do so: nothing was written.
    AccountRevoked,
};

struct DbError {
    ErrorKind kind = ErrorKind::None;
    unsigned code = 0;       // server or client error number
    QString message;         // server's text (never holds bound values)
    QString statement;       // the statement text, without values
    QString offendingText;   // for NotGbk: the character GBK cannot hold

    bool isSet() const { return kind != ErrorKind::None; }
    // The server refused a text longer than its column (ER_DATA_TOO_LONG).
    bool isTextTooLong() const { return kind == ErrorKind::Statement && code == 1406; }
    // The server chose the transaction as a deadlock victim
    // (ER_LOCK_DEADLOCK); a cluster reports a conflicting commit so too.
    bool isDeadlock() const { return kind == ErrorKind::Statement && code == 1213; }
    // Another session held the rows the statement had to lock: a deadlock,
    // or its lock wait timed out (ER_LOCK_WAIT_TIMEOUT). Nothing of it was
    // stored.
    bool isRowBusy() const { return isDeadlock() || (kind == ErrorKind::Statement && code == 1205); }
    // The server refused a login for its account and password
    // (ER_ACCESS_DENIED_ERROR, ER_ACCESS_DENIED_NO_PASSWORD_ERROR) or for
    // the database it was to open (ER_DBACCESS_DENIED_ERROR,
    // ER_BAD_DB_ERROR); not one it could not take just then (too many
    // connections) or that never reached it.
    bool isLoginRefused() const
    {
        return kind == ErrorKind::NotConnected && (code == 1045 || code == 1698 || code == 1044 || code == 1049);
    }
    // A message for the user where no fixed text of the page fits better.
    QString userMessage() const;
};

// Outcome of a statement that returns no rows. With CLIENT_FOUND_ROWS an
// UPDATE counts the rows it matched, changed or not.
struct SqlStatus {
    bool ok = false;
    qint64 rows = 0;
    quint64 insertId = 0;
    DbError error;
    explicit operator bool() const { return ok; }
};

// The complete result of one query, held on the client. Fields are read by
// the name the server gives the column (its name, its alias or the exact text
// of an unaliased expression). NULL, a result without rows, a row past the
// last and a failed query all read as the empty value: "", 0, 0.0, invalid.
class ResultSet {
public:
    ResultSet() = default;

    bool isValid() const { return data_ != nullptr; }  // false: the query failed
    int rowCount() const;
    void seekRow(int index) { current_ = index; }
    void nextRow() { ++current_; }
    int currentRow() const { return current_; }
    bool atEnd() const { return current_ >= rowCount(); }

    QStringList columnNames() const;
    bool hasColumn(const QString& column) const { return columnIndex(column) >= 0; }
    bool isNull(const QString& column) const;

    QString readText(const QString& column) const;
    QString readField(const QString& column) const { return readText(column); }
    qint64 readInt(const QString& column) const;
    double readReal(const QString& column) const;
    QDateTime readDateTime(const QString& column) const;

    // By position, for callers that walk every column.
    QString readText(int columnIndex) const;
    int columnCount() const;

    const DbError& error() const { return error_; }

private:
    friend class Connection;
    // Every cell's bytes in one buffer, row after row: a result of a hundred
    // thousand rows costs its bytes and one offset a cell, not an array a cell.
    struct Data {
        QStringList names;
        QByteArray bytes;
        std::vector<quint64> ends;  // where each cell's bytes end; kNullCell marks NULL

        static constexpr quint64 kNullCell = quint64(1) << 63;
        Data() = default;
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        ~Data();
        int rowCount() const;
        void appendCell(const char* text, qsizetype length);
        void appendNull() { ends.push_back(static_cast<quint64>(bytes.size()) | kNullCell); }
    };
    int columnIndex(const QString& column) const;
    // The cell's bytes; nothing for NULL or a cell that is not there.
    std::optional<QByteArrayView> cell(int column) const;

    std::shared_ptr<const Data> data_;
    int current_ = 0;
    DbError error_;
};

// What a connection confirms before it writes for a logged-in account: a
// query that returns a row while the account may still write, one indexed
// read that locks what it reads (LOCK IN SHARE MODE), so that a change to
// the account waits for the write's commit or is seen by it.
struct WriteCheck {
    QString sql;
    QVariantList params;
    bool isSet() const { return !sql.isEmpty(); }
};

// How a transaction starts: for writes, or as one read-only snapshot that
// every read inside it sees, whatever other connections commit meanwhile.
enum class TransactionKind { ReadWrite, ReadOnlySnapshot };

class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // None (and the reason in error) when the server cannot be reached, or
    // the session cannot be given the sql_mode every statement relies on.
    static std::unique_ptr<Connection> open(const ConnectionParams& params, DbError* error = nullptr);

    // A statement that returns no rows. A write goes to the server at most
    // once: it is never retried once anything of it may have reached the
    // server, except as the first statement of a transaction (below). A
    // session found ended before the write went out (the server restarted,
    // or killed it, since the last statement) is opened again and the write
    // sent over the new one. A write outside a transaction whose reply is
    // lost once it was sent fails as OutcomeUnknown, as does a COMMIT (see
    // commit()); with a write check, that write runs in a transaction of its
    // own (see setWriteCheck()).
    SqlStatus exec(const QString& sql, const QVariantList& params = {});
    // As exec(), for a write that the caller runs again and again with other
    // values (the full pieces of a write of many records): its preparation
    // is kept while the statements sent this way have the same text, so
    // that each later run costs one round trip, and the server describes
    // its values once. A failure or a new connection drops it.
    SqlStatus execRepeated(const QString& sql, const QVariantList& params);
    // A query. When the server had dropped the connection, it is opened again
    // and the query is retried once (not inside a transaction).
    //
    // Inside a transaction, a statement that finds the connection lost
    // before any statement of the transaction has run (a server restarted
    // since the last use, a session it killed) is run once more on a new
    // connection in a transaction started again there: nothing of the first
    // one can have stayed, as the server rolls back an open transaction
    // whose connection goes. Once a statement of the transaction has run, a
    // lost connection fails the rest of it and nothing is retried.
    ResultSet query(const QString& sql, const QVariantList& params = {});
    // A SELECT whose result grows with the competition or the association
    // (every record of an item, the entry numbers of a whole category), as
    // query() otherwise. Inside a write transaction its rows come through a
    // cursor, a piece of at most about 64 KB at a time, each sized by the
    // widest row the result's columns can hold: the server counts a
    // client's silence from the moment it has handed its answer to the
    // network, and a whole large result still on its way over a slow link
    // would count as silence. Each piece costs a round trip and the cursor
    // a temporary table on the server, so a read whose result is small by
    // its nature (by key, a count, one form's rows) uses query(). Anywhere
    // else, and for any other statement, the result comes whole.
    ResultSet queryInPieces(const QString& sql, const QVariantList& params = {});

    // From now on every write (a statement other than a read) first runs
    // check, once per transaction: inside a read-write transaction before
    // its first write; a write outside a transaction runs in a transaction
    // of its own that holds the check, the write and the COMMIT, so that only
    // that COMMIT's lost reply leaves the outcome unknown. When the check
    // returns no row the write is not sent and fails as AccountRevoked, and
    // so does the rest of its transaction. An empty check checks nothing.
    void setWriteCheck(const WriteCheck& check) { writeCheck_ = check; }
    const WriteCheck& writeCheck() const { return writeCheck_; }

    const DbError& lastError() const { return lastError_; }
    bool isConnected() const { return mysql_ != nullptr; }
    // While kept, a session that is lost is not opened again: every later
    // statement fails as not connected. For what the server holds for the
    // session alone (the set-up tool's named lock), which a new session
    // would run without.
    void keepSession(bool keep) { sessionKept_ = keep; }
    // Once a kept session was lost: opens a new one (not kept), ending the
    // lost one first where the server still lists it as this client's own
    // (see endEarlierSession), so that what it held goes. False (with why)
    // when the server cannot be reached.
    bool openNewSession(DbError* why);
    // How many statements have failed because the server could not be
    // reached (the connection lost and not opened again, or not secure), and
    // the last such error: a caller that reads through a store, which keeps
    // only the rows, tells by these a list it could not read from an empty one.
    quint64 unreachableCount() const { return unreachableCount_; }
    const DbError& lastUnreachableError() const { return lastUnreachable_; }
    // The server's id of this session, for tests that kill it.
    unsigned long threadId() const;

    // From another thread (a job cancelled, the window closing): breaks off
    // what the connection is doing. A statement waiting for the server fails
    // at once as a lost connection, whatever the network does, and the
    // connection is never opened again; every later statement fails too.
    void interrupt();
    bool isInterrupted() const { return interrupted_.load(); }

    bool beginTransaction(TransactionKind kind = TransactionKind::ReadWrite);
    // False when the transaction did not commit; lastError() then tells why.
    // A COMMIT whose reply is lost once it was sent fails as OutcomeUnknown
    // (when a statement of the transaction had run): the server may have
    // committed, so it is neither retried nor taken as rolled back.
    bool commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

private:
    // Which session of which running server this is, so that a connection
    // opened again after a loss can end its own earlier session, and only
    // that one: session ids start again from the bottom on a restarted
    // server and overlap between the nodes of a cluster, and every school
    // logs in with the same account. What no other client's session can
    // share is the client's own address and port as the server saw them.
    struct SessionIdentity {
        unsigned long threadId = 0;
        QString server;          // the server's host name and port
        qint64 startedAt = 0;    // when the server started, in seconds since 1970
        QString account;         // the account as the server's process list shows it
        QString clientAddress;   // the client's address and port, as the process list shows them
        // Known only over TCP: over a socket every session shows the same
        // host, and there a link cannot go silent anyway.
        bool isKnown() const;
        bool sameServerAs(const SessionIdentity& other) const;
    };

    explicit Connection(const ConnectionParams& params);
    bool connectNow(DbError* error);
    bool setUpSession(st_mysql* m, DbError* error);
    SessionIdentity readIdentity(st_mysql* m) const;
    void endEarlierSession(const SessionIdentity& earlier);
    void disconnect();
    bool reopenAfterLoss(DbError* why);
    void markTransactionLost(const DbError& why = {});
    bool restartTransaction(DbError* why);
    bool replyStoresChange(const QString& sql) const;
    bool sessionEnded() const;
    SqlStatus startTransactionOnce(TransactionKind kind);
    // Sets the session's bound on an idle open transaction for the kind of
    // transaction that starts next, where it is not set so already.
    SqlStatus boundIdleTransactionsFor(TransactionKind kind);
    // That bound for a write transaction: on a server without it, the
    // session's idle limit, kept above the keep-alive.
    int writeTransactionIdleBound() const;
    // The status flags of the server's last reply.
    unsigned serverStatus() const;
    // How a statement's rows are asked for: whole, or in pieces, which only
    // a SELECT in a write transaction gets (readsInPieces).
    enum class Rows { Whole, InPieces };
    // Whether a statement's preparation is closed after it ran, or kept
    // for the next statement of the same text sent so (execRepeated).
    enum class Preparation { Once, Kept };
    bool readsInPieces(const QString& sql, Rows rows) const;
    bool transactionEndedOnServer() const;
    ResultSet queryAs(const QString& sql, const QVariantList& params, Rows rows);
    // sent: set once the statement itself has gone to the server (after its
    // prepare), so that a loss from then on may have left it done.
    SqlStatus execOnce(const QString& sql, const QVariantList& params, ResultSet* result, bool* sent = nullptr,
                       Rows rows = Rows::Whole, Preparation preparation = Preparation::Once);
    SqlStatus execText(const QByteArray& sqlBytes, const QString& sql, ResultSet* result, bool* sent);
    SqlStatus run(const QString& sql, const QVariantList& params, ResultSet* result, bool retryRead,
                  Rows rows = Rows::Whole, Preparation preparation = Preparation::Once);
    bool needsWriteCheck(const QString& sql) const;
    SqlStatus runCheckedWrite(const QString& sql, const QVariantList& params, ResultSet* result,
                              Preparation preparation = Preparation::Once);
    void dropKeptStatement();
    SqlStatus confirmWriteCheck(const QString& sql);
    SqlStatus runGuarded(const QString& sql, bool retryOutsideTransaction,
                         const std::function<SqlStatus(bool* sent)>& once);

    ConnectionParams params_;
    st_mysql* mysql_ = nullptr;
    // The preparation kept for execRepeated, and the text it was made of.
    st_mysql_stmt* kept_ = nullptr;
    QByteArray keptText_;
    DbError lastError_;
    bool inTransaction_ = false;
    bool sessionKept_ = false;
    bool transactionBroken_ = false;
    bool committing_ = false;  // the open transaction's own COMMIT is running
    DbError brokenBy_;  // why the open transaction can no longer commit
    TransactionKind transactionKind_ = TransactionKind::ReadWrite;
    int transactionStatementsRun_ = 0;  // statements of the open transaction that succeeded
    WriteCheck writeCheck_;
    bool writeCheckPassed_ = false;  // the check passed in the open transaction
    quint64 unreachableCount_ = 0;
    DbError lastUnreachable_;
    SessionIdentity identity_;
    // The session's bound on an idle open transaction as set now: -1 when
    // unknown, 0 for none. On a server without that bound it is the
    // session's idle limit (idleBoundIsSessionWide_).
    int idleBound_ = -1;
    bool idleBoundIsSessionWide_ = false;
    // interrupt() reaches the socket from another thread: mysql_ is set and
    // cleared under this lock (its own thread reads it without).
    std::mutex socketLock_;
    std::atomic<bool> interrupted_{false};
};

using ConnectionPtr = std::unique_ptr<Connection>;

// The operations under the names the pages use. Each accepts "no connection"
// (nullptr) and then fails the way a refused statement does.
ConnectionPtr connectDatabase(const ConnectionParams& params, DbError* error = nullptr);
void closeDatabase(ConnectionPtr& connection);
SqlStatus runSql(Connection* connection, const QString& sql, const QVariantList& params = {});
SqlStatus runSqlRepeated(Connection* connection, const QString& sql, const QVariantList& params);
ResultSet runQuery(Connection* connection, const QString& sql, const QVariantList& params = {});

// Commits on commit(), rolls back when it goes out of scope otherwise.
class Transaction {
public:
    explicit Transaction(Connection* connection, TransactionKind kind = TransactionKind::ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return active_; }
    bool commit();

private:
    Connection* connection_;
    bool active_ = false;
};

// Outcome of runInTransaction.
struct TransactionResult {
    bool committed = false;
    int attempts = 0;  // how many times the work ran
    DbError error;     // the failing statement's error; kind None when the work gave up by itself
    explicit operator bool() const { return committed; }
};

// Runs work inside one transaction and commits when it returns true; when it
// returns false everything is rolled back. A transaction the server chose as
// a deadlock victim (1213), in a statement or in the commit, is rolled back
// and the work runs again from the start, up to maxAttempts times in all, so
// work must read what it needs inside the transaction. One whose lock wait
// timed out (1205) has waited long already: it runs once more only. A
// commit whose outcome is unknown (OutcomeUnknown) is never run again.
// Every operation of several writes goes through here.
TransactionResult runInTransaction(Connection* connection, const std::function<bool()>& work,
                                   int maxAttempts = 4);
// True for the errors runInTransaction retries: DbError::isRowBusy().
bool isRetryableTransactionError(const DbError& error);
// True when the statement failed because the connection is gone or the
// server could not be reached (its outcome unknown included): a loop of
// single writes over records stops there instead of waiting through the
// reconnect timeouts once for every record left.
bool isConnectionLost(const DbError& error);
// True when no later write of this session can succeed either: the server
// could not be reached (as above), or the logged-in account may no longer
// write. A loop of single writes over records ends at the first of these.
bool endsEveryWrite(const DbError& error);

// A user's text made safe as a LIKE pattern that finds it anywhere: "%", "_"
// and "\" match themselves. Bind the result; never splice it.
QString likeContaining(const QString& text);
QString escapeLike(const QString& text);

}  // namespace db
