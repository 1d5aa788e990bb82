/*
 * Shows the logged-in unit's athletes for the chosen category as a paged grid, with buttons to
 * add, modify, delete, delete all, import, export, print and show member information. The
 * registration page drives it through resetForCategory, openForm, closeForm, onFormInserted,
 * onFormDeleted and onFormUnitRenamed; openForm lays the grid out before loading a page, since
 * filling needs the item lists the layout writes into the shared EntryFormContext. The selected
 * row is kept in that context as registrationGridRow. Each action asks chosenCategory_ for the
 * current category afresh, and every change that alters counts passes its totals to applyTotals,
 * which updates both the form's count box and the pager.
 */
#include "registration/AthleteListPanel.h"

#include "app/Session.h"
#include "exchange/SheetExport.h"
#include "members/MemberFeeDialog.h"
#include "registration/AthleteEntryDialog.h"
#include "registration/AthleteGrid.h"
#include "registration/AthletePager.h"
#include "registration/AthleteStore.h"
#include "registration/EntriesExport.h"
#include "registration/EntryFormPrint.h"
#include "registration/EntryImportDialog.h"
#include "registration/RegistrationChecks.h"
#include "registration/RegistrationFormPanel.h"
#include "registration/RegistrationRules.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace registration {

namespace {
// Creates a push button with the given caption and object name.
QPushButton* button(const char* name, const QString& caption) { return ui::named(new QPushButton(caption), name); }
}  // namespace

AthleteListPanel::AthleteListPanel(EntryFormContext& context, CategoryAccessor chosenCategory,
                                   RegistrationFormPanel* form, QWidget* parent)
    : QWidget(parent), ctx_(context), chosenCategory_(std::move(chosenCategory)), form_(form)
{
    buildControls();
}

void AthleteListPanel::buildControls()
{
    // Read-only and row-selecting: athletes change only through the athlete dialog and the delete
    // buttons.
    grid_ = ui::named(new ui::CellGrid, "高级表格1");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    addButton_ = button("按钮11", QStringLiteral("添加"));
    deleteButton_ = button("按钮12", QStringLiteral("删除"));
    modifyButton_ = button("按钮13", QStringLiteral("修改"));
    deleteAllButton_ = button("按钮14", QStringLiteral("删除全部"));
    exportButton_ = button("按钮19", QStringLiteral("导出"));
    printButton_ = button("参赛学校_按钮23", QStringLiteral("打印"));
    importButton_ = button("按钮41", QStringLiteral("导入"));
    memberButton_ = button("会员信息_超级按钮1", QStringLiteral("会员信息"));
    // Hidden until the page calls setMemberButtonVisible.
    memberButton_->hide();
    // The pager calls back into loadRegistrationEntriesPage whenever the shown page must be
    // re-read; the five strings name its controls.
    pager_ = new AthletePager(ctx_, {"上页_按钮7", "页数_编辑框23", "标签35", "总页数_编辑框24", "下页_按钮17"},
                              [this] { loadRegistrationEntriesPage(); }, this);
    exportLabel_ = ui::named(new QLabel, "导出进度_标签");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("3.录入运动员报名信息：")));
    top->addStretch();
    for (QPushButton* b : {addButton_, deleteButton_, modifyButton_, deleteAllButton_, importButton_, exportButton_,
                           printButton_, memberButton_})
        top->addWidget(b);
    auto* pager = new QHBoxLayout;
    pager->addWidget(exportLabel_, 1);
    pager->addWidget(ui::named(new QLabel(QStringLiteral("*注意:请分页打印")), "标签36"));
    pager->addSpacing(20);
    pager_->addTo(pager);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(grid_, 1);
    column->addLayout(pager);
    // Buttons stay disabled until a form is opened or inserted.
    setListButtonsEnabled(false);

    connect(addButton_, &QPushButton::clicked, this, &AthleteListPanel::onRegistrationAddAthleteClicked);
    connect(modifyButton_, &QPushButton::clicked, this, &AthleteListPanel::onRegistrationModifyAthleteClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &AthleteListPanel::onRegistrationDeleteAthleteClicked);
    connect(deleteAllButton_, &QPushButton::clicked, this, &AthleteListPanel::onRegistrationDeleteAllAthletesClicked);
    connect(grid_, &QTableWidget::currentCellChanged, this, &AthleteListPanel::onRegistrationGridRowSelected);
    connect(grid_, &ui::CellGrid::gridCellDoubleClicked, this, &AthleteListPanel::onRegistrationGridDoubleClicked);
    connect(importButton_, &QPushButton::clicked, this, &AthleteListPanel::onRegistrationImportClicked);
    connect(exportButton_, &QPushButton::clicked, this, &AthleteListPanel::onExportEntriesClicked);
    connect(printButton_, &QPushButton::clicked, this, &AthleteListPanel::onPrintEntryFormClicked);
    connect(memberButton_, &QPushButton::clicked, this, &AthleteListPanel::onRegistrationUploadMembersClicked);
}

