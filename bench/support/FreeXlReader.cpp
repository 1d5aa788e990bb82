// The import as it was before the own reader (see FreeXlReader.h): unchanged
// but for its names, so that the two can be timed in one program.
#include "FreeXlReader.h"

#include "exchange/ByteIo.h"
#include "exchange/CompoundFile.h"

#include <QFile>
#include <QTemporaryFile>
#include <cmath>
#include <cstring>
#include <freexl.h>
#include <vector>

namespace legacy {

using namespace exchange;
using namespace exchange::bytes;

// The bytes of the workbook stream. fromMiniStream tells the checker the bytes came from the mini
// stream, which changes its record length limit and how it treats empty records.
struct WorkbookStream {
    QByteArray data;
    bool fromMiniStream = false;
};

// The verdict on a workbook stream. detail names the problem that ended the check, and ok() holds
// only for Result::Ok.
struct StreamCheck {
    enum class Result { Ok, Damaged, OldFormat, Encrypted, TooLarge };
    Result result = Result::Ok;
    QString detail;
    bool ok() const { return result == Result::Ok; }
};

// The cap on rows times columns declared by one sheet's DIMENSIONS. All sheets together may
// declare twice this.
constexpr qint64 kMaxCellsPerSheet = 4 * 1024 * 1024;

namespace container {
// FAT entry markers: kFree marks an unused slot and kEndOfChain marks the last sector of a chain.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr int kSector = 512;
// The header lists up to this many FAT sectors itself. Any further FAT sectors are reached through
// the DIFAT chain.
constexpr int kHeaderDifat = 109;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
namespace {

// Reads a compound file laid out in fixed-size sectors, where sector s starts one sector past the
// header. readHeader must succeed before workbook, since it sets the sector size, the counts and
// the FAT that chain follows. The object only points into the QByteArray given to it, which must
// outlive it.
class Container {
public:
    explicit Container(const QByteArray& file) : data_(reinterpret_cast<const unsigned char*>(file.constData())), size_(file.size()) {}

    // Stores why in problem when one is given and returns false, so callers can return its result
    // directly.
    bool fail(QString* problem, const char* why)
    {
        if (problem)
            *problem = QString::fromLatin1(why);
        return false;
    }

    bool readHeader(QString* problem)
    {
        if (size_ < kSector || std::memcmp(data_, kSignature, 8) != 0)
            return fail(problem, "no compound file signature");
        if (get16(data_ + 0x1C) != 0xFFFE)
            return fail(problem, "byte order");
        // The sector shift must be 9 or 12, giving 512- or 4096-byte sectors.
        const unsigned shift = get16(data_ + 0x1E);
        if (shift != 9 && shift != 12)
            return fail(problem, "sector size");
        if (get16(data_ + 0x20) != 6)
            return fail(problem, "mini sector size");
        sectorSize_ = 1 << shift;
        // Example: a 5,120-byte file with 512-byte sectors holds 9 sectors after the header. A
        // trailing partial sector is not counted, so validSector never admits one.
        sectorCount_ = static_cast<std::uint32_t>(size_ / sectorSize_) - 1;  // whole sectors after the header
        // Besides the header, at least one whole sector must be present.
        if (size_ < 2 * sectorSize_)
            return fail(problem, "too short");
        directoryStart_ = get32(data_ + 0x30);
        miniCutoff_ = get32(data_ + 0x38);
        miniFatCount_ = get32(data_ + 0x40);
        if (miniFatCount_ > sectorCount_)
            return fail(problem, "mini FAT count");
        return readFat(problem);
    }

    // Callers pass sector only numbers that validSector has accepted, so every sector it returns
    // lies wholly inside the file.
    bool validSector(std::uint32_t s) const { return s < sectorCount_; }
    const unsigned char* sector(std::uint32_t s) const { return data_ + qsizetype(s + 1) * sectorSize_; }

