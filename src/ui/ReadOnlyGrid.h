#pragma once
#include <QTableView>

#include "ui/TextTableModel.h"

namespace ui {

// A grid that only shows rows, as many as a query returns, over one
// TextTableModel. It reads like a CellGrid with a title row: row 0 is the
// title row and data rows start at 1.
class ReadOnlyGrid : public QTableView {
    Q_OBJECT
public:
    explicit ReadOnlyGrid(QWidget* parent = nullptr);

    // Sets the column count, titles and widths at once; a width of 0 hides
    // the column. Leaves no data row.
    void setColumns(const QStringList& titles, const QList<int>& widths);
    // Replaces every data row.
    void setRows(TextRows rows);
    void clearRows();
    void setRowBackground(int row, const QColor& colour);

    // Row count including the title row.
    int gridRows() const { return model_->rowCount() + 1; }
    int gridColumns() const { return model_->columnCount(); }
    QString cellText(int row, int column) const;
    // The colour a data row was given; invalid when none.
    QColor cellBackground(int row, int column) const;
    // The data row of the current cell; -1 when none.
    int currentGridRow() const;

    TextTableModel* tableModel() const { return model_; }

private:
    TextTableModel* model_ = nullptr;
};

}  // namespace ui
