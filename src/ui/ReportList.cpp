/*
 * Implements ReportList as a flat QTreeWidget whose rows are its top-level items, addressed by
 * index. Selection, double-click and header-click signals are turned into row or column indexes.
 * Check marks live in column 0. Accessors given a row that does not exist return empty text, an
 * empty list or false, and setters ignore it.
 */
#include "ui/ReportList.h"

#include <QHeaderView>
#include <QScrollBar>

namespace ui {

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportList::columnTitleClicked);
    // Fires on every selection change, with -1 once nothing is selected.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { emit rowSelected(selectedRow()); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { emit rowDoubleClicked(indexOfTopLevelItem(item)); });
}

void ReportList::setColumns(const QList<Column>& columns)
{
    // Removes every row as well, so columns are set before rows are added.
    clear();
    setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const auto& c : columns)
        titles << c.title;
    setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i) {
        setColumnWidth(i, columns.at(i).width);
        setColumnHidden(i, columns.at(i).width == 0);
    }
}

void ReportList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The base scroll may move sideways to show the item; restoring the saved value keeps only the
    // vertical move.
    const int sideways = horizontalScrollBar()->value();
    QTreeWidget::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

int ReportList::addRow(const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(this, texts);
    // Read when the row is added: rows added before setCheckable(true) get no check box.
    if (checkable_)
        item->setCheckState(0, Qt::Unchecked);
    return indexOfTopLevelItem(item);
}

QString ReportList::text(int row, int column) const
{
    // topLevelItem gives nullptr for an index outside 0..rowCount()-1.
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void ReportList::setText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

QStringList ReportList::rowTexts(int row) const
{
    QStringList out;
    // One text per column, hidden columns included.
    if (const QTreeWidgetItem* item = topLevelItem(row))
        for (int c = 0; c < columnCount(); ++c)
            out << item->text(c);
    return out;
}

int ReportList::selectedRow() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
}

void ReportList::selectRow(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        setCurrentItem(item);
        item->setSelected(true);
    } else {
        // An index with no row, such as -1, clears the selection, which emits rowSelected(-1) if a
        // row was selected.
        clearSelection();
    }
}

bool ReportList::isChecked(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void ReportList::setChecked(int row, bool checked)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace ui
