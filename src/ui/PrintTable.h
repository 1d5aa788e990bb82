#pragma once
#include "ui/PageSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

// The printable table: every printed document is laid out as one table of
// cells on a print data source and then printed. A print routine runs, in
// this order:
//   beginPrintLayout();
//   PageSettings s = getPageSettings(source); s.setNumber(...); setPageSettings(source, s);
//   clearPrintData(source, 0, 0);
//   setPrintRows(source, rows); setPrintColumns(source, 1, columns); setPrintColumnWidth(...);
//   cell texts, merges, heights, fonts, sizes, bold, alignment and lines;
//   printTable(source, page);
//
// Rows and columns count from 1. A block is (first row, first column, number
// of rows, number of columns); a block that reaches past the last row or
// column ends there, and a block that starts before row or column 1, has no
// rows or columns or lies wholly outside the table is ignored. Widths,
// heights and font sizes are in 0.1 mm; a font size is the height of a line
// of the font (ascent plus descent). Cells without settings use the table's
// defaults below.
namespace ui {

// Alignment codes: the low two bits place the text across the cell (0 left,
// 1 centred, 2 right), 4 centres it vertically, 8 puts it at the bottom,
// neither at the top. The documents use these:
namespace print_align {
constexpr int Left = 4;       // left, vertically centred
constexpr int Centred = 5;    // centred both ways
constexpr int Right = 6;      // right, vertically centred
constexpr int TopRight = 2;   // right, at the top (the date line of a card)
constexpr int Largest = 15;
}  // namespace print_align

// Border masks, added together. Lines only add up: a later mask never removes
// a line an earlier one set (clearPrintData does).
namespace print_border {
constexpr int Left = 1;
constexpr int Top = 2;
constexpr int Right = 4;
constexpr int Bottom = 8;
constexpr int InnerVertical = 16;    // between the block's columns
constexpr int InnerHorizontal = 32;  // between the block's rows
constexpr int All = 63;              // every line of the block, outer and inner
}  // namespace print_border

struct PrintBlock {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;

    int lastRow() const { return row + rows - 1; }
    int lastColumn() const { return column + columns - 1; }
    bool contains(int r, int c) const
    {
        return r >= row && r <= lastRow() && c >= column && c <= lastColumn();
    }
    friend bool operator==(const PrintBlock&, const PrintBlock&) = default;
};

// The look of one cell with the table's defaults filled in.
struct PrintCellFormat {
    QString fontName;
    int fontSize = 0;
    bool bold = false;
    int alignment = 0;
};

// The data of one printable table: page settings, size, widths, heights, cell
// texts, merges and formats. Plain data: copyable, no widgets. It is changed
// only through the operations below.
class PrintDataSource {
public:
    static constexpr int kDefaultColumnWidth = 200;
    static constexpr int kDefaultRowHeight = 50;
    static constexpr int kDefaultFontSize = 40;
    static constexpr int kDefaultAlignment = print_align::Left;
    static QString defaultFontName() { return QStringLiteral("宋体"); }

    // Sizes past these are refused: no document comes near them, and a wrong
    // count must not eat the machine's memory.
    static constexpr int kMaxRows = 1'000'000;
    static constexpr int kMaxColumns = 256;
    static constexpr qint64 kMaxCells = 1'000'000;
    // Widths and heights are held to 0..kMaxLength, font sizes to 1..kMaxFontSize.
    static constexpr int kMaxLength = 100'000;
    static constexpr int kMaxFontSize = 2'000;

    const PageSettings& pageSettings() const { return settings_; }
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    // Outside the table: 0 for widths and heights, empty text.
    int columnWidth(int column) const;
    int rowHeight(int row) const;
    QString cellText(int row, int column) const;
    PrintCellFormat cellFormat(int row, int column) const;
    // The lines this cell asked for on its own sides (print_border Left, Top,
    // Right, Bottom). A line between two cells is drawn when either asks.
    int cellLines(int row, int column) const;
    std::optional<PrintBlock> mergedBlockAt(int row, int column) const;
    QList<PrintBlock> mergedBlocks() const;
    // The part of a block that lies in the table; nothing for a bad block.
    std::optional<PrintBlock> clip(const PrintBlock& block) const;

private:
    struct Cell {
        QString text;
        qint32 merge = -1;   // index into merges_
        qint16 fontName = 0; // 1-based index into fontNames_, 0 the default
        qint16 fontSize = 0; // 0 the default
        qint8 bold = -1;     // -1 the default
        qint8 alignment = -1;
        quint8 lines = 0;
    };

