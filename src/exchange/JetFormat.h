#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// The building blocks of a Jet 4 database file (the .mdb of Access 2000 to
// 2003): page kinds, column kinds and their encodings. Numbers are little
// endian except inside index keys.
namespace exchange::jet {

inline constexpr int kPageSize = 4096;

enum PageType : unsigned char {
    kDefinitionPage = 0x00,  // page 0
    kDataPage = 0x01,        // rows; also long values ("LVAL") and usage maps
    kTableDefinitionPage = 0x02,
    kIndexNodePage = 0x03,
    kIndexLeafPage = 0x04,
    kUsageMapPage = 0x05,    // the bitmap behind a reference usage map
};

// Header of a data page: type, 1, free space, owner, 4 unused bytes, row count.
inline constexpr int kDataPageHeader = 14;
// Where a long-value page names its owner, it holds these four letters.
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"
// Jet writes this number in the table definition and in each column entry.
inline constexpr std::uint32_t kTableMagic = 1625;
// The General sort order of Access 2000-2003 (1033, version 0).
inline constexpr unsigned kGeneralSortOrder = 0x0409;
// Rows on one page are numbered in one byte.
inline constexpr int kMaxRowsPerPage = 255;
// The largest row a data page can hold (one row offset besides).
inline constexpr int kMaxRowSize = kPageSize - kDataPageHeader - 2;

enum class ColumnType : unsigned char {
    Boolean = 0x01,
    Byte = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Single = 0x06,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    // Text: characters (the file stores twice as many bytes); Binary: bytes;
    // ignored for the other kinds.
    int length = 0;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
};

// Kinds stored in the fixed part of a row; their size there (a Boolean
// takes none: its value is its bit in the null mask).
bool isFixedLength(ColumnType type);
int fixedSize(ColumnType type);
// Memo and OLE values sit behind a 12-byte header, inline or on long-value pages.
inline bool isLongValue(ColumnType type) { return type == ColumnType::Memo || type == ColumnType::Ole; }
bool isTextual(ColumnType type);
// The length a column entry records: bytes for text and binary, the fixed
// size otherwise, 0 for long values.
int storedLength(const ColumnDef& column);

// The address of a row: page number above, row number in the lowest byte.
inline std::uint32_t dataPointer(std::uint32_t page, unsigned row) { return (page << 8) | (row & 0xFF); }

// Text as Jet 4 stores it: UCS-2, little endian, uncompressed.
QByteArray ucs2(const QString& text);
// A name as the catalog and table definitions store it: its length in bytes
// (16 bits) and its UCS-2 text.
void putName(QByteArray& out, const QString& name);

// A date-time as Jet stores it: days since 1899-12-30 with the time of day
// as the fraction (for days before that date the fraction still counts
// forward from midnight). Whole seconds; the value reads back as the same
// second however the reader rounds.
double dateTimeValue(const QDateTime& value);
// Jet's range: the years 100 to 9999.
bool isStorableDateTime(const QDateTime& value);

}  // namespace exchange::jet
