/*
 * Describes how each column kind sits in a row, encodes text and names as little-endian UCS-2, and
 * turns a QDateTime into Jet's day number so that it reads back as the same second.
 */
#include "exchange/JetFormat.h"

#include "exchange/ByteIo.h"

#include <QtGlobal>
#include <cmath>

namespace exchange::jet {

bool isFixedLength(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean:
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Single:
    case ColumnType::DateTime:
        return true;
    default:
        return false;
    }
}

int fixedSize(ColumnType type)
{
    switch (type) {
    // A Boolean lives in the null mask, so it takes no bytes in the fixed part.
    case ColumnType::Boolean: return 0;
    case ColumnType::Byte: return 1;
    case ColumnType::Int16: return 2;
    case ColumnType::Int32: return 4;
    case ColumnType::Single: return 4;
    case ColumnType::DateTime: return 8;
    default: return 0;
    }
}

bool isTextual(ColumnType type) { return type == ColumnType::Text || type == ColumnType::Memo; }

int storedLength(const ColumnDef& column)
{
    switch (column.type) {
    // UCS-2 takes two bytes per character: a 50-character Text column records 100.
    case ColumnType::Text: return column.length * 2;
    case ColumnType::Binary: return column.length;
    case ColumnType::Boolean: return 1;
    case ColumnType::Memo:
    case ColumnType::Ole: return 0;
    default: return fixedSize(column.type);
    }
}

// Each UTF-16 code unit becomes two bytes, low byte first, and a surrogate pair stays two units.
QByteArray ucs2(const QString& text)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
#else
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
#endif
}

void putName(QByteArray& out, const QString& name)
{
    const QByteArray text = ucs2(name);
    // The length is in bytes, not characters: "Id" writes 4, then its 4 bytes.
    bytes::put16(out, static_cast<unsigned>(text.size()));
    out.append(text);
}

namespace {

// Seconds of the day that a reader taking the whole part of the fraction finds.
double secondsOfDay(double value)
{
    // The absolute value is taken because for negative days the fraction still counts forward from
    // midnight.
    const double a = std::fabs(value);
    return (a - std::floor(a)) * 86400.0;
}

}  // namespace

double dateTimeValue(const QDateTime& value)
{
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(value.date());
    const int seconds = value.time().msecsSinceStartOfDay() / 1000;
    const double fraction = seconds / 86400.0;
    // For days before the epoch the fraction is subtracted: 1899-12-29 at noon gives -1 - 0.5 =
    // -1.5.
    double v = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    // seconds / 86400 is rarely exact: move away from zero by the last bits
    // so that a reader that truncates gets the same second as one that rounds.
    const double away = v < 0 ? -HUGE_VAL : HUGE_VAL;
    // Stops once truncating the seconds of the day reaches the whole second, after at most 16
    // steps.
    for (int i = 0; i < 16 && std::floor(secondsOfDay(v)) < seconds; ++i)
        v = std::nextafter(v, away);
    return v;
}

bool isStorableDateTime(const QDateTime& value)
{
    return value.isValid() && value.date().year() >= 100 && value.date().year() <= 9999;
}

}  // namespace exchange::jet
