/*
 * Encodes a row in the Jet 4 layout and collects rows into data pages. encodeRow keeps short long
 * values in the row and passes longer ones to the caller's sink, which returns the header to
 * embed. DataPageBuilder keeps rows in memory and fixes their offsets only when page() lays them
 * out.
 */
#include "exchange/JetRows.h"

#include "exchange/ByteIo.h"

#include <cstring>

namespace exchange::jet {

using namespace exchange::bytes;

namespace {

// The top byte holds the flags and the low 24 bits the length, then come the pointer and 4 zero
// bytes: an inline value of 40 bytes starts with 0x80000028.
QByteArray longValueHeader(int length, unsigned flags, std::uint32_t pointer)
{
    QByteArray h;
    put32(h, (static_cast<std::uint32_t>(flags) << 24) | (static_cast<std::uint32_t>(length) & 0xFFFFFF));
    put32(h, pointer);
    put32(h, 0);
    return h;
}

// The value is narrowed to the column's width: Byte and Int16 keep the low bits, Single keeps the
// float's bits.
void putFixed(QByteArray& out, ColumnType type, const Cell& cell)
{
    switch (type) {
    case ColumnType::Byte:
        put8(out, static_cast<unsigned>(std::get<qint64>(cell)));
        break;
    case ColumnType::Int16:
        put16(out, static_cast<unsigned>(std::get<qint64>(cell)) & 0xFFFF);
        break;
    case ColumnType::Int32:
        put32(out, static_cast<std::uint32_t>(std::get<qint64>(cell)));
        break;
    case ColumnType::Single: {
        const float f = static_cast<float>(std::get<double>(cell));
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        put32(out, bits);
        break;
    }
    case ColumnType::DateTime:
        putDouble(out, std::get<double>(cell));
        break;
    default:
        break;
    }
}

}  // namespace

QByteArray inlineLongValueHeader(int length) { return longValueHeader(length, 0x80, 0); }

QByteArray singleRowLongValueHeader(int length, std::uint32_t pointer) { return longValueHeader(length, 0x40, pointer); }

QByteArray chainedLongValueHeader(int length, std::uint32_t firstPointer)
{
    return longValueHeader(length, 0x00, firstPointer);
}

// cells is read by position, so it must hold a value for each column. Example: Int32 5, Text "AB"
// and a null Memo give fixed part 4 bytes, variable offsets 6 and 10, end 10 and mask 0x03, for a
// row of 19 bytes.
QByteArray encodeRow(const TableDef& table, const std::vector<Cell>& cells, const LongValueSink& longValues)
{
    const int columns = static_cast<int>(table.columns.size());
    QByteArray fixedPart;
    QByteArray varPart;
    std::vector<int> varOffsets;
    QByteArray nullMask((columns + 7) / 8, '\0');

    int fixedLength = 0;
    for (const ColumnDef& c : table.columns)
        fixedLength += fixedSize(c.type);
    // Variable offsets count from the row start, past the 2-byte column count and the fixed part.
    const int varStart = 2 + fixedLength;

    for (int i = 0; i < columns; ++i) {
        const ColumnDef& column = table.columns[static_cast<size_t>(i)];
        const Cell& cell = cells[static_cast<size_t>(i)];
        const bool present = !std::holds_alternative<std::monostate>(cell);
        if (column.type == ColumnType::Boolean) {
            // A Boolean's value is its bit; it is never null.
            if (present && std::get<bool>(cell))
                nullMask[i / 8] = static_cast<char>(nullMask[i / 8] | (1 << (i % 8)));
            continue;
        }
        if (present)
            nullMask[i / 8] = static_cast<char>(nullMask[i / 8] | (1 << (i % 8)));
        if (isFixedLength(column.type)) {
            if (present)
                putFixed(fixedPart, column.type, cell);
            else
                fixedPart.append(QByteArray(fixedSize(column.type), '\0'));
            continue;
        }
        // A null variable column still gets an offset; with no bytes after it its length reads as
        // 0.
        varOffsets.push_back(varStart + static_cast<int>(varPart.size()));
        if (!present)
            continue;
        const QByteArray& bytes = std::get<QByteArray>(cell);
        if (isLongValue(column.type)) {
            if (bytes.size() <= kInlineLongValueLimit) {
                varPart.append(inlineLongValueHeader(static_cast<int>(bytes.size())));
                varPart.append(bytes);
            } else {
                varPart.append(longValues(bytes));
            }
        } else {
            varPart.append(bytes);
        }
    }

    QByteArray row;
    row.reserve(2 + fixedPart.size() + varPart.size() + 4 + 2 * static_cast<qsizetype>(varOffsets.size()) +
                nullMask.size());
    put16(row, static_cast<unsigned>(columns));
    row.append(fixedPart);
    // A row without variable columns has no variable part, end offset, offset table or count, only
    // the column count, fixed part and null mask.
    if (!varOffsets.empty()) {
        row.append(varPart);
        put16(row, static_cast<unsigned>(varStart + varPart.size()));  // end of the variable part
        for (auto it = varOffsets.rbegin(); it != varOffsets.rend(); ++it)
            put16(row, static_cast<unsigned>(*it));
        put16(row, static_cast<unsigned>(varOffsets.size()));
    }
    row.append(nullMask);
    return row;
}

bool DataPageBuilder::fits(int rowSize) const
{
    // A row needs its bytes plus a 2-byte offset, and a page holds at most 255 rows because row
    // numbers fit one byte.
    return rowCount() < kMaxRowsPerPage && kDataPageHeader + 2 * (rowCount() + 1) + used_ + rowSize <= kPageSize;
}

int DataPageBuilder::add(const QByteArray& row)
{
    rows_.push_back(row);
    used_ += static_cast<int>(row.size());
    return rowCount() - 1;
}

int DataPageBuilder::freeSpace() const { return kPageSize - kDataPageHeader - 2 * rowCount() - used_; }

// Rows are laid out downward from the page end in the order they were added: rows of 100 and 50
// bytes start at 3996 and 3946, and those offsets go after the 14-byte header.
QByteArray DataPageBuilder::page() const
{
    QByteArray p(kPageSize, '\0');
    p[0] = static_cast<char>(kDataPage);
    p[1] = 0x01;
    set16(p, 2, static_cast<unsigned>(freeSpace()));
    set32(p, 4, owner_);
    set16(p, 12, static_cast<unsigned>(rowCount()));
    int end = kPageSize;
    for (int i = 0; i < rowCount(); ++i) {
        const QByteArray& row = rows_[static_cast<size_t>(i)];
        const int start = end - static_cast<int>(row.size());
        std::memcpy(p.data() + start, row.constData(), static_cast<size_t>(row.size()));
        set16(p, kDataPageHeader + 2 * i, static_cast<unsigned>(start));
        end = start;
    }
    return p;
}

}  // namespace exchange::jet
