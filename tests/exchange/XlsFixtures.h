#pragma once
// Workbooks as other programs write them, for the reader tests and the
// mutation run: our writer's output with records placed by hand (formula
// results, RK numbers, LABEL, BOOLERR, blanks, charts, string tables cut
// anywhere, date formats, rich-text cells, the cell records of older
// versions), encrypted as Excel and LibreOffice encrypt them, in compound
// files of every layout; workbooks that gnumeric writes from a sheet with
// formulas, a chart, long and rich texts; and the files other programs wrote
// that are kept under files/.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "exchange/BiffWriter.h"
#include "exchange/CompoundFile.h"
#include "BiffRecords.h"
#include "CompoundLayouts.h"
#include "HandRecords.h"
#include "IndependentReader.h"
#include "XlsEncryption.h"

namespace fixtures {

using biff::Record;

inline constexpr unsigned kWindow2 = 0x023E;

// Sheets named as given, each with these titles in row 0, by our writer.
inline biff::Book titledBook(const QStringList& titles, const QStringList& sheets = {QStringLiteral("Sheet1")})
{
    exchange::Workbook wb;
    for (const QString& name : sheets) {
        exchange::Sheet s;
        s.name = name;
        for (int c = 0; c < titles.size(); ++c)
            s.setText(0, c, titles[c]);
        wb.sheets.push_back(s);
    }
    return biff::Book::parse(exchange::buildWorkbookStream(wb));
}

inline QStringList formTitles()
{
    return {QStringLiteral("序号"), QStringLiteral("参赛编号"), QStringLiteral("姓名"),
            QStringLiteral("总分"), QStringLiteral("备注"), QStringLiteral("组别")};
}

// A text of n characters that is not one character repeated.
inline QString longText(int n, char16_t from = 0x4E00)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s.append(QChar(char16_t(from + i % 200)));
    return s;
}

// The 300-character result of the formula in E3 (cut into CONTINUE records).
inline QString continuedResult() { return QString(150, QLatin1Char('x')) + longText(150); }

// Sheet1: formula cells (numbers, texts in STRING records, one behind a
// shared formula, one continued, a boolean, an error, an empty text), LABEL,
// RK, MULRK, BOOLERR, BLANK and MULBLANK cells, a very small number and one
// too long to be exact. Sheet2 is empty. cutFormulaText: the 300-character
// formula text in E3 goes on in CONTINUE records of 100 bytes.
inline QByteArray handPlacedStream(bool cutFormulaText = true)
{
    using namespace hand;
    biff::Book book = titledBook(formTitles(), {QStringLiteral("Sheet1"), QStringLiteral("Sheet2")});
    const QString id1 = QStringLiteral("2026010001");
    QByteArray shared;  // SHRFMLA over E2 computing "高"
    put16(shared, 1);
    put16(shared, 1);
    put8(shared, 4);
    put8(shared, 4);
    put8(shared, 0);
    put8(shared, 1);
    put16(shared, unsigned(textToken(QStringLiteral("高")).size()));
    shared += textToken(QStringLiteral("高"));
    QByteArray expRef;  // ptgExp to the shared formula at E2
    put8(expRef, 0x01);
    put16(expRef, 1);
    put16(expRef, 4);
    const QString longResult = continuedResult();

    std::vector<Record> cells = {
        formula(1, 0, numberResult(1), numberToken(1)),
        formula(1, 1, specialResult(0), textToken(id1)),
        stringRecord(id1),
        label(1, 2, QStringLiteral("张三")),
        formula(1, 3, numberResult(17.5), numberToken(17.5)),
        formula(1, 4, specialResult(0), expRef),
        rec(0x04BC, shared),
        stringRecord(QStringLiteral("高")),
        formula(1, 5, specialResult(3), textToken(QString())),
        formula(2, 0, numberResult(2), numberToken(2)),
        label(2, 1, QStringLiteral("2026010002")),
        label(2, 2, QStringLiteral("Li Si")),
        formula(2, 3, specialResult(2, 0x07), errorToken(0x07)),
        formula(2, 4, specialResult(0), textToken(longResult.left(150)) + textToken(longResult.mid(150)) + concatToken()),
    };
    for (const Record& r : continuedString(0x0207, longResult, cutFormulaText ? 100 : 8224))
        cells.push_back(r);
    const std::vector<Record> more = {
        formula(2, 5, specialResult(1, 1), booleanToken(true)),
        rk(3, 0, rkInteger(3)),
        label(3, 1, QStringLiteral("2026010003"), true),
        label(3, 2, QStringLiteral("王五")),
        rk(3, 3, rkInteger(1250, true)),
        boolErr(3, 4, 0, false),
        boolErr(3, 5, 0x2A, true),
        rk(4, 0, rkInteger(4)),
        number(4, 1, 2026010004.0),
        mulRk(4, 2, {rkDouble(2.5), rkInteger(1999, true)}),
        blank(4, 4),
        mulBlank(4, 5, 3),
        formula(5, 0, numberResult(5), numberToken(5)),
        number(5, 1, 2026010005.0),
        number(5, 3, 1e-300),
        number(5, 4, 123456789012345678.0),
    };
    cells.insert(cells.end(), more.begin(), more.end());
    book.setExtent(0, 6, 8);
    biff::Book::insertBefore(book.sheets[0], kWindow2, cells);
    return book.stream();
}

