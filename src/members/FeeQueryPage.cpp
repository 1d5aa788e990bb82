/*
 * Builds the fee query page: a list of membership categories, a host unit combo, a summary with
 * one row per unit account, and a grid with one row per member entrant, both listings drawn from
 * loadFeeEntrants. Selecting a category reads its fee mode and then refills the combo, the summary
 * and the grid. Selecting a host unit refills only the summary, and selecting a summary row
 * narrows the grid to that unit account. The four feeQuery fields hold the current choices, and
 * listingFilter turns them into the filter both listings share.
 */
#include "members/FeeQueryPage.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "exchange/SheetExport.h"
#include "members/MemberExchange.h"
#include "members/CompactGrid.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace members {

namespace {
// The index of the hidden 用户名 column, the 17th and last column of the summary. A selected row's
// unit account is read from it, and the export stops just before it.
constexpr int kAccountColumn = 16;
// For a unit user the category list keeps only enabled categories, and every listing is limited to
// the login's own host unit.
bool isUnitUser() { return app::loginState().currentUserRole == db::UserRole::Unit; }
}  // namespace

FeeQueryPage::FeeQueryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FeeQueryPage"));
    categories_ = ui::placed(new ui::ReportList, "模型类别_超级列表框7", this, 8, 8, 199, 448);
    categories_->setColumns({{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 300}});
    ui::placed(new QLabel(QStringLiteral("定点单位：")), "透明标签123", this, 9, 469, 80, 16);
    hostUnits_ = ui::placed(new QComboBox, "定点单位_会员_组合框1", this, 8, 488, 200, 20);
    auto* paid = ui::placed(new QGroupBox(QStringLiteral("缴费否")), "分组框21", this, 8, 528, 200, 48);
    ui::placed(new QRadioButton(QStringLiteral("已缴费")), "单选框19", paid, 8, 20, 60, 20);
    ui::placed(new QRadioButton(QStringLiteral("未缴费")), "单选框20", paid, 70, 20, 60, 20);
    ui::placed(new QRadioButton(QStringLiteral("全部")), "单选框21", paid, 132, 20, 60, 20);
    summary_ = ui::placed(new ui::ReportList, "超级列表框4", this, 215, 8, 785, 216);
    summary_->setColumns({{QStringLiteral("序号"), 40},     {QStringLiteral("单位"), 150},
                          {QStringLiteral("单位地址"), 150}, {QStringLiteral("联系电话"), 88},
                          {QStringLiteral("模型类别"), 60}, {QStringLiteral("组别"), 38},
                          {QStringLiteral("参赛人数"), 60}, {QStringLiteral("参赛人项"), 60},
                          {QStringLiteral("定点单位"), 150}, {QStringLiteral("领队姓名"), 60},
                          {QStringLiteral("领队电话"), 88}, {QStringLiteral("教练姓名"), 60},
                          {QStringLiteral("教练电话"), 88}, {QStringLiteral("应缴金额"), 60},
                          {QStringLiteral("已缴金额"), 60}, {QStringLiteral("未缴金额"), 60},
                          {QStringLiteral("用户名"), 0}});
    // Hidden, so each summary row carries its account without showing it.
    summary_->setColumnHidden(kAccountColumn, true);
    auto* exportButton = ui::placed(new QPushButton(QStringLiteral("导出")), "按钮40_导出单位缴费", this, 584, 230, 64, 24);
    grid_ = ui::placed(new ui::CellGrid, "高级表格9", this, 215, 259, 785, 325);
    // The grid is read only and selects whole rows.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    useCompactFont(grid_);
    setupMemberFeeQueryGrid();

    ui::connectReads(categories_, this, &FeeQueryPage::onFeeQueryCategorySelected, app::loginConnection);
    ui::connectReads(hostUnits_, this, &FeeQueryPage::onFeeQueryHostUnitSelected, app::loginConnection);
    ui::connectReads(summary_, this, &FeeQueryPage::onUnitFeeRowSelected, app::loginConnection);
    connect(exportButton, &QPushButton::clicked, this, &FeeQueryPage::onExportUnitFeesClicked);
}

void FeeQueryPage::setupMemberFeeQueryGrid()
{
    const QList<std::pair<QString, int>> columns = {
        {QStringLiteral("序号"), 30},     {QStringLiteral("会员号"), 140},   {QStringLiteral("姓名"), 50},
        {QStringLiteral("性别"), 32},     {QStringLiteral("单位"), 170},     {QStringLiteral("组别"), 40},
        {QStringLiteral("定点单位"), 170}, {QStringLiteral("模型类别"), 55}, {QStringLiteral("项目"), 80},
        {QStringLiteral("年度标准"), 55}, {QStringLiteral("已缴会费"), 55}, {QStringLiteral("本期应缴"), 55},
        {QStringLiteral("本期已缴"), 55}, {QStringLiteral("本期未缴"), 55}};
    // Each fill of the grid calls this again first, resetting it to a single row under the 14
    // headed columns.
    grid_->setGridRows(1);
    grid_->setGridColumns(columns.size());
    for (int c = 0; c < columns.size(); ++c)
        grid_->setColumn(c, columns.at(c).first, columns.at(c).second);
    grid_->setFixedColumns(columns.size());
}