    const Cell* cellAt(int row, int column) const;
    Cell* cellAt(int row, int column);
    bool resize(int rows, int columns);
    void clearAll(int rows, int columns);
    void merge(const PrintBlock& block);
    void unmerge(int index);
    template <typename F>
    void forEachCell(const PrintBlock& block, F&& f);

    PageSettings settings_;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<Cell> cells_;  // row by row
    std::vector<int> widths_;
    std::vector<int> heights_;
    std::vector<PrintBlock> merges_;  // an unmerged block keeps its slot with 0 rows
    QStringList fontNames_;

    friend PageSettings getPageSettings(const PrintDataSource&);
    friend void setPageSettings(PrintDataSource&, const PageSettings&);
    friend void clearPrintData(PrintDataSource&, int, int);
    friend void setPrintRows(PrintDataSource&, int);
    friend void setPrintColumns(PrintDataSource&, int, int);
    friend void setPrintColumnWidth(PrintDataSource&, int, int, int);
    friend void setPrintRowHeight(PrintDataSource&, int, int, int);
    friend void setPrintCellText(PrintDataSource&, int, int, const QString&);
    friend void mergePrintCells(PrintDataSource&, int, int, int, int);
    friend void setPrintFontName(PrintDataSource&, int, int, int, int, const QString&);
    friend void setPrintFontSize(PrintDataSource&, int, int, int, int, int);
    friend void setPrintBold(PrintDataSource&, int, int, int, int, int);
    friend void setPrintAlignment(PrintDataSource&, int, int, int, int, int);
    friend void setPrintBorders(PrintDataSource&, int, int, int, int, int);
};

// The first call of every print routine: makes sure the font names the
// documents use ("黑体", "宋体") reach an installed CJK face.
void beginPrintLayout();

PageSettings getPageSettings(const PrintDataSource& source);
void setPageSettings(PrintDataSource& source, const PageSettings& settings);

// Empties the table (texts, merges, formats, lines, widths, heights) and
// gives it the size asked for; the documents ask for 0, 0. The page settings
// stay.
void clearPrintData(PrintDataSource& source, int rows, int columns);

// Sizes the table; what lies in both the old and the new size stays. A
// negative count, or a size past the limits above, is refused.
void setPrintRows(PrintDataSource& source, int rows);
// The first argument is always 1; any other value is refused.
void setPrintColumns(PrintDataSource& source, int firstColumn, int columns);

// Widths and heights in 0.1 mm for a run of columns or rows; a negative
// value is ignored, 0 hides the column or row.
void setPrintColumnWidth(PrintDataSource& source, int firstColumn, int columns, int width);
void setPrintRowHeight(PrintDataSource& source, int firstRow, int rows, int height);

// A carriage return and line feed inside the text start a new line.
void setPrintCellText(PrintDataSource& source, int row, int column, const QString& text);
// The block prints as one cell showing its first cell's text and format. A
// new merge replaces the merges it overlaps; a one-cell block merges nothing.
void mergePrintCells(PrintDataSource& source, int row, int column, int rows, int columns);

void setPrintFontName(PrintDataSource& source, int row, int column, int rows, int columns,
                      const QString& fontName);
// Size in 0.1 mm (the height of a line of the font); 0 or less is ignored.
void setPrintFontSize(PrintDataSource& source, int row, int column, int rows, int columns, int size);
// 1 bold, 0 regular.
void setPrintBold(PrintDataSource& source, int row, int column, int rows, int columns, int bold);
// An alignment code (print_align); a code outside 0..15 is ignored.
void setPrintAlignment(PrintDataSource& source, int row, int column, int rows, int columns, int code);
// A border mask (print_border); bits above 32 are ignored, a negative mask too.
void setPrintBorders(PrintDataSource& source, int row, int column, int rows, int columns, int mask);

int printRowCount(const PrintDataSource& source);
int printColumnCount(const PrintDataSource& source);

// Shows the laid-out table in a print preview, from which the user prints it
// on a printer or into a PDF file. Works on a copy: the source may be laid
// out afresh afterwards. When printing fails (no printer that accepts the
// job) the user is told. While a PrintCapture is installed nothing is shown.
void printTable(const PrintDataSource& source, QWidget* parent, const QString& documentName = {});

}  // namespace ui
