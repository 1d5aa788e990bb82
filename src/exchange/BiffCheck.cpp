/*
 * Checks a BIFF8 workbook stream by walking its records in the same order as the reading library
 * and keeping the state it keeps. The walk stops at the first record that would make the library
 * read past a record, allocate without bound or loop for long. run() reads each record header and
 * hands every record after the opening BOF to record(), which dispatches on the type. Worksheets
 * come from BOUNDSHEET and are matched by offset to the BOF that opens their substream. XF, FORMAT
 * and SST records feed the date and shared-string checks that later cell records rely on.
 */
#include "exchange/BiffCheck.h"

#include "exchange/ByteIo.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace exchange {

using namespace exchange::bytes;

namespace {

enum Record : unsigned {
    kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C, kSst = 0x00FC, kCodepage = 0x0042,
    kDateMode = 0x0022, kFilePass = 0x002F, kBoundSheet = 0x0085, kDimensions = 0x0200,
    kFormat = 0x041E, kXf = 0x00E0, kNumber = 0x0203, kBoolErr = 0x0205, kRk = 0x027E,
    kMulRk = 0x00BD, kLabel = 0x0204, kLabelSst = 0x00FD,
};

// run() refuses any record longer than maxRecord_; the mini-stream limit sits one below the 8192
// bytes the library refuses there.
constexpr int kMaxRecord = 8224;
constexpr int kMaxMiniRecord = 8191;
constexpr unsigned kMaxXfs = 4050;            // the most cell formats Excel keeps
constexpr unsigned kMaxSharedStrings = 1024 * 1024;
constexpr int kMaxSheets = 1024;
constexpr int kMaxDateFormats = 2048;       // the library keeps no more
constexpr double kLastDate = 2958466.0;     // day after 9999-12-31

// A FORMAT index the letter scan in format() classed as date or time; date is false for a
// time-only format.
struct DateFormat {
    unsigned index;
    bool date;  // date or date and time: the kinds the library counts out day by day
};

// offset comes from BOUNDSHEET and is compared with the stream position of a later BOF; rows and
// columns come from DIMENSIONS.
struct SheetState {
    quint32 offset = 0;
    bool hasDimensions = false;
    quint32 rows = 0;
    unsigned columns = 0;
};

class Checker {
public:
    // data_ points into the caller's buffer, so the QByteArray must outlive run().
    Checker(const QByteArray& stream, bool mini)
        : data_(reinterpret_cast<const unsigned char*>(stream.constData())), size_(stream.size()),
          mini_(mini), maxRecord_(mini ? kMaxMiniRecord : kMaxRecord) {}

    StreamCheck run()
    {
        qsizetype pos = 0;
        bool first = true;
        // A header needs 4 bytes; a tail shorter than that ends the walk without complaint.
        while (size_ - pos >= 4) {
            const unsigned type = get16(data_ + pos);
            const unsigned length = get16(data_ + pos + 2);
            // The library ends a regular stream at an empty record of type
            // 0, but reads on past one in the mini stream.
            if (type == 0 && length == 0 && !mini_)
                break;
            if (static_cast<int>(length) > maxRecord_)
                return damaged("record too long");
            // For example, with size 100, pos 90 and length 10 the record would end at 104, so it
            // is refused.
            if (pos + 4 + length > size_)
                return damaged("record past the end of the stream");
            rec_ = data_ + pos + 4;
            len_ = length;
            // The opening BOF is not passed to record(), so it opens the globals substream and is
            // never matched against a sheet offset.
            if (first) {
                if (type != kBof || len_ < 4)
                    return damaged("no BOF record");
                if (get16(rec_) != 0x0600)
                    return fail(StreamCheck::Result::OldFormat, "not BIFF8");
                first = false;
                inSubstream_ = true;
            } else if (!record(type, static_cast<quint32>(pos))) {
                return result_;
            }
            pos += 4 + length;
        }
        // Still first when no complete header was read, or when a regular stream begins with an
        // empty type-0 record.
        if (first)
            return damaged("empty stream");
        if (pendingChars_ > 0)
            return damaged("shared string cut off");
        // A sheet without DIMENSIONS (a chart sheet, or one whose substream
        // is not where its BOUNDSHEET says) makes the library size the cells
        // of another sheet anew and lose what it had read.
        for (const SheetState& s : sheets_)
            if (!s.hasDimensions)
                return damaged("sheet without DIMENSIONS");
        return result_;
    }

private:
    // Overwrites any earlier outcome; every caller stops the walk right away, so the first fault
    // is the one returned.
    StreamCheck fail(StreamCheck::Result r, const char* why)
    {
        result_.result = r;
        result_.detail = QString::fromLatin1(why);
        return result_;
    }
    StreamCheck damaged(const char* why) { return fail(StreamCheck::Result::Damaged, why); }
    // Returns false so that a case can read as `return len_ >= 2 || reject(...)`.
    bool reject(const char* why)
    {
        damaged(why);
        return false;
    }

