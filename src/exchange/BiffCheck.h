#pragma once
#include <QByteArray>
#include <QString>

// A check of a BIFF8 workbook stream before the reading library (FreeXL) is
// let at it. The library trusts lengths and counts found in the file; this
// walks every record it will interpret, in the same order and with the same
// state, and refuses a stream where it would read past a record, allocate
// without bound, or loop for long.
namespace exchange {

struct StreamCheck {
    enum class Result {
        Ok,
        Damaged,     // not a well-formed BIFF8 stream
        OldFormat,   // an older Excel format (BIFF5 and earlier)
        Encrypted,   // protected by a password
        TooLarge,    // more cells than an import may take
    };
    Result result = Result::Ok;
    QString detail;  // why, for the log
    bool ok() const { return result == Result::Ok; }
};

// fromMiniStream: the stream was taken from the compound file's mini stream,
// where the library refuses records of 8192 bytes and more.
StreamCheck checkWorkbookStream(const QByteArray& stream, bool fromMiniStream);

// Cell limits of one import: a worksheet may hold this many cells (rows times
// columns as declared), all sheets together twice as many.
inline constexpr qint64 kMaxCellsPerSheet = 4 * 1024 * 1024;

}  // namespace exchange
