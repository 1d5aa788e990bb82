// The .xls reader on files as other programs write them: formula results,
// charts beside the data, long, empty and rich-text strings, the cell
// records of older versions, date formats, every compound-file layout and
// workbooks encrypted under the default password, each read to what gnumeric
// (an independent reader) sees in the same file; and damaged or
// password-protected files refused with a clear message.
#include "exchange/CompoundFile.h"
#include "exchange/ExternalDb.h"
#include "exchange/Rc4.h"
#include "exchange/XlsReader.h"
#include "XlsFixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace exchange;

Q_DECLARE_METATYPE(exchange::ReadError)
Q_DECLARE_METATYPE(encryption::Scheme)

namespace {

bool isErrorText(const QString& s)
{
    static const QStringList errors{"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    return errors.contains(s);
}

// A date or time text of ours against gnumeric's, which writes 2024/03/05,
// a time of day after a date where the value has one, and 6:00:00.
bool sameDate(const QString& ours, QString theirs)
{
    static const QRegularExpression date(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d)? ?((\\d+):(\\d\\d):(\\d\\d))?$"));
    static const QRegularExpression time(QStringLiteral("(\\d+):(\\d\\d):(\\d\\d)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = date.match(ours);
    if (!m.hasMatch())
        return false;
    theirs.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (!m.captured(1).isEmpty() && !theirs.startsWith(m.captured(1)))
        return false;
    if (m.captured(2).isEmpty())
        return true;
    const QRegularExpressionMatch t = time.match(theirs);
    return t.hasMatch() && t.captured(1).toInt() == m.captured(3).toInt() &&
           t.captured(2) == m.captured(4) && t.captured(3) == m.captured(5);
}

bool looksLikeDate(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d)( \\d\\d:\\d\\d:\\d\\d)?$|^\\d\\d+:\\d\\d:\\d\\d$"));
    return re.match(s).hasMatch();
}

// Whether one of our cells reads as gnumeric's CSV field of it: the same
// text; the same number to 15 digits; empty where gnumeric shows an error.
bool sameCell(const CellValue& ours, const QString& theirs)
{
    bool isNumber = false;
    const double theirNumber = theirs.toDouble(&isNumber);
    switch (ours.kind) {
    case CellValue::Kind::Empty:
        return theirs.isEmpty() || isErrorText(theirs);
    case CellValue::Kind::Invalid:
        return isNumber && !numberText(theirNumber);
    case CellValue::Kind::Number:
        return isNumber && numberText(theirNumber) == ours.text;
    case CellValue::Kind::Text:
        return looksLikeDate(ours.text) ? sameDate(ours.text, theirs) : ours.text == theirs;
    }
    return false;
}

// Differences between a sheet as we read it and gnumeric's CSV of it.
QStringList differences(const SheetTable& ours, const QList<QStringList>& theirs)
{
    QStringList out;
    const qsizetype rows = std::max<qsizetype>(qsizetype(ours.rows.size()), theirs.size());
    for (qsizetype r = 0; r < rows; ++r) {
        const std::vector<CellValue> none;
        const std::vector<CellValue>& row = r < qsizetype(ours.rows.size()) ? ours.rows[size_t(r)] : none;
        const QStringList noFields;
        const QStringList& fields = r < theirs.size() ? theirs[r] : noFields;
        const qsizetype columns = std::max<qsizetype>(qsizetype(row.size()), fields.size());
        for (qsizetype c = 0; c < columns; ++c) {
            const CellValue cell = c < qsizetype(row.size()) ? row[size_t(c)] : CellValue();
            const QString field = c < fields.size() ? fields[c] : QString();
            if (!sameCell(cell, field))
                out << QStringLiteral("R%1C%2: ours %3 \"%4\", gnumeric \"%5\"")
                           .arg(r + 1).arg(c + 1).arg(int(cell.kind)).arg(cell.text.left(40), field.left(40));
        }
    }
    return out;
}

QByteArray wrap(const QByteArray& stream) { return cfb::buildWorkbookFile(stream); }

QString cellText(const SheetTable& t, size_t row, size_t column)
{
    return row < t.rows.size() && column < t.rows[row].size() ? t.rows[row][column].text : QString();
}
CellValue::Kind cellKind(const SheetTable& t, size_t row, size_t column)
{
    return row < t.rows.size() && column < t.rows[row].size() ? t.rows[row][column].kind : CellValue::Kind::Empty;
}

}  // namespace

class XlsReaderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::optional<QByteArray> gnumericFormulas_;
    std::optional<QByteArray> gnumericRichRemarks_;
    std::optional<QByteArray> gnumericLongTexts_;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        return biff::writeFile(path, bytes) ? path : QString();
    }

    std::optional<SheetTable> read(const QByteArray& bytes, const QString& sheet = QStringLiteral("Sheet1"))
    {
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::fromBytes(bytes, &error);
        if (!file) {
            qWarning("refused: %d", int(error));
            return std::nullopt;
        }
        std::optional<SheetTable> t = file->readSheet(sheet, &error);
        if (!t)
            qWarning("sheet refused: %d", int(error));
        return t;
    }

private slots:
    void initTestCase()
    {
        gnumericFormulas_ = fixtures::gnumericFormulas();
        QVERIFY(gnumericFormulas_);
        gnumericRichRemarks_ = fixtures::gnumericRichRemarks(3000);
        QVERIFY(gnumericRichRemarks_);
        gnumericLongTexts_ = fixtures::gnumericLongFormulaTexts();
        QVERIFY(gnumericLongTexts_);
    }

