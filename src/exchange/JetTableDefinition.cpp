/*
 * Serialises a table's definition page: header, table block, per-index counts, 25-byte column
 * entries, column names, 52-byte index entries, 28-byte logical indexes, index names and an end
 * mark. The length at byte 8 and the free space at byte 2 are written as zero and patched once
 * everything is appended, so those two patches must stay last. A definition larger than kPageSize
 * yields an empty array.
 */
#include "exchange/JetTableDefinition.h"

#include "exchange/ByteIo.h"

namespace exchange::jet {

using namespace exchange::bytes;

namespace {

// Table type byte at offset 40 of the page, picked by info.system.
constexpr unsigned kUserTable = 0x4E;
constexpr unsigned kSystemTable = 0x53;
// Every column is written nullable and fixed ones add kFixedFlag, so a fixed column gets 0x03 and
// a variable one 0x02.
constexpr unsigned kFixedFlag = 0x01;
constexpr unsigned kNullableFlag = 0x02;
// Slots past an index's columns are padded, and columns past the tenth are not written.
constexpr int kIndexColumnSlots = 10;

}  // namespace

QByteArray tableDefinitionPage(const TableDef& table, const TableDefinitionInfo& info)
{
    const auto columnCount = static_cast<unsigned>(table.columns.size());
    unsigned varColumns = 0;
    for (const ColumnDef& c : table.columns)
        varColumns += isFixedLength(c.type) ? 0 : 1;
    const auto indexCount = static_cast<std::uint32_t>(info.indexes.size());

    QByteArray p;
    p.reserve(kPageSize);
    // Page header; the free space (bytes 2-3) is set below.
    put8(p, kTableDefinitionPage);
    put8(p, 0x01);
    put16(p, 0);
    put32(p, 0);  // no continuation page
    // The table block.
    put32(p, 0);  // length of the definition, set below
    put32(p, kTableMagic);
    put32(p, info.rows);
    put32(p, 0);  // next autonumber
    put8(p, 0x01);
    p.append(QByteArray(15, '\0'));
    put8(p, info.system ? kSystemTable : kUserTable);
    put16(p, columnCount);  // the most columns a row has
    put16(p, varColumns);
    put16(p, columnCount);
    put32(p, indexCount);  // logical indexes
    put32(p, indexCount);  // index entries behind them
    put32(p, info.ownedPagesMap);
    put32(p, info.freeSpaceMap);

    for (const IndexDef& index : info.indexes) {
        put32(p, kTableMagic);
        put32(p, index.entries);
        put32(p, 0);
    }

    // Variable columns are numbered in order and fixed ones get running byte offsets: for fixed A,
    // variable B, fixed C, B gets var index 0 and C sits at offset fixedSize(A).
    int varIndex = 0;
    int fixedOffset = 0;
    for (unsigned i = 0; i < columnCount; ++i) {
        const ColumnDef& c = table.columns[i];
        const bool fixed = isFixedLength(c.type);
        put8(p, static_cast<unsigned>(c.type));
        put32(p, kTableMagic);
        put16(p, i);
        put16(p, fixed ? 0 : static_cast<unsigned>(varIndex));
        put16(p, i);
        if (isTextual(c.type)) {
            put16(p, kGeneralSortOrder);
            put16(p, 0);  // sort order version 0
        } else {
            put32(p, 0);
        }
        put8(p, kNullableFlag | (fixed ? kFixedFlag : 0));
        put8(p, 0);  // not compressed
        put32(p, 0);
        put16(p, fixed ? static_cast<unsigned>(fixedOffset) : 0);
        put16(p, static_cast<unsigned>(storedLength(c)));
        if (fixed)
            fixedOffset += fixedSize(c.type);
        else
            ++varIndex;
    }
    // Names follow every column entry, in the same column order.
    for (const ColumnDef& c : table.columns)
        putName(p, c.name);

    for (const IndexDef& index : info.indexes) {
        put32(p, kTableMagic);
        for (int slot = 0; slot < kIndexColumnSlots; ++slot) {
            if (slot < static_cast<int>(index.columns.size())) {
                put16(p, static_cast<unsigned>(index.columns[static_cast<size_t>(slot)]));
                put8(p, 0x01);  // ascending
            } else {
                put16(p, 0xFFFF);
                put8(p, 0);
            }
        }
        put32(p, index.usageMap);
        put32(p, index.rootPage);
        put8(p, index.flags);
        p.append(QByteArray(9, '\0'));
    }
    // There is one logical index per index entry, so both numbers are i.
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        const IndexDef& index = info.indexes[i];
        put32(p, kTableMagic);
        put32(p, i);        // index number
        put32(p, i);        // the index entry above that holds it
        put8(p, 0);         // no related table
        put32(p, 0xFFFFFFFF);
        put32(p, 0);
        put8(p, 0);         // no cascades
        put8(p, 0);
        put8(p, index.kind);
        put32(p, 0);
    }
    for (const IndexDef& index : info.indexes)
        putName(p, index.name);
    put16(p, 0xFFFF);  // no column usage maps follow

    // Checked before patching, so the caller gets an empty array rather than a truncated page.
    if (p.size() > kPageSize)
        return {};
    // Counts every byte built so far, page header included.
    set32(p, 8, static_cast<std::uint32_t>(p.size()));
    // Taken before the padding below fills the page to exactly kPageSize.
    set16(p, 2, static_cast<unsigned>(kPageSize - p.size() - 8));
    p.append(QByteArray(kPageSize - p.size(), '\0'));
    return p;
}

}  // namespace exchange::jet
