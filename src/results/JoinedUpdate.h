#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "db/Database.h"

// Writing computed values into many score records with few statements:
//   UPDATE zvk_cjb c JOIN (SELECT ? AS k1, ? AS v1 UNION ALL SELECT ?, ? ...) t
//     ON c.k1 <=> t.k1 SET c.v1 = t.v1 WHERE <condition on c>
// as many rows at a time as a statement may carry (db/StatementSize.h),
// every value bound: over a long link the first full statement costs two
// round trips, every later one (the same text, prepared once) one. Needs
// neither a temporary table nor window functions.
namespace results {

struct JoinedColumn {
    enum class Kind { Text, Integer, Real };
    QString name;
    Kind kind = Kind::Text;
};

struct JoinedUpdate {
    std::vector<JoinedColumn> keys;    // matched against the record's columns of the same name
    std::vector<JoinedColumn> values;  // set from the row
    QString condition;                 // on alias c, e.g. "c.lbdm=? AND c.mxxm=?"
    QVariantList conditionValues;
};

// Rows hold the keys, then the values, in the order declared. status.rows is
// the number of records matched over all statements; the first failing
// statement ends the writing.
db::SqlStatus runJoinedUpdate(db::Connection* connection, const JoinedUpdate& update,
                              const std::vector<QVariantList>& rows);

}  // namespace results
