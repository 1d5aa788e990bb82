/*
 * Holds a workbook's cells, column widths and row heights in memory. Writing a cell, width, column
 * style or row height grows the rows and columns to reach it. cellAt only reads, and gives null
 * outside what exists. Workbook::style stores each distinct style once, and sheets are found by
 * name without regard to case.
 */
#include "exchange/Workbook.h"

#include <cmath>

namespace exchange {

int Sheet::usedRowCount() const
{
    // Scans from the last row back, so rows that setRowHeight created, or that hold only Empty
    // cells, do not count: with rows sized to 5 and text only in row 1, the result is 2.
    for (int r = static_cast<int>(rows.size()) - 1; r >= 0; --r) {
        for (const Cell& c : rows[r].cells)
            if (c.kind != Cell::Kind::Empty)
                return r + 1;
    }
    return 0;
}

Cell& Sheet::cell(int row, int column)
{
    // Grows the row and its cells to reach the position, so any write may lengthen a sheet and a
    // reference taken earlier may stop being valid.
    if (row >= static_cast<int>(rows.size()))
        rows.resize(row + 1);
    std::vector<Cell>& cells = rows[row].cells;
    if (column >= static_cast<int>(cells.size()))
        cells.resize(column + 1);
    return cells[column];
}

const Cell* Sheet::cellAt(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    const std::vector<Cell>& cells = rows[row].cells;
    if (column < 0 || column >= static_cast<int>(cells.size()))
        return nullptr;
    return &cells[column];
}

void Sheet::setText(int row, int column, const QString& text, int style)
{
    Cell& c = cell(row, column);
    // Empty text is stored as an Empty cell, which usedRowCount ignores, but the style is kept.
    c.kind = text.isEmpty() ? Cell::Kind::Empty : Cell::Kind::Text;
    c.text = text;
    c.style = style;
}

void Sheet::setNumber(int row, int column, double value, int style)
{
    Cell& c = cell(row, column);
    c.kind = Cell::Kind::Number;
    c.number = value;
    c.style = style;
}

void Sheet::setColumnWidth(int column, double characters)
{
    if (column >= static_cast<int>(columnWidths.size()))
        columnWidths.resize(column + 1, 0);
    // Stored in 1/256 of a character and rounded: 12.5 characters gives 3200.
    columnWidths[column] = static_cast<int>(std::lround(characters * 256));
}

void Sheet::setColumnStyle(int column, int style)
{
    if (column >= static_cast<int>(columnStyles.size()))
        columnStyles.resize(column + 1, 0);
    columnStyles[column] = style;
}

void Sheet::setRowHeight(int row, int twips)
{
    if (row >= static_cast<int>(rows.size()))
        rows.resize(row + 1);
    rows[row].heightTwips = twips;
}

int Workbook::style(const CellStyle& s)
{
    // A linear search using the defaulted equality, so an equal style gets the index it already
    // has and style 0 stays the default.
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i] == s)
            return static_cast<int>(i);
    styles.push_back(s);
    return static_cast<int>(styles.size()) - 1;
}

Sheet* Workbook::sheet(const QString& name)
{
    // The first sheet whose name matches without regard to case.
    for (Sheet& s : sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

}  // namespace exchange
