/*
 * Runs poppler's pdftotext and pdfinfo on a PDF and turns what they print into page text, folded
 * lines, a page count, a page size and word boxes. Every tool call goes through run, which waits
 * up to a minute and gives back standard output, or an empty string and a warning when the tool
 * times out, crashes or exits non-zero. Because of this, each public function gives empty or zero
 * results on failure rather than an error. pageCount and pageSize both parse one "Name: value"
 * line that infoField picks out of pdfinfo's output.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace testpdf {

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash and a non-zero exit code all end up the same way: callers only ever see
    // an empty string.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString infoField(const QString& path, const QString& field)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    // MultilineOption lets ^ and $ match at each line of the output, so a line such as "Pages:
    // 3" gives "3". The field name goes into the pattern as it is.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

}  // namespace

QString layoutText(const QString& path, int page)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // A page of 0 or less leaves out -f and -l, and pdftotext then converts the whole document.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The "-" output file makes pdftotext write to standard output, which is where run reads it.
    args << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QStringList foldLines(const QString& text)
{
    QStringList lines;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (QString line : text.split(QLatin1Char('\n'))) {
        // A line such as "  A \t  B  " becomes "A B". Lines left empty by this are not added.
        line = line.replace(blanks, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList foldedLines(const QString& path, int page) { return foldLines(layoutText(path, page)); }

// When pdfinfo fails, the field is empty and toInt returns 0.
int pageCount(const QString& path) { return infoField(path, QStringLiteral("Pages")).toInt(); }

QSizeF pageSize(const QString& path)
{
    // "595.276 x 841.89 pts (A4)"
    const QStringList parts = infoField(path, QStringLiteral("Page size")).split(QLatin1Char(' '));
    if (parts.size() < 3)
        return {};
    // The "x" separator sits at index 1, so index 0 is the width and index 2 is the height.
    // Anything after them, such as a paper name, is ignored.
    return QSizeF(parts.at(0).toDouble(), parts.at(2).toDouble());
}

QList<Word> words(const QString& path)
{
    QList<Word> found;
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
    int page = 0;
    while (!xml.atEnd()) {
        // Only start tags matter here. For a word, readElementText then reads up to that word's
        // end tag.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // The counter starts at 0 and goes up at each page element, so words get 1-based page
            // numbers.
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            Word w;
            w.page = page;
            const double x0 = a.value(QStringLiteral("xMin")).toDouble();
            const double y0 = a.value(QStringLiteral("yMin")).toDouble();
            const double x1 = a.value(QStringLiteral("xMax")).toDouble();
            const double y1 = a.value(QStringLiteral("yMax")).toDouble();
            w.box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
            w.text = xml.readElementText();
            found << w;
        }
    }
    return found;
}

}  // namespace testpdf
