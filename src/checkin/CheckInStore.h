#pragma once
#include <QString>

#include <optional>
#include <vector>

#include "db/Database.h"
#include "registration/EntryFormStore.h"

// The lists of the check-in page: competitions held at a venue, the units
// registered for one, and a unit's categories. Each is held to the
// reviewer's venue when one is given.
namespace checkin {

struct CodeName {
    QString code;
    QString name;
};

// Enabled categories with a venue that is forced or opted in (and whose host
// unit exists), once each, by code.
std::optional<std::vector<CodeName>> readCheckInCompetitions(db::Connection* connection,
                                                             const registration::VenueScope& venue);

struct RegisteredUnit {
    QString name;     // xx of the form
    QString account;  // yhm
};
// The units with a form for the enabled category, by name.
std::optional<std::vector<RegisteredUnit>> readRegisteredUnits(db::Connection* connection, const QString& category,
                                                                const registration::VenueScope& venue);

// The enabled categories in which the account has a form.
std::optional<std::vector<CodeName>> readUnitCategories(db::Connection* connection, const QString& account,
                                                        const registration::VenueScope& venue);

}  // namespace checkin
