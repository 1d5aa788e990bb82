/*
 * Lays out a version 3 compound file holding one "Workbook" stream: header, FAT sectors, any DIFAT
 * sectors, one directory sector, then either a mini FAT and the mini stream container or the
 * stream's own sectors. Every sector count is settled first, so each position and chain is known
 * before a byte is written. The parts are then appended in the same order in which they were
 * numbered. hasSignature compares only the first eight bytes.
 */
#include "exchange/CompoundFile.h"

#include "exchange/ByteIo.h"
#include "exchange/CompoundLayout.h"

#include <vector>

namespace exchange::cfb {

using namespace exchange::bytes;

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr int kSector = 512;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Rounds up: 1000 bytes need 2 sectors of 512.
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
    // The length is in bytes and counts the terminating zero, which the zero-filled entry already
    // holds: "Workbook" gives 18.
    set16(out, at + 0x40, static_cast<unsigned>((name.size() + 1) * 2));
    out[at + 0x42] = static_cast<char>(type);
    out[at + 0x43] = 1;  // black
    set32(out, at + 0x44, kFree);
    set32(out, at + 0x48, kFree);
    // Only the root passes a child, 1, which is the "Workbook" entry; left and right links stay
    // empty.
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
    // Each mini FAT entry takes 4 bytes, so one 512-byte mini FAT sector chains 128 mini sectors
    // (8192 bytes), more than the 4096-byte cutoff can need.
    const int miniFatSectors = mini ? sectorsFor(miniSectors * 4, kSector) : 0;
    const int dataSectors = mini ? sectorsFor(qsizetype(miniSectors) * kMiniSector, kSector)
                                 : sectorsFor(stream.size(), kSector);
    const int fixedSectors = 1 + miniFatSectors + dataSectors;
    int fatSectors = 1, difatSectors = 0;
    // The FAT must number every sector, including its own and the DIFAT's, so its count grows
    // until it covers them all. For example, a 100000-byte stream needs 196 data sectors and 197
    // with the directory; one FAT sector (128 entries) is too few, and two cover the 199 sectors.
    for (;;) {
        // Past the 109 FAT sector numbers in the header, each DIFAT sector lists 127 more and
        // keeps its last slot for the next DIFAT sector.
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
    // chain links consecutive sectors and ends the run with kEndOfChain; a count of zero leaves
    // the FAT as it is.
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
    // An empty stream has no sectors; a mini stream starts at mini sector 0 of the container.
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

}  // namespace exchange::cfb
