#pragma once
#include "ui/PrintTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

// Test seam for printTable: while a capture is installed no preview opens.
// Each printed table is kept as it was laid out and, when a folder is given,
// also written there as a PDF file ("print-1.pdf", "print-2.pdf", ...).
class PrintCapture {
public:
    PrintCapture();
    ~PrintCapture();
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;

    void setPdfFolder(const QString& folder) { folder_ = folder; }

    QList<PrintDataSource> printed() const { return printed_; }
    QStringList documentNames() const { return names_; }
    QStringList pdfFiles() const { return pdfFiles_; }  // the files written, in order
    int failedPdfCount() const { return failed_; }

private:
    friend void printTable(const PrintDataSource&, QWidget*, const QString&);
    void record(const PrintDataSource& source, const QString& documentName);

    QString folder_;
    QList<PrintDataSource> printed_;
    QStringList names_;
    QStringList pdfFiles_;
    int failed_ = 0;
};

}  // namespace ui
