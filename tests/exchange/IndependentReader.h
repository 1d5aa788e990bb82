/*
 * Runs the external ssconvert program on an .xls file and reads back what it writes: CSV text for
 * the first sheet or for every sheet, or gnumeric's gzipped XML, which read() decompresses with
 * gzip and walks in one pass into Book, Sheet, Cell and Style values. runSsconvert is shared by
 * csvLines and read, while csvSheets starts its own process with per-sheet output names. The
 * functions that start a process give nullopt (or false) when it fails, takes over 60 seconds or
 * exits non-zero, and their temporary directories are removed with the outputs when they return.
 */
#pragma once
// Reads an .xls file with gnumeric's ssconvert, a reader that shares no code
// with ours: to CSV for the texts, and to gnumeric's XML for cell kinds,
// styles and column widths.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <optional>

namespace independent {

struct Cell {
    // Holds the ValueType attribute as read; a cell without one keeps 0 and counts as neither
    // number nor string.
    int valueType = 0;  // gnumeric: 40 number, 60 string
    QString text;
    bool isNumber() const { return valueType == 40; }
    bool isString() const { return valueType == 60; }
};

struct Style {
    // Bounds are inclusive on both ends, as styleAt compares them with >= and <=.
    int col0 = 0, row0 = 0, col1 = 0, row1 = 0;
    // These stay empty, and the font fields zero or false, when the region had no Style or Font
    // child.
    QString hAlign, vAlign, format, fore;
    QString font;
    double fontSize = 0;
    bool bold = false, italic = false;
};

struct Sheet {
    QString name;
    QMap<QPair<int, int>, Cell> cells;  // (row, column)
    QMap<int, double> columnWidthPts;   // explicitly sized columns
    QMap<int, double> rowHeightPts;     // explicitly sized rows
    double defaultRowPts = 0;
    QList<Style> styles;

    const Cell* cell(int row, int column) const
    {
        // The returned pointer points into the map, so it stays usable only while cells is left
        // unchanged.
        auto it = cells.constFind({row, column});
        return it == cells.cend() ? nullptr : &it.value();
    }
    // The style gnumeric gives a cell: the last region that holds it.
    Style styleAt(int row, int column) const
    {
        // The loop keeps overwriting found, so a later region wins over an earlier one; a cell in
        // no region gets a default-built Style.
        Style found;
        for (const Style& s : styles)
            if (row >= s.row0 && row <= s.row1 && column >= s.col0 && column <= s.col1)
                found = s;
        return found;
    }
};

struct Book {
    QList<Sheet> sheets;
    // Counts every start element inside meta, nested ones included, not just its direct children.
    int metadataItems = 0;  // children of office:meta (author, company...)
};

// With shown, cells are written as a spreadsheet shows them (number formats
// applied: 25 in a "0.00" cell gives 25.00); else their plain values.
inline bool runSsconvert(const QString& in, const QString& out, bool shown = false)
{
    QProcess p;
    QStringList arguments;
    if (shown)
        arguments << QStringLiteral("--export-type=Gnumeric_stf:stf_assistant") << QStringLiteral("-O")
                  << QStringLiteral("format=preserve");
    // The options go before the input and output paths.
    p.start(QStringLiteral("ssconvert"), arguments << in << out);
    if (!p.waitForFinished(60000))
        return false;
    // A zero exit code alone is not enough; the output file must also exist.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFile::exists(out);
}

// The first sheet as CSV lines.
inline std::optional<QStringList> csvLines(const QString& xlsPath, bool shown = false)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    if (!runSsconvert(xlsPath, out, shown))
        return std::nullopt;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Only trailing empty lines go, so a final newline adds no empty row while empty lines between
    // rows stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One CSV line as gnumeric writes it: fields in double quotes where needed,
// a doubled quote inside.
inline QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // A quote opens quoting anywhere in a field and commas inside quotes are kept; for example
    // a,"b""c", gives the three fields a, b"c and an empty one.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is pushed after the loop, so an empty line still yields one empty field.
    fields << field;
    return fields;
}

inline std::optional<QList<QStringList>> csvRows(const QString& xlsPath, bool shown = false)
{
    const std::optional<QStringList> lines = csvLines(xlsPath, shown);
    if (!lines)
        return std::nullopt;
    QList<QStringList> rows;
    for (const QString& l : *lines)
        rows << csvFields(l);
    return rows;
}

