#include "db/Database.h"

#include "db/GbkText.h"

#include <QLoggingCategory>
#include <mysql.h>
#include <errmsg.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcDb, "tarvix.db", QtWarningMsg)

namespace db {

namespace {

constexpr const char* kSessionSqlMode =
    "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'";

void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

bool isConnectionLoss(unsigned code)
{
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    // Over TLS, a server that was killed or restarted, or that stopped
    // answering until the read timeout, fails the statement in the TLS layer.
    // (When connecting, the same code means a server that is not secure.)
    case CR_SSL_CONNECTION_ERROR:
    case 1927:  // ER_CONNECTION_KILLED
    case ER_SERVER_SHUTDOWN:
    case 4031:  // idle timeout
        return true;
    default:
        return false;
    }
}

bool looksLikeRead(const QString& sql)
{
    const QString head = sql.trimmed().left(8).toLower();
    return head.startsWith(QLatin1String("select")) || head.startsWith(QLatin1String("show")) ||
           head.startsWith(QLatin1String("set names"));
}

DbError makeError(ErrorKind kind, unsigned code, const QString& message, const QString& sql)
{
    DbError e;
    e.kind = kind;
    e.code = code;
    e.message = message;
    e.statement = sql;
    return e;
}

DbError notGbkError(const QString& text, const QString& sql)
{
    DbError e = makeError(ErrorKind::NotGbk, 0, QStringLiteral("text not representable in GBK"), sql);
    e.offendingText = firstNonGbkCharacter(text);
    return e;
}

// Storage that keeps bound values alive until the statement has run.
struct BoundParams {
    std::vector<MYSQL_BIND> binds;
    std::vector<QByteArray> texts;
    std::vector<long long> ints;
    std::vector<double> reals;
    std::vector<MYSQL_TIME> times;
    std::vector<unsigned long> lengths;
    std::vector<char> nulls;

    explicit BoundParams(size_t n)
    {
        binds.resize(n);
        texts.resize(n);
        ints.resize(n);
        reals.resize(n);
        times.resize(n);
        lengths.resize(n);
        nulls.resize(n);
        std::memset(binds.data(), 0, sizeof(MYSQL_BIND) * n);
        std::memset(times.data(), 0, sizeof(MYSQL_TIME) * n);
    }
};

// Fills one bind; false when a text cannot be held by GBK.
bool bindValue(BoundParams& p, size_t i, const QVariant& value, QString* badText)
{
    MYSQL_BIND& b = p.binds[i];
    if (value.isNull() || !value.isValid()) {
        b.buffer_type = MYSQL_TYPE_NULL;
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        p.ints[i] = value.toLongLong();
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &p.ints[i];
        return true;
    case QMetaType::ULongLong:
        p.ints[i] = static_cast<long long>(value.toULongLong());
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.is_unsigned = 1;
        b.buffer = &p.ints[i];
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        p.reals[i] = value.toDouble();
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &p.reals[i];
        return true;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = value.typeId() == QMetaType::QDate
                                 ? QDateTime(value.toDate(), QTime(0, 0))
                                 : value.toDateTime();
        if (!dt.isValid()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            return true;
        }
        MYSQL_TIME& t = p.times[i];
        t.year = dt.date().year();
        t.month = dt.date().month();
        t.day = dt.date().day();
        t.hour = dt.time().hour();
        t.minute = dt.time().minute();
        t.second = dt.time().second();
        t.time_type = value.typeId() == QMetaType::QDate ? MYSQL_TIMESTAMP_DATE : MYSQL_TIMESTAMP_DATETIME;
        b.buffer_type = value.typeId() == QMetaType::QDate ? MYSQL_TYPE_DATE : MYSQL_TYPE_DATETIME;
        b.buffer = &t;
        return true;
    }
    default: {
        const QString text = value.toString();
        auto bytes = toGbk(text);
        if (!bytes) {
            *badText = text;
            return false;
        }
        p.texts[i] = *bytes;
        p.lengths[i] = static_cast<unsigned long>(p.texts[i].size());
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = p.texts[i].data();
        b.buffer_length = p.lengths[i];
        b.length = &p.lengths[i];
        return true;
    }
    }
}

struct StmtCloser {
    void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
using StmtPtr = std::unique_ptr<MYSQL_STMT, StmtCloser>;

}  // namespace

