/*
 * Builds the system catalog of a new database file. systemTables defines the four MSys tables;
 * catalogEntries makes the MSysObjects rows: three containers, then the database object carrying
 * the property blob from databaseProperties, then one row per table. catalogIndexes names the two
 * indexes on those rows, and catalogIndexKey builds their keys from int32IndexKey and
 * textIndexKey. indexLeafPage sorts such keys with their row pointers and packs them into one leaf
 * page. A table row's id is its definition page number, the value the Id index keys on.
 */
#include "exchange/JetCatalog.h"

#include "exchange/ByteIo.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace exchange::jet {

using namespace exchange::bytes;

namespace {

// Ids of the containers and of the database object.
constexpr qint32 kRootId = 0x0F000000;
constexpr qint32 kTablesId = 0x0F000001;
constexpr qint32 kDatabasesId = 0x0F000002;
constexpr qint32 kRelationshipsId = 0x0F000003;
constexpr qint32 kDatabaseObjectId = 0x0F000004;
// Object kinds and flags of catalog rows.
constexpr qint64 kTableObject = 1;
constexpr qint64 kDatabaseObject = 2;
constexpr qint64 kContainerObject = 3;
// Cast through qint32 so the 64-bit cell holds this bit pattern as a sign-extended negative value,
// not as a positive number above 2^31.
constexpr qint64 kSystemTableFlags = static_cast<qint32>(0x80000002u);

// Column numbers in MSysObjects.
enum CatalogColumn {
    // The order must match the MSysObjects columns in systemTables, one for one; kCatalogColumns
    // is their count, 17.
    kId, kParentId, kName, kType, kDateCreate, kDateUpdate, kOwner, kFlags, kDatabase, kConnect, kForeignName,
    kRmtInfoShort, kRmtInfoLong, kLv, kLvProp, kLvModule, kLvExtra, kCatalogColumns
};

// Where index entries start on an index page, and where the bitmap that
// marks the start of each further entry begins.
constexpr int kIndexEntriesStart = 0x1E0;
// Bit n of the bitmap, counted from byte kIndexEntryMap, marks an entry boundary n bytes after
// kIndexEntriesStart.
constexpr int kIndexEntryMap = 0x1B;

// length is left 0 for fixed-size types; the name is read as Latin-1.
ColumnDef col(const char* name, ColumnType type, int length = 0)
{
    return ColumnDef{QString::fromLatin1(name), type, length};
}

// The General sort order codes of the printable ASCII characters up to 'z'
// (Microsoft's published collating table of Access); letters compare
// without case. 0 where the table is not known here.
constexpr std::array<unsigned char, 0x7B> kGeneralCodes = [] {
    std::array<unsigned char, 0x7B> t{};
    // Control characters share one code, and tab is then given a code of its own.
    for (int c = 0; c < 0x20; ++c)
        t[c] = 0x10;
    t[0x09] = 0x11;
    const unsigned char punct1[] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                    0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20};  // ' ' .. '/'
    for (int i = 0; i < 16; ++i)
        t[0x20 + i] = punct1[i];
    for (int i = 0; i < 10; ++i)
        t['0' + i] = static_cast<unsigned char>(0x56 + i);
    const unsigned char punct2[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27};  // ':' .. '@'
    for (int i = 0; i < 7; ++i)
        t[0x3A + i] = punct2[i];
    const unsigned char letters[] = {0x60, 0x61, 0x62, 0x64, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F,
                                     0x70, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E};
    for (int i = 0; i < 26; ++i) {
        t['A' + i] = letters[i];
        t['a' + i] = letters[i];
    }
    const unsigned char punct3[] = {0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D};  // '[' .. '`'
    for (int i = 0; i < 6; ++i)
        t[0x5B + i] = punct3[i];
    return t;
}();

// Builds one MSysObjects row: all 17 cells start default, then id, parent, name as UCS-2, type,
// flags and both dates (set to created) are filled. id, parentId and name are also kept as fields
// for catalogIndexKey.
CatalogEntry entry(qint32 id, qint32 parentId, const QString& name, qint64 type, qint64 flags, double created)
{
    CatalogEntry e;
    e.id = id;
    e.parentId = parentId;
    e.name = name;
    e.cells.assign(kCatalogColumns, Cell{});
    e.cells[kId] = qint64{id};
    e.cells[kParentId] = qint64{parentId};
    e.cells[kName] = ucs2(name);
    e.cells[kType] = type;
    e.cells[kDateCreate] = created;
    e.cells[kDateUpdate] = created;
    e.cells[kFlags] = flags;
    return e;
}

}  // namespace

