#pragma once
#include <QString>
#include <QVariantList>
#include <vector>

#include "db/Database.h"

namespace db {

// Inserts rows as "<insert><tuple>,<tuple>...": insert ends with "values ",
// tuple holds one row's placeholders, each row its values. The rows go in
// as few statements as the size of one allows (db/StatementSize.h); the
// first failing statement ends the writing. status.rows counts the rows
// inserted over all statements.
SqlStatus insertRows(Connection* connection, const QString& insert, const QString& tuple,
                     const std::vector<QVariantList>& rows);

}  // namespace db