    // The FAT sector list is capped at sectorCount_ entries, so a header or DIFAT listing more FAT
    // sectors than the file holds stops the read instead of growing without bound.
    bool addFatSector(std::uint32_t s, QString* problem)
    {
        if (!validSector(s))
            return fail(problem, "FAT sector out of range");
        if (fatSectors_.size() >= sectorCount_)
            return fail(problem, "too many FAT sectors");
        fatSectors_.push_back(s);
        return true;
    }

    bool readFat(QString* problem)
    {
        // The header's 109 slots are read first, with free slots skipped. Any DIFAT sectors then
        // add their FAT sectors after these, in chain order.
        for (int i = 0; i < kHeaderDifat; ++i) {
            const std::uint32_t s = get32(data_ + 0x4C + 4 * i);
            if (s != kFree && !addFatSector(s, problem))
                return false;
        }
        const std::uint32_t difatCount = get32(data_ + 0x48);
        if (difatCount > 0) {
            if (difatCount > sectorCount_)
                return fail(problem, "DIFAT count");
            // A DIFAT sector met twice means a loop, so the walk stops with an error instead of
            // circling forever.
            std::vector<bool> seen(sectorCount_, false);
            std::uint32_t next = get32(data_ + 0x44);
            std::uint32_t blocks = 0;
            const int perSector = sectorSize_ / 4;
            bool end = false;
            while (!end) {
                if (!validSector(next) || seen[next])
                    return fail(problem, "DIFAT chain");
                seen[next] = true;
                const unsigned char* p = sector(next);
                ++blocks;
                for (int i = 0; i < perSector; ++i) {
                    const std::uint32_t v = get32(p + 4 * i);
                    // An end-of-chain value ends the walk at once. If fewer DIFAT sectors were
                    // read than declared, the count check below rejects the file.
                    if (v == kEndOfChain) {
                        end = true;
                        break;
                    }
                    // The last slot of each DIFAT sector links to the next DIFAT sector and is not
                    // a FAT sector.
                    if (i == perSector - 1)
                        next = v;
                    else if (v != kFree && !addFatSector(v, problem))
                        return false;
                }
                // The walk stops after the declared number of DIFAT sectors, even if the last one
                // links further.
                if (blocks == difatCount)
                    break;
            }
            if (blocks != difatCount)
                return fail(problem, "DIFAT count");
        }
        if (fatSectors_.empty())
            return fail(problem, "no FAT");
        const int perSector = sectorSize_ / 4;
        // The FAT sectors' entries are concatenated in listed order, so fat_[s] is the successor
        // of sector s. Example: two 512-byte FAT sectors give 256 entries.
        fat_.reserve(fatSectors_.size() * perSector);
        for (std::uint32_t s : fatSectors_) {
            const unsigned char* p = sector(s);
            for (int i = 0; i < perSector; ++i)
                fat_.push_back(get32(p + 4 * i));
        }
        return true;
    }

    // The sectors of the chain from first, which must end within maxSectors.
    bool chain(std::uint32_t first, std::uint32_t maxSectors, std::vector<std::uint32_t>* out, QString* problem) const
    {
        // Follows fat_ from first until end-of-chain. It rejects a sector outside the file, one
        // the FAT does not cover, a repeat (a loop) or a chain reaching maxSectors before its end.
        // The problem text is written only when problem is non-null.
        std::vector<bool> seen(sectorCount_, false);
        std::uint32_t s = first;
        while (s != kEndOfChain) {
            if (!validSector(s) || s >= fat_.size() || seen[s] || out->size() >= maxSectors) {
                if (problem)
                    *problem = QStringLiteral("broken sector chain");
                return false;
            }
            seen[s] = true;
            out->push_back(s);
            s = fat_[s];
        }
        return true;
    }

