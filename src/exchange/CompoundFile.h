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

// The workbook stream ("Workbook", or "Book" of older files) of a compound
// file, found the way the .xls reading library finds it, with every sector
// chain that library will follow checked for bounds and cycles first. Nothing
// when the container is damaged; problem then says why (for the log).
struct WorkbookStream {
    QByteArray data;
    bool fromMiniStream = false;
};
std::optional<WorkbookStream> readWorkbookStream(const QByteArray& file, QString* problem = nullptr);

// True when bytes start with the compound file signature.
bool hasSignature(const QByteArray& bytes);

}  // namespace exchange::cfb
