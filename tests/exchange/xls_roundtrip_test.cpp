// Writing and reading back: a large workbook with a string table past one
// record, strings cut across CONTINUE records, the insert statements, number
// texts, and the atomic replacement of the chosen file.
#include "exchange/BiffWriter.h"
#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "support/FileBytes.h"
#include "BiffRecords.h"
#include "IndependentReader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace exchange;
using testdb::fileBytes;

namespace {

QStringList entryTitles() { return templateTitles(TemplateId::EntriesExport); }

// Row i of the large export: a number, digit codes, Chinese and Latin texts of
// varying lengths, an apostrophe, an empty cell.
QStringList bigRow(int i)
{
    // The row depends only on i, so the readback can rebuild each expected row instead of storing
    // 5000 of them. The second column is padded to ten digits, e.g. i = 2 gives 15838 and so
    // "0000015838", which must come back with its zeros. The seventh column is empty whenever i is
    // a multiple of 5. The eleventh repeats one character i % 13 + 1 times, so string lengths vary
    // from row to row.
    QStringList r;
    r << QString::number(i)
      << QStringLiteral("%1").arg(i * 7919 % 100000000, 10, 10, QLatin1Char('0'))
      << QStringLiteral("选手%1号").arg(i)
      << (i % 2 ? QStringLiteral("男") : QStringLiteral("女"))
      << QStringLiteral("第%1实验学校（科技模型分校）").arg(i % 300)
      << QStringLiteral("小学")
      << (i % 5 ? QStringLiteral("O'Neil 老师%1").arg(i % 40) : QString())
      << QStringLiteral("定点单位%1").arg(i % 17)
      << QStringLiteral("C%1").arg(i % 9)
      << QStringLiteral("%1").arg(100 + i % 12)
      << QString(i % 13 + 1, QChar(0x4E00 + i % 500)) + QStringLiteral("项目")
      << QStringLiteral("备注 %1").arg(i)
      << QStringLiteral("A");
    return r;
}

// Collects what an export reports through its callbacks, so a test can compare them after the
// call. The lambdas capture this, so the Feedback must outlive every ExportFeedback made from it.
struct Feedback {
    QStringList labels, messages;
    // Parallel to messages: outcomes[k] is the outcome passed together with messages[k].
    QList<ExportOutcome> outcomes;  // one per message
    // rowProgress and count are passed straight through to the export. exportTexts shows their
    // effect: rowProgress gives one label per written row plus a closing label, and countInMessage
    // puts the row count into the success message.
    ExportFeedback make(bool rowProgress, bool count = false)
    {
        ExportFeedback f;
        f.label = [this](const QString& t) { labels << t; };
        f.message = [this](const QString& t, ExportOutcome outcome) {
            messages << t;
            outcomes << outcome;
        };
        f.rowProgress = rowProgress;
        f.countInMessage = count;
        return f;
    }
};

}  // namespace

