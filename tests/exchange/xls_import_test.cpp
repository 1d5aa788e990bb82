// Importing files the user picks: damaged or foreign files give a clear
// message and no record; fields are read by their titles as texts.
#include "exchange/BiffWriter.h"
#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "BiffRecords.h"
#include "IndependentReader.h"
#include "XlsFixtures.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace exchange;

Q_DECLARE_METATYPE(exchange::ExchangeError)

namespace {

// Builds a workbook of two sheets: the first, named by `sheet`, holds the titles on row 0 and the
// data from row 1. Double and Int values are stored as numbers and every other value as text. An
// empty inner list writes nothing, so it leaves a blank row. The second sheet, "Sheet2", stays
// empty and gives tests a second sheet to query.
Workbook smallBook(const QStringList& titles, const QList<QVariantList>& rows, const QString& sheet = kDataSheet)
{
    Workbook wb;
    Sheet s;
    s.name = sheet;
    for (int c = 0; c < titles.size(); ++c)
        s.setText(0, c, titles[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                s.setNumber(r + 1, c, v.toDouble());
            else
                s.setText(r + 1, c, v.toString());
        }
    wb.sheets.push_back(s);
    Sheet other;
    other.name = QStringLiteral("Sheet2");
    wb.sheets.push_back(other);
    return wb;
}

// A valid export of n rows.
QByteArray exportFile(int rows)
{
    QList<QVariantList> data;
    for (int i = 1; i <= rows; ++i)
        data << QVariantList{double(i), QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("张三%1").arg(i)};
    return buildXlsFile(smallBook({QStringLiteral("序号"), QStringLiteral("参赛编号"), QStringLiteral("姓名")}, data));
}

// A workbook whose stream was changed by patch before it was wrapped.
QByteArray patched(const Workbook& wb, const std::function<void(QByteArray&)>& patch)
{
    // The patch sees the bare workbook stream, so its offsets count from the stream's start. The
    // stream is wrapped only afterwards, so the container stays consistent with the patched bytes.
    QByteArray stream = buildWorkbookStream(wb);
    patch(stream);
    return cfb::buildWorkbookFile(stream);
}

// Returns the offset of the record's header, not of its body, or -1 when no record has the type.
// Callers add 4 to reach the body.
qsizetype firstRecordOf(const QByteArray& stream, unsigned type)
{
    for (const biff::Record& r : biff::records(stream))
        if (r.type == type)
            return r.offset;
    return -1;
}

// A workbook with a number cell in a date format.
QByteArray dateBook(double value)
{
    // No data rows are passed, so row 1 is free for the number cell written next.
    Workbook wb = smallBook({QStringLiteral("日期")}, {});
    CellStyle textStyle;
    textStyle.textFormat = true;  // format 49, turned into the date format 14 below
    wb.sheets[0].setNumber(1, 0, value, wb.style(textStyle));
    // Finds each 0x00E0 record whose u16 at body offset 2 is 49 and overwrites that u16. The
    // offset is the record's offset plus the 4-byte header plus 2.
    return patched(wb, [](QByteArray& s) {
        for (const biff::Record& r : biff::records(s))
            if (r.type == 0x00E0 && biff::u16(r.body, 2) == 49)
                biff::setU16(s, r.offset + 4 + 2, 14);
    });
}

}  // namespace

class XlsImportTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Returns an empty path when the bytes cannot be written, and callers check for that.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        if (!biff::writeFile(path, bytes))
            return {};
        return path;
    }

