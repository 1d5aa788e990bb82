// The eight export templates: written by our writer, read back by our reader
// and by gnumeric (titles, kinds of cells, fonts, alignment, widths), and the
// filled import form.
#include "exchange/CompoundFile.h"
#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "exchange/Templates.h"
#include "support/FileBytes.h"
#include "IndependentReader.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace exchange;
using testdb::fileBytes;

// Registers TemplateId as a metatype, which QTest::addColumn and QFETCH need before the template
// id can be a data column.
Q_DECLARE_METATYPE(exchange::TemplateId)

namespace {

// Splits a comma-joined UTF-8 list, so "序号,学校" gives the two titles. Titles, number columns and
// the import form's markers are all written this way.
QStringList titles(const char* joined) { return QString::fromUtf8(joined).split(QLatin1Char(',')); }

using Widths = QMap<QString, double>;  // title -> width in characters, as the template states it

}  // namespace

// dir_ lives as long as the test object. Each data row names its files after the template, so rows
// never overwrite each other's files.
class XlsTemplatesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Builds one row per template: its name, its titles in order, the titles whose cells are
    // numbers, the widths the template states and whether titles are bold. A width written as
    // n/256 is in 1/256 of a character, so 1312/256 is 5.125 characters.
    void templates_data()
    {
        QTest::addColumn<TemplateId>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<Widths>("widths");
        QTest::addColumn<bool>("boldTitles");

        QTest::newRow("entries") << TemplateId::EntriesExport << "EntriesExportTemplate"
            << titles("序号,参赛编号,姓名,性别,学校,组别,辅导教师,定点单位,模型类别,项目,项目名称,备注,同组")
            << titles("序号")
            << Widths{{"序号", 5.13}, {"参赛编号", 20.5}, {"性别", 5.5}, {"学校", 26}, {"组别", 8.25},
                      {"定点单位", 29.13}, {"模型类别", 9.25}, {"项目", 6.75}, {"项目名称", 27.13},
                      {"备注", 6.25}, {"同组", 9.5}}
            << false;
        // The import form has no number columns, so every cell of the test row goes in as text.
        QTest::newRow("entry import") << TemplateId::EntryImport << "EntryImportTemplate"
            << titles("序号,参赛编号,姓名,性别,身份证号,辅导教师,项目,频率,同组备注") << QStringList()
            << Widths{{"序号", 1312 / 256.0}, {"参赛编号", 5248 / 256.0}, {"性别", 1408 / 256.0},
                      {"身份证号", 5248 / 256.0}, {"项目", 1728 / 256.0}, {"频率", 1600 / 256.0},
                      {"同组备注", 2432 / 256.0}}
            << false;
        QTest::newRow("raw scores") << TemplateId::RawScoresExport << "RawScoresExportTemplate"
            << titles("序号,参赛编号,姓名,性别,学校,组别,模型类别,项目,项目名称,成绩1,成绩2,成绩3,成绩4,"
                      "成绩5,成绩6,成绩7,成绩8,成绩9,成绩10")
            << titles("序号")
            << Widths{{"序号", 1312 / 256.0}, {"参赛编号", 5248 / 256.0}, {"性别", 1408 / 256.0},
                      {"学校", 6656 / 256.0}, {"组别", 2112 / 256.0}, {"模型类别", 2368 / 256.0},
                      {"项目", 1728 / 256.0}, {"项目名称", 6944 / 256.0}}
            << false;
        QTest::newRow("results") << TemplateId::ResultsExport << "ResultsExportTemplate"
            << titles("序号,参赛编号,姓名,性别,学校,组别,模型类别,项目,项目名称,辅导员,成绩1,成绩2,成绩3,"
                      "成绩4,成绩5,成绩6,成绩7,成绩8,成绩9,成绩10,成绩11,成绩12,成绩13,成绩14,成绩15,"
                      "成绩16,成绩17,成绩18")
            << titles("序号")
            << Widths{{"序号", 5.125}, {"参赛编号", 20.5}, {"性别", 5.5}, {"学校", 26}, {"组别", 8.25},
                      {"模型类别", 9.25}, {"项目", 6.75}, {"项目名称", 27.125}, {"辅导员", 11.875}}
            << false;
        QTest::newRow("roll call") << TemplateId::RollCallExport << "RollCallExportTemplate"
            << titles("序号,参赛编号,姓名,性别,学校,组别,项目,备注,自定义序") << titles("序号")
            << Widths{{"序号", 5.5}, {"参赛编号", 20}, {"姓名", 12.375}, {"性别", 6.5}, {"学校", 37.25},
                      {"组别", 8.5}, {"项目", 37.125}}
            << false;
        QTest::newRow("school entries") << TemplateId::SchoolEntriesExport << "SchoolEntriesExportTemplate"
            << titles("序号,学校,学校地址,邮政编码,联系电话,模型类别,组别,预计人数,参赛人数,参赛人项,定点单位,"
                      "领队姓名,领队电话,教练姓名,教练电话,领队男住宿,领队男住宿天,领队女住宿,领队女住宿天,"
                      "学生男住宿,学生男住宿天,学生女住宿,学生女住宿天,报到否")
            << QStringList()
            << Widths{{"序号", 5.5}, {"学校", 22.25}, {"学校地址", 26.25}, {"邮政编码", 9.5}, {"联系电话", 14},
                      {"模型类别", 9.5}, {"组别", 5.5}, {"预计人数", 9.625}, {"参赛人数", 9.5},
                      {"参赛人项", 9.5}, {"定点单位", 9.5}, {"领队姓名", 9.5}, {"领队电话", 13.875},
                      {"教练姓名", 9.5}, {"教练电话", 13.875}, {"领队男住宿", 11.625}, {"领队男住宿天", 13.875},
                      {"领队女住宿", 11.625}, {"领队女住宿天", 13.875}, {"学生男住宿", 11.625},
                      {"学生男住宿天", 13.875}, {"学生女住宿", 11.625}, {"学生女住宿天", 13.875}, {"报到否", 8}}
            << false;
        // The members template is the only row with bold titles.
        QTest::newRow("members") << TemplateId::MemberExport << "MemberExportTemplate"
            << titles("会员号,姓名,性别,籍贯,单位,联系电话,电子邮件,QQ,支付宝") << QStringList()
            << Widths{{"会员号", 19.62}, {"姓名", 8.38}, {"性别", 5.62}, {"籍贯", 10.25}, {"单位", 27},
                      {"联系电话", 12.12}, {"电子邮件", 12.12}, {"QQ", 13.12}, {"支付宝", 19.38}}
            << true;
        // In the unit fees template the amount columns hold numbers and 序号 does not, unlike the
        // other rows that have number columns.
        QTest::newRow("unit fees") << TemplateId::UnitFeeExport << "UnitFeeExportTemplate"
            << titles("序号,单位,单位地址,联系电话,模型类别,组别,参赛人数,参赛人项,定点单位,领队姓名,领队电话,"
                      "教练姓名,教练电话,应缴金额,已缴金额,未缴金额")
            << titles("应缴金额,已缴金额,未缴金额")
            << Widths{{"序号", 5.5}, {"单位", 23.375}, {"单位地址", 30.875}, {"联系电话", 12.125},
                      {"模型类别", 9.375}, {"组别", 9.375}, {"参赛人数", 9.5}, {"参赛人项", 9.5},
                      {"定点单位", 28.375}, {"领队姓名", 9.5}, {"领队电话", 14.375}, {"教练姓名", 9.5},
                      {"教练电话", 13.875}, {"应缴金额", 9.5}, {"已缴金额", 9.5}, {"未缴金额", 9.5}}
            << false;
    }

    // The test first checks the template's metadata. It then checks that an export without rows
    // equals the stored template bytes. Finally it writes one row and reads the file back with
    // both readers.
    void templates()
    {
        QFETCH(TemplateId, id);
        QFETCH(QString, name);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, numbers);
        QFETCH(Widths, widths);
        QFETCH(bool, boldTitles);

        QCOMPARE(templateName(id), name);
        QCOMPARE(templateTitles(id), titles);
        QCOMPARE(templateNumberColumns(id), numbers);

        // The blank template as an export without rows writes it.
        const QString blank = dir_.filePath(name + QStringLiteral("-blank.xls"));
        {
            ExternalDbPtr db = openExternalDb(blank, id);
            QVERIFY(db);
            QVERIFY(closeExternalDb(db));
        }
        QCOMPARE(fileBytes(blank), templateBytes(id));

        // One row: a number "7" in number columns, a digit-only code with a
        // leading zero and Chinese text elsewhere.
        const QString filled = dir_.filePath(name + QStringLiteral("-row.xls"));
        // Builds the test row. A number column gets "7". 参赛编号 and 会员号 get "0012345678", which must
        // keep its leading zero as text. Any other column gets its title plus "·甲", so 学校 becomes
        // "学校·甲".
        QStringList row;
        for (const QString& t : titles)
            row << (numbers.contains(t) ? QStringLiteral("7")
                    : (t == QStringLiteral("参赛编号") || t == QStringLiteral("会员号")) ? QStringLiteral("0012345678")
                                                                                      : t + QStringLiteral("·甲"));
        // The file is written in this order: the titles, then the row. Only after finish succeeds
        // is the file complete enough to read back.
        SheetExport out(filled, id, titles);
        QVERIFY(out.open());
        QVERIFY2(out.appendTexts(row), qPrintable(out.errorText()));
        QVERIFY(out.finish());

        // Our reader: exact titles in order, the row with its kinds.
        ExchangeError error = ExchangeError::None;
        // Reopened without a template id, as an import would open it. On failure, error holds the
        // reason that the message prints.
        ExternalDbPtr in = openExternalDb(filled, &error);
        QVERIFY2(in, qPrintable(errorDetail(error)));
        ExternalRecordsPtr records = queryExternal(in.get(), selectStatement(), titles);
        QVERIFY2(records, qPrintable(in->lastErrorText()));
        QCOMPARE(records->titles(), titles);
        // The worked example of the import form stays above the appended row.
        const bool form = id == TemplateId::EntryImport;
        // The import form keeps its worked example above the new row. The appended row is
        // therefore record 13 and sheet row 16, counting the title row as 0. Every other template
        // has it as record 1 at sheet row 1.
        const int expectedRecords = form ? 13 : 1;
        const int appendedRow = form ? 16 : 1;
        QCOMPARE(records->recordCount(), expectedRecords);
        // Steps to the appended row: one firstRecord, then expectedRecords - 1 calls to
        // nextRecord, which is 12 steps for the form.
        firstRecord(records.get());
        for (int i = 1; i < expectedRecords; ++i)
            nextRecord(records.get());
        for (int c = 0; c < titles.size(); ++c) {
            const CellValue v = readExternalValue(records.get(), titles[c]);
            QCOMPARE(v.text, row[c]);
            // A number column must read back as the Number kind with text "7". Everything else,
            // including the leading-zero code, must read back as Text.
            QCOMPARE(v.kind, numbers.contains(titles[c]) ? CellValue::Kind::Number : CellValue::Kind::Text);
        }
        // One step past the appended row must reach the end, so no empty or extra record follows
        // it.
        nextRecord(records.get());
        QVERIFY(isEndOfRecords(records.get()));
        QVERIFY(closeExternalDb(in));

        // gnumeric: CSV texts.
        const std::optional<QList<QStringList>> csv = independent::csvRows(filled);
        // The first CSV row must be the titles and the last the appended row. For the form, the
        // example rows lie in between.
        QVERIFY(csv);
        QCOMPARE(csv->first(), titles);
        QCOMPARE(csv->last(), row);

        // gnumeric: sheets, cell kinds, title style, widths, no metadata.
        const std::optional<independent::Book> book = independent::read(filled);
        QVERIFY(book);
        QCOMPARE(book->metadataItems, 0);
        // The workbook has exactly three sheets, and only the first holds cells.
        QCOMPARE(book->sheets.size(), 3);
        QCOMPARE(book->sheets[0].name, QStringLiteral("Sheet1"));
        QCOMPARE(book->sheets[1].name, QStringLiteral("Sheet2"));
        QCOMPARE(book->sheets[2].name, QStringLiteral("Sheet3"));
        QVERIFY(book->sheets[1].cells.isEmpty());
        QVERIFY(book->sheets[2].cells.isEmpty());
        const independent::Sheet& sheet = book->sheets[0];
        QCOMPARE(sheet.defaultRowPts, 14.25);
        // Holds points per character, taken from the first column with a stated width. Every later
        // stated width must give the same ratio within 1.5%.
        double unitsPerChar = 0;
        for (int c = 0; c < titles.size(); ++c) {
            const independent::Cell* title = sheet.cell(0, c);
            QVERIFY(title);
            QVERIFY(title->isString());
            QCOMPARE(title->text, titles[c]);
            // Each title must be a centred 12-point 宋体 string, bold only where the row says so.
            const independent::Style st = sheet.styleAt(0, c);
            QCOMPARE(st.font, QStringLiteral("宋体"));
            QCOMPARE(st.fontSize, 12.0);
            QCOMPARE(st.bold, boldTitles);
            QCOMPARE(st.hAlign, QStringLiteral("GNM_HALIGN_CENTER"));
            QCOMPARE(st.vAlign, QStringLiteral("GNM_VALIGN_CENTER"));

            // Reads the appended row at the sheet row worked out above. The number columns must be
            // number cells and every text must match the row as written.
            const independent::Cell* value = sheet.cell(appendedRow, c);
            QVERIFY(value);
            QCOMPARE(value->isNumber(), numbers.contains(titles[c]));
            QCOMPARE(value->text, row[c]);

            // Widths as the template states them, in one proportion to
            // gnumeric's points; the others keep the default width.
            if (widths.contains(titles[c])) {
                QVERIFY2(sheet.columnWidthPts.contains(c), qPrintable(titles[c]));
                // For example, if gnumeric reports 30 pt for a column stated at 5.125 characters,
                // the ratio is about 5.85. Every other stated column must come within 1.5% of
                // 5.85.
                const double ratio = sheet.columnWidthPts.value(c) / widths.value(titles[c]);
                if (unitsPerChar == 0)
                    unitsPerChar = ratio;
                QVERIFY2(qAbs(ratio / unitsPerChar - 1) < 0.015, qPrintable(titles[c]));
            } else {
                // A column the template gives no width must carry no explicit width in the file.
                QVERIFY2(!sheet.columnWidthPts.contains(c), qPrintable(titles[c]));
            }
        }
        // No cell exists right of the last title.
        QVERIFY(!sheet.cell(0, titles.size()));
        if (id == TemplateId::MemberExport) {
            // Member numbers are kept as text in the whole column; the other
            // cells are centred down.
            QCOMPARE(sheet.styleAt(0, 0).format, QStringLiteral("@"));
            // Row 200 is far below any written cell. It shows the text format and the centring
            // apply to the whole column, not only to cells that hold data.
            QCOMPARE(sheet.styleAt(200, 0).format, QStringLiteral("@"));
            QCOMPARE(sheet.styleAt(200, 4).vAlign, QStringLiteral("GNM_VALIGN_CENTER"));
            QCOMPARE(sheet.styleAt(200, 4).format, QStringLiteral("General"));
        }

        // The container holds the workbook and nothing else: no summary
        // streams with an author or company.
        const QByteArray bytes = fileBytes(filled);
        // Checks for the word "Summary" as UTF-16LE, 14 bytes, which is how a summary stream's
        // name would appear in the container directory.
        QVERIFY(!bytes.contains(QByteArray("S\0u\0m\0m\0a\0r\0y", 14)));
        // The container must still yield a workbook stream.
        QVERIFY(cfb::readWorkbookStream(bytes));
    }

    // Checks that the import form overwrites an existing file and fails in a missing directory. It
    // also checks the form's worked example, as gnumeric sees it and as an import reads it.
    void entryImportFormContent()
    {
        // Saved for the user as it is, replacing an older download.
        const QString path = dir_.filePath(QStringLiteral("导入模板.xls"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older download");
        old.close();
        QVERIFY(writeTemplateFile(TemplateId::EntryImport, path));
        QCOMPARE(fileBytes(path), templateBytes(TemplateId::EntryImport));
        // Writing into a directory that does not exist must report failure.
        QVERIFY(!writeTemplateFile(TemplateId::EntryImport, dir_.filePath(QStringLiteral("missing/导入模板.xls"))));
        const std::optional<independent::Book> book = independent::read(path);
        QVERIFY(book);
        const independent::Sheet& s = book->sheets[0];
        // text gives an empty string for an absent cell, so empty cells compare instead of being
        // dereferenced.
        auto text = [&s](int row, int col) { return s.cell(row, col) ? s.cell(row, col)->text : QString(); };
        // isRed compares the cell's foreground with the value gnumeric reports for pure red.
        auto isRed = [&s](int row, int col) { return s.styleAt(row, col).fore == QStringLiteral("FFFF:0:0"); };

        QCOMPARE(text(1, 0), QStringLiteral("1"));
        QVERIFY(s.cell(1, 0)->isNumber());
        QVERIFY(!isRed(1, 0));
        // Row 1 has one red marker under each title after 序号, starting at column 1: eight markers
        // for eight titles.
        const QStringList needed = titles("必填,必须,必填,必填,选填,必填,选填,选填");
        for (int c = 0; c < needed.size(); ++c) {
            QCOMPARE(text(1, c + 1), needed[c]);
            QVERIFY(isRed(1, c + 1));
        }
        QCOMPARE(text(2, 0), QStringLiteral("2"));
        // One note is split over four rows of column 6, so those four cells are joined before the
        // compare.
        QCOMPARE(text(2, 6) + text(3, 6) + text(4, 6) + text(5, 6), QStringLiteral("请以报名左侧项目编号为准"));
        QVERIFY(isRed(5, 6));
        QCOMPARE(text(7, 1), QStringLiteral("如"));
        // Two example athletes: the first in three rows with three items, the
        // entry number a ten-digit number cell, the ID number 18 characters
        // of text.
        for (int r = 8; r <= 11; ++r) {
            // Rows 8 to 11 hold the two example athletes. Each has a 10-digit entry number stored
            // as a number, an 18-character ID stored as text, both in red, and an empty column 7.
            QVERIFY(s.cell(r, 1)->isNumber());
            QCOMPARE(text(r, 1).size(), 10);
            QVERIFY(s.cell(r, 4)->isString());
            QCOMPARE(text(r, 4).size(), 18);
            QVERIFY(isRed(r, 1) && isRed(r, 4));
            QVERIFY(text(r, 7).isEmpty());
        }
        // Rows 8 and 10 share an entry number because they are the same athlete. Row 11 has a
        // different number, so it is the second athlete.
        QCOMPARE(text(8, 1), text(10, 1));
        QVERIFY(text(11, 1) != text(8, 1));
        QCOMPARE(text(8, 3), QStringLiteral("男"));
        QCOMPARE(text(11, 3), QStringLiteral("女"));
        // The first athlete's three rows name three different items.
        QCOMPARE(QSet<QString>({text(8, 6), text(9, 6), text(10, 6)}).size(), 3);
        QCOMPARE(text(8, 8), QStringLiteral("A"));
        QCOMPARE(text(11, 8), QStringLiteral("A"));
        QVERIFY(text(13, 1).startsWith(QStringLiteral("注意：导入报名人员时，单人若有多个项目，请分开多行，")));
        QCOMPARE(text(15, 1), QStringLiteral("导入时，请将以上红色字，删除！！！"));
        // The last line is bold, italic and red, while the long note at row 13 is not bold.
        QVERIFY(s.styleAt(15, 1).bold && s.styleAt(15, 1).italic && isRed(15, 1));
        QVERIFY(!s.styleAt(13, 1).bold);

        // Read as an import, the example's entry number is its digits and the
        // ID number stays whole.
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), templateTitles(TemplateId::EntryImport));
        QVERIFY(r);
        firstRecord(r.get());
        // Walks forward until the record whose sheetRow is 9, the record the comparisons below
        // match with gnumeric's row 8. The walk also stops at the end of the records.
        while (!isEndOfRecords(r.get()) && r->sheetRow() != 9)
            nextRecord(r.get());
        // The numeric entry number must come back as its digits, as gnumeric shows them. The
        // 18-character ID must come back unchanged.
        QCOMPARE(readExternalField(r.get(), QStringLiteral("参赛编号")), text(8, 1));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("身份证号")), text(8, 4));
    }
};

// QTEST_GUILESS_MAIN runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(XlsTemplatesTest)
#include "xls_templates_test.moc"
