/*
 * Wraps QTableWidget so callers address cells by grid row, converted through toTableRow and
 * toGridRow. When hasTitleRow_ is set, grid row 0 is the header. Each cell gets an item up front,
 * and prepareItem sets its flags from its column kind and lock state. Code-driven changes set
 * updating_, which silences the itemChanged relay, so gridCheckToggled and gridCellEdited report
 * only user edits. An optional second view over the same model shows the leftmost columns over the
 * grid's left edge.
 */
#include "ui/CellGrid.h"

#include "db/DateText.h"
#include "ui/OptionalDateEdit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace ui {

namespace {
// A per-cell lock kept on the item itself. prepareItem combines it with fixedColumns_.
constexpr int kLockedRole = Qt::UserRole + 1;

// Edits date cells with a date box that may stay empty.
class DateCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new OptionalDateEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Date cells hold text. The editor converts it with parseDateText on the way in and
        // dateText on the way out. The cast relies on createEditor making every editor an
        // OptionalDateEdit.
        static_cast<OptionalDateEdit*>(editor)->setOptionalDate(db::parseDateText(index.data().toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, db::dateText(static_cast<OptionalDateEdit*>(editor)->optionalDate()));
    }
};
}  // namespace

CellGrid::CellGrid(QWidget* parent) : QTableWidget(parent)
{
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Table rows from QTableWidget signals are turned into grid rows before being re-emitted.
    connect(this, &QTableWidget::cellClicked, this,
            [this](int r, int c) { emit gridCellClicked(toGridRow(r), c); });
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { emit gridCellDoubleClicked(toGridRow(r), c); });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (updating_)
            return;
        const int row = toGridRow(item->row());
        // A check-box cell emits both gridCheckToggled and gridCellEdited. Other cells emit only
        // gridCellEdited.
        if (item->flags() & Qt::ItemIsUserCheckable)
            emit gridCheckToggled(row, item->column(), item->checkState() == Qt::Checked);
        emit gridCellEdited(row, item->column());
    });
}

void CellGrid::setHasTitleRow(bool hasTitleRow)
{
    hasTitleRow_ = hasTitleRow;
    horizontalHeader()->setVisible(hasTitleRow);
    // The title row changes what the frozen header shows, so the frozen view is re-synced.
    syncFrozenView();
}

