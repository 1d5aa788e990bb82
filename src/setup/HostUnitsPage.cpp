/*
 * Maintains host units from one page: a list of unit names, a form for adding, modifying and
 * deleting the chosen unit, and below them the enabled categories beside a grid of the
 * registration forms the unit holds for the chosen category. Choosing a unit reads its row into
 * the form and into seen_, which modify and delete hand to the store so that a row another user
 * changed is not written over. storedAccountLink_ keeps the unit's link so the account combo can
 * be restored. Writes need the super-user check, and every read and write uses the login
 * connection.
 */
#include "setup/HostUnitsPage.h"

#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/HostUnitEntrants.h"
#include "setup/HostUnitLink.h"
#include "setup/HostUnitRecords.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace setup {

using hostunits::HostUnitRecord;
using hostunits::SaveResult;

namespace {
// Shared by add and modify when the chosen account is already linked to another unit.
const QString kLinkTaken = QStringLiteral("该校已关联到其它定点单位帐户,无法关联到该校！");
}  // namespace

HostUnitsPage::HostUnitsPage(QWidget* parent) : QWidget(parent)
{
    // Limits follow the columns of zvk_dddw.
    nameBox_ = ui::namedGbkEdit(QStringLiteral("单位名称_编辑框1"), 100);
    addressBox_ = ui::namedGbkEdit(QStringLiteral("单位地址_编辑框3"), 200);
    regionCombo_ = ui::named(new QComboBox, QStringLiteral("区域_组合框1"));
    unitHeadBox_ = ui::namedGbkEdit(QStringLiteral("学校负责_编辑框4"), 50);
    unitPhoneBox_ = ui::namedGbkEdit(QStringLiteral("学校电话_编辑框5"), 50);
    competitionHeadBox_ = ui::namedGbkEdit(QStringLiteral("竞赛负责_编辑框6"), 50);
    competitionPhoneBox_ = ui::namedGbkEdit(QStringLiteral("竞赛电话_编辑框7"), 50);
    profileBox_ = ui::named(new QPlainTextEdit, QStringLiteral("学校简介_编辑框8"));
    accountCombo_ = ui::named(new QComboBox, QStringLiteral("定点单位关联_组合框2"));
    unitList_ = ui::named(new QListWidget, QStringLiteral("列表框1"));
    clearButton_ = ui::named(new QPushButton(QStringLiteral("清空")), QStringLiteral("清空_按钮1"));
    addButton_ = ui::named(new QPushButton(QStringLiteral("添加")), QStringLiteral("添加_按钮2"));
    modifyButton_ = ui::named(new QPushButton(QStringLiteral("修改")), QStringLiteral("修改_按钮3"));
    deleteButton_ = ui::named(new QPushButton(QStringLiteral("删除")), QStringLiteral("删除_按钮4"));
    categoryList_ = ui::named(new ui::ReportList, QStringLiteral("定点单位_模型类别_超级列表框4"));
    categoryList_->setColumns({{QStringLiteral("类别代码"), 70}, {QStringLiteral("模型类别名称"), 150}});
    entrantGrid_ = ui::named(new ui::CellGrid, QStringLiteral("高级表格3"));
    // The count comes from entrantColumns, so the grid and the rows built for it agree.
    entrantGrid_->setFixedColumns(static_cast<int>(hostunits::entrantColumns().size()));

    profileBox_->setFixedHeight(70);
    unitList_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("单位名称：")), 0, 0);
    form->addWidget(nameBox_, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("单位地址：")), 1, 0);
    form->addWidget(addressBox_, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("所处区域：")), 2, 0);
    form->addWidget(regionCombo_, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("关联到帐户：")), 2, 2);
    form->addWidget(accountCombo_, 2, 3);
    form->addWidget(new QLabel(QStringLiteral("单位负责人：")), 3, 0);
    form->addWidget(unitHeadBox_, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("联系电话：")), 3, 2);
    form->addWidget(unitPhoneBox_, 3, 3);
    form->addWidget(new QLabel(QStringLiteral("竞赛负责人：")), 4, 0);
    form->addWidget(competitionHeadBox_, 4, 1);
    form->addWidget(new QLabel(QStringLiteral("联系电话：")), 4, 2);
    form->addWidget(competitionPhoneBox_, 4, 3);
    form->addWidget(new QLabel(QStringLiteral("学校简介\n（路线）：")), 5, 0);
    form->addWidget(profileBox_, 5, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {clearButton_, addButton_, modifyButton_, deleteButton_})
        buttons->addWidget(b);
    buttons->addStretch();
    form->addLayout(buttons, 6, 1, 1, 3);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("单位名称：")));
    listColumn->addWidget(unitList_);
    auto* top = new QHBoxLayout;
    // The list takes one part of the width and the form three; below them, the category list and
    // the grid share the width the same way.
    top->addLayout(listColumn, 1);
    top->addLayout(form, 3);

    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(new QLabel(QStringLiteral("当前报定点单位学校：")));
    gridColumn->addWidget(entrantGrid_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(categoryList_, 1);
    bottom->addLayout(gridColumn, 3);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(bottom, 1);

    // Choosing a unit, clearing the form and choosing a category are wired through
    // ui::connectReads with the login connection; the three write buttons connect directly.
    ui::connectReads(unitList_, this, &HostUnitsPage::onHostUnitListSelected, app::loginConnection);
    connect(addButton_, &QPushButton::clicked, this, &HostUnitsPage::onAddHostUnitClicked);
    connect(modifyButton_, &QPushButton::clicked, this, &HostUnitsPage::onModifyHostUnitClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &HostUnitsPage::onDeleteHostUnitClicked);
    ui::connectReads(clearButton_, this, &HostUnitsPage::onClearHostUnitFormClicked, app::loginConnection);
    ui::connectReads(categoryList_, this, &HostUnitsPage::onHostUnitsCategorySelected, app::loginConnection);
}