    bool record(unsigned type, quint32 offset)
    {
        // CONTINUE leaves previousType_ unchanged, so a chain of CONTINUE records after SST all
        // reach sstContinue(); after any other record they are ignored.
        if (type == kContinue)
            return previousType_ == kSst ? sstContinue() : true;
        if (pendingChars_ > 0)
            return reject("shared string cut off");
        previousType_ = type;
        // A BOF whose offset no BOUNDSHEET named leaves active_ at -1, so any cell record in that
        // substream is refused.
        if (!inSubstream_) {
            // After an EOF only a BOF may follow.
            if (type != kBof || len_ < 4)
                return reject("record outside a substream");
            inSubstream_ = true;
            active_ = -1;
            for (size_t i = 0; i < sheets_.size(); ++i)
                if (sheets_[i].offset == offset) {
                    active_ = static_cast<int>(i);
                    break;
                }
            return true;
        }
        switch (type) {
        case kEof:
            inSubstream_ = false;
            active_ = -1;
            return true;
        case kBof:
            return reject("BOF inside a substream");
        case kSst:
            return sst();
        case kCodepage:
        case kDateMode:
            return len_ >= 2 || reject("short record");
        case kFilePass:
            // The records after FILEPASS are encrypted, so the walk stops here with Encrypted.
            fail(StreamCheck::Result::Encrypted, "password protected");
            return false;
        case kBoundSheet:
            return boundSheet();
        case kDimensions:
            return dimensions();
        case kFormat:
            return format();
        case kXf:
            if (len_ < 4)
                return reject("short XF");
            if (xfFormats_.size() >= kMaxXfs)
                return reject("too many XF records");
            // XF records are numbered by their order, so entry n holds the format index of XF n.
            xfFormats_.push_back(get16(rec_ + 2));
            return true;
        case kNumber:
            if (len_ < 14)
                return reject("short record");
            return cell(get16(rec_), get16(rec_ + 2)) && dateValue(get16(rec_ + 4), getDouble(rec_ + 6));
        case kBoolErr:
            return len_ >= 7 ? cell(get16(rec_), get16(rec_ + 2)) : reject("short record");
        case kRk:
            if (len_ < 10)
                return reject("short record");
            return cell(get16(rec_), get16(rec_ + 2)) && rkValue(get16(rec_ + 4), rec_ + 6);
        case kMulRk:
            return mulRk();
        case kLabel:
            return label();
        case kLabelSst:
            if (len_ < 10)
                return reject("short record");
            if (!cell(get16(rec_), get16(rec_ + 2)))
                return false;
            // The index must be below sstDone_, the count of strings walked to their end; this
            // refuses both a string still cut off and one past the table.
            return get32(rec_ + 6) < sstDone_ || reject("shared string index");
        default:
            return true;
        }
    }

    // A cell record of the active worksheet, inside its declared extent.
    bool cell(unsigned row, unsigned column)
    {
        if (len_ < 4)
            return reject("short record");
        if (active_ < 0)
            return reject("cell outside a worksheet");
        const SheetState& s = sheets_[active_];
        if (!s.hasDimensions)
            return reject("cell before DIMENSIONS");
        // For example, DIMENSIONS of 10 rows and 3 columns admits row 9, column 2, but not row 10.
        if (row >= s.rows || column >= s.columns)
            return reject("cell outside DIMENSIONS");
        return true;
    }

    // An XF past the table, or a format that is neither built in nor recorded by format(), counts
    // as no date; the first matching entry in dateFormats_ decides.
    bool isDateXf(unsigned xf) const
    {
        if (xf >= xfFormats_.size())
            return false;
        const unsigned f = xfFormats_[xf];
        if (f >= 14 && f <= 17)
            return true;  // built-in dates
        if (f == 22)
            return true;  // built-in date and time
        if ((f >= 18 && f <= 21) || (f >= 45 && f <= 47))
            return false;  // built-in times
        for (const DateFormat& d : dateFormats_)
            if (d.index == f)
                return d.date;
        return false;
    }

    // A date is turned into text by counting days one by one: a value far
    // past the last date Excel knows would keep the reader busy for seconds.
    bool dateValue(unsigned xf, double value)
    {
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too.
        if (isDateXf(xf) && !(std::floor(value) < kLastDate))
            return reject("date out of range");
        return true;
    }

