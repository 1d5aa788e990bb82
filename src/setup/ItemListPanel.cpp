/*
 * Shows the items of one category in a list and runs the add, modify and delete of an item, taking
 * the typed rules from an ItemEditor and the chosen category from a callback given at
 * construction. Selecting a row reads that item from the database into the editor and keeps the
 * read copy in seen_. Modify and delete go ahead only when seen_ has the selected row's code, and
 * they hand seen_ to the store. When the store answers Changed, readAgain rebuilds the list and
 * selects the item again. Signals of the list are blocked around changes made in code, so those
 * changes do not reload the editor.
 */
#include "setup/ItemListPanel.h"

#include "app/Access.h"
#include "app/Session.h"
#include "setup/ItemEditor.h"
#include "setup/ItemStore.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace setup {

// The callback is kept and called at each use, so every action sees the category chosen at that
// moment; an empty optional means no category is chosen.
ItemListPanel::ItemListPanel(ItemEditor* editor, std::function<std::optional<QString>()> chosenCategory,
                             QWidget* parent)
    : QWidget(parent), editor_(editor), chosenCategory_(std::move(chosenCategory))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;

    grid->addWidget(new QLabel(QStringLiteral("模型类别代码"), this), row, 0);
    categoryCodeBox_ = new QLineEdit(this);
    categoryCodeBox_->setObjectName(QStringLiteral("编辑框27"));
    categoryCodeBox_->setReadOnly(true);
    grid->addWidget(categoryCodeBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("模型类别名称"), this), row, 2);
    categoryNameBox_ = new QLineEdit(this);
    categoryNameBox_->setObjectName(QStringLiteral("编辑框28"));
    categoryNameBox_->setReadOnly(true);
    grid->addWidget(categoryNameBox_, row++, 3, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("模型类别子项目："), this), row++, 0, 1, 6);
    itemList_ = new ui::ReportList(this);
    itemList_->setObjectName(QStringLiteral("类别项目_超级列表框2"));
    itemList_->setColumns({{QStringLiteral("序号"), 40},      {QStringLiteral("类别代码"), 68},
                           {QStringLiteral("项目代码"), 68},  {QStringLiteral("项目名称"), 180},
                           {QStringLiteral("有无频率"), 68},  {QStringLiteral("是否同组"), 68},
                           {QStringLiteral("适用组别"), 80},  {QStringLiteral("成绩数"), 60},
                           {QStringLiteral("成绩标题"), 68},  {QStringLiteral("成绩公式"), 68},
                           {QStringLiteral("排名方式"), 68},  {QStringLiteral("奖级比例1"), 76},
                           {QStringLiteral("奖级比例2"), 76}, {QStringLiteral("奖级比例3"), 76}});
    itemList_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(itemList_, row++, 0, 1, 6);
    grid->setRowStretch(row - 1, 1);
    // The name box as wide as the two editor columns below it.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);

    // Selecting a row runs onItemListSelected through ui::connectReads, which is given the login
    // connection getter.
    ui::connectReads(itemList_, this, &ItemListPanel::onItemListSelected, app::loginConnection);
    connect(itemList_, &QWidget::customContextMenuRequested, this, [this] { onItemListRightClicked(); });
    connect(editor_, &ItemEditor::addClicked, this, &ItemListPanel::onAddItemClicked);
    connect(editor_, &ItemEditor::modifyClicked, this, &ItemListPanel::onModifyItemClicked);
    connect(editor_, &ItemEditor::deleteClicked, this, &ItemListPanel::onDeleteItemClicked);
}

void ItemListPanel::setCategory(const QString& code, const QString& name)
{
    categoryCodeBox_->setText(code);
    categoryNameBox_->setText(name);
}

// seen_ is forgotten together with the rows, so a modify or delete after the list is emptied finds
// no read item and refuses.
void ItemListPanel::clearItems()
{
    seen_.reset();
    const QSignalBlocker block(itemList_);
    itemList_->removeAllRows();
}