// Sheet1 with numbers, a chart beside them (drawing, OBJ, chart substream),
// then a chart sheet and a macro sheet before Sheet2.
inline QByteArray chartStream()
{
    using namespace hand;
    biff::Book book = titledBook({QStringLiteral("序号"), QStringLiteral("成绩")},
                                 {QStringLiteral("Sheet1"), QStringLiteral("Sheet2")});
    biff::Book::insertBefore(book.sheets[0], kWindow2,
                             {number(1, 0, 1), number(1, 1, 3), number(2, 0, 2), number(2, 1, 5)});
    book.setExtent(0, 3, 2);
    biff::Book::insertBefore(book.sheets[0], kWindow2, chartBesideTheData());
    int first = biff::Book::find(book.globals, 0x0085);
    book.globals.insert(book.globals.begin() + first + 1,
                        {boundSheet(QStringLiteral("Chart1"), 2), boundSheet(QStringLiteral("Macro1"), 1)});
    book.sheets.insert(book.sheets.begin() + 1, otherSubstream(0x0020));
    book.sheets.insert(book.sheets.begin() + 2, otherSubstream(0x0040));
    return book.stream();
}

// The strings of the hand-made string table: an empty one, rich-text runs,
// phonetic data, a long Chinese text, a long Latin text whose rest goes on
// two bytes wide.
inline std::vector<hand::SstString> tableStrings()
{
    return {
        {QStringLiteral("序号")},
        {QStringLiteral("姓名")},
        {QStringLiteral("备注")},
        {QString()},
        {QStringLiteral("张三"), 2, 0},
        {QStringLiteral("Li Si"), 0, 30},
        {QStringLiteral("王五"), 1, 12},
        {longText(5000)},
        {QString(3000, QLatin1Char('k')), 3, 0},
        {QStringLiteral("Zhao Liu"), 0, 0, true},
        {longText(20000, 0x5000)},
    };
}

// Sheet1 reads strings 0-9 of the table, Sheet2 holds the 20,000-character
// one; the table is cut into records of at most `piece` bytes.
inline QByteArray stringsStream(int piece = 8224, bool widenContinued = true)
{
    using namespace hand;
    biff::Book book = titledBook({}, {QStringLiteral("Sheet1"), QStringLiteral("Sheet2")});
    biff::Book::insertBefore(book.globals, 0x000A, sharedStrings(tableStrings(), piece, widenContinued));
    biff::Book::insertBefore(book.sheets[0], kWindow2,
                             {labelSst(0, 0, 0), labelSst(0, 1, 1), labelSst(0, 2, 2),
                              number(1, 0, 1), labelSst(1, 1, 4), labelSst(1, 2, 7),
                              number(2, 0, 2), labelSst(2, 1, 3), labelSst(2, 2, 5),
                              number(3, 0, 3), labelSst(3, 1, 6), labelSst(3, 2, 8),
                              number(4, 0, 4), labelSst(4, 1, 9), labelSst(4, 2, 3)});
    book.setExtent(0, 5, 3);
    biff::Book::insertBefore(book.sheets[1], kWindow2, {labelSst(0, 0, 10)});
    book.setExtent(1, 1, 1);
    return book.stream();
}

