#pragma once
#include <QVariant>

namespace db {

// How a value is bound to a statement: what its execution carries for it.
enum class BoundKind { Null, Integer, Unsigned, Real, Date, DateTime, Text };

BoundKind boundKind(const QVariant& value);

// The bytes with which the protocol gives a length before what it measures.
inline quint64 lengthPrefixBytes(quint64 length)
{
    return length < 251 ? 1 : length < (1 << 16) ? 3 : length < (1 << 24) ? 4 : 9;
}

}  // namespace db