    bool rkValue(unsigned xf, const unsigned char* p)
    {
        // With bit 1 set the upper 30 bits are a signed integer, otherwise they are the high word
        // of a double whose low word is zero; bit 0 divides by 100. For example, raw 403 gives 403
        // >> 2 = 100, then 1.0.
        const quint32 raw = get32(p);
        double value;
        if (raw & 0x02) {
            value = static_cast<double>(static_cast<qint32>(raw) >> 2);
            if (raw & 0x01)
                value /= 100.0;
        } else {
            const quint64 bits = static_cast<quint64>(raw & 0xFFFFFFFCu) << 32;
            std::memcpy(&value, &bits, sizeof value);
            if (raw & 0x01)
                value /= 100.0;
        }
        return dateValue(xf, value);
    }

    bool mulRk()
    {
        if (len_ < 6)
            return reject("short record");
        unsigned column = get16(rec_ + 2);
        if (!cell(get16(rec_), column))
            return false;
        // Entries are 6 bytes from offset 4, and a 2-byte last column ends the record. For
        // example, with length 18 the loop takes offsets 4 and 10 and stops at 16.
        for (unsigned off = 4; off + 6 < len_; off += 6, ++column) {
            if (!cell(get16(rec_), column) || !rkValue(get16(rec_ + off), rec_ + off + 2))
                return false;
        }
        return true;
    }

    // The string options of BIFF8: rich-text runs and phonetic data add
    // fields between the flag byte and the characters.
    static unsigned optionBytes(unsigned flags) { return ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0); }

    bool label()
    {
        if (len_ < 9)
            return reject("short record");
        if (!cell(get16(rec_), get16(rec_ + 2)))
            return false;
        const unsigned chars = get16(rec_ + 6);
        const unsigned flags = rec_[8];
        // Nine bytes of row, column, XF, count and flags come first. For example, 5 wide
        // characters with flags 0x09 need 9 + 2 + 10 = 21 bytes.
        const qint64 need = 9 + optionBytes(flags) + qint64(chars) * ((flags & 1) ? 2 : 1);
        if (chars == 0 || need > len_)
            return reject("label string");
        return true;
    }

    bool boundSheet()
    {
        if (len_ < 8)
            return reject("short record");
        // The name length is at byte 6, and a nonzero byte 7 means two-byte characters. Every
        // BOUNDSHEET is kept, whatever kind of sheet it names.
        const unsigned chars = rec_[6];
        const qint64 need = 8 + qint64(chars) * (rec_[7] == 0 ? 1 : 2);
        if (chars == 0 || need > len_)
            return reject("sheet name");
        if (sheets_.size() >= kMaxSheets)
            return reject("too many sheets");
        SheetState s;
        s.offset = get32(rec_);
        sheets_.push_back(s);
        return true;
    }

    bool dimensions()
    {
        if (len_ < 14)
            return reject("short DIMENSIONS");
        if (active_ < 0)
            return true;  // not a worksheet the library keeps
        SheetState& s = sheets_[active_];
        if (s.hasDimensions)
            return reject("second DIMENSIONS");
        s.rows = get32(rec_ + 4);
        s.columns = get16(rec_ + 10);
        if (s.rows > 65536 || s.columns > 256)
            return reject("DIMENSIONS beyond the format");
        // For example, 65536 × 256 = 16,777,216 cells exceeds kMaxCellsPerSheet. totalCells_ grows
        // before the test, so two sheets at the full limit pass and any further cells fail.
        const qint64 cells = qint64(s.rows) * s.columns;
        totalCells_ += cells;
        if (cells > kMaxCellsPerSheet || totalCells_ > 2 * kMaxCellsPerSheet) {
            fail(StreamCheck::Result::TooLarge, "too many cells");
            return false;
        }
        s.hasDimensions = true;
        return true;
    }

    bool format()
    {
        if (len_ < 5)
            return reject("short FORMAT");
        const unsigned index = get16(rec_);
        const unsigned chars = get16(rec_ + 2);
        const unsigned flags = rec_[4];
        const unsigned start = 5 + optionBytes(flags);
        const unsigned unit = (flags & 1) ? 2 : 1;
        if (chars == 0 || start + qint64(chars) * unit > len_)
            return reject("format string");
        // Date and time formats as the library recognises them: by the
        // letters y, m, d, h and s in the format code.
        int y = 0, m = 0, d = 0, h = 0, s = 0;
        for (unsigned i = 0; i < chars; ++i) {
            const unsigned c = unit == 2 ? get16(rec_ + start + 2 * i) : rec_[start + i];
            switch (c) {
            case 'Y': case 'y': ++y; break;
            case 'M': case 'm': ++m; break;
            case 'D': case 'd': ++d; break;
            case 'H': case 'h': ++h; break;
            case 'S': case 's': ++s; break;
            default: break;
            }
        }
        // For example, "yyyy-mm-dd hh:mm" is a date and time, "d-mmm" a date and "mm:ss" a time. A
        // format with none of these letter pairs is not recorded, and once the table is full
        // further formats are dropped.
        const bool dateTime = y && m && d && h;
        const bool date = !dateTime && ((y && m) || (m && d));
        const bool time = !dateTime && !date && ((h && m) || (m && s));
        if ((dateTime || date || time) && dateFormats_.size() < kMaxDateFormats)
            dateFormats_.push_back({index, dateTime || date});
        return true;
    }

