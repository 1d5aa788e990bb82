// The program's own Access (Jet 4) database writer: values read back by
// mdbtools, the tables and columns it lists, and the file's structure as a
// reader walks it: page maps, data pages, the catalog and page 0.
#include "exchange/AccessDatabase.h"
#include "exchange/LocalExportTables.h"
#include "support/MdbTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <map>
#include <set>

using exchange::AccessError;

namespace {

// A reader of the written file, kept apart from the writer's code: it
// follows the published layout of Jet 4 pages.
class JetFile {
public:
    // Loads the whole file into memory at once; if it cannot be opened, bytes_ stays empty, so
    // pageCount() and size() report 0.
    explicit JetFile(const QString& path)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes_ = f.readAll();
    }
    // Counts only whole 4096-byte pages, so a trailing partial page is not counted;
    // manyRowsAndStructure checks separately that the size is an exact multiple.
    int pageCount() const { return static_cast<int>(bytes_.size() / 4096); }
    int type(int page) const { return at(page, 0); }
    // Reads one byte as unsigned 0–255 by casting through unsigned char, so bytes of 0x80 and
    // above do not sign-extend when combined by u16 and u32.
    unsigned at(int page, int offset) const { return static_cast<unsigned char>(bytes_[page * 4096 + offset]); }
    // Little-endian: bytes 0x34 0x12 at offset and offset+1 give 0x1234.
    unsigned u16(int page, int offset) const { return at(page, offset) | (at(page, offset + 1) << 8); }
    std::uint32_t u32(int page, int offset) const
    {
        return u16(page, offset) | (static_cast<std::uint32_t>(u16(page, offset + 2)) << 16);
    }
    QByteArray raw(int page, int offset, int length) const { return bytes_.mid(page * 4096 + offset, length); }
    qsizetype size() const { return bytes_.size(); }

    // Rows of a data page as [start, end) offsets.
    std::vector<std::pair<int, int>> rowBounds(int page) const
    {
        // Rows are stored from the end of the page downward, so row 0 ends at 4096 and each later
        // row ends where the previous one starts.
        std::vector<std::pair<int, int>> out;
        int end = 4096;
        // The row count sits at byte 12 and the table of two-byte row offsets starts at byte 14,
        // one entry per row.
        for (unsigned i = 0; i < u16(page, 12); ++i) {
            // The mask keeps the low 13 bits, which reach any offset below 8192 and so cover a
            // 4096-byte page; the top three bits of each entry are dropped.
            const int start = static_cast<int>(u16(page, 14 + 2 * static_cast<int>(i)) & 0x1FFF);
            // Example: offsets 4000 and 3900 give rows [4000, 4096) and [3900, 4000).
            out.emplace_back(start, end);
            end = start;
        }
        return out;
    }
    // A row pointer packs the page number above the low byte and the row index into the low byte:
    // 0x0103 is page 1, row 3.
    QByteArray row(std::uint32_t pointer) const
    {
        const int page = static_cast<int>(pointer >> 8);
        const auto bounds = rowBounds(page);
        // bounds.at throws std::out_of_range when the row index is past the page's row count,
        // rather than reading past the table.
        const auto& [start, end] = bounds.at(pointer & 0xFF);
        return raw(page, start, end - start);
    }
    // The pages a usage map row names.
    std::set<std::uint32_t> usageMap(std::uint32_t pointer) const
    {
        // The usage map is itself a row; its first byte picks between an inline bitmap and a list
        // of map pages.
        const QByteArray map = row(pointer);
        std::set<std::uint32_t> pages;
        // Bit i of the bitmap, counted from the low bit of each byte, names page first + i: with
        // first 10 and a byte 0x05, pages 10 and 12.
        auto bits = [&pages](const QByteArray& bitmap, std::uint32_t first) {
            for (qsizetype i = 0; i < bitmap.size() * 8; ++i)
                if (static_cast<unsigned char>(bitmap[i / 8]) & (1 << (i % 8)))
                    pages.insert(first + static_cast<std::uint32_t>(i));
        };
        const auto* m = reinterpret_cast<const unsigned char*>(map.constData());
        // Little-endian start page of an inline map; the reference branch does not use it.
        const std::uint32_t word1 = m[1] | (m[2] << 8) | (m[3] << 16) | (static_cast<std::uint32_t>(m[4]) << 24);
        // Inline form: one type byte, the four-byte start page, then the bitmap, whose bits begin
        // at that page.
        if (m[0] == 0) {
            bits(map.mid(5), word1);
        } else {
            // Reference form: after the type byte, each four-byte slot is a page number whose page
            // holds part of the bitmap.
            for (qsizetype slot = 0; slot < (map.size() - 1) / 4; ++slot) {
                // Slot k occupies bytes 1 + 4k to 4 + 4k of the map row.
                const int at = 1 + static_cast<int>(slot) * 4;
                const std::uint32_t mapPage =
                    m[at] | (m[at + 1] << 8) | (m[at + 2] << 16) | (static_cast<std::uint32_t>(m[at + 3]) << 24);
                // A zero slot names no map page and covers nothing.
                if (mapPage == 0)
                    continue;
                // Every referenced page must have type 0x05; any other type adds 0xFFFFFFFF, which
                // can never equal a real page and so makes a caller's set comparison fail.
                if (type(static_cast<int>(mapPage)) != 0x05)
                    pages.insert(0xFFFFFFFF);  // a reference to something else: caught by the callers
                // Each map page gives 4092 bitmap bytes after its four-byte header, 32736 pages,
                // so slot k starts at page k × 32736.
                bits(raw(static_cast<int>(mapPage), 4, 4092), static_cast<std::uint32_t>(slot) * 4092 * 8);
            }
        }
        return pages;
    }
    // Column names of a table definition page.
    QStringList columnNames(int page) const
    {
        // The column count is read from byte 45 of the definition page.
        const unsigned columns = u16(page, 45);
        // Names start after the fixed header, 12 bytes for each real index (count at byte 51) and
        // 25 bytes for each column descriptor: with no real indexes and the three columns of
        // bd_dddw, 63 + 75 = 138.
        int at = 63 + 12 * static_cast<int>(u32(page, 51)) + 25 * static_cast<int>(columns);
        QStringList names;
        for (unsigned c = 0; c < columns; ++c) {
            // Each name is a two-byte byte length followed by that many bytes of UTF-16.
            const int length = static_cast<int>(u16(page, at));
            const QByteArray b = raw(page, at + 2, length);
            // The byte length is halved to give UTF-16 code units.
            names << QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), length / 2);
            at += 2 + length;
        }
        return names;
    }

