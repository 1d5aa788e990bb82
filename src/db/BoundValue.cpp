/*
 * Chooses how a QVariant is bound to a statement. A null or invalid value binds as Null whatever
 * its type; otherwise the type id picks the kind, and any type not named falls to Text.
 */
#include "db/BoundValue.h"

namespace db {

BoundKind boundKind(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return BoundKind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return BoundKind::Integer;
    // ULongLong alone binds as Unsigned, since its values can exceed the signed range.
    case QMetaType::ULongLong:
        return BoundKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return BoundKind::Real;
    case QMetaType::QDate:
        return BoundKind::Date;
    case QMetaType::QDateTime:
        return BoundKind::DateTime;
    // Strings, byte arrays and every other type are bound as text.
    default:
        return BoundKind::Text;
    }
}

}  // namespace db
