#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "exchange/JetRows.h"
#include "exchange/JetTableDefinition.h"

// The engine's own objects in a Jet 4 file: the system catalog MSysObjects
// (its definition is always on page 2), the system tables MSysACEs,
// MSysQueries and MSysRelationships, the catalog's rows and its two indexes.
namespace exchange::jet {

inline constexpr std::uint32_t kCatalogPage = 2;

// MSysObjects, MSysACEs, MSysQueries, MSysRelationships, in that order.
std::vector<TableDef> systemTables();

// A table the catalog names; its Id is its definition page.
struct CatalogTable {
    QString name;
    std::uint32_t definitionPage = 0;
    bool system = false;
};

// One catalog row with what its index entries are made of.
struct CatalogEntry {
    qint32 id = 0;
    qint32 parentId = 0;
    QString name;
    std::vector<Cell> cells;  // one per column of MSysObjects
};

// The container rows (Tables, Databases, Relationships), the database row
// with its properties, and one row per table. created: the day number of
// the file's creation.
std::vector<CatalogEntry> catalogEntries(const std::vector<CatalogTable>& tables, double created);

// The properties of the database row ("MR2" property block).
QByteArray databaseProperties();

// The catalog's indexes: "Id" and "ParentIdName"; pages are set by the
// file's assembly.
std::vector<IndexDef> catalogIndexes();
// The key of entry in index number `index` of catalogIndexes(); nothing
// when a name holds a character the General sort order table here lacks.
std::optional<QByteArray> catalogIndexKey(int index, const CatalogEntry& entry);

// Index keys: a flag byte (0x7F ascending), then the value: a long integer
// big endian with its sign bit flipped; a text as its General sort order
// codes followed by 0x01 0x00.
QByteArray int32IndexKey(qint32 value);
std::optional<QByteArray> textIndexKey(const QString& text);

// A leaf index page (type 0x04) holding every entry: keys sorted, each
// followed by the row's page (3 bytes, big endian) and row number. Empty when
// they do not fit one page.
QByteArray indexLeafPage(std::uint32_t tablePage, std::vector<std::pair<QByteArray, std::uint32_t>> entries);

}  // namespace exchange::jet
