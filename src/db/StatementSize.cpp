#include "db/StatementSize.h"

#include "db/BoundValue.h"

#include <algorithm>
#include <limits>

namespace db {

namespace {

// An execution's packet header, command, statement id, flags, iteration
// count and the flag that the values' types follow.
constexpr qsizetype kExecutionBytes = 4 + 1 + 4 + 1 + 4 + 1;
// Each value's type (two bytes) and its bit among the NULL flags.
constexpr qsizetype kValueTypeBytes = 3;
// The answer to a preparation: its first packet, the ends of the lists of
// values and of columns, and the columns of a read's result (a few of
// them, each named by its database, table and column).
constexpr qsizetype kAnswerBytes = 2 * 1024;
// Each bound value is described in the answer by a packet of its own: a
// column definition named "?", 28 bytes on MariaDB 10.11.
constexpr qsizetype kAnswerBytesPerValue = 30;

// What a value takes in an execution, as the connection binds it.
qsizetype boundBytes(const QVariant& value)
{
    switch (boundKind(value)) {
    case BoundKind::Null:
        return kValueTypeBytes;
    case BoundKind::Integer:
    case BoundKind::Unsigned:
    case BoundKind::Real:
        return kValueTypeBytes + 8;
    case BoundKind::Date:
    case BoundKind::DateTime:
        return kValueTypeBytes + 12;
    case BoundKind::Text:
        break;
    }
    const qsizetype text = gbkBytes(value.toString());
    return kValueTypeBytes + static_cast<qsizetype>(lengthPrefixBytes(static_cast<quint64>(text))) + text;
}

qsizetype answerBytes(qsizetype values) { return kAnswerBytes + values * kAnswerBytesPerValue; }

}  // namespace

StatementBytes& StatementBytes::operator+=(const StatementBytes& other)
{
    text += other.text;
    values += other.values;
    count += other.count;
    return *this;
}

qsizetype gbkBytes(const QString& text)
{
    qsizetype bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

StatementBytes valueBytes(const QVariantList& values)
{
    StatementBytes size;
    for (const QVariant& v : values)
        size.values += boundBytes(v);
    size.count = values.size();
    return size;
}

StatementBytes statementBytes(const QString& text, const QVariantList& values)
{
    StatementBytes size = valueBytes(values);
    size.text = gbkBytes(text);
    return size;
}

StatementBytes widest(const StatementBytes& a, const StatementBytes& b)
{
    return {std::max(a.text, b.text), std::max(a.values, b.values), std::max(a.count, b.count)};
}

StatementBytes widestValues(const std::vector<QVariantList>& records)
{
    StatementBytes most;
    for (const QVariantList& r : records)
        most = widest(most, valueBytes(r));
    return most;
}

int recordsPerStatement(const StatementBytes& fixed, const StatementBytes& record)
{
    qsizetype most = std::numeric_limits<int>::max();
    const auto bound = [&](qsizetype room, qsizetype each) {
        if (each > 0)
            most = std::min(most, std::max<qsizetype>(room, 0) / each);
    };
    bound(kMostStatementBytes - fixed.text, record.text);
    bound(kMostStatementBytes - kExecutionBytes - fixed.values, record.values);
    bound(kMostStatementBytes - answerBytes(fixed.count), record.count * kAnswerBytesPerValue);
    return static_cast<int>(std::max<qsizetype>(most, 1));
}

bool fitsOneStatement(const StatementBytes& size)
{
    return size.text <= kMostStatementBytes && kExecutionBytes + size.values <= kMostStatementBytes &&
           answerBytes(size.count) <= kMostStatementBytes;
}

}  // namespace db
