#pragma once
#include <QString>
#include <QStringList>

#include "db/Database.h"

// The score-entry workload: a category whose 300 registration forms hold
// 15,000 entries, each with a score record (a tenth of them left 'N' or
// holding round 1 only), judge assignments at the host units, and a second
// category where one host unit has 500 entrants in an item with 10 scores in
// 5 rounds (half of them scored) and 500 in a like item without scores.
// It fills the tables registration and score entry share on its own; once a
// shared regional workload exists, this is the part to lay on top of it.
namespace bench {

struct ScoreWorkload {
    QString progressCategory;  // the category with 300 forms and 15,000 records
    QString gridCategory;      // the category of the two large items
    QString gridItem;          // 500 entrants, half scored
    QString otherItem;         // the item chosen in between
    QString uploadItem;        // 500 entrants, no records
    QString hostUnit;          // where the 1,000 entries of the grid category are held
    QString hostAccount;       // the unit account that runs it
    int forms = 0;
    int entries = 0;
    int records = 0;
};

// Writes the workload into the connection's database (schema and seed rows,
// nothing else), in one transaction; stops the program when that fails.
ScoreWorkload fillScoreWorkload(db::Connection* connection);

}  // namespace bench