    void readsWhatGnumericReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("csvSheet");  // gnumeric counts chart sheets too
        const QString first = QStringLiteral("Sheet1"), second = QStringLiteral("Sheet2");
        // gnumeric reads a formula's text cut into CONTINUE records without
        // the flag byte each of them starts with: that text is given whole here.
        QTest::newRow("formulas and cells placed by hand") << wrap(fixtures::handPlacedStream(false)) << first << 0;
        QTest::newRow("chart beside the data, chart and macro sheets") << wrap(fixtures::chartStream()) << first << 0;
        QTest::newRow("string table cut at 8224 bytes") << wrap(fixtures::stringsStream()) << first << 0;
        QTest::newRow("string table cut at 300 bytes") << wrap(fixtures::stringsStream(300, false)) << first << 0;
        QTest::newRow("string table cut at 257 bytes, rests two bytes wide") << wrap(fixtures::stringsStream(257)) << first << 0;
        QTest::newRow("20000 characters on the sheet not read") << wrap(fixtures::stringsStream()) << second << 1;
        QTest::newRow("dates") << wrap(fixtures::datesStream()) << first << 0;
        QTest::newRow("dates from 1904") << wrap(fixtures::datesStream(true)) << first << 0;
        for (const fixtures::Layout& l : fixtures::layouts(fixtures::smallStream(), fixtures::largeStream()))
            QTest::newRow(l.name) << l.file << first << 0;
        QTest::newRow("gnumeric: formulas and a chart") << *gnumericFormulas_ << first << 0;
        QTest::newRow("gnumeric: a long text") << *gnumericFormulas_ << second << 1;
        QTest::newRow("rich-text cells placed by hand") << wrap(fixtures::richTextStream(false)) << first << 0;
        QTest::newRow("cell records of Excel 2.1 to 4.0") << wrap(fixtures::oldCellRecordsStream(false)) << first << 0;
        QTest::newRow("gnumeric: 3000 rich-text remarks") << *gnumericRichRemarks_ << first << 0;
        QTest::newRow("gnumeric: formula texts past one record") << *gnumericLongTexts_ << first << 0;
        QTest::newRow("gnumeric: rich text, kept") << fixtures::keptFile(QStringLiteral("rich_text_gnumeric.xls")) << first << 0;
        // gnumeric decrypts RC4 but not RC4 CryptoAPI.
        QTest::newRow("RC4 under the default password")
            << wrap(fixtures::encryptedStream(fixtures::handPlacedStream(false), encryption::Scheme::Rc4)) << first << 0;
        QTest::newRow("RC4, the string table in short pieces")
            << wrap(fixtures::encryptedStream(fixtures::stringsStream(300, false), encryption::Scheme::Rc4)) << first << 0;
        const QByteArray protectedBook = fixtures::keptFile(QStringLiteral("protected_structure_libreoffice.xls"));
        QTest::newRow("LibreOffice: structure protected") << protectedBook << first << 0;
        QTest::newRow("LibreOffice: structure protected, Sheet2") << protectedBook << second << 1;
    }
    void readsWhatGnumericReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sheet);
        QFETCH(int, csvSheet);
        const QString path = write(QStringLiteral("same.xls"), bytes);
        const std::optional<QList<QList<QStringList>>> csv = independent::csvSheets(path);
        QVERIFY(csv);
        QVERIFY(csvSheet < csv->size());
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::open(path, &error);
        QVERIFY2(file, qPrintable(QString::number(int(error))));
        std::optional<SheetTable> table = file->readSheet(sheet, &error);
        QVERIFY2(table, qPrintable(QString::number(int(error))));
        QVERIFY(!table->rows.empty());
        const QStringList diff = differences(*table, csv->at(csvSheet));
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    }

    void formulaResultsAndHandPlacedCells()
    {
        const std::optional<SheetTable> t = read(wrap(fixtures::handPlacedStream()));
        QVERIFY(t);
        const QStringList expected[] = {
            {"序号", "参赛编号", "姓名", "总分", "备注", "组别"},
            {"1", "2026010001", "张三", "17.5", "高", ""},
            {"2", "2026010002", "Li Si", "", fixtures::continuedResult(), "TRUE"},
            {"3", "2026010003", "王五", "12.5", "FALSE", ""},
            {"4", "2026010004", "2.5", "19.99", "", ""},
        };
        for (size_t r = 0; r < std::size(expected); ++r)
            for (size_t c = 0; c < 6; ++c)
                QCOMPARE(cellText(*t, r, c), expected[r][c]);
        QCOMPARE(cellKind(*t, 1, 0), CellValue::Kind::Number);
        QCOMPARE(cellKind(*t, 1, 1), CellValue::Kind::Text);
        QCOMPARE(cellKind(*t, 1, 5), CellValue::Kind::Empty);  // a formula's empty text
        QCOMPARE(cellKind(*t, 2, 3), CellValue::Kind::Empty);  // a formula's error
        QCOMPARE(cellKind(*t, 3, 5), CellValue::Kind::Empty);  // an error cell
        QCOMPARE(t->rows[4].size(), size_t(4));                // blanks end no row
        // A very small number is a number, one past 15 digits is not exact.
        QCOMPARE(cellKind(*t, 5, 3), CellValue::Kind::Number);
        QCOMPARE(t->rows[5][3].number, 1e-300);
        QCOMPARE(cellText(*t, 5, 3), QStringLiteral("0.") + QString(299, QLatin1Char('0')) + QLatin1Char('1'));
        QCOMPARE(cellKind(*t, 5, 4), CellValue::Kind::Invalid);
    }

    void richTextCells_data()
    {
        QTest::addColumn<bool>("longTexts");
        QTest::newRow("in one record") << false;
        QTest::newRow("continued as the format says and as gnumeric writes") << true;
    }
    void richTextCells()
    {
        QFETCH(bool, longTexts);
        const std::optional<SheetTable> t = read(wrap(fixtures::richTextStream(longTexts)));
        QVERIFY(t);
        const QStringList texts = fixtures::richTexts(longTexts);
        QCOMPARE(t->rows.size(), size_t(texts.size() + 1));
        for (int i = 0; i < texts.size(); ++i) {
            const size_t row = size_t(i + 1);
            QCOMPARE(cellText(*t, row, 4), texts[i]);
            QCOMPARE(cellKind(*t, row, 4), texts[i].isEmpty() ? CellValue::Kind::Empty : CellValue::Kind::Text);
            QCOMPARE(cellText(*t, row, 2), QStringLiteral("选手%1").arg(row));
        }
    }

    void cellRecordsOfEveryKind_data()
    {
        // Every cell record of BIFF8, those of older versions that writers
        // still put into BIFF8 sheets, and the records beside formula cells,
        // at B2 of an otherwise empty sheet: each is read or refused by name.
        using namespace hand;
        QTest::addColumn<std::vector<biff::Record>>("records");
        QTest::addColumn<QString>("text");  // of B2; "refused" when the sheet is refused
        QByteArray integer, real, boolean, shortLabel;
        put16(integer, 1001);
        putDouble(real, 17.5);
        put8(boolean, 1);
        put8(boolean, 0);
        put8(shortLabel, 2);
        shortLabel += "ab";
        auto old = [](unsigned type, const QByteArray& value) {
            QByteArray b;
            put16(b, 1);
            put16(b, 1);
            b.append(3, '\0');
            return rec(type, b + value);
        };
        auto typed = [](Record r, unsigned type) {
            r.type = type;
            return r;
        };
        const Record textFormula = formula(1, 1, specialResult(0), textToken(QStringLiteral("高")));
        QTest::newRow("NUMBER") << std::vector<Record>{number(1, 1, 2.5)} << "2.5";
        QTest::newRow("RK") << std::vector<Record>{rk(1, 1, rkInteger(7))} << "7";
        QTest::newRow("MULRK") << std::vector<Record>{mulRk(1, 0, {rkInteger(6), rkInteger(7)})} << "7";
        QTest::newRow("LABEL") << std::vector<Record>{label(1, 1, QStringLiteral("张三"))} << "张三";
        QTest::newRow("RSTRING") << rString(1, 1, QStringLiteral("张三 bold"), 2) << "张三 bold";
        QTest::newRow("BOOLERR") << std::vector<Record>{boolErr(1, 1, 1, false)} << "TRUE";
        QTest::newRow("BOOLERR, an error") << std::vector<Record>{boolErr(1, 1, 0x07, true)} << "";
        QTest::newRow("BLANK") << std::vector<Record>{blank(1, 1)} << "";
        QTest::newRow("MULBLANK") << std::vector<Record>{mulBlank(1, 0, 3)} << "";
        QTest::newRow("FORMULA, a number") << std::vector<Record>{formula(1, 1, numberResult(4), numberToken(4))} << "4";
        QTest::newRow("FORMULA and STRING") << std::vector<Record>{textFormula, stringRecord(QStringLiteral("高"))} << "高";
        QTest::newRow("FORMULA, SHRFMLA, STRING")
            << std::vector<Record>{textFormula, rec(0x04BC, QByteArray(12, '\1')), stringRecord(QStringLiteral("高"))} << "高";
        QTest::newRow("FORMULA, ARRAY, STRING")
            << std::vector<Record>{textFormula, rec(0x0221, QByteArray(16, '\1')), stringRecord(QStringLiteral("高"))} << "高";
        QTest::newRow("FORMULA, TABLE") << std::vector<Record>{formula(1, 1, numberResult(9), numberToken(9)),
                                                               rec(0x0236, QByteArray(16, '\1'))}
                                        << "9";
        QTest::newRow("LABELSST") << std::vector<Record>{labelSst(1, 1, 0)} << "序号";
        QTest::newRow("INTEGER of Excel 2.1") << std::vector<Record>{old(0x0002, integer)} << "1001";
        QTest::newRow("NUMBER of Excel 2.1") << std::vector<Record>{old(0x0003, real)} << "17.5";
        QTest::newRow("BOOLERR of Excel 2.1") << std::vector<Record>{old(0x0005, boolean)} << "TRUE";
        QTest::newRow("BLANK of Excel 2.1") << std::vector<Record>{old(0x0001, {})} << "";
        QTest::newRow("FORMULA of Excel 3.0")
            << std::vector<Record>{typed(formula(1, 1, numberResult(3), numberToken(3)), 0x0206)} << "3";
        QTest::newRow("FORMULA of Excel 4.0 and STRING")
            << std::vector<Record>{typed(textFormula, 0x0406), stringRecord(QStringLiteral("高"))} << "高";
        QTest::newRow("ARRAY, TABLE and TABLE of Excel 2.1, SHRFMLA of Excel 5.0")
            << std::vector<Record>{formula(1, 1, numberResult(8), numberToken(8)), rec(0x0021, QByteArray(8, '\1')),
                                   rec(0x0036, QByteArray(8, '\1')), rec(0x0037, QByteArray(8, '\1')),
                                   rec(0x00BC, QByteArray(8, '\1'))}
            << "8";
        QTest::newRow("LABEL of Excel 2.1: eight-bit text") << std::vector<Record>{old(0x0004, shortLabel)} << "refused";
    }
    void cellRecordsOfEveryKind()
    {
        QFETCH(std::vector<biff::Record>, records);
        QFETCH(QString, text);
        biff::Book b = fixtures::titledBook({QStringLiteral("序号"), QStringLiteral("姓名")});
        b.setExtent(0, 2, 2);
        biff::Book::insertBefore(b.sheets[0], fixtures::kWindow2, records);
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::fromBytes(wrap(b.stream()), &error);
        QVERIFY(file);
        const std::optional<SheetTable> t = file->readSheet(QStringLiteral("Sheet1"), &error);
        if (text == QLatin1String("refused")) {
            QVERIFY(!t);
            QCOMPARE(error, ReadError::UnreadableCell);
            QCOMPARE(file->unreadableCell().row, 1u);
            QCOMPARE(file->unreadableCell().column, 1u);
            return;
        }
        QVERIFY(t);
        QCOMPARE(cellText(*t, 1, 1), text);
        QCOMPARE(cellText(*t, 0, 1), QStringLiteral("姓名"));
    }

    void cellOfAKindNotReadIsNamed()
    {
        // The import says which cell to type anew.
        const QString path = write(QStringLiteral("old.xls"), wrap(fixtures::oldCellRecordsStream(true)));
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        QVERIFY(!queryExternal(db.get(), selectStatement()));
        QCOMPARE(db->lastError(), ExchangeError::UnreadableCell);
        QCOMPARE(db->lastErrorText(), QStringLiteral("工作表“Sheet1”第3行第4列的单元格无法读取，请在Excel中重新输入该单元格的内容，"
                                                     "另存为Excel 97-2003工作簿(*.xls)后再导入。"));
        // Without it the same cells read.
        const std::optional<SheetTable> t = read(wrap(fixtures::oldCellRecordsStream(false)));
        QVERIFY(t);
        const QStringList row{"1001", "17.5", "TRUE", "", "3", "高"};
        for (int c = 0; c < row.size(); ++c)
            QCOMPARE(cellText(*t, 1, size_t(c)), row[c]);
        QCOMPARE(cellKind(*t, 1, 0), CellValue::Kind::Number);
    }

    void continuationInsideACharacter_data()
    {
        using namespace hand;
        QTest::addColumn<std::vector<biff::Record>>("records");  // placed at B2
        QTest::addColumn<std::vector<biff::Record>>("table");    // the shared strings, when not the writer's
        QTest::addColumn<QStringList>("texts");                  // of B2, B3, ...
        const QString chinese = fixtures::longText(4500);
        const QString latin(9000, QLatin1Char('q'));
        auto withText = [](const std::vector<Record>& stringRecords) {
            std::vector<Record> out{formula(1, 1, specialResult(0), textToken(QStringLiteral("x")))};
            out.insert(out.end(), stringRecords.begin(), stringRecords.end());
            return out;
        };
        QTest::newRow("formula text cut inside a character")
            << withText(oneStringRecord(0x0207, {}, chinese, {}, 8224, Cut::Gnumeric)) << std::vector<Record>{}
            << QStringList{chinese};
        QTest::newRow("formula text cut in small pieces without flag bytes")
            << withText(oneStringRecord(0x0207, {}, chinese, {}, 333, Cut::Gnumeric)) << std::vector<Record>{}
            << QStringList{chinese};
        QTest::newRow("Latin formula text without flag bytes")
            << withText(oneStringRecord(0x0207, {}, latin, {}, 8224, Cut::Gnumeric)) << std::vector<Record>{}
            << QStringList{latin};
        QTest::newRow("formula text cut as the format says")
            << withText(oneStringRecord(0x0207, {}, chinese, {}, 8224, Cut::Format)) << std::vector<Record>{}
            << QStringList{chinese};
        // A shared string whose record ends with one byte of a two-byte
        // character: the next record starts with a flag byte and the whole
        // character. Read as LibreOffice reads it: the lone byte passed over.
        QByteArray sst, rest;
        put32(sst, 4);
        put32(sst, 4);
        sst += unicodeString(QStringLiteral("备注")) + unicodeString(QStringLiteral("文字"));
        const QString cut = fixtures::longText(10, 0x4E00);
        put16(sst, unsigned(cut.size()));
        put8(sst, 1);
        for (int i = 0; i < 3; ++i)
            put16(sst, cut[i].unicode());
        put8(sst, cut[3].unicode() & 0xFF);  // the lone byte
        put8(rest, 1);
        for (int i = 3; i < cut.size(); ++i)
            put16(rest, cut[i].unicode());
        rest += unicodeString(QStringLiteral("after"));
        QTest::newRow("shared string with a lone byte at a record's end")
            << std::vector<Record>{labelSst(1, 1, 2), labelSst(2, 1, 3)}
            << std::vector<Record>{rec(0x00FC, sst), rec(0x003C, rest)} << QStringList{cut, QStringLiteral("after")};
    }
    void continuationInsideACharacter()
    {
        QFETCH(std::vector<biff::Record>, records);
        QFETCH(std::vector<biff::Record>, table);
        QFETCH(QStringList, texts);
        readsAtB2(records, table, texts);
    }

    void continuationWithoutItsFlagByte_data()
    {
        // One program continues a text of more than one record without the
        // flag byte: the CONTINUE record starts with the next character. Only
        // 0x00 and 0x01 are flag bytes; 'N' (0x4E) and 'a' (0x61), as the
        // first character or its low byte, are characters.
        using namespace hand;
        QTest::addColumn<std::vector<biff::Record>>("records");
        QTest::addColumn<std::vector<biff::Record>>("table");
        QTest::addColumn<QStringList>("texts");
        for (const bool wide : {false, true})
            for (const char16_t first : {u'N', u'a'}) {
                const int unit = wide ? 2 : 1;
                // The shared string table: the two titles, then the long text
                // filling its record and going on in a CONTINUE record, then a
                // short one.
                QByteArray sst, rest;
                put32(sst, 4);
                put32(sst, 4);
                sst += unicodeString(QStringLiteral("备注")) + unicodeString(QStringLiteral("文字"));
                const int headLength = (8224 - int(sst.size()) - 3) / unit;
                const QString head = wide ? fixtures::longText(headLength) : QString(headLength, QLatin1Char('q'));
                const QString text = head + QChar(first) + (wide ? QStringLiteral("续写的文字") : QStringLiteral("ext part"));
                QByteArray characters;
                for (QChar c : text)
                    wide ? put16(characters, c.unicode()) : put8(characters, c.unicode());
                const qsizetype cut = head.size() * unit;
                QCOMPARE(characters.at(cut), char(first));
                put16(sst, unsigned(text.size()));
                put8(sst, wide ? 1 : 0);
                sst += characters.left(cut);
                rest = characters.mid(cut) + unicodeString(QStringLiteral("after"));
                QTest::addRow("shared string, %s, continued with '%c'", wide ? "16-bit" : "8-bit", char(first))
                    << std::vector<Record>{labelSst(1, 1, 2), labelSst(2, 1, 3)}
                    << std::vector<Record>{rec(0x00FC, sst), rec(0x003C, rest)}
                    << QStringList{text, QStringLiteral("after")};

                // The same text as a formula's result in a STRING record.
                QByteArray string;
                put16(string, unsigned(text.size()));
                put8(string, wide ? 1 : 0);
                string += characters.left(cut);
                QTest::addRow("formula text, %s, continued with '%c'", wide ? "16-bit" : "8-bit", char(first))
                    << std::vector<Record>{formula(1, 1, specialResult(0), textToken(QStringLiteral("x"))),
                                           rec(0x0207, string), rec(0x003C, characters.mid(cut))}
                    << std::vector<Record>{} << QStringList{text};
            }
    }
    void continuationWithoutItsFlagByte()
    {
        QFETCH(std::vector<biff::Record>, records);
        QFETCH(std::vector<biff::Record>, table);
        QFETCH(QStringList, texts);
        readsAtB2(records, table, texts);
    }

