#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"

// How far score entry has come in a category: per registration form its
// athletes, its athlete-item entries and its score records.
namespace scoring {

struct ProgressRow {
    QString school;     // xx
    int athletes = 0;   // csrs
    int entries = 0;    // user6
    int records = 0;    // score records of the form's account in the category
    int missing() const { return entries - records; }
};

// The forms of the category, those held at hostUnit only when it is not
// empty; one row per form (two schools of one name stay two rows). Nothing
// when the query fails.
std::optional<std::vector<ProgressRow>> readScoreProgress(db::Connection* connection, const QString& categoryCode,
                                                          const QString& hostUnit);

}  // namespace scoring
