#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/CellTexts.h"

// Reading .xls files the user picks. The file is untrusted: it is
// size-checked, read into memory once (so it cannot change in between), and
// its compound-file container and records are read with every length and
// count checked (CompoundFile, BiffReader). A workbook encrypted under the
// format's default password is decrypted first (BiffDecryption).
namespace exchange {

// Files larger than this are not imported.
inline constexpr qint64 kMaxImportFileBytes = 50LL * 1024 * 1024;

// One cell as an import sees it: always with a text form.
struct CellValue {
    enum class Kind {
        Empty,
        Text,     // also a date cell, as YYYY-MM-DD [HH:MM:SS], and a boolean as TRUE or FALSE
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
    OldFormat,     // Excel 5.0/95 or older
    Encrypted,     // password protected
    TooManyCells,  // a sheet spans more cells than an import takes
    UnreadableCell,  // a cell of a kind that is not read (XlsFile::unreadableCell says which)
    NoSuchSheet,
};

// A cell's place on its sheet, both counted from 0.
struct CellPosition {
    unsigned row = 0;
    unsigned column = 0;
};

struct SheetTable {
    QString name;
    std::vector<std::vector<CellValue>> rows;  // row 0 holds the titles; a row ends at its last filled cell
};

namespace biff8 {
struct Globals;
}

class XlsFile {
public:
    ~XlsFile();
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    // Nothing, and the reason in error, when the file cannot be read.
    static std::unique_ptr<XlsFile> open(const QString& path, ReadError* error);
    // The same for the bytes of a file.
    static std::unique_ptr<XlsFile> fromBytes(const QByteArray& bytes, ReadError* error);

    // The worksheets (not chart or macro sheets).
    QStringList sheetNames() const { return sheetNames_; }
    // The sheet of that name (compared as Excel does, ignoring case).
    std::optional<SheetTable> readSheet(const QString& name, ReadError* error);
    // The cell that made the last readSheet fail with UnreadableCell.
    CellPosition unreadableCell() const { return unreadableCell_; }

private:
    XlsFile();
    QByteArray stream_;
    std::unique_ptr<biff8::Globals> globals_;
    QStringList sheetNames_;
    CellPosition unreadableCell_;
};

}  // namespace exchange