// Positions count from 1, so three items are numbered 1, 2 and 3. The column order matches the
// headers, and column 2 holds the item code, which the other methods use to find a row.
void ItemListPanel::showCategoryItems(const QString& categoryCode)
{
    const QSignalBlocker block(itemList_);
    itemList_->removeAllRows();
    int position = 0;
    for (const setup::ModelItemRecord& m : setup::readCategoryItems(app::loginConnection(), categoryCode))
        itemList_->addRow({QString::number(++position), m.categoryCode, m.code, m.name, m.hasFrequency,
                           m.hasTeammates, QString::number(m.groupSet), QString::number(m.scoreCount), m.titles,
                           m.formula, m.rankingOrder, setup::ratioText(m.ratio1), setup::ratioText(m.ratio2),
                           setup::ratioText(m.ratio3)});
}

// Brings the panel to new-item mode: no read item, an empty editor and no selected row.
void ItemListPanel::resetEditor()
{
    seen_.reset();
    editor_->reset();
    // In the new-item mode no listed item is being edited.
    const QSignalBlocker block(itemList_);
    itemList_->clearSelection();
}

void ItemListPanel::onItemListRightClicked() { resetEditor(); }

// beginLoading runs and seen_ is cleared before anything is read. So when no row is selected or
// the item is not found, the editor stays in loaded mode with seen_ empty, and modify and delete
// then refuse the row.
void ItemListPanel::onItemListSelected()
{
    editor_->beginLoading();
    seen_.reset();
    const int row = itemList_->selectedRow();
    if (row < 0)
        return;
    // An empty code is passed when no category is chosen.
    const QString categoryCode = chosenCategory_().value_or(QString());
    const std::optional<setup::ModelItemRecord> found =
        setup::readModelItem(app::loginConnection(), categoryCode, itemList_->text(row, 2));
    if (!found)
        return;
    editor_->showItem(*found);
    seen_ = found;
}

// Only the code is compared. A read item from a different row fails the check, shows the not-read
// warning and returns false.
bool ItemListPanel::chosenItemWasRead(int row)
{
    if (seen_ && seen_->code == itemList_->text(row, 2))
        return true;
    ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
    return false;
}

// If the item code is no longer listed, nothing is selected, and seen_ stays empty from
// resetEditor.
void ItemListPanel::readAgain(const QString& itemCode)
{
    resetEditor();
    showCategoryItems(chosenCategory_().value_or(QString()));
    for (int i = 0; i < itemList_->rowCount(); ++i)
        if (itemList_->text(i, 2) == itemCode) {
            itemList_->selectRow(i);
            return;
        }
}

// ---------------------------------------------------------------- saving

void ItemListPanel::onAddItemClicked()
{
    // The checks run in this order: rights, required fields, team sizes, chosen category, and then
    // itemFromEditor, which shows its own message when a rule is wrong. Nothing is written unless
    // all of them pass.
    if (!app::roles::requireSuperUser(this))
        return;
    if (!editor_->requiredFieldsFilled()) {
        ui::showMessage(this, QStringLiteral("模型项目代码、项目名称、适用组别等必须填写！"));
        return;
    }
    if (editor_->teamSizeMissing()) {
        ui::showMessage(this, QStringLiteral("团体信息不得为空！"));
        return;
    }
    if (!chosenCategory_()) {
        ui::showMessage(this, QStringLiteral("请先选择模型类别！"));
        return;
    }
    const std::optional<setup::ModelItemRecord> item =
        editor_->itemFromEditor(categoryCodeBox_->text(), categoryNameBox_->text());
    if (!item)
        return;
    // Each failed outcome shows its own message and leaves the list and the editor as they were.
    const setup::ItemResult result = setup::addModelItem(app::loginConnection(), *item);
    if (result.outcome == setup::ItemOutcome::DuplicateCode) {
        ui::showMessage(this, QStringLiteral("该项目代码已存在！"));
        return;
    }
    if (result.outcome == setup::ItemOutcome::CategoryGone) {
        ui::showMessage(this, setup::kCategoryGoneText, ui::MessageKind::Warning);
        return;
    }
    if (result.outcome != setup::ItemOutcome::Done) {
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        return;
    }
    ui::showMessage(this, QStringLiteral("添加成功！"));
    {
        const QSignalBlocker block(itemList_);
        // The new row's position follows the rows already listed, so with 4 rows it gets 5.
        // Signals are blocked so that adding the row does not load it into the editor.
        itemList_->addRow(editor_->itemListRow(itemList_->rowCount() + 1, item->categoryCode, item->code));
    }
    // Per the header, AfterAdd keeps the rounds, modes and team sizes for the next item of a
    // series. Clearing the selection keeps the panel in new-item mode.
    editor_->reset(ItemEditor::ResetKind::AfterAdd);
    const QSignalBlocker block(itemList_);
    itemList_->clearSelection();
}

