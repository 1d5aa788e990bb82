#pragma once
#include <QString>

#include "db/Database.h"
#include "support/RegionalFixture.h"

// The report pages' workload on the regional fixture: every registration form
// moved to one host unit, as at a single-venue competition, so that the host
// unit's reports cover all 300 units, 120 items and 15,000 entries.
namespace bench {

// Moves every form to the data's first host unit and returns its name; empty
// (with the reason on stderr) when the update fails.
QString gatherFormsAtOneHostUnit(db::Connection* connection, const RegionalData& data);

}  // namespace bench