    std::optional<WorkbookStream> workbook(QString* problem)
    {
        if (!validSector(directoryStart_)) {
            fail(problem, "directory sector");
            return std::nullopt;
        }
        // Only the first directory sector is searched, as the library does.
        const unsigned char* dir = sector(directoryStart_);
        bool haveRoot = false;
        std::uint32_t rootStart = 0, rootSize = 0;
        for (int e = 0; e < sectorSize_ / 128; ++e) {
            const unsigned char* entry = dir + 128 * e;
            const unsigned nameBytes = get16(entry + 0x40);
            // The name length is in bytes of UTF-16, including the terminator. An odd length, or
            // one over 64, fails the whole file rather than just this entry.
            if (nameBytes > 64 || nameBytes % 2 != 0) {
                fail(problem, "directory entry name");
                return std::nullopt;
            }
            QString name;
            // Code units are taken until the first zero, so padding after the terminator does not
            // enter the name.
            for (unsigned i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t c = static_cast<char16_t>(get16(entry + i));
                if (c == 0)
                    break;
                name.append(QChar(c));
            }
            if (name == QLatin1String("Root Entry")) {
                haveRoot = true;
                rootStart = get32(entry + 0x74);
                rootSize = get32(entry + 0x78);
            }
            if (name == QLatin1String("Workbook") || name == QLatin1String("Book"))
                return stream(get32(entry + 0x74), get32(entry + 0x78), haveRoot, rootStart, rootSize, problem);
        }
        fail(problem, "no workbook stream");
        return std::nullopt;
    }

    std::optional<WorkbookStream> stream(std::uint32_t start, std::uint32_t size, bool haveRoot,
                                     std::uint32_t rootStart, std::uint32_t rootSize, QString* problem)
    {
        // Without a mini FAT the cutoff is zero, so every stream is read from regular sectors.
        const std::uint32_t cutoff = miniFatCount_ > 0 ? miniCutoff_ : 0;
        // A workbook stream that is empty or claims more bytes than the file holds is rejected
        // before any chain is followed.
        if (size == 0 || size > static_cast<std::uint64_t>(size_)) {
            fail(problem, "workbook stream size");
            return std::nullopt;
        }
        if (size <= cutoff) {
            // The library reads the whole mini stream and takes the workbook
            // from its start.
            if (!haveRoot || rootSize == 0 || rootSize > static_cast<std::uint64_t>(size_) || size > rootSize) {
                fail(problem, "mini stream");
                return std::nullopt;
            }
            // The size is rounded up to whole sectors: a rootSize of 1,000 with 512-byte sectors
            // needs 2 sectors.
            const std::uint32_t need = (rootSize + sectorSize_ - 1) / sectorSize_;
            std::vector<std::uint32_t> sectors;
            if (!chain(rootStart, need, &sectors, problem))
                return std::nullopt;
            // chain already rejects a chain longer than need, so this catches one that ends early.
            if (sectors.size() != need) {
                fail(problem, "mini stream length");
                return std::nullopt;
            }
            // The workbook is the first size bytes of the mini stream, read as one run of regular
            // sectors.
            return WorkbookStream{gather(sectors, size), true};
        }
        // Same rounding as above: a 10,000-byte workbook in 512-byte sectors needs 20 sectors.
        const std::uint32_t need = (size + sectorSize_ - 1) / sectorSize_;
        std::vector<std::uint32_t> sectors;
        if (!chain(start, need, &sectors, problem))
            return std::nullopt;
        if (sectors.size() != need) {
            fail(problem, "workbook stream length");
            return std::nullopt;
        }
        return WorkbookStream{gather(sectors, size), false};
    }