void FeeQueryPage::load()
{
    // Signals stay blocked while the lists are emptied, so clearing them does not run the
    // selection handlers.
    categories_->blockSignals(true);
    categories_->removeAllRows();
    categories_->blockSignals(false);
    hostUnits_->clear();
    hostUnits_->setEnabled(true);
    summary_->blockSignals(true);
    summary_->removeAllRows();
    summary_->blockSignals(false);
    setupMemberFeeQueryGrid();
    // Every choice is cleared, so nothing is listed until a category is picked again.
    feeQueryCategory_.clear();
    feeQueryHostUnit_.reset();
    feeQueryUnit_.clear();
    // Only categories with hyz='Y' are offered, and a unit user is shown only those that also have
    // sfqy='Y'. Both lists are ordered by scrq, then by code.
    db::ResultSet r = db::runQuery(
        app::loginConnection(),
        isUnitUser() ? QStringLiteral("select lbdm, lbmc from zvk_mxlb where hyz='Y' and sfqy='Y' order by scrq, lbdm")
                     : QStringLiteral("select lbdm, lbmc from zvk_mxlb where hyz='Y' order by scrq, lbdm"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categories_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc"))});
}

FeeEntrantFilter FeeQueryPage::listingFilter() const
{
    FeeEntrantFilter filter;
    filter.category = feeQueryCategory_;
    filter.mode = feeQueryFeeMode_;
    // A unit user is always filtered to its login host unit, whatever the combo shows. Anyone else
    // gets the combo's choice, where none means any host unit.
    filter.hostUnit = isUnitUser() ? std::optional<QString>(app::loginState().hostUnitName) : feeQueryHostUnit_;
    return filter;
}

void FeeQueryPage::onFeeQueryCategorySelected(int row)
{
    // A row below 0 comes with a cleared selection and changes nothing.
    if (row < 0)
        return;
    feeQueryCategory_ = categories_->text(row, 0);
    // A category without fee rows lists its entrants with no fee.
    feeQueryFeeMode_ = readFeeMode(app::loginConnection(), feeQueryCategory_).value_or(FeeMode::None);
    // Host unit and unit choices made under the previous category no longer apply, so both are
    // reset before the combo, the summary and the grid are refilled.
    feeQueryHostUnit_.reset();
    feeQueryUnit_.clear();
    hostUnits_->clear();
    fillFeeQueryHostUnitCombo();
    fillUnitFeeSummaryList();
    fillMemberFeeQueryGrid();
}

void FeeQueryPage::fillFeeQueryHostUnitCombo()
{
    if (isUnitUser()) {
        // A unit user without a host unit gets an empty combo, and both listings stay empty for
        // that user too.
        if (app::loginState().hostUnitName.isEmpty())
            return;
        hostUnits_->addItem(app::loginState().hostUnitName);
        hostUnits_->setCurrentIndex(0);
        // Locked on its only entry, so a unit user cannot choose another host unit.
        hostUnits_->setEnabled(false);
        feeQueryHostUnit_ = app::loginState().hostUnitName;
    } else {
        hostUnits_->setEnabled(true);
        // Entry 0 is 全部, which onFeeQueryHostUnitSelected maps to no host unit condition.
        hostUnits_->addItem(QStringLiteral("全部"));
        db::ResultSet r = db::runQuery(
            app::loginConnection(),
            // Forms without a host unit are listed under an empty entry.
            QStringLiteral("select distinct coalesce(dddw, '') as dddw from zvk_bmxxb where mxlb=? order by dddw"),
            {feeQueryCategory_});
        for (r.seekRow(0); !r.atEnd(); r.nextRow())
            hostUnits_->addItem(r.readText(QStringLiteral("dddw")));
        hostUnits_->setCurrentIndex(0);
    }
    feeQueryUnit_.clear();
}

void FeeQueryPage::onFeeQueryHostUnitSelected(int index)
{
    if (isUnitUser())
        return;
    // Index 0 (全部), or no current entry, drops the condition. Any other entry, including the empty
    // one for forms without a host unit, filters on its exact text. Only the summary is refilled
    // here; the grid keeps its current listing.
    if (index <= 0)
        feeQueryHostUnit_.reset();
    else
        feeQueryHostUnit_ = hostUnits_->itemText(index);
    fillUnitFeeSummaryList();
}

void FeeQueryPage::fillUnitFeeSummaryList()
{
    summary_->blockSignals(true);
    summary_->removeAllRows();
    summary_->blockSignals(false);
    // Nothing is listed without a category, or for a unit user without a host unit.
    if (feeQueryCategory_.isEmpty() || (isUnitUser() && app::loginState().hostUnitName.isEmpty()))
        return;
    const auto entrants = loadFeeEntrants(app::loginConnection(), listingFilter());
    if (!entrants)
        return;
    // One row per form: the entrants come ordered by unit account.
    for (size_t i = 0; i < entrants->size();) {
        const FeeEntrant& first = entrants->at(i);
        Cents due = 0, paid = 0;
        size_t j = i;
        for (; j < entrants->size() && entrants->at(j).account == first.account; ++j) {
            due += entrants->at(j).figures.dueThisTime();
            paid += entrants->at(j).figures.paidForCategory;
        }
        // The row number counts the rows already added, and the account goes last, into the hidden
        // column.
        summary_->addRow({QString::number(summary_->rowCount() + 1), first.unitName, first.unitAddress,
                          first.telephone, feeQueryCategory_, db::groupName(first.formGroup), first.athleteCount,
                          first.entryCount, first.hostUnit, first.leaders, first.leaderPhones, first.coaches,
                          first.coachPhones, amountText(due), amountText(paid), amountText(due - paid),
                          first.account});
        i = j;
    }
}

void FeeQueryPage::onUnitFeeRowSelected(int row)
{
    if (row < 0)
        return;
    // The account taken from the hidden column narrows the grid to that unit.
    feeQueryUnit_ = summary_->text(row, kAccountColumn);
    fillMemberFeeQueryGrid();
}

void FeeQueryPage::fillMemberFeeQueryGrid()
{
    setupMemberFeeQueryGrid();
    if (feeQueryCategory_.isEmpty() || (isUnitUser() && app::loginState().hostUnitName.isEmpty()))
        return;
    FeeEntrantFilter filter = listingFilter();
    // An empty feeQueryUnit_ lists the entrants of every unit. Otherwise the filter is the same
    // one the summary uses.
    filter.account = feeQueryUnit_;
    const auto entrants = loadFeeEntrants(app::loginConnection(), filter);
    if (!entrants)
        return;
    Cents due = 0, paid = 0, open = 0;
    // Painting is held off while the cells are written and turned back on at the end.
    grid_->setUpdatesEnabled(false);
    // Row 0 holds the headings, rows 1 to n hold the entrants, and row n+1 holds the totals. With
    // 3 entrants the grid has 5 rows and the totals sit in row 4.
    grid_->setGridRows(static_cast<int>(entrants->size()) + 2);
    int row = 0;
    for (const FeeEntrant& e : *entrants) {
        ++row;
        const QStringList texts = {QString::number(row),
                                   e.memberNumber,
                                   e.name,
                                   e.sex,
                                   e.unitName,
                                   db::groupName(e.group),
                                   e.hostUnit,
                                   feeQueryCategory_,
                                   e.items,
                                   amountText(e.figures.annualStandard),
                                   amountText(e.figures.paidInYear),
                                   amountText(e.figures.dueThisTime()),
                                   amountText(e.figures.paidForCategory),
                                   amountText(e.figures.toPay())};
        for (int c = 0; c < texts.size(); ++c)
            grid_->setCellText(row, c, texts.at(c));
        due += e.figures.dueThisTime();
        paid += e.figures.paidForCategory;
        // open sums toPay, so an entrant's negative amount reduces the total.
        open += e.figures.toPay();
    }
    const int total = row + 1;
    grid_->setCellText(total, 0, QStringLiteral("合计"));
    // Columns 11 to 13 are 本期应缴, 本期已缴 and 本期未缴, the only columns given a total.
    grid_->setCellText(total, 11, amountText(due));
    grid_->setCellText(total, 12, amountText(paid));
    grid_->setCellText(total, 13, amountText(open));
    for (int c = 0; c < grid_->gridColumns(); ++c)
        grid_->setCellBackground(total, c, kTotalRowColour);
    grid_->setUpdatesEnabled(true);
}

void FeeQueryPage::onExportUnitFeesClicked()
{
    const QString path = ui::chooseSaveFile(this, QStringLiteral("导出单位缴费"), exchange::texts::kDialogFilter,
                                            QStringLiteral("单位缴费.xls"), QStringLiteral("xls"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    std::vector<QVariantList> rows;
    for (int r = 0; r < summary_->rowCount(); ++r) {
        QVariantList values;
        // Every shown column is exported, and the hidden account column is left out.
        for (int c = 0; c < kAccountColumn; ++c)
            values << summary_->text(r, c);
        rows.push_back(values);
    }
    // The rows exported are whatever the summary holds now, under its current category and host
    // unit.
    exportInHandler(this, path, exchange::TemplateId::UnitFeeExport,
                    exchange::templateTitles(exchange::TemplateId::UnitFeeExport), rows);
}

}  // namespace members