std::vector<TableDef> systemTables()
{
    return {
        TableDef{QStringLiteral("MSysObjects"),
                 {col("Id", ColumnType::Int32), col("ParentId", ColumnType::Int32), col("Name", ColumnType::Text, 255),
                  col("Type", ColumnType::Int16), col("DateCreate", ColumnType::DateTime),
                  col("DateUpdate", ColumnType::DateTime), col("Owner", ColumnType::Binary, 255),
                  col("Flags", ColumnType::Int32), col("Database", ColumnType::Memo), col("Connect", ColumnType::Memo),
                  col("ForeignName", ColumnType::Text, 255), col("RmtInfoShort", ColumnType::Binary, 255),
                  col("RmtInfoLong", ColumnType::Ole), col("Lv", ColumnType::Ole), col("LvProp", ColumnType::Ole),
                  col("LvModule", ColumnType::Ole), col("LvExtra", ColumnType::Ole)}},
        TableDef{QStringLiteral("MSysACEs"),
                 {col("ACM", ColumnType::Int32), col("FInheritable", ColumnType::Boolean),
                  col("ObjectId", ColumnType::Int32), col("SID", ColumnType::Binary, 128)}},
        TableDef{QStringLiteral("MSysQueries"),
                 {col("Attribute", ColumnType::Byte), col("Expression", ColumnType::Memo), col("Flag", ColumnType::Int16),
                  col("LvExtra", ColumnType::Ole), col("Name1", ColumnType::Memo), col("Name2", ColumnType::Memo),
                  col("ObjectId", ColumnType::Int32), col("Order", ColumnType::Binary, 255)}},
        TableDef{QStringLiteral("MSysRelationships"),
                 {col("ccolumn", ColumnType::Int32), col("grbit", ColumnType::Int32), col("icolumn", ColumnType::Int32),
                  col("szColumn", ColumnType::Text, 255), col("szObject", ColumnType::Text, 255),
                  col("szReferencedColumn", ColumnType::Text, 255), col("szReferencedObject", ColumnType::Text, 255),
                  col("szRelationship", ColumnType::Text, 255)}},
    };
}

std::vector<CatalogEntry> catalogEntries(const std::vector<CatalogTable>& tables, double created)
{
    std::vector<CatalogEntry> out;
    // Containers hang from kRootId and the database object from kDatabasesId; each table row hangs
    // from kTablesId, with its definition page truncated to 32 bits as its id and the system flags
    // only when t.system is set.
    out.push_back(entry(kTablesId, kRootId, QStringLiteral("Tables"), kContainerObject, 0, created));
    out.push_back(entry(kDatabasesId, kRootId, QStringLiteral("Databases"), kContainerObject, 0, created));
    out.push_back(entry(kRelationshipsId, kRootId, QStringLiteral("Relationships"), kContainerObject, 0, created));
    CatalogEntry database =
        entry(kDatabaseObjectId, kDatabasesId, QStringLiteral("MSysDb"), kDatabaseObject, 0, created);
    database.cells[kLvProp] = databaseProperties();
    out.push_back(database);
    for (const CatalogTable& t : tables)
        out.push_back(entry(static_cast<qint32>(t.definitionPage), kTablesId, t.name, kTableObject,
                            t.system ? kSystemTableFlags : 0, created));
    return out;
}

QByteArray databaseProperties()
{
    // One property on the database object: the file format of Access 2000.
    const QString name = QStringLiteral("AccessVersion");
    const QByteArray value = ucs2(QStringLiteral("08.50"));

    // Name block: a 32-bit length counting its 6-byte header, a 16-bit block type, then the names.
    QByteArray names;
    putName(names, name);
    QByteArray nameBlock;
    put32(nameBlock, static_cast<std::uint32_t>(6 + names.size()));
    put16(nameBlock, 0x0080);
    nameBlock.append(names);

    QByteArray values;
    // One value record: its length counts its 8-byte header, so the 10 UCS-2 bytes of "08.50" make
    // 18, and the block length below is 6 + 6 + 18 = 30.
    put16(values, static_cast<unsigned>(8 + value.size()));
    put8(values, 0);     // not a DDL property
    put8(values, 0x0A);  // text
    put16(values, 0);    // the first name above
    put16(values, static_cast<unsigned>(value.size()));
    values.append(value);
    QByteArray valueBlock;
    put32(valueBlock, static_cast<std::uint32_t>(6 + 6 + values.size()));
    put16(valueBlock, 0x0000);  // the object's own properties
    put32(valueBlock, 6);       // header: this length and the empty object name
    put16(valueBlock, 0);
    valueBlock.append(values);

    // Copies four bytes: the three letters and the literal's terminating zero.
    QByteArray out("MR2", 4);
    out.append(nameBlock);
    out.append(valueBlock);
    return out;
}

