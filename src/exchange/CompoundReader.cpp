// Reading the workbook stream out of a compound file the user picked. Every
// sector number, chain and size comes from the file: each is checked against
// the file's bounds, and every chain is followed at most once around.
#include "exchange/CompoundFile.h"

#include "exchange/ByteIo.h"
#include "exchange/CompoundLayout.h"

#include <algorithm>
#include <vector>

namespace exchange::cfb {

using namespace exchange::bytes;

namespace {

// Sector numbers up to this one name real sectors; larger values are markers such as free or end
// of chain.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
// The empty link of a directory entry.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr int kHeaderSize = 512;
constexpr int kEntrySize = 128;
constexpr int kStorage = 1;
constexpr int kStream = 2;
constexpr int kRoot = 5;

// One directory entry as read; left, right and child index entries_ and are checked only when
// followed.
struct Entry {
    QString name;
    int type = 0;
    std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
};

class Reader {
public:
    Reader(const QByteArray& file, QString* problem) : file_(file), problem_(problem) {}

    // Header, FAT and directory must be read in that order, since each uses fields the one before
    // it set.
    std::optional<WorkbookStream> workbook()
    {
        if (!header() || !readFat() || !readDirectory())
            return std::nullopt;
        const Entry* stream = find(QStringLiteral("Workbook"));
        if (!stream)
            stream = find(QStringLiteral("Book"));  // Excel 5.0 and 95
        if (!stream) {
            fail("no workbook stream");
            return std::nullopt;
        }
        // An empty stream, or one longer than the file, is refused; the bound also keeps the cast
        // to qsizetype in range.
        if (stream->size == 0 || stream->size > std::uint64_t(file_.size())) {
            fail("workbook stream size");
            return std::nullopt;
        }
        const auto size = static_cast<qsizetype>(stream->size);
        WorkbookStream out;
        // The split uses the layout constant, not the cutoff field in the header, which this
        // reader does not read.
        out.fromMiniStream = stream->size < kMiniCutoff;
        if (!(out.fromMiniStream ? readMini(stream->start, size, &out.data) : readRegular(stream->start, size, &out.data)))
            return std::nullopt;
        return out;
    }

private:
    bool fail(const char* why)
    {
        if (problem_)
            *problem_ = QString::fromLatin1(why);
        return false;
    }

    // data_ points at the file or its zero-padded copy, so reads through sector() stay inside it
    // for any sector below sectorCount_.
    const unsigned char* at(qsizetype offset) const { return data_ + offset; }
    bool validSector(std::uint32_t s) const { return s < sectorCount_; }
    // Sector s starts after the header block, which is one sector long: at 512 × (s + 1) with
    // 512-byte sectors, or 4096 × (s + 1) with 4096-byte sectors.
    const unsigned char* sector(std::uint32_t s) const { return at(qsizetype(s + 1) * sectorSize_); }

    bool header()
    {
        if (file_.size() < kHeaderSize || !hasSignature(file_))
            return fail("no compound file signature");
        const auto* h = reinterpret_cast<const unsigned char*>(file_.constData());
        if (get16(h + 0x1C) != 0xFFFE)
            return fail("byte order");
        const unsigned shift = get16(h + 0x1E);
        // A shift of 9 means 512-byte sectors (version 3), and 12 means 4096-byte sectors (version
        // 4).
        if (shift != 9 && shift != 12)
            return fail("sector size");
        if (get16(h + 0x20) != 6)
            return fail("mini sector size");
        sectorSize_ = 1 << shift;
        version4_ = shift == 12;
        if (file_.size() < 2 * sectorSize_)
            return fail("too short");
        // A last sector cut short reads as if padded with zeros.
        const qsizetype body = file_.size() - sectorSize_;
        // For example, a 1300-byte file with 512-byte sectors has a 788-byte body, 276 bytes past
        // a whole sector, so 236 zero bytes are added and sectorCount_ becomes 2.
        if (body % sectorSize_ != 0) {
            padded_ = file_;
            padded_.append(sectorSize_ - body % sectorSize_, '\0');
        }
        const QByteArray& whole = padded_.isEmpty() ? file_ : padded_;
        data_ = reinterpret_cast<const unsigned char*>(whole.constData());
        sectorCount_ = static_cast<std::uint32_t>(whole.size() / sectorSize_ - 1);
        directoryStart_ = get32(h + 0x30);
        miniFatStart_ = get32(h + 0x3C);
        miniFatCount_ = get32(h + 0x40);
        return true;
    }

