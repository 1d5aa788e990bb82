#include "exchange/BiffReader.h"

#include "exchange/BiffStream.h"
#include "exchange/ByteIo.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace exchange::biff8 {

using namespace exchange::bytes;

namespace {

enum RecordType : unsigned {
    kBof = 0x0809, kEof = 0x000A, kFilePass = 0x002F, kDateMode = 0x0022, kFormat = 0x041E,
    kXf = 0x00E0, kBoundSheet = 0x0085, kSst = 0x00FC, kDimensions = 0x0200,
    // The cell records of BIFF8, and the records that go with formula cells.
    kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kLabelSst = 0x00FD, kLabel = 0x0204, kRString = 0x00D6,
    kBoolErr = 0x0205, kBlank = 0x0201, kMulBlank = 0x00BE, kFormula = 0x0006, kString = 0x0207,
    kArray = 0x0221, kSharedFormula = 0x04BC, kTable = 0x0236,
    // The cell records of Excel 2.1 to 4.0, read where a BIFF8 sheet holds
    // them as other readers read them: a row, a column and three bytes of cell
    // attributes first (Excel 2.1), or the result where BIFF8 has it (the
    // formulas of Excel 3.0 and 4.0).
    kBlank2 = 0x0001, kInteger2 = 0x0002, kNumber2 = 0x0003, kLabel2 = 0x0004, kBoolErr2 = 0x0005,
    kFormula3 = 0x0206, kFormula4 = 0x0406,
    // Formulas of Excel 2.1 to 5.0 over a range of cells: each cell keeps its
    // result in its own formula record.
    kArray2 = 0x0021, kTable2 = 0x0036, kTableOp2 = 0x0037, kSharedFormula5 = 0x00BC,
};

// The BOF records of Excel 2.1, 3.0 and 4.0 files.
constexpr unsigned kOldBofs[] = {0x0009, 0x0209, 0x0409};
constexpr unsigned kBiff8 = 0x0600;
constexpr unsigned kGlobalsKind = 0x0005;
constexpr unsigned kWorksheetKind = 0x0010;
constexpr unsigned kMaxRows = 65536;
constexpr unsigned kMaxColumns = 256;
// The cell format of a number whose record names none of the workbook's.
constexpr unsigned kNoCellFormat = ~0u;

// The shared string table: an SST record and the CONTINUE records after it.
bool readStrings(const QByteArray& stream, const Record& sst, std::vector<QString>* strings)
{
    ContinuedReader in(stream, sst);
    quint32 references = 0, count = 0;
    if (!in.u32(&references) || !in.u32(&count))
        return false;
    strings->clear();
    // Every string takes at least three bytes: a count in the file reserves no more.
    strings->reserve(std::min<qsizetype>(count, (stream.size() - sst.offset) / 3));
    // A table that ends early is no fault by itself: a cell that wants a
    // string past its end is.
    for (quint32 i = 0; i < count && !in.atEnd(); ++i) {
        QString s;
        if (!in.unicodeString(&s))
            return false;
        strings->push_back(std::move(s));
    }
    return true;
}

double rkNumber(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

CellValue textCell(QString text)
{
    CellValue c;
    c.kind = text.isEmpty() ? CellValue::Kind::Empty : CellValue::Kind::Text;
    c.text = std::move(text);
    return c;
}

// The cells of one worksheet as its records place them.
class SheetCells {
public:
    SheetCells(const QByteArray& stream, const Globals& globals) : stream_(stream), globals_(globals) {}

    ReadError record(const Record& r)
    {
        const unsigned char* b = r.body;
        switch (r.type) {
        case kDimensions: {
            if (r.length < 14)
                return ReadError::Damaged;
            const quint32 rows = get32(b + 4);
            const unsigned columns = get16(b + 10);
            if (rows > kMaxRows || columns > kMaxColumns)
                return ReadError::Damaged;
            return grow(rows, columns);
        }
        case kString:
            return formulaText(r);
        case kNumber:
            if (r.length < 14)
                return ReadError::Damaged;
            return place(b, number(getDouble(b + 6), get16(b + 4)));
        case kRk:
            if (r.length < 10)
                return ReadError::Damaged;
            return place(b, number(rkNumber(get32(b + 6)), get16(b + 4)));
        case kMulRk:
            return mulRk(r);
        case kLabelSst: {
            if (r.length < 10)
                return ReadError::Damaged;
            const quint32 index = get32(b + 6);
            if (index >= globals_.strings.size())
                return ReadError::Damaged;
            return place(b, textCell(globals_.strings[index]));
        }
        case kLabel:
        case kRString: {  // a text with rich-text runs after it
            QString text;
            if (r.length < 6 || !loneString(stream_, r, 6, r.type == kRString, &text))
                return ReadError::Damaged;
            return place(b, textCell(std::move(text)));
        }
        case kBoolErr:
            if (r.length < 8)
                return ReadError::Damaged;
            return place(b, boolErr(b[6], b[7]));
        case kBlank:
            if (r.length < 6)
                return ReadError::Damaged;
            return place(b, CellValue());
        case kMulBlank:
            return mulBlank(r);
        case kFormula:
            return r.length < 20 ? ReadError::Damaged : formula(r);
        case kFormula3:
        case kFormula4:
            return r.length < 18 ? ReadError::Damaged : formula(r);
        case kArray:
        case kSharedFormula:
        case kTable:
        case kArray2:
        case kTable2:
        case kTableOp2:
        case kSharedFormula5:
            return ReadError::None;  // the cells they cover hold their results
        case kBlank2:
            if (r.length < 7)
                return ReadError::Damaged;
            return place(b, CellValue());
        case kInteger2:
            if (r.length < 9)
                return ReadError::Damaged;
            return place(b, number(get16(b + 7), kNoCellFormat));
        case kNumber2:
            if (r.length < 15)
                return ReadError::Damaged;
            return place(b, number(getDouble(b + 7), kNoCellFormat));
        case kBoolErr2:
            if (r.length < 9)
                return ReadError::Damaged;
            return place(b, boolErr(b[7], b[8]));
        case kLabel2:
            // Eight-bit text in a code page this workbook does not give: not guessed at.
            if (r.length < 4 || get16(b + 2) >= kMaxColumns)
                return ReadError::Damaged;
            unreadable_ = CellPosition{get16(b), get16(b + 2)};
            return ReadError::UnreadableCell;
        default:
            return ReadError::None;
        }
    }

    CellPosition unreadable() const { return unreadable_; }

    std::vector<std::vector<CellValue>> take() { return std::move(rows_); }

private:
    // The extent the sheet spans grows to rows and columns.
    ReadError grow(qint64 rows, qint64 columns)
    {
        rowsSpanned_ = std::max(rowsSpanned_, rows);
        columnsSpanned_ = std::max(columnsSpanned_, columns);
        return rowsSpanned_ * columnsSpanned_ > kMaxCellsPerSheet ? ReadError::TooManyCells : ReadError::None;
    }

    ReadError put(unsigned row, unsigned column, CellValue value)
    {
        if (column >= kMaxColumns)
            return ReadError::Damaged;
        pendingString_.reset();
        if (const ReadError e = grow(qint64(row) + 1, qint64(column) + 1); e != ReadError::None)
            return e;
        if (value.kind == CellValue::Kind::Empty)
            return ReadError::None;
        if (rows_.size() <= row)
            rows_.resize(row + 1);
        std::vector<CellValue>& cells = rows_[row];
        if (cells.size() <= column)
            cells.resize(column + 1);
        cells[column] = std::move(value);
        return ReadError::None;
    }
    // A cell record starting with its row and column.
    ReadError place(const unsigned char* body, CellValue value)
    {
        return put(get16(body), get16(body + 2), std::move(value));
    }

    CellValue number(double value, unsigned xf) const
    {
        CellValue c;
        c.number = value;
        const NumberShape shape = xf < globals_.shapes.size() ? globals_.shapes[xf] : NumberShape::Plain;
        if (shape != NumberShape::Plain) {
            if (std::optional<QString> date = dateText(value, shape, globals_.epoch1904)) {
                c.kind = CellValue::Kind::Text;
                c.text = std::move(*date);
                return c;
            }
        }
        if (std::optional<QString> text = numberText(value)) {
            c.kind = CellValue::Kind::Number;
            c.text = std::move(*text);
        } else {
            c.kind = CellValue::Kind::Invalid;
        }
        return c;
    }

    static CellValue boolean(bool value) { return textCell(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }
    // An error value reads as empty.
    static CellValue boolErr(unsigned value, unsigned isError) { return isError ? CellValue() : boolean(value != 0); }

    ReadError mulRk(const Record& r)
    {
        if (r.length < 6)
            return ReadError::Damaged;
        const unsigned row = get16(r.body);
        const unsigned first = get16(r.body + 2);
        const unsigned count = (r.length - 6) / 6;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char* entry = r.body + 4 + 6 * i;
            if (const ReadError e = put(row, first + i, number(rkNumber(get32(entry + 2)), get16(entry)));
                e != ReadError::None)
                return e;
        }
        return ReadError::None;
    }

    ReadError mulBlank(const Record& r)
    {
        if (r.length < 6)
            return ReadError::Damaged;
        const unsigned count = (r.length - 6) / 2;
        // Only the last blank can widen the extent.
        return count == 0 ? ReadError::None : put(get16(r.body), get16(r.body + 2) + count - 1, CellValue());
    }

    // A formula cell reads as the result saved with it: a number, a text (in
    // the STRING record that follows), a boolean; an error or an empty text
    // reads as empty.
    ReadError formula(const Record& r)
    {
        const unsigned char* b = r.body;
        if (get16(b + 12) != 0xFFFF)
            return place(b, number(getDouble(b + 6), get16(b + 4)));
        const unsigned kind = b[6];
        const ReadError e = place(b, kind == 1 ? boolean(b[8] != 0) : CellValue());
        if (kind == 0 && e == ReadError::None)
            pendingString_ = std::make_pair(get16(b), get16(b + 2));
        return e;
    }

    ReadError formulaText(const Record& r)
    {
        if (!pendingString_)
            return ReadError::None;
        const auto [row, column] = *pendingString_;
        QString text;
        if (!loneString(stream_, r, 0, false, &text))
            return ReadError::Damaged;
        return put(row, column, textCell(std::move(text)));
    }

    const QByteArray& stream_;
    const Globals& globals_;
    std::vector<std::vector<CellValue>> rows_;
    qint64 rowsSpanned_ = 0;
    qint64 columnsSpanned_ = 0;
    std::optional<std::pair<unsigned, unsigned>> pendingString_;  // row and column of a formula's text
    CellPosition unreadable_;
};

bool isBof(const Record& r, unsigned kind)
{
    return r.type == kBof && r.length >= 4 && get16(r.body) == kBiff8 && get16(r.body + 2) == kind;
}

}  // namespace

ReadError readGlobals(const QByteArray& stream, Globals* globals, bool decrypted)
{
    *globals = Globals();
    RecordWalk walk(stream);
    Record r;
    if (!walk.next(&r))
        return ReadError::Damaged;
    if (std::find(std::begin(kOldBofs), std::end(kOldBofs), r.type) != std::end(kOldBofs))
        return ReadError::OldFormat;
    if (r.type != kBof || r.length < 4)
        return ReadError::Damaged;
    if (get16(r.body) < kBiff8)
        return ReadError::OldFormat;  // Excel 5.0 and 95
    if (!isBof(r, kGlobalsKind))
        return ReadError::Damaged;

    std::vector<unsigned> xfFormats;
    QHash<unsigned, NumberShape> formats;
    int nested = 0;
    while (walk.next(&r)) {
        if (r.type == kBof) {
            ++nested;
            continue;
        }
        if (r.type == kEof && nested > 0) {
            --nested;
            continue;
        }
        if (nested > 0)
            continue;
        switch (r.type) {
        case kEof:
            globals->shapes.reserve(xfFormats.size());
            for (unsigned f : xfFormats)
                globals->shapes.push_back(formats.contains(f) ? formats.value(f) : builtInShape(f));
            return ReadError::None;
        case kFilePass:
            if (!decrypted)
                return ReadError::Encrypted;
            break;
        case kDateMode:
            if (r.length < 2)
                return ReadError::Damaged;
            globals->epoch1904 = get16(r.body) == 1;
            break;
        case kFormat: {
            if (r.length < 2)
                return ReadError::Damaged;
            ContinuedReader in(stream, r, 2);
            QString code;
            if (!in.unicodeString(&code))
                return ReadError::Damaged;
            formats.insert(get16(r.body), formatShape(code));
            break;
        }
        case kXf:
            if (r.length < 4)
                return ReadError::Damaged;
            if (xfFormats.size() < 0x10000)  // cells name their format in 16 bits
                xfFormats.push_back(get16(r.body + 2));
            break;
        case kBoundSheet: {
            if (r.length < 8)
                return ReadError::Damaged;
            const unsigned chars = r.body[6];
            const bool wide = r.body[7] & 0x01;
            if (8 + chars * (wide ? 2u : 1u) > r.length)
                return ReadError::Damaged;
            if (r.body[5] != 0)
                break;  // a chart, macro or module sheet
            Globals::Sheet sheet;
            sheet.offset = get32(r.body);
            for (unsigned i = 0; i < chars; ++i)
                sheet.name.append(QChar(static_cast<char16_t>(wide ? get16(r.body + 8 + 2 * i) : r.body[8 + i])));
            globals->sheets.push_back(std::move(sheet));
            break;
        }
        case kSst:
            if (!readStrings(stream, r, &globals->strings))
                return ReadError::Damaged;
            break;
        default:
            break;
        }
    }
    return ReadError::Damaged;  // no end to the globals
}

ReadError readSheet(const QByteArray& stream, const Globals& globals, quint32 offset, SheetTable* table,
                    CellPosition* unreadable)
{
    RecordWalk walk(stream, offset);
    Record r;
    if (offset >= stream.size() || !walk.next(&r) || !isBof(r, kWorksheetKind))
        return ReadError::Damaged;
    SheetCells cells(stream, globals);
    int nested = 0;
    while (walk.next(&r)) {
        // A chart beside the data is a substream of its own inside the sheet's.
        if (r.type == kBof) {
            ++nested;
            continue;
        }
        if (r.type == kEof) {
            if (nested == 0) {
                table->rows = cells.take();
                return ReadError::None;
            }
            --nested;
            continue;
        }
        if (nested > 0)
            continue;
        if (const ReadError e = cells.record(r); e != ReadError::None) {
            if (unreadable)
                *unreadable = cells.unreadable();
            return e;
        }
    }
    return ReadError::Damaged;  // no end to the sheet
}

}  // namespace exchange::biff8