    // Appends whole sectors in chain order and trims the last one to size. Example: size 1,000
    // over two 512-byte sectors takes 512 bytes, then 488. Callers pass exactly the rounded-up
    // sector count, so take is never negative.
    QByteArray gather(const std::vector<std::uint32_t>& sectors, std::uint32_t size) const
    {
        QByteArray out;
        out.reserve(size);
        for (std::uint32_t s : sectors) {
            const qsizetype take = std::min<qsizetype>(sectorSize_, size - out.size());
            out.append(reinterpret_cast<const char*>(sector(s)), take);
        }
        return out;
    }

private:
    const unsigned char* data_;
    qsizetype size_;
    int sectorSize_ = kSector;
    std::uint32_t sectorCount_ = 0;
    std::uint32_t directoryStart_ = 0;
    std::uint32_t miniCutoff_ = 0;
    std::uint32_t miniFatCount_ = 0;
    std::vector<std::uint32_t> fatSectors_;
    std::vector<std::uint32_t> fat_;
};

}  // namespace

// The header and FAT are read first, then the workbook stream. Any failure gives nullopt, with the
// reason in problem when one is given.
std::optional<WorkbookStream> readWorkbookStream(const QByteArray& file, QString* problem)
{
    Container c(file);
    if (!c.readHeader(problem))
        return std::nullopt;
    return c.workbook(problem);
}



}  // namespace container

namespace check {
namespace {

// The BIFF record types the checker inspects. Any other type passes unchecked.
enum Record : unsigned {
    kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C, kSst = 0x00FC, kCodepage = 0x0042,
    kDateMode = 0x0022, kFilePass = 0x002F, kBoundSheet = 0x0085, kDimensions = 0x0200,
    kFormat = 0x041E, kXf = 0x00E0, kNumber = 0x0203, kBoolErr = 0x0205, kRk = 0x027E,
    kMulRk = 0x00BD, kLabel = 0x0204, kLabelSst = 0x00FD,
};

// The longest record body accepted. The limit is lower for a stream taken from the mini stream.
constexpr int kMaxRecord = 8224;
constexpr int kMaxMiniRecord = 8191;
constexpr unsigned kMaxXfs = 4050;            // the most cell formats Excel keeps
// The largest declared shared string count accepted.
constexpr unsigned kMaxSharedStrings = 1024 * 1024;
// The most BOUNDSHEET records accepted.
constexpr int kMaxSheets = 1024;
constexpr int kMaxDateFormats = 2048;       // the library keeps no more
constexpr double kLastDate = 2958466.0;     // day after 9999-12-31

// A custom FORMAT index recognised as date-like. date is false for a time-only format, whose
// values are not range-checked.
struct DateFormat {
    unsigned index;
    bool date;  // date or date and time: the kinds the library counts out day by day
};

// One BOUNDSHEET entry: offset is where the sheet's BOF should be, and rows and columns are the
// extent its DIMENSIONS declared, valid once hasDimensions is set.
struct SheetState {
    quint32 offset = 0;
    bool hasDimensions = false;
    quint32 rows = 0;
    unsigned columns = 0;
};

// Walks the workbook stream record by record, rejecting what the library would misread or spend
// too long on. run is the only entry point. record dispatches on type and updates the shared
// state: the substream flag, the sheet list and active sheet, the formats, and the shared string
// progress carried across CONTINUE records. rec_ and len_ give every helper the current record's
// body.
class Checker {
public:
    Checker(const QByteArray& stream, bool mini)
        : data_(reinterpret_cast<const unsigned char*>(stream.constData())), size_(stream.size()),
          mini_(mini), maxRecord_(mini ? kMaxMiniRecord : kMaxRecord) {}