// One date format per column: code (a FORMAT record of ours) or a built-in
// index, then one number per row in each column.
struct DateColumn {
    hand::Format format;
    std::vector<double> values;
};

inline std::vector<DateColumn> dateColumns()
{
    return {
        {{14, {}}, {45000, 45000.75, 1, 61, 60, 3e6}},                         // m/d/yy
        {{22, {}}, {45000.5, 36526.25}},                                        // m/d/yy h:mm
        {{20, {}}, {0.75, 0.5}},                                                // h:mm
        {{164, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")}, {45000, 43831}},
        {{165, QStringLiteral("yyyy-mm-dd hh:mm:ss")}, {45000.5, 45000.123}},
        {{166, QStringLiteral("[h]:mm:ss")}, {0.25, 1.5}},
        {{167, QStringLiteral("0.00_ ;[Red]-0.00")}, {45000, 12.5}},
        {{168, QStringLiteral("#,##0\"元\"")}, {1234, 45000}},
        {{169, QStringLiteral("[$-804]yyyy/m/d;@")}, {44927, 45291}},
        {{170, QStringLiteral("mm:ss")}, {0.01, 0.5}},
        {{171, QStringLiteral("h:mm AM/PM")}, {0.75, 0.25}},
        {{46, {}}, {1.5, 0.125}},                                               // [h]:mm:ss
    };
}

// A sheet of the date columns, titles "c0".."c9"; epoch1904 sets DATEMODE.
inline QByteArray datesStream(bool epoch1904 = false)
{
    using namespace hand;
    QStringList titles;
    const std::vector<DateColumn> columns = dateColumns();
    for (size_t c = 0; c < columns.size(); ++c)
        titles << QStringLiteral("c%1").arg(c);
    biff::Book book = titledBook(titles);
    std::vector<Format> formats;
    for (const DateColumn& c : columns)
        formats.push_back(c.format);
    int xfCount = 0;
    for (const Record& r : book.globals)
        xfCount += r.type == 0x00E0;
    biff::Book::insertBefore(book.globals, 0x00E0, formatRecords(formats));
    biff::Book::insertAfterLast(book.globals, 0x00E0, xfRecords(formats));
    if (epoch1904) {
        const int at = biff::Book::find(book.globals, 0x0022);
        biff::setU16(book.globals[at].body, 0, 1);
    }
    std::vector<Record> cells;
    size_t rows = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        for (size_t r = 0; r < columns[c].values.size(); ++r)
            cells.push_back(number(unsigned(r + 1), unsigned(c), columns[c].values[r], unsigned(xfCount + c)));
        rows = std::max(rows, columns[c].values.size() + 1);
    }
    book.setExtent(0, quint32(rows), unsigned(columns.size()));
    biff::Book::insertBefore(book.sheets[0], kWindow2, cells);
    return book.stream();
}

// A stream of Excel 95 (BIFF5): what an old "Book" stream holds.
inline QByteArray excel95Stream()
{
    QByteArray s = handPlacedStream();
    biff::setU16(s, 4, 0x0500);
    return s;
}

// Compound files of every layout around a workbook stream.
struct Layout {
    const char* name;
    QByteArray file;
    bool mini;  // the workbook stream lies in the mini stream
};

inline std::vector<Layout> layouts(const QByteArray& small, const QByteArray& large)
{
    Q_ASSERT(small.size() < 4000 && large.size() > 4096);
    using layout::Entry;
    QByteArray exact = small;
    exact.append(4096 - exact.size(), '\0');
    QByteArray padded = small;
    padded.append(48, '\0');
    layout::Options v4;
    v4.sectorShift = 12;
    layout::Options farEntry;
    farEntry.unusedEntries = 7;
    layout::Options scattered;
    scattered.scatter = true;
    layout::Options difat;
    difat.fatSectors = 120;
    const QByteArray decoy = exchange::buildWorkbookStream(exchange::Workbook());
    std::vector<Entry> embedded = layout::withSummaries(large);
    embedded.insert(embedded.begin(), {{QStringLiteral("MBD00A1B2C3"), {}, true}, {QStringLiteral("Workbook"), decoy, false, 0}});
    std::vector<Entry> both = layout::withSummaries(small);
    both.insert(both.begin(), {QStringLiteral("Book"), excel95Stream()});
    return {
        {"exactly 4096 bytes", layout::compoundFile(layout::withSummaries(exact)), false},
        {"mini stream after other streams", layout::compoundFile(layout::withSummaries(small)), true},
        {"zeros after the last record", layout::compoundFile(layout::withSummaries(padded)), true},
        {"entry past the fourth", layout::compoundFile(layout::withSummaries(large), farEntry), false},
        {"small stream, entry past the fourth", layout::compoundFile(layout::withSummaries(small), farEntry), true},
        {"Book and Workbook", layout::compoundFile(both), true},
        {"4096-byte sectors", layout::compoundFile(layout::withSummaries(large), v4), false},
        {"4096-byte sectors, mini stream", layout::compoundFile(layout::withSummaries(small), v4), true},
        {"scattered sectors", layout::compoundFile(layout::withSummaries(large), scattered), false},
        {"scattered mini stream", layout::compoundFile(layout::withSummaries(small), scattered), true},
        {"workbook embedded in a storage", layout::compoundFile(embedded), false},
        {"FAT sectors listed past the header", layout::compoundFile(layout::withSummaries(small), difat), true},
    };
}

// The small and large streams the layouts wrap.
inline QByteArray smallStream()
{
    exchange::Workbook wb;
    exchange::Sheet s;
    s.name = QStringLiteral("Sheet1");
    s.setText(0, 0, QStringLiteral("序号"));
    s.setText(0, 1, QStringLiteral("姓名"));
    for (int r = 1; r <= 5; ++r) {
        s.setNumber(r, 0, r);
        s.setText(r, 1, QStringLiteral("选手%1").arg(r));
    }
    wb.sheets.push_back(s);
    return exchange::buildWorkbookStream(wb);
}
inline QByteArray largeStream() { return stringsStream(); }

// gnumeric's XML for one sheet of cells: (row, column, content) where a
// content starting with "=" is a formula; dateColumn gets a yyyy-mm-dd format.
struct XmlCell {
    int row, column;
    QString content;
    bool text = false;  // a text even when it reads as a number
    QString format;     // gnumeric's value format, rich-text runs among it
};

inline QString xmlEscape(const QString& s) { return s.toHtmlEscaped(); }

inline QString gnumericSheet(const QString& name, const std::vector<XmlCell>& cells, bool chart, int dateColumn = -1)
{
    QString x = QStringLiteral("<gnm:Sheet><gnm:Name>%1</gnm:Name>").arg(xmlEscape(name));
    if (dateColumn >= 0)
        x += QStringLiteral("<gnm:Styles><gnm:StyleRegion startCol=\"%1\" startRow=\"0\" endCol=\"%1\" endRow=\"100\">"
                            "<gnm:Style Format=\"yyyy-mm-dd\"/></gnm:StyleRegion></gnm:Styles>").arg(dateColumn);
    if (chart)
        x += QStringLiteral(
            "<gnm:Objects><gnm:SheetObjectGraph ObjectBound=\"H2:M14\" ObjectOffset=\"0 0 0 0\" "
            "ObjectAnchorType=\"16 16 16 16\" Direction=\"17\"><GogObject type=\"GogGraph\">"
            "<GogObject role=\"Chart\" type=\"GogChart\"><GogObject role=\"Plot\" type=\"GogBarColPlot\">"
            "<GogObject role=\"Series\"><data><dimension id=\"1\">Sheet1!$D$2:$D$4</dimension></data>"
            "</GogObject></GogObject></GogObject></GogObject></gnm:SheetObjectGraph></gnm:Objects>");
    x += QStringLiteral("<gnm:Cells>");
    for (const XmlCell& c : cells) {
        const bool text = !c.content.startsWith(QLatin1Char('='));
        bool isNumber = false;
        c.content.toDouble(&isNumber);
        isNumber = isNumber && !c.text;
        QString attributes = text ? (isNumber ? QStringLiteral(" ValueType=\"40\"") : QStringLiteral(" ValueType=\"60\"")) : QString();
        if (!c.format.isEmpty())
            attributes += QStringLiteral(" ValueFormat=\"%1\"").arg(xmlEscape(c.format));
        x += QStringLiteral("<gnm:Cell Row=\"%1\" Col=\"%2\"%3>%4</gnm:Cell>")
                 .arg(c.row)
                 .arg(c.column)
                 .arg(attributes, xmlEscape(c.content));
    }
    return x + QStringLiteral("</gnm:Cells></gnm:Sheet>");
}

// An .xls written by gnumeric (ssconvert) from sheets of gnumeric XML.
inline std::optional<QByteArray> gnumericWorkbook(const QStringList& names, const QStringList& sheets)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\"><gnm:SheetNameIndex>");
    for (const QString& n : names)
        x += QStringLiteral("<gnm:SheetName>%1</gnm:SheetName>").arg(xmlEscape(n));
    x += QStringLiteral("</gnm:SheetNameIndex><gnm:Sheets>") + sheets.join(QString()) +
         QStringLiteral("</gnm:Sheets></gnm:Workbook>");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.xml"));
    const QString out = dir.filePath(QStringLiteral("out.xls"));
    if (!biff::writeFile(in, x.toUtf8()) || !independent::runSsconvert(in, out))
        return std::nullopt;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// The cells of the gnumeric formula sheet: an entry form whose 序号 and
