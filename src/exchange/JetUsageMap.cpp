/*
 * Turns a sorted page list into a usage-map row: an inline bitmap when the pages span fewer than
 * kInlineMapPages, else a reference map whose slots point at newly allocated map pages.
 */
#include "exchange/JetUsageMap.h"

#include "exchange/ByteIo.h"
#include "exchange/JetFormat.h"

namespace exchange::jet {

using namespace exchange::bytes;

namespace {

// Bits count least significant first: bit 11 sets 0x08 in byte firstByte + 1.
void setBit(QByteArray& bytes, qsizetype firstByte, std::uint32_t bit)
{
    const qsizetype at = firstByte + static_cast<qsizetype>(bit / 8);
    bytes[at] = static_cast<char>(bytes[at] | (1 << (bit % 8)));
}

}  // namespace

bool fitsInlineMap(const std::vector<std::uint32_t>& sortedPages)
{
    // Only the span matters: pages 10 and 521 fit (span 511), while 10 and 522 do not.
    return sortedPages.empty() || sortedPages.back() - sortedPages.front() < static_cast<std::uint32_t>(kInlineMapPages);
}

UsageMap buildUsageMap(const std::vector<std::uint32_t>& sortedPages, const std::function<std::uint32_t()>& allocatePage)
{
    UsageMap map;
    map.row = QByteArray(kUsageMapRowSize, '\0');
    if (fitsInlineMap(sortedPages)) {
        // An empty list writes start 0 and no bits.
        const std::uint32_t start = sortedPages.empty() ? 0 : sortedPages.front();
        map.row[0] = 0x00;
        set32(map.row, 1, start);
        for (std::uint32_t page : sortedPages)
            setBit(map.row, 5, page - start);
        return map;
    }
    map.row[0] = 0x01;
    size_t next = 0;
    // Slots with no pages are skipped and keep a zero pointer; page 40000 becomes bit 7264 of slot
    // 1.
    for (std::uint32_t slot = 0; slot < static_cast<std::uint32_t>(kReferenceMapSlots) && next < sortedPages.size(); ++slot) {
        const std::uint32_t first = slot * kPagesPerMapPage;
        const std::uint32_t end = first + kPagesPerMapPage;
        if (sortedPages[next] >= end)
            continue;
        QByteArray page(kPageSize, '\0');
        page[0] = static_cast<char>(kUsageMapPage);
        page[1] = 0x01;
        for (; next < sortedPages.size() && sortedPages[next] < end; ++next)
            setBit(page, 4, sortedPages[next] - first);
        // Called once per non-empty slot, in slot order, after that page's bits are set.
        const std::uint32_t number = allocatePage();
        set32(map.row, 1 + 4 * static_cast<qsizetype>(slot), number);
        map.mapPages.emplace_back(number, page);
    }
    return map;
}

}  // namespace exchange::jet
