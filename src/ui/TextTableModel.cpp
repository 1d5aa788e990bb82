/*
 * Keeps a table's text cells in one flat string with one end offset per cell, and serves them to
 * Qt views as a read-only model. TextRows is filled cell by cell, row by row. The model owns one
 * TextRows, the column titles and the row background colours, keyed by row number. setTitles
 * resets the whole model, since the column count changes. setRows swaps in new rows through remove
 * and insert notifications and drops every background.
 */
#include "ui/TextTableModel.h"

#include <algorithm>
#include <limits>

namespace ui {

void TextRows::reserve(int rows, int charsPerRow)
{
    if (rows <= 0)
        return;
    ends_.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns_));
    // charsPerRow below zero counts as 0; the product is taken in 64 bits so it cannot overflow.
    const qint64 chars = static_cast<qint64>(rows) * std::max(0, charsPerRow);
    // Text room is reserved only below about int max / 2, e.g. 100000 rows of 20000 characters
    // (2e9) reserve offsets but no text.
    if (chars < std::numeric_limits<int>::max() / 2)
        text_.reserve(static_cast<qsizetype>(chars));
}

void TextRows::appendCell(QStringView text)
{
    // With no columns nothing is stored, so rowCount() stays 0.
    if (columns_ == 0)
        return;
    text_.append(text);
    ends_.push_back(static_cast<quint32>(text_.size()));
}

QStringView TextRows::cell(int row, int column) const
{
    if (row < 0 || column < 0 || column >= columns_)
        return {};
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    if (i >= ends_.size())
        return {};
    // Example: cells "ab" then "c" give ends_ {2, 3}, so cell 1 begins at 2 and is 1 character
    // long.
    const quint32 begin = i == 0 ? 0 : ends_[i - 1];
    return QStringView(text_).mid(begin, ends_[i] - begin);
}

void TextTableModel::setTitles(const QStringList& titles)
{
    beginResetModel();
    titles_ = titles;
    rows_ = TextRows(static_cast<int>(titles.size()));
    backgrounds_.clear();
    endResetModel();
}

// Rows go and come as rows, not as a reset, so that the views keep their
// column widths and hidden columns.
void TextTableModel::setRows(TextRows rows)
{
    if (const int old = rowCount(); old > 0) {
        beginRemoveRows(QModelIndex(), 0, old - 1);
        // Emptied inside the removal, so rowCount() already reads 0 when endRemoveRows() runs.
        rows_ = TextRows(static_cast<int>(titles_.size()));
        backgrounds_.clear();
        endRemoveRows();
    }
    // Rows whose column count does not match the titles are replaced by empty ones, so nothing is
    // inserted.
    if (rows.columnCount() != titles_.size())
        rows = TextRows(static_cast<int>(titles_.size()));
    if (const int added = rows.rowCount(); added > 0) {
        beginInsertRows(QModelIndex(), 0, added - 1);
        rows_ = std::move(rows);
        endInsertRows();
    }
}

void TextTableModel::clearRows() { setRows(TextRows(static_cast<int>(titles_.size()))); }

void TextTableModel::setRowBackground(int row, const QColor& colour)
{
    if (row < 0 || row >= rowCount())
        return;
    backgrounds_.insert(row, colour);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

QString TextTableModel::text(int row, int column) const { return rows_.cell(row, column).toString(); }

int TextTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.rowCount(); }

int TextTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::BackgroundRole) {
        const auto found = backgrounds_.constFind(index.row());
        // A row with no stored colour gives an empty variant, which leaves the view's own
        // background.
        return found == backgrounds_.cend() ? QVariant() : QVariant(*found);
    }
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace ui