    // The shared string table: strings may run on into CONTINUE records, but
    // only as far as the library follows them.
    bool sst()
    {
        // sstSeen_ is set before the length test, so a short SST still counts as the first one.
        if (sstSeen_)
            return reject("second SST");
        sstSeen_ = true;
        if (len_ < 8)
            return reject("short SST");
        sstCount_ = get32(rec_ + 4);
        if (sstCount_ > kMaxSharedStrings)
            return reject("too many shared strings");
        return sstStrings(8);
    }

    bool sstContinue()
    {
        // With nothing pending, a CONTINUE starts at a string header.
        if (pendingChars_ == 0)
            return sstStrings(0);
        if (len_ < 1)
            return reject("empty CONTINUE");
        // The continuation opens with a flag byte giving the width of the remaining characters.
        // These characters, and then the run and phonetic extras, must fit inside this record.
        const unsigned unit = (rec_[0] & 1) ? 2 : 1;
        qint64 p = 1 + qint64(pendingChars_) * unit;
        if (p > len_)
            return reject("shared string spans records");
        pendingChars_ = 0;
        p += pendingSkip_;
        if (p > len_)
            return reject("shared string extras span records");
        // A string split across records is counted as done only once its tail has been read.
        ++sstDone_;
        nextSkip_ = 0;
        return sstStrings(p);
    }

    bool sstStrings(qint64 p)
    {
        while (sstDone_ < sstCount_) {
            // The record is spent; the walk resumes in the next CONTINUE.
            if (p >= len_)
                return true;
            // nextSkip_ holds the extras of the previous string that ran past the end of the
            // previous record.
            p += nextSkip_;
            nextSkip_ = 0;
            if (p + 3 > len_)
                return reject("shared string header");
            const unsigned chars = get16(rec_ + p);
            const unsigned flags = rec_[p + 2];
            const unsigned unit = (flags & 1) ? 2 : 1;
            qint64 skip = 0;
            qint64 q = p + 3;
            if (flags & 0x08) {
                if (q + 2 > len_)
                    return reject("shared string header");
                // Each rich-text run takes 4 bytes.
                skip += 4 * qint64(get16(rec_ + q));
                q += 2;
            }
            if (flags & 0x04) {
                if (q + 4 > len_)
                    return reject("shared string header");
                skip += get32(rec_ + q);
                q += 4;
            }
            const qint64 need = qint64(chars) * unit;
            const qint64 available = len_ - q;
            // For example, 10 wide characters with 8 bytes left read 4 characters and leave 6
            // pending. An odd byte count with wide characters would split a character, so it is
            // refused.
            if (need > available) {
                if (unit == 2 && available % 2 != 0)
                    return reject("shared string cut inside a character");
                pendingChars_ = chars - static_cast<unsigned>(available / unit);
                pendingSkip_ = skip;
                return true;
            }
            if (chars == 0)
                return reject("empty shared string");
            // The extras of a complete string may spill over; the overflow, up to one record, is
            // skipped at the start of the next one.
            p = q + need + skip;
            if (p > len_) {
                nextSkip_ = p - len_;
                if (nextSkip_ > kMaxRecord)
                    return reject("shared string extras too long");
            }
            ++sstDone_;
        }
        return true;
    }

    const unsigned char* data_;
    qsizetype size_;
    bool mini_;
    int maxRecord_;
    const unsigned char* rec_ = nullptr;
    unsigned len_ = 0;
    StreamCheck result_;

    bool inSubstream_ = false;
    unsigned previousType_ = 0;
    std::vector<SheetState> sheets_;
    // The index in sheets_ of the worksheet whose substream is open, or -1.
    int active_ = -1;
    qint64 totalCells_ = 0;
    std::vector<unsigned> xfFormats_;
    std::vector<DateFormat> dateFormats_;

    bool sstSeen_ = false;
    quint32 sstCount_ = 0;
    quint32 sstDone_ = 0;
    // Characters of a string cut off at the end of a record, still owed by the next CONTINUE.
    unsigned pendingChars_ = 0;
    qint64 pendingSkip_ = 0;
    qint64 nextSkip_ = 0;
};

}  // namespace

// A new Checker per call, so no state carries over between streams.
StreamCheck checkWorkbookStream(const QByteArray& stream, bool fromMiniStream)
{
    return Checker(stream, fromMiniStream).run();
}

}  // namespace exchange
