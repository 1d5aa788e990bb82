#include "ui/ChoiceReads.h"

#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace ui {

namespace {

int chosenRow(const QItemSelectionModel* selection)
{
    const QModelIndexList chosen = selection->selectedIndexes();
    return chosen.isEmpty() ? -1 : chosen.first().row();
}

int chosenViewRow(const QAbstractItemView* view) { return chosenRow(view->selectionModel()); }

// Follows the row chosen in a list, refills included, so that a choice the
// page could not show can be undone. It reads the list's selection model, not
// the list: a list resets its model while it is being destroyed, when it is a
// list no more.
class RowMemory : public QObject {
public:
    explicit RowMemory(QAbstractItemView* view) : QObject(view), view_(view), selection_(view->selectionModel())
    {
        forget();
        listening_ << connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] {
            const int row = chosenRow(selection_);
            if (row != current_) {
                previous_ = current_;
                current_ = row;
            }
        });
        // Rows coming or going move the chosen row without a selection change.
        QAbstractItemModel* model = view->model();
        listening_ << connect(model, &QAbstractItemModel::modelReset, this, &RowMemory::forget);
        listening_ << connect(model, &QAbstractItemModel::rowsInserted, this, &RowMemory::forget);
        listening_ << connect(model, &QAbstractItemModel::rowsRemoved, this, &RowMemory::forget);
        listening_ << connect(model, &QAbstractItemModel::layoutChanged, this, &RowMemory::forget);
        // A list says it is destroyed before its children (its model, which
        // then resets, and this memory) go: from then on nothing here runs.
        connect(view, &QObject::destroyed, this, [this] {
            for (const QMetaObject::Connection& c : std::as_const(listening_))
                disconnect(c);
        });
    }

    // The row chosen before the change to chosen: the list's signal may reach
    // the handler before or after this memory hears of the change.
    int rowBefore(int chosen) const { return current_ == chosen ? previous_ : current_; }

    // Chooses row again without telling the page.
    void choose(int row)
    {
        const QSignalBlocker quiet(view_);
        QItemSelectionModel* selection = view_->selectionModel();
        const QModelIndex index = view_->model()->index(row, 0);
        if (index.isValid()) {
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            selection->clearSelection();
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        current_ = previous_ = chosenViewRow(view_);
    }

private:
    void forget() { current_ = previous_ = selection_ ? chosenRow(selection_) : -1; }

    QAbstractItemView* view_;
    QPointer<QItemSelectionModel> selection_;
    QList<QMetaObject::Connection> listening_;
    int current_ = -1;
    int previous_ = -1;
};

// Runs handler as runReads does; undo when the server did not answer, so
// that handler did not run. A handler that ran and then found the server
// gone has changed the page as far as it got: nothing is undone then.
void runOrUndo(QWidget* control, ReadConnection connection, const std::function<void()>& handler,
               const std::function<void()>& undo)
{
    bool ran = false;
    runReads(control, connection(), [&] {
        ran = true;
        handler();
    });
    if (!ran)
        undo();
}

// The slot for a row chosen in list.
std::function<void(int)> rowChoiceSlot(QAbstractItemView* list, ReadHandler handler, ReadConnection connection)
{
    auto* memory = new RowMemory(list);
    return [list, memory, handler = std::move(handler), connection](int row) {
        // Choosing no row reads nothing.
        if (row < 0) {
            handler(row);
            return;
        }
        const int before = memory->rowBefore(row);
        runOrUndo(list, connection, [&] { handler(row); }, [&] { memory->choose(before); });
    };
}

// Follows a combo box's entry. Once the event that changed it has been
// handled the entry is settled, so that choosing the same entry again has
// nothing to undo.
class EntryMemory : public QObject {
public:
    explicit EntryMemory(QComboBox* box) : QObject(box), box_(box)
    {
        current_ = previous_ = box->currentIndex();
        connect(box, &QComboBox::currentIndexChanged, this, [this](int index) {
            previous_ = current_;
            current_ = index;
            QTimer::singleShot(0, this, [this] { previous_ = current_; });
        });
    }

    int entryBefore(int chosen) const { return current_ == chosen ? previous_ : current_; }

    void choose(int index)
    {
        {
            const QSignalBlocker quiet(box_);
            box_->setCurrentIndex(index);
        }
        current_ = previous_ = box_->currentIndex();
    }

private:
    QComboBox* box_;
    int current_ = -1;
    int previous_ = -1;
};

// What a radio button's group or a check box showed when the button was
// pressed, before a click changed it.
class CheckMemory : public QObject {
public:
    explicit CheckMemory(QAbstractButton* button) : QObject(button), button_(button)
    {
        connect(button, &QAbstractButton::pressed, this, [this] {
            wasChecked_ = button_->isChecked();
            checkedBefore_ = checkedOfGroup();
        });
    }

    void restore()
    {
        if (!button_->isCheckable())
            return;
        if (!isExclusive()) {
            button_->setChecked(wasChecked_);
        } else if (checkedBefore_) {
            checkedBefore_->setChecked(true);
        } else {
            // No button of the group was checked: an exclusive group only
            // lets go of its checked button when it is not exclusive.
            const bool autoExclusive = button_->autoExclusive();
            button_->setAutoExclusive(false);
            button_->setChecked(false);
            button_->setAutoExclusive(autoExclusive);
        }
    }

private:
    bool isExclusive() const { return button_->group() ? button_->group()->exclusive() : button_->autoExclusive(); }

    QAbstractButton* checkedOfGroup() const
    {
        if (!isExclusive())
            return nullptr;
        if (button_->group())
            return button_->group()->checkedButton();
        if (!button_->parentWidget())
            return button_->isChecked() ? button_ : nullptr;
        for (QAbstractButton* b : button_->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && !b->group() && b->isChecked())
                return b;
        return nullptr;
    }

    QAbstractButton* button_;
    bool wasChecked_ = false;
    QPointer<QAbstractButton> checkedBefore_;
};

}  // namespace

void connectReads(ReportList* list, QObject* receiver, ReadHandler handler, ReadConnection connection)
{
    QObject::connect(list, &ReportList::rowSelected, receiver, rowChoiceSlot(list, std::move(handler), connection));
}

void connectReads(QListWidget* list, QObject* receiver, ReadHandler handler, ReadConnection connection)
{
    QObject::connect(list, &QListWidget::itemSelectionChanged, receiver,
                     [list, slot = rowChoiceSlot(list, std::move(handler), connection)] { slot(chosenViewRow(list)); });
}

void connectReads(QComboBox* box, QObject* receiver, ReadHandler handler, ReadConnection connection)
{
    auto* memory = new EntryMemory(box);
    QObject::connect(box, &QComboBox::activated, receiver, [box, memory, handler = std::move(handler), connection](int index) {
        const int before = memory->entryBefore(index);
        runOrUndo(box, connection, [&] { handler(index); }, [&] { memory->choose(before); });
    });
}

void connectReads(QAbstractButton* button, QObject* receiver, ReadHandler handler, ReadConnection connection)
{
    auto* memory = new CheckMemory(button);
    QObject::connect(button, &QAbstractButton::clicked, receiver, [button, memory, handler = std::move(handler), connection] {
        runOrUndo(button, connection, [&] { handler(-1); }, [&] { memory->restore(); });
    });
}

void connectReads(QLineEdit* box, QObject* receiver, ReadHandler handler, ReadConnection connection)
{
    QObject::connect(box, &QLineEdit::returnPressed, receiver, [box, handler = std::move(handler), connection] {
        runOrUndo(box, connection, [&] { handler(-1); }, [] {});
    });
}

}  // namespace ui