// 参赛编号 are formulas, a total, a text that is sometimes empty, an error,
// a boolean and a date.
inline std::vector<XmlCell> formulaCells()
{
    std::vector<XmlCell> cells;
    const QStringList titles{QStringLiteral("序号"), QStringLiteral("参赛编号"), QStringLiteral("姓名"),
                             QStringLiteral("总分"), QStringLiteral("备注"), QStringLiteral("日期"),
                             QStringLiteral("其他")};
    for (int c = 0; c < titles.size(); ++c)
        cells.push_back({0, c, titles[c]});
    for (int r = 1; r <= 4; ++r) {
        cells.push_back({r, 0, QStringLiteral("=ROW()-1")});
        cells.push_back({r, 1, QStringLiteral("=\"2026\"&TEXT(ROW()-1,\"000000\")")});
        cells.push_back({r, 2, QStringLiteral("选手%1").arg(r)});
        cells.push_back({r, 3, QStringLiteral("=%1+%2").arg(r * 1.5).arg(r)});
        cells.push_back({r, 4, QStringLiteral("=IF(D%1>5,\"高分\",\"\")").arg(r + 1)});
        cells.push_back({r, 5, QStringLiteral("=DATE(2024,3,%1)").arg(r)});
    }
    cells.push_back({1, 6, QStringLiteral("=1/0")});
    cells.push_back({2, 6, QStringLiteral("=TRUE()")});
    cells.push_back({3, 6, QString()});  // an empty string in the string table
    cells.push_back({4, 6, QStringLiteral("=123456789012345678")});
    return cells;
}

