/*
 * Sends a laid-out table either to the active PrintCapture or to a print preview dialog. A capture
 * registers itself on construction and unregisters on destruction; while one is active, printTable
 * only records the table. Otherwise printTable builds a high-resolution printer with the table's
 * page layout and renders inside the dialog's paintRequested handler, then reports a failure once
 * the dialog closes.
 */
#include "ui/PrintCapture.h"
#include "ui/PrintRenderer.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ui {

namespace {
PrintCapture* activePrintCapture = nullptr;
}  // namespace

// A newer capture replaces any older one as the active capture.
PrintCapture::PrintCapture() { activePrintCapture = this; }

PrintCapture::~PrintCapture()
{
    // Destroying a capture that was already replaced leaves the newer one installed.
    if (activePrintCapture == this)
        activePrintCapture = nullptr;
}

void PrintCapture::record(const PrintDataSource& source, const QString& documentName)
{
    printed_ << source;
    names_ << documentName;
    if (folder_.isEmpty())
        return;
    // The number counts every recorded table, this one included, so the third table writes
    // print-3.pdf even if an earlier write failed.
    const QString path = QDir(folder_).filePath(QStringLiteral("print-%1.pdf").arg(printed_.size()));
    if (writePrintPdf(source, path, documentName))
        pdfFiles_ << path;
    else
        ++failed_;
}

void printTable(const PrintDataSource& source, QWidget* parent, const QString& documentName)
{
    if (activePrintCapture) {
        activePrintCapture->record(source, documentName);
        return;
    }

    // The handler below refers to this local copy, which lives until exec returns.
    const PrintDataSource copy = source;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    const QPageLayout layout = printPageLayout(copy.pageSettings());
    if (!printer.setPageLayout(layout)) {
        // A printer whose hardware margins are wider keeps its own.
        printer.setPageSize(layout.pageSize());
        printer.setPageOrientation(layout.orientation());
    }

    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(documentName.isEmpty() ? QStringLiteral("打印预览")
                                                  : QStringLiteral("打印预览 - %1").arg(documentName));
    // Any failing paint request sets this, and the message is shown once after the dialog closes.
    bool failed = false;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&copy, &failed](QPrinter* target) {
                         if (!renderPrintTable(copy, *target))
                             failed = true;
                     });
    preview.exec();
    if (failed)
        showMessage(parent, QStringLiteral("打印失败！请检查打印机是否可用。"));
}

}  // namespace ui
