#pragma once
// Compound files laid out the ways other programs lay them out, for reader
// tests: several streams, storages with streams of their own, 4096-byte
// sectors, streams in the mini stream in any order, directory entries
// anywhere in the directory and sector chains that jump about the file.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace layout {

struct Entry {
    QString name;
    QByteArray data;
    bool storage = false;
    int parent = -1;  // index of a storage entry; -1 for the root
};

struct Options {
    int sectorShift = 9;       // 12 for 4096-byte sectors (version 4)
    int unusedEntries = 0;     // empty directory entries before the given ones
    bool scatter = false;      // place the sectors of each chain out of order
    int fatSectors = 0;        // at least this many FAT sectors; past 109 the rest are listed in DIFAT sectors
};

namespace detail {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatMark = 0xFFFFFFFD;

inline void put32(QByteArray& b, qsizetype at, std::uint32_t v) { qToLittleEndian<std::uint32_t>(v, b.data() + at); }
inline void put16(QByteArray& b, qsizetype at, unsigned v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }

// Order of names in a storage's tree: shorter first, then by upper case.
inline bool nameLess(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

}  // namespace detail

// A compound file holding entries (streams and storages, all children of the
// root unless parent says otherwise). Streams shorter than 4096 bytes go into
// the mini stream in the order given.
inline QByteArray compoundFile(const std::vector<Entry>& entries, const Options& options = {})
{
    using namespace detail;
    const int sectorSize = 1 << options.sectorShift;
    const int perSector = sectorSize / 4;

    // Logical sectors: each chain's contents, before they are placed.
    struct Chain {
        std::vector<QByteArray> sectors;
        std::uint32_t first = kEnd;
    };
    auto cut = [sectorSize](const QByteArray& bytes) {
        Chain c;
        for (qsizetype at = 0; at < bytes.size(); at += sectorSize) {
            QByteArray s = bytes.mid(at, sectorSize);
            s.append(sectorSize - s.size(), '\0');
            c.sectors.push_back(s);
        }
        return c;
    };

    // Mini stream and mini FAT.
    QByteArray mini;
    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint32_t> start(entries.size(), kEnd);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.storage || e.data.isEmpty() || e.data.size() >= 4096)
            continue;
        const auto first = static_cast<std::uint32_t>(mini.size() / 64);
        const int count = int((e.data.size() + 63) / 64);
        for (int k = 0; k < count; ++k)
            miniFat.push_back(k + 1 < count ? first + k + 1 : kEnd);
        QByteArray d = e.data;
        d.append(count * 64 - d.size(), '\0');
        mini.append(d);
        start[i] = first;
    }
    QByteArray miniFatBytes(qsizetype(miniFat.size()) * 4, '\0');
    for (size_t k = 0; k < miniFat.size(); ++k)
        put32(miniFatBytes, qsizetype(k) * 4, miniFat[k]);

    // Directory: the root, unused entries, the given ones.
    const int firstGiven = 1 + options.unusedEntries;
    const int entryCount = firstGiven + int(entries.size());
    std::vector<std::uint32_t> left(entryCount, kFree), right(entryCount, kFree), child(entryCount, kFree);
    for (int parent = -1; parent < int(entries.size()); ++parent) {
        std::vector<int> kids;
        for (int i = 0; i < int(entries.size()); ++i)
            if (entries[i].parent == parent)
                kids.push_back(i);
        std::sort(kids.begin(), kids.end(), [&](int a, int b) { return nameLess(entries[a].name, entries[b].name); });
        if (kids.empty())
            continue;
        // A tree of the sorted children: the middle one on top.
        std::vector<std::pair<int, int>> ranges{{0, int(kids.size())}};
        auto node = [&](int lo, int hi) { return std::uint32_t(firstGiven + kids[(lo + hi) / 2]); };
        child[parent < 0 ? 0 : firstGiven + parent] = node(0, int(kids.size()));
        while (!ranges.empty()) {
            const auto [lo, hi] = ranges.back();
            ranges.pop_back();
            const int mid = (lo + hi) / 2;
            const std::uint32_t self = node(lo, hi);
            if (lo < mid) {
                left[self] = node(lo, mid);
                ranges.push_back({lo, mid});
            }
            if (mid + 1 < hi) {
                right[self] = node(mid + 1, hi);
                ranges.push_back({mid + 1, hi});
            }
        }
    }

    // Chains: directory, mini FAT, mini stream, then each large stream.
    std::vector<Chain> chains;
    QByteArray directoryBytes(qsizetype(entryCount) * 128, '\0');
    directoryBytes.append((sectorSize - directoryBytes.size() % sectorSize) % sectorSize, '\0');
    chains.push_back(cut(directoryBytes));
    chains.push_back(cut(miniFatBytes));
    chains.push_back(cut(mini));
    std::vector<int> chainOf(entries.size(), -1);
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].storage && entries[i].data.size() >= 4096) {
            chainOf[i] = int(chains.size());
            chains.push_back(cut(entries[i].data));
        }

    // Place the sectors after the FAT sectors, in order or scattered.
    int dataSectors = 0;
    for (const Chain& c : chains)
        dataSectors += int(c.sectors.size());
    int fatSectors = std::max(1, options.fatSectors), difatSectors = 0;
    for (;; ++fatSectors) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + perSector - 2) / (perSector - 1) : 0;
        if (fatSectors * perSector >= fatSectors + difatSectors + dataSectors)
            break;
    }
    const int firstData = fatSectors + difatSectors;
    std::vector<std::pair<int, int>> logical;  // (chain, index)
    for (int c = 0; c < int(chains.size()); ++c)
        for (int k = 0; k < int(chains[c].sectors.size()); ++k)
            logical.push_back({c, k});
    std::vector<int> place(logical.size());
    for (int i = 0; i < int(place.size()); ++i)
        place[i] = i;
    if (options.scatter) {
        // Odd positions from the end, even ones from the start: every chain jumps back and forth.
        std::vector<int> order;
        for (int lo = 0, hi = int(place.size()) - 1; lo <= hi; ++lo, --hi) {
            order.push_back(hi);
            if (lo != hi)
                order.push_back(lo);
        }
        for (int i = 0; i < int(place.size()); ++i)
            place[order[i]] = i;
    }
    std::vector<std::vector<std::uint32_t>> where(chains.size());
    for (int c = 0; c < int(chains.size()); ++c)
        where[c].resize(chains[c].sectors.size());
    for (int i = 0; i < int(logical.size()); ++i)
        where[logical[i].first][logical[i].second] = std::uint32_t(firstData + place[i]);

    const int totalSectors = firstData + dataSectors;
    std::vector<std::uint32_t> fat(size_t(fatSectors) * perSector, kFree);
    for (int i = 0; i < fatSectors; ++i)
        fat[i] = kFatMark;
    for (int i = fatSectors; i < firstData; ++i)
        fat[i] = 0xFFFFFFFC;  // a DIFAT sector
    for (int c = 0; c < int(chains.size()); ++c) {
        const std::vector<std::uint32_t>& w = where[c];
        for (size_t k = 0; k < w.size(); ++k)
            fat[w[k]] = k + 1 < w.size() ? w[k + 1] : kEnd;
        chains[c].first = w.empty() ? kEnd : w.front();
    }

    // Directory entries.
    QByteArray directory(qsizetype(chains[0].sectors.size()) * sectorSize, '\0');
    auto writeEntry = [&](int index, const QString& name, int type, std::uint32_t first, std::uint64_t size) {
        const qsizetype at = qsizetype(index) * 128;
        for (int k = 0; k < name.size(); ++k)
            put16(directory, at + 2 * k, name.at(k).unicode());
        put16(directory, at + 0x40, name.isEmpty() ? 0 : unsigned(name.size() + 1) * 2);
        directory[at + 0x42] = char(type);
        directory[at + 0x43] = 1;
        put32(directory, at + 0x44, left[index]);
        put32(directory, at + 0x48, right[index]);
        put32(directory, at + 0x4C, child[index]);
        put32(directory, at + 0x74, first);
        put32(directory, at + 0x78, std::uint32_t(size));
        put32(directory, at + 0x7C, std::uint32_t(size >> 32));
    };
    writeEntry(0, QStringLiteral("Root Entry"), 5, mini.isEmpty() ? kEnd : chains[2].first, std::uint64_t(mini.size()));
    for (int u = 1; u < firstGiven; ++u) {
        put32(directory, qsizetype(u) * 128 + 0x44, kFree);
        put32(directory, qsizetype(u) * 128 + 0x48, kFree);
        put32(directory, qsizetype(u) * 128 + 0x4C, kFree);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.storage)
            writeEntry(firstGiven + int(i), e.name, 1, 0, 0);
        else
            writeEntry(firstGiven + int(i), e.name, 2, chainOf[i] >= 0 ? chains[chainOf[i]].first : start[i],
                       std::uint64_t(e.data.size()));
    }
    for (int e = entryCount; e < directory.size() / 128; ++e) {  // unused entries filling the last sector
        put32(directory, qsizetype(e) * 128 + 0x44, kFree);
        put32(directory, qsizetype(e) * 128 + 0x48, kFree);
        put32(directory, qsizetype(e) * 128 + 0x4C, kFree);
    }
    for (size_t k = 0; k < chains[0].sectors.size(); ++k)
        chains[0].sectors[k] = directory.mid(qsizetype(k) * sectorSize, sectorSize);

    // Header, FAT, placed sectors.
    QByteArray out(qsizetype(totalSectors + 1) * sectorSize, '\0');
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::copy(signature, signature + 8, out.begin());
    put16(out, 0x18, 0x003E);
    put16(out, 0x1A, options.sectorShift == 12 ? 4 : 3);
    put16(out, 0x1C, 0xFFFE);
    put16(out, 0x1E, unsigned(options.sectorShift));
    put16(out, 0x20, 6);
    put32(out, 0x28, options.sectorShift == 12 ? std::uint32_t(chains[0].sectors.size()) : 0);
    put32(out, 0x2C, std::uint32_t(fatSectors));
    put32(out, 0x30, chains[0].first);
    put32(out, 0x38, 4096);
    put32(out, 0x3C, chains[1].first);
    put32(out, 0x40, std::uint32_t(chains[1].sectors.size()));
    put32(out, 0x44, difatSectors ? std::uint32_t(fatSectors) : kEnd);
    put32(out, 0x48, std::uint32_t(difatSectors));
    for (int i = 0; i < 109; ++i)
        put32(out, 0x4C + 4 * i, i < fatSectors ? std::uint32_t(i) : kFree);
    for (int d = 0; d < difatSectors; ++d) {
        const qsizetype at = qsizetype(fatSectors + d + 1) * sectorSize;
        for (int i = 0; i + 1 < perSector; ++i) {
            const int listed = 109 + d * (perSector - 1) + i;
            put32(out, at + 4 * i, listed < fatSectors ? std::uint32_t(listed) : kFree);
        }
        put32(out, at + 4 * (perSector - 1), d + 1 < difatSectors ? std::uint32_t(fatSectors + d + 1) : kEnd);
    }
    for (size_t k = 0; k < fat.size(); ++k)
        put32(out, qsizetype(sectorSize) + qsizetype(k) * 4, fat[k]);
    for (int c = 0; c < int(chains.size()); ++c)
        for (size_t k = 0; k < chains[c].sectors.size(); ++k)
            std::copy(chains[c].sectors[k].begin(), chains[c].sectors[k].end(),
                      out.begin() + qsizetype(where[c][k] + 1) * sectorSize);
    return out;
}

