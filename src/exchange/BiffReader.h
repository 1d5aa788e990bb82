#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

#include "exchange/CellTexts.h"
#include "exchange/XlsReader.h"

// Reading a BIFF8 workbook stream (Excel 97-2003): the workbook globals once,
// then the cells of one worksheet when it is asked for. Formula cells give
// the result Excel saved with them; charts, drawings and other substreams
// inside a sheet are passed over. Every cell record of the format is read,
// or refused naming its cell; none is passed over.
namespace exchange::biff8 {

// Cell limit of one import: a worksheet may span this many cells (rows times
// columns, as declared or as its cells reach).
inline constexpr qint64 kMaxCellsPerSheet = 4 * 1024 * 1024;

struct Globals {
    struct Sheet {
        QString name;
        quint32 offset = 0;  // of its BOF record in the stream
    };
    std::vector<Sheet> sheets;        // worksheets, in the order of the workbook
    std::vector<QString> strings;     // the shared string table
    std::vector<NumberShape> shapes;  // of each cell format (XF)
    bool epoch1904 = false;
};

// The globals at the start of stream. None, OldFormat, Encrypted or Damaged.
// A FILEPASS record is passed over in a stream already decrypted.
ReadError readGlobals(const QByteArray& stream, Globals* globals, bool decrypted = false);

// The cells of the worksheet whose substream starts at offset. None, Damaged,
// TooManyCells or UnreadableCell (a cell of a kind that is not read; then
// unreadable says which).
ReadError readSheet(const QByteArray& stream, const Globals& globals, quint32 offset, SheetTable* table,
                    CellPosition* unreadable = nullptr);

}  // namespace exchange::biff8