private:
    // The sheet of records placed at B2 (with the shared strings of table,
    // when given) reads texts at B2, B3, ...
    void readsAtB2(const std::vector<biff::Record>& records, const std::vector<biff::Record>& table,
                   const QStringList& texts)
    {
        biff::Book b = fixtures::titledBook({QStringLiteral("备注"), QStringLiteral("文字")});
        if (!table.empty()) {
            const int at = biff::Book::find(b.globals, 0x00FC);
            b.globals.erase(b.globals.begin() + at);
            b.globals.insert(b.globals.begin() + at, table.begin(), table.end());
        }
        b.setExtent(0, quint32(texts.size() + 1), 2);
        biff::Book::insertBefore(b.sheets[0], fixtures::kWindow2, records);
        const std::optional<SheetTable> t = read(wrap(b.stream()));
        QVERIFY(t);
        QCOMPARE(cellText(*t, 0, 1), QStringLiteral("文字"));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(cellText(*t, size_t(i + 1), 1), texts[i]);
    }

private slots:
    void encryptedUnderTheDefaultPassword_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<encryption::Scheme>("scheme");
        QTest::addColumn<int>("keyBits");
        const std::pair<const char*, QByteArray> streams[] = {
            {"formulas and hand-placed cells", fixtures::handPlacedStream()},
            {"string table in short pieces", fixtures::stringsStream(300)},
            {"rich text continued", fixtures::richTextStream(true)},
            {"chart beside the data", fixtures::chartStream()},
        };
        for (const auto& [name, plain] : streams) {
            QTest::addRow("RC4: %s", name) << plain << encryption::Scheme::Rc4 << 128;
            QTest::addRow("RC4 CryptoAPI: %s", name) << plain << encryption::Scheme::CryptoApi << 128;
        }
        QTest::newRow("RC4 CryptoAPI, 40-bit key") << fixtures::handPlacedStream() << encryption::Scheme::CryptoApi << 40;
        QTest::newRow("RC4 CryptoAPI, 56-bit key") << fixtures::handPlacedStream() << encryption::Scheme::CryptoApi << 56;
    }
    void encryptedUnderTheDefaultPassword()
    {
        QFETCH(QByteArray, plain);
        QFETCH(encryption::Scheme, scheme);
        QFETCH(int, keyBits);
        const QByteArray encrypted = fixtures::encryptedStream(plain, scheme, keyBits);
        // The cell formats lie encrypted in the file.
        auto firstXf = [](const QByteArray& stream) {
            for (const biff::Record& r : biff::records(stream))
                if (r.type == 0x00E0)
                    return r.body;
            return QByteArray();
        };
        QVERIFY(!firstXf(plain).isEmpty());
        QVERIFY(firstXf(encrypted) != firstXf(plain));
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> clear = XlsFile::fromBytes(wrap(plain), &error);
        std::unique_ptr<XlsFile> file = XlsFile::fromBytes(wrap(encrypted), &error);
        QVERIFY(clear);
        QVERIFY2(file, qPrintable(QString::number(int(error))));
        QCOMPARE(file->sheetNames(), clear->sheetNames());
        for (const QString& sheet : clear->sheetNames()) {
            const std::optional<SheetTable> want = clear->readSheet(sheet, &error);
            const std::optional<SheetTable> got = file->readSheet(sheet, &error);
            QCOMPARE(bool(got), bool(want));
            if (!want)
                continue;
            QCOMPARE(got->rows.size(), want->rows.size());
            for (size_t r = 0; r < want->rows.size(); ++r) {
                QCOMPARE(got->rows[r].size(), want->rows[r].size());
                for (size_t c = 0; c < want->rows[r].size(); ++c) {
                    QCOMPARE(got->rows[r][c].text, want->rows[r][c].text);
                    QCOMPARE(got->rows[r][c].kind, want->rows[r][c].kind);
                }
            }
        }
    }

    void rc4KnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext") << QByteArray::fromHex("BBF316E8D940AF0AD3");
        QTest::newRow("Wiki") << QByteArray("Wiki") << QByteArray("pedia") << QByteArray::fromHex("1021BF0420");
        QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                                << QByteArray::fromHex("45A01F645FC35B383552544B9BF5");
    }
    void rc4KnownAnswers()
    {
        // The reader's cipher and the one the tests encrypt with.
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        Rc4 rc4(key);
        QCOMPARE(rc4.apply(plain), cipher);
        QCOMPARE(encryption::xorWith(plain, encryption::keyStream(key, int(plain.size()))), cipher);
        // Applied in pieces, the key stream runs on.
        Rc4 pieces(key);
        const QByteArray head = pieces.apply(plain.left(2));
        QCOMPARE(head + pieces.apply(plain.mid(2)), cipher);
    }

    void stringsOfTheTable()
    {
        const std::vector<hand::SstString> strings = fixtures::tableStrings();
        for (const int piece : {8224, 1000, 257, 40}) {
            const QByteArray file = wrap(fixtures::stringsStream(piece));
            const std::optional<SheetTable> t = read(file);
            QVERIFY(t);
            QCOMPARE(cellText(*t, 1, 1), strings[4].text);
            QCOMPARE(cellText(*t, 1, 2), strings[7].text);
            QCOMPARE(cellKind(*t, 2, 1), CellValue::Kind::Empty);  // the empty string
            QCOMPARE(cellText(*t, 2, 2), strings[5].text);
            QCOMPARE(cellText(*t, 3, 1), strings[6].text);
            QCOMPARE(cellText(*t, 3, 2), strings[8].text);
            QCOMPARE(cellText(*t, 4, 1), strings[9].text);
            const std::optional<SheetTable> other = read(file, QStringLiteral("Sheet2"));
            QVERIFY(other);
            QCOMPARE(cellText(*other, 0, 0), strings[10].text);
        }
    }

    void chartsAndOtherSheets()
    {
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::fromBytes(wrap(fixtures::chartStream()), &error);
        QVERIFY(file);
        QCOMPARE(file->sheetNames(), (QStringList{"Sheet1", "Sheet2"}));
        const std::optional<SheetTable> t = file->readSheet(QStringLiteral("sheet1"), &error);
        QVERIFY(t);
        QCOMPARE(t->rows.size(), size_t(3));
        QCOMPARE(cellText(*t, 2, 1), QStringLiteral("5"));
        QVERIFY(file->readSheet(QStringLiteral("Sheet2"), &error));
        QVERIFY(!file->readSheet(QStringLiteral("Chart1"), &error));
        QCOMPARE(error, ReadError::NoSuchSheet);
    }

    void dateTexts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("epoch1904");
        QTest::addColumn<QStringList>("texts");
        // 60 is 1900-02-29 to Excel, a day that never was; 3e6 lies past 9999.
        QTest::newRow("m/d/yy") << 0 << false
                                << QStringList{"2023-03-15", "2023-03-15", "1900-01-01", "1900-03-01", "60", "3000000"};
        QTest::newRow("m/d/yy h:mm") << 1 << false << QStringList{"2023-03-15 12:00:00", "2000-01-01 06:00:00"};
        QTest::newRow("h:mm") << 2 << false << QStringList{"18:00:00", "12:00:00"};
        QTest::newRow("yyyy年m月d日") << 3 << false << QStringList{"2023-03-15", "2020-01-01"};
        QTest::newRow("yyyy-mm-dd hh:mm:ss") << 4 << false << QStringList{"2023-03-15 12:00:00", "2023-03-15 02:57:07"};
        QTest::newRow("[h]:mm:ss") << 5 << false << QStringList{"06:00:00", "36:00:00"};
        QTest::newRow("a number format") << 6 << false << QStringList{"45000", "12.5"};
        QTest::newRow("a number with 元") << 7 << false << QStringList{"1234", "45000"};
        QTest::newRow("locale and text sections") << 8 << false << QStringList{"2023-01-01", "2023-12-31"};
        QTest::newRow("mm:ss") << 9 << false << QStringList{"00:14:24", "12:00:00"};
        QTest::newRow("h:mm AM/PM") << 10 << false << QStringList{"18:00:00", "06:00:00"};
        QTest::newRow("built-in [h]:mm:ss") << 11 << false << QStringList{"36:00:00", "03:00:00"};
        QTest::newRow("1904: m/d/yy") << 0 << true
                                      << QStringList{"2027-03-16", "2027-03-16", "1904-01-02", "1904-03-02", "1904-03-01", "3000000"};
        QTest::newRow("1904: time") << 2 << true << QStringList{"18:00:00", "12:00:00"};
    }
    void dateTexts()
    {
        QFETCH(int, column);
        QFETCH(bool, epoch1904);
        QFETCH(QStringList, texts);
        const std::optional<SheetTable> t = read(wrap(fixtures::datesStream(epoch1904)));
        QVERIFY(t);
        for (int r = 0; r < texts.size(); ++r)
            QCOMPARE(cellText(*t, size_t(r + 1), size_t(column)), texts[r]);
    }

    void formatShapes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("shape");
        QTest::newRow("General") << "General" << int(NumberShape::Plain);
        QTest::newRow("red negatives") << "#,##0_);[Red](#,##0)" << int(NumberShape::Plain);
        QTest::newRow("quoted letters") << "0\"days\"" << int(NumberShape::Plain);
        QTest::newRow("escaped letter") << "0\\d" << int(NumberShape::Plain);
        QTest::newRow("scientific") << "0.00E+00" << int(NumberShape::Plain);
        QTest::newRow("Chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << int(NumberShape::Date);
        QTest::newRow("month and year") << "mmm-yy" << int(NumberShape::Date);
        QTest::newRow("month alone") << "mmmm" << int(NumberShape::Date);
        QTest::newRow("date and time") << "yyyy/m/d h:mm" << int(NumberShape::DateTime);
        QTest::newRow("time AM/PM") << "h:mm AM/PM" << int(NumberShape::Time);
        QTest::newRow("minutes and seconds") << "mm:ss.0" << int(NumberShape::Time);
        QTest::newRow("elapsed hours") << "[h]:mm" << int(NumberShape::Duration);
        QTest::newRow("elapsed minutes") << "[mm]:ss" << int(NumberShape::Duration);
        QTest::newRow("colour, then a time") << "[Blue]h:mm" << int(NumberShape::Time);
        QTest::newRow("Chinese numerals") << "[DBNum1][$-804]yyyy\"年\"m\"月\"" << int(NumberShape::Date);
        QTest::newRow("date section, then text") << "yyyy-mm-dd;@" << int(NumberShape::Date);
    }
    void formatShapes()
    {
        QFETCH(QString, code);
        QFETCH(int, shape);
        QCOMPARE(int(formatShape(code)), shape);
    }

    void compoundLayouts()
    {
        const QByteArray small = fixtures::smallStream();
        const QByteArray large = fixtures::largeStream();
        for (const fixtures::Layout& l : fixtures::layouts(small, large)) {
            const std::optional<cfb::WorkbookStream> s = cfb::readWorkbookStream(l.file);
            QVERIFY2(s, l.name);
            QCOMPARE(s->fromMiniStream, l.mini);
            const QString name = QString::fromLatin1(l.name);
            if (name.startsWith(QLatin1String("exactly")))
                QCOMPARE(s->data.size(), 4096);
            else if (name.startsWith(QLatin1String("zeros")))
                QCOMPARE(s->data, small + QByteArray(48, '\0'));
            else
                QCOMPARE(s->data, l.mini ? small : large);
        }
        // Streams of every size around the mini-stream cutoff come back whole.
        for (const int size : {1, 63, 64, 65, 4095, 4096, 4097, 70000}) {
            QByteArray data(size, '\0');
            for (int i = 0; i < size; ++i)
                data[i] = char(i * 7 + i / 251);
            const std::optional<cfb::WorkbookStream> s =
                cfb::readWorkbookStream(layout::compoundFile(layout::withSummaries(data)));
            QVERIFY(s);
            QCOMPARE(s->data, data);
            QCOMPARE(s->fromMiniStream, size < 4096);
        }
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReadError>("error");
        QTest::addColumn<QString>("says");

        const QByteArray large = fixtures::largeStream();
        const QByteArray small = fixtures::smallStream();
        auto patchedFile = [](QByteArray file, const std::function<void(QByteArray&, const layout::Places&)>& patch) {
            const QByteArray copy = file;
            patch(file, layout::Places(copy));
            return file;
        };
        auto set32 = [](QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
        const QByteArray regular = layout::compoundFile(layout::withSummaries(large));
        const QByteArray mini = layout::compoundFile(layout::withSummaries(small));

        QTest::newRow("sector chain looping back") << patchedFile(regular, [&](QByteArray& f, const layout::Places& p) {
            const quint32 first = p.u32(p.entry(QStringLiteral("Workbook")) + 0x74);
            set32(f, p.fatEntry(p.next(p.next(first))), first);
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("sector chain into itself") << patchedFile(regular, [&](QByteArray& f, const layout::Places& p) {
            const quint32 first = p.u32(p.entry(QStringLiteral("Workbook")) + 0x74);
            set32(f, p.fatEntry(first), first);
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("sector past the end") << patchedFile(regular, [&](QByteArray& f, const layout::Places& p) {
            const quint32 first = p.u32(p.entry(QStringLiteral("Workbook")) + 0x74);
            set32(f, p.fatEntry(first), 0x00FFFFFF);
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("mini chain looping back") << patchedFile(mini, [&](QByteArray& f, const layout::Places& p) {
            const quint32 first = p.u32(p.entry(QStringLiteral("Workbook")) + 0x74);
            set32(f, p.miniFatEntry(first + 3), first + 1);
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("directory chain into itself") << patchedFile(mini, [&](QByteArray& f, const layout::Places& p) {
            set32(f, p.fatEntry(p.u32(0x30)), p.u32(0x30));
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("directory tree in a circle, no workbook in it") << patchedFile(mini, [&](QByteArray& f, const layout::Places&) {
            set32(f, 512 * 2 + 0x4C, 1);    // root -> entry 1
            set32(f, 512 * 2 + 128 + 0x44, 1);  // entry 1 -> itself
            set32(f, 512 * 2 + 128 + 0x48, 2);
            set32(f, 512 * 2 + 256 + 0x44, 1);  // entry 2 -> entry 1
            set32(f, 512 * 2 + 256 + 0x48, 0);  // and the root
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("stream longer than its chain") << patchedFile(regular, [&](QByteArray& f, const layout::Places& p) {
            set32(f, p.entry(QStringLiteral("Workbook")) + 0x78, quint32(f.size() - 1000));
        }) << ReadError::Damaged << "已损坏";

        auto book = [](const std::function<void(biff::Book&)>& change) {
            biff::Book b = biff::Book::parse(fixtures::handPlacedStream());
            change(b);
            return wrap(b.stream());
        };
        QTest::newRow("string table cut inside a string") << [&] {
            biff::Book b = biff::Book::parse(fixtures::stringsStream());
            const int at = biff::Book::find(b.globals, 0x00FC);
            b.globals[at].body.chop(1);  // cuts a two-byte character
            return wrap(b.stream());
        }() << ReadError::Damaged << "已损坏";
        QTest::newRow("shared string past the table") << book([](biff::Book& b) {
            biff::Book::insertBefore(b.sheets[0], fixtures::kWindow2, {hand::labelSst(7, 0, 999)});
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("formula text cut short") << book([](biff::Book& b) {
            for (biff::Record& r : b.sheets[0])
                if (r.type == 0x0207) {
                    r.body.chop(2);
                    break;
                }
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("cell past column 256") << book([](biff::Book& b) {
            biff::Book::insertBefore(b.sheets[0], fixtures::kWindow2, {hand::number(1, 256, 1)});
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("short cell record") << book([](biff::Book& b) {
            biff::Book::insertBefore(b.sheets[0], fixtures::kWindow2, {hand::rec(0x0203, QByteArray(8, '\0'))});
        }) << ReadError::Damaged << "已损坏";
        QTest::newRow("sheet without its end") << [&] {
            QByteArray s = fixtures::handPlacedStream();
            biff::Book b = biff::Book::parse(s);
            b.sheets.front().pop_back();  // Sheet1's EOF: it runs on into Sheet2
            return wrap(b.stream());
        }() << ReadError::Damaged << "已损坏";
        QTest::newRow("sheet where no sheet starts") << [&] {
            QByteArray s = fixtures::handPlacedStream();
            for (const biff::Record& r : biff::records(s))
                if (r.type == 0x0085) {
                    biff::setU16(s, r.offset + 4, 7);  // inside the first record
                    biff::setU16(s, r.offset + 6, 0);
                    break;
                }
            return wrap(s);
        }() << ReadError::Damaged << "已损坏";
        QTest::newRow("a stray cell far to the right and below") << book([](biff::Book& b) {
            biff::Book::insertBefore(b.sheets[0], fixtures::kWindow2, {hand::label(65535, 255, QStringLiteral("x"))});
        }) << ReadError::TooManyCells << "删除";
        QTest::newRow("declared extent too large") << book([](biff::Book& b) { b.setExtent(0, 65536, 100); })
                                                   << ReadError::TooManyCells << "删除";
        QTest::newRow("password") << book([](biff::Book& b) {
            b.globals.insert(b.globals.begin() + 1, hand::rec(0x002F, QByteArray(54, '\x01')));
        }) << ReadError::Encrypted << "密码";
        const QByteArray handPlaced = fixtures::handPlacedStream();
        const QString secret = QStringLiteral("secret");
        QTest::newRow("a password the user chose, RC4")
            << wrap(fixtures::encryptedStream(handPlaced, encryption::Scheme::Rc4, 128, secret)) << ReadError::Encrypted << "密码";
        QTest::newRow("a password the user chose, RC4 CryptoAPI")
            << wrap(fixtures::encryptedStream(handPlaced, encryption::Scheme::CryptoApi, 128, secret)) << ReadError::Encrypted
            << "密码";
        auto filePassChanged = [&](encryption::Scheme scheme, const std::function<void(QByteArray&)>& change) {
            biff::Book b = biff::Book::parse(fixtures::encryptedStream(handPlaced, scheme));
            change(b.globals[1].body);
            return wrap(b.stream());
        };
        QTest::newRow("XOR obfuscation") << book([](biff::Book& b) {
            QByteArray xorKey;
            hand::put16(xorKey, 0);
            hand::put16(xorKey, 0x1234);
            hand::put16(xorKey, 0x5678);
            b.globals.insert(b.globals.begin() + 1, hand::rec(0x002F, xorKey));
        }) << ReadError::Encrypted << "密码";
        QTest::newRow("RC4 verifier changed") << filePassChanged(encryption::Scheme::Rc4, [](QByteArray& f) {
            f[30] = char(f[30] ^ 1);
        }) << ReadError::Encrypted << "密码";
        QTest::newRow("RC4 CryptoAPI with AES") << filePassChanged(encryption::Scheme::CryptoApi, [](QByteArray& f) {
            biff::setU16(f, 14 + 8, 0x660E);  // AES-128 for the algorithm
        }) << ReadError::Encrypted << "密码";
        QTest::newRow("RC4 CryptoAPI header size past the record") << filePassChanged(encryption::Scheme::CryptoApi, [](QByteArray& f) {
            biff::setU16(f, 10, 0xFFF0);
        }) << ReadError::Encrypted << "密码";
        QTest::newRow("encryption version 2.1") << filePassChanged(encryption::Scheme::Rc4, [](QByteArray& f) {
            biff::setU16(f, 2, 2);
        }) << ReadError::Encrypted << "密码";
        QTest::newRow("Excel 95 Book stream")
            << layout::compoundFile({{QStringLiteral("Book"), fixtures::excel95Stream()}}) << ReadError::OldFormat
            << "另存为“Excel 97-2003 工作簿(*.xls)”";
        QByteArray excel4(20, '\0');
        excel4[0] = 0x09;
        excel4[1] = 0x04;
        excel4[2] = 6;
        QTest::newRow("Excel 4.0 without a container") << excel4 << ReadError::OldFormat << "旧版Excel格式";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ReadError, error);
        QFETCH(QString, says);
        const QString path = write(QStringLiteral("refused.xls"), bytes);
        ExchangeError got = ExchangeError::None;
        ExternalDbPtr db = openExternalDb(path, &got);
        QString message;
        if (db) {  // the sheet itself is refused
            QVERIFY(!queryExternal(db.get(), selectStatement()));
            got = db->lastError();
            message = db->lastErrorText();
        } else {
            message = errorDetail(got);
        }
        ReadError direct = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::fromBytes(bytes, &direct);
        if (file)
            QVERIFY(!file->readSheet(QStringLiteral("Sheet1"), &direct));
        QCOMPARE(direct, error);
        QVERIFY2(message.contains(says), qPrintable(message));
    }

    void unreadSheetsDoNotMatter()
    {
        // Damage on a sheet the import never asks for does not stop it.
        biff::Book b = biff::Book::parse(fixtures::handPlacedStream());
        biff::Book::insertBefore(b.sheets[1], fixtures::kWindow2, {hand::labelSst(0, 0, 999), hand::number(0, 300, 1)});
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::fromBytes(wrap(b.stream()), &error);
        QVERIFY(file);
        QVERIFY(file->readSheet(QStringLiteral("Sheet1"), &error));
        QVERIFY(!file->readSheet(QStringLiteral("Sheet2"), &error));
        QCOMPARE(error, ReadError::Damaged);
    }

    void formulaNumberTooLongInAColumnRead()
    {
        const QString path = write(QStringLiteral("gnumeric.xls"), *gnumericFormulas_);
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        QVERIFY(!queryExternal(db.get(), selectStatement(), {QStringLiteral("其他")}));
        QCOMPARE(db->lastError(), ExchangeError::InvalidNumber);
        QCOMPARE(db->lastErrorSubject(), QStringLiteral("第5行“其他”列"));
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), {QStringLiteral("序号"), QStringLiteral("参赛编号")});
        QVERIFY(r);
        QCOMPARE(r->recordCount(), 4);
        firstRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("序号")), QStringLiteral("1"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("参赛编号")), QStringLiteral("2026000001"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("总分")), QStringLiteral("2.5"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("备注")), QString());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("日期")), QStringLiteral("2024-03-01"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("其他")), QString());  // #DIV/0!
        nextRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("其他")), QStringLiteral("TRUE"));
        nextRecord(r.get());
        nextRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("序号")), QStringLiteral("4"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("总分")), QStringLiteral("10"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("备注")), QStringLiteral("高分"));
    }
};

QTEST_GUILESS_MAIN(XlsReaderTest)
#include "xls_reader_test.moc"
