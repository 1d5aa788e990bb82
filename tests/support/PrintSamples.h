#pragma once
#include "ui/PrintTable.h"

#include <QRectF>
#include <QStringList>

// Small documents laid out through the printable-table operations, and the
// expected texts kept beside the tests.
namespace testprint {

// Writes the members every document writes: [0] 2, [1], the four margins,
// [17] and [18] -2.
void setDocumentSettings(ui::PrintDataSource& s, int landscape, int rowsPerPage, int margin = 100);

// A small entry form across the page: a title over all columns, a date and
// page line, a bordered block of labels and athletes, and a legend of
// several lines. Its text is print_golden/entry_form.txt.
ui::PrintDataSource sampleForm();

// Row r holds "第r行" in column 1; every row is the same height; all lines.
ui::PrintDataSource numberedRows(int rows, int height, int rowsPerPage);

// The folded lines of tests/ui/print_golden/<name>.
QStringList goldenLines(const QString& name);

// Where writePrintPdf puts a block of the first printed page: its box in
// PDF points from the page's top left corner, as pdftotext -bbox gives words.
QRectF blockBoxOnFirstPage(const ui::PrintDataSource& s, const ui::PrintBlock& block);

// The words of the first page of a PDF whose middle lies in box, in reading
// order (line by line, left to right) and joined without blanks; inside is
// false when a part of one of them reaches out of the box.
struct TextInBox {
    QString text;
    bool inside = true;
};
TextInBox textInBox(const QString& pdf, const QRectF& box);

}  // namespace testprint
