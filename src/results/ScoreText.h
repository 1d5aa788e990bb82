#pragma once
#include <QString>
#include <optional>

#include "db/Database.h"

// Scores are 4-byte reals in the database. The client library turns a FLOAT
// column into text with six digits, which may read back as another value;
// selected through exactFloat() they arrive as the double that holds the
// stored value exactly, for ranking and comparing. They are shown with
// db::floatText().
namespace results {

// "cj11+0e0 AS cj11": the column as an exact double, under its own name.
QString exactFloat(const QString& column, const QString& alias = {});

// The stored value; nothing for NULL.
std::optional<float> readScore(const db::ResultSet& row, const QString& column);

}  // namespace results