// Every sheet as CSV rows (chart sheets count as sheets).
inline std::optional<QList<QList<QStringList>>> csvSheets(const QString& xlsPath)
{
    QTemporaryDir dir;
    QProcess p;
    // The loop below reads sheet0.csv, sheet1.csv and so on, so it relies on the %n names counting
    // from 0.
    p.start(QStringLiteral("ssconvert"), {QStringLiteral("-S"), xlsPath, dir.filePath(QStringLiteral("sheet%n.csv"))});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    QList<QList<QStringList>> sheets;
    for (int n = 0;; ++n) {
        QFile f(dir.filePath(QStringLiteral("sheet%1.csv").arg(n)));
        // Reading stops at the first number with no file.
        if (!f.open(QIODevice::ReadOnly))
            break;
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QList<QStringList> rows;
        for (const QString& l : lines)
            rows << csvFields(l);
        sheets << rows;
    }
    return sheets;
}

inline std::optional<Book> read(const QString& xlsPath)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.gnumeric"));
    if (!runSsconvert(xlsPath, out))
        return std::nullopt;
    QProcess gunzip;
    // With -dc the decompressed XML goes to standard output, which is read whole once the process
    // has finished.
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), out});
    if (!gunzip.waitForFinished(60000) || gunzip.exitCode() != 0)
        return std::nullopt;
    QXmlStreamReader xml(gunzip.readAllStandardOutput());

    Book book;
    Sheet* sheet = nullptr;
    Style* style = nullptr;
    bool inMeta = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        // End elements are handled before the start-element filter below; clearing style here
        // makes Style and Font elements outside a StyleRegion be ignored.
        if (xml.isEndElement() && name == u"meta")
            inMeta = false;
        if (xml.isEndElement() && name == u"StyleRegion")
            style = nullptr;
        if (!xml.isStartElement())
            continue;
        // This test comes first, so every element inside meta is only counted, whatever its name.
        if (inMeta) {
            ++book.metadataItems;
        } else if (name == u"meta") {
            inMeta = true;
        } else if (name == u"Sheet") {
            book.sheets.append(Sheet());
            sheet = &book.sheets.last();
        } else if (!sheet) {
            continue;
        } else if (name == u"Name" && sheet->name.isEmpty()) {
            sheet->name = xml.readElementText();
        } else if (name == u"Cell") {
            Cell c;
            c.valueType = a.value(QLatin1String("ValueType")).toInt();
            const int row = a.value(QLatin1String("Row")).toInt();
            const int col = a.value(QLatin1String("Col")).toInt();
            // readElementText reads through the cell's end tag, so the loop never sees that end
            // element.
            c.text = xml.readElementText();
            sheet->cells.insert({row, col}, c);
        } else if (name == u"StyleRegion") {
            Style s;
            s.col0 = a.value(QLatin1String("startCol")).toInt();
            s.row0 = a.value(QLatin1String("startRow")).toInt();
            s.col1 = a.value(QLatin1String("endCol")).toInt();
            s.row1 = a.value(QLatin1String("endRow")).toInt();
            sheet->styles.append(s);
            style = &sheet->styles.last();
        } else if (name == u"Style" && style) {
            style->hAlign = a.value(QLatin1String("HAlign")).toString();
            style->vAlign = a.value(QLatin1String("VAlign")).toString();
            style->format = a.value(QLatin1String("Format")).toString();
            style->fore = a.value(QLatin1String("Fore")).toString();
        } else if (name == u"Font" && style) {
            style->fontSize = a.value(QLatin1String("Unit")).toDouble();
            style->bold = a.value(QLatin1String("Bold")) == u"1";
            style->italic = a.value(QLatin1String("Italic")) == u"1";
            style->font = xml.readElementText();
        } else if (name == u"ColInfo") {
            // Only columns with HardSize="1" are recorded; Count spreads one width over a run, so
            // No=2 Count=3 sets columns 2, 3 and 4.
            if (a.value(QLatin1String("HardSize")) == u"1") {
                const int first = a.value(QLatin1String("No")).toInt();
                const int count = a.hasAttribute(QLatin1String("Count")) ? a.value(QLatin1String("Count")).toInt() : 1;
                for (int i = 0; i < count; ++i)
                    sheet->columnWidthPts.insert(first + i, a.value(QLatin1String("Unit")).toDouble());
            }
        } else if (name == u"RowInfo") {
            if (a.value(QLatin1String("HardSize")) == u"1")
                sheet->rowHeightPts.insert(a.value(QLatin1String("No")).toInt(), a.value(QLatin1String("Unit")).toDouble());
        } else if (name == u"Rows") {
            sheet->defaultRowPts = a.value(QLatin1String("DefaultSizePts")).toDouble();
        }
    }
    // A parse error discards the whole book rather than returning what was read so far.
    if (xml.hasError())
        return std::nullopt;
    return book;
}

}  // namespace independent