// gnumeric's workbook: Sheet1 of formulas with a chart beside them, Sheet2
// with a 6,000-character text.
inline std::optional<QByteArray> gnumericFormulas()
{
    return gnumericWorkbook({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")},
                            {gnumericSheet(QStringLiteral("Sheet1"), formulaCells(), true, 5),
                             gnumericSheet(QStringLiteral("Sheet2"), {{0, 0, longText(6000)}}, false)});
}

// gnumeric's workbook of formulas whose texts run past one record: gnumeric
// cuts their STRING records every 8224 bytes, inside a character too.
inline std::optional<QByteArray> gnumericLongFormulaTexts()
{
    return gnumericWorkbook({QStringLiteral("Sheet1")},
                            {gnumericSheet(QStringLiteral("Sheet1"),
                                           {{0, 0, QStringLiteral("备注")},
                                            {1, 0, QStringLiteral("=REPT(\"中\",5000)")},
                                            {2, 0, QStringLiteral("=REPT(\"ab\",5000)")},
                                            {3, 0, QStringLiteral("=REPT(\"a\",8300)&\"中\"")},
                                            {4, 0, QStringLiteral("=REPT(\"文\",4111)&\"x\"")}},
                                           false)});
}

// A text with bold and coloured runs in gnumeric's XML: its characters and
// the value format that marks the runs (by UTF-8 byte offsets).
struct RichText {
    QString text;
    QString format;
};
inline RichText richText(const QStringList& plainAndMarked)  // plain, bold, plain, red, ...
{
    RichText r;
    QString runs;
    qsizetype at = 0;
    for (qsizetype i = 0; i < plainAndMarked.size(); ++i) {
        const QString& part = plainAndMarked[i];
        const qsizetype bytes = part.toUtf8().size();
        if (i % 2 == 1 && bytes > 0)
            runs += QStringLiteral("[%1:%2:%3]")
                        .arg(i % 4 == 1 ? QStringLiteral("bold=1") : QStringLiteral("color=ffx00x00"))
                        .arg(at)
                        .arg(at + bytes);
        r.text += part;
        at += bytes;
    }
    r.format = QStringLiteral("@") + runs;
    return r;
}

// A sheet of gnumeric's XML: titles in row 0, then rows of texts (a number
// in column 0), the column richColumn in rich text.
inline QString gnumericRichSheet(const QString& name, const QStringList& titles, const QList<QStringList>& rows,
                                 int richColumn)
{
    std::vector<XmlCell> cells;
    for (int c = 0; c < titles.size(); ++c)
        cells.push_back({0, c, titles[c]});
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].isEmpty())
                continue;
            if (c != richColumn) {
                cells.push_back({r + 1, c, rows[r][c], c != 0});
                continue;
            }
            // Every other run of the text is marked: cut it at its spaces.
            const RichText rich = richText(rows[r][c].split(QLatin1Char('|')));
            cells.push_back({r + 1, c, rich.text, true, rich.format});
        }
    return gnumericSheet(name, cells, false);
}

