#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "setup/ItemStore.h"

class QLineEdit;
namespace ui {
class ReportList;
}  // namespace ui

namespace setup {

class ItemEditor;

// The items of the chosen category on the item management page: the
// category's code and name for new items, the item list, loading an item
// into the editor, and adding, changing and deleting items with the
// editor's buttons.
class ItemListPanel : public QWidget {
    Q_OBJECT
public:
    // chosenCategory gives the code of the row chosen in the category list,
    // nothing when none is chosen.
    ItemListPanel(ItemEditor* editor, std::function<std::optional<QString>()> chosenCategory,
                  QWidget* parent = nullptr);

    // The category new items go to, as its code and name boxes show it.
    void setCategory(const QString& code, const QString& name);
    // Lists the items of a category.
    void showCategoryItems(const QString& categoryCode);
    void clearItems();
    // The editor back to an empty new item, with no listed item chosen.
    void resetEditor();

    void onItemListSelected();
    void onItemListRightClicked();
    void onAddItemClicked();
    void onModifyItemClicked();
    void onDeleteItemClicked();

private:
    // True when the editor holds the read of the item in row; otherwise the
    // user is told so.
    bool chosenItemWasRead(int row);
    // After another user changed the item: the list and the item (when it
    // is still there) read anew.
    void readAgain(const QString& itemCode);

    ItemEditor* editor_;
    std::function<std::optional<QString>()> chosenCategory_;
    QLineEdit* categoryCodeBox_ = nullptr;
    QLineEdit* categoryNameBox_ = nullptr;
    ui::ReportList* itemList_ = nullptr;
    // The item the editor was filled with, as read; nothing in the new-item
    // mode and while the chosen item's read has not succeeded.
    std::optional<setup::ModelItemRecord> seen_;
};

}  // namespace setup
