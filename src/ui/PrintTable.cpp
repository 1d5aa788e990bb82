/*
 * Holds a printable table as a row-major grid of cells addressed from 1, with a width per column,
 * a height per row, a list of merged blocks and a pool of font names that cells refer to by
 * position plus one. Readers return defaults for any position outside the grid. Rectangular
 * operations first pass their block through clip and then visit each cell with forEachCell. A
 * cell's merge field indexes merges_; an unmerged entry stays in the list with zero size so other
 * indices keep pointing right, and mergedBlocks leaves such entries out. resize rebuilds the grid
 * and replays the merges that survive.
 */
#include "ui/PrintTable.h"

#include <algorithm>

namespace ui {

// ---- reading ------------------------------------------------------------

const PrintDataSource::Cell* PrintDataSource::cellAt(int row, int column) const
{
    // Out of range gives null, which each reader turns into its default.
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        return nullptr;
    // Example: row 2, column 3 of a 4-column table is index 1*4 + 2 = 6.
    return &cells_[size_t(row - 1) * size_t(columns_) + size_t(column - 1)];
}

PrintDataSource::Cell* PrintDataSource::cellAt(int row, int column)
{
    return const_cast<Cell*>(std::as_const(*this).cellAt(row, column));
}

int PrintDataSource::columnWidth(int column) const
{
    // A column outside the table counts as width 0.
    return column >= 1 && column <= columns_ ? widths_[size_t(column - 1)] : 0;
}

int PrintDataSource::rowHeight(int row) const
{
    return row >= 1 && row <= rows_ ? heights_[size_t(row - 1)] : 0;
}

QString PrintDataSource::cellText(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    return cell ? cell->text : QString();
}

PrintCellFormat PrintDataSource::cellFormat(int row, int column) const
{
    // Cell fields at 0 (font name, size) or below 0 (bold, alignment) keep these defaults.
    PrintCellFormat format;
    format.fontName = defaultFontName();
    format.fontSize = kDefaultFontSize;
    format.alignment = kDefaultAlignment;
    const Cell* cell = cellAt(row, column);
    if (!cell)
        return format;
    // Index k refers to fontNames_[k - 1].
    if (cell->fontName > 0)
        format.fontName = fontNames_.at(cell->fontName - 1);
    if (cell->fontSize > 0)
        format.fontSize = cell->fontSize;
    if (cell->bold >= 0)
        format.bold = cell->bold == 1;
    if (cell->alignment >= 0)
        format.alignment = cell->alignment;
    return format;
}

int PrintDataSource::cellLines(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    return cell ? cell->lines : 0;
}

std::optional<PrintBlock> PrintDataSource::mergedBlockAt(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    // A merge value below 0 means the cell belongs to no block.
    if (!cell || cell->merge < 0)
        return std::nullopt;
    // Every cell of a block returns the whole block, not only its first cell.
    return merges_[size_t(cell->merge)];
}

QList<PrintBlock> PrintDataSource::mergedBlocks() const
{
    QList<PrintBlock> blocks;
    // rows at 0 marks an entry left by unmerge.
    for (const PrintBlock& b : merges_)
        if (b.rows > 0)
            blocks << b;
    std::sort(blocks.begin(), blocks.end(), [](const PrintBlock& a, const PrintBlock& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return blocks;
}

std::optional<PrintBlock> PrintDataSource::clip(const PrintBlock& block) const
{
    // Blocks starting before the table or of no size give nothing.
    if (block.row < 1 || block.column < 1 || block.rows <= 0 || block.columns <= 0)
        return std::nullopt;
    if (block.row > rows_ || block.column > columns_)
        return std::nullopt;
    PrintBlock clipped = block;
    // Counted in 64 bits: a caller may ask for INT_MAX rows to mean "to the end".
    clipped.rows = int(std::min<qint64>(block.rows, qint64(rows_) - block.row + 1));
    clipped.columns = int(std::min<qint64>(block.columns, qint64(columns_) - block.column + 1));
    return clipped;
}

// ---- changing -----------------------------------------------------------

template <typename F>
void PrintDataSource::forEachCell(const PrintBlock& block, F&& f)
{
    // The block must already lie inside the table, since cellAt's result is dereferenced
    // unchecked.
    for (int r = block.row; r <= block.lastRow(); ++r)
        for (int c = block.column; c <= block.lastColumn(); ++c)
            f(*cellAt(r, c), r, c);
}

bool PrintDataSource::resize(int rows, int columns)
{
    // On any rejected size the table stays exactly as it was.
    if (rows < 0 || columns < 0 || rows > kMaxRows || columns > kMaxColumns
        || qint64(rows) * columns > kMaxCells)
        return false;
    // The same size keeps cells and merges untouched.
    if (rows == rows_ && columns == columns_)
        return true;

    std::vector<Cell> cells(size_t(rows) * size_t(columns));
    const int keepRows = std::min(rows, rows_);
    const int keepColumns = std::min(columns, columns_);
    for (int r = 1; r <= keepRows; ++r)
        for (int c = 1; c <= keepColumns; ++c) {
            Cell& to = cells[size_t(r - 1) * size_t(columns) + size_t(c - 1)];
            to = std::move(*cellAt(r, c));
            // Merge indices are rebuilt below, so the moved cells start unmerged.
            to.merge = -1;
        }
    cells_ = std::move(cells);
    // Added columns and rows get default lengths; removed ones lose theirs.
    widths_.resize(size_t(columns), kDefaultColumnWidth);
    heights_.resize(size_t(rows), kDefaultRowHeight);
    rows_ = rows;
    columns_ = columns;

    // Merges keep the part that still lies in the table; one that shrank to
    // a single cell (or to nothing) is gone.
    std::vector<PrintBlock> old = std::move(merges_);
    merges_.clear();
    for (const PrintBlock& b : old) {
        // Skips entries that unmerge emptied.
        if (b.rows <= 0)
            continue;
        // Example: a block over rows 3..6 in a table cut to 4 rows keeps rows 3..4. Replaying
        // through merge renumbers the surviving blocks from 0.
        if (std::optional<PrintBlock> kept = clip(b); kept && (kept->rows > 1 || kept->columns > 1))
            merge(*kept);
    }
    return true;
}

void PrintDataSource::clearAll(int rows, int columns)
{
    // The font pool is emptied too, so old cell font indices would not hold; resize below starts
    // from no cells at all.
    cells_.clear();
    widths_.clear();
    heights_.clear();
    merges_.clear();
    fontNames_.clear();
    rows_ = columns_ = 0;
    // Negative sizes count as 0; a size over the limits leaves an empty table.
    if (!resize(std::max(rows, 0), std::max(columns, 0)))
        resize(0, 0);
}

void PrintDataSource::unmerge(int index)
{
    // The entry stays with zero size so the indices of later blocks remain valid.
    PrintBlock& b = merges_[size_t(index)];
    forEachCell(b, [index](Cell& cell, int, int) {
        if (cell.merge == index)
            cell.merge = -1;
    });
    b.rows = b.columns = 0;
}

void PrintDataSource::merge(const PrintBlock& block)
{
    // Each distinct block that any cell of the new block belongs to, listed once.
    std::vector<int> overlapped;
    forEachCell(block, [&overlapped](Cell& cell, int, int) {
        if (cell.merge >= 0 && std::find(overlapped.begin(), overlapped.end(), cell.merge) == overlapped.end())
            overlapped.push_back(cell.merge);
    });
    // An overlapped block is dissolved whole: with rows 1..2 merged, merging rows 2..3 also frees
    // row 1.
    for (int index : overlapped)
        unmerge(index);
    // Entries are never reused, so merges_ grows with every merge until a resize compacts it.
    const int index = int(merges_.size());
    merges_.push_back(block);
    forEachCell(block, [index](Cell& cell, int, int) { cell.merge = index; });
}

// ---- the operations -----------------------------------------------------

PageSettings getPageSettings(const PrintDataSource& source) { return source.settings_; }

void setPageSettings(PrintDataSource& source, const PageSettings& settings) { source.settings_ = settings; }

void clearPrintData(PrintDataSource& source, int rows, int columns) { source.clearAll(rows, columns); }

// When resize rejects the size, the table is unchanged.
void setPrintRows(PrintDataSource& source, int rows) { source.resize(rows, source.columns_); }

void setPrintColumns(PrintDataSource& source, int firstColumn, int columns)
{
    // Only a call starting at column 1 acts, setting the column count to columns.
    if (firstColumn == 1)
        source.resize(source.rows_, columns);
}

void setPrintColumnWidth(PrintDataSource& source, int firstColumn, int columns, int width)
{
    // Widths belong to columns, not cells: a table without rows has them too.
    if (width < 0 || firstColumn < 1 || columns <= 0 || firstColumn > source.columns_)
        return;
    // Counted in 64 bits and held to the last column, so a large count cannot overflow.
    const int last = int(std::min<qint64>(qint64(firstColumn) + columns - 1, source.columns_));
    for (int c = firstColumn; c <= last; ++c)
        source.widths_[size_t(c - 1)] = std::min(width, PrintDataSource::kMaxLength);
}

void setPrintRowHeight(PrintDataSource& source, int firstRow, int rows, int height)
{
    if (height < 0 || firstRow < 1 || rows <= 0 || firstRow > source.rows_)
        return;
    const int last = int(std::min<qint64>(qint64(firstRow) + rows - 1, source.rows_));
    for (int r = firstRow; r <= last; ++r)
        source.heights_[size_t(r - 1)] = std::min(height, PrintDataSource::kMaxLength);
}

void setPrintCellText(PrintDataSource& source, int row, int column, const QString& text)
{
    // A position outside the table is ignored.
    if (PrintDataSource::Cell* cell = source.cellAt(row, column))
        cell->text = text;
}

void mergePrintCells(PrintDataSource& source, int row, int column, int rows, int columns)
{
    const std::optional<PrintBlock> block = source.clip({row, column, rows, columns});
    // A block that is a single cell after clipping is not merged.
    if (!block || (block->rows == 1 && block->columns == 1))
        return;
    source.merge(*block);
}

void setPrintFontName(PrintDataSource& source, int row, int column, int rows, int columns,
                      const QString& fontName)
{
    const std::optional<PrintBlock> block = source.clip({row, column, rows, columns});
    if (!block)
        return;
    qint16 index = 0;  // an empty name goes back to the default
    if (!fontName.trimmed().isEmpty()) {
        // A name already in the pool, matched exactly, reuses its entry.
        int at = int(source.fontNames_.indexOf(fontName));
        if (at < 0) {
            // Holding the pool under 30000 keeps position plus one within qint16; past that the
            // call changes nothing.
            if (source.fontNames_.size() >= 30000)
                return;
            source.fontNames_ << fontName;
            at = int(source.fontNames_.size()) - 1;
        }
        index = qint16(at + 1);
    }
    source.forEachCell(*block, [index](PrintDataSource::Cell& cell, int, int) { cell.fontName = index; });
}

void setPrintFontSize(PrintDataSource& source, int row, int column, int rows, int columns, int size)
{
    const std::optional<PrintBlock> block = source.clip({row, column, rows, columns});
    // Sizes of 0 or less are ignored; larger ones are capped at kMaxFontSize.
    if (!block || size <= 0)
        return;
    const auto value = qint16(std::min(size, PrintDataSource::kMaxFontSize));
    source.forEachCell(*block, [value](PrintDataSource::Cell& cell, int, int) { cell.fontSize = value; });
}

void setPrintBold(PrintDataSource& source, int row, int column, int rows, int columns, int bold)
{
    const std::optional<PrintBlock> block = source.clip({row, column, rows, columns});
    if (!block)
        return;
    // Any nonzero value means bold; once set, the cell no longer takes the default.
    const qint8 value = bold != 0 ? 1 : 0;
    source.forEachCell(*block, [value](PrintDataSource::Cell& cell, int, int) { cell.bold = value; });
}

void setPrintAlignment(PrintDataSource& source, int row, int column, int rows, int columns, int code)
{
    const std::optional<PrintBlock> block = source.clip({row, column, rows, columns});
    // Codes outside 0..print_align::Largest are ignored.
    if (!block || code < 0 || code > print_align::Largest)
        return;
    const auto value = qint8(code);
    source.forEachCell(*block, [value](PrintDataSource::Cell& cell, int, int) { cell.alignment = value; });
}

void setPrintBorders(PrintDataSource& source, int row, int column, int rows, int columns, int mask)
{
    using namespace print_border;
    const std::optional<PrintBlock> block = source.clip({row, column, rows, columns});
    if (!block || mask < 0)
        return;
    const PrintBlock b = *block;
    // Outer edges take the Left, Right, Top and Bottom bits, inner edges the Inner bits. Example:
    // a 2-column block with Left | InnerVertical gives column 1 Left and Right, and column 2 Left
    // only.
    source.forEachCell(b, [mask, &b](PrintDataSource::Cell& cell, int r, int c) {
        int lines = 0;
        if (c == b.column ? mask & Left : mask & InnerVertical)
            lines |= Left;
        if (c == b.lastColumn() ? mask & Right : mask & InnerVertical)
            lines |= Right;
        if (r == b.row ? mask & Top : mask & InnerHorizontal)
            lines |= Top;
        if (r == b.lastRow() ? mask & Bottom : mask & InnerHorizontal)
            lines |= Bottom;
        // Lines are only added, never removed, so mask 0 changes nothing.
        cell.lines |= quint8(lines);
    });
}

int printRowCount(const PrintDataSource& source) { return source.rowCount(); }

int printColumnCount(const PrintDataSource& source) { return source.columnCount(); }

}  // namespace ui