private slots:
    // Each row gives file bytes, the error that opening them must report, and a phrase the
    // user-facing message must contain.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ExchangeError>("error");
        QTest::addColumn<QString>("says");

        const QByteArray valid = exportFile(300);
        QVERIFY(valid.size() > 8192);  // a regular stream, not a mini stream
        // Cutting the file in half loses part of the regular stream while the start of the
        // container still reads.
        QTest::newRow("truncated to half") << valid.left(valid.size() / 2) << ExchangeError::Damaged << "已损坏";
        QTest::newRow("truncated in the header") << valid.left(100) << ExchangeError::Damaged << "已损坏";
        const QByteArray small = exportFile(3);
        // Drops the last 512 bytes of a file that is small enough to keep its workbook in a mini
        // stream.
        QTest::newRow("small file truncated") << small.left(small.size() - 512) << ExchangeError::Damaged << "已损坏";
        QByteArray noise(20000, '\0');
        // The fixed seed makes the random file the same on every run.
        QRandomGenerator gen(7);
        for (char& c : noise)
            c = static_cast<char>(gen.bounded(256));
        QTest::newRow("random bytes") << noise << ExchangeError::NotWorkbook << "不是Excel 97-2003工作簿";
        QTest::newRow("text renamed .xls") << QStringLiteral("序号,参赛编号,姓名\n1,1001,张三\n").toUtf8()
                                           << ExchangeError::NotWorkbook << "不是Excel 97-2003工作簿";
        QTest::newRow("xlsx renamed .xls") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(3000, 'x')
                                           << ExchangeError::NotWorkbook << "不是Excel 97-2003工作簿";
        QTest::newRow("empty file") << QByteArray() << ExchangeError::NotWorkbook << "不是Excel 97-2003工作簿";

        QByteArray renamed = small;
        // Finds the UTF-16 name "Workbook" in the directory. Changing the byte at at + 2, its
        // second character, makes it "Wxrkbook", so the container is intact but has no workbook
        // stream. The row expects Damaged, not NotWorkbook.
        const qsizetype at = renamed.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
        QVERIFY(at > 0);
        renamed[at + 2] = 'x';
        QTest::newRow("no workbook stream") << renamed << ExchangeError::Damaged << "已损坏";

        const Workbook wb = smallBook({QStringLiteral("序号")}, {{1.0}});
        // Overwrites the u16 at stream offset 4, the start of the first record's body, with
        // 0x0500, which the reader must report as OldFormat.
        QTest::newRow("Excel 95") << patched(wb, [](QByteArray& s) { biff::setU16(s, 4, 0x0500); })
                                  << ExchangeError::OldFormat << "旧版Excel格式";
        // Overwrites the type field in the header of the first 0x00C1 record with 0x002F, which
        // the reader must report as Encrypted.
        QTest::newRow("password") << patched(wb, [](QByteArray& s) { biff::setU16(s, firstRecordOf(s, 0x00C1), 0x002F); })
                                  << ExchangeError::Encrypted << "密码";
    }
    // Opening must fail and report the row's error. The message built from it under kOpenFailed
    // must begin with the fixed first line and contain the row's phrase.
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ExchangeError, error);
        QFETCH(QString, says);
        const QString path = write(QStringLiteral("bad.xls"), bytes);
        QVERIFY(!path.isEmpty());
        ExchangeError got = ExchangeError::None;
        QVERIFY(!openExternalDb(path, &got));
        QCOMPARE(got, error);
        const QString message = texts::withDetail(texts::kOpenFailed, errorDetail(got));
        QVERIFY2(message.startsWith(QStringLiteral("数据库连接失败！\n")) && message.contains(says), qPrintable(message));
    }

    void sheetTooLarge()
    {
        // A sheet that declares 65536 rows by 256 columns: the query of it is
        // refused, and the user is told what to delete.
        const Workbook wb = smallBook({QStringLiteral("序号")}, {{1.0}});
        const QString path = write(QStringLiteral("large.xls"), patched(wb, [](QByteArray& s) {
            // d is the body of the first 0x0200 record.
            const qsizetype d = firstRecordOf(s, 0x0200) + 4;
            biff::setU16(s, d + 4, 0);
            // With the u16 at d + 4 set to 0 and the one at d + 6 set to 1, the 32-bit value there
            // reads 0 + 1 × 65536 = 65536.
            biff::setU16(s, d + 6, 1);  // 65536 rows
            biff::setU16(s, d + 10, 256);
        }));
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        // The default statement addresses the sheet named Sheet1, as the NoSuchSheet message in
        // sheetNamedOtherwise shows.
        QVERIFY(!queryExternal(db.get(), selectStatement()));
        QCOMPARE(db->lastError(), ExchangeError::TooManyCells);
        QCOMPARE(texts::withDetail(texts::kQueryFailed, db->lastErrorText()),
                 QStringLiteral("查询失败!\n该文件的表格过大，不能导入。"
                                "可能是表格下方或右方很远处有多余的单元格，请删除这些行和列后再导入。"));
        // The other sheet is read.
        QVERIFY(queryExternal(db.get(), selectStatement(QStringLiteral("Sheet2"))));
    }

    void missingAndOversizedFiles()
    {
        ExchangeError got = ExchangeError::None;
        // A path that does not exist is reported as FileMissing, not as Damaged or NotWorkbook.
        QVERIFY(!openExternalDb(dir_.filePath(QStringLiteral("nowhere.xls")), &got));
        QCOMPARE(got, ExchangeError::FileMissing);

        // Sparse files: no disk space is used.
        const QString big = dir_.filePath(QStringLiteral("big.xls"));
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A valid small workbook is written first. The resize then pads it with zeros to one byte
        // past the limit.
        QVERIFY(f.write(cfb::buildWorkbookFile(buildWorkbookStream(smallBook({QStringLiteral("a")}, {})))) > 0);
        QVERIFY(f.resize(kMaxImportFileBytes + 1));
        f.close();
        QVERIFY(!openExternalDb(big, &got));
        QCOMPARE(got, ExchangeError::FileTooLarge);
        QCOMPARE(errorDetail(got), QStringLiteral("文件大于50MB，不能导入。"));
        // At the limit it is read (trailing zeros after the last sector do no harm).
        QVERIFY(QFile::resize(big, kMaxImportFileBytes));
        // Exactly kMaxImportFileBytes passes, so the size check refuses only files larger than the
        // limit.
        QVERIFY(openExternalDb(big, &got));
    }

    void sheetWithoutATitle()
    {
        // An export of entries is no import form: it lacks 身份证号.
        const QString path = dir_.filePath(QStringLiteral("entries.xls"));
        SheetExport out(path, TemplateId::EntriesExport, templateTitles(TemplateId::EntriesExport));
        QVERIFY(out.open());
        // Thirteen empty texts, of which only the first three are filled.
        QStringList row(13);
        row[0] = QStringLiteral("1");
        row[1] = QStringLiteral("1001");
        row[2] = QStringLiteral("张三");
        QVERIFY(out.appendTexts(row));
        QVERIFY(out.finish());

        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        // The required titles come from the import template, which the export sheet does not fully
        // carry, so the query fails with MissingTitle.
        QVERIFY(!queryExternal(db.get(), selectStatement(), templateTitles(TemplateId::EntryImport)));
        QCOMPARE(db->lastError(), ExchangeError::MissingTitle);
        QCOMPARE(texts::withDetail(texts::kQueryFailed, db->lastErrorText()),
                 QStringLiteral("查询失败!\n工作表第一行缺少标题“身份证号”。"));
        // Without required titles the same sheet is read.
        QVERIFY(queryExternal(db.get(), selectStatement()));
    }

    // The data sheet is named 报名, not Sheet1.
    void sheetNamedOtherwise()
    {
        const QString path = write(QStringLiteral("named.xls"),
                                   buildXlsFile(smallBook({QStringLiteral("姓名")}, {{QStringLiteral("甲")}}, QStringLiteral("报名"))));
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        // The default statement names Sheet1, so the query fails with NoSuchSheet.
        QVERIFY(!queryExternal(db.get(), selectStatement()));
        QCOMPARE(db->lastError(), ExchangeError::NoSuchSheet);
        QCOMPARE(db->lastErrorText(), QStringLiteral("文件中没有名为“Sheet1”的工作表。"));
        QVERIFY(queryExternal(db.get(), QStringLiteral("select * from [报名$]")));
        // Naming a column is refused as BadStatement even though the sheet has that column.
        QVERIFY(!queryExternal(db.get(), QStringLiteral("select 姓名 from [报名$]")));
        QCOMPARE(db->lastError(), ExchangeError::BadStatement);
    }

    void idNumberTypedAsANumber()
    {
        const QStringList titles{QStringLiteral("姓名"), QStringLiteral("身份证号")};
        const QString path = write(QStringLiteral("ids.xls"),
                                   buildXlsFile(smallBook(titles, {{QStringLiteral("甲"), QStringLiteral("11010120100101123X")},
                                                                   {QStringLiteral("乙"), 110101201001011234.0}})));
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        // A column the import reads: refused as a whole, nothing is read.
        QVERIFY(!queryExternal(db.get(), selectStatement(), titles));
        QCOMPARE(db->lastError(), ExchangeError::InvalidNumber);
        // smallBook writes the second data row at zero-based row 2, and the message counts it as
        // row 3, one-based with the titles on row 1.
        QCOMPARE(db->lastErrorText(),
                 QStringLiteral("第3行“身份证号”列的数字超过15位，无法准确读取，请将该列设为文本格式后重新输入。"));
        // A column it does not read: the value says it is invalid, never a rounded number.
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), {QStringLiteral("姓名")});
        QVERIFY(r);
        firstRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("身份证号")), QStringLiteral("11010120100101123X"));
        nextRecord(r.get());
        QCOMPARE(readExternalValue(r.get(), QStringLiteral("身份证号")).kind, CellValue::Kind::Invalid);
        // The Invalid value reads as an empty text, never as a rounded number.
        QCOMPARE(readExternalField(r.get(), QStringLiteral("身份证号")), QString());
    }

    void fieldsByTitle()
    {
        // Columns in another order, a further column, blanks around a title,
        // an empty row between records, numbers where texts are expected.
        const QStringList titles{QStringLiteral("成绩1"), QStringLiteral(" 参赛编号 "), QStringLiteral("其他"),
                                 QStringLiteral("姓名")};
        const QString path = write(QStringLiteral("fields.xls"),
                                   buildXlsFile(smallBook(titles, {{12.5, 1001.0, QStringLiteral("x"), QStringLiteral("张三")},
                                                                   {},
                                                                   {QString(), QStringLiteral("0012"), QString(), 2.0}})));
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(),
                                             {QStringLiteral("参赛编号"), QStringLiteral("姓名"), QStringLiteral("成绩1")});
        QVERIFY(r);
        // The blank row is skipped, so only two records remain.
        QCOMPARE(r->recordCount(), 2);
        firstRecord(r.get());
        // The number 1001.0 reads as "1001" without a decimal part, and 12.5 keeps its fraction.
        QCOMPARE(readExternalField(r.get(), QStringLiteral("参赛编号")), QStringLiteral("1001"));
        QCOMPARE(readExternalValue(r.get(), QStringLiteral("参赛编号")).kind, CellValue::Kind::Number);
        QCOMPARE(readExternalField(r.get(), QStringLiteral("成绩1")), QStringLiteral("12.5"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("姓名")), QStringLiteral("张三"));
        // A title the sheet lacks gives an empty text, not a failure.
        QCOMPARE(readExternalField(r.get(), QStringLiteral("不存在")), QString());
        nextRecord(r.get());
        // The second record was written at zero-based row 3 and is reported as 4.
        QCOMPARE(r->sheetRow(), 4);
        QCOMPARE(readExternalField(r.get(), QStringLiteral("参赛编号")), QStringLiteral("0012"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("成绩1")), QString());
        QCOMPARE(readExternalValue(r.get(), QStringLiteral("成绩1")).kind, CellValue::Kind::Empty);
        // A number where a text is expected reads as its shortest form, so 2.0 gives "2".
        QCOMPARE(readExternalField(r.get(), QStringLiteral("姓名")), QStringLiteral("2"));
        nextRecord(r.get());
        // Past the last record, fields read as empty, and further nextRecord calls stay at the
        // end. firstRecord rewinds.
        QVERIFY(isEndOfRecords(r.get()));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("姓名")), QString());
        nextRecord(r.get());
        QVERIFY(isEndOfRecords(r.get()));
        firstRecord(r.get());
        QVERIFY(!isEndOfRecords(r.get()));

        // A sheet with its title row only has no record.
        const QString titlesOnly = write(QStringLiteral("titles.xls"), buildXlsFile(smallBook(titles, {})));
        ExternalDbPtr t = openExternalDb(titlesOnly);
        ExternalRecordsPtr none = queryExternal(t.get(), selectStatement());
        QVERIFY(none);
        firstRecord(none.get());
        QVERIFY(isEndOfRecords(none.get()));
    }

    void dateCells()
    {
        const QString path = write(QStringLiteral("date.xls"), dateBook(45000));
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), {QStringLiteral("日期")});
        QVERIFY(r);
        firstRecord(r.get());
        // The number 45000 in date format 14 reads as an ISO date text.
        QCOMPARE(readExternalField(r.get(), QStringLiteral("日期")), QStringLiteral("2023-03-15"));

        // A number past the last date Excel shows reads as the number.
        ExternalDbPtr far = openExternalDb(write(QStringLiteral("far.xls"), dateBook(2e9)));
        QVERIFY(far);
        ExternalRecordsPtr f = queryExternal(far.get(), selectStatement(), {QStringLiteral("日期")});
        QVERIFY(f);
        firstRecord(f.get());
        QCOMPARE(readExternalValue(f.get(), QStringLiteral("日期")).kind, CellValue::Kind::Number);
        QCOMPARE(readExternalField(f.get(), QStringLiteral("日期")), QStringLiteral("2000000000"));
    }

    void workbookProtectedWithoutAPassword()
    {
        // LibreOffice saved this form with its structure protected and no
        // password: encrypted under the format's default password.
        ExchangeError error = ExchangeError::None;
        // The file is kept with the tests, so opening it exercises decryption under the default
        // password on bytes another program wrote.
        ExternalDbPtr db = openExternalDb(fixtures::keptFilePath(QStringLiteral("protected_structure_libreoffice.xls")), &error);
        QVERIFY2(db, qPrintable(errorDetail(error)));
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(),
                                             {QStringLiteral("参赛编号"), QStringLiteral("姓名"), QStringLiteral("同组备注")});
        QVERIFY2(r, qPrintable(db->lastErrorText()));
        // The kept file holds five data rows, and the expected texts check that decrypted strings
        // come out whole.
        QCOMPARE(r->recordCount(), 5);
        firstRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("参赛编号")), QStringLiteral("2026050001"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("同组备注")), QStringLiteral("与李四同组，Li Si 负责遥控"));
        QVERIFY(queryExternal(db.get(), selectStatement(QStringLiteral("Sheet2"))));
    }

    void workbookWithAPasswordOfTheUsers_data()
    {
        // The scheme is carried as an int and cast back to encryption::Scheme in the test.
        QTest::addColumn<int>("scheme");
        QTest::newRow("RC4") << int(encryption::Scheme::Rc4);
        QTest::newRow("RC4 CryptoAPI") << int(encryption::Scheme::CryptoApi);
    }
    void workbookWithAPasswordOfTheUsers()
    {
        QFETCH(int, scheme);
        const QByteArray stream = buildWorkbookStream(smallBook({QStringLiteral("序号")}, {{1.0}}));
        const QString path = write(QStringLiteral("secret.xls"),
                                   cfb::buildWorkbookFile(fixtures::encryptedStream(stream, encryption::Scheme(scheme), 128,
                                                                                    QStringLiteral("secret"))));
        ExchangeError got = ExchangeError::None;
        QVERIFY(!openExternalDb(path, &got));
        QCOMPARE(got, ExchangeError::Encrypted);
        QCOMPARE(texts::withDetail(texts::kOpenFailed, errorDetail(got)),
                 QStringLiteral("数据库连接失败！\n该文件设有密码保护，请取消密码后再导入。"));
        // The same under the default password opens.
        const QString open = write(QStringLiteral("default.xls"),
                                   cfb::buildWorkbookFile(fixtures::encryptedStream(stream, encryption::Scheme(scheme))));
        QVERIFY(openExternalDb(open, &got));
    }

    void workbookWrittenByGnumeric()
    {
        // Another program's .xls: gnumeric writes one from CSV, naming the
        // sheet after the file.
        const QString csv = write(QStringLiteral("gnumeric.csv"),
                                  QStringLiteral("序号,参赛编号,姓名,备注\n1,2026010001,张三,甲组\n2,abc,李四,\n").toUtf8());
        const QString xls = dir_.filePath(QStringLiteral("gnumeric.xls"));
        // ssconvert converts the CSV, and the sheet takes the CSV file's name, so the query names
        // [gnumeric.csv$].
        QVERIFY(independent::runSsconvert(csv, xls));
        ExchangeError error = ExchangeError::None;
        ExternalDbPtr db = openExternalDb(xls, &error);
        QVERIFY2(db, qPrintable(errorDetail(error)));
        ExternalRecordsPtr r = queryExternal(db.get(), QStringLiteral("select * from [gnumeric.csv$]"),
                                             {QStringLiteral("参赛编号"), QStringLiteral("姓名")});
        QVERIFY2(r, qPrintable(db->lastErrorText()));
        // Two data rows follow the title row in the CSV.
        QCOMPARE(r->recordCount(), 2);
        firstRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("参赛编号")), QStringLiteral("2026010001"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("姓名")), QStringLiteral("张三"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("备注")), QStringLiteral("甲组"));
        nextRecord(r.get());
        // "abc" in a column whose other value is numeric still reads as its text.
        QCOMPARE(readExternalField(r.get(), QStringLiteral("参赛编号")), QStringLiteral("abc"));
        // The empty last field of the CSV row reads as an empty text.
        QCOMPARE(readExternalField(r.get(), QStringLiteral("备注")), QString());
    }
};

QTEST_GUILESS_MAIN(XlsImportTest)
#include "xls_import_test.moc"