// ---------------------------------------------------------------- Connection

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
    const QByteArray caFile = params_.tlsCaFile.toLocal8Bit();
    if (secure) {
        my_bool yes = 1;
        mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &yes);
        mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
        if (!caFile.isEmpty())
            mysql_options(m, MYSQL_OPT_SSL_CA, caFile.constData());
    }
    const QByteArray host = params_.host.toUtf8();
    const QByteArray user = params_.user.toUtf8();
    const QByteArray password = params_.password.toUtf8();
    const QByteArray database = params_.database.toUtf8();
    const QByteArray socket = params_.socket.toUtf8();
    if (!mysql_real_connect(m, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(), database.isEmpty() ? nullptr : database.constData(),
                            params_.port, socket.isEmpty() ? nullptr : socket.constData(),
                            CLIENT_FOUND_ROWS)) {
        const unsigned code = mysql_errno(m);
        DbError e = makeError(secure && code == CR_SSL_CONNECTION_ERROR ? ErrorKind::NotSecure
                                                                        : ErrorKind::NotConnected,
                              code, QString::fromUtf8(mysql_error(m)), {});
        qCDebug(lcDb) << "connect failed:" << e.code << e.message;
        mysql_close(m);
        if (error)
            *error = e;
        lastError_ = e;
        return false;
    }
    if (mysql_real_query(m, kSessionSqlMode, std::strlen(kSessionSqlMode)) != 0)
        qCDebug(lcDb) << "sql_mode not set:" << mysql_error(m);
    mysql_ = m;
    return true;
}

