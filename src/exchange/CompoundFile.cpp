#include "exchange/CompoundFile.h"

#include "exchange/ByteIo.h"

#include <vector>

namespace exchange::cfb {

using namespace exchange::bytes;

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr int kSector = 512;
constexpr int kMiniSector = 64;
constexpr int kMiniCutoff = 4096;
constexpr int kHeaderDifat = 109;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

int sectorsFor(qsizetype bytes, int sectorSize) { return static_cast<int>((bytes + sectorSize - 1) / sectorSize); }

void putDirectoryEntry(QByteArray& out, const QString& name, int type, std::uint32_t child,
                       std::uint32_t start, std::uint32_t size)
{
    const qsizetype at = out.size();
    out.append(128, '\0');
    if (type == 0) {  // unused entry: no name, no links
        set32(out, at + 0x44, kFree);
        set32(out, at + 0x48, kFree);
        set32(out, at + 0x4C, kFree);
        return;
    }
    for (int i = 0; i < name.size(); ++i)
        set16(out, at + 2 * i, name.at(i).unicode());
    set16(out, at + 0x40, static_cast<unsigned>((name.size() + 1) * 2));
    out[at + 0x42] = static_cast<char>(type);
    out[at + 0x43] = 1;  // black
    set32(out, at + 0x44, kFree);
    set32(out, at + 0x48, kFree);
    set32(out, at + 0x4C, child);
    set32(out, at + 0x74, start);
    set32(out, at + 0x78, size);
}

}  // namespace

bool hasSignature(const QByteArray& bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.constData(), kSignature, 8) == 0;
}

QByteArray buildWorkbookFile(const QByteArray& stream)
{
    const bool mini = stream.size() < kMiniCutoff;
    // Sectors after the FAT and DIFAT: directory, mini FAT, then the mini
    // stream container or the stream itself.
    const int miniSectors = mini ? sectorsFor(stream.size(), kMiniSector) : 0;
    const int miniFatSectors = mini ? sectorsFor(miniSectors * 4, kSector) : 0;
    const int dataSectors = mini ? sectorsFor(qsizetype(miniSectors) * kMiniSector, kSector)
                                 : sectorsFor(stream.size(), kSector);
    const int fixedSectors = 1 + miniFatSectors + dataSectors;
    int fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? (fatSectors - kHeaderDifat + 126) / 127 : 0;
        const int total = fatSectors + difatSectors + fixedSectors;
        if (fatSectors * (kSector / 4) >= total)
            break;
        ++fatSectors;
    }
    const int firstDifat = fatSectors;
    const int directory = firstDifat + difatSectors;
    const int firstMiniFat = directory + 1;
    const int firstData = firstMiniFat + miniFatSectors;
    const int totalSectors = firstData + dataSectors;

    std::vector<std::uint32_t> fat(static_cast<size_t>(fatSectors) * (kSector / 4), kFree);
    for (int i = 0; i < fatSectors; ++i)
        fat[i] = kFatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifatSector;
    auto chain = [&fat](int first, int count) {
        for (int i = 0; i < count; ++i)
            fat[first + i] = i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain;
    };
    chain(directory, 1);
    chain(firstMiniFat, miniFatSectors);
    chain(firstData, dataSectors);

    QByteArray out;
    out.reserve(qsizetype(totalSectors + 1) * kSector);
    // Header.
    out.append(reinterpret_cast<const char*>(kSignature), 8);
    out.append(16, '\0');  // class id
    put16(out, 0x003E);
    put16(out, 0x0003);
    put16(out, 0xFFFE);
    put16(out, 9);  // 512-byte sectors
    put16(out, 6);  // 64-byte mini sectors
    out.append(6, '\0');
    put32(out, 0);  // directory sectors (version 3: 0)
    put32(out, fatSectors);
    put32(out, directory);
    put32(out, 0);  // transaction signature
    put32(out, kMiniCutoff);
    put32(out, miniFatSectors ? firstMiniFat : kEndOfChain);
    put32(out, miniFatSectors);
    put32(out, difatSectors ? firstDifat : kEndOfChain);
    put32(out, difatSectors);
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(out, i < fatSectors ? static_cast<std::uint32_t>(i) : kFree);

    // FAT.
    for (std::uint32_t v : fat)
        put32(out, v);
    // DIFAT: the FAT sectors the header has no room for.
    for (int d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < 127; ++i) {
            const int fatIndex = kHeaderDifat + d * 127 + i;
            put32(out, fatIndex < fatSectors ? static_cast<std::uint32_t>(fatIndex) : kFree);
        }
        put32(out, d + 1 < difatSectors ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEndOfChain);
    }
    // Directory: the root, the workbook, two unused entries.
    const std::uint32_t rootStart = mini && dataSectors ? static_cast<std::uint32_t>(firstData) : kEndOfChain;
    const std::uint32_t rootSize = mini ? static_cast<std::uint32_t>(miniSectors * kMiniSector) : 0;
    putDirectoryEntry(out, QStringLiteral("Root Entry"), 5, 1, rootStart, rootSize);
    const std::uint32_t streamStart = stream.isEmpty() ? kEndOfChain : mini ? 0 : static_cast<std::uint32_t>(firstData);
    putDirectoryEntry(out, QStringLiteral("Workbook"), 2, kFree, streamStart, static_cast<std::uint32_t>(stream.size()));
    putDirectoryEntry(out, QString(), 0, kFree, 0, 0);
    putDirectoryEntry(out, QString(), 0, kFree, 0, 0);
    // Mini FAT.
    if (mini) {
        const qsizetype at = out.size();
        for (int i = 0; i < miniFatSectors * (kSector / 4); ++i)
            put32(out, i < miniSectors ? (i + 1 < miniSectors ? static_cast<std::uint32_t>(i + 1) : kEndOfChain) : kFree);
        Q_ASSERT(out.size() - at == qsizetype(miniFatSectors) * kSector);
    }
    // The data, padded to whole sectors.
    out.append(stream);
    out.append(qsizetype(totalSectors + 1) * kSector - out.size(), '\0');
    return out;
}