    StreamCheck run()
    {
        qsizetype pos = 0;
        bool first = true;
        // Each record is a 2-byte type and a 2-byte body length. Fewer than 4 bytes left ends the
        // walk quietly.
        while (size_ - pos >= 4) {
            const unsigned type = get16(data_ + pos);
            const unsigned length = get16(data_ + pos + 2);
            // The library ends a regular stream at an empty record of type
            // 0, but reads on past one in the mini stream.
            if (type == 0 && length == 0 && !mini_)
                break;
            if (static_cast<int>(length) > maxRecord_)
                return damaged("record too long");
            if (pos + 4 + length > size_)
                return damaged("record past the end of the stream");
            rec_ = data_ + pos + 4;
            len_ = length;
            // The first record must be a BOF whose version field reads BIFF8. Any other version is
            // reported as OldFormat rather than as damage.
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
        if (first)
            return damaged("empty stream");
        // The stream ended while a shared string still waited for its CONTINUE.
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
    // Records the outcome and returns a copy of it. reject wraps this for the bool-returning
    // record handlers.
    StreamCheck fail(StreamCheck::Result r, const char* why)
    {
        result_.result = r;
        result_.detail = QString::fromLatin1(why);
        return result_;
    }
    StreamCheck damaged(const char* why) { return fail(StreamCheck::Result::Damaged, why); }
    bool reject(const char* why)
    {
        damaged(why);
        return false;
    }

    bool record(unsigned type, quint32 offset)
    {
        // CONTINUE matters only after an SST, and any other CONTINUE is ignored. previousType_ is
        // not updated here, so a run of CONTINUE records after an SST all extend the table.
        if (type == kContinue)
            return previousType_ == kSst ? sstContinue() : true;
        // Any other record while a shared string waits for characters means the string was cut
        // off.
        if (pendingChars_ > 0)
            return reject("shared string cut off");
        previousType_ = type;
        // Between substreams only a BOF is allowed. A BOF at a BOUNDSHEET's offset makes that
        // sheet active. Otherwise active_ stays -1, so that substream's cells are rejected and its
        // DIMENSIONS ignored.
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
            // EOF closes the substream and deactivates the sheet, so the next record must be a
            // BOF.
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
            // A FILEPASS record reports Encrypted instead of Damaged.
            fail(StreamCheck::Result::Encrypted, "password protected");
            return false;
        case kBoundSheet:
            return boundSheet();
        case kDimensions:
            return dimensions();
        case kFormat:
            return format();
        case kXf:
            // XF records are stored in order, so a record's position in xfFormats_ is the XF index
            // that cell records name. The format index sits at body offset 2.
            if (len_ < 4)
                return reject("short XF");
            if (xfFormats_.size() >= kMaxXfs)
                return reject("too many XF records");
            xfFormats_.push_back(get16(rec_ + 2));
            return true;
        case kNumber:
            if (len_ < 14)
                return reject("short record");
            // NUMBER holds row, column and XF, then an 8-byte double at offset 6, which is
            // range-checked when its XF is a date.
            return cell(get16(rec_), get16(rec_ + 2)) && dateValue(get16(rec_ + 4), getDouble(rec_ + 6));
        case kBoolErr:
            return len_ >= 7 ? cell(get16(rec_), get16(rec_ + 2)) : reject("short record");
        case kRk:
            if (len_ < 10)
                return reject("short record");
            // RK holds its XF at offset 4 and a 4-byte RK value at offset 6.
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
            // The index must name a string already read in full from the SST. For example, when
            // sstDone_ is 3, indexes 0 to 2 pass, and cells before any SST are rejected.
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
        // The active sheet must already have its DIMENSIONS.
        if (active_ < 0)
            return reject("cell outside a worksheet");
        const SheetState& s = sheets_[active_];
        if (!s.hasDimensions)
            return reject("cell before DIMENSIONS");
        // Example: DIMENSIONS of 10 rows and 3 columns accept rows 0 to 9 and columns 0 to 2.
        if (row >= s.rows || column >= s.columns)
            return reject("cell outside DIMENSIONS");
        return true;
    }

    bool isDateXf(unsigned xf) const
    {
        // The XF index maps to a format index. An unknown XF, or a format that is neither built-in
        // nor among the stored FORMAT records, counts as not a date.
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
        // The negated comparison also rejects NaN. Example: 2958465.5 passes, since its floor is
        // below kLastDate, and 2958466.0 fails.
        if (isDateXf(xf) && !(std::floor(value) < kLastDate))
            return reject("date out of range");
        return true;
    }

    bool rkValue(unsigned xf, const unsigned char* p)
    {
        // Bit 1 set means a signed 30-bit integer in the upper bits, taken by shifting right 2.
        // Bit 1 clear means the upper 30 bits of a double whose low 32 bits are zero. In both
        // cases bit 0 divides by 100. Example: raw 303 has both bits set, giving 75, then 0.75.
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
        // A MULRK holds row and first column, then 6-byte pairs of XF and RK, then a 2-byte last
        // column. The loop condition leaves that last field out: a body of 18 bytes gives pairs at
        // offsets 4 and 10, in columns first and first + 1.
        if (len_ < 6)
            return reject("short record");
        unsigned column = get16(rec_ + 2);
        if (!cell(get16(rec_), column))
            return false;
        for (unsigned off = 4; off + 6 < len_; off += 6, ++column) {
            if (!cell(get16(rec_), column) || !rkValue(get16(rec_ + off), rec_ + off + 2))
                return false;
        }
        return true;
    }

    // The string options of BIFF8: rich-text runs and phonetic data add
    // fields between the flag byte and the characters.
    static unsigned optionBytes(unsigned flags) { return ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0); }

    // A LABEL holds row, column and XF, then a character count at offset 6 and a flag byte at 8,
    // then the optional fields and the characters. Example: 5 two-byte characters with rich text
    // need 9 + 2 + 10 = 21 bytes.
    bool label()
    {
        if (len_ < 9)
            return reject("short record");
        if (!cell(get16(rec_), get16(rec_ + 2)))
            return false;
        const unsigned chars = get16(rec_ + 6);
        const unsigned flags = rec_[8];
        const qint64 need = 9 + optionBytes(flags) + qint64(chars) * ((flags & 1) ? 2 : 1);
        if (chars == 0 || need > len_)
            return reject("label string");
        return true;
    }

    bool boundSheet()
    {
        // A BOUNDSHEET holds a 4-byte offset, then the name length at 6 and a width flag at 7.
        // Example: a 6-character 8-bit name needs 14 bytes. Each accepted record adds a sheet that
        // a later BOF at that offset activates.
        if (len_ < 8)
            return reject("short record");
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
        // A DIMENSIONS outside an active sheet is skipped, but a second one in the same sheet is
        // rejected.
        if (active_ < 0)
            return true;  // not a worksheet the library keeps
        SheetState& s = sheets_[active_];
        if (s.hasDimensions)
            return reject("second DIMENSIONS");
        // The rows field at offset 4 and the columns field at offset 10 become the exclusive
        // bounds that cell checks against.
        s.rows = get32(rec_ + 4);
        s.columns = get16(rec_ + 10);
        if (s.rows > 65536 || s.columns > 256)
            return reject("DIMENSIONS beyond the format");
        const qint64 cells = qint64(s.rows) * s.columns;
        totalCells_ += cells;
        // Example: a full 65,536 by 256 sheet declares 16,777,216 cells, over the 4,194,304 cap,
        // and reports TooLarge rather than Damaged.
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
        // Example: "yyyy-mm-dd hh:mm" counts as date and time. "mm:ss" counts as a time, stored
        // with date false. "0.00" matches neither and is not stored. Past kMaxDateFormats further
        // formats are dropped, and their cells count as not dates.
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
        // Only one SST is accepted. The second 32-bit field gives its string count, and its
        // strings start at body offset 8.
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
        // With no string waiting, the CONTINUE body starts with the next string header at offset
        // 0.
        if (pendingChars_ == 0)
            return sstStrings(0);
        if (len_ < 1)
            return reject("empty CONTINUE");
        // A waiting string's CONTINUE restates the character width in its first byte. The
        // remaining characters and the pending rich-text and phonetic bytes must all fit in this
        // record. Example: 3 characters left at 2 bytes each need 1 + 6 bytes, then pendingSkip_.
        const unsigned unit = (rec_[0] & 1) ? 2 : 1;
        qint64 p = 1 + qint64(pendingChars_) * unit;
        if (p > len_)
            return reject("shared string spans records");
        pendingChars_ = 0;
        p += pendingSkip_;
        if (p > len_)
            return reject("shared string extras span records");
        ++sstDone_;
        nextSkip_ = 0;
        return sstStrings(p);
    }

    bool sstStrings(qint64 p)
    {
        // Headers are read from p until the declared count is met or the record ends. Each header
        // is a character count and a flag byte, then an optional run count (4 bytes per run) and
        // phonetic size.
        while (sstDone_ < sstCount_) {
            // The record ended exactly between strings, and the next CONTINUE carries on from
            // there.
            if (p >= len_)
                return true;
            // Rich-text and phonetic bytes that ran past the previous record are skipped at the
            // start of this one.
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
            // Characters that run past the record wait for a CONTINUE. Example: 10 two-byte
            // characters with 14 bytes available read 7 and leave pendingChars_ at 3, while 15
            // bytes would split a character and be rejected.
            if (need > available) {
                if (unit == 2 && available % 2 != 0)
                    return reject("shared string cut inside a character");
                pendingChars_ = chars - static_cast<unsigned>(available / unit);
                pendingSkip_ = skip;
                return true;
            }
            if (chars == 0)
                return reject("empty shared string");
            p = q + need + skip;
            if (p > len_) {
                // The string counts as done, but its extras that overflow the record are carried
                // as nextSkip_, capped at one record's length.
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
    // The current record's body and length, set by run before each helper is called.
    const unsigned char* rec_ = nullptr;
    unsigned len_ = 0;
    StreamCheck result_;

    bool inSubstream_ = false;
    unsigned previousType_ = 0;
    std::vector<SheetState> sheets_;
    // The index into sheets_ of the worksheet whose substream is open, or -1.
    int active_ = -1;
    // The sum of declared cells over all sheets, checked against twice the per-sheet cap.
    qint64 totalCells_ = 0;
    std::vector<unsigned> xfFormats_;
    std::vector<DateFormat> dateFormats_;

    bool sstSeen_ = false;
    // sstCount_ is the declared total and sstDone_ the strings read in full. pendingChars_ and
    // pendingSkip_ describe a string awaiting its CONTINUE. nextSkip_ holds the overflowing extras
    // of the last finished string.
    quint32 sstCount_ = 0;
    quint32 sstDone_ = 0;
    unsigned pendingChars_ = 0;
    qint64 pendingSkip_ = 0;
    qint64 nextSkip_ = 0;
};

}  // namespace

StreamCheck checkWorkbookStream(const QByteArray& stream, bool fromMiniStream)
{
    // A new checker for each call, so no state carries from one stream to another.
    return Checker(stream, fromMiniStream).run();
}


}  // namespace check

namespace {

// Writes only when the caller passed a place for the error.
void setError(ReadError* error, ReadError value)
{
    if (error)
        *error = value;
}

ReadError fromCheck(StreamCheck::Result r)
{
    switch (r) {
    case StreamCheck::Result::Ok: return ReadError::None;
    case StreamCheck::Result::Damaged: return ReadError::Damaged;
    case StreamCheck::Result::OldFormat: return ReadError::OldFormat;
    case StreamCheck::Result::Encrypted: return ReadError::Encrypted;
    case StreamCheck::Result::TooLarge: return ReadError::TooManyCells;
    }
    // Reached only for a value outside the enum, which then counts as damage.
    return ReadError::Damaged;
}

// Integers become Number with decimal text. Doubles become Number only when numberText yields
// text, else Invalid while keeping the value. Text, shared string, date, datetime and time cells
// take the library's UTF-8 text, with empty text giving Empty. Any other type leaves c as
// default-constructed.
CellValue fromLibrary(const FreeXL_CellValue& v)
{
    CellValue c;
    switch (v.type) {
    case FREEXL_CELL_INT:
        c.kind = CellValue::Kind::Number;
        c.number = v.value.int_value;
        c.text = QString::number(v.value.int_value);
        break;
    case FREEXL_CELL_DOUBLE:
        c.number = v.value.double_value;
        if (std::optional<QString> t = numberText(v.value.double_value)) {
            c.kind = CellValue::Kind::Number;
            c.text = *t;
        } else {
            c.kind = CellValue::Kind::Invalid;
        }
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        c.text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
        c.kind = c.text.isEmpty() ? CellValue::Kind::Empty : CellValue::Kind::Text;
        break;
    default:
        break;
    }
    return c;
}

}  // namespace

FreeXlFile::~FreeXlFile()
{
    // This also closes a handle left by a failed freexl_open.
    if (handle_)
        freexl_close(handle_);
}

std::unique_ptr<FreeXlFile> FreeXlFile::open(const QString& path, ReadError* error)
{
    // The steps run in order: read the file within kMaxImportFileBytes, check the signature,
    // extract and check the workbook stream, and only then open a copy with the library and list
    // its sheets. Every failure sets error and returns null. error starts as None so success
    // reports None.
    setError(error, ReadError::None);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, ReadError::FileMissing);
        return nullptr;
    }
    if (file.size() > kMaxImportFileBytes) {
        setError(error, ReadError::FileTooLarge);
        return nullptr;
    }
    // One byte more than the size tells whether the file grew meanwhile.
    const QByteArray bytes = file.read(file.size() + 1);
    if (bytes.size() > kMaxImportFileBytes) {
        setError(error, ReadError::FileTooLarge);
        return nullptr;
    }
    file.close();
    if (!cfb::hasSignature(bytes)) {
        setError(error, ReadError::NotWorkbook);
        return nullptr;
    }
    // The container's own problem text is dropped, and any container failure reports Damaged.
    const std::optional<WorkbookStream> stream = container::readWorkbookStream(bytes, nullptr);
    if (!stream) {
        setError(error, ReadError::Damaged);
        return nullptr;
    }
    const StreamCheck check = check::checkWorkbookStream(stream->data, stream->fromMiniStream);
    if (!check.ok()) {
        setError(error, fromCheck(check.result));
        return nullptr;
    }