void ItemListPanel::onModifyItemClicked()
{
    const int row = itemList_->selectedRow();
    const std::optional<QString> categoryCode = chosenCategory_();
    // The || chain stops early, so requireSuperUser and chosenItemWasRead, which can show
    // messages, run only once a row and a category exist.
    if (row < 0 || !categoryCode || !app::roles::requireSuperUser(this) || !chosenItemWasRead(row))
        return;
    if (!editor_->requiredFieldsFilled()) {
        ui::showMessage(this, QStringLiteral("模型项目代码、项目名称、适用组别必须填写！"));
        return;
    }
    const std::optional<setup::ModelItemRecord> item =
        editor_->itemFromEditor(categoryCodeBox_->text(), categoryNameBox_->text());
    if (!item)
        return;
    const QString itemCode = itemList_->text(row, 2);
    if (!ui::confirm(this, QStringLiteral("是否修改 ") + itemCode + QStringLiteral(" 项目的信息吗？")))
        return;
    // The item as read (seen_) and the item as typed are both passed.
    const setup::ItemResult result = setup::modifyModelItem(app::loginConnection(), *seen_, *item);
    if (result.outcome == setup::ItemOutcome::CategoryGone) {
        ui::showMessage(this, setup::kCategoryGoneText, ui::MessageKind::Warning);
        return;
    }
    if (result.outcome == setup::ItemOutcome::Changed) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        readAgain(itemCode);
        return;
    }
    if (result.outcome != setup::ItemOutcome::Done) {
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        return;
    }
    // seen_ becomes the stored record, so a second modify is checked against what was just
    // written.
    seen_ = result.stored;
    ui::showMessage(this, QStringLiteral("修改成功！"));
    // Position and codes are given as 0 and empty because only columns 3 to 13 are copied; the
    // position, category code and item code columns of the row keep their values.
    const QStringList texts = editor_->itemListRow(0, QString(), QString());
    for (int column = 3; column <= 13; ++column)
        itemList_->setText(row, column, texts.at(column));
}

void ItemListPanel::onDeleteItemClicked()
{
    const int row = itemList_->selectedRow();
    const std::optional<QString> categoryCode = chosenCategory_();
    if (row < 0 || !categoryCode || !app::roles::requireSuperUser(this) || !chosenItemWasRead(row))
        return;
    const QString itemCode = itemList_->text(row, 2);
    if (!ui::confirm(this, QStringLiteral("是否删除 ") + itemCode + QStringLiteral(" 项目的信息吗？")))
        return;
    // Only the read copy is passed. InUse lists what still holds the item, and Changed reloads the
    // list as a modify does.
    const setup::ItemResult result = setup::deleteModelItem(app::loginConnection(), *seen_);
    switch (result.outcome) {
    case setup::ItemOutcome::Done:
        break;
    case setup::ItemOutcome::InUse:
        ui::showMessage(this, setup::itemHeldText(result.holders));
        return;
    case setup::ItemOutcome::CategoryGone:
        ui::showMessage(this, setup::kCategoryGoneText, ui::MessageKind::Warning);
        return;
    case setup::ItemOutcome::Changed:
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        readAgain(itemCode);
        return;
    default:
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        return;
    }
    // seen_ is cleared before the row goes, so no later action can use the deleted item.
    seen_.reset();
    ui::showMessage(this, QStringLiteral("删除成功！"));
    const QSignalBlocker block(itemList_);
    // The row taken out of the list is freed here. Signals are blocked so that removing it and
    // clearing the selection do not reload the editor.
    delete itemList_->takeTopLevelItem(row);
    itemList_->clearSelection();
}

}  // namespace setup
