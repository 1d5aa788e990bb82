#include "db/BoundValue.h"
#include "db/ConnectionErrors.h"
#include "db/GbkText.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <utility>

// One statement sent as a server-side prepared statement with its values
// bound, and its rows read into a ResultSet.
namespace db {

using detail::isConnectionLoss;
using detail::makeError;
using detail::notGbkError;

namespace {

// Storage that keeps bound values alive until the statement has run.
struct BoundParams {
    std::vector<MYSQL_BIND> binds;
    std::vector<QByteArray> texts;
    std::vector<long long> ints;
    std::vector<double> reals;
    std::vector<MYSQL_TIME> times;
    std::vector<unsigned long> lengths;
    std::vector<char> nulls;

    // resize() value-initialises: every bind and time starts zeroed.
    explicit BoundParams(size_t n)
    {
        binds.resize(n);
        texts.resize(n);
        ints.resize(n);
        reals.resize(n);
        times.resize(n);
        lengths.resize(n);
        nulls.resize(n);
    }
};

enum class Bind { Done, NotGbk, NoDate };

// A date or date-time by the fields it holds (year, month, day and, for a
// date-time, its time of day): no time zone takes part, so a day whose local
// midnight does not exist is still bound as that day.
void bindTime(BoundParams& p, size_t i, const QDate& date, const QTime* time)
{
    MYSQL_TIME& t = p.times[i];
    t.year = static_cast<unsigned>(date.year());
    t.month = static_cast<unsigned>(date.month());
    t.day = static_cast<unsigned>(date.day());
    if (time) {
        t.hour = static_cast<unsigned>(time->hour());
        t.minute = static_cast<unsigned>(time->minute());
        t.second = static_cast<unsigned>(time->second());
    }
    t.time_type = time ? MYSQL_TIMESTAMP_DATETIME : MYSQL_TIMESTAMP_DATE;
    MYSQL_BIND& b = p.binds[i];
    b.buffer_type = time ? MYSQL_TYPE_DATETIME : MYSQL_TYPE_DATE;
    b.buffer = &t;
}

// Fills one bind: NotGbk when a text cannot be held by GBK, NoDate for a
// date or date-time that holds none. Only a null value binds NULL.
Bind bindValue(BoundParams& p, size_t i, const QVariant& value, QString* badText)
{
    MYSQL_BIND& b = p.binds[i];
    switch (boundKind(value)) {
    case BoundKind::Null:
        b.buffer_type = MYSQL_TYPE_NULL;
        return Bind::Done;
    case BoundKind::Integer:
        p.ints[i] = value.toLongLong();
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &p.ints[i];
        return Bind::Done;
    case BoundKind::Unsigned:
        p.ints[i] = static_cast<long long>(value.toULongLong());
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.is_unsigned = 1;
        b.buffer = &p.ints[i];
        return Bind::Done;
    case BoundKind::Real:
        p.reals[i] = value.toDouble();
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &p.reals[i];
        return Bind::Done;
    case BoundKind::Date: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return Bind::NoDate;
        bindTime(p, i, date, nullptr);
        return Bind::Done;
    }
    case BoundKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return Bind::NoDate;
        const QTime time = dt.time();
        bindTime(p, i, dt.date(), &time);
        return Bind::Done;
    }
    case BoundKind::Text:
        break;
    }
    const QString text = value.toString();
    auto bytes = toGbk(text);
    if (!bytes) {
        *badText = text;
        return Bind::NotGbk;
    }
    p.texts[i] = *bytes;
    p.lengths[i] = static_cast<unsigned long>(p.texts[i].size());
    b.buffer_type = MYSQL_TYPE_STRING;
    b.buffer = p.texts[i].data();
    b.buffer_length = p.lengths[i];
    b.length = &p.lengths[i];
    return Bind::Done;
}

// A date the caller could not give fails the statement before it is sent,
// as the server refuses one it cannot read; NULL is asked for with a null
// value, never by an invalid date.
DbError noDateError(qsizetype index, const QString& sql)
{
    return makeError(ErrorKind::Statement, ER_TRUNCATED_WRONG_VALUE,
                     QStringLiteral("value %1 holds no valid date or date-time").arg(index + 1), sql);
}

// Inside a write transaction the server ends a session that waits longer
// than its idle bound for the next statement, and it counts that wait from
// the moment it has handed the whole result to the network: a large result
// still on its way to a slow client would count as that client's silence.
// A read that asks for it comes there through a cursor, a piece at a time,
// each piece small enough to arrive well within the bound over a slow link.
constexpr quint64 kPieceBytes = 64 * 1024;
constexpr quint64 kMostPieceRows = 8192;
// Without the whole result at hand the widest value of a column is not
// known: a cell wider than this is read on its own.
constexpr unsigned long kCellBuffer = 8192;

// The bytes a cell of the column takes in a row of the binary protocol: a
// number or a date has its fixed size whatever the metadata says of its
// width as text; anything else is a length-encoded string of textBytes.
quint64 cellBytes(const MYSQL_FIELD& field, quint64 textBytes)
{
    switch (field.type) {
    case MYSQL_TYPE_NULL:
        return 0;
    case MYSQL_TYPE_TINY:
        return 1;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return 2;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_FLOAT:
        return 4;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DOUBLE:
        return 8;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return 12;  // a length byte and up to 11 bytes of date, time and fraction
    case MYSQL_TYPE_TIME:
        return 13;
    default:
        return lengthPrefixBytes(textBytes) + textBytes;
    }
}

// A row's packet header, its marker byte and its bitmap of NULL cells.
quint64 rowOverheadBytes(unsigned columns) { return 4 + 1 + (quint64(columns) + 7 + 2) / 8; }

