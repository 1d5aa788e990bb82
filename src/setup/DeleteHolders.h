#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"

// What keeps a category or an item from being deleted: the registration
// data that names it. Deleting it would leave those rows behind, and a new
// category or item made later under the same code would take them over.
namespace setup {

enum class Holder { Forms, Entries, ScoreRecords };

// The holders of a category code (registration forms, entries, score
// records) and of an item code within its category (entries, score records).
// Read with a share lock, so that none can be added until the transaction
// ends; nothing (with the reason in error) when a read fails.
std::optional<QList<Holder>> categoryHolders(db::Connection* connection, const QString& categoryCode,
                                             db::DbError* error);
std::optional<QList<Holder>> itemHolders(db::Connection* connection, const QString& categoryCode,
                                         const QString& itemCode, db::DbError* error);

// The refusals the pages show, naming what holds the category or item.
QString categoryHeldText(const QList<Holder>& holders);
QString itemHeldText(const QList<Holder>& holders);

}  // namespace setup