void Connection::disconnect()
{
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

bool Connection::reopenAfterLoss()
{
    disconnect();
    if (inTransaction_)
        markTransactionLost();
    return connectNow(nullptr);
}

void Connection::markTransactionLost()
{
    if (transactionBroken_)
        return;
    transactionBroken_ = true;
    brokenBy_ = makeError(ErrorKind::ConnectionLost, CR_SERVER_LOST,
                          QStringLiteral("transaction lost with its connection"), {});
}

// A new connection with the open transaction started again on it; false
// (and the transaction lost) when either fails.
bool Connection::restartTransaction()
{
    disconnect();
    if (connectNow(nullptr) && startTransactionOnce(transactionKind_).ok)
        return true;
    markTransactionLost();
    return false;
}

unsigned long Connection::threadId() const { return mysql_ ? mysql_thread_id(mysql_) : 0; }

SqlStatus Connection::exec(const QString& sql, const QVariantList& params)
{
    return run(sql, params, nullptr, false);
}

ResultSet Connection::query(const QString& sql, const QVariantList& params)
{
    ResultSet result;
    SqlStatus status = run(sql, params, &result, looksLikeRead(sql));
    if (!status.ok) {
        result = ResultSet();
        result.error_ = status.error;
    }
    return result;
}

SqlStatus Connection::run(const QString& sql, const QVariantList& params, ResultSet* result, bool retryRead)
{
    return runGuarded(sql, retryRead, [&] { return execOnce(sql, params, result); });
}

SqlStatus Connection::runGuarded(const QString& sql, bool retryOutsideTransaction,
                                 const std::function<SqlStatus()>& once)
{
    SqlStatus status;
    if (transactionBroken_) {
        status.error = brokenBy_;
        status.error.statement = sql;
    } else if (!mysql_ && !reopenAfterLoss()) {
        status.error = makeError(ErrorKind::NotConnected, 0, QStringLiteral("not connected"), sql);
    } else {
        status = once();
        if (!status.ok && isConnectionLoss(status.error.code)) {
            if (inTransaction_ && transactionStatementsRun_ == 0) {
                // Nothing of the transaction ran: it starts again on a new
                // connection. A second loss ends it.
                if (restartTransaction())
                    status = once();
                if (!status.ok && isConnectionLoss(status.error.code)) {
                    disconnect();
                    markTransactionLost();
                }
            } else {
                const bool wasInTransaction = inTransaction_;
                const bool reopened = reopenAfterLoss();
                if (reopened && retryOutsideTransaction && !wasInTransaction)
                    status = once();
            }
        }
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
        qCDebug(lcDb) << "statement failed:" << status.error.code << status.error.message << "in" << sql;
    return status;
}

SqlStatus Connection::execOnce(const QString& sql, const QVariantList& params, ResultSet* result)
{
    SqlStatus status;
    auto sqlBytes = toGbk(sql);
    if (!sqlBytes) {
        status.error = notGbkError(sql, sql);
        return status;
    }

    BoundParams bound(static_cast<size_t>(params.size()));
    for (qsizetype i = 0; i < params.size(); ++i) {
        QString bad;
        if (!bindValue(bound, static_cast<size_t>(i), params.at(i), &bad)) {
            status.error = notGbkError(bad, sql);
            return status;
        }
    }

    auto stmtError = [&](MYSQL_STMT* s) {
        unsigned code = mysql_stmt_errno(s);
        return makeError(isConnectionLoss(code) ? ErrorKind::ConnectionLost : ErrorKind::Statement, code,
                         fromGbk(QByteArray(mysql_stmt_error(s))), sql);
    };

    StmtPtr stmt(mysql_stmt_init(mysql_));
    if (!stmt) {
        status.error = makeError(ErrorKind::ConnectionLost, mysql_errno(mysql_),
                                 QString::fromUtf8(mysql_error(mysql_)), sql);
        return status;
    }
    if (mysql_stmt_prepare(stmt.get(), sqlBytes->constData(), static_cast<unsigned long>(sqlBytes->size())) != 0) {
        if (mysql_stmt_errno(stmt.get()) == ER_UNSUPPORTED_PS && params.isEmpty())
            return execText(*sqlBytes, sql, result);
        status.error = stmtError(stmt.get());
        return status;
    }
    if (mysql_stmt_param_count(stmt.get()) != static_cast<unsigned long>(params.size())) {
        status.error = makeError(ErrorKind::Statement, ER_WRONG_ARGUMENTS,
                                 QStringLiteral("%1 placeholders, %2 values")
                                     .arg(mysql_stmt_param_count(stmt.get()))
                                     .arg(params.size()),
                                 sql);
        return status;
    }
    if (!params.isEmpty() && mysql_stmt_bind_param(stmt.get(), bound.binds.data()) != 0) {
        status.error = stmtError(stmt.get());
        return status;
    }
    my_bool updateMax = 1;
    mysql_stmt_attr_set(stmt.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &updateMax);
    if (mysql_stmt_execute(stmt.get()) != 0) {
        status.error = stmtError(stmt.get());
        return status;
    }

    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt.get());
    if (!meta) {
        status.ok = true;
        status.rows = static_cast<qint64>(mysql_stmt_affected_rows(stmt.get()));
        status.insertId = mysql_stmt_insert_id(stmt.get());
        if (result) {
            auto data = std::make_shared<ResultSet::Data>();
            result->data_ = data;
            result->current_ = 0;
        }
        return status;
    }
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> metaGuard(meta, mysql_free_result);

    if (mysql_stmt_store_result(stmt.get()) != 0) {
        status.error = stmtError(stmt.get());
        return status;
    }
    const unsigned columns = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);

    auto data = std::make_shared<ResultSet::Data>();
    std::vector<QByteArray> buffers(columns);
    std::vector<unsigned long> lengths(columns);
    std::vector<my_bool> nulls(columns), errors(columns);
    std::vector<MYSQL_BIND> binds(columns);
    std::memset(binds.data(), 0, sizeof(MYSQL_BIND) * columns);
    for (unsigned c = 0; c < columns; ++c) {
        data->names << fromGbk(QByteArray(fields[c].name, static_cast<int>(fields[c].name_length)));
        const unsigned long size = std::max<unsigned long>(fields[c].max_length, 64) + 1;
        buffers[c].resize(static_cast<qsizetype>(size));
        binds[c].buffer_type = MYSQL_TYPE_STRING;
        binds[c].buffer = buffers[c].data();
        binds[c].buffer_length = size;
        binds[c].length = &lengths[c];
        binds[c].is_null = &nulls[c];
        binds[c].error = &errors[c];
    }
    if (columns > 0 && mysql_stmt_bind_result(stmt.get(), binds.data()) != 0) {
        status.error = stmtError(stmt.get());
        return status;
    }
    data->ends.reserve(static_cast<size_t>(mysql_stmt_num_rows(stmt.get())) * columns);
    for (;;) {
        int rc = mysql_stmt_fetch(stmt.get());
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1) {
            status.error = stmtError(stmt.get());
            return status;
        }
        for (unsigned c = 0; c < columns; ++c) {
            if (nulls[c]) {
                data->appendNull();
                continue;
            }
            if (rc == MYSQL_DATA_TRUNCATED && lengths[c] > binds[c].buffer_length) {
                QByteArray whole(static_cast<qsizetype>(lengths[c]), '\0');
                MYSQL_BIND one;
                std::memset(&one, 0, sizeof one);
                unsigned long len = 0;
                one.buffer_type = MYSQL_TYPE_STRING;
                one.buffer = whole.data();
                one.buffer_length = lengths[c];
                one.length = &len;
                mysql_stmt_fetch_column(stmt.get(), &one, c, 0);
                data->appendCell(whole.constData(), std::min(static_cast<qsizetype>(len), whole.size()));
            } else {
                data->appendCell(buffers[c].constData(), static_cast<qsizetype>(lengths[c]));
            }
        }
    }
    status.ok = true;
    status.rows = data->rowCount();
    if (result) {
        result->data_ = data;
        result->current_ = 0;
    }
    return status;
}