// The widest row the result's columns can hold. A column's length in the
// metadata is its greatest width in bytes of the connection's character
// set (two a character in GBK); a TEXT or BLOB column's is its type's
// limit, so that such a result comes a row at a time.
quint64 widestPossibleRow(const MYSQL_FIELD* fields, unsigned columns)
{
    quint64 bytes = rowOverheadBytes(columns);
    for (unsigned c = 0; c < columns; ++c)
        bytes += cellBytes(fields[c], fields[c].length);
    return bytes;
}

// As many rows as fit a piece at the given width of a row.
unsigned long rowsPerPiece(quint64 rowBytes)
{
    const quint64 rows = kPieceBytes / std::max<quint64>(rowBytes, 1);
    return static_cast<unsigned long>(std::clamp<quint64>(rows, 1, kMostPieceRows));
}

struct StmtCloser {
    void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
using StmtPtr = std::unique_ptr<MYSQL_STMT, StmtCloser>;


}  // namespace

SqlStatus Connection::execOnce(const QString& sql, const QVariantList& params, ResultSet* result, bool* sent,
                               Rows rows, Preparation preparation)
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
        switch (bindValue(bound, static_cast<size_t>(i), params.at(i), &bad)) {
        case Bind::Done:
            break;
        case Bind::NotGbk:
            status.error = notGbkError(bad, sql);
            return status;
        case Bind::NoDate:
            status.error = noDateError(i, sql);
            return status;
        }
    }

    auto stmtError = [&](MYSQL_STMT* s) {
        unsigned code = mysql_stmt_errno(s);
        return makeError(isConnectionLoss(code) ? ErrorKind::ConnectionLost : ErrorKind::Statement, code,
                         fromGbk(QByteArray(mysql_stmt_error(s))), sql);
    };

    // A kept preparation of the same text runs again; it is kept once more
    // only when this run succeeds.
    const bool keep = preparation == Preparation::Kept;
    StmtPtr stmt;
    if (keep && kept_ && keptText_ == *sqlBytes) {
        stmt.reset(std::exchange(kept_, nullptr));
        keptText_.clear();
    } else {
        if (keep)
            dropKeptStatement();
        stmt.reset(mysql_stmt_init(mysql_));
        if (!stmt) {
            status.error = makeError(ErrorKind::ConnectionLost, mysql_errno(mysql_),
                                     QString::fromUtf8(mysql_error(mysql_)), sql);
            return status;
        }
        if (mysql_stmt_prepare(stmt.get(), sqlBytes->constData(), static_cast<unsigned long>(sqlBytes->size())) !=
            0) {
            if (mysql_stmt_errno(stmt.get()) == ER_UNSUPPORTED_PS && params.isEmpty())
                return execText(*sqlBytes, sql, result, sent);
            status.error = stmtError(stmt.get());
            return status;
        }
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
    const bool inPieces = readsInPieces(sql, rows) && mysql_stmt_field_count(stmt.get()) > 0;
    if (inPieces) {
        unsigned long cursor = CURSOR_TYPE_READ_ONLY;
        mysql_stmt_attr_set(stmt.get(), STMT_ATTR_CURSOR_TYPE, &cursor);
    }
    // The prepare was answered (or, for a kept one, sending found the session
    // standing): from here on the server may get the statement and run it,
    // whatever reaches us.
    if (sent)
        *sent = true;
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
        if (keep) {
            kept_ = stmt.release();
            keptText_ = *sqlBytes;
        }
        return status;
    }
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> metaGuard(meta, mysql_free_result);

    // The server opens no cursor for some statements: their rows come at once.
    const bool cursorOpen = inPieces && (serverStatus() & SERVER_STATUS_CURSOR_EXISTS);
    if (!cursorOpen && mysql_stmt_store_result(stmt.get()) != 0) {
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
        const unsigned long widest =
            cursorOpen ? std::min<unsigned long>(fields[c].length, kCellBuffer) : fields[c].max_length;
        const unsigned long size = std::max<unsigned long>(widest, 64) + 1;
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
    if (!cursorOpen)
        data->ends.reserve(static_cast<size_t>(mysql_stmt_num_rows(stmt.get())) * columns);
    // Each piece, the first too, holds as many rows as fit its size at the
    // widest a row can be, or at the widest row read so far where that is
    // wider still: a wide row late in the result never makes a large piece.
    quint64 rowBytes = cursorOpen ? widestPossibleRow(fields, columns) : 0;
    unsigned long pieceRows = rowsPerPiece(rowBytes);
    if (cursorOpen)
        mysql_stmt_attr_set(stmt.get(), STMT_ATTR_PREFETCH_ROWS, &pieceRows);
    for (;;) {
        int rc = mysql_stmt_fetch(stmt.get());
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1) {
            status.error = stmtError(stmt.get());
            return status;
        }
        quint64 thisRow = rowOverheadBytes(columns);
        for (unsigned c = 0; c < columns; ++c) {
            if (nulls[c]) {
                data->appendNull();
                continue;
            }
            if (cursorOpen)
                thisRow += cellBytes(fields[c], lengths[c]);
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
        if (cursorOpen && thisRow > rowBytes) {
            rowBytes = thisRow;
            pieceRows = rowsPerPiece(rowBytes);
            mysql_stmt_attr_set(stmt.get(), STMT_ATTR_PREFETCH_ROWS, &pieceRows);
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
SqlStatus Connection::execText(const QByteArray& sqlBytes, const QString& sql, ResultSet* result, bool* sent)
{
    SqlStatus status;
    if (sent)
        *sent = true;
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

}  // namespace db
