#pragma once
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "exchange/JetFormat.h"

// Rows and data pages of a Jet 4 file.
namespace exchange::jet {

// A value checked against its column: nothing (NULL), a whole number (Byte,
// Int16, Int32), a real (Single, DateTime as its day number), bytes (Text as
// UCS-2, Binary, Memo and OLE), a flag (Boolean).
using Cell = std::variant<std::monostate, qint64, double, QByteArray, bool>;

// Long values up to this many bytes stay in the row, behind their header.
inline constexpr int kInlineLongValueLimit = 64;

// Puts a long value that does not stay in the row on long-value pages and
// returns its 12-byte header.
using LongValueSink = std::function<QByteArray(const QByteArray& value)>;

// The 12-byte header of a long value kept in the row (the bytes follow it).
QByteArray inlineLongValueHeader(int length);
// The header of a long value kept whole in one row of a long-value page.
QByteArray singleRowLongValueHeader(int length, std::uint32_t pointer);
// The header of a long value spread over a chain of rows, each starting
// with the pointer to the next (0 after the last).
QByteArray chainedLongValueHeader(int length, std::uint32_t firstPointer);

// One row in the Jet 4 layout: column count, fixed part, variable part, the
// end offset, the variable offsets in reverse, their count, and the null
// mask (1 = present). cells hold one value per column of table, in order.
QByteArray encodeRow(const TableDef& table, const std::vector<Cell>& cells, const LongValueSink& longValues);

// A data page filled from its end: rows are added until one no longer fits.
class DataPageBuilder {
public:
    // owner: the table definition page, kLongValueOwner, or 0 for usage maps.
    explicit DataPageBuilder(std::uint32_t owner = 0) : owner_(owner) {}

    bool fits(int rowSize) const;
    // The row's number on the page; the row must fit.
    int add(const QByteArray& row);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    // Bytes left between the row offsets and the lowest row.
    int freeSpace() const;
    QByteArray page() const;

private:
    std::uint32_t owner_;
    std::vector<QByteArray> rows_;
    int used_ = 0;
};

}  // namespace exchange::jet