void HostUnitsPage::load()
{
    // Clearing comes first so that no earlier read survives a reload; it also refills the account
    // combo.
    clearHostUnitForm();
    fillHostUnitList();
    fillRegionCombo();
    setupHostUnitEntrantGrid();
}

// ---------------------------------------------------------------- loaders

void HostUnitsPage::clearHostUnitForm()
{
    // Dropping seen_ makes modify and delete refuse until a unit is read again. The name box is
    // enabled again because only a new unit's name may be typed.
    seen_.reset();
    nameBox_->setEnabled(true);
    emptyFormBoxes();
    fillHostUnitAccountCombo();
}

void HostUnitsPage::fillHostUnitAccountCombo()
{
    // Refilled on every clear so that accounts audited since the last load are offered. No entry
    // is chosen, which leaves the form's link absent.
    accountCombo_->clear();
    accountCombo_->addItems(hostunits::offeredAccountLinks(app::loginConnection()));
    accountCombo_->setCurrentIndex(-1);
}

void HostUnitsPage::fillHostUnitList()
{
    // Refilling must not count as choosing a unit: the form keeps what it shows.
    const QSignalBlocker blocker(unitList_);
    unitList_->clear();
    db::ResultSet r = db::runQuery(app::loginConnection(), QStringLiteral("select dwmc from zvk_dddw order by dwmc"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        unitList_->addItem(r.readText(QStringLiteral("dwmc")));
}

void HostUnitsPage::fillRegionCombo()
{
    regionCombo_->clear();
    db::ResultSet r = db::runQuery(app::loginConnection(), QStringLiteral("select qymc from zvk_qyb order by qymc"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        regionCombo_->addItem(r.readText(QStringLiteral("qymc")));
    // With no region chosen, the form's region is empty, and completeForAdd refuses it until one
    // is picked.
    regionCombo_->setCurrentIndex(-1);
}

void HostUnitsPage::setupHostUnitEntrantGrid()
{
    // Setting the columns to zero first drops the old ones before the titles are set again. The
    // single row is the title row, since data rows are written from row 1.
    entrantGrid_->clearGrid();
    entrantGrid_->setGridColumns(0);
    const auto& columns = hostunits::entrantColumns();
    entrantGrid_->setGridColumns(static_cast<int>(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        entrantGrid_->setColumn(c, columns.at(c).title, columns.at(c).width);
    entrantGrid_->setGridRows(1);
}

// ---------------------------------------------------------------- helpers

bool HostUnitsPage::mayWrite()
{
    // Every write handler asks first, and a false answer stops the write.
    return app::roles::requireSuperUser(this);
}

void HostUnitsPage::emptyFormBoxes()
{
    // Only the boxes are emptied; seen_ is left to the caller.
    for (ui::GbkLineEdit* b : {nameBox_, addressBox_, unitHeadBox_, unitPhoneBox_, competitionHeadBox_,
                               competitionPhoneBox_})
        b->clear();
    profileBox_->clear();
    regionCombo_->setCurrentIndex(-1);
    accountCombo_->setCurrentIndex(-1);
}

void HostUnitsPage::emptyEntrantGrid()
{
    entrantGrid_->clearGrid();
    entrantGrid_->setGridRows(1);
    // Unlike setupHostUnitEntrantGrid, this leaves no columns, so the grid shows nothing until a
    // category is chosen.
    entrantGrid_->setGridColumns(0);
}

// An empty link shows as "无", which means the same; a link that is not
// offered (its account changed or is no longer audited) shows no choice.
void HostUnitsPage::showAccountLink(const QString& link)
{
    const QString shown = hostunits::linksNoAccount(link) ? hostunits::kNoAccountLink : link;
    // With no choice shown, formRecord sends no link, so a modify keeps the stored one instead of
    // dropping it.
    accountCombo_->setCurrentIndex(accountCombo_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

HostUnitRecord HostUnitsPage::formRecord() const
{
    HostUnitRecord r;
    r.name = nameBox_->text();
    r.address = addressBox_->text();
    // An unchosen region becomes empty rather than the combo's text, so the completeness checks
    // see it as missing.
    r.region = regionCombo_->currentIndex() >= 0 ? regionCombo_->currentText() : QString();
    r.unitHead = unitHeadBox_->text();
    r.unitPhone = unitPhoneBox_->text();
    r.competitionHead = competitionHeadBox_->text();
    r.competitionPhone = competitionPhoneBox_->text();
    r.profile = profileBox_->toPlainText();
    // The link is set only when the combo has a choice; otherwise the store keeps the current link
    // on modify and stores "无" on add.
    if (accountCombo_->currentIndex() >= 0)
        r.accountLink = accountCombo_->currentText();
    return r;
}

QString HostUnitsPage::selectedUnitName() const
{
    const auto items = unitList_->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// ---------------------------------------------------------------- handlers

void HostUnitsPage::onHostUnitListSelected()
{
    // The form and seen_ are emptied before the read, so a failed read leaves nothing that a
    // modify or delete could write over.
    emptyFormBoxes();
    seen_.reset();
    if (unitList_->selectedItems().isEmpty())
        return;
    const QString name = selectedUnitName();
    if (const auto unit = hostunits::readHostUnit(app::loginConnection(), name)) {
        seen_ = unit;
        nameBox_->setText(unit->name);
        addressBox_->setText(unit->address);
        unitHeadBox_->setText(unit->unitHead);
        unitPhoneBox_->setText(unit->unitPhone);
        competitionHeadBox_->setText(unit->competitionHead);
        competitionPhoneBox_->setText(unit->competitionPhone);
        profileBox_->setPlainText(unit->profile);
        regionCombo_->setCurrentIndex(regionCombo_->findText(unit->region, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // The stored link is kept apart from the combo so it can be shown again after a refused
        // link.
        storedAccountLink_ = unit->accountLink.value_or(QString());
        showAccountLink(storedAccountLink_);
        // The name is the key and modify keeps it, so the box is locked while a stored unit is
        // shown.
        nameBox_->setEnabled(false);
    }

    // The category list and grid are rebuilt even when the unit could not be read, with the
    // enabled categories in code order.
    categoryList_->removeAllRows();
    emptyEntrantGrid();
    db::ResultSet r = db::runQuery(
        app::loginConnection(), QStringLiteral("select lbdm, lbmc from zvk_mxlb where sfqy=? order by lbdm"), {db::YesNoFlag::Yes});
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categoryList_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc"))});
}

void HostUnitsPage::onAddHostUnitClicked()
{
    if (!mayWrite())
        return;
    const HostUnitRecord record = formRecord();
    if (!hostunits::completeForAdd(record)) {
        ui::showMessage(this, QStringLiteral("请将资料填写完整！"));
        return;
    }
    const hostunits::SaveOutcome out = hostunits::addHostUnit(app::loginConnection(), record);
    switch (out.result) {
    case SaveResult::NameTaken:
        ui::showMessage(this, QStringLiteral("当前定点单位名称已存在，请重新输入。"));
        return;
    case SaveResult::LinkTaken:
        ui::showMessage(this, kLinkTaken);
        return;
    case SaveResult::Changed:
    case SaveResult::Failed:
        ui::showWriteFailure(this, out.error, QStringLiteral("操作失败！"));
        return;
    case SaveResult::Saved:
        break;
    }
    ui::showMessage(this, QStringLiteral("添加定点单位成功"));
    // The form shows the unit as stored: a modify may follow.
    seen_ = out.stored;
    if (seen_)
        nameBox_->setText(seen_->name);
    fillHostUnitList();
}

void HostUnitsPage::onModifyHostUnitClicked()
{
    if (!mayWrite())
        return;
    const HostUnitRecord record = formRecord();
    // The form's name must be the unit that was read. This check runs before the completeness
    // check, so an unread form gets the not-read message.
    if (!unitWasRead(record.name))
        return;
    if (!hostunits::completeForModify(record)) {
        ui::showMessage(this, QStringLiteral("各项目必须填写!"));
        return;
    }
    // A copy is taken because readAgain below can reset seen_.
    const HostUnitRecord seen = *seen_;
    const hostunits::SaveOutcome out = hostunits::modifyHostUnit(app::loginConnection(), seen, record);
    switch (out.result) {
    case SaveResult::LinkTaken:
        ui::showMessage(this, kLinkTaken);
        // The combo returns to the link the unit holds, since nothing was written.
        showAccountLink(storedAccountLink_);
        return;
    case SaveResult::Changed:
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        readAgain(seen.name);
        return;
    // modifyInTransaction never answers NameTaken, so here it is treated only as a failure.
    case SaveResult::NameTaken:
    case SaveResult::Failed:
        ui::showWriteFailure(this, out.error, QStringLiteral("修改失败!"));
        return;
    case SaveResult::Saved:
        break;
    }
    ui::showMessage(this, QStringLiteral("修改成功!"));
    seen_ = out.stored;
    // When no link was chosen, the unit kept its link, so storedAccountLink_ is still right.
    if (record.accountLink)
        storedAccountLink_ = *record.accountLink;
}

bool HostUnitsPage::unitWasRead(const QString& name)
{
    if (seen_ && seen_->name == name)
        return true;
    ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
    return false;
}

// The list is refilled with its signals blocked and the unit is chosen again. A unit that no
// longer exists leaves an empty form instead, so nothing stale can be written.
void HostUnitsPage::readAgain(const QString& name)
{
    fillHostUnitList();
    const auto found = unitList_->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty()) {
        clearHostUnitForm();
        return;
    }
    unitList_->setCurrentItem(found.first());
}

void HostUnitsPage::onDeleteHostUnitClicked()
{
    // Without a chosen unit the click does nothing, before the rights check is even made.
    if (unitList_->selectedItems().isEmpty())
        return;
    if (!mayWrite())
        return;
    const QString name = selectedUnitName();
    // The chosen list entry must be the unit the form read, so a delete never acts on a row whose
    // read failed.
    if (!unitWasRead(name))
        return;
    if (!ui::confirm(this, QStringLiteral("是否真的将‘%1’删除吗？").arg(name)))
        return;
    const HostUnitRecord seen = *seen_;
    const hostunits::SaveOutcome out = hostunits::deleteHostUnit(app::loginConnection(), seen);
    if (out.result == SaveResult::Changed) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        readAgain(seen.name);
        return;
    }
    if (out.result != SaveResult::Saved) {
        ui::showWriteFailure(this, out.error, QStringLiteral("操作失败！"));
        return;
    }
    ui::showMessage(this, QStringLiteral("删除成功"));
    fillHostUnitList();
    // Clearing after the refill drops seen_, so the deleted unit cannot be modified or deleted
    // again from the form.
    clearHostUnitForm();
}

void HostUnitsPage::onClearHostUnitFormClicked() { clearHostUnitForm(); }

void HostUnitsPage::onHostUnitsCategorySelected()
{
    // The grid is reset to its titles first, so a missing choice or a failed read leaves no stale
    // rows.
    setupHostUnitEntrantGrid();
    const int row = categoryList_->selectedRow();
    const QString unit = selectedUnitName();
    if (row < 0 || unit.isEmpty())
        return;
    const auto forms = hostunits::readEntrantForms(app::loginConnection(), unit, categoryList_->text(row, 0));
    if (!forms)
        return;
    const QList<QStringList> rows = hostunits::entrantGridRows(*forms);
    // One row more than the data, for the title row: two forms give three data rows with the
    // total, and a four-row grid.
    entrantGrid_->setGridRows(static_cast<int>(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            entrantGrid_->setCellText(r + 1, c, rows.at(r).at(c));
}

}  // namespace setup