// The 备注 texts of the rich-text sheet gnumeric writes: Latin and Chinese,
// runs marked by "|" (plain|bold|plain|red|...).
inline QString richRemark(int row)
{
    return QStringLiteral("第%1组：|张%1|与 |Li %1| 同组，|加粗 bold|备注%2")
        .arg(row)
        .arg(QString(row % 7, QChar(0x957F)));
}

// gnumeric's workbook of `rows` records whose 备注 column is rich text.
inline std::optional<QByteArray> gnumericRichRemarks(int rows)
{
    QList<QStringList> data;
    for (int r = 1; r <= rows; ++r)
        data << QStringList{QString::number(r), QStringLiteral("2026%1").arg(r, 6, 10, QLatin1Char('0')),
                            QStringLiteral("选手%1").arg(r), richRemark(r)};
    return gnumericWorkbook({QStringLiteral("Sheet1")},
                            {gnumericRichSheet(QStringLiteral("Sheet1"),
                                               {QStringLiteral("序号"), QStringLiteral("参赛编号"), QStringLiteral("姓名"),
                                                QStringLiteral("备注")},
                                               data, 3)});
}

// The 备注 texts of richTextStream, row by row from row 1.
inline QStringList richTexts(bool longTexts)
{
    QStringList texts{QStringLiteral("红色的字 and bold 文字"), QStringLiteral("Plain text with two runs"),
                      QStringLiteral("无格式"), QString(), QStringLiteral("Latin stored two bytes wide")};
    if (longTexts) {
        QString latin;
        for (int i = 0; i < 9000; ++i)
            latin.append(QChar(char16_t(u'a' + i % 26)));
        texts << longText(5000) << latin << longText(5000, 0x5000) + QStringLiteral(" end") << QString(10000, QLatin1Char('r'))
              << longText(4200, 0x6000) << longText(4500, 0x7000);
    }
    return texts;
}

