#pragma once
#include <QString>

#include <optional>

#include "db/Database.h"
#include "registration/EntryFormStore.h"

// Deleting athletes of a unit's form. Each delete is one conditional
// statement that leaves the rows alone while score records exist, so a score
// stored at the same moment never loses its entry; it runs in one transaction
// with the recount of the form's totals, so the totals stored are always
// those of the rows stored.
namespace registration {

enum class AthleteDeleteOutcome {
    Deleted,
    HasScores,  // score records exist: nothing was deleted
    Missing,    // there was nothing to delete, or the unit's form is gone
    Failed,     // a statement failed: nothing was deleted (unless error says the outcome is unknown)
};

struct AthleteDeleteResult {
    AthleteDeleteOutcome outcome = AthleteDeleteOutcome::Failed;
    FormTotals totals;  // Deleted: the form's totals as committed with the delete
    db::DbError error;  // Failed: the failing statement's error, if any
};

// Score records of one athlete, or of the whole unit in the category.
std::optional<qint64> countAthleteScores(db::Connection* connection, const QString& account, const QString& category,
                                         const QString& entryNumber);
std::optional<qint64> countUnitScores(db::Connection* connection, const QString& account, const QString& category);

// All rows of one athlete (every item). With a venue, only while the unit's
// form names it (Missing otherwise).
AthleteDeleteResult deleteAthlete(db::Connection* connection, const QString& account, const QString& category,
                                  const QString& entryNumber, const VenueScope& venue = std::nullopt);
// All athletes of the unit in the category.
AthleteDeleteResult deleteAllAthletes(db::Connection* connection, const QString& account, const QString& category,
                                      const VenueScope& venue = std::nullopt);

}  // namespace registration