void AthleteListPanel::setListButtonsEnabled(bool enabled)
{
    // The member button is left out, so only its visibility governs it.
    for (QPushButton* b : {addButton_, deleteButton_, modifyButton_, deleteAllButton_, exportButton_, importButton_,
                           printButton_})
        b->setEnabled(enabled);
}

// ------------------------------------------------------------ page's steps

void AthleteListPanel::resetForCategory()
{
    // Forgets the item columns and the selected row and empties the grid to no columns, ready for
    // another category's layout.
    ctx_.clearItemColumns();
    ctx_.registrationGridRow = 0;
    grid_->setGridRows(1);
    grid_->setGridColumns(0);
}

void AthleteListPanel::setMemberButtonVisible(bool visible) { memberButton_->setVisible(visible); }

void AthleteListPanel::openForm(const QString& category, int pageCount)
{
    // Buttons are enabled even when the layout fails; a page is read only after a successful
    // layout.
    pager_->start(pageCount);
    setListButtonsEnabled(true);
    if (layoutAthleteGrid(app::loginConnection(), grid_, category, ctx_.entryFormGroupCode, ctx_))
        loadRegistrationEntriesPage();
}

void AthleteListPanel::closeForm()
{
    setListButtonsEnabled(false);
    grid_->setGridRows(1);
    grid_->setGridColumns(0);
}

void AthleteListPanel::onFormInserted()
{
    const std::optional<CategoryChoice> category = chosenCategory_();
    // A newly inserted form has no athletes, so the totals are zero without a read.
    if (!category || !layoutAthleteGrid(app::loginConnection(), grid_, category->code, ctx_.entryFormGroupCode, ctx_))
        return;
    setListButtonsEnabled(true);
    applyTotals(FormTotals{0, 0});
}

void AthleteListPanel::onFormDeleted() { setListButtonsEnabled(false); }

void AthleteListPanel::onFormUnitRenamed(const QString& unitName)
{
    // Column 4 holds the unit name; row 0 is the title row and is skipped.
    for (int row = 1; row < grid_->gridRows(); ++row)
        grid_->setCellText(row, 4, unitName);
}

void AthleteListPanel::applyTotals(const FormTotals& totals)
{
    // The count box shows the formatted totals and the pager recounts its pages from the athlete
    // total.
    form_->countBox()->setText(formatEntryFormTotals(totals.athletes, totals.entries));
    pager_->recount(totals.athletes);
}

void AthleteListPanel::loadRegistrationEntriesPage()
{
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    // Cut to the title row before reading, so a failed read leaves an empty list rather than the
    // old page.
    grid_->setGridRows(1);
    const std::optional<std::vector<AthleteRow>> rows =
        readAthletePage(app::loginConnection(), app::loginState().currentUserName, category->code, ctx_.athletePage);
    if (rows)
        fillAthleteGrid(grid_, ctx_, ctx_.athletePage, *rows);
}

void AthleteListPanel::onRegistrationGridRowSelected()
{
    const int row = grid_->currentGridRow();
    // The title row and a missing current row both map to 0, meaning no athlete is selected.
    ctx_.registrationGridRow = row > 0 ? row : 0;
}

// --------------------------------------------------------------- athletes

void AthleteListPanel::openAthleteDialog(int mode, const CategoryChoice& category)
{
    AthleteDialogParams params;
    params.athleteDialogMode = mode;
    params.athleteDialogCategoryName = category.name;
    params.athleteDialogCategoryCode = category.code;
    // Totals come back only after a save; the callback re-reads the page when a save was refused
    // because another user changed the athlete.
    if (const std::optional<FormTotals> totals = openAthleteEntryDialog(ctx_, params, grid_, form_->countBox(), this,
                                                                        [this] { loadRegistrationEntriesPage(); }))
        applyTotals(*totals);
}

