#pragma once
#include <QByteArray>
#include <cstdint>
#include <vector>

#include "exchange/JetFormat.h"

// The table definition page (TDEF) of a Jet 4 file.
namespace exchange::jet {

struct IndexDef {
    QString name;
    std::vector<int> columns;    // column numbers, each in ascending order
    unsigned char flags = 0;     // 0x01 unique, 0x02 ignore nulls, 0x08 required
    unsigned char kind = 0;      // 0x01 primary key
    std::uint32_t rootPage = 0;  // the index page at the top of its tree
    std::uint32_t usageMap = 0;  // data pointer of the map of its pages
    std::uint32_t entries = 0;
};

struct TableDefinitionInfo {
    bool system = false;
    std::uint32_t rows = 0;
    std::uint32_t ownedPagesMap = 0;  // data pointers of the table's two usage maps
    std::uint32_t freeSpaceMap = 0;
    std::vector<IndexDef> indexes;
};

// The whole page: the 8-byte page header, the 55-byte table block, the index
// counts, 25-byte column entries, UCS-2 column names, the index entries and
// names, and the end mark. Empty when it does not fit one page.
QByteArray tableDefinitionPage(const TableDef& table, const TableDefinitionInfo& info);

}  // namespace exchange::jet
