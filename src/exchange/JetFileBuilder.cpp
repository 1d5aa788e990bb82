/*
 * Builds every page of a Jet 4 file in memory, in order. The constructor reserves page 0, page 1
 * and, in this order, a definition page per table with the system tables first, one page per
 * catalog index and enough usage-map pages for two map rows per table and one per index. addRow
 * then encodes rows, filling each table's open data page and long-value page as rows arrive. build
 * adds the catalog rows and their index leaf pages, closes every open page, then writes the usage
 * maps, the table definitions, the global map on page 1 and page 0, and hands over pages_.
 */
#include "exchange/JetFileBuilder.h"

#include "exchange/ByteIo.h"
#include "exchange/JetCatalog.h"
#include "exchange/JetHeader.h"
#include "exchange/JetTableDefinition.h"
#include "exchange/JetUsageMap.h"

#include <algorithm>

namespace exchange::jet {

using namespace exchange::bytes;

namespace {

// A data page goes into its table's free-space map while it has this much
// room for further rows.
constexpr int kRoomForRows = 512;
// Usage-map rows per map page: the room after a data page header, divided by the size of a map row
// plus its 2-byte row offset.
constexpr int kMapRowsPerPage = (kPageSize - kDataPageHeader) / (kUsageMapRowSize + 2);
constexpr std::uint32_t kGlobalMapPage = 1;

}  // namespace

// A table's state while the file is laid out; data and longValuePage are the open pages, copied
// into pages_ only when finished.
struct FileBuilder::Table {
    TableDef def;
    bool system = false;
    bool longValues = false;  // has Memo or OLE columns
    std::uint32_t definitionPage = 0;
    std::uint32_t rows = 0;
    std::optional<DataPageBuilder> data;
    std::uint32_t dataPage = 0;
    std::optional<DataPageBuilder> longValuePage;
    std::uint32_t longValuePageNumber = 0;
    std::vector<std::uint32_t> owned;  // data pages (long-value pages are in no table map)
    std::vector<std::uint32_t> roomy;  // data pages with room for rows
    int ownedMapRow = 0;
    int freeMapRow = 0;
};

// Since pages_ already holds two pages and systemTables() lists MSysObjects first, the first
// allocatePage() returns 2, the catalog's page. Map rows are numbered two per table in table
// order, with the index rows after them; build relies on this numbering.
FileBuilder::FileBuilder(const std::vector<TableDef>& userTables, const QString& password) : password_(password)
{
    pages_.resize(2);  // the definition page and the page-usage map
    int mapRows = 0;
    auto add = [&](const TableDef& def, bool system) {
        auto t = std::make_unique<Table>();
        t->def = def;
        t->system = system;
        t->longValues = std::any_of(def.columns.begin(), def.columns.end(),
                                    [](const ColumnDef& c) { return isLongValue(c.type); });
        t->definitionPage = allocatePage();
        t->ownedMapRow = mapRows++;
        t->freeMapRow = mapRows++;
        tables_.push_back(std::move(t));
    };
    for (const TableDef& def : systemTables())
        add(def, true);
    for (const TableDef& def : userTables)
        add(def, false);
    for (size_t i = 0; i < catalogIndexes().size(); ++i)
        indexPages_.push_back(allocatePage());
    mapRows += static_cast<int>(indexPages_.size());
    // Rounds up: 9 map rows at 4 per page would need 3 pages.
    for (int i = 0; i < (mapRows + kMapRowsPerPage - 1) / kMapRowsPerPage; ++i)
        mapPages_.push_back(allocatePage());
}

FileBuilder::~FileBuilder() = default;

std::uint32_t FileBuilder::allocatePage()
{
    pages_.emplace_back();
    return static_cast<std::uint32_t>(pages_.size() - 1);
}

// Only user tables match; the index returned counts the system tables too, so it is what table(),
// rowCount() and addRow() expect. On duplicate names the first wins.
int FileBuilder::tableIndex(const QString& name) const
{
    for (size_t i = 0; i < tables_.size(); ++i)
        if (!tables_[i]->system && tables_[i]->def.name == name)
            return static_cast<int>(i);
    return -1;
}

// index must be a valid position in tables_, such as one tableIndex() returned; it is not checked.
const TableDef& FileBuilder::table(int index) const { return tables_[static_cast<size_t>(index)]->def; }

std::uint32_t FileBuilder::rowCount(int index) const { return tables_[static_cast<size_t>(index)]->rows; }

bool FileBuilder::addRow(int index, const std::vector<Cell>& cells)
{
    return appendRow(*tables_[static_cast<size_t>(index)], cells).has_value();
}

// Returns the row's pointer, which build turns into catalog index entries; nothing when the row
// does not fit in a page.
std::optional<std::uint32_t> FileBuilder::appendRow(Table& table, const std::vector<Cell>& cells)
{
    // The probe's 12 zero bytes are as long as a real long-value header, so the measured size
    // equals the final one without writing any long-value rows.
    if (table.longValues) {
        // Measure first, so that a row too large leaves no long values behind.
        const QByteArray probe = encodeRow(table.def, cells, [](const QByteArray&) { return QByteArray(12, '\0'); });
        if (probe.size() > kMaxRowSize)
            return std::nullopt;
    }
    const QByteArray row =
        encodeRow(table.def, cells, [&](const QByteArray& value) { return storeLongValue(table, value); });
    // Tables without long values skip the probe and are measured here.
    if (row.size() > kMaxRowSize)
        return std::nullopt;
    // A row that does not fit closes the current page first; pages are numbered as they are
    // opened, so data and long-value pages interleave in order of arrival.
    if (!table.data || !table.data->fits(static_cast<int>(row.size()))) {
        finishDataPage(table);
        table.dataPage = allocatePage();
        table.data.emplace(table.definitionPage);
    }
    const int number = table.data->add(row);
    ++table.rows;
    // For example, row 3 on page 7 gives 0x703.
    return dataPointer(table.dataPage, static_cast<unsigned>(number));
}

QByteArray FileBuilder::storeLongValue(Table& table, const QByteArray& value)
{
    const int length = static_cast<int>(value.size());
    // A value that fits in one row is kept whole in a single long-value row.
    if (length <= kMaxRowSize)
        return singleRowLongValueHeader(length, placeLongValueRow(table, value));
    // A chain of rows, each beginning with the pointer to the next; placed
    // from the last so that every row knows its successor.
    constexpr int kChunk = kMaxRowSize - 4;
    std::uint32_t next = 0;
    // start begins at the offset of the last chunk: for a length of 2 * kChunk + 10 the rows start
    // at 2 * kChunk, kChunk and 0. The tail goes first with a next pointer of 0, and the head's
    // pointer ends up in the header.
    for (int start = ((length - 1) / kChunk) * kChunk; start >= 0; start -= kChunk) {
        QByteArray row;
        put32(row, next);
        row.append(value.mid(start, kChunk));
        next = placeLongValueRow(table, row);
    }
    return chainedLongValueHeader(length, next);
}

std::uint32_t FileBuilder::placeLongValueRow(Table& table, const QByteArray& row)
{
    // Long-value pages belong to kLongValueOwner rather than to the table, and one value's rows
    // may span several of them.
    if (!table.longValuePage || !table.longValuePage->fits(static_cast<int>(row.size()))) {
        finishLongValuePage(table);
        table.longValuePageNumber = allocatePage();
        table.longValuePage.emplace(kLongValueOwner);
    }
    return dataPointer(table.longValuePageNumber, static_cast<unsigned>(table.longValuePage->add(row)));
}

void FileBuilder::finishDataPage(Table& table)
{
    if (!table.data)
        return;
    pages_[table.dataPage] = table.data->page();
    table.owned.push_back(table.dataPage);
    // Only pages with at least kRoomForRows bytes left go into the free-space map.
    if (table.data->freeSpace() >= kRoomForRows)
        table.roomy.push_back(table.dataPage);
    table.data.reset();
}

void FileBuilder::finishLongValuePage(Table& table)
{
    if (!table.longValuePage)
        return;
    pages_[table.longValuePageNumber] = table.longValuePage->page();
    table.longValuePage.reset();
}

// Any failure returns an empty vector. After the return pages_ has been moved out, so build can
// run only once.
std::vector<QByteArray> FileBuilder::build(double created)
{
    // The catalog: a row per container, the database and every table.
    std::vector<CatalogTable> named;
    for (const auto& t : tables_)
        named.push_back({t->def.name, t->definitionPage, t->system});
    // The catalog is tables_[0]; its rows are appended here like any table's, after all user rows.
    Table& catalog = *tables_.front();
    const std::vector<CatalogEntry> entries = catalogEntries(named, created);
    std::vector<IndexDef> indexes = catalogIndexes();
    std::vector<std::vector<std::pair<QByteArray, std::uint32_t>>> keys(indexes.size());
    // Each index gathers one (key, row pointer) pair per catalog entry, in entry order.
    for (const CatalogEntry& e : entries) {
        const std::optional<std::uint32_t> pointer = appendRow(catalog, e.cells);
        if (!pointer)
            return {};
        for (size_t i = 0; i < indexes.size(); ++i) {
            const std::optional<QByteArray> key = catalogIndexKey(static_cast<int>(i), e);
            if (!key)
                return {};
            keys[i].emplace_back(*key, *pointer);
        }
    }
    // All pages must be closed before the maps are made, or the owned and roomy lists would miss
    // each table's last page.
    for (const auto& t : tables_) {
        finishDataPage(*t);
        finishLongValuePage(*t);
    }
    // indexLeafPage takes the entries by value and returns an empty page when they do not fit one
    // page, which makes the build fail.
    for (size_t i = 0; i < indexes.size(); ++i) {
        pages_[indexPages_[i]] = indexLeafPage(catalog.definitionPage, keys[i]);
        if (pages_[indexPages_[i]].isEmpty())
            return {};
        indexes[i].rootPage = indexPages_[i];
        indexes[i].entries = static_cast<std::uint32_t>(keys[i].size());
    }

    // Usage maps, one row each on the map pages.
    std::vector<QByteArray> mapRows(tables_.size() * 2 + indexes.size());
    auto mapPointer = [this](int row) {
        return dataPointer(mapPages_[static_cast<size_t>(row / kMapRowsPerPage)],
                           static_cast<unsigned>(row % kMapRowsPerPage));
    };
    // buildUsageMap may ask for pages of its own; they are allocated here and their contents
    // stored in pages_.
    auto makeMap = [this](std::vector<std::uint32_t> pages) {
        std::sort(pages.begin(), pages.end());
        UsageMap map = buildUsageMap(pages, [this] { return allocatePage(); });
        for (auto& [number, page] : map.mapPages)
            pages_[number] = page;
        return map.row;
    };
    for (const auto& t : tables_) {
        mapRows[static_cast<size_t>(t->ownedMapRow)] = makeMap(t->owned);
        mapRows[static_cast<size_t>(t->freeMapRow)] = makeMap(t->roomy);
    }
    const int firstIndexMapRow = static_cast<int>(tables_.size() * 2);
    for (size_t i = 0; i < indexes.size(); ++i) {
        mapRows[static_cast<size_t>(firstIndexMapRow) + i] = makeMap({indexPages_[i]});
        indexes[i].usageMap = mapPointer(firstIndexMapRow + static_cast<int>(i));
    }
    // Row r goes to map page r / kMapRowsPerPage at row r % kMapRowsPerPage, the same place
    // mapPointer names: with 4 rows per page, row 5 is row 1 of the second map page.
    for (size_t p = 0; p < mapPages_.size(); ++p) {
        DataPageBuilder page;
        for (size_t r = p * kMapRowsPerPage; r < mapRows.size() && r < (p + 1) * kMapRowsPerPage; ++r)
            page.add(mapRows[r]);
        pages_[mapPages_[p]] = page.page();
    }

    // Definition pages come last because they hold the map pointers, the row counts and, for the
    // catalog alone, the index roots and entry counts.
    for (const auto& t : tables_) {
        TableDefinitionInfo info;
        info.system = t->system;
        info.rows = t->rows;
        info.ownedPagesMap = mapPointer(t->ownedMapRow);
        info.freeSpaceMap = mapPointer(t->freeMapRow);
        if (t.get() == &catalog)
            info.indexes = indexes;
        pages_[t->definitionPage] = tableDefinitionPage(t->def, info);
        if (pages_[t->definitionPage].isEmpty())
            return {};
    }

    // Page 1: every page of the file is in use. Its own map pages, when the
    // file outgrows an inline map, are counted in.
    std::vector<std::uint32_t> reserved;
    // The global map must also cover the pages holding its own bitmap, so one page is reserved at
    // a time until their capacity reaches the page count, counting the reserved pages themselves.
    while (pages_.size() > static_cast<size_t>(kInlineMapPages) &&
           reserved.size() * kPagesPerMapPage < pages_.size())
        reserved.push_back(allocatePage());
    if (pages_.size() - 1 > kLastMappablePage)
        return {};
    std::vector<std::uint32_t> all(pages_.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint32_t>(i);
    size_t nextReserved = 0;
    // The allocator only hands out the pages reserved above, so no page is added once the bitmap
    // covers the file.
    UsageMap global = buildUsageMap(all, [&] { return reserved[nextReserved++]; });
    for (auto& [number, page] : global.mapPages)
        pages_[number] = page;
    DataPageBuilder globalPage;
    globalPage.add(global.row);
    pages_[kGlobalMapPage] = globalPage.page();

    // Page 0 is written last; it does not depend on the other pages.
    pages_[0] = definitionPage(password_, created);
    return std::move(pages_);
}

}  // namespace exchange::jet