void AthleteListPanel::onRegistrationAddAthleteClicked()
{
    // Role and settings period are checked before the category is asked for; the category's period
    // and the athlete limit come after.
    if (!requireRegistrationRole(this) || !checkSettingsRegistrationPeriod(this))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (!checkCategoryRegistrationPeriod(this, ctx_) ||
        !checkAthleteLimit(this, app::loginState().currentUserName, category->code))
        return;
    openAthleteDialog(1, *category);
}

void AthleteListPanel::onRegistrationModifyAthleteClicked()
{
    if (!requireRegistrationRole(this) || !checkSettingsRegistrationPeriod(this))
        return;
    // The stored row can point past the grid after a page shrank, hence the upper bound as well as
    // the lower.
    if (ctx_.registrationGridRow <= 0 || ctx_.registrationGridRow >= grid_->gridRows()) {
        ui::showMessage(this, QStringLiteral("请选择需要修改的运动员！"));
        return;
    }
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (checkCategoryRegistrationPeriod(this, ctx_))
        openAthleteDialog(2, *category);
}

void AthleteListPanel::onRegistrationGridDoubleClicked()
{
    if (!requireRegistrationRole(this) || !checkSettingsRegistrationPeriod(this))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (!checkCategoryRegistrationPeriod(this, ctx_))
        return;
    // A double-click takes the current row itself rather than trusting the stored selection.
    const int row = grid_->currentGridRow();
    ctx_.registrationGridRow = row > 0 ? row : 0;
    if (ctx_.registrationGridRow > 0)
        openAthleteDialog(2, *category);
}

