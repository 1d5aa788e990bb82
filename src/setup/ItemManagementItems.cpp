// The item half of the item management page: the items of the chosen
// category, loading one into the editor, and adding, changing and deleting.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/ItemManagementPage.h"
#include "setup/ItemRules.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReportList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The entry whose caption begins with the stored number; none when no
// caption does.
void selectByNumber(QComboBox* combo, int value)
{
    // Clearing first means that when no caption begins with the number's digits, the combo ends
    // with nothing chosen instead of keeping the entry of the item shown before.
    combo->setCurrentIndex(-1);
    const QString prefix = QString::number(value);
    // Matching is by the decimal digits as a text prefix, and the first caption in list order that
    // begins with them wins. For example, value 3 picks the first caption starting with "3".
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(prefix)) {
            combo->setCurrentIndex(i);
            return;
        }
}

// The number a chosen entry carries; 0 when none is chosen.
int chosenValue(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt(); }

}  // namespace

// ---------------------------------------------------------------- list and editor

void ItemManagementPage::showCategoryItems(const QString& categoryCode)
{
    // The blocker keeps the removals and additions from emitting the list's selection signals, so
    // the editor is not refilled from a half-built list.
    const QSignalBlocker block(itemList_);
    itemList_->removeAllRows();
    int position = 0;
    // The store returns the rows ordered by item code, and position counts up from 1, so the first
    // column numbers them 1, 2, 3 in that order.
    for (const setup::ModelItemRecord& m : setup::readCategoryItems(loginConnection(), categoryCode))
        itemList_->addRow({QString::number(++position), m.categoryCode, m.code, m.name, m.hasFrequency,
                           m.hasTeammates, QString::number(m.groupSet), QString::number(m.scoreCount), m.titles,
                           m.formula, m.rankingOrder, setup::ratioText(m.ratio1), setup::ratioText(m.ratio2),
                           setup::ratioText(m.ratio3)});
}

// Returns the editor to a blank new item. The code box becomes editable and add is enabled again,
// since only a new item can be added.
void ItemManagementPage::resetItemEditor(ResetKind kind)
{
    addItemButton_->setEnabled(true);
    itemCodeBox_->setReadOnly(false);
    itemCodeBox_->clear();
    itemNameBox_->clear();

    for (QCheckBox* b : groupBoxes_)
        b->setChecked(false);
    for (QCheckBox* b : {frequencyBox_, teammatesBox_, teamEventBox_, countsTowardLimitBox_, maskEntryNumberBox_,
                         frequencyRequiredBox_, teammatesRequiredBox_})
        b->setChecked(false);
    // The required boxes and prompt boxes follow their parent checkbox, so they start disabled
    // while it is unchecked.
    frequencyRequiredBox_->setEnabled(false);
    teammatesRequiredBox_->setEnabled(false);
    frequencyPromptBox_->clear();
    frequencyPromptBox_->setEnabled(false);
    teammatesPromptBox_->clear();
    teammatesPromptBox_->setEnabled(false);

    // The save and the list row read these flags, not the checkboxes, so they are reset as well;
    // otherwise the next add would carry the previous item's frequency, teammate, group and team
    // settings.
    editorState_ = ItemEditorState();

    scoreCountBox_->clear();
    titlesBox_->clear();
    formulaBox_->clear();
    rankingOrderBox_->clear();
    for (QLineEdit* b : ratioBoxes_)
        b->clear();
    rulesBox_->clear();
    // A full reset also empties rounds and the three combos, and sets the team sizes to "0" so
    // they read as zero.
    if (kind == ResetKind::Full) {
        roundsBox_->clear();
        for (QComboBox* c : {entryModeCombo_, rankScopeCombo_, rankPartitionCombo_})
            c->setCurrentIndex(-1);
        mixedTeamBox_->setText(QStringLiteral("0"));
        boysTeamBox_->setText(QStringLiteral("0"));
        girlsTeamBox_->setText(QStringLiteral("0"));
    } else {
        // After an add the next item of a series keeps its rounds, modes and
        // team sizes.
        mixedTeamBox_->clear();
    }

    // In the new-item mode no listed item is being edited.
    const QSignalBlocker block(itemList_);
    // Clearing the selection under the blocker keeps onItemListSelected from running and refilling
    // the editor that was just emptied.
    itemList_->clearSelection();
}

// A right click drops the loaded item and returns the editor to the new-item mode.
void ItemManagementPage::onItemListRightClicked() { resetItemEditor(); }

