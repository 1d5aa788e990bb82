#pragma once
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads printed PDF files back with poppler's command line tools
// (pdftotext, pdfinfo), which ./test installs.
namespace testpdf {

// The text of one page (1-based) or of all pages (0) as `pdftotext -layout`
// gives it; empty when the tool fails.
QString layoutText(const QString& path, int page = 0);

// The same text with each line's runs of blanks folded to one blank and
// blank lines dropped: the words and their order, without the exact spacing
// that depends on font metrics.
QStringList foldedLines(const QString& path, int page = 0);
QStringList foldLines(const QString& text);

// Page count and the size of the first page in points; 0 / empty on failure.
int pageCount(const QString& path);
QSizeF pageSize(const QString& path);

// Every word with its box in points (pdftotext -bbox), page by page.
struct Word {
    int page = 0;
    QString text;
    QRectF box;
};
QList<Word> words(const QString& path);

}  // namespace testpdf