// The order matters: catalogIndexKey treats index 0 as Id and any other index as ParentIdName.
std::vector<IndexDef> catalogIndexes()
{
    IndexDef id;
    id.name = QStringLiteral("Id");
    id.columns = {kId};
    id.flags = 0x01;
    IndexDef parentName;
    parentName.name = QStringLiteral("ParentIdName");
    parentName.columns = {kParentId, kName};
    parentName.flags = 0x01;
    return {id, parentName};
}

std::optional<QByteArray> catalogIndexKey(int index, const CatalogEntry& entry)
{
    // Any index but 0 gets the parent id key followed by the name key; a name with a character
    // outside the table gives no key.
    if (index == 0)
        return int32IndexKey(entry.id);
    const std::optional<QByteArray> name = textIndexKey(entry.name);
    if (!name)
        return std::nullopt;
    return int32IndexKey(entry.parentId) + *name;
}

QByteArray int32IndexKey(qint32 value)
{
    // Flipping the sign bit makes signed values sort as unsigned big-endian bytes: -1 becomes
    // 0x7FFFFFFF and 0 becomes 0x80000000, so negatives come first. kTablesId gives the 5 bytes 7F
    // 8F 00 00 01.
    const std::uint32_t v = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    QByteArray k;
    k.append(static_cast<char>(0x7F));
    k.append(static_cast<char>(v >> 24));
    k.append(static_cast<char>((v >> 16) & 0xFF));
    k.append(static_cast<char>((v >> 8) & 0xFF));
    k.append(static_cast<char>(v & 0xFF));
    return k;
}

std::optional<QByteArray> textIndexKey(const QString& text)
{
    QByteArray k;
    k.append(static_cast<char>(0x7F));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Any character at or above 0x7B, or one whose code is 0, makes the whole text unkeyable.
        if (u >= kGeneralCodes.size() || kGeneralCodes[u] == 0)
            return std::nullopt;
        k.append(static_cast<char>(kGeneralCodes[u]));
    }
    // A key is 3 bytes longer than its text: "Tables" gives 9 bytes.
    k.append('\x01');
    k.append('\x00');
    return k;
}

QByteArray indexLeafPage(std::uint32_t tablePage, std::vector<std::pair<QByteArray, std::uint32_t>> entries)
{
    // Keys compare as unsigned bytes.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(
            reinterpret_cast<const unsigned char*>(a.first.constData()),
            reinterpret_cast<const unsigned char*>(a.first.constData()) + a.first.size(),
            reinterpret_cast<const unsigned char*>(b.first.constData()),
            reinterpret_cast<const unsigned char*>(b.first.constData()) + b.first.size());
    });
    QByteArray data;
    std::vector<int> starts;
    // Each entry is its key, then the page in 3 big-endian bytes, then the row byte, taken from
    // pointer's upper 24 and low 8 bits: 0x00000502 gives 00 00 05 02.
    for (const auto& [key, pointer] : entries) {
        starts.push_back(static_cast<int>(data.size()));
        data.append(key);
        const std::uint32_t page = pointer >> 8;
        data.append(static_cast<char>((page >> 16) & 0xFF));
        data.append(static_cast<char>((page >> 8) & 0xFF));
        data.append(static_cast<char>(page & 0xFF));
        data.append(static_cast<char>(pointer & 0xFF));
    }
    // Everything must fit in one page after kIndexEntriesStart; otherwise an empty array comes
    // back, and entries are never split over pages.
    if (kIndexEntriesStart + data.size() > kPageSize)
        return {};
    QByteArray p(kPageSize, '\0');
    p[0] = static_cast<char>(kIndexLeafPage);
    p[1] = 0x01;
    // Bytes 2 and 3 hold the free space left after the entries; bytes 4 to 7 hold the page of the
    // table the index belongs to.
    set16(p, 2, static_cast<unsigned>(kPageSize - kIndexEntriesStart - data.size()));
    set32(p, 4, tablePage);
    // Previous, next and tail pages (8, 12, 16) and the shared prefix (20) stay 0.
    auto mark = [&p](int offset) {
        // Sets bit offset % 8 of byte offset / 8 of the bitmap.
        p[kIndexEntryMap + offset / 8] = static_cast<char>(p[kIndexEntryMap + offset / 8] | (1 << (offset % 8)));
    };
    // The first entry's start, 0, is not marked; every later start and the end of the last entry
    // are. Entries of 13 and 12 bytes mark offsets 13 and 25.
    for (size_t i = 1; i < starts.size(); ++i)
        mark(starts[i]);
    if (!entries.empty())
        mark(static_cast<int>(data.size()));
    std::memcpy(p.data() + kIndexEntriesStart, data.constData(), static_cast<size_t>(data.size()));
    return p;
}

}  // namespace exchange::jet
