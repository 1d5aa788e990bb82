#pragma once
#include <QString>

#include "support/RegionalFixture.h"

// The score-entry part of the regional workload, laid on what
// fillRegionalFixture() wrote:
//   - a category that every unit enters, its 300 forms held at the host
//     units, with 15,000 entries, each with a score record (a tenth of them
//     left 'N' or holding round 1 only);
//   - judges, each assigned to both score categories at one host unit;
//   - a category whose forms are all held at the first host unit: two items
//     with 10 scores in 5 rounds and 500 entrants each (one of them half
//     scored) and a small item to choose in between.
namespace bench {

struct ScoreWorkload {
    QString progressCategory;  // 300 forms, 15,000 records
    QString gridCategory;      // the category of the two large items
    QString gridItem;          // 500 entrants, half scored
    QString otherItem;         // the item chosen in between
    QString uploadItem;        // 500 entrants, no records
    QString hostUnit;          // where the entries of the grid category are held
    QString hostAccount;       // the unit account that runs it
    int forms = 0;
    int entries = 0;
    int records = 0;
    int judges = 0;
};

// Adds those rows in one transaction; stops the program when a statement fails.
ScoreWorkload fillScoreFixture(db::Connection* connection, const RegionalData& regional);

}  // namespace bench
