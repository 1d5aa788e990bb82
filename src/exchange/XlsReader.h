#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Reading .xls files the user picks. The file is untrusted: it is size-checked,
// its container and record stream are checked (CompoundFile, BiffCheck), and
// only the checked bytes reach the reading library (FreeXL), from a private
// copy, so the file cannot change in between.
namespace exchange {

// Files larger than this are not imported.
inline constexpr qint64 kMaxImportFileBytes = 50LL * 1024 * 1024;

// One cell as an import sees it: always with a text form.
struct CellValue {
    enum class Kind {
        Empty,
        Text,     // also a date cell, as YYYY-MM-DD [HH:MM:SS]
        Number,   // text is its decimal form: 1001 gives "1001", 12.5 gives "12.5"
        Invalid,  // a number too large to be exact (more than 15 digits); text is empty
    };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
};

enum class ReadError {
    None,
    FileMissing,   // cannot be opened for reading
    FileTooLarge,  // larger than kMaxImportFileBytes
    NotWorkbook,   // not an Excel 97-2003 workbook at all
    Damaged,       // a workbook, but damaged
    OldFormat,     // Excel 5/95 or older
    Encrypted,     // password protected
    TooManyCells,  // declares more cells than an import takes
    NoSuchSheet,
};

struct SheetTable {
    QString name;
    std::vector<std::vector<CellValue>> rows;  // row 0 holds the titles; a row ends at its last filled cell
};

// The decimal text of a cell number, rounded to the 15 significant digits
// Excel keeps; nothing when the number cannot be exact (15 digits or more
// before the point, or not finite).
std::optional<QString> numberText(double value);

class XlsFile {
public:
    ~XlsFile();
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    // Nothing, and the reason in error, when the file cannot be read.
    static std::unique_ptr<XlsFile> open(const QString& path, ReadError* error);

    QStringList sheetNames() const { return sheetNames_; }
    // The sheet of that name (compared as Excel does, ignoring case).
    std::optional<SheetTable> readSheet(const QString& name, ReadError* error);

private:
    XlsFile() = default;
    const void* handle_ = nullptr;
    QStringList sheetNames_;
};

}  // namespace exchange
