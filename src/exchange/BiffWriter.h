#pragma once
#include <QByteArray>

#include "exchange/Workbook.h"

// Writes a Workbook as an Excel 97-2003 workbook (BIFF8 records in an OLE2
// compound file): fonts, cell formats, the shared string table (continued in
// CONTINUE records past one record), and per sheet its column widths, row
// heights and text and number cells. No document properties are written.
namespace exchange {

// Largest record body of BIFF8.
inline constexpr int kMaxRecordData = 8224;

// The BIFF8 record stream ("Workbook") alone.
QByteArray buildWorkbookStream(const Workbook& workbook);
// The complete .xls file.
QByteArray buildXlsFile(const Workbook& workbook);

}  // namespace exchange
