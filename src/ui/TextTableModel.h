#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace ui {

// Rows of text cells kept in one buffer: a grid of a hundred thousand rows
// costs its characters and one offset a cell, not an object a cell.
class TextRows {
public:
    explicit TextRows(int columns = 0) : columns_(columns > 0 ? columns : 0) {}

    int columnCount() const { return columns_; }
    int rowCount() const { return columns_ == 0 ? 0 : static_cast<int>(ends_.size() / static_cast<size_t>(columns_)); }
    // Room for rows of about charsPerRow characters each.
    void reserve(int rows, int charsPerRow);
    // Cells go in row by row: after columnCount() cells the next row begins.
    void appendCell(QStringView text);
    QStringView cell(int row, int column) const;

private:
    int columns_ = 0;
    QString text_;
    std::vector<quint32> ends_;  // where each cell's text ends in text_
};

// The one model of the read-only grids that may hold very many rows: the
// titles, the rows of text and, for a few rows, a background colour. Rows
// are replaced as a whole.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTitles(const QStringList& titles);
    QStringList titles() const { return titles_; }
    void setRows(TextRows rows);
    void clearRows();
    void setRowBackground(int row, const QColor& colour);

    QString text(int row, int column) const;
    QColor rowBackground(int row) const { return backgrounds_.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList titles_;
    TextRows rows_;
    QHash<int, QColor> backgrounds_;
};

}  // namespace ui