void ItemManagementPage::onItemListSelected()
{
    // Add is disabled before any read, so a listed item can only be changed or deleted. The combos
    // are cleared so that a previous item's entries do not stay if this read finds nothing.
    addItemButton_->setEnabled(false);
    for (QComboBox* c : {entryModeCombo_, rankScopeCombo_, rankPartitionCombo_})
        c->setCurrentIndex(-1);
    const int row = itemList_->selectedRow();
    // With no row selected, the editor keeps what it shows.
    if (row < 0)
        return;
    const int categoryRow = categoryList_->selectedRow();
    // With no category row chosen, the read is made with an empty category code.
    const QString categoryCode = categoryRow >= 0 ? categoryList_->text(categoryRow, 0) : QString();
    const std::optional<setup::ModelItemRecord> found =
        setup::readModelItem(loginConnection(), categoryCode, itemList_->text(row, 2));
    // The item may have been deleted since the list was filled; the editor then keeps its previous
    // text, with add still disabled.
    if (!found)
        return;
    const setup::ModelItemRecord& m = *found;

    // itemFromEditor and itemListRow take the flags and the group set from editorState_, so these
    // must hold the loaded item's values before the boxes are filled.
    editorState_.hasFrequency = m.hasFrequency;
    editorState_.frequencyRequired = m.frequencyRequired;
    editorState_.hasTeammates = m.hasTeammates;
    editorState_.teammatesRequired = m.teammatesRequired;
    editorState_.groupSet = m.groupSet;
    editorState_.teamEvent = m.teamEvent;
    editorState_.countsTowardLimit = m.countsTowardLimit;
    editorState_.maskEntryNumber = m.maskEntryNumber;

    itemCodeBox_->setText(m.code);
    // Category and code together key the stored item, so the code is read-only while a listed item
    // is loaded.
    itemCodeBox_->setReadOnly(true);
    itemNameBox_->setText(m.name);

    const bool frequency = m.hasFrequency == db::YesNoFlag::Yes;
    // A required flag counts only when its parent flag is Yes. Example: hasFrequency No with
    // frequencyRequired Yes leaves the required box unchecked, and the prompt empty and disabled.
    const bool frequencyRequired = frequency && m.frequencyRequired == db::YesNoFlag::Yes;
    frequencyBox_->setChecked(frequency);
    frequencyRequiredBox_->setEnabled(frequency);
    frequencyRequiredBox_->setChecked(frequencyRequired);
    frequencyPromptBox_->setText(frequencyRequired ? m.frequencyPrompt : QString());
    frequencyPromptBox_->setEnabled(frequencyRequired);

    const bool teammates = m.hasTeammates == db::YesNoFlag::Yes;
    const bool teammatesRequired = teammates && m.teammatesRequired == db::YesNoFlag::Yes;
    teammatesBox_->setChecked(teammates);
    teammatesRequiredBox_->setEnabled(teammates);
    teammatesRequiredBox_->setChecked(teammatesRequired);
    teammatesPromptBox_->setText(teammatesRequired ? m.teammatesPrompt : QString());
    teammatesPromptBox_->setEnabled(teammatesRequired);

    // groupSet is a bit set; each of the nine group boxes is checked when its code from
    // db::kGroupCodes is set in it.
    for (int i = 0; i < 9; ++i)
        groupBoxes_[i]->setChecked((m.groupSet & db::kGroupCodes[i]) != 0);

    scoreCountBox_->setText(QString::number(m.scoreCount));
    roundsBox_->setText(QString::number(m.rounds));
    // The stored numbers are matched against the combo captions by their leading digits.
    selectByNumber(entryModeCombo_, m.entryMode);
    selectByNumber(rankScopeCombo_, m.rankScope);
    selectByNumber(rankPartitionCombo_, m.rankPartition);

    titlesBox_->setText(m.titles);
    formulaBox_->setText(m.formula);
    rankingOrderBox_->setText(m.rankingOrder);
    // ratioText gives the same seven-significant-digit text that the list shows.
    ratioBoxes_[0]->setText(setup::ratioText(m.ratio1));
    ratioBoxes_[1]->setText(setup::ratioText(m.ratio2));
    ratioBoxes_[2]->setText(setup::ratioText(m.ratio3));
    rulesBox_->setPlainText(m.rules);

    const bool team = m.teamEvent == db::YesNoFlag::Yes;
    teamEventBox_->setChecked(team);
    // The team size boxes are editable only for a team event, but their numbers are shown either
    // way.
    for (QLineEdit* b : {mixedTeamBox_, boysTeamBox_, girlsTeamBox_})
        b->setEnabled(team);
    mixedTeamBox_->setText(QString::number(m.mixedTeam));
    boysTeamBox_->setText(QString::number(m.boysTeam));
    girlsTeamBox_->setText(QString::number(m.girlsTeam));

    countsTowardLimitBox_->setChecked(m.countsTowardLimit == db::YesNoFlag::Yes);
    maskEntryNumberBox_->setChecked(m.maskEntryNumber == db::YesNoFlag::Yes);
}

