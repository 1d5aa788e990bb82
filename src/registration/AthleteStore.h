#pragma once
#include <QString>

#include <optional>

#include "db/Database.h"
#include "registration/EntryFormStore.h"

// Deleting athletes of a unit's form. Each delete is one conditional
// statement that leaves the rows alone while score records exist, so a score
// stored at the same moment never loses its entry.
namespace registration {

enum class AthleteDeleteOutcome {
    Deleted,
    HasScores,  // score records exist: nothing was deleted
    Missing,    // there was nothing to delete
    Failed,     // a statement failed
};

// Score records of one athlete, or of the whole unit in the category.
std::optional<qint64> countAthleteScores(db::Connection* connection, const QString& account, const QString& category,
                                         const QString& entryNumber);
std::optional<qint64> countUnitScores(db::Connection* connection, const QString& account, const QString& category);

// All rows of one athlete (every item). With a venue, only while the unit's
// form names it (Missing otherwise).
AthleteDeleteOutcome deleteAthlete(db::Connection* connection, const QString& account, const QString& category,
                                   const QString& entryNumber, db::DbError* error = nullptr,
                                   const VenueScope& venue = std::nullopt);
// All athletes of the unit in the category.
AthleteDeleteOutcome deleteAllAthletes(db::Connection* connection, const QString& account, const QString& category,
                                       db::DbError* error = nullptr, const VenueScope& venue = std::nullopt);

}  // namespace registration
