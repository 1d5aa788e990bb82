#pragma once
#include <QString>

#include "db/Database.h"

namespace app {

// The text that links a host unit to the account that runs it: work unit,
// "|" and user name.
QString accountLinkText(const QString& unit, const QString& userName);

// The name of the host unit linked to the account; the first by name when
// several are, empty when none is or the query fails.
QString findHostUnitName(db::Connection* connection, const QString& unit, const QString& userName);

}  // namespace app