// The usual company of a workbook stream: the two summary streams.
inline std::vector<Entry> withSummaries(const QByteArray& workbook, const QString& name = QStringLiteral("Workbook"))
{
    return {{QStringLiteral("\x05SummaryInformation"), QByteArray(200, '\x01')},
            {QStringLiteral("\x05" "DocumentSummaryInformation"), QByteArray(300, '\x02')},
            {name, workbook}};
}

// Places in a compound file, for tests that damage one on purpose.
struct Places {
    int sectorSize = 512;
    const QByteArray* file = nullptr;

    explicit Places(const QByteArray& f) : sectorSize(1 << qFromLittleEndian<quint16>(f.constData() + 0x1E)), file(&f) {}

    std::uint32_t u32(qsizetype at) const { return qFromLittleEndian<std::uint32_t>(file->constData() + at); }
    qsizetype sectorAt(std::uint32_t s) const { return qsizetype(s + 1) * sectorSize; }
    // Where the FAT entry of sector s is (the header's list of FAT sectors only).
    qsizetype fatEntry(std::uint32_t s) const
    {
        const int perSector = sectorSize / 4;
        return sectorAt(u32(0x4C + 4 * (s / perSector))) + 4 * (s % perSector);
    }
    std::uint32_t next(std::uint32_t s) const { return u32(fatEntry(s)); }
    // Where the mini FAT entry of mini sector m is.
    qsizetype miniFatEntry(std::uint32_t m) const
    {
        std::uint32_t s = u32(0x3C);
        for (std::uint32_t k = 0; k < m / (sectorSize / 4); ++k)
            s = next(s);
        return sectorAt(s) + 4 * (m % (sectorSize / 4));
    }
    // Where the directory entry of that name is, or -1.
    qsizetype entry(const QString& name) const
    {
        for (std::uint32_t s = u32(0x30); s < 0xFFFFFFFA; s = next(s))
            for (int e = 0; e < sectorSize / 128; ++e) {
                const qsizetype at = sectorAt(s) + 128 * e;
                const int chars = qFromLittleEndian<quint16>(file->constData() + at + 0x40) / 2 - 1;
                QString n;
                for (int k = 0; k < chars; ++k)
                    n.append(QChar(qFromLittleEndian<quint16>(file->constData() + at + 2 * k)));
                if (n == name)
                    return at;
            }
        return -1;
    }
};

}  // namespace layout