private:
    QByteArray bytes_;
};

// Builds a row of null QVariants, one per column of the named export table; an unknown table gives
// an empty list.
QVariantList nulls(const QString& table)
{
    for (const auto& t : exchange::localExportTables())
        if (t.name == table)
            return QVariantList(static_cast<qsizetype>(t.columns.size()));
    return {};
}

// Position of a column within its table's column list, or -1 when the table or column is not
// found.
int columnIndex(const QString& table, const QString& column)
{
    for (const auto& t : exchange::localExportTables())
        if (t.name == table)
            for (size_t i = 0; i < t.columns.size(); ++i)
                if (t.columns[i].name == column)
                    return static_cast<int>(i);
    return -1;
}

// The definition page of a table, as the catalog names it.
int definitionPage(const QString& file, const QString& table)
{
    // Reads the catalog back through mdbtools, so the page number comes from the reader and not
    // from the writer's own bookkeeping.
    const testmdb::Table catalog = testmdb::exportTable(file, QStringLiteral("MSysObjects"));
    // The first row whose Name matches wins; -1 means no catalog row names the table.
    for (size_t r = 0; r < catalog.rows.size(); ++r)
        if (catalog.field(static_cast<int>(r), "Name") == table)
            return catalog.field(static_cast<int>(r), "Id").toInt();
    return -1;
}

// Builds a QDateTime from its parts; the time defaults to midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

}  // namespace

// Every test writes into one temporary directory that is removed with the test object; tests that
// reuse a file name rely on opening to replace what was there.
class AccessWriterTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Full path of a file inside the shared temporary directory.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A file with one row in table that holds value in column (the rest NULL).
    bool writeOne(const QString& file, const QString& table, const QString& column, const QVariant& value,
                  QString* error = nullptr)
    {
        // No password; a null pointer means the database could not be opened.
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, QString());
        if (!db)
            return false;
        // Every column except the chosen one stays NULL.
        QVariantList row = nulls(table);
        row[columnIndex(table, column)] = value;
        // The row is passed in the table's own column order, as nulls and columnIndex build it.
        const bool ok = exchange::executeAccessStatement(db.get(), table, row);
        // The error text is taken before closing, so the close cannot replace it.
        if (!ok && error)
            *error = db->lastErrorText();
        // Close is evaluated before ok, so the file is closed even when the statement failed; true
        // only if both succeeded.
        return exchange::closeAccessDatabase(db.get()) && ok;
    }