// Statements the server will not prepare (they carry no values) run as text.
SqlStatus Connection::execText(const QByteArray& sqlBytes, const QString& sql, ResultSet* result)
{
    SqlStatus status;
    if (mysql_real_query(mysql_, sqlBytes.constData(), static_cast<unsigned long>(sqlBytes.size())) != 0) {
        unsigned code = mysql_errno(mysql_);
        status.error = makeError(isConnectionLoss(code) ? ErrorKind::ConnectionLost : ErrorKind::Statement,
                                 code, fromGbk(QByteArray(mysql_error(mysql_))), sql);
        return status;
    }
    auto data = std::make_shared<ResultSet::Data>();
    if (MYSQL_RES* res = mysql_store_result(mysql_)) {
        const unsigned columns = mysql_num_fields(res);
        MYSQL_FIELD* fields = mysql_fetch_fields(res);
        for (unsigned c = 0; c < columns; ++c)
            data->names << fromGbk(QByteArray(fields[c].name, static_cast<int>(fields[c].name_length)));
        data->ends.reserve(static_cast<size_t>(mysql_num_rows(res)) * columns);
        while (MYSQL_ROW r = mysql_fetch_row(res)) {
            unsigned long* lengths = mysql_fetch_lengths(res);
            for (unsigned c = 0; c < columns; ++c) {
                if (r[c])
                    data->appendCell(r[c], static_cast<qsizetype>(lengths[c]));
                else
                    data->appendNull();
            }
        }
        mysql_free_result(res);
        status.rows = data->rowCount();
    } else {
        status.rows = static_cast<qint64>(mysql_affected_rows(mysql_));
        status.insertId = mysql_insert_id(mysql_);
    }
    status.ok = true;
    if (result) {
        result->data_ = data;
        result->current_ = 0;
    }
    return status;
}

SqlStatus Connection::startTransactionOnce(TransactionKind kind)
{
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
                                   [&] { return startTransactionOnce(kind); });
    inTransaction_ = s.ok;
    transactionKind_ = kind;
    transactionStatementsRun_ = 0;
    return s.ok;
}

bool Connection::commit()
{
    if (!inTransaction_)
        return false;
    bool ok = false;
    if (!transactionBroken_)
        ok = run(QStringLiteral("COMMIT"), {}, nullptr, false).ok;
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

// ---------------------------------------------------------------- free operations

bool isLocalServer(const ConnectionParams& params)
{
    if (!params.socket.isEmpty())
        return true;
    const QString host = params.host.trimmed().toLower();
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

ResultSet runQuery(Connection* connection, const QString& sql, const QVariantList& params)
{
    if (!connection) {
        ResultSet none;
        return none;
    }
    return connection->query(sql, params);
}

Transaction::Transaction(Connection* connection, TransactionKind kind) : connection_(connection)
{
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
    active_ = false;
    return connection_->commit();
}

bool isRetryableTransactionError(const DbError& error)
{
    return error.kind == ErrorKind::Statement &&
           (error.code == ER_LOCK_DEADLOCK || error.code == ER_LOCK_WAIT_TIMEOUT);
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
    for (int attempt = 1; attempt <= std::max(1, maxAttempts); ++attempt) {
        result.attempts = attempt;
        result.error = DbError();
        Transaction transaction(connection);
        if (!transaction.isActive()) {
            result.error = connection->lastError();
            if (!result.error.isSet())
                result.error = makeError(ErrorKind::Statement, 0,
                                         QStringLiteral("a transaction is already open"),
                                         QStringLiteral("START TRANSACTION"));
            return result;
        }
        const bool done = work();
        if (done && transaction.commit()) {
            result.committed = true;
            return result;
        }
        // The work's own refusal leaves no error behind its last statement.
        result.error = connection->lastError();
        if (!isRetryableTransactionError(result.error))
            return result;
        qCDebug(lcDb) << "transaction retried after" << result.error.code;
    }
    return result;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContaining(const QString& text)
{
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

}  // namespace db
