#pragma once
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Usage maps of a Jet 4 file: which pages the file uses (page 1), which a
// table or index owns, and which of a table's pages have room for rows. A
// map is one row: inline (type 0, a start page and a bitmap of 512 pages)
// while its pages fit that range, else a reference map (type 1) naming map
// pages (type 0x05) of 32,736 pages each.
namespace exchange::jet {

inline constexpr int kUsageMapRowSize = 69;
inline constexpr int kInlineMapPages = (kUsageMapRowSize - 5) * 8;
inline constexpr int kReferenceMapSlots = (kUsageMapRowSize - 1) / 4;
inline constexpr std::uint32_t kPagesPerMapPage = (4096 - 4) * 8;
// The last page a reference map reaches.
inline constexpr std::uint32_t kLastMappablePage = kReferenceMapSlots * kPagesPerMapPage - 1;

struct UsageMap {
    QByteArray row;  // kUsageMapRowSize bytes
    // Map pages a reference map points to, with the numbers they were given.
    std::vector<std::pair<std::uint32_t, QByteArray>> mapPages;
};

bool fitsInlineMap(const std::vector<std::uint32_t>& sortedPages);
// pages sorted, each at most kLastMappablePage; allocatePage gives the
// numbers of new map pages.
UsageMap buildUsageMap(const std::vector<std::uint32_t>& sortedPages,
                       const std::function<std::uint32_t()>& allocatePage);

}  // namespace exchange::jet