// Sheet1 of the entry form with rich-text cells (RSTRING) in its 备注
// column, row by row as richTexts gives them: one in a single record, one of
// Latin characters, one without runs, an empty one, Latin characters stored
// two bytes wide; with longTexts also a Chinese and a Latin text continued
// as the format says (the Latin one in CONTINUE records of 1000 bytes, its
// runs cut across them), a Chinese and a Latin one cut as gnumeric cuts them
// (the Chinese one inside a character), then a LABEL and a formula's text
// cut as gnumeric cuts them.
inline QByteArray richTextStream(bool longTexts)
{
    using namespace hand;
    biff::Book book = titledBook(formTitles(), {QStringLiteral("Sheet1"), QStringLiteral("Sheet2")});
    const QStringList texts = richTexts(longTexts);
    std::vector<Record> cells;
    auto add = [&cells](const std::vector<Record>& records) { cells.insert(cells.end(), records.begin(), records.end()); };
    for (int i = 0; i < texts.size(); ++i) {
        const unsigned row = unsigned(i + 1);
        cells.push_back(number(row, 0, row));
        cells.push_back(label(row, 2, QStringLiteral("选手%1").arg(row)));
        const QString& t = texts[i];
        switch (i) {
        case 0: add(rString(row, 4, t, 3)); break;
        case 1: add(rString(row, 4, t, 2)); break;
        case 2: add(rString(row, 4, t, 0)); break;
        case 3: add(rString(row, 4, t, 0)); break;
        case 4: add(rString(row, 4, t, 4, 8224, Cut::Format, true)); break;
        case 5: add(rString(row, 4, t, 4)); break;
        case 6: add(rString(row, 4, t, 300, 1000)); break;
        case 7: add(rString(row, 4, t, 3, 8224, Cut::Gnumeric)); break;
        case 8: add(rString(row, 4, t, 3, 8224, Cut::Gnumeric)); break;
        case 9: add(oneStringRecord(0x0204, cell(row, 4), t, {}, 8224, Cut::Gnumeric)); break;
        case 10:
            cells.push_back(formula(row, 4, specialResult(0), textToken(QStringLiteral("x"))));
            add(oneStringRecord(0x0207, {}, t, {}, 8224, Cut::Gnumeric));
            break;
        }
    }
    book.setExtent(0, quint32(texts.size() + 1), 6);
    biff::Book::insertBefore(book.sheets[0], kWindow2, cells);
    return book.stream();
}

// The cell records of Excel 2.1 to 4.0 that some writers put into BIFF8
// sheets, in row 1 of an entry form: an integer, a number, a boolean, a
// blank, formulas with a number and a text result (laid out as BIFF8 lays
// them); with label2 also an eight-bit LABEL of Excel 2.1 at row 2, column 3.
inline QByteArray oldCellRecordsStream(bool label2)
{
    using namespace hand;
    biff::Book book = titledBook(formTitles());
    auto old = [](unsigned type, unsigned row, unsigned column, const QByteArray& value) {
        QByteArray b;
        put16(b, row);
        put16(b, column);
        b.append(3, '\0');  // cell attributes
        return rec(type, b + value);
    };
    QByteArray integer, real, boolean;
    put16(integer, 1001);
    putDouble(real, 17.5);
    put8(boolean, 1);
    put8(boolean, 0);
    Record f3 = formula(1, 4, numberResult(3), numberToken(3));
    f3.type = 0x0206;
    Record f4 = formula(1, 5, specialResult(0), textToken(QStringLiteral("高")));
    f4.type = 0x0406;
    std::vector<Record> cells = {old(0x0002, 1, 0, integer), old(0x0003, 1, 1, real), old(0x0005, 1, 2, boolean),
                                 old(0x0001, 1, 3, {}),      f3,                       f4,
                                 stringRecord(QStringLiteral("高"))};
    if (label2) {
        QByteArray text;
        put8(text, 5);
        text += "Hello";
        cells.push_back(old(0x0004, 2, 3, text));
    }
    book.setExtent(0, 3, 6);
    biff::Book::insertBefore(book.sheets[0], kWindow2, cells);
    return book.stream();
}

// A workbook stream encrypted as encryption::encrypt does it.
inline QByteArray encryptedStream(const QByteArray& plain, encryption::Scheme scheme, int keyBits = 128,
                                  const QString& password = QStringLiteral("VelvetSweatshop"))
{
    encryption::Options o;
    o.scheme = scheme;
    o.keyBits = keyBits;
    o.password = password;
    return encryption::encrypt(plain, o);
}

// A file that another program wrote, kept under tests/exchange/files.
inline QString keptFilePath(const QString& name)
{
    return qEnvironmentVariable("TARVIX_SOURCE_DIR") + QStringLiteral("/tests/exchange/files/") + name;
}
inline QByteArray keptFile(const QString& name)
{
    QFile f(keptFilePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace fixtures