private slots:
    // Every test writes into dir_, so nothing can run without it.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Each row is a value at or next to a limit of its column type, with the text mdbtools prints
    // for it.
    void valuesReadBack_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        const QString yhb = QStringLiteral("bd_yhb");
        // xm is a Text (50) column, so Chinese text has to round-trip through it.
        QTest::newRow("chinese") << yhb << "xm" << QVariant(QStringLiteral("张三")) << QStringLiteral("张三");
        QTest::newRow("rare gbk") << yhb << "xm" << QVariant(QStringLiteral("王喆堃")) << QStringLiteral("王喆堃");
        QTest::newRow("comma") << yhb << "gzdw" << QVariant(QStringLiteral("一中,二中")) << QStringLiteral("一中,二中");
        QTest::newRow("quotes") << yhb << "gzdw" << QVariant(QStringLiteral("\"实验\"中学")) << QStringLiteral("\"实验\"中学");
        QTest::newRow("line break") << yhb << "bz" << QVariant(QStringLiteral("第一行\n第二行")) << QStringLiteral("第一行\n第二行");
        // Exactly 50 characters fills a Text (50) column; 51 is refused in refusedValues.
        QTest::newRow("50 characters") << yhb << "bz" << QVariant(QString(50, QChar(u'字'))) << QString(50, QChar(u'字'));
        // mdbtools prints a NULL field as <NULL>.
        QTest::newRow("null text") << yhb << "bz" << QVariant() << QStringLiteral("<NULL>");
        // zb in bd_bmxxb is an Integer column; -32768 and 32767 are the ends of its 16-bit range.
        QTest::newRow("int16 low") << "bd_bmxxb" << "zb" << QVariant(-32768) << QStringLiteral("-32768");
        QTest::newRow("int16 high") << "bd_bmxxb" << "csrs" << QVariant(32767) << QStringLiteral("32767");
        // zb in bd_xsbm is a Long Integer, and this value arrives as a qint64 rather than an int.
        QTest::newRow("int32 low") << "bd_xsbm" << "zb" << QVariant(qint64(-2147483648LL)) << QStringLiteral("-2147483648");
        QTest::newRow("int32 high") << "bd_xsbm" << "user4" << QVariant(2147483647) << QStringLiteral("2147483647");
        // jjbl1 and jjbl3 are Single columns; the expected text is what mdbtools prints for the
        // stored value.
        QTest::newRow("single 0.1") << "bd_mxxm" << "jjbl1" << QVariant(0.1) << QStringLiteral("0.1");
        QTest::newRow("single 1e-3") << "bd_mxxm" << "jjbl3" << QVariant(1e-3) << QStringLiteral("0.001");
        // The earliest accepted date in these cases; year 99 is refused in refusedValues.
        QTest::newRow("1900-01-01") << yhb << "sqrq" << QVariant(at(1900, 1, 1)) << QStringLiteral("1900-01-01 00:00:00");
        // The last second of 29 February 2024, so both the leap day and the end of the day must
        // survive.
        QTest::newRow("leap second before midnight")
            << yhb << "dlrq" << QVariant(at(2024, 2, 29, 23, 59, 59)) << QStringLiteral("2024-02-29 23:59:59");
        QTest::newRow("null date") << yhb << "dlrq" << QVariant() << QStringLiteral("<NULL>");
        QTest::newRow("memo of one") << "bd_mxxm" << "cjgs" << QVariant(QStringLiteral("式")) << QStringLiteral("式");
        // 1000 characters in the Memo column cjgs, well past the 50 of a text column.
        QTest::newRow("memo of 1000") << "bd_mxxm" << "cjgs" << QVariant(QString(1000, QChar(u'式')))
                                      << QString(1000, QChar(u'式'));
    }

    // Every row writes value.mdb afresh; the count of exactly one row shows the previous row's
    // file does not survive.
    void valuesReadBack()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("value.mdb"));
        QString error;
        // On failure the writer's own error text becomes the failure message.
        QVERIFY2(writeOne(file, table, column, value, &error), qPrintable(error));
        const testmdb::Table t = testmdb::exportTable(file, table);
        QVERIFY(t.ok);
        QCOMPARE(static_cast<int>(t.rows.size()), 1);
        // The field is compared as mdbtools prints it, not as a QVariant.
        QCOMPARE(t.field(0, column), expected);
    }

    // Each value lies just outside what its column accepts, or is of the wrong kind for it.
    void refusedValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // One character more than xm's Text (50) length.
        QTest::newRow("51 characters") << "bd_yhb" << "xm" << QVariant(QString(51, QChar(u'字')));
        // One past each end of the 16-bit Integer range.
        QTest::newRow("int16 32768") << "bd_bmxxb" << "zb" << QVariant(32768);
        QTest::newRow("int16 -32769") << "bd_bmxxb" << "zb" << QVariant(-32769);
        // 2^31, one past the largest Long Integer.
        QTest::newRow("int32 2^31") << "bd_xsbm" << "zb" << QVariant(qint64(2147483648LL));
        QTest::newRow("not a number") << "bd_xsbm" << "zb" << QVariant(QStringLiteral("十"));
        // A fraction is refused in an integer column rather than rounded.
        QTest::newRow("fraction in an integer") << "bd_xsbm" << "zb" << QVariant(1.5);
        // An infinite value is refused for a Single column.
        QTest::newRow("infinite single") << "bd_mxxm" << "jjbl1" << QVariant(HUGE_VAL);
        // 9999-12-31 plus one day lands in year 10000.
        QTest::newRow("year 10000") << "bd_yhb" << "sqrq" << QVariant(at(9999, 12, 31).addDays(1));
        // QDate(99, …) is year 99 itself, not 1999.
        QTest::newRow("year 99") << "bd_yhb" << "sqrq" << QVariant(at(99, 12, 31));
    }

    // The database is dropped without closing, so refused.mdb is never written;
    // nothingWrittenUntilClosed shows that dropping leaves the disk alone.
    void refusedValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(path(QStringLiteral("refused.mdb")), QString());
        QVERIFY(db);
        QVariantList row = nulls(table);
        row[columnIndex(table, column)] = value;
        // A value that does not fit fails the whole statement.
        QVERIFY(!exchange::executeAccessStatement(db.get(), table, row));
        // The error names both the kind of failure and the column that caused it.
        QCOMPARE(db->lastError(), AccessError::ValueDoesNotFit);
        QCOMPARE(db->lastErrorSubject(), column);
        // No part of the refused row is kept.
        QCOMPARE(db->rowCount(table), 0);
        // The database goes on taking rows.
        QVERIFY(exchange::executeAccessStatement(db.get(), table, nulls(table)));
        QCOMPARE(db->rowCount(table), 1);
    }

    // Failures are checked in turn: an unknown table, a system table, a wrong number of values,
    // then use after close.
    void refusedStatements()
    {
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(path(QStringLiteral("refused.mdb")), QString());
        QVERIFY(db);
        // A table name outside the export set is unknown, even with an empty row.
        QVERIFY(!exchange::executeAccessStatement(db.get(), QStringLiteral("zvk_yhb"), {}));
        QCOMPARE(db->lastError(), AccessError::UnknownTable);
        // The catalog is refused as UnknownTable even with a full row of 17 values, so system
        // tables take no rows.
        QVERIFY(!exchange::executeAccessStatement(db.get(), QStringLiteral("MSysObjects"), QVariantList(17)));
        QCOMPARE(db->lastError(), AccessError::UnknownTable);
        // bd_dddw has three columns, so two values give WrongValueCount.
        QVERIFY(!exchange::executeAccessStatement(db.get(), QStringLiteral("bd_dddw"), QVariantList(2)));
        QCOMPARE(db->lastError(), AccessError::WrongValueCount);
        QVERIFY(exchange::closeAccessDatabase(db.get()));
        // After closing, even a correct three-value row fails with NotOpen.
        QVERIFY(!exchange::executeAccessStatement(db.get(), QStringLiteral("bd_dddw"), QVariantList(3)));
        QCOMPARE(db->lastError(), AccessError::NotOpen);
    }

    // An empty database, opened with a password and closed at once, must already hold every table
    // with its full schema and no rows.
    void tablesAndColumns()
    {
        const QString file = path(QStringLiteral("empty.mdb"));
        // Opened with a password, so the schema and catalog are read back from a protected file.
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, QStringLiteral("pw"));
        QVERIFY(db);
        QVERIFY(exchange::closeAccessDatabase(db.get()));
        // mdbtools must identify the file as Jet 4.
        QCOMPARE(testmdb::version(file), QStringLiteral("JET4"));
        const QStringList seven{"bd_yhb", "bd_mxlb", "bd_mxxm", "bd_bmxxb", "bd_xsbm", "bd_cjb", "bd_dddw"};
        // User tables are listed in this exact order.
        QCOMPARE(testmdb::tables(file), seven);
        // Asking for system tables too lists the four system tables before the seven user tables.
        QCOMPARE(testmdb::tables(file, true),
                 QStringList({"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}) + seven);

        // Every column with its kind and length, as the receiving side sees them.
        auto cols = [](const char* names, const char* kind) {
            QStringList out;
            for (const QString& n : QString::fromLatin1(names).split(QLatin1Char(' ')))
                out << n + QLatin1Char('|') + QString::fromLatin1(kind);
            return out;
        };
        // Each entry has the form name|kind, as schemaColumns reports it; the lambda splits its
        // names on single spaces and gives each one the same kind.
        const char* t50 = "Text (50)";
        QCOMPARE(testmdb::schemaColumns(file, "bd_yhb"),
                 cols("yhm mm yhlx xm xb lxdh gzdw dwdz dwdh dzyj qq sfsh", t50) + cols("sqrq dlrq", "DateTime") +
                     cols("bz hzcp1 hzcp2 hzcp3", t50));
        QCOMPARE(testmdb::schemaColumns(file, "bd_mxlb"),
                 cols("lbdm lbmc sfqy", t50) + cols("qsrq jsrq", "DateTime") + cols("zdxzxm", "Integer"));
        QCOMPARE(testmdb::schemaColumns(file, "bd_mxxm"),
                 cols("lbdm", t50) + cols("lbmc", "Text (100)") + cols("mxxm", t50) + cols("xmmc", "Text (100)") +
                     cols("xmpl tzbz", t50) + cols("xmdyzb", "Long Integer") + cols("bz", t50) +
                     cols("cjs lc lrfs", "Long Integer") + cols("cjbt", "Text (100)") +
                     cols("cjgs", "Memo/Hyperlink (255)") + cols("pmfs", t50) + cols("jjbl1 jjbl2 jjbl3", "Single") +
                     cols("sftt", t50) + cols("hhtt boytt girltt", "Long Integer") + cols("ljxzxm user1 user2", t50));
        QCOMPARE(testmdb::schemaColumns(file, "bd_bmxxb"),
                 cols("yhm xx xxdz yb lxdh mxlb", t50) + cols("zb yjcsrs csrs", "Integer") +
                     cols("ldxm lddh jlxm jldh", t50) +
                     cols("ldbzsrs ldbzsts ldgzsrs ldgzsts xsbzsrs xsbzsts xsgzsrs xsgzsts", "Integer") +
                     cols("dddw user1 user2", t50) + cols("user3", "Integer") + cols("user4 user5", t50) +
                     cols("user6", "Integer"));
        QCOMPARE(testmdb::schemaColumns(file, "bd_xsbm"),
                 cols("yhm xsxm xb sfzh", t50) + cols("zb", "Long Integer") +
                     cols("lbdm mxxm xmpl tzbz fdy user1 user2", t50) + cols("user3 user4", "Long Integer"));
        QCOMPARE(testmdb::schemaColumns(file, "bd_cjb"),
                 cols("yhm xsxm xb sfzh", t50) + cols("zb", "Long Integer") + cols("lbdm mxxm", t50) +
                     cols("cj1 cj2 cj3 cj4 cj5 cj6 cj7 cj8 cj9 cj10 cj11 cj12 cj13 cj14 cj15 cj16", "Single") +
                     cols("pm jjh", "Long Integer") + cols("jjm", t50) + cols("ttpm", "Long Integer") +
                     cols("ttcj1 ttcj2 ttcj3 ttcj4 ttcj5 ttcj6", "Single") + cols("ttmch ttmc", "Long Integer") +
                     cols("ttjj", t50) + cols("ttjjh", "Long Integer") + cols("scrq", "DateTime") +
                     cols("scyh sfyx", t50));
        QCOMPARE(testmdb::schemaColumns(file, "bd_dddw"), cols("dddw mxlb dqdddw", t50));
        // Every table reads back with zero rows.
        for (const QString& t : seven) {
            const testmdb::Table rows = testmdb::exportTable(file, t);
            QVERIFY(rows.ok);
            QCOMPARE(static_cast<int>(rows.rows.size()), 0);
        }
    }

    // Writes one bd_dddw row holding an empty text, a NULL and "x", then reads the null mask
    // straight from the page.
    void emptyTextIsNotNull()
    {
        // mdbtools prints a zero-length text like NULL; the null mask tells them apart.
        const QString file = path(QStringLiteral("empty-text.mdb"));
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, QString());
        QVERIFY(db);
        // bd_dddw has three columns, so its whole null mask fits in one byte.
        QVariantList row = nulls(QStringLiteral("bd_dddw"));
        row[0] = QString(QLatin1String(""));  // dddw: empty; mxlb: NULL; dqdddw: text
        row[2] = QStringLiteral("x");
        QVERIFY(exchange::executeAccessStatement(db.get(), QStringLiteral("bd_dddw"), row));
        QVERIFY(exchange::closeAccessDatabase(db.get()));
        // The file is read only after close, once it is complete on disk.
        const JetFile jet(file);
        const int tdef = definitionPage(file, QStringLiteral("bd_dddw"));
        // Page 0 is the header, page 1 the global usage map and page 2 the catalog's definition,
        // so a user table's definition must lie beyond them.
        QVERIFY(tdef > 2);
        QCOMPARE(jet.columnNames(tdef), QStringList({"dddw", "mxlb", "dqdddw"}));
        // The pointer at byte 55 of the definition names the map of the table's data pages; with
        // one row there must be exactly one.
        const std::set<std::uint32_t> pages = jet.usageMap(jet.u32(tdef, 55));
        QCOMPARE(static_cast<int>(pages.size()), 1);
        // Row 0 of that single page is the only row.
        const QByteArray r = jet.row((*pages.begin() << 8) | 0);
        // The test reads the row's last byte as the null mask, one bit per column from the lowest
        // bit, where a set bit means a value is present.
        QCOMPARE(static_cast<int>(static_cast<unsigned char>(r.back())), 0b101);  // present, NULL, present
        // The third column still reads back as x, so the second column's NULL did not shift it.
        QCOMPARE(testmdb::exportTable(file, QStringLiteral("bd_dddw")).field(0, "dqdddw"), QStringLiteral("x"));
    }

    // No password, an ASCII one and 20 Chinese characters, the longest accepted; 21 characters are
    // refused in passwordTooLong.
    void passwordOnPageZero_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("none") << QString();
        QTest::newRow("ascii") << QStringLiteral("s3cret!");
        QTest::newRow("chinese, 20 characters") << QStringLiteral("密码密码密码密码密码密码密码密码密码密码");
    }

    // The password and the header fields are read back through mdbtools' decoding of page 0, and
    // the signature straight from the file.
    void passwordOnPageZero()
    {
        QFETCH(QString, password);
        const QString file = path(QStringLiteral("password.mdb"));
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, password);
        QVERIFY(db);
        QVERIFY(exchange::closeAccessDatabase(db.get()));
        const JetFile jet(file);
        // The signature occupies bytes 4 to 18 of page 0.
        QCOMPARE(jet.raw(0, 4, 15), QByteArray("Standard Jet DB"));
        QCOMPARE(jet.at(0, 0x14), 1u);  // Jet 4
        // The password mdbtools decodes must equal the one given.
        QCOMPARE(testmdb::databasePassword(file), std::optional<QString>(password));
        // The decoded header begins at file offset 0x18, so each field's file offset is reduced by
        // 0x18 before indexing.
        const QByteArray header = testmdb::decodedHeader(file);
        // Four zero bytes at file offset 0x3E.
        QCOMPARE(header.mid(0x3E - 0x18, 4), QByteArray(4, '\0'));         // pages not encoded
        QCOMPARE(header.mid(0x6E - 0x18, 4), QByteArray("\x09\x04\0\0", 4));  // General sort order
        // creationDay counts days from 1899-12-30; one day of slack allows for the fraction of the
        // day and a run across midnight.
        QVERIFY(std::fabs(testmdb::creationDay(file) - QDate(1899, 12, 30).daysTo(QDate::currentDate())) <= 1.0);
    }

    // 21 characters is one past the 20 that passwordOnPageZero accepts.
    void passwordTooLong()
    {
        const QString file = path(QStringLiteral("long-password.mdb"));
        AccessError error = AccessError::None;
        // The error comes back through the optional out-parameter because no database object is
        // returned.
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, QString(21, QLatin1Char('p')), &error);
        QVERIFY(!db);
        QCOMPARE(error, AccessError::PasswordTooLong);
        // A refused open must leave no target file.
        QVERIFY(!QFile::exists(file));
        // The filter matches any file whose name contains "long-password", so leftovers under
        // other names also fail the test.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).filter(QStringLiteral("long-password")), QStringList());
    }

    // Writes enough rows that bd_xsbm needs a reference usage map, then walks every page of the
    // file and checks that maps, owners, row counts and free space agree.
    void manyRowsAndStructure()
    {
        // 20,000 entries: past what one inline usage map covers.
        const QString file = path(QStringLiteral("many.mdb"));
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, QStringLiteral("pw"));
        QVERIFY(db);
        // 20000 rows of bd_xsbm.
        const int entries = 20000;
        for (int i = 0; i < entries; ++i) {
            QVariantList row = nulls(QStringLiteral("bd_xsbm"));
            // Values repeat with different periods so rows differ across many pages.
            row[0] = QStringLiteral("school%1").arg(i % 300);
            row[1] = QStringLiteral("学生%1").arg(i);
            row[2] = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
            // Pads i to eight digits: i = 42 gives 330100201000000042.
            row[3] = QStringLiteral("3301002010%1").arg(i, 8, 10, QLatin1Char('0'));
            // zb ranges from 1 to 256 and is checked again on read-back.
            row[4] = 1 << (i % 9);
            row[5] = QStringLiteral("C%1").arg(i % 20);
            row[6] = QStringLiteral("X%1").arg(i % 6, 2, 10, QLatin1Char('0'));
            // Index 9 is fdy, the last text column before user1.
            row[9] = QStringLiteral("王老师");
            QVERIFY(exchange::executeAccessStatement(db.get(), QStringLiteral("bd_xsbm"), row));
        }
        // Memo lengths grow from 100 to 8800 characters in steps of 300.
        for (int i = 0; i < 30; ++i) {  // a few memos on long-value pages, in another table
            QVariantList item = nulls(QStringLiteral("bd_mxxm"));
            item[0] = QStringLiteral("C%1").arg(i % 20);
            item[2] = QStringLiteral("I%1").arg(i);
            // Index 12 is cjgs, the Memo column of bd_mxxm.
            item[12] = QString(100 + 300 * i, QChar(u'算'));
            QVERIFY(exchange::executeAccessStatement(db.get(), QStringLiteral("bd_mxxm"), item));
        }
        QVERIFY(exchange::closeAccessDatabase(db.get()));

        // Read back through mdbtools, independent of the page walk that follows.
        const testmdb::Table read = testmdb::exportTable(file, QStringLiteral("bd_xsbm"));
        QVERIFY(read.ok);
        QCOMPARE(static_cast<int>(read.rows.size()), entries);
        // First, second, a middle and the last row, which relies on rows reading back in insertion
        // order.
        for (int i : {0, 1, 9999, entries - 1}) {
            QCOMPARE(read.field(i, "xsxm"), QStringLiteral("学生%1").arg(i));
            QCOMPARE(read.field(i, "zb"), QString::number(1 << (i % 9)));
        }
        const testmdb::Table items = testmdb::exportTable(file, QStringLiteral("bd_mxxm"));
        QCOMPARE(static_cast<int>(items.rows.size()), 30);
        // The longest memo, 100 + 300 × 29 = 8800 characters, must read back whole.
        QCOMPARE(items.field(29, "cjgs"), QString(100 + 300 * 29, QChar(u'算')));

        const JetFile jet(file);
        // The file must consist of whole pages only.
        QCOMPARE(jet.size() % 4096, 0);
        const int pages = jet.pageCount();

        // Page 1: every page of the file is in use.
        std::set<std::uint32_t> all;
        for (int p = 0; p < pages; ++p)
            all.insert(static_cast<std::uint32_t>(p));
        // Row 0 of page 1 is the file's global usage map, and it must name pages 0 through the
        // last page.
        QCOMPARE(jet.usageMap(1u << 8), all);

        // Each data page in its own table's map and in no other; the free
        // space and the row offsets agree with the rows on the page.
        const testmdb::Table catalog = testmdb::exportTable(file, QStringLiteral("MSysObjects"));
        // Data pages owned by each table, keyed by its definition page.
        std::map<int, std::set<std::uint32_t>> owned;  // by definition page
        for (size_t r = 0; r < catalog.rows.size(); ++r) {
            // Only catalog rows of Type 1 are treated as tables here.
            if (catalog.field(static_cast<int>(r), "Type") != QLatin1String("1"))
                continue;
            const int tdef = catalog.field(static_cast<int>(r), "Id").toInt();
            QCOMPARE(jet.type(tdef), 0x02);
            const QString name = catalog.field(static_cast<int>(r), "Name");
            const QStringList schema = testmdb::schemaColumns(file, name);
            QStringList names;
            for (const QString& c : schema)
                names << c.section(QLatin1Char('|'), 0, 0);
            QCOMPARE(jet.columnNames(tdef), names);  // the catalog Id is this table's definition page
            // Byte 55 points at the map of pages the table owns, byte 59 at its free-space map.
            owned[tdef] = jet.usageMap(jet.u32(tdef, 55));
            const std::set<std::uint32_t> free = jet.usageMap(jet.u32(tdef, 59));
            // Free space may only be reported on pages the table owns.
            QVERIFY(std::includes(owned[tdef].begin(), owned[tdef].end(), free.begin(), free.end()));
            std::uint32_t rows = 0;
            for (std::uint32_t p : owned[tdef]) {
                QCOMPARE(jet.type(static_cast<int>(p)), 0x01);
                // Bytes 4 to 7 of a data page name the definition page that owns it.
                QCOMPARE(jet.u32(static_cast<int>(p), 4), static_cast<std::uint32_t>(tdef));
                rows += jet.u16(static_cast<int>(p), 12);
            }
            // The sum of row counts over the owned pages must equal the count stored at byte 16 of
            // the definition.
            QCOMPARE(jet.u32(tdef, 16), rows);  // the definition's row count
            if (name == QLatin1String("bd_xsbm")) {
                QCOMPARE(rows, static_cast<std::uint32_t>(entries));
                // First byte 0x01 selects the reference form that usageMap walks through map
                // pages.
                QCOMPARE(jet.row(jet.u32(tdef, 55)).at(0), '\x01');  // a reference map
            }
        }
        // Every page of type 0x01 from page 2 on is checked, whoever owns it.
        int longValuePages = 0;
        for (int p = 2; p < pages; ++p) {
            if (jet.type(p) != 0x01)
                continue;
            const auto bounds = jet.rowBounds(p);
            int used = 0;
            // Starts at 4096 because row 0 must end at the page's end.
            int previousStart = 4096;
            for (const auto& [start, end] : bounds) {
                // Rows must be contiguous: each ends where the previous one starts.
                QCOMPARE(end, previousStart);
                QVERIFY(start < end);
                used += end - start;
                previousStart = start;
            }
            // The lowest row must not run into the offset table, which ends at 14 + 2 × rows.
            QVERIFY(previousStart >= 14 + 2 * static_cast<int>(bounds.size()));
            // Free space equals the page minus the 14-byte header, two bytes per offset and the
            // row bytes: 3 rows of 300 bytes in all give 4096 − 14 − 6 − 300 = 3776.
            QCOMPARE(static_cast<int>(jet.u16(p, 2)), 4096 - 14 - 2 * static_cast<int>(bounds.size()) - used);
            // The owner field also marks long-value pages and map pages, which are left out of the
            // ownership check.
            const std::uint32_t owner = jet.u32(p, 4);
            if (owner == 0x4C41564C) {  // "LVAL"
                ++longValuePages;
                continue;
            }
            if (owner == 0)
                continue;  // a page of usage maps
            // A table data page must appear in exactly one table's map.
            int maps = 0;
            for (const auto& [tdef, set] : owned)
                maps += set.count(static_cast<std::uint32_t>(p)) ? 1 : 0;
            QCOMPARE(maps, 1);
            // That map must belong to the table the page names as owner; an unknown owner adds an
            // empty set through operator[] and fails.
            QVERIFY(owned[static_cast<int>(owner)].count(static_cast<std::uint32_t>(p)));
        }
        // The 30 memos must have gone to at least two long-value pages.
        QVERIFY(longValuePages >= 2);
    }

    // Follows the catalog's first index from its definition on page 2 to its root page and checks
    // each entry against the catalog row it points at.
    void catalogIndexes()
    {
        const QString file = path(QStringLiteral("catalog.mdb"));
        exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, QString());
        QVERIFY(db);
        QVERIFY(exchange::closeAccessDatabase(db.get()));
        const JetFile jet(file);
        // Byte 47 holds the count of indexes.
        QCOMPARE(jet.u32(2, 47), 2u);  // two indexes on the catalog
        const testmdb::Table catalog = testmdb::exportTable(file, QStringLiteral("MSysObjects"));
        // Index entries of the "Id" index: keys in order, each pointing at the
        // catalog row with that Id.
        const int realIndexes = static_cast<int>(jet.u32(2, 51));
        // Same start as columnNames: past the header, the real indexes and the 25-byte column
        // descriptors.
        int at = 63 + 12 * realIndexes + 25 * static_cast<int>(jet.u16(2, 45));
        // Skips each length-prefixed name, ending just after the column names.
        for (unsigned c = 0; c < jet.u16(2, 45); ++c)
            at += 2 + static_cast<int>(jet.u16(2, at));
        const int root = static_cast<int>(jet.u32(2, at + 4 + 30 + 4));  // the first index's first page
        // The root must have type 0x04 and name the catalog's definition, page 2, as owner.
        QCOMPARE(jet.type(root), 0x04);
        QCOMPARE(jet.u32(root, 4), 2u);
        std::vector<qint64> ids;
        // Entries start at offset 0x1E0 and take 9 bytes each; the count is that of catalog rows,
        // one entry each.
        int entry = 0x1E0;
        for (size_t n = 0; n < catalog.rows.size(); ++n) {
            // Every entry must begin with byte 0x7F.
            QCOMPARE(jet.at(root, entry), 0x7Fu);
            // The key is big-endian with its top bit flipped; XOR 0x80 undoes it, so stored bytes
            // 80 00 00 05 give Id 5.
            const qint64 id = static_cast<qint64>(((jet.at(root, entry + 1) ^ 0x80u) << 24) | (jet.at(root, entry + 2) << 16) |
                                                  (jet.at(root, entry + 3) << 8) | jet.at(root, entry + 4));
            // A three-byte big-endian page number followed by a one-byte row index.
            const std::uint32_t page = (jet.at(root, entry + 5) << 16) | (jet.at(root, entry + 6) << 8) | jet.at(root, entry + 7);
            const unsigned row = jet.at(root, entry + 8);
            QCOMPARE(jet.type(static_cast<int>(page)), 0x01);
            const QByteArray r = jet.row((page << 8) | row);
            // Bytes 2 to 5 of the catalog row hold its Id, little-endian and signed.
            const qint64 rowId = static_cast<qint32>(static_cast<unsigned char>(r[2]) | (static_cast<unsigned char>(r[3]) << 8) |
                                                     (static_cast<unsigned char>(r[4]) << 16) |
                                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(r[5])) << 24));
            QCOMPARE(rowId, id);
            ids.push_back(id);
            entry += 9;
        }
        // Keys must be in ascending order, as the index keeps them.
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
        QCOMPARE(static_cast<int>(ids.size()), 15);  // 3 containers, the database, 4 system and 7 user tables
    }

    // A cancelled export must leave an existing file of the same name unchanged.
    void nothingWrittenUntilClosed()
    {
        const QString file = path(QStringLiteral("kept.mdb"));
        {
            // Creates the file with known contents beforehand.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("previous");
        }
        {
            // The insert succeeds, but the database is destroyed at the end of the block without
            // closing.
            exchange::AccessDatabasePtr db = exchange::openAccessDatabase(file, QString());
            QVERIFY(db);
            QVERIFY(exchange::executeAccessStatement(db.get(), QStringLiteral("bd_dddw"), QVariantList(3)));
            // Dropped without closing: an export that was cancelled.
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes on disk must still be the earlier ones.
        QCOMPARE(f.readAll(), QByteArray("previous"));
        // Only kept.mdb itself may remain; no other file whose name contains "kept" may be left
        // behind.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).filter(QStringLiteral("kept")), QStringList{"kept.mdb"});
    }
};

// Runs the tests with a QCoreApplication, without a GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(AccessWriterTest)
#include "access_writer_test.moc"