    // The library reads by path: give it a private copy of the checked bytes.
    QTemporaryFile copy;
    // A failure to write the copy is reported as FileMissing.
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        setError(error, ReadError::FileMissing);
        return nullptr;
    }
    std::unique_ptr<FreeXlFile> xls(new FreeXlFile);
    const QByteArray localPath = QFile::encodeName(copy.fileName());
    const int rc = freexl_open(localPath.constData(), &xls->handle_);
    if (rc != FREEXL_OK || !xls->handle_) {
        // A handle left after a failure is closed by the destructor.
        setError(error, ReadError::Damaged);
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls->handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        setError(error, ReadError::Encrypted);
        return nullptr;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls->handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        setError(error, ReadError::Damaged);
        return nullptr;
    }
    // Sheet indexes pass through unsigned short, so at most 65,535 names are read.
    for (unsigned int i = 0; i < sheets && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls->handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            setError(error, ReadError::Damaged);
            return nullptr;
        }
        // A null name is kept as an empty string, so each position in sheetNames_ matches the
        // library's sheet index.
        xls->sheetNames_.append(name ? QString::fromUtf8(name) : QString());
    }
    return xls;
}

std::optional<SheetTable> FreeXlFile::readSheet(const QString& name, ReadError* error)
{
    setError(error, ReadError::None);
    // The first sheet whose name matches without regard to case is taken, so "Scores" finds
    // "SCORES".
    const qsizetype index = [&] {
        for (qsizetype i = 0; i < sheetNames_.size(); ++i)
            if (sheetNames_[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    }();
    if (index < 0) {
        setError(error, ReadError::NoSuchSheet);
        return std::nullopt;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Selecting the sheet changes the handle's active worksheet, which stays selected after this
    // call.
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) {
        setError(error, ReadError::Damaged);
        return std::nullopt;
    }
    SheetTable table;
    table.name = sheetNames_[index];
    table.rows.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<CellValue> row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK) {
                setError(error, ReadError::Damaged);
                return std::nullopt;
            }
            row.push_back(fromLibrary(v));
        }
        // Empty cells at the end of a row are not kept: a sheet may declare
        // far more columns than it fills.
        while (!row.empty() && row.back().kind == CellValue::Kind::Empty)
            row.pop_back();
        // Capacity is released for the trailing empty cells just removed.
        row.shrink_to_fit();
        table.rows.push_back(std::move(row));
    }
    return table;
}



}  // namespace legacy