// Each slot writes through the exchange layer and reads the file back both with the project's own
// reader and with the independent reader, so writer and reader cannot pass by agreeing on a wrong
// layout. dir_ is shared by all slots, and a slot that reuses a file name overwrites it;
// statements, for instance, rewrites statement.xls for every data row.
class XlsRoundTripTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void largeWorkbookRoundTrips()
    {
        // 5000 rows of mostly distinct Chinese text make the shared string table far larger than
        // one record body can hold.
        const int rows = 5000;
        const QString path = dir_.filePath(QStringLiteral("big.xls"));
        SheetExport out(path, TemplateId::EntriesExport, entryTitles());
        QVERIFY(out.open());
        for (int i = 1; i <= rows; ++i)
            QVERIFY(out.appendTexts(bigRow(i)));
        QVERIFY(out.finish());
        // rowsWritten counts data rows only, so it is compared with rows and not rows + 1.
        QCOMPARE(out.rowsWritten(), rows);

        // The string table is far past one record: an SST and CONTINUE records.
        const std::vector<biff::Record> recs = biff::records(biff::streamOf(fileBytes(path)));
        // For each SST record, the inner loop adds up the CONTINUE records that directly follow it
        // and stops at the first record of any other type. A CONTINUE that belongs to some other
        // record is therefore not counted toward the table.
        int sst = 0, continues = 0;
        qsizetype tableBytes = 0;
        for (size_t i = 0; i < recs.size(); ++i) {
            if (recs[i].type == 0x00FC) {
                ++sst;
                tableBytes += recs[i].body.size();
                for (size_t k = i + 1; k < recs.size() && recs[k].type == 0x003C; ++k) {
                    ++continues;
                    tableBytes += recs[k].body.size();
                    // Every piece of the table, not only the first, must fit within the record
                    // data limit.
                    QVERIFY(recs[k].body.size() <= kMaxRecordData);
                }
            }
        }
        // There must be exactly one table, split into many pieces, and its total size must exceed
        // a single record.
        QCOMPARE(sst, 1);
        QVERIFY(continues >= 10);
        QVERIFY(tableBytes > 8224);

        // Our reader gives every field back.
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        // Fields are then looked up by these titles, so values are matched by column title rather
        // than by position.
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), entryTitles());
        QVERIFY(r);
        QCOMPARE(r->recordCount(), rows);
        // isEndOfRecords is checked before each row is read. If the data ends early, the test
        // fails there instead of reading past the last record.
        firstRecord(r.get());
        for (int i = 1; i <= rows; ++i) {
            QVERIFY(!isEndOfRecords(r.get()));
            const QStringList expected = bigRow(i);
            for (int c = 0; c < expected.size(); ++c)
                QCOMPARE(readExternalField(r.get(), entryTitles()[c]), expected[c]);
            // 序号 must come back as a number, while the zero-padded 参赛编号 must come back as text.
            // This is what keeps its leading zeros.
            QCOMPARE(readExternalValue(r.get(), QStringLiteral("序号")).kind, CellValue::Kind::Number);
            QCOMPARE(readExternalValue(r.get(), QStringLiteral("参赛编号")).kind, CellValue::Kind::Text);
            nextRecord(r.get());
        }
        QVERIFY(isEndOfRecords(r.get()));

        // And so does gnumeric.
        const std::optional<QList<QStringList>> csv = independent::csvRows(path);
        QVERIFY(csv);
        QCOMPARE(csv->size(), rows + 1);
        QCOMPARE(csv->at(0), entryTitles());
        for (int i = 1; i <= rows; ++i)
            QCOMPARE(csv->at(i), bigRow(i));
    }

    void fileLargerThanTheHeaderSectorList()
    {
        // Past about 7 MB the compound file lists its FAT sectors in DIFAT
        // sectors of their own.
        const QString path = dir_.filePath(QStringLiteral("huge.xls"));
        // 30000 rows of short, distinct strings push the file past the size named above.
        const QStringList titles = entryTitles();
        // Given a template, openExternalDb creates a new workbook for writing. Opened with a path
        // only, as further down, it reads an existing file.
        ExternalDbPtr db = openExternalDb(path, TemplateId::EntriesExport);
        QVERIFY(db);
        const QString statement = insertStatement(titles);
        const int rows = 30000;
        for (int i = 1; i <= rows; ++i) {
            // The first value is the integer i, and each later column c gets "r<i>c<c>". The
            // column at index 12 therefore reads "r<i>c12".
            QVariantList v{i};
            for (int c = 1; c < titles.size(); ++c)
                v << QStringLiteral("r%1c%2").arg(i).arg(c);
            QVERIFY(executeExternalSql(db.get(), statement, v));
        }
        QVERIFY(closeExternalDb(db));
        // The first 512 bytes are the compound-file header. The word at offset 0x48 is checked to
        // be nonzero.
        const QByteArray head = fileBytes(path).left(512);
        QVERIFY(QFileInfo(path).size() > 7 * 1024 * 1024);
        QVERIFY(biff::u16(head, 0x48) > 0);  // DIFAT sectors

        ExternalDbPtr in = openExternalDb(path);
        QVERIFY(in);
        ExternalRecordsPtr r = queryExternal(in.get(), selectStatement(), titles);
        QVERIFY(r);
        QCOMPARE(r->recordCount(), rows);
        firstRecord(r.get());
        // nextRecord sits in the loop increment, so it also runs for skipped rows and keeps the
        // cursor on row i. Only rows 1, 998, 1995, and so on, plus row 30000, are compared.
        for (int i = 1; i <= rows; ++i, nextRecord(r.get())) {
            if (i % 997 != 1 && i != rows)
                continue;
            QCOMPARE(readExternalField(r.get(), QStringLiteral("序号")), QString::number(i));
            // The 同组 title is expected to sit at index 12 of the template titles, the column
            // filled with "r<i>c12".
            QCOMPARE(readExternalField(r.get(), QStringLiteral("同组")), QStringLiteral("r%1c12").arg(i));
        }
        const std::optional<QList<QStringList>> csv = independent::csvRows(path);
        QVERIFY(csv);
        QCOMPARE(csv->size(), rows + 1);
        QCOMPARE(csv->last().last(), QStringLiteral("r%1c12").arg(rows));
    }

    void stringsCutAcrossContinueRecords()
    {
        // Strings sized so that a record boundary falls inside a two-byte
        // string and, one record later, inside a one-byte string.
        Workbook wb;
        // Row 0 holds the titles A and B, which the query below uses as field names.
        Sheet s;
        s.name = QStringLiteral("Sheet1");
        s.setText(0, 0, QStringLiteral("A"));
        s.setText(0, 1, QStringLiteral("B"));
        // Two two-byte CJK strings are placed in row 1 and two one-byte Latin strings in row 2, so
        // the string table holds both encodings in that order.
        const QStringList texts = {QString(4000, QChar(0x4E2D)), QString(300, QChar(0x6587)),
                                   QString(4000, QLatin1Char('x')), QString(4000, QLatin1Char('y'))};
        for (int i = 0; i < texts.size(); ++i)
            s.setText(1 + i / 2, i % 2, texts[i]);
        wb.sheets.push_back(s);
        const QString path = dir_.filePath(QStringLiteral("split.xls"));
        QVERIFY(biff::writeFile(path, buildXlsFile(wb)));

        const std::vector<biff::Record> recs = biff::records(biff::streamOf(fileBytes(path)));
        QList<QByteArray> continues;
        for (const biff::Record& r : recs)
            if (r.type == 0x003C)
                continues << r.body;
        // The sizes give exactly two CONTINUE records. Each must begin with the flag byte of the
        // string it resumes: 1 for two-byte characters, 0 for one-byte.
        QCOMPARE(continues.size(), 2);
        QCOMPARE(continues[0].at(0), char(1));  // the rest of the two-byte string
        QCOMPARE(continues[1].at(0), char(0));  // the rest of the one-byte string

        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), {QStringLiteral("A"), QStringLiteral("B")});
        QVERIFY(r);
        firstRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("A")), texts[0]);
        QCOMPARE(readExternalField(r.get(), QStringLiteral("B")), texts[1]);
        nextRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("A")), texts[2]);
        QCOMPARE(readExternalField(r.get(), QStringLiteral("B")), texts[3]);

        // The independent reader must rebuild the strings split at record boundaries exactly like
        // the project's reader.
        const std::optional<independent::Book> book = independent::read(path);
        QVERIFY(book);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(book->sheets[0].cell(1 + i / 2, i % 2)->text, texts[i]);
    }

    void streamsAroundTheMiniStreamCutoff()
    {
        // Below 4096 bytes a stream goes into the mini stream, from 4096 on
        // into sectors of its own: streams on both sides and on the cutoff
        // are written and read back.
        const Workbook base = buildTemplate(TemplateId::ResultsExport);
        // The template's stream must stay at least 100 bytes under 4096, so that one added text
        // can move it across the cutoff in either direction.
        const int baseSize = static_cast<int>(buildWorkbookStream(base).size());
        QVERIFY(baseSize < 4096 - 100);
        bool sawBelow = false, sawCutoff = false, sawAbove = false;
        const QString path = dir_.filePath(QStringLiteral("cutoff.xls"));
        // The text length runs from 40 characters below the amount that would fill the stream to
        // 4096 up to 20 above it, one character at a time. The final check requires that at least
        // one length lands exactly on 4096, and that others fall on each side.
        for (int length = 4096 - baseSize - 40; length < 4096 - baseSize + 20; ++length) {
            Workbook wb = base;
            // Only this cell changes between iterations. It is the first column of row 1, so its
            // length is read back under 序号.
            wb.sheets.front().setText(1, 0, QString(length, QLatin1Char('k')));
            const QByteArray stream = buildWorkbookStream(wb);
            sawBelow = sawBelow || stream.size() < 4096;
            sawCutoff = sawCutoff || stream.size() == 4096;
            sawAbove = sawAbove || stream.size() > 4096;
            // The same path is written on every pass, so each read sees only this iteration's
            // workbook.
            QVERIFY(biff::writeFile(path, buildXlsFile(wb)));
            const std::optional<cfb::WorkbookStream> read = cfb::readWorkbookStream(fileBytes(path));
            QVERIFY(read);
            QCOMPARE(read->data, stream);
            // The mini stream is used only below 4096, so a stream of exactly 4096 bytes must
            // already be read from regular sectors.
            QCOMPARE(read->fromMiniStream, stream.size() < 4096);
            ExternalDbPtr db = openExternalDb(path);
            QVERIFY(db);
            ExternalRecordsPtr r = queryExternal(db.get(), selectStatement());
            QVERIFY(r);
            firstRecord(r.get());
            QCOMPARE(readExternalField(r.get(), QStringLiteral("序号")).size(), length);
            // The independent reader runs only for the exact-cutoff size.
            if (stream.size() == 4096) {
                const std::optional<QList<QStringList>> csv = independent::csvRows(path);
                QVERIFY(csv);
                QCOMPARE(csv->at(1).at(0), QString(length, QLatin1Char('k')));
            }
        }
        QVERIFY(sawBelow && sawCutoff && sawAbove);
    }

    void numberTexts_data()
    {
        // numberText returns a text only when the value has a plain decimal form: no exponent and
        // no sign on zero. Sums such as 0.1 + 0.2 come out as the rounded "0.3".
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");  // empty: not exact, reported as invalid
        QTest::newRow("entry number") << 1001.0 << "1001";
        QTest::newRow("ten digits") << 2026010001.0 << "2026010001";
        QTest::newRow("fifteen digits") << 999999999999999.0 << "999999999999999";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("negative") << -3.25 << "-3.25";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("small") << 1e-7 << "0.0000001";
        // Very small values are still written out in full positional form. 1.5e-300 becomes "0."
        // followed by 299 zeros and "15".
        QTest::newRow("very small") << 1.5e-300 << QStringLiteral("0.") + QString(299, QLatin1Char('0')) + QStringLiteral("15");
        QTest::newRow("smallest there is") << 4.9e-324 << QStringLiteral("0.") + QString(323, QLatin1Char('0')) + QStringLiteral("5");
        QTest::newRow("float noise") << 0.1 + 0.2 << "0.3";
        // 1e15 is refused even though a double holds it exactly. With sixteen digits it is past
        // the fifteen-digit case accepted above.
        QTest::newRow("sixteen digits") << 1e15 << "";
        QTest::newRow("ID typed as a number") << 110101201001011234.0 << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const std::optional<QString> t = numberText(value);
        // An empty expected text means no value is returned, and any returned text must match
        // exactly.
        QCOMPARE(t.has_value(), !text.isEmpty());
        if (t)
            QCOMPARE(*t, text);
    }

    void statements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("error");
        const QVariantList two{1, QStringLiteral("x")};
        // Together these rows fix the accepted grammar. Keywords and the sheet name are matched in
        // any case, blanks and a closing semicolon are allowed, and columns may be listed in any
        // order. Every value must be a ? mark, and the numbers of columns, marks and values must
        // all agree.
        QTest::newRow("as the pages send it") << "insert into [Sheet1$] ([序号],[姓名]) values (?,?)" << two
                                              << int(ExchangeError::None);
        QTest::newRow("any case, blanks") << "INSERT INTO [sheet1$] ( [序号] , [姓名] ) VALUES ( ? , ? );" << two
                                          << int(ExchangeError::None);
        QTest::newRow("other order") << "insert into [Sheet1$] ([姓名],[序号]) values (?,?)"
                                     << QVariantList{QStringLiteral("x"), 1} << int(ExchangeError::None);
        QTest::newRow("a literal value") << "insert into [Sheet1$] ([序号],[姓名]) values (1,?)" << two
                                         << int(ExchangeError::BadStatement);
        QTest::newRow("fewer values") << "insert into [Sheet1$] ([序号],[姓名]) values (?,?)"
                                      << QVariantList{1} << int(ExchangeError::BadStatement);
        QTest::newRow("fewer marks") << "insert into [Sheet1$] ([序号],[姓名]) values (?)" << two
                                     << int(ExchangeError::BadStatement);
        // 成绩1 is not one of the entries-export titles, so the statement is refused with
        // UnknownColumn.
        QTest::newRow("unknown title") << "insert into [Sheet1$] ([序号],[成绩1]) values (?,?)" << two
                                       << int(ExchangeError::UnknownColumn);
        // Only Sheet1 is accepted as a sheet name.
        QTest::newRow("unknown sheet") << "insert into [报名$] ([序号],[姓名]) values (?,?)" << two
                                       << int(ExchangeError::NoSuchSheet);
        QTest::newRow("not an insert") << "delete from [Sheet1$]" << QVariantList() << int(ExchangeError::BadStatement);
        QTest::newRow("text too long") << "insert into [Sheet1$] ([序号],[姓名]) values (?,?)"
                                       << QVariantList{1, QString(kMaxTextLength + 1, QLatin1Char('x'))}
                                       << int(ExchangeError::TextTooLong);
        // An infinite value is refused as BadNumber, consistent with numberText giving no text for
        // infinity.
        QTest::newRow("infinite number") << "insert into [Sheet1$] ([序号],[姓名]) values (?,?)"
                                         << QVariantList{std::numeric_limits<double>::infinity(), QString()}
                                         << int(ExchangeError::BadNumber);
    }
    void statements()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(int, error);
        // Every data row writes to the same file. openExternalDb with a template starts a new
        // workbook, so rows from earlier data rows do not carry over.
        const QString path = dir_.filePath(QStringLiteral("statement.xls"));
        ExternalDbPtr db = openExternalDb(path, TemplateId::EntriesExport);
        QVERIFY(db);
        const bool ok = executeExternalSql(db.get(), statement, values);
        // The return value, lastError and insertedRows must all agree: a refused statement leaves
        // the row count at 0.
        QCOMPARE(ok, error == int(ExchangeError::None));
        QCOMPARE(int(db->lastError()), error);
        QCOMPARE(db->insertedRows(), ok ? 1 : 0);
        QVERIFY(closeExternalDb(db));

        // A refused statement writes nothing; an accepted one one row.
        ExternalDbPtr in = openExternalDb(path);
        QVERIFY(in);
        ExternalRecordsPtr r = queryExternal(in.get(), selectStatement());
        QVERIFY(r);
        QCOMPARE(r->recordCount(), ok ? 1 : 0);
        if (ok) {
            firstRecord(r.get());
            QCOMPARE(readExternalField(r.get(), QStringLiteral("序号")), QStringLiteral("1"));
            QCOMPARE(readExternalField(r.get(), QStringLiteral("姓名")), QStringLiteral("x"));
            // A template column that the statement did not name reads back as an empty string.
            QCOMPARE(readExternalField(r.get(), QStringLiteral("学校")), QString());
        }
    }

    void valuesAreWrittenAsGiven()
    {
        const QString path = dir_.filePath(QStringLiteral("values.xls"));
        ExternalDbPtr db = openExternalDb(path, TemplateId::EntriesExport);
        QVERIFY(db);
        const QString statement = insertStatement({QStringLiteral("序号"), QStringLiteral("参赛编号"),
                                                   QStringLiteral("姓名"), QStringLiteral("备注")});
        // An integer becomes a number cell, "0012" stays a text cell with its zeros, and a null
        // QVariant writes no cell at all.
        QVERIFY(executeExternalSql(db.get(), statement,
                                   {qint64(3), QStringLiteral("0012"), QStringLiteral("D'Arcy"), QVariant()}));
        // Every value empty: the row is still taken, and the next one goes below it.
        QVERIFY(executeExternalSql(db.get(), statement, {QVariant(), QString(), QString(), QVariant()}));
        // A double becomes a number, a digit string stays text, and a lone apostrophe is stored as
        // a literal character.
        QVERIFY(executeExternalSql(db.get(), statement, {4.5, QStringLiteral("9"), QStringLiteral("乙"), QStringLiteral("'")}));
        QVERIFY(closeExternalDb(db));

        const std::optional<independent::Book> book = independent::read(path);
        QVERIFY(book);
        const independent::Sheet& s = book->sheets[0];
        QVERIFY(s.cell(1, 0)->isNumber());
        QCOMPARE(s.cell(1, 1)->text, QStringLiteral("0012"));
        QVERIFY(s.cell(1, 1)->isString());
        QCOMPARE(s.cell(1, 2)->text, QStringLiteral("D'Arcy"));
        // Column 11 is the 备注 column. Its null value in the first insert left the cell absent.
        QVERIFY(!s.cell(1, 11));
        QVERIFY(!s.cell(2, 0) && !s.cell(2, 1));
        QCOMPARE(s.cell(3, 0)->text, QStringLiteral("4.5"));
        QCOMPARE(s.cell(3, 1)->text, QStringLiteral("9"));
        QVERIFY(s.cell(3, 1)->isString());
        QCOMPARE(s.cell(3, 11)->text, QStringLiteral("'"));

        // The wholly empty row between them is no record of an import.
        ExternalDbPtr in = openExternalDb(path);
        ExternalRecordsPtr r = queryExternal(in.get(), selectStatement());
        // Only the two rows with values count as records. sheetRow numbers rows from 1, so sheet
        // row index 1 gives 2, and index 3 gives 4 after the skipped empty row.
        QCOMPARE(r->recordCount(), 2);
        firstRecord(r.get());
        QCOMPARE(r->sheetRow(), 2);
        nextRecord(r.get());
        QCOMPARE(r->sheetRow(), 4);
    }

    void rowHeightsAndStyles()
    {
        Workbook wb = buildTemplate(TemplateId::RollCallExport);
        Sheet& s = wb.sheets.front();
        // Heights are given in twips, 20 per point, so 600 becomes 30 pt and 400 becomes 20 pt.
        s.setRowHeight(0, 600);  // 30 pt
        s.setRowHeight(5, 400);  // a row with no cell
        CellStyle right;
        right.horizontal = HAlign::Right;
        right.font.italic = true;
        // 200 twips is a 10-point font, the size checked below.
        right.font.heightTwips = 200;
        s.setText(2, 3, QStringLiteral("右"), wb.style(right));
        const QString path = dir_.filePath(QStringLiteral("heights.xls"));
        QVERIFY(biff::writeFile(path, buildXlsFile(wb)));
        const std::optional<independent::Book> book = independent::read(path);
        QVERIFY(book);
        const independent::Sheet& g = book->sheets[0];
        QCOMPARE(g.rowHeightPts.value(0), 30.0);
        QCOMPARE(g.rowHeightPts.value(5), 20.0);
        // Row 2 has a styled cell but no set height, so no explicit height may be recorded for it.
        QVERIFY(!g.rowHeightPts.contains(2));
        QCOMPARE(g.styleAt(2, 3).hAlign, QStringLiteral("GNM_HALIGN_RIGHT"));
        QVERIFY(g.styleAt(2, 3).italic);
        QCOMPARE(g.styleAt(2, 3).fontSize, 10.0);
        // The style reaches only the cell it was given to. The neighbouring cell keeps general
        // alignment.
        QCOMPARE(g.styleAt(2, 2).hAlign, QStringLiteral("GNM_HALIGN_GENERAL"));
    }

    void lastRowOfTheFormat()
    {
        const QString path = dir_.filePath(QStringLiteral("full.xls"));
        ExternalDbPtr db = openExternalDb(path, TemplateId::RollCallExport);
        QVERIFY(db);
        const QString statement = insertStatement({QStringLiteral("序号")});
        // Row 0 holds the titles, so kMaxRows - 1 inserts fill the sheet to its last row.
        for (int i = 1; i < kMaxRows; ++i)
            QVERIFY(executeExternalSql(db.get(), statement, {i}));
        // The next insert must fail with TooManyRows and leave the inserted count unchanged.
        QVERIFY(!executeExternalSql(db.get(), statement, {kMaxRows}));
        QCOMPARE(db->lastError(), ExchangeError::TooManyRows);
        QCOMPARE(db->insertedRows(), kMaxRows - 1);
    }

    void earlierFileStaysUntilTheWholeExportIsInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报名.xls"));
        // These plain bytes stand for any file that already exists at the chosen path.
        const QByteArray older = "an older file the user chose to replace";
        QVERIFY(biff::writeFile(path, older));
        // Dropped without being closed (a failed or stopped export): the
        // older file as it was, and nothing beside it.
        {
            ExternalDbPtr db = openExternalDb(path, TemplateId::EntriesExport);
            QVERIFY(db);
            // The database goes out of scope here without closeExternalDb, the path taken by a
            // failed or stopped export.
            QVERIFY(executeExternalSql(db.get(), insertStatement({QStringLiteral("序号")}), {1}));
        }
        QCOMPARE(fileBytes(path), older);
        // Hidden files are listed too, so a dot-named temporary file left beside the target would
        // also make this fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("报名.xls")});

        ExternalDbPtr db = openExternalDb(path, TemplateId::EntriesExport);
        QVERIFY(db);
        // Neither opening nor inserting touches the existing file. It changes only when the
        // database is closed.
        QCOMPARE(fileBytes(path), older);
        QVERIFY(executeExternalSql(db.get(), insertStatement({QStringLiteral("序号")}), {1}));
        QCOMPARE(fileBytes(path), older);
        // The whole workbook replaces it at close.
        QVERIFY(closeExternalDb(db));
        // closeExternalDb also resets the pointer it is given.
        QVERIFY(!db);
        ExternalDbPtr in = openExternalDb(path);
        QCOMPARE(queryExternal(in.get(), selectStatement())->recordCount(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("报名.xls")});
    }

    void failedWritesLeaveNoPartialFile()
    {
        QTemporaryDir dir;
        // A folder that does not exist: the export cannot open its file.
        const QString nowhere = dir.filePath(QStringLiteral("missing/报名.xls"));
        ExchangeError error = ExchangeError::None;
        // The optional out-parameter receives the reason why opening failed.
        QVERIFY(!openExternalDb(nowhere, TemplateId::EntriesExport, &error));
        QCOMPARE(error, ExchangeError::WriteFailed);
        Feedback fb;
        // With no rows and a path that cannot be opened, exportRows sends exactly one message,
        // built from kRowFailed and the WriteFailed detail, and no labels.
        QCOMPARE(exportRows(nowhere, TemplateId::EntriesExport, entryTitles(), {}, fb.make(true)),
                 ExportOutcome::OpenFailed);
        QCOMPARE(fb.messages, QStringList{texts::withDetail(texts::kRowFailed, errorDetail(ExchangeError::WriteFailed))});
        QVERIFY(fb.messages.first().startsWith(QStringLiteral("导出数据失败！\n")));
        QCOMPARE(fb.outcomes, QList<ExportOutcome>{ExportOutcome::OpenFailed});
        QVERIFY(fb.labels.isEmpty());

        // The path turns into something that cannot be written before close:
        // close fails and leaves no temporary file behind.
        const QString path = dir.filePath(QStringLiteral("成绩.xls"));
        ExternalDbPtr db = openExternalDb(path, TemplateId::ResultsExport);
        QVERIFY(db);
        QVERIFY(executeExternalSql(db.get(), insertStatement({QStringLiteral("序号")}), {1}));
        // The target file still does not exist after an accepted insert; nothing is written before
        // close.
        QVERIFY(!QFile::exists(path));
        // A folder created under the target's name makes the final replacement impossible.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("成绩.xls")));
        QVERIFY(!closeExternalDb(db));
        // The failed close leaves no file at all in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void exportTexts()
    {
        const QString path = dir_.filePath(QStringLiteral("texts.xls"));
        const QStringList titles{QStringLiteral("序号"), QStringLiteral("姓名")};
        const std::vector<QVariantList> rows{{QStringLiteral("1"), QStringLiteral("甲")},
                                             {QStringLiteral("2"), QStringLiteral("乙")},
                                             {QStringLiteral("3"), QStringLiteral("丙")}};
        {
            Feedback fb;
            // With rowProgress, one label follows each written row with the running count, then a
            // closing label with the total.
            QCOMPARE(exportRows(path, TemplateId::RollCallExport, titles, rows, fb.make(true)), ExportOutcome::Done);
            QCOMPARE(fb.labels, (QStringList{QStringLiteral("正在导入,请等待,已导出1条!"),
                                             QStringLiteral("正在导入,请等待,已导出2条!"),
                                             QStringLiteral("正在导入,请等待,已导出3条!"),
                                             QStringLiteral("导出成功，已导出3条!")}));
            QCOMPARE(fb.messages, QStringList{QStringLiteral("恭喜您，导出成功！")});
            QCOMPARE(fb.outcomes, QList<ExportOutcome>{ExportOutcome::Done});
        }
        {
            Feedback fb;
            // With no rows and count set, there are no labels. The count of 0 appears in the
            // single success message, and the file is still written with no records.
            QCOMPARE(exportRows(path, TemplateId::MemberExport, {QStringLiteral("姓名")}, {}, fb.make(false, true)),
                     ExportOutcome::Done);
            QVERIFY(fb.labels.isEmpty());
            QCOMPARE(fb.messages, QStringList{QStringLiteral("恭喜您，导出成功，已导出0条!！")});
            ExternalDbPtr in = openExternalDb(path);
            QCOMPARE(queryExternal(in.get(), selectStatement())->recordCount(), 0);
        }
        // The file of the export before, which a failed or stopped export
        // over it leaves byte for byte.
        const QByteArray earlier = fileBytes(path);
        QVERIFY(!earlier.isEmpty());
        {
            // Row 2 cannot be written: the label stops at it, the export fails.
            std::vector<QVariantList> bad = rows;
            // The second row's name is one character past the text limit, so writing that row
            // fails with TextTooLong.
            bad[1][1] = QString(kMaxTextLength + 1, QLatin1Char('z'));
            Feedback fb;
            QCOMPARE(exportRows(path, TemplateId::RollCallExport, titles, bad, fb.make(true)), ExportOutcome::RowFailed);
            // The last label names 2, the failing row, and no closing success label follows it.
            QCOMPARE(fb.labels.last(), QStringLiteral("正在导入,请等待,已导出2条!"));
            QCOMPARE(fb.messages, QStringList{texts::withDetail(texts::kRowFailed, errorDetail(ExchangeError::TextTooLong))});
            QCOMPARE(fb.outcomes, QList<ExportOutcome>{ExportOutcome::RowFailed});
            QCOMPARE(fileBytes(path), earlier);
        }
        {
            // Cancelled (the program closing): no message.
            Feedback fb;
            ExportFeedback f = fb.make(true);
            int asked = 0;
            // The check returns false on the first call and true from the second on. The export
            // starts, then stops as Cancelled without sending a message.
            f.cancelled = [&asked] { return ++asked > 1; };
            QCOMPARE(exportRows(path, TemplateId::RollCallExport, titles, rows, f), ExportOutcome::Cancelled);
            QVERIFY(fb.messages.isEmpty());
            QCOMPARE(fileBytes(path), earlier);
        }
        // No leftover file whose name starts with texts.xls, temporary or hidden, may remain
        // beside the target.
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("texts.xls*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("texts.xls")});
    }

    void numberColumnsFromText()
    {
        // Surrounding blanks are ignored and "12.50" parses to 12.5. Text that is not a number,
        // and the empty string, come back unchanged as strings.
        QCOMPARE(numberOrText(QStringLiteral("12.50")), QVariant(12.5));
        QCOMPARE(numberOrText(QStringLiteral(" 3 ")), QVariant(3.0));
        QCOMPARE(numberOrText(QStringLiteral("第3")), QVariant(QStringLiteral("第3")));
        QCOMPARE(numberOrText(QString()), QVariant(QString()));

        // Amounts of the unit-fee export are numbers, its 序号 is text.
        const QString path = dir_.filePath(QStringLiteral("fees.xls"));
        // The three texts land in template columns found by their titles. 序号 stays text in column
        // 0, 应缴金额 becomes a number in column 13, and the empty 未缴金额 writes no cell in column 15.
        SheetExport out(path, TemplateId::UnitFeeExport,
                        {QStringLiteral("序号"), QStringLiteral("应缴金额"), QStringLiteral("未缴金额")});
        QVERIFY(out.open());
        QVERIFY(out.appendTexts({QStringLiteral("1"), QStringLiteral("120.50"), QString()}));
        QVERIFY(out.finish());
        const std::optional<independent::Book> book = independent::read(path);
        QVERIFY(book);
        QVERIFY(book->sheets[0].cell(1, 0)->isString());
        QVERIFY(book->sheets[0].cell(1, 13)->isNumber());
        QCOMPARE(book->sheets[0].cell(1, 13)->text, QStringLiteral("120.5"));
        QVERIFY(!book->sheets[0].cell(1, 15));
    }
};

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(XlsRoundTripTest)
#include "xls_roundtrip_test.moc"