// ---------------------------------------------------------------- saving

bool ItemManagementPage::itemRequiredFieldsFilled() const
{
    // Every text box named here must be non-empty, at least one group must be chosen (groupSet not
    // 0) and an entry mode must be picked. The rank combos may stay unchosen and then save as 0.
    return !itemCodeBox_->text().isEmpty() && !itemNameBox_->text().isEmpty() && editorState_.groupSet != 0 &&
           !scoreCountBox_->text().isEmpty() && !roundsBox_->text().isEmpty() && entryModeCombo_->currentIndex() >= 0 &&
           !titlesBox_->text().isEmpty() && !formulaBox_->text().isEmpty() && !ratioBoxes_[0]->text().isEmpty() &&
           !ratioBoxes_[1]->text().isEmpty() && !ratioBoxes_[2]->text().isEmpty();
}

// Validates the rule texts first and builds a record only when checkItemRules returns Valid, so
// the numbers written come from check.values and not from the raw boxes. On refusal the user sees
// the verdict and the box to fix, and the result is nullopt.
std::optional<setup::ModelItemRecord> ItemManagementPage::itemFromEditor()
{
    setup::ItemRuleTexts texts;
    texts.scoreCount = scoreCountBox_->text();
    texts.rounds = roundsBox_->text();
    texts.titles = titlesBox_->text();
    texts.formula = formulaBox_->text();
    texts.rankingOrder = rankingOrderBox_->text();
    texts.ratio1 = ratioBoxes_[0]->text();
    texts.ratio2 = ratioBoxes_[1]->text();
    texts.ratio3 = ratioBoxes_[2]->text();
    // The team flag comes from editorState_, not the checkbox, and it decides whether empty team
    // sizes count as 0.
    texts.teamEvent = editorState_.teamEvent == db::YesNoFlag::Yes;
    texts.mixedTeam = mixedTeamBox_->text();
    texts.boysTeam = boysTeamBox_->text();
    texts.girlsTeam = girlsTeamBox_->text();
    const setup::ItemRuleCheck check = setup::checkItemRules(texts);
    if (check.verdict != setup::ItemRuleVerdict::Valid) {
        ui::showMessage(this, setup::itemRuleRefusal(check));
        return std::nullopt;
    }

    setup::ModelItemRecord m;
    m.categoryCode = categoryCodeBox_->text();
    m.categoryName = categoryNameBox_->text();
    // Codes are stored in upper case, so a typed "ab1" is saved as "AB1".
    m.code = itemCodeBox_->text().toUpper();
    m.name = itemNameBox_->text();
    m.hasFrequency = editorState_.hasFrequency;
    m.frequencyRequired = editorState_.frequencyRequired;
    m.frequencyPrompt = frequencyPromptBox_->text();
    m.hasTeammates = editorState_.hasTeammates;
    m.teammatesRequired = editorState_.teammatesRequired;
    m.teammatesPrompt = teammatesPromptBox_->text();
    m.groupSet = editorState_.groupSet;
    m.rules = rulesBox_->toPlainText();
    m.scoreCount = check.values.scoreCount;
    m.rounds = check.values.rounds;
    // chosenValue reads the combo's item data, not the caption digits selectByNumber matched; a
    // combo with nothing chosen writes 0.
    m.entryMode = chosenValue(entryModeCombo_);
    m.titles = titlesBox_->text();
    m.formula = formulaBox_->text();
    m.rankingOrder = rankingOrderBox_->text();
    m.rankScope = chosenValue(rankScopeCombo_);
    m.rankPartition = chosenValue(rankPartitionCombo_);
    m.ratio1 = check.values.ratio1;
    m.ratio2 = check.values.ratio2;
    m.ratio3 = check.values.ratio3;
    m.teamEvent = editorState_.teamEvent;
    m.mixedTeam = check.values.mixedTeam;
    m.boysTeam = check.values.boysTeam;
    m.girlsTeam = check.values.girlsTeam;
    m.countsTowardLimit = editorState_.countsTowardLimit;
    m.maskEntryNumber = editorState_.maskEntryNumber;
    return m;
}

// Columns 3 to 13 of an item-list row as the editor shows them now.
QStringList ItemManagementPage::itemListRow(int position, const QString& categoryCode, const QString& itemCode) const
{
    // Built from the boxes as typed, not from the checked values, so a ratio typed as "12.50"
    // shows as "12.50", while a reload would show ratioText's "12.5".
    return {QString::number(position),
            categoryCode,
            itemCode,
            itemNameBox_->text(),
            editorState_.hasFrequency,
            editorState_.hasTeammates,
            QString::number(editorState_.groupSet),
            scoreCountBox_->text(),
            titlesBox_->text(),
            formulaBox_->text(),
            rankingOrderBox_->text(),
            ratioBoxes_[0]->text(),
            ratioBoxes_[1]->text(),
            ratioBoxes_[2]->text()};
}