// ---------------------------------------------------------------------------
// Reading. The checks follow the way the reading library walks the container,
// so that what passes here is what it then reads, within bounds.

namespace {

class Container {
public:
    explicit Container(const QByteArray& file) : data_(reinterpret_cast<const unsigned char*>(file.constData())), size_(file.size()) {}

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
        const unsigned shift = get16(data_ + 0x1E);
        if (shift != 9 && shift != 12)
            return fail(problem, "sector size");
        if (get16(data_ + 0x20) != 6)
            return fail(problem, "mini sector size");
        sectorSize_ = 1 << shift;
        sectorCount_ = static_cast<std::uint32_t>(size_ / sectorSize_) - 1;  // whole sectors after the header
        if (size_ < 2 * sectorSize_)
            return fail(problem, "too short");
        directoryStart_ = get32(data_ + 0x30);
        miniCutoff_ = get32(data_ + 0x38);
        miniFatCount_ = get32(data_ + 0x40);
        if (miniFatCount_ > sectorCount_)
            return fail(problem, "mini FAT count");
        return readFat(problem);
    }

    bool validSector(std::uint32_t s) const { return s < sectorCount_; }
    const unsigned char* sector(std::uint32_t s) const { return data_ + qsizetype(s + 1) * sectorSize_; }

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
        for (int i = 0; i < kHeaderDifat; ++i) {
            const std::uint32_t s = get32(data_ + 0x4C + 4 * i);
            if (s != kFree && !addFatSector(s, problem))
                return false;
        }
        const std::uint32_t difatCount = get32(data_ + 0x48);
        if (difatCount > 0) {
            if (difatCount > sectorCount_)
                return fail(problem, "DIFAT count");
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
                    if (v == kEndOfChain) {
                        end = true;
                        break;
                    }
                    if (i == perSector - 1)
                        next = v;
                    else if (v != kFree && !addFatSector(v, problem))
                        return false;
                }
                if (blocks == difatCount)
                    break;
            }
            if (blocks != difatCount)
                return fail(problem, "DIFAT count");
        }
        if (fatSectors_.empty())
            return fail(problem, "no FAT");
        const int perSector = sectorSize_ / 4;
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
            if (nameBytes > 64 || nameBytes % 2 != 0) {
                fail(problem, "directory entry name");
                return std::nullopt;
            }
            QString name;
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
        const std::uint32_t cutoff = miniFatCount_ > 0 ? miniCutoff_ : 0;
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
            const std::uint32_t need = (rootSize + sectorSize_ - 1) / sectorSize_;
            std::vector<std::uint32_t> sectors;
            if (!chain(rootStart, need, &sectors, problem))
                return std::nullopt;
            if (sectors.size() != need) {
                fail(problem, "mini stream length");
                return std::nullopt;
            }
            return WorkbookStream{gather(sectors, size), true};
        }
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

std::optional<WorkbookStream> readWorkbookStream(const QByteArray& file, QString* problem)
{
    Container c(file);
    if (!c.readHeader(problem))
        return std::nullopt;
    return c.workbook(problem);
}

}  // namespace exchange::cfb
