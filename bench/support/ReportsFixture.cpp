/*
 * Points every registration form at the data's first host unit with one update statement.
 */
#include "support/ReportsFixture.h"

#include <cstdio>

namespace bench {

QString gatherFormsAtOneHostUnit(db::Connection* connection, const RegionalData& data)
{
    // value(0) gives an empty name when the data has no host units.
    const QString hostUnit = data.hostUnits.value(0);
    const db::SqlStatus moved = connection->exec(QStringLiteral("update zvk_bmxxb set dddw=?"), {hostUnit});
    if (!moved) {
        std::fprintf(stderr, "moving the forms failed: %s\n", qPrintable(moved.error.message));
        return {};
    }
    return hostUnit;
}

}  // namespace bench
