/*
 * The selection panel shared by the two sheet pages. It fills a category list, then on a category
 * choice fills the item list, and on an item choice fills the groups, schools and sort choices
 * found for that item at the report scope. Each choice updates filters_, orderClause_ and the
 * caption fields. A page reads these through filters(), orderClause() and currentBuild() when the
 * panel emits rebuildRequested. categoryChosen fires without a rebuild; the item choice and every
 * later narrowing request one.
 */
#include "reports/SheetSelectionPanel.h"

#include "app/ChoiceTexts.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "reports/ReportData.h"
#include "scoring/EntrySelection.h"
#include "scoring/EntrySortOrder.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

namespace reports {

using scoring::FilterColumn;
using scoring::FilterSlot;

namespace {
}  // namespace

SheetSelectionPanel::SheetSelectionPanel(const SheetControlNames& names, QWidget* parent) : QWidget(parent)
{
    ui::placed(new QLabel(QStringLiteral("1、模型类别："), this), QString(), {0, 0, 300, 20});
    categoryList_ = ui::placed(new ui::ReportList(this), names.categoryList, {0, 20, 300, 140});
    categoryList_->setColumns({{QStringLiteral("类别码"), 55}, {QStringLiteral("模型类别名称"), 200}});
    ui::placed(new QLabel(QStringLiteral("2、当前选择模型类别子项目："), this), QString(), {0, 164, 300, 20});
    itemList_ = ui::placed(new ui::ReportList(this), names.itemList, {0, 184, 300, 150});
    itemList_->setColumns({{QStringLiteral("项目码"), 55}, {QStringLiteral("模型子项目名称"), 300}});
    ui::placed(new QLabel(QStringLiteral("3、组别"), this), QString(), {0, 338, 300, 20});
    groupList_ = ui::placed(new ui::ReportList(this), names.groupList, {0, 358, 300, 110});
    groupList_->setColumns({{QStringLiteral("组别码"), 55}, {QStringLiteral("组别"), 120}});
    ui::placed(new QLabel(QStringLiteral("4、学校"), this), QString(), {0, 474, 60, 24});
    schoolCombo_ = ui::placed(new QComboBox(this), names.schoolCombo, {60, 474, 240, 24});
    auto* sexBox = ui::placed(new QGroupBox(QStringLiteral("5、性别"), this), QString(), {0, 502, 300, 48});
    female_ = ui::placed(new QRadioButton(QStringLiteral("女"), sexBox), names.female, {12, 20, 60, 22});
    male_ = ui::placed(new QRadioButton(QStringLiteral("男"), sexBox), names.male, {92, 20, 60, 22});
    all_ = ui::placed(new QRadioButton(app::kAllChoice, sexBox), names.all, {172, 20, 70, 22});
    all_->setChecked(true);
    ui::placed(new QLabel(QStringLiteral("6、排序方式"), this), QString(), {0, 558, 90, 24});
    sortCombo_ = ui::placed(new QComboBox(this), names.sortCombo, {90, 558, 210, 24});
    setFixedSize(300, 584);

    // A choice whose entries cannot be read keeps the sheet, typed running
    // orders and remarks included.
    ui::connectReads(categoryList_, this, &SheetSelectionPanel::onCategorySelected, app::loginConnection);
    ui::connectReads(itemList_, this, &SheetSelectionPanel::onItemSelected, app::loginConnection);
    ui::connectReads(groupList_, this, &SheetSelectionPanel::onGroupSelected, app::loginConnection);
    ui::connectReads(schoolCombo_, this, &SheetSelectionPanel::onSchoolSelected, app::loginConnection);
    ui::connectReads(sortCombo_, this, &SheetSelectionPanel::onSortSelected, app::loginConnection);
    ui::connectReads(female_, this, &SheetSelectionPanel::onSexFemaleClicked, app::loginConnection);
    ui::connectReads(male_, this, &SheetSelectionPanel::onSexMaleClicked, app::loginConnection);
    ui::connectReads(all_, this, &SheetSelectionPanel::onSexAllClicked, app::loginConnection);
}

void SheetSelectionPanel::resetForShow()
{
    filters_.reset();
    // The blockers keep the emptying lists from firing selection handlers; the two combos are
    // cleared without blockers.
    const QSignalBlocker quietCategories(categoryList_), quietItems(itemList_), quietGroups(groupList_);
    categoryList_->removeAllRows();
    itemList_->removeAllRows();
    groupList_->removeAllRows();
    schoolCombo_->clear();
    sortCombo_->clear();
}

void SheetSelectionPanel::loadCategories()
{
    const QSignalBlocker quiet(categoryList_);
    categoryList_->removeAllRows();
    // An unreadable category read leaves the list empty.
    for (const reports::CategoryRow& c : reports::readEnabledCategories(app::loginConnection()).value_or(QList<reports::CategoryRow>()))
        categoryList_->addRow({c.code, c.name});
}

QString SheetSelectionPanel::selectedCategoryCode() const
{
    const int row = categoryList_->selectedRow();
    return row < 0 ? QString() : categoryList_->text(row, 0);
}

QString SheetSelectionPanel::selectedItemCode() const
{
    const int row = itemList_->selectedRow();
    return row < 0 ? QString() : itemList_->text(row, 0);
}

reports::SheetBuild SheetSelectionPanel::currentBuild() const
{
    reports::SheetBuild b;
    b.categoryCode = selectedCategoryCode();
    b.categoryName = categoryName_;
    b.itemCode = selectedItemCode();
    b.itemTitle = itemTitle_;
    const int group = groupList_->selectedRow();
    // With no group row selected, groupName becomes empty rather than the struct's default.
    b.groupName = group < 0 ? QString() : groupList_->text(group, 1);
    b.schoolText = schoolCombo_->currentText();
    b.genderText = genderText_;
    b.sortCaption = sortCaption_;
    return b;
}

void SheetSelectionPanel::checkAllSexes()
{
    all_->setChecked(true);
}

void SheetSelectionPanel::onCategorySelected()
{
    const int row = categoryList_->selectedRow();
    if (row < 0)
        return;
    {
        // Downstream lists are emptied quietly so no item or group handler runs for the removed
        // rows.
        const QSignalBlocker quietItems(itemList_), quietGroups(groupList_);
        itemList_->removeAllRows();
        groupList_->removeAllRows();
        schoolCombo_->clear();
    }
    checkAllSexes();
    const QString code = categoryList_->text(row, 0);
    // Only the category filter is set here; the other filters are reset when an item is chosen.
    filters_.category = FilterSlot::equals(FilterColumn::FormCategory, code);
    categoryName_ = categoryList_->text(row, 1);
    const QSignalBlocker quietItems(itemList_);
    for (const reports::ItemRow& item : reports::readCategoryItems(app::loginConnection(), code).value_or(QList<reports::ItemRow>()))
        itemList_->addRow({item.code, item.name});
    // No rebuild is requested yet; the grid is rebuilt once an item is chosen.
    emit categoryChosen();
}

void SheetSelectionPanel::onItemSelected()
{
    const int row = itemList_->selectedRow();
    if (row < 0)
        return;
    // Group, school and sex are cleared before the read, so the lists found cover the whole item
    // and not the previous narrowing.
    filters_.group = FilterSlot::none();
    filters_.school = FilterSlot::none();
    filters_.sex = FilterSlot::none();
    genderText_ = app::kAllChoice;
    const QString code = itemList_->text(row, 0);
    filters_.item = FilterSlot::equals(FilterColumn::EntryItem, code);
    itemTitle_ = code + QStringLiteral("、") + itemList_->text(row, 1);

    {
        const QSignalBlocker quietGroups(groupList_);
        groupList_->removeAllRows();
        schoolCombo_->clear();
        sortCombo_->clear();
        // Row 0 ("0", all) and combo index 0 stand for no filter.
        groupList_->addRow({QStringLiteral("0"), app::kAllChoice});
        schoolCombo_->addItem(app::kAllChoice);
        const scoring::EntryGroupsAndSchools found =
            scoring::readEntryGroupsAndSchools(app::loginConnection(), filters_, reports::currentReportScope());
        for (int g : found.groups)
            groupList_->addRow({QString::number(g), db::groupNameOrNumber(g)});
        schoolCombo_->addItems(found.schools);
        groupList_->selectRow(0);
        schoolCombo_->setCurrentIndex(0);
    }
    checkAllSexes();
    sortCombo_->addItems(scoring::entrySortCaptions());
    sortCombo_->setCurrentIndex(0);
    // The sort is set to the first mode directly, matching combo index 0.
    orderClause_ = scoring::entrySortOrderClause(scoring::kFirstSortMode);
    sortCaption_ = sortCombo_->itemText(0);
    emit itemChosen();
    // The item choice both announces itself and asks the page to rebuild.
    emit rebuildRequested();
}

void SheetSelectionPanel::onGroupSelected()
{
    const int row = groupList_->selectedRow();
    if (row < 0)
        return;
    // Row 0 removes the filter; any other row filters on the code in column 0, so "3" filters on
    // group 3.
    filters_.group = row == 0 ? FilterSlot::none()
                              : FilterSlot::equals(FilterColumn::FormGroup, groupList_->text(row, 0).toInt());
    emit rebuildRequested();
}

void SheetSelectionPanel::onSchoolSelected(int index)
{
    if (index < 0)
        return;
    // Index 0 is the all choice; any other index filters on that school's text.
    filters_.school =
        index == 0 ? FilterSlot::none() : FilterSlot::equals(FilterColumn::FormSchool, schoolCombo_->itemText(index));
    emit rebuildRequested();
}

void SheetSelectionPanel::setSex(const QString& sex)
{
    // An empty sex means all: no filter, and the caption is the all choice.
    filters_.sex = sex.isEmpty() ? FilterSlot::none() : FilterSlot::equals(FilterColumn::EntrySex, sex);
    genderText_ = sex.isEmpty() ? app::kAllChoice : sex;
    emit rebuildRequested();
}

void SheetSelectionPanel::onSexFemaleClicked()
{
    // Only the button that is now checked sets the sex; a click that leaves it unchecked does
    // nothing.
    if (female_->isChecked())
        setSex(QStringLiteral("女"));
}

void SheetSelectionPanel::onSexMaleClicked()
{
    if (male_->isChecked())
        setSex(QStringLiteral("男"));
}

void SheetSelectionPanel::onSexAllClicked()
{
    if (all_->isChecked())
        setSex(QString());
}

void SheetSelectionPanel::onSortSelected(int index)
{
    if (index >= 0) {
        // Modes are 1-based: index 0 is mode 1.
        const int mode = index + 1;
        if (mode == scoring::kCustomSortMode) {
            const std::optional<int> missing = scoring::countEntriesWithoutCustomOrder(app::loginConnection(), filters_,
                                                                                       reports::currentReportScope());
            // While any entry lacks a custom order, a message is shown and the method returns with
            // no rebuild, keeping the previous order and caption.
            if (missing && *missing > 0) {
                ui::showMessage(this, scoring::kCustomOrderMissing);
                return;
            }
            // An unreadable count keeps the order and rebuilds with it.
            if (missing) {
                orderClause_ = scoring::entrySortOrderClause(mode);
                sortCaption_ = sortCombo_->itemText(index);
            }
        } else {
            orderClause_ = scoring::entrySortOrderClause(mode);
            sortCaption_ = sortCombo_->itemText(index);
        }
    }
    // A negative index leaves the order unchanged but still requests a rebuild.
    emit rebuildRequested();
}

}  // namespace reports
