/*
 * Builds a BIFF8 workbook stream from a Workbook and wraps it in a compound file. buildStream
 * writes every sheet's substream first, which fills the shared string table as text cells are met.
 * It then writes the globals (fonts, cell formats, sheet entries and the string table) and appends
 * the sheets behind them. A sheet's stream offset is known only once the globals are complete, so
 * each BOUNDSHEET gets a zero placeholder whose position is remembered and patched at the end.
 * Workbook style s is XF 15 + s throughout, after the fifteen style XFs.
 */
#include "exchange/BiffWriter.h"

#include "exchange/ByteIo.h"
#include "exchange/CompoundFile.h"

#include <QHash>
#include <algorithm>

namespace exchange {

using namespace exchange::bytes;

namespace {

enum Record : unsigned {
    kBof = 0x0809, kEof = 0x000A, kCodepage = 0x0042, kWindow1 = 0x003D, kFont = 0x0031,
    kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
    kExtSst = 0x00FF, kDateMode = 0x0022, kPrecision = 0x000E, kInterfaceHdr = 0x00E1,
    kMms = 0x00C1, kInterfaceEnd = 0x00E2, kDsf = 0x0161,
    kCalcMode = 0x000D, kCalcCount = 0x000C, kRefMode = 0x000F, kIteration = 0x0011,
    kDelta = 0x0010, kSaveRecalc = 0x005F, kPrintHeaders = 0x002A, kPrintGridlines = 0x002B,
    kGridSet = 0x0082, kGuts = 0x0080, kDefaultRowHeight = 0x0225, kWsBool = 0x0081,
    kDefColWidth = 0x0055, kColInfo = 0x007D, kDimensions = 0x0200, kRow = 0x0208,
    kNumber = 0x0203, kLabelSst = 0x00FD, kBlank = 0x0201, kWindow2 = 0x023E,
};

constexpr int kFirstCellXf = 15;  // XFs 0-14 are the style XFs every workbook has

void record(QByteArray& out, unsigned type, const QByteArray& body)
{
    // A record is a 4-byte header of type and body length, then the body; callers keep each body
    // within kMaxRecordData, and Q_ASSERT checks this only in debug builds.
    Q_ASSERT(body.size() <= kMaxRecordData);
    put16(out, type);
    put16(out, static_cast<unsigned>(body.size()));
    out.append(body);
}

QByteArray body16(unsigned v)
{
    QByteArray b;
    put16(b, v);
    return b;
}

bool fitsLatin1(const QString& s)
{
    // The width is decided for a whole string: one character above 0xFF makes every character two
    // bytes.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// A short string as in FONT and BOUNDSHEET: 8-bit length, flag, characters.
void putShortString(QByteArray& out, const QString& s)
{
    // The length field is one byte, so a 300-character name keeps only its first 255.
    const QString t = s.left(255);
    const bool wide = !fitsLatin1(t);
    put8(out, static_cast<unsigned>(t.size()));
    put8(out, wide ? 1 : 0);
    for (QChar c : t) {
        if (wide)
            put16(out, c.unicode());
        else
            put8(out, c.unicode());
    }
}

// kind is 0x0005 for the workbook globals and 0x0010 for a worksheet, as the callers below pass
// it.
QByteArray bof(unsigned kind)
{
    QByteArray b;
    put16(b, 0x0600);  // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x00000006);
    return b;
}

struct Styles {
    std::vector<FontStyle> fonts;       // distinct fonts; [0] the default
    std::vector<int> fontOfStyle;      // style index -> index into fonts

    // Needs at least one style. fonts[0] is the first style's font, and fontOfStyle[s] indexes
    // style s's font among the distinct fonts, found by linear search.
    explicit Styles(const Workbook& wb)
    {
        fonts.push_back(wb.styles.front().font);
        for (const CellStyle& s : wb.styles) {
            auto it = std::find(fonts.begin(), fonts.end(), s.font);
            if (it == fonts.end()) {
                fonts.push_back(s.font);
                it = fonts.end() - 1;
            }
            fontOfStyle.push_back(static_cast<int>(it - fonts.begin()));
        }
    }
    // Font index 4 does not exist in BIFF: the fifth FONT record is font 5.
    static int recordIndex(int font) { return font == 0 ? 0 : font + 4; }
};

QByteArray fontRecord(const FontStyle& f)
{
    QByteArray b;
    put16(b, static_cast<unsigned>(f.heightTwips));
    put16(b, f.italic ? 0x0002 : 0);
    put16(b, static_cast<unsigned>(f.colour));
    put16(b, f.bold ? 700 : 400);
    put16(b, 0);  // no super/subscript
    put8(b, 0);   // no underline
    put8(b, 2);   // roman family
    put8(b, 0x86);  // GB2312 character set
    put8(b, 0);
    putShortString(b, f.name);
    return b;
}

// used: the attributes (number format, font, alignment, border, fill,
// protection) a cell format sets itself instead of taking from its style.
QByteArray xfRecord(int font, int format, bool styleXf, unsigned alignment, unsigned used)
{
    QByteArray b;
    put16(b, static_cast<unsigned>(font));
    put16(b, static_cast<unsigned>(format));
    put16(b, styleXf ? 0xFFF5 : 0x0001);  // locked; style XFs have no parent
    put8(b, alignment);
    put8(b, 0);  // no rotation
    put8(b, 0);  // no indent
    put8(b, used);
    put32(b, 0);  // no borders
    put32(b, 0);
    put16(b, 0x20C0);  // window text / window background colours
    return b;
}

unsigned alignmentByte(const CellStyle& s)
{
    // Horizontal goes in the low three bits and vertical in bits 4 to 6: Centre with Top gives
    // 0x02, and General with Bottom gives 0x20, the alignment also given to the style XFs in
    // buildStream.
    unsigned h = 0;
    switch (s.horizontal) {
    case HAlign::General: h = 0; break;
    case HAlign::Left: h = 1; break;
    case HAlign::Centre: h = 2; break;
    case HAlign::Right: h = 3; break;
    }
    unsigned v = 2;
    switch (s.vertical) {
    case VAlign::Top: v = 0; break;
    case VAlign::Centre: v = 1; break;
    case VAlign::Bottom: v = 2; break;
    }
    return h | (v << 4);
}

// The shared string table, cut into an SST record and CONTINUE records no
// longer than one record body; a string's header is never cut and its
// characters are cut only between characters, the continuation starting with
// the character-size flag.
class SstWriter {
public:
    explicit SstWriter(int bucketSize) : bucketSize_(bucketSize)
    {
        // These eight bytes become the total reference count and the count of distinct strings,
        // known only in write().
        current_.append(8, '\0');  // the two counts, filled in by write()
    }

    void add(const QString& s)
    {
        const bool wide = !fitsLatin1(s);
        const int unit = wide ? 2 : 1;
        // A string's 3-byte header and its first character must fit in the current record, or it
        // starts a new CONTINUE, so a header is never cut; an empty string needs the same room.
        if (current_.size() + 3 + unit > kMaxRecordData)
            startRecord();
        // Strings 0, bucketSize, 2×bucketSize and so on are marked with the record they start in
        // and their header's offset in that body, for EXTSST.
        if (count_ % bucketSize_ == 0)
            marks_.push_back({bodies_.size(), current_.size()});
        put16(current_, static_cast<unsigned>(s.size()));
        put8(current_, wide ? 1 : 0);
        int i = 0;
        while (i < s.size()) {
            // Room is counted in whole characters: a wide string with 3 bytes left gets 1
            // character, and the odd byte stays unused.
            int room = static_cast<int>((kMaxRecordData - current_.size()) / unit);
            if (room <= 0) {
                startRecord();
                // A CONTINUE body that goes on with characters starts with the width flag again,
                // which takes a byte of its room.
                put8(current_, wide ? 1 : 0);
                room = static_cast<int>((kMaxRecordData - current_.size()) / unit);
            }
            const int n = std::min<int>(room, static_cast<int>(s.size()) - i);
            for (int k = 0; k < n; ++k) {
                const unsigned c = s.at(i + k).unicode();
                if (wide)
                    put16(current_, c);
                else
                    put8(current_, c);
            }
            i += n;
        }
        ++count_;
    }

    // Appends the SST and CONTINUE records to out (whose size is the stream
    // position), then the EXTSST index of every bucketSize-th string.
    void write(QByteArray& out, quint32 totalReferences)
    {
        // The body being filled goes last; bodies_[0] is the SST body, and the rest are CONTINUE
        // bodies.
        bodies_.push_back(current_);
        set32(bodies_[0], 0, totalReferences);
        set32(bodies_[0], 4, static_cast<quint32>(count_));
        std::vector<qsizetype> recordStarts;
        // out.size() is taken as the stream position of the SST header, so out must hold the
        // stream from its start. With the SST at 1200 and a 2000-byte body, the first CONTINUE
        // starts at 1200+4+2000 = 3204.
        qsizetype pos = out.size();
        for (const QByteArray& b : bodies_) {
            recordStarts.push_back(pos);
            pos += 4 + b.size();
        }
        QByteArray ext;
        put16(ext, static_cast<unsigned>(bucketSize_));
        for (const Mark& m : marks_) {
            // Each entry holds the absolute offset of the marked string's header, its offset from
            // its record's start counting the 4-byte header, and a zero.
            put32(ext, static_cast<quint32>(recordStarts[m.record] + 4 + m.offset));
            put16(ext, static_cast<unsigned>(4 + m.offset));
            put16(ext, 0);
        }
        for (size_t r = 0; r < bodies_.size(); ++r)
            record(out, r == 0 ? kSst : kContinue, bodies_[r]);
        record(out, kExtSst, ext);
    }

private:
    struct Mark {
        size_t record;
        qsizetype offset;
    };
    void startRecord()
    {
        bodies_.push_back(current_);
        current_.clear();
    }

    int bucketSize_;
    QByteArray current_;
    std::vector<QByteArray> bodies_;
    std::vector<Mark> marks_;
    int count_ = 0;
};

struct SharedStrings {
    QHash<QString, quint32> index;
    std::vector<QString> strings;
    quint32 references = 0;

    quint32 add(const QString& s)
    {
        // Every call counts, duplicates included: three cells with the same text give references 3
        // but one stored string.
        ++references;
        auto it = index.find(s);
        if (it != index.end())
            return it.value();
        const quint32 i = static_cast<quint32>(strings.size());
        index.insert(s, i);
        strings.push_back(s);
        return i;
    }
};

// Writes one worksheet substream, BOF to EOF, into out and adds its texts to sst. Rows past
// kMaxRows and columns past kMaxColumns are left out of every part.
void writeSheet(QByteArray& out, const Sheet& sheet, bool selected, SharedStrings& sst)
{
    record(out, kBof, bof(0x0010));
    record(out, kCalcMode, body16(1));
    record(out, kCalcCount, body16(100));
    record(out, kRefMode, body16(1));
    record(out, kIteration, body16(0));
    {
        QByteArray d;
        putDouble(d, 0.001);
        record(out, kDelta, d);
    }
    record(out, kSaveRecalc, body16(1));
    record(out, kPrintHeaders, body16(0));
    record(out, kPrintGridlines, body16(0));
    record(out, kGridSet, body16(1));
    record(out, kGuts, QByteArray(8, '\0'));
    {
        QByteArray d;
        put16(d, 0);
        put16(d, static_cast<unsigned>(sheet.defaultRowHeightTwips));
        record(out, kDefaultRowHeight, d);
    }
    record(out, kWsBool, body16(0x04C1));
    record(out, kDefColWidth, body16(static_cast<unsigned>(sheet.defaultColumnWidthChars)));

    // Columns run up to the longer of the two vectors; a column with neither a positive width nor
    // a style gets no COLINFO.
    const int columnInfos = static_cast<int>(std::max(sheet.columnWidths.size(), sheet.columnStyles.size()));
    for (int c = 0; c < columnInfos && c < kMaxColumns; ++c) {
        const int width = c < static_cast<int>(sheet.columnWidths.size()) ? sheet.columnWidths[c] : 0;
        const int style = c < static_cast<int>(sheet.columnStyles.size()) ? sheet.columnStyles[c] : 0;
        if (width <= 0 && style == 0)
            continue;
        QByteArray d;
        put16(d, static_cast<unsigned>(c));
        put16(d, static_cast<unsigned>(c));
        // With only a style set, the default width in characters is scaled by 256: a default of 8
        // gives 2048.
        put16(d, static_cast<unsigned>(width > 0 ? width : sheet.defaultColumnWidthChars * 256));
        // Style 0 is XF 15, matching the XF order written in buildStream.
        put16(d, static_cast<unsigned>(kFirstCellXf + style));
        put16(d, width > 0 ? 0x0002 : 0);
        put16(d, 0);
        record(out, kColInfo, d);
    }

    // Extent of the cells.
    const int rowCount = std::min<int>(static_cast<int>(sheet.rows.size()), kMaxRows);
    int firstRow = -1, lastRow = -1, firstCol = kMaxColumns, lastCol = -1;
    for (int r = 0; r < rowCount; ++r) {
        const std::vector<Cell>& cells = sheet.rows[r].cells;
        for (int c = 0; c < static_cast<int>(cells.size()) && c < kMaxColumns; ++c) {
            // Only an Empty cell with style 0 is left out; any Text cell counts, even one with
            // empty text.
            if (cells[c].kind == Cell::Kind::Empty && cells[c].style == 0)
                continue;
            if (firstRow < 0)
                firstRow = r;
            lastRow = r;
            firstCol = std::min(firstCol, c);
            lastCol = std::max(lastCol, c);
        }
    }
    {
        QByteArray d;
        // Last row and column are stored one past the last used: a single cell at row 2, column 3
        // gives rows 2 to 3 and columns 3 to 4. A sheet with no counted cell writes zeros.
        put32(d, firstRow < 0 ? 0 : static_cast<quint32>(firstRow));
        put32(d, firstRow < 0 ? 0 : static_cast<quint32>(lastRow + 1));
        put16(d, firstRow < 0 ? 0 : static_cast<unsigned>(firstCol));
        put16(d, firstRow < 0 ? 0 : static_cast<unsigned>(lastCol + 1));
        put16(d, 0);
        record(out, kDimensions, d);
    }

    // Rows in blocks of 32: the ROW records, then their cells.
    for (int block = 0; block < rowCount; block += 32) {
        const int end = std::min(block + 32, rowCount);
        for (int r = block; r < end; ++r) {
            const Row& row = sheet.rows[r];
            int first = -1, last = -1;
            for (int c = 0; c < static_cast<int>(row.cells.size()) && c < kMaxColumns; ++c) {
                if (row.cells[c].kind == Cell::Kind::Empty && row.cells[c].style == 0)
                    continue;
                if (first < 0)
                    first = c;
                last = c;
            }
            // A row gets a ROW record if it has a counted cell or a custom height; a negative
            // heightTwips means the default height.
            if (first < 0 && row.heightTwips < 0)
                continue;
            QByteArray d;
            put16(d, static_cast<unsigned>(r));
            put16(d, first < 0 ? 0 : static_cast<unsigned>(first));
            put16(d, first < 0 ? 0 : static_cast<unsigned>(last + 1));
            const bool custom = row.heightTwips >= 0;
            put16(d, static_cast<unsigned>(custom ? row.heightTwips : sheet.defaultRowHeightTwips));
            put16(d, 0);
            put16(d, 0);
            // The high 16 bits hold the row's XF, XF 15, which is style 0; 0x40 is set only with a
            // custom height.
            put32(d, 0x0100u | (custom ? 0x40u : 0u) | (static_cast<quint32>(kFirstCellXf) << 16));
            record(out, kRow, d);
        }
        for (int r = block; r < end; ++r) {
            const std::vector<Cell>& cells = sheet.rows[r].cells;
            for (int c = 0; c < static_cast<int>(cells.size()) && c < kMaxColumns; ++c) {
                const Cell& cell = cells[c];
                // Every cell record begins with row, column and XF; the kind decides what follows
                // and which record, if any, is written.
                QByteArray d;
                put16(d, static_cast<unsigned>(r));
                put16(d, static_cast<unsigned>(c));
                put16(d, static_cast<unsigned>(kFirstCellXf + cell.style));
                switch (cell.kind) {
                case Cell::Kind::Text:
                    if (!cell.text.isEmpty()) {  // an empty shared string is not allowed
                        // Text is cut to kMaxTextLength before it is shared, so two long texts
                        // alike in that prefix share one SST entry.
                        put32(d, sst.add(cell.text.left(kMaxTextLength)));
                        record(out, kLabelSst, d);
                    } else if (cell.style != 0) {
                        record(out, kBlank, d);
                    }
                    break;
                case Cell::Kind::Number:
                    putDouble(d, cell.number);
                    record(out, kNumber, d);
                    break;
                case Cell::Kind::Empty:
                    // An empty cell with the default style writes no record.
                    if (cell.style != 0)
                        record(out, kBlank, d);
                    break;
                }
            }
        }
    }

    {
        QByteArray d;
        // Only the selected sheet gets 0x0600 added to the 0x00B6 every sheet has.
        put16(d, selected ? 0x06B6 : 0x00B6);
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x40);
        put16(d, 0);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        record(out, kWindow2, d);
    }
    record(out, kEof, {});
}

QByteArray buildStream(const Workbook& wb)
{
    const Styles styles(wb);

    // Sheets first: they fill the shared string table.
    SharedStrings sst;
    std::vector<QByteArray> sheetStreams;
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        QByteArray s;
        // A negative selectedSheet matches no sheet, so then no WINDOW2 is marked selected.
        writeSheet(s, wb.sheets[i], static_cast<int>(i) == wb.selectedSheet, sst);
        sheetStreams.push_back(s);
    }

