/*
 * Prints plain text by collecting the pieces of a job, joining them with CR LF and painting them
 * line by line in one font, starting a new page when the text runs over. endPrintJob needs
 * startPrintJob first. While a PlainTextPrintCapture is installed, the joined text goes to it
 * instead of a printer, and writePlainTextPdf paints the same way into a PDF file.
 */
#include "ui/PlainTextPrinter.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

namespace ui {

namespace {
// Only the capture constructed last is active; destroying an older one leaves the newer one in
// place.
PlainTextPrintCapture* activePlainTextCapture = nullptr;
}  // namespace

PlainTextPrintCapture::PlainTextPrintCapture() { activePlainTextCapture = this; }

PlainTextPrintCapture::~PlainTextPrintCapture()
{
    if (activePlainTextCapture == this)
        activePlainTextCapture = nullptr;
}

bool PlainTextPrintCapture::record(const QString& text, const QFont& font, const QString& documentName)
{
    if (failing_)
        return false;
    // The text is kept before the PDF is written, so the first job gives note-1.pdf, and a failed
    // write still leaves the text recorded, with no file.
    texts_ << text;
    fonts_ << font;
    if (!folder_.isEmpty()) {
        const QString path = QDir(folder_).filePath(QStringLiteral("note-%1.pdf").arg(texts_.size()));
        if (!writePlainTextPdf(text, font, path, documentName))
            return false;
        pdfFiles_ << path;
    }
    return true;
}

void PlainTextPrinter::startPrintJob(const QString& documentName)
{
    documentName_ = documentName;
    texts_.clear();
    started_ = true;
}

bool PlainTextPrinter::endPrintJob()
{
    if (!started_)
        return false;
    started_ = false;
    const QString text = texts_.join(QStringLiteral("\r\n"));
    if (activePlainTextCapture)
        return activePlainTextCapture->record(text, font_, documentName_);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName_);
    return paintPlainText(printer, text, font_);
}

bool paintPlainText(QPrinter& printer, const QString& text, const QFont& font)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal lineHeight = metrics.lineSpacing();
    qreal y = metrics.ascent();
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        // A new page starts only when the line would run past the bottom and is not the first on
        // its page, so a page too short for even one line still prints it instead of paging
        // without end.
        if (y + metrics.descent() > page.height() && y > metrics.ascent()) {
            if (!printer.newPage())
                return false;
            y = metrics.ascent();
        }
        painter.drawText(QPointF(0, y), line);
        y += lineHeight;
    }
    return painter.end();
}

bool writePlainTextPdf(const QString& text, const QFont& font, const QString& path, const QString& documentName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("Tarvix"));
    printer.setDocName(documentName);
    return paintPlainText(printer, text, font);
}

}  // namespace ui
