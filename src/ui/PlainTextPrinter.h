#pragma once
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

// A plain text printer: a job on the default printer, no print dialog; the
// text is printed in one font from the top of the first page, line by line
// (CR LF or LF), a long text going on to further pages.
namespace ui {

class PlainTextPrinter {
public:
    // Begins a job; the text is sent by endPrintJob().
    void startPrintJob(const QString& documentName = {});
    void setPrinterFont(const QFont& font) { font_ = font; }
    void printText(const QString& text) { texts_ << text; }
    // Prints what was given. False when the printer cannot print (none
    // installed, or it refused the job).
    bool endPrintJob();

private:
    QString documentName_;
    QFont font_;
    QStringList texts_;
    bool started_ = false;
};

// Paints the text on printer in font; false when the printer cannot be
// painted on.
bool paintPlainText(QPrinter& printer, const QString& text, const QFont& font);
// Writes the text as a PDF file, as the printer would print it.
bool writePlainTextPdf(const QString& text, const QFont& font, const QString& path, const QString& documentName = {});

// Test seam: while a capture is installed no printer is used. Each printed
// text is kept with its font and, when a folder is given, written there as a
// PDF file ("note-1.pdf", ...). With setFailing(true) every job fails as on a
// machine without a printer.
class PlainTextPrintCapture {
public:
    PlainTextPrintCapture();
    ~PlainTextPrintCapture();
    PlainTextPrintCapture(const PlainTextPrintCapture&) = delete;
    PlainTextPrintCapture& operator=(const PlainTextPrintCapture&) = delete;

    void setPdfFolder(const QString& folder) { folder_ = folder; }
    void setFailing(bool failing) { failing_ = failing; }

    QStringList texts() const { return texts_; }
    QList<QFont> fonts() const { return fonts_; }
    QStringList pdfFiles() const { return pdfFiles_; }

private:
    friend class PlainTextPrinter;
    bool record(const QString& text, const QFont& font, const QString& documentName);

    QString folder_;
    bool failing_ = false;
    QStringList texts_;
    QList<QFont> fonts_;
    QStringList pdfFiles_;
};

}  // namespace ui