    QByteArray g;
    record(g, kBof, bof(0x0005));
    record(g, kInterfaceHdr, body16(0x04B0));
    record(g, kMms, body16(0));
    record(g, kInterfaceEnd, {});
    record(g, kCodepage, body16(0x04B0));  // strings are UTF-16
    record(g, kDsf, body16(0));
    {
        QByteArray d;
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x4000);
        put16(d, 0x2000);
        put16(d, 0x0038);
        // With no selected sheet the active tab falls back to 0.
        put16(d, static_cast<unsigned>(std::max(0, wb.selectedSheet)));
        put16(d, 0);
        put16(d, 1);
        put16(d, 600);
        record(g, kWindow1, d);
    }
    record(g, kDateMode, body16(0));
    record(g, kPrecision, body16(1));
    // Four copies of the default font fill indices 0 to 3, and index 4 is skipped, so fonts[1] is
    // font 5 and fonts[2] font 6, as Styles::recordIndex computes.
    for (int i = 0; i < 4; ++i)
        record(g, kFont, fontRecord(styles.fonts.front()));
    for (size_t f = 1; f < styles.fonts.size(); ++f)
        record(g, kFont, fontRecord(styles.fonts[f]));
    // The fifteen style XFs, all on font 0 and format 0; XF 0 is the one the STYLE record below
    // names as Normal.
    for (int i = 0; i < kFirstCellXf; ++i)
        record(g, kXf, xfRecord(0, 0, true, 0x20, i == 0 ? 0x00 : 0xF4));
    for (size_t s = 0; s < wb.styles.size(); ++s) {
        const CellStyle& cs = wb.styles[s];
        // One cell XF per workbook style, in order, so style s is XF 15 + s. No FORMAT record is
        // written, so the format numbers here are built-in indices.
        record(g, kXf, xfRecord(Styles::recordIndex(styles.fontOfStyle[s]), cs.textFormat ? 49 : cs.twoDecimals ? 2 : 0, false,
                                alignmentByte(cs), s == 0 ? 0x00 : 0xFC));
    }
    {
        QByteArray d;
        put16(d, 0x8000);  // built-in style "Normal" on XF 0
        put8(d, 0);
        put8(d, 0xFF);
        record(g, kStyle, d);
    }
    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet& s : wb.sheets) {
        QByteArray d;
        put32(d, 0);  // stream position, set below
        put8(d, 0);   // visible
        put8(d, 0);   // worksheet
        putShortString(d, s.name);
        // Remembers where the offset field lies: past the 4-byte record header, at the start of
        // the body.
        sheetOffsetAt.push_back(g.size() + 4);
        record(g, kBoundSheet, d);
    }
    // Without any text no SST or EXTSST is written.
    if (!sst.strings.empty()) {
        // The bucket is at least 8 and large enough to keep EXTSST at 128 entries or fewer: 1000
        // strings give 8 (125 entries), and 5000 give 40 (125 entries).
        SstWriter w(std::max<int>(8, static_cast<int>((sst.strings.size() + 127) / 128)));
        for (const QString& s : sst.strings)
            w.add(s);
        w.write(g, sst.references);
    }
    record(g, kEof, {});

    // The globals end here, so the first sheet starts at g.size() and each next one after the
    // bytes of those before it: globals of 2000 bytes and a first sheet of 500 put the sheets at
    // 2000 and 2500.
    qsizetype pos = g.size();
    for (size_t i = 0; i < sheetStreams.size(); ++i) {
        set32(g, sheetOffsetAt[i], static_cast<quint32>(pos));
        pos += sheetStreams[i].size();
    }
    for (const QByteArray& s : sheetStreams)
        g.append(s);
    return g;
}

}  // namespace

QByteArray buildWorkbookStream(const Workbook& workbook)
{
    return buildStream(workbook);
}

QByteArray buildXlsFile(const Workbook& workbook)
{
    return cfb::buildWorkbookFile(buildWorkbookStream(workbook));
}

}  // namespace exchange
