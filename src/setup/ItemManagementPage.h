#pragma once
#include <QWidget>

#include "setup/ItemEditor.h"

namespace setup {

class CategoryPanel;
class ItemListPanel;

// Page "项目管理" of the main window: model categories with their venues on
// the left, the items of the chosen category and the item editor on the
// right. Shown to super users only; every writing handler checks the role
// again.
class ItemManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit ItemManagementPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    const ItemEditorState& itemEditorState() const;

private:
    CategoryPanel* categories_ = nullptr;
    ItemListPanel* items_ = nullptr;
    ItemEditor* editor_ = nullptr;
};

}  // namespace setup
