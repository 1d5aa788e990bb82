#pragma once
#include <QString>

#include "results/RunOutcome.h"

// The composite scores cj11..cj16 of an item's score records, evaluated by
// the server from the item's formula in one statement.
namespace results {

// "cj11=(cj1 + cj3), cj12=(cj2 + cj4)" from a stored formula text, written
// out from its parse; empty with error set when the text is not a valid
// formula of one to six expressions.
QString compositeAssignments(const QString& formula, QString* error);

// Every record of the item, whatever its validity flag. Refused (with the
// parser's message) when the stored formula is invalid; nothing is written then.
RunOutcome computeCompositeScores(db::Connection* connection, const QString& categoryCode, const QString& itemCode);
// All six composite columns of the item's records back to 0.
RunOutcome clearCompositeScores(db::Connection* connection, const QString& categoryCode, const QString& itemCode);

}  // namespace results
