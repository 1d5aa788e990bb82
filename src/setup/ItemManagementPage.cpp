/*
 * Builds the item management page, with the category panel on the left and, on the right, a group
 * holding the item list panel above the item editor, sharing the width 2 to 5. The category panel
 * drives the item side through signals: a pending change empties the editor and the list, a choice
 * sets the category and lists its items, and a rename updates the category boxes.
 */
#include "setup/ItemManagementPage.h"

#include "setup/CategoryPanel.h"
#include "setup/ItemListPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace setup {

ItemManagementPage::ItemManagementPage(QWidget* parent) : QWidget(parent)
{
    categories_ = new CategoryPanel(this);
    auto* itemHalf = new QGroupBox(QStringLiteral("项目设置"), this);
    editor_ = new ItemEditor(itemHalf);
    items_ = new ItemListPanel(editor_, [this] { return categories_->chosenCategoryCode(); }, itemHalf);
    auto* itemLayout = new QVBoxLayout(itemHalf);
    itemLayout->addWidget(items_, 1);
    itemLayout->addWidget(editor_);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(categories_, 2);
    layout->addWidget(itemHalf, 5);

    // Choosing a category starts a new item of it, among its items.
    connect(categories_, &CategoryPanel::categoryChanging, this, [this] {
        items_->resetEditor();
        items_->clearItems();
    });
    connect(categories_, &CategoryPanel::categoryChosen, this, [this](const QString& code, const QString& name) {
        items_->setCategory(code, name);
        items_->showCategoryItems(code);
    });
    connect(categories_, &CategoryPanel::categoryRenamed, items_, &ItemListPanel::setCategory);
}

void ItemManagementPage::load()
{
    items_->clearItems();
    categories_->loadItemManagementPage();
}

const ItemEditorState& ItemManagementPage::itemEditorState() const { return editor_->state(); }

}  // namespace setup
