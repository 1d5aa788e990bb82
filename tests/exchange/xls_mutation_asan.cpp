// Damaged variants of valid workbooks through the import reader, built with
// AddressSanitizer and UndefinedBehaviorSanitizer: truncations, bit flips,
// overwritten bytes, broken record lengths, sector chains looped back on
// themselves and random files. The workbooks hold everything the reader
// reads: formula results, charts, strings cut across records with rich text
// and phonetic data, every kind of cell (rich-text cells and those of older
// versions among them), dates, compound files of every layout, workbooks
// encrypted under the default password with both schemes, and files gnumeric
// and LibreOffice wrote. The reader must refuse or read each
// variant without a memory error, undefined behaviour, a leak, a crash or a
// hang.
#include "exchange/BiffWriter.h"
#include "exchange/ExternalDb.h"
#include "exchange/Templates.h"
#include "XlsFixtures.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace exchange;

namespace {

// Aborts the program when one variant takes longer than any read should.
class HangWatch {
public:
    // The watcher thread wakes whenever step_ changes. If 60 seconds pass without a new step, it
    // prints the current variant's name and aborts. seen starts at -1 while step_ starts at 0, so
    // the first wait returns at once.
    HangWatch()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              int seen = -1;
              while (!stop_) {
                  if (!wake_.wait_for(lock, std::chrono::seconds(60), [this, &seen] { return stop_ || step_ != seen; })) {
                      std::fprintf(stderr, "reader hangs on variant %s\n", current_.c_str());
                      std::abort();
                  }
                  // Records the step just seen, so the next wait lasts until the following step or
                  // until stop.
                  seen = step_;
              }
          })
    {
    }
    // stop_ is set under the mutex so the waiting predicate sees it. join must come before the
    // members the thread uses are destroyed.
    ~HangWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Call before each variant. Incrementing step_ restarts the 60-second window, and current_
    // names the variant if it hangs.
    void step(const std::string& name)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++step_;
            current_ = name;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    int step_ = 0;
    std::string current_;
    // Declared last so the mutex, condition variable and fields the thread's lambda uses are
    // constructed before the thread starts.
    std::thread thread_;
};

// Fills the export template's first sheet from row 1. Texts of textLength characters are added to
// columns 2 and 4; lengths of 120 produce strings long enough to be split across records.
Workbook exportWith(int rows, int textLength)
{
    Workbook wb = buildTemplate(TemplateId::EntriesExport);
    Sheet& s = wb.sheets.front();
    for (int i = 1; i <= rows; ++i) {
        s.setNumber(i, 0, i);
        s.setText(i, 1, QStringLiteral("%1").arg(i * 37, 10, 10, QLatin1Char('0')));
        // The character cycles through 50 code points from 0x4E00, so rows carry varied CJK text.
        s.setText(i, 2, QStringLiteral("选手%1").arg(i) + QString(textLength, QChar(0x4E00 + i % 50)));
        s.setText(i, 4, QString(textLength, QLatin1Char('a' + i % 26)));
        s.setNumber(i, 9, i * 0.25);
    }
    return wb;
}

// A valid file to damage. streamAt lets mutations target the workbook stream instead of the
// container.
struct Base {
    const char* name;
    QByteArray bytes;
    qsizetype streamAt = -1;  // where the workbook stream starts in the file
};

// Totals across every variant: files refused at open, files opened, and fields read.
struct Outcome {
    int refused = 0;
    int read = 0;
    qint64 fields = 0;
};

// Opens, queries every sheet and reads every field, as an import would.
void readVariant(const QString& path, Outcome& outcome)
{
    // A refusal must carry an error and a non-empty message.
    ExchangeError error = ExchangeError::None;
    ExternalDbPtr db = openExternalDb(path, &error);
    if (!db) {
        QVERIFY(error != ExchangeError::None);
        QVERIFY(!errorDetail(error).isEmpty());
        ++outcome.refused;
        return;
    }
    ++outcome.read;
    for (const QString& sheet : {QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}) {
        // The sheet is queried first with 序号 required. If that fails, it is queried with no
        // required titles, so sheets without that title are still read.
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(sheet), {QStringLiteral("序号")});
        if (!r)
            r = queryExternal(db.get(), selectStatement(sheet));
        if (!r)
            continue;
        const QStringList titles = r->titles();
        for (firstRecord(r.get()); !isEndOfRecords(r.get()); nextRecord(r.get()))
            for (const QString& t : titles) {
                // Counts each field read. readExternalValue's result is dropped, and it is called
                // so the sanitizers see that code path too.
                outcome.fields += readExternalField(r.get(), t).size() >= 0;
                readExternalValue(r.get(), t);
            }
    }
    closeExternalDb(db);
}

}  // namespace

class XlsMutationTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Filled once in initTestCase. damagedVariants_data makes one row per entry, in this order.
    std::vector<Base> bases_;
    // total_ and variants_ accumulate over all rows of damagedVariants and are checked in
    // damageCaughtOrHarmless, which runs after it.
    Outcome total_;
    int variants_ = 0;

private slots:
    void initTestCase()
    {
        // Kept as the first entry: the size check below expects it to be under 8192 bytes.
        bases_.push_back({"import form", templateBytes(TemplateId::EntryImport)});
        bases_.push_back({"export", buildXlsFile(exportWith(40, 3))});
        // Kept as the third entry: the size check below expects it to exceed 16384 bytes.
        bases_.push_back({"continued strings", buildXlsFile(exportWith(60, 120))});
        bases_.push_back({"formulas and hand-placed cells", cfb::buildWorkbookFile(fixtures::handPlacedStream())});
        bases_.push_back({"charts and other sheets", cfb::buildWorkbookFile(fixtures::chartStream())});
        bases_.push_back({"string table in short pieces", cfb::buildWorkbookFile(fixtures::stringsStream(300))});
        bases_.push_back({"dates from 1904", cfb::buildWorkbookFile(fixtures::datesStream(true))});
        bases_.push_back({"rich-text cells continued", cfb::buildWorkbookFile(fixtures::richTextStream(true))});
        bases_.push_back({"cell records of older versions", cfb::buildWorkbookFile(fixtures::oldCellRecordsStream(false))});
        bases_.push_back({"RC4 under the default password",
                          cfb::buildWorkbookFile(fixtures::encryptedStream(fixtures::handPlacedStream(), encryption::Scheme::Rc4))});
        bases_.push_back({"RC4 CryptoAPI under the default password",
                          cfb::buildWorkbookFile(fixtures::encryptedStream(fixtures::stringsStream(2000), encryption::Scheme::CryptoApi))});
        bases_.push_back({"written by LibreOffice, structure protected",
                          fixtures::keptFile(QStringLiteral("protected_structure_libreoffice.xls"))});
        bases_.push_back({"rich text written by gnumeric", fixtures::keptFile(QStringLiteral("rich_text_gnumeric.xls"))});
        for (const fixtures::Layout& l : fixtures::layouts(fixtures::handPlacedStream(), fixtures::stringsStream(2000))) {
            const QString name = QString::fromLatin1(l.name);
            // Only layouts whose names match these prefixes or exact names are added from the
            // fixture list.
            if (name.startsWith(QLatin1String("scattered")) || name.startsWith(QLatin1String("4096")) ||
                name == QLatin1String("Book and Workbook") || name.startsWith(QLatin1String("exactly")) ||
                name == QLatin1String("workbook embedded in a storage") || name.startsWith(QLatin1String("FAT sectors")))
                bases_.push_back({l.name, l.file});
        }
        const std::optional<QByteArray> gnumeric = fixtures::gnumericFormulas();
        QVERIFY(gnumeric);
        bases_.push_back({"written by gnumeric", *gnumeric});
        const std::optional<QByteArray> longTexts = fixtures::gnumericLongFormulaTexts();
        QVERIFY(longTexts);
        bases_.push_back({"formula texts gnumeric cut inside characters", *longTexts});
        // Each base is expected to contain this 8-byte sequence, and its first match is taken as
        // the start of the workbook stream.
        const QByteArray bof("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
        for (Base& b : bases_) {
            b.streamAt = b.bytes.indexOf(bof);
            QVERIFY(b.streamAt > 0);
        }
        QVERIFY(bases_[0].bytes.size() < 8192);   // a mini stream
        QVERIFY(bases_[2].bytes.size() > 16384);  // a string table continued
    }

    // Every undamaged base must open and yield at least one field. Otherwise the damaged variants
    // would be tested against a file that never read.
    void validBasesRead()
    {
        for (const Base& b : bases_) {
            const QString path = dir_.filePath(QStringLiteral("base.xls"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(b.bytes);
            f.close();
            Outcome o;
            readVariant(path, o);
            QCOMPARE(o.read, 1);
            QVERIFY(o.fields > 0);
        }
    }

    // One row per base: a failure names the file it came from.
    void damagedVariants_data()
    {
        QTest::addColumn<int>("base");
        // A row per base, named after it, so a failure shows which base it came from.
        for (int i = 0; i < int(bases_.size()); ++i)
            QTest::newRow(bases_[size_t(i)].name) << i;
        // A base of -1 selects the run of random files.
        QTest::newRow("random bytes") << -1;
    }

    void damagedVariants()
    {
        QFETCH(int, base);
        HangWatch watch;
        // The seed depends on the base, so each row's variants repeat from run to run.
        QRandomGenerator gen(20240611u + std::uint32_t(base + 1));
        const QString path = dir_.filePath(QStringLiteral("variant.xls"));
        Outcome& total = total_;
        int& variants = variants_;

        // Each variant is announced to the watch before it is written and read, so a hang reports
        // its base, kind and number.
        auto run = [&](const char* base, const char* kind, int n, const QByteArray& bytes) {
            watch.step(std::string(base) + " / " + kind + " #" + std::to_string(n));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            readVariant(path, total);
            ++variants;
        };

        static const unsigned char interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
        if (base >= 0) {
            const Base& b = bases_[size_t(base)];
            const QByteArray& valid = b.bytes;
            const qsizetype size = valid.size();
            // Truncations: at every sector boundary and at random lengths.
            for (qsizetype cut = 0; cut < size; cut += 512)
                run(b.name, "sector cut", int(cut), valid.left(cut));
            // 120 cuts at random lengths from 0 to size - 1.
            for (int i = 0; i < 120; ++i)
                run(b.name, "cut", i, valid.left(gen.bounded(size)));
            // Bit flips anywhere, and in the workbook stream.
            for (int i = 0; i < 800; ++i) {
                QByteArray v = valid;
                // Odd rounds flip bits only from the workbook stream onward. Even rounds flip
                // anywhere in the file, container included.
                const qsizetype from = i % 2 ? b.streamAt : 0;
                // One to four bits are flipped per variant.
                for (int k = 1 + gen.bounded(4); k > 0; --k)
                    v[from + gen.bounded(size - from)] ^= char(1 << gen.bounded(8));
                run(b.name, "flip", i, v);
            }
            // Runs of overwritten bytes.
            for (int i = 0; i < 200; ++i) {
                QByteArray v = valid;
                const qsizetype at = gen.bounded(size);
                // Writes 1 to 16 bytes starting after at and stops at the file's end. Even rounds
                // use the edge bytes in interesting, and odd rounds use random bytes.
                for (int k = gen.bounded(1, 17); k > 0 && at + k < size; --k)
                    v[at + k] = char(i % 2 ? gen.bounded(256) : interesting[gen.bounded(6)]);
                run(b.name, "overwrite", i, v);
            }
            // Record lengths and the first fields of records set to edge values.
            std::vector<qsizetype> headers;
            // Walks record headers of 4 bytes (type, then length) from streamAt. A zero type with
            // a zero length ends the walk, as the padding after the stream looks like that.
            for (qsizetype p = b.streamAt; p + 4 <= size;) {
                const unsigned len = static_cast<unsigned char>(valid[p + 2]) | (static_cast<unsigned char>(valid[p + 3]) << 8);
                const unsigned type = static_cast<unsigned char>(valid[p]) | (static_cast<unsigned char>(valid[p + 1]) << 8);
                if (type == 0 && len == 0)
                    break;
                headers.push_back(p);
                p += 4 + len;
            }
            // Values around byte, signed and unsigned 16-bit limits and sizes near 8192.
            static const unsigned edges[] = {0, 1, 2, 3, 4, 8, 14, 255, 256, 0x7FFF, 0x8000, 8191, 8192, 8224, 8225, 0xFFFF};
            for (int i = 0; i < 200; ++i) {
                QByteArray v = valid;
                const qsizetype h = headers[gen.bounded(int(headers.size()))];
                // h + 2 is the record's length field. h + 4 to h + 12 are the first five u16
                // values of its body.
                const qsizetype field = h + 2 + 2 * gen.bounded(6);
                // Skips the write when the 2-byte field would pass the end of the file.
                if (field + 1 < size) {
                    const unsigned e = edges[gen.bounded(int(std::size(edges)))];
                    v[field] = char(e & 0xFF);
                    v[field + 1] = char(e >> 8);
                }
                run(b.name, "edge value", i, v);
            }
            // Sector chains, mini sector chains and directory links pointed
            // back into themselves or anywhere else.
            const layout::Places places(valid);
            // One less than the file's size in sectors, leaving out the header block at the start.
            // For example, a 6144-byte file with 512-byte sectors gives 11.
            const std::uint32_t sectors = std::uint32_t(size / places.sectorSize - 1);
            // The root entry's size field at offset 0x78, divided by the 64-byte mini sector size,
            // gives the number of mini sectors.
            const std::uint32_t miniSectors = places.u32(places.entry(QStringLiteral("Root Entry")) + 0x78) / 64;
            auto set32 = [](QByteArray& v, qsizetype at, std::uint32_t value) {
                if (at >= 0 && at + 4 <= v.size())
                    qToLittleEndian<std::uint32_t>(value, v.data() + at);
            };
            for (int i = 0; i < 150; ++i) {
                QByteArray v = valid;
                const std::uint32_t s = gen.bounded(sectors);
                // Two rounds in three point the sector's FAT entry at a sector between 0 and
                // itself. The third points it at itself.
                set32(v, places.fatEntry(s), i % 3 ? gen.bounded(s + 1) : s);
                run(b.name, "looped chain", i, v);
            }
            for (int i = 0; miniSectors > 0 && i < 60; ++i) {
                QByteArray v = valid;
                const std::uint32_t m = gen.bounded(miniSectors);
                // The same is done for mini sector chains, halved between pointing at itself and
                // pointing at an earlier mini sector.
                set32(v, places.miniFatEntry(m), i % 2 ? gen.bounded(m + 1) : m);
                run(b.name, "looped mini chain", i, v);
            }
            // The header's u32 at 0x30 is the first directory sector, which holds sectorSize / 128
            // entries of 128 bytes.
            const qsizetype directory = places.sectorAt(places.u32(0x30));
            for (int i = 0; i < 60; ++i) {
                QByteArray v = valid;
                const int entries = places.sectorSize / 128;
                const int e = gen.bounded(entries);
                // Offsets 0x44, 0x48 and 0x4C of an entry are its three links to other entries.
                // Each is set to a random entry of the first directory sector.
                set32(v, directory + 128 * e + 0x44 + 4 * gen.bounded(3), gen.bounded(entries));
                run(b.name, "looped directory", i, v);
            }
        }
        // Files of random bytes, some behind a valid signature.
        for (int i = 0; base < 0 && i < 100; ++i) {
            QByteArray v(gen.bounded(20000), '\0');
            for (char& c : v)
                c = char(gen.bounded(256));
            // Odd rounds give the random bytes a valid compound file signature, so the reader gets
            // past its first check.
            if (i % 2 && v.size() >= 8)
                v.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
            run("random", "bytes", i, v);
        }
    }

    // Over all bases together.
    void damageCaughtOrHarmless()
    {
        const Outcome& total = total_;
        const int variants = variants_;
        qInfo("%d variants: %d refused, %d read (%lld fields)", variants, total.refused, total.read, total.fields);
        // Over 2000 variants must have run, and both refusals and successful reads must be common,
        // so the damage exercises both paths.
        QVERIFY(variants > 2000);
        // Both ways out were taken: damage is mostly caught, some survives harmlessly.
        QVERIFY(total.refused > variants / 4);
        QVERIFY(total.read > 100);
    }
};

QTEST_GUILESS_MAIN(XlsMutationTest)
#include "xls_mutation_asan.moc"
