#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The OLE2 compound file that wraps the workbook stream of an .xls file.
namespace exchange::cfb {

// A compound file (version 3, 512-byte sectors) holding the one stream
// "Workbook". A stream under 4096 bytes goes into the mini stream, as the
// format requires. No summary streams: the file carries no author or company.
QByteArray buildWorkbookFile(const QByteArray& workbookStream);

// The workbook stream of a compound file: "Workbook", or else the "Book" of
// Excel 5.0 and 95, among the streams of its root. Every sector chain is
// checked for bounds and cycles. Nothing when the container is damaged;
// problem then says why (for the log).
struct WorkbookStream {
    QByteArray data;
    bool fromMiniStream = false;  // shorter than 4096 bytes: read from the mini stream
};
std::optional<WorkbookStream> readWorkbookStream(const QByteArray& file, QString* problem = nullptr);

// True when bytes start with the compound file signature.
bool hasSignature(const QByteArray& bytes);

}  // namespace exchange::cfb
