#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "scoring/EntryFilters.h"
#include "scoring/EntryScope.h"

// The rows of the score grid: the selected entries with the first N raw
// scores of their score record, read in one query.
namespace scoring {

struct ScoreGridRow {
    QString entryNumber;   // sfzh
    QString name;          // xsxm
    QString sex;           // xb
    QString school;        // xx of the form
    int groupCode = 0;     // zb of the entry
    QString account;       // yhm
    bool valid = false;    // the score record exists with sfyx 'Y'
    QStringList scores;    // N texts; empty unless valid

    // A valid record with a score among the first N: the row is locked.
    bool locked() const;
};

// Entries under filters and scope in the order given ("order by ...").
// Nothing when the query fails.
std::optional<std::vector<ScoreGridRow>> readScoreGridRows(db::Connection* connection, const EntryFilters& filters,
                                                           const EntryScope& scope, const QString& orderClause,
                                                           int scoreCount);

}  // namespace scoring