// The frozen columns are a second view over the same model and selection,
// laid over the left edge of the grid; it shows only those columns and
// follows the grid's vertical scrolling, widths and heights.
void CellGrid::setFrozenColumns(int count)
{
    // A negative count acts as 0. The view is made once and kept; a count of 0 only hides it.
    frozenColumns_ = std::max(0, count);
    if (frozenColumns_ > 0 && !frozenView_) {
        frozenView_ = new QTableView(this);
        frozenView_->setObjectName(objectName() + QStringLiteral("_frozen"));
        // Sharing the model and selection model means edits and the current selection show in both
        // views at once.
        frozenView_->setModel(model());
        frozenView_->setSelectionModel(selectionModel());
        frozenView_->setSelectionMode(selectionMode());
        frozenView_->setSelectionBehavior(selectionBehavior());
        frozenView_->setEditTriggers(editTriggers());
        // NoFocus keeps keyboard input and the current cell with the main grid.
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->verticalHeader()->hide();
        frozenView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozenView_->horizontalHeader()->setHighlightSections(false);
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollMode(ScrollPerPixel);
        frozenView_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        // Both views scroll by pixel, so their scroll bar values stay in the same units and can be
        // copied across.
        setVerticalScrollMode(ScrollPerPixel);
        // Puts the grid's viewport under the overlay so the frozen columns paint on top.
        viewport()->stackUnder(frozenView_);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (frozenView_ && column < frozenColumns_) {
                frozenView_->setColumnWidth(column, size);
                placeFrozenView();
            }
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
            if (frozenView_)
                frozenView_->setRowHeight(row, size);
        });
        // The vertical scroll bars follow each other both ways. QAbstractSlider emits valueChanged
        // only on a real change, so the pair does not loop.
        connect(frozenView_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozenView_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // Clicks on the frozen part reach the grid's own signals.
        connect(frozenView_, &QAbstractItemView::clicked, this,
                [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
        connect(frozenView_, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
        // Added or removed columns shift which columns are frozen or hidden, so the view is
        // re-synced.
        for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(model(), signal, this, [this] { syncFrozenView(); });
    }
    syncFrozenView();
}

void CellGrid::syncFrozenView()
{
    if (!frozenView_)
        return;
    if (frozenColumns_ == 0) {
        frozenView_->hide();
        return;
    }
    frozenView_->horizontalHeader()->setVisible(hasTitleRow_);
    frozenView_->setEditTriggers(editTriggers());
    frozenView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int c = 0; c < columnCount(); ++c) {
        const bool frozen = c < frozenColumns_;
        // The frozen view hides every column past the frozen count, plus any hidden in the grid.
        // It takes the same delegates, so date cells edit alike in both views.
        frozenView_->setColumnHidden(c, !frozen || isColumnHidden(c));
        if (frozen) {
            frozenView_->setColumnWidth(c, columnWidth(c));
            frozenView_->setItemDelegateForColumn(c, itemDelegateForColumn(c));
        }
    }
    frozenView_->show();
    placeFrozenView();
}

int CellGrid::frozenWidth() const
{
    // For frozen widths 40 and 300 this gives 340. A hidden frozen column adds nothing.
    int width = 0;
    for (int c = 0; c < std::min(frozenColumns_, columnCount()); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void CellGrid::placeFrozenView()
{
    if (!frozenView_ || frozenColumns_ == 0)
        return;
    frozenView_->horizontalHeader()->setFixedHeight(horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0);
    // The overlay starts past the vertical header and the frame. Its height covers the viewport
    // plus the header when that is shown.
    frozenView_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
                             viewport()->height() + (horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0));
    frozenView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void CellGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    placeFrozenView();
}

// Moving the cursor to the left keeps the current cell clear of the frozen part.
QModelIndex CellGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex current = QTableWidget::moveCursor(cursorAction, modifiers);
    // When a move left lands on a column partly under the overlay, the grid scrolls back by the
    // overlap. A cell starting at x=300 under a 340-wide overlay lowers the scroll value by 40.
    if (frozenView_ && frozenColumns_ > 0 && cursorAction == MoveLeft && current.column() >= frozenColumns_ &&
        visualRect(current).topLeft().x() < frozenWidth()) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void CellGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A frozen column is always in view; scrolling sideways for it would
    // only hide the columns next to it.
    if (frozenView_ && frozenColumns_ > 0 && index.column() < frozenColumns_) {
        const int h = horizontalScrollBar()->value();
        QTableWidget::scrollTo(index, hint);
        horizontalScrollBar()->setValue(h);
        return;
    }
    QTableWidget::scrollTo(index, hint);
}

void CellGrid::setGridRows(int rows)
{
    // A negative result acts as 0. Every cell then gets a prepared item, so check boxes and locks
    // work before any text is set.
    setRowCount(std::max(0, toTableRow(rows)));
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            ensureItem(toGridRow(r), c);
}

int CellGrid::gridRows() const { return toGridRow(rowCount()); }

void CellGrid::setGridColumns(int columns)
{
    setColumnCount(columns);
    // New columns start as Text. When there are fewer columns, the extra kinds are dropped.
    while (kinds_.size() < columns)
        kinds_ << CellKind::Text;
    kinds_ = kinds_.mid(0, columns);
}

void CellGrid::clearGrid()
{
    // clearContents deletes the cell items but keeps header items. Recreating the items restores
    // flags and check boxes. Merged cells are undone as well.
    clearSpans();
    clearContents();
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            ensureItem(toGridRow(r), c);
}

void CellGrid::setColumn(int column, const QString& title, int width, CellKind kind)
{
    // Growing the column count first lets callers set columns in any order. A width of 0 hides the
    // column.
    if (column >= columnCount())
        setGridColumns(column + 1);
    auto* header = horizontalHeaderItem(column);
    if (!header) {
        header = new QTableWidgetItem;
        setHorizontalHeaderItem(column, header);
    }
    header->setText(title);
    setColumnWidth(column, width);
    setColumnHidden(column, width == 0);
    setColumnKind(column, kind);
    syncFrozenView();
}

void CellGrid::setColumnKind(int column, CellKind kind)
{
    if (column >= columnCount())
        setGridColumns(column + 1);
    kinds_[column] = kind;
    // One date delegate is made on first need and shared by all date columns. Any other kind
    // removes the column's delegate.
    if (kind == CellKind::Date && !dateDelegate_)
        dateDelegate_ = new DateCellDelegate(this);
    setItemDelegateForColumn(column, kind == CellKind::Date ? dateDelegate_ : nullptr);
    // prepareItem may call setCheckState and setFlags, which fire itemChanged. updating_ keeps
    // these out of the edit signals.
    updating_ = true;
    for (int r = 0; r < rowCount(); ++r)
        if (auto* it = item(r, column))
            prepareItem(it, column);
    updating_ = false;
}

CellGrid::CellKind CellGrid::columnKind(int column) const
{
    return column >= 0 && column < kinds_.size() ? kinds_.at(column) : CellKind::Text;
}

void CellGrid::prepareItem(QTableWidgetItem* it, int column) const
{
    // A locked check box still shows its state but cannot be toggled. Setting Unchecked when no
    // state is stored makes Qt draw the box at all.
    const bool locked = it->data(kLockedRole).toBool() || column < fixedColumns_;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columnKind(column) == CellKind::CheckBox) {
        if (!locked)
            flags |= Qt::ItemIsUserCheckable;
        if (it->data(Qt::CheckStateRole).isNull())
            it->setCheckState(Qt::Unchecked);
    } else if (!locked) {
        flags |= Qt::ItemIsEditable;
    }
    if (columnKind(column) == CellKind::Number)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    it->setFlags(flags);
}

