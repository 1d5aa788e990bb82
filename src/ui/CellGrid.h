#pragma once
#include <QColor>
#include <QDate>
#include <QTableWidget>

class QTableView;

namespace ui {

// The background of a cell the user may not change.
inline const QColor kLockedCellGrey(240, 240, 240);

// A cell grid. Rows are counted as the program thinks of them: with a fixed
// title row (the default) row 0 is the title row and data rows start at 1.
// Cells are text, check boxes, dates or numbers; any cell can be locked
// (not editable), coloured or merged with its neighbours.
class CellGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class CellKind { Text, CheckBox, Date, Number };

    explicit CellGrid(QWidget* parent = nullptr);

    // With a title row, row 0 is shown as the column titles and never scrolls.
    void setHasTitleRow(bool hasTitleRow);
    bool hasTitleRow() const { return hasTitleRow_; }

    // Row count including the title row; 1 leaves only the titles.
    void setGridRows(int rows);
    int gridRows() const;
    void setGridColumns(int columns);
    int gridColumns() const { return columnCount(); }
    // Clears every cell and span and keeps the title row's texts.
    void clearGrid();

    void setColumn(int column, const QString& title, int width, CellKind kind = CellKind::Text);
    void setColumnKind(int column, CellKind kind);
    CellKind columnKind(int column) const;
    // Columns before this one are locked in every data row.
    void setFixedColumns(int count) { fixedColumns_ = count; }
    // The first count columns stay in place when the grid scrolls sideways;
    // 0 lets every column scroll. Cells keep their texts, locks, colours and
    // signals whichever part of the grid shows them.
    void setFrozenColumns(int count);
    int frozenColumns() const { return frozenColumns_; }

    // Appends a data row (cells take their column's kind); returns its row.
    int appendRow();
    void insertGridRow(int row);
    void removeGridRow(int row);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);
    // Date cells show "2026年1月5日"; an empty date (invalid or year 100) shows empty.
    QDate cellDate(int row, int column) const;
    void setCellDate(int row, int column, const QDate& date);

    void setCellLocked(int row, int column, bool locked);
    bool isCellLocked(int row, int column) const;
    void setCellBackground(int row, int column, const QColor& color);
    QColor cellBackground(int row, int column) const;
    void setCellForeground(int row, int column, const QColor& color);
    QColor cellForeground(int row, int column) const;
    void setCellFont(int row, int column, const QFont& font);
    void setCellAlignment(int row, int column, Qt::Alignment alignment);
    void mergeCells(int row, int column, int rows, int columns);

    // The data row of the current cell; -1 when none.
    int currentGridRow() const;
    void setCurrentGridCell(int row, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void gridCellClicked(int row, int column);
    void gridCellDoubleClicked(int row, int column);
    void gridCheckToggled(int row, int column, bool checked);
    void gridCellEdited(int row, int column);

private:
    int toTableRow(int row) const { return hasTitleRow_ ? row - 1 : row; }
    int toGridRow(int tableRow) const { return hasTitleRow_ ? tableRow + 1 : tableRow; }
    QTableWidgetItem* cellItem(int row, int column) const;
    QTableWidgetItem* ensureItem(int row, int column);
    void prepareItem(QTableWidgetItem* item, int column) const;

    void syncFrozenView();
    void placeFrozenView();
    int frozenWidth() const;

    bool hasTitleRow_ = true;
    int fixedColumns_ = 0;
    int frozenColumns_ = 0;
    QTableView* frozenView_ = nullptr;  // drawn over the frozen columns
    bool updating_ = false;
    QList<CellKind> kinds_;
    QAbstractItemDelegate* dateDelegate_ = nullptr;  // shared by every date column
};

}  // namespace ui