void AthleteListPanel::onRegistrationDeleteAthleteClicked()
{
    if (!requireRegistrationRole(this) || !checkSettingsRegistrationPeriod(this))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (!checkCategoryRegistrationPeriod(this, ctx_))
        return;
    // The row must also carry an entry number in column 1, which is the key of the delete.
    if (ctx_.registrationGridRow <= 0 || ctx_.registrationGridRow >= grid_->gridRows() ||
        grid_->cellText(ctx_.registrationGridRow, 1).isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择要删除的运动员信息！"));
        return;
    }
    const QString entryNumber = grid_->cellText(ctx_.registrationGridRow, 1);
    if (!ui::confirm(this, QStringLiteral("是否删除") + category->name + QStringLiteral("中，身份证号为：") + entryNumber +
                               QStringLiteral("的所有项目报名吗？")))
        return;
    const QString account = app::loginState().currentUserName;
    const QString hasScores = QStringLiteral("此运动员报名信息中已存在成绩数据,不得删除!");
    // Scores are counted before deleting; a failed count ends the action here.
    const std::optional<qint64> scores =
        countAthleteScores(app::loginConnection(), account, category->code, entryNumber);
    if (!scores)
        return;
    if (*scores > 0) {
        ui::showMessage(this, hasScores);
        return;
    }
    // The delete reports its own outcome, HasScores included, so the same refusal is shown
    // whichever step finds scores.
    const AthleteDeleteResult deleted = deleteAthlete(app::loginConnection(), account, category->code, entryNumber);
    switch (deleted.outcome) {
    case AthleteDeleteOutcome::HasScores:
        ui::showMessage(this, hasScores);
        return;
    case AthleteDeleteOutcome::Missing:
    case AthleteDeleteOutcome::Failed:
        ui::showWriteFailure(this, deleted.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    case AthleteDeleteOutcome::Deleted:
        break;
    }
    ui::showMessage(this, QStringLiteral("删除成功！"));
    // Totals are applied and the page re-read so the remaining athletes move up into the freed
    // row.
    applyTotals(deleted.totals);
    loadRegistrationEntriesPage();
}

void AthleteListPanel::onRegistrationDeleteAllAthletesClicked()
{
    // Unlike single delete, the category is resolved before the settings and category periods are
    // checked.
    if (!requireRegistrationRole(this))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (!checkSettingsRegistrationPeriod(this) || !checkCategoryRegistrationPeriod(this, ctx_))
        return;
    if (!ui::confirm(this, QStringLiteral("是否删除") + category->name + QStringLiteral("的所有学生报名吗？")))
        return;
    const QString account = app::loginState().currentUserName;
    const QString hasScores = QStringLiteral("此单位报名信息中已存在成绩数据,不得删除!");
    const std::optional<qint64> scores = countUnitScores(app::loginConnection(), account, category->code);
    if (!scores) {
        // The connection's last error when a connection exists, otherwise an empty DbError.
        ui::showWriteFailure(this, app::loginConnection() ? app::loginConnection()->lastError() : db::DbError{},
                             QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    }
    if (*scores > 0) {
        ui::showMessage(this, hasScores);
        return;
    }
    const AthleteDeleteResult deleted = deleteAllAthletes(app::loginConnection(), account, category->code);
    switch (deleted.outcome) {
    case AthleteDeleteOutcome::HasScores:
        ui::showMessage(this, hasScores);
        return;
    case AthleteDeleteOutcome::Missing:
        ui::showMessage(this, QStringLiteral("当前没有运动员报名信息！"));
        return;
    case AthleteDeleteOutcome::Failed:
        ui::showWriteFailure(this, deleted.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    case AthleteDeleteOutcome::Deleted:
        break;
    }
    ui::showMessage(this, QStringLiteral("删除成功！"));
    // No page is re-read: with every athlete gone only the title row remains.
    grid_->setGridRows(1);
    applyTotals(deleted.totals);
}

// ------------------------------------------------- import, export, print

void AthleteListPanel::onRegistrationImportClicked()
{
    if (!requireRegistrationRole(this))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    // Import is allowed only while entryFormState is 2.
    if (ctx_.entryFormState != 2) {
        ui::showMessage(this, QStringLiteral("当前项目还未进行报名，不能导入！"));
        return;
    }
    EntryImportDialog dialog(app::loginState().currentUserName, category->code, this);
    dialog.exec();
    // Totals exist only when the import dialog committed rows; only then are the count and the
    // page refreshed.
    if (dialog.importedTotals()) {
        applyTotals(*dialog.importedTotals());
        loadRegistrationEntriesPage();
    }
}

void AthleteListPanel::onExportEntriesClicked()
{
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    const QString path = ui::chooseSaveFile(this, QStringLiteral("导出"), exchange::texts::kDialogFilter,
                                            category->name + QStringLiteral("报名.xls"));
    // An empty path ends the export before anything runs.
    if (path.isEmpty())
        return;
    // Export progress is reported in exportLabel_.
    startEntriesExport(this, exportLabel_, path, app::loginState().currentUserName, category->code);
}

void AthleteListPanel::onPrintEntryFormClicked()
{
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    EntryFormPrintData data;
    data.categoryName = category->name;
    data.printDate = app::loginState().serverNow.date();
    data.pageText = pager_->pageText();
    data.pageCountText = pager_->pageCountText();
    data.group = ctx_.entryFormGroupCode;
    form_->fillPrintData(data);
    // Copies the grid cell by cell, title row included, so the print shows exactly the page now
    // displayed.
    for (int row = 0; row < grid_->gridRows(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid_->gridColumns(); ++column)
            cells << grid_->cellText(row, column);
        data.grid << cells;
    }
    // Legend items are read only when printsItemLegend accepts the page texts.
    if (printsItemLegend(data.pageText, data.pageCountText))
        data.legendItems = readLegendItems(app::loginConnection(), category->code, ctx_.entryFormGroupCode);
    // The print source is laid out from the data first, then printed under the category's form
    // title.
    layoutEntryFormPrint(printSource_, data);
    ui::printTable(printSource_, this, category->name + QStringLiteral("报名表"));
}

// 会员信息: the member fee dialog of the logged-in unit for the chosen
// category; it only shows and prints here.
void AthleteListPanel::onRegistrationUploadMembersClicked()
{
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    members::MemberFeeDialogParams params;
    params.memberFeeDialogCaller = 1;
    params.categoryCode = category->code;
    params.categoryName = category->name;
    params.unitAccount = app::loginState().currentUserName;
    params.unitName = ctx_.entryFormUnitName;
    members::openMemberFeeDialog(this, params);
}

}  // namespace registration