QTableWidgetItem* CellGrid::cellItem(int row, int column) const
{
    // In the title row, reads and writes go to header items. The result may be null, and every
    // getter handles that.
    if (hasTitleRow_ && row == 0)
        return horizontalHeaderItem(column);
    return item(toTableRow(row), column);
}

QTableWidgetItem* CellGrid::ensureItem(int row, int column)
{
    // Out-of-range cells give null, so each setter silently does nothing for them.
    if (column < 0 || column >= columnCount())
        return nullptr;
    if (hasTitleRow_ && row == 0) {
        auto* header = horizontalHeaderItem(column);
        if (!header) {
            header = new QTableWidgetItem;
            setHorizontalHeaderItem(column, header);
        }
        return header;
    }
    const int r = toTableRow(row);
    if (r < 0 || r >= rowCount())
        return nullptr;
    QTableWidgetItem* it = item(r, column);
    if (!it) {
        // updating_ is saved and restored, because callers such as setCellText already hold it
        // set.
        const bool was = updating_;
        updating_ = true;
        it = new QTableWidgetItem;
        prepareItem(it, column);
        setItem(r, column, it);
        updating_ = was;
    }
    return it;
}

int CellGrid::appendRow()
{
    const int row = gridRows();
    insertGridRow(row);
    return row;
}

void CellGrid::insertGridRow(int row)
{
    // An out-of-range row is clamped, so the new row goes at the start or the end.
    const int r = std::clamp(toTableRow(row), 0, rowCount());
    insertRow(r);
    for (int c = 0; c < columnCount(); ++c)
        ensureItem(toGridRow(r), c);
}

void CellGrid::removeGridRow(int row)
{
    const int r = toTableRow(row);
    if (r >= 0 && r < rowCount())
        removeRow(r);
}

QString CellGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* it = cellItem(row, column);
    return it ? it->text() : QString();
}

void CellGrid::setCellText(int row, int column, const QString& text)
{
    updating_ = true;
    if (auto* it = ensureItem(row, column))
        it->setText(text);
    updating_ = false;
}

bool CellGrid::isChecked(int row, int column) const
{
    const QTableWidgetItem* it = cellItem(row, column);
    return it && it->checkState() == Qt::Checked;
}

void CellGrid::setChecked(int row, int column, bool checked)
{
    updating_ = true;
    if (auto* it = ensureItem(row, column))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

QDate CellGrid::cellDate(int row, int column) const { return db::parseDateText(cellText(row, column)); }

void CellGrid::setCellDate(int row, int column, const QDate& date)
{
    setCellText(row, column, db::dateText(date));
}

void CellGrid::setCellLocked(int row, int column, bool locked)
{
    updating_ = true;
    if (auto* it = ensureItem(row, column)) {
        it->setData(kLockedRole, locked);
        // Header items keep the lock value, but their flags are left alone. isCellLocked reports
        // the title row as locked anyway.
        if (!(hasTitleRow_ && row == 0))
            prepareItem(it, column);
    }
    updating_ = false;
}

bool CellGrid::isCellLocked(int row, int column) const
{
    if (hasTitleRow_ && row == 0)
        return true;
    const QTableWidgetItem* it = cellItem(row, column);
    // A cell without an item counts as locked.
    return !it || column < fixedColumns_ || it->data(kLockedRole).toBool();
}

void CellGrid::setCellBackground(int row, int column, const QColor& color)
{
    updating_ = true;
    if (auto* it = ensureItem(row, column))
        it->setBackground(color);
    updating_ = false;
}

QColor CellGrid::cellBackground(int row, int column) const
{
    const QTableWidgetItem* it = cellItem(row, column);
    return it ? it->background().color() : QColor();
}

void CellGrid::setCellForeground(int row, int column, const QColor& color)
{
    updating_ = true;
    if (auto* it = ensureItem(row, column))
        it->setForeground(color);
    updating_ = false;
}

QColor CellGrid::cellForeground(int row, int column) const
{
    const QTableWidgetItem* it = cellItem(row, column);
    return it ? it->foreground().color() : QColor();
}

void CellGrid::setCellFont(int row, int column, const QFont& font)
{
    updating_ = true;
    if (auto* it = ensureItem(row, column))
        it->setFont(font);
    updating_ = false;
}

void CellGrid::setCellAlignment(int row, int column, Qt::Alignment alignment)
{
    updating_ = true;
    if (auto* it = ensureItem(row, column))
        it->setTextAlignment(alignment);
    updating_ = false;
}

void CellGrid::mergeCells(int row, int column, int rows, int columns)
{
    const int r = toTableRow(row);
    if (r < 0 || rows < 1 || columns < 1 || r >= rowCount() || column >= columnCount())
        return;
    // The span is clipped to the grid, so 5 rows asked for at the last row become 1.
    setSpan(r, column, std::min(rows, rowCount() - r), std::min(columns, columnCount() - column));
}

int CellGrid::currentGridRow() const
{
    // -1 means there is no current cell.
    return currentRow() < 0 ? -1 : toGridRow(currentRow());
}

void CellGrid::setCurrentGridCell(int row, int column) { setCurrentCell(toTableRow(row), column); }

}  // namespace ui