void ItemManagementPage::onAddItemClicked()
{
    // The role is checked on every write, before any field check.
    if (!checkSuperUser())
        return;
    if (!itemRequiredFieldsFilled()) {
        ui::showMessage(this, QStringLiteral("模型项目代码、项目名称、适用组别等必须填写！"));
        return;
    }
    // A team event needs all three size boxes filled; an item that is no team event may leave them
    // empty, and they then save as 0.
    if (editorState_.teamEvent == db::YesNoFlag::Yes &&
        (mixedTeamBox_->text().isEmpty() || boysTeamBox_->text().isEmpty() || girlsTeamBox_->text().isEmpty())) {
        ui::showMessage(this, QStringLiteral("团体信息不得为空！"));
        return;
    }
    // The record takes its category from the code and name boxes, but a category row must still be
    // selected in the list.
    if (categoryList_->selectedRow() < 0) {
        ui::showMessage(this, QStringLiteral("请先选择模型类别！"));
        return;
    }
    const std::optional<setup::ModelItemRecord> item = itemFromEditor();
    if (!item)
        return;
    const setup::ItemResult result = setup::addModelItem(loginConnection(), *item);
    // Each refusal returns before the list is touched, so the list gains only items the store
    // accepted.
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
        // The row is appended at the end with the next position, not at its place in code order:
        // after three rows it gets position 4. The blocker keeps the selection handler quiet.
        itemList_->addRow(itemListRow(itemList_->rowCount() + 1, item->categoryCode, item->code));
    }
    resetItemEditor(ResetKind::AfterAdd);
}

void ItemManagementPage::onModifyItemClicked()
{
    const int row = itemList_->selectedRow();
    const int categoryRow = categoryList_->selectedRow();
    // Without a chosen item and category, or without the role, the click does nothing and shows no
    // message.
    if (row < 0 || categoryRow < 0 || !checkSuperUser())
        return;
    if (!itemRequiredFieldsFilled()) {
        ui::showMessage(this, QStringLiteral("模型项目代码、项目名称、适用组别必须填写！"));
        return;
    }
    const std::optional<setup::ModelItemRecord> item = itemFromEditor();
    if (!item)
        return;
    // The code comes from the selected list row, so the stored item changed is the one the row
    // names.
    const QString itemCode = itemList_->text(row, 2);
    if (!ui::confirm(this, QStringLiteral("是否修改 ") + itemCode + QStringLiteral(" 项目的信息吗？")))
        return;
    const setup::ItemResult result =
        setup::modifyModelItem(loginConnection(), categoryList_->text(categoryRow, 0), itemCode, *item);
    if (result.outcome == setup::ItemOutcome::CategoryGone) {
        ui::showMessage(this, setup::kCategoryGoneText, ui::MessageKind::Warning);
        return;
    }
    if (result.outcome != setup::ItemOutcome::Done) {
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        return;
    }
    ui::showMessage(this, QStringLiteral("修改成功！"));
    // Only columns 3 to 13 are rewritten; position, category code and item code (columns 0 to 2)
    // stay as they are, which is why empty placeholders are passed for them.
    const QStringList texts = itemListRow(0, QString(), QString());
    for (int column = 3; column <= 13; ++column)
        itemList_->setText(row, column, texts.at(column));
}

void ItemManagementPage::onDeleteItemClicked()
{
    const int row = itemList_->selectedRow();
    const int categoryRow = categoryList_->selectedRow();
    if (row < 0 || categoryRow < 0 || !checkSuperUser())
        return;
    const QString itemCode = itemList_->text(row, 2);
    if (!ui::confirm(this, QStringLiteral("是否删除 ") + itemCode + QStringLiteral(" 项目的信息吗？")))
        return;
    const setup::ItemResult result =
        setup::deleteModelItem(loginConnection(), categoryList_->text(categoryRow, 0), itemCode);
    if (result.outcome != setup::ItemOutcome::Done) {
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        return;
    }
    ui::showMessage(this, QStringLiteral("删除成功！"));
    const QSignalBlocker block(itemList_);
    // takeTopLevelItem removes the row and hands it over, so it is deleted here. Later rows keep
    // their position numbers.
    delete itemList_->takeTopLevelItem(row);
    // Clearing under the blocker keeps the handler from loading another row into the editor.
    itemList_->clearSelection();
}