    bool addFatSector(std::uint32_t s)
    {
        if (!validSector(s))
            return fail("FAT sector out of range");
        // No list can hold more FAT sectors than the file has sectors, which bounds the list and
        // the memory fat_ will take.
        if (fatSectors_.size() >= sectorCount_)
            return fail("too many FAT sectors");
        fatSectors_.push_back(s);
        return true;
    }

    // The FAT: the sectors the header lists, then those the DIFAT sectors list.
    bool readFat()
    {
        for (int i = 0; i < kHeaderDifat; ++i) {
            const std::uint32_t s = get32(at(0x4C + 4 * i));
            // Free and other marker values among the header's 109 slots are skipped rather than
            // read as sectors.
            if (s <= kLastRegularSector && !addFatSector(s))
                return false;
        }
        std::uint32_t next = get32(at(0x44));
        const std::uint32_t difatCount = get32(at(0x48));
        const int perSector = sectorSize_ / 4;
        std::vector<bool> seen(sectorCount_, false);
        // Stops after the header's DIFAT count or at a marker, whichever comes first; seen turns a
        // chain that loops back into failure.
        for (std::uint32_t n = 0; n < difatCount && next <= kLastRegularSector; ++n) {
            if (!validSector(next) || seen[next])
                return fail("DIFAT chain");
            seen[next] = true;
            const unsigned char* p = sector(next);
            // Every slot but the last names a FAT sector; the last links to the next DIFAT sector.
            for (int i = 0; i + 1 < perSector; ++i) {
                const std::uint32_t s = get32(p + 4 * i);
                if (s <= kLastRegularSector && !addFatSector(s))
                    return false;
            }
            next = get32(p + 4 * (perSector - 1));
        }
        if (fatSectors_.empty())
            return fail("no FAT");
        // fat_ holds one entry per sector number, sector size / 4 of them per FAT sector, in the
        // order the FAT sectors were listed.
        fat_.reserve(fatSectors_.size() * perSector);
        for (std::uint32_t s : fatSectors_) {
            const unsigned char* p = sector(s);
            for (int i = 0; i < perSector; ++i)
                fat_.push_back(get32(p + 4 * i));
        }
        return true;
    }

    // The sectors of the chain from first, which must hold `need` sectors.
    bool chain(std::uint32_t first, std::uint64_t need, std::vector<std::uint32_t>* out) const
    {
        out->clear();
        std::vector<bool> seen(sectorCount_, false);
        // The walk ends once need sectors are gathered, without requiring an end-of-chain marker.
        // Each step checks s against the sector count and the FAT length before indexing, and a
        // revisited sector fails. A need of zero succeeds with no sectors.
        for (std::uint32_t s = first; out->size() < need; s = fat_[s]) {
            if (!validSector(s) || s >= fat_.size() || seen[s])
                return false;
            seen[s] = true;
            out->push_back(s);
        }
        return true;
    }

    bool readRegular(std::uint32_t start, qsizetype size, QByteArray* out) const
    {
        std::vector<std::uint32_t> sectors;
        // For example, a 5000-byte stream with 512-byte sectors needs 10 sectors, and only 392
        // bytes of the last one are copied.
        if (!chain(start, (std::uint64_t(size) + sectorSize_ - 1) / sectorSize_, &sectors)) {
            if (problem_)
                *problem_ = QStringLiteral("broken sector chain");
            return false;
        }
        out->resize(size);
        qsizetype done = 0;
        for (std::uint32_t s : sectors) {
            const qsizetype n = std::min<qsizetype>(sectorSize_, size - done);
            std::memcpy(out->data() + done, sector(s), n);
            done += n;
        }
        return true;
    }

    // Directory entries in the order of the directory's sectors.
    bool readDirectory()
    {
        std::vector<std::uint32_t> sectors;
        std::vector<bool> seen(sectorCount_, false);
        // The directory chain runs until kEndOfChain, not to a count known in advance.
        for (std::uint32_t s = directoryStart_; s != kEndOfChain; s = fat_[s]) {
            if (!validSector(s) || s >= fat_.size() || seen[s])
                return fail("directory chain");
            seen[s] = true;
            sectors.push_back(s);
        }
        for (std::uint32_t s : sectors) {
            // Each 512-byte sector holds 4 entries and each 4096-byte sector 32. Every slot
            // becomes an entry, unused ones included, so entry indices match the links.
            for (int e = 0; e < sectorSize_ / kEntrySize; ++e) {
                const unsigned char* p = sector(s) + kEntrySize * e;
                Entry entry;
                entry.type = p[0x42];
                // The name field is 64 bytes (32 UTF-16 units), so a larger stated length is cut
                // to it; the name also ends at its first zero.
                const unsigned nameBytes = std::min(get16(p + 0x40), 64u);
                for (unsigned i = 0; i + 1 < nameBytes; i += 2) {
                    const char16_t c = static_cast<char16_t>(get16(p + i));
                    if (c == 0)
                        break;
                    entry.name.append(QChar(c));
                }
                entry.left = get32(p + 0x44);
                entry.right = get32(p + 0x48);
                entry.child = get32(p + 0x4C);
                entry.start = get32(p + 0x74);
                // Version 3 files may leave anything in the high half of the size.
                entry.size = get32(p + 0x78) | (version4_ ? std::uint64_t(get32(p + 0x7C)) << 32 : 0);
                entries_.push_back(std::move(entry));
            }
        }
        // Entry 0 must be the root, since find and readMini both start from it.
        if (entries_.empty() || entries_.front().type != kRoot)
            return fail("no root entry");
        return true;
    }

