#pragma once
#include <QString>
#include <vector>

// An in-memory spreadsheet as the .xls writer lays it out: sheets of text and
// number cells with their styles, column widths and row heights. Templates are
// built as Workbooks and exports append rows to them.
namespace exchange {

// Palette colours (the default BIFF8 palette).
inline constexpr int kAutomaticColour = 0x7FFF;
inline constexpr int kRed = 0x0A;

struct FontStyle {
    QString name = QStringLiteral("宋体");
    int heightTwips = 240;  // 12 pt
    bool bold = false;
    bool italic = false;
    int colour = kAutomaticColour;
    bool operator==(const FontStyle&) const = default;
};

enum class HAlign { General, Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };

struct CellStyle {
    FontStyle font;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool textFormat = false;  // number format "@": what is typed stays text
    bool twoDecimals = false; // number format "0.00": amounts of money
    bool operator==(const CellStyle&) const = default;
};

struct Cell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    int style = 0;  // index into Workbook::styles
};

struct Row {
    std::vector<Cell> cells;
    int heightTwips = -1;  // -1: the sheet's default
};

struct Sheet {
    QString name;
    std::vector<Row> rows;
    std::vector<int> columnWidths;  // in 1/256 of a character; 0: the default
    std::vector<int> columnStyles;  // style of a whole column; 0: none
    int defaultRowHeightTwips = 285;
    int defaultColumnWidthChars = 8;

    // Index one past the last row that holds a cell (0 for an empty sheet).
    int usedRowCount() const;
    Cell& cell(int row, int column);
    const Cell* cellAt(int row, int column) const;
    void setText(int row, int column, const QString& text, int style = 0);
    void setNumber(int row, int column, double value, int style = 0);
    void setColumnWidth(int column, double characters);
    void setColumnStyle(int column, int style);
    void setRowHeight(int row, int twips);
};

struct Workbook {
    // Style 0 is the workbook's default: 宋体 12 pt, general alignment.
    std::vector<CellStyle> styles{CellStyle()};
    std::vector<Sheet> sheets;
    int selectedSheet = 0;

    // The index of style, added when it is new.
    int style(const CellStyle& style);
    Sheet* sheet(const QString& name);
};

// Limits of the .xls format (BIFF8).
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
// The longest cell text an export writes (the format allows 32767
// characters); a longer one is refused with TextTooLong.
inline constexpr int kMaxTextLength = 4000;

}  // namespace exchange