    // A stream among the root's children (a tree through their left and right
    // links), by name compared as the format compares them, ignoring case.
    const Entry* find(const QString& name) const
    {
        std::vector<bool> seen(entries_.size(), false);
        // A stack walk from the root's child over left and right links only. Children of storages
        // are never entered, so only streams directly under the root are found. Out-of-range or
        // already seen indices are skipped.
        std::vector<std::uint32_t> pending{entries_.front().child};
        while (!pending.empty()) {
            const std::uint32_t i = pending.back();
            pending.pop_back();
            if (i >= entries_.size() || seen[i])
                continue;
            seen[i] = true;
            const Entry& e = entries_[i];
            if (e.type == kStream && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
            // Entries of any other type, unused ones among them, end their branch.
            if (e.type == kStream || e.type == kStorage) {
                pending.push_back(e.left);
                pending.push_back(e.right);
            }
        }
        return nullptr;
    }

    // A stream in the mini stream: 64-byte pieces of the root entry's stream,
    // chained through the mini FAT.
    bool readMini(std::uint32_t start, qsizetype size, QByteArray* out)
    {
        const Entry& root = entries_.front();
        std::vector<std::uint32_t> container, miniFatSectors;
        // The container is the root entry's own regular chain, rounded up to whole sectors.
        const std::uint64_t containerSectors = (root.size + sectorSize_ - 1) / sectorSize_;
        if (root.size > std::uint64_t(file_.size()) || !chain(root.start, containerSectors, &container))
            return fail("mini stream");
        // Bounding the mini FAT count by the sector count keeps chain() from being asked for an
        // impossible number of sectors.
        if (miniFatCount_ > sectorCount_ || !chain(miniFatStart_, miniFatCount_, &miniFatSectors))
            return fail("mini FAT");
        std::vector<std::uint32_t> miniFat;
        miniFat.reserve(miniFatSectors.size() * (sectorSize_ / 4));
        for (std::uint32_t s : miniFatSectors)
            for (int i = 0; i < sectorSize_ / 4; ++i)
                miniFat.push_back(get32(sector(s) + 4 * i));

        // Only whole 64-byte mini sectors inside the root's size are valid, so m / perSector
        // always falls inside container.
        const std::uint64_t miniSectors = root.size / kMiniSector;
        const int perSector = sectorSize_ / kMiniSector;
        std::vector<bool> seen(miniSectors, false);
        out->resize(size);
        qsizetype done = 0;
        for (std::uint32_t m = start; done < size; m = miniFat[m]) {
            if (m >= miniSectors || m >= miniFat.size() || seen[m])
                return fail("mini stream chain");
            seen[m] = true;
            const qsizetype n = std::min<qsizetype>(kMiniSector, size - done);
            // With 512-byte sectors perSector is 8, so mini sector 19 lies at byte 192 of
            // container sector 2.
            std::memcpy(out->data() + done, sector(container[m / perSector]) + (m % perSector) * kMiniSector, n);
            done += n;
        }
        return true;
    }

    // file_ is a reference, so a Reader must not outlive the array it was given;
    // readWorkbookStream uses one only within a single call.
    const QByteArray& file_;
    QString* problem_;
    // Stays empty unless the last sector of the file is short.
    QByteArray padded_;
    const unsigned char* data_ = nullptr;
    int sectorSize_ = 512;
    bool version4_ = false;
    std::uint32_t sectorCount_ = 0;
    std::uint32_t directoryStart_ = 0;
    std::uint32_t miniFatStart_ = 0;
    std::uint32_t miniFatCount_ = 0;
    std::vector<std::uint32_t> fatSectors_;
    std::vector<std::uint32_t> fat_;
    std::vector<Entry> entries_;
};

}  // namespace

std::optional<WorkbookStream> readWorkbookStream(const QByteArray& file, QString* problem)
{
    return Reader(file, problem).workbook();
}

}  // namespace exchange::cfb
