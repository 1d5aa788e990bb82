/*
 * The athlete section of the check-in page shows the chosen unit's entrants of the chosen category
 * in a grid, one page at a time through an AthletePager. It also adds, modifies and deletes
 * athletes on the unit's behalf, opens the member fee dialog and prints the page shown. Every
 * handler asks choice_ for the unit and category pair, and handlers that write go through
 * reachableChoice first, which checks the reviewer's role and that the form is still at the
 * reviewer's venue. ctx_ holds the selected grid row, the page number and the group code. form_
 * supplies the count box that applyTotals updates and the form fields for the printed sheet.
 */
#include "checkin/CheckInAthletePanel.h"

#include "app/Session.h"
#include "checkin/CheckInFormPanel.h"
#include "checkin/CheckInRules.h"
#include "checkin/CheckInSheet.h"
#include "members/MemberFeeDialog.h"
#include "registration/AthleteEntryDialog.h"
#include "registration/AthleteGrid.h"
#include "registration/AthletePager.h"
#include "registration/AthleteStore.h"
#include "registration/EntryFormPrint.h"
#include "registration/RegistrationChecks.h"
#include "registration/RegistrationRules.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using registration::AthleteDeleteOutcome;
using registration::AthleteDeleteResult;
using registration::AthleteDialogParams;
using registration::AthletePager;
using registration::AthleteRow;
using registration::EntryFormContext;
using registration::EntryFormPrintData;
using registration::FormTotals;
using registration::VenueScope;
using registration::checkAthleteLimit;
using registration::deleteAllAthletes;
using registration::deleteAthlete;
using registration::formWithinVenue;
using registration::formatEntryFormTotals;
using registration::openAthleteEntryDialog;
using registration::readAthletePage;
using registration::readLegendItems;

namespace checkin {

namespace {
QPushButton* button(const char* name, const QString& caption) { return ui::named(new QPushButton(caption), name); }

// Built from the login state at each call, so every read, delete and venue check uses the role and
// host unit as they stand at that moment.
VenueScope currentVenue() { return reviewerVenue(app::loginState().currentUserRole, app::loginState().hostUnitName); }

// Shared by the out-of-reach cases: the fixed "操作失败！" line, then the text formOutOfReachMessage
// gives.
void showOutOfReach(QWidget* parent)
{
    ui::showMessage(parent, QStringLiteral("操作失败！\n") + formOutOfReachMessage(), ui::MessageKind::Error);
}
}  // namespace

CheckInAthletePanel::CheckInAthletePanel(EntryFormContext& context, ChoiceAccessor choice, CheckInFormPanel* form,
                                         QWidget* parent)
    : QWidget(parent), ctx_(context), choice_(std::move(choice)), form_(form)
{
    // Widgets must exist before the first reset, because buildControls ends by calling
    // resetForChoice on them.
    buildControls();
}

void CheckInAthletePanel::buildControls()
{
    // Row 0 survives every setGridRows(1) reset and is copied to the print like any other row.
    // Athlete rows start at 1, column 1 holds the entry number the handlers key on, and column 4
    // holds the unit name.
    grid_ = ui::named(new ui::CellGrid, "高级表格5");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection, so the current cell's row always names one athlete.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    addButton_ = button("按钮21", QStringLiteral("添加"));
    deleteButton_ = button("按钮20", QStringLiteral("删除"));
    modifyButton_ = button("按钮18", QStringLiteral("修改"));
    deleteAllButton_ = button("按钮17", QStringLiteral("删除全部"));
    exportButton_ = button("按钮7", QStringLiteral("导出"));
    printButton_ = button("参赛学校_按钮1", QStringLiteral("报到打印"));
    memberButton_ = button("上传会员信息_超级按钮18", QStringLiteral("上传会员信息"));
    memberButton_->hide();
    // Each page turn runs loadCheckInEntriesPage, which reads the page number from
    // ctx_.athletePage.
    pager_ = new AthletePager(ctx_, {"上页_按钮1", "页数_编辑框1", nullptr, "总页数_编辑框1", "下页_按钮1"},
                              [this] { loadCheckInEntriesPage(); }, this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("3.录入运动员报名信息：")));
    top->addStretch();
    // memberButton_ is laid out even while hidden, so setMemberButtonVisible only has to show it.
    for (QPushButton* b : {addButton_, deleteButton_, modifyButton_, deleteAllButton_, exportButton_, printButton_,
                           memberButton_})
        top->addWidget(b);
    auto* pager = new QHBoxLayout;
    pager->addStretch();
    pager_->addTo(pager);
    // Button row, then the grid taking all spare height (stretch 1), then the pager row
    // right-aligned by its stretch.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(grid_, 1);
    column->addLayout(pager);
    // 导出 has no action of its own on this page.
    exportButton_->setEnabled(false);

    connect(addButton_, &QPushButton::clicked, this, &CheckInAthletePanel::onCheckInAddAthleteClicked);
    connect(modifyButton_, &QPushButton::clicked, this, &CheckInAthletePanel::onCheckInModifyAthleteClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &CheckInAthletePanel::onCheckInDeleteAthleteClicked);
    connect(deleteAllButton_, &QPushButton::clicked, this, &CheckInAthletePanel::onCheckInDeleteAllAthletesClicked);
    // Keeps ctx_.checkInGridRow in step with the selection, which the modify and delete handlers
    // read later.
    connect(grid_, &QTableWidget::currentCellChanged, this, &CheckInAthletePanel::onCheckInGridRowSelected);
    connect(grid_, &ui::CellGrid::gridCellDoubleClicked, this, &CheckInAthletePanel::onCheckInGridDoubleClicked);
    connect(printButton_, &QPushButton::clicked, this, &CheckInAthletePanel::onPrintCheckInSheetClicked);
    connect(memberButton_, &QPushButton::clicked, this, &CheckInAthletePanel::onCheckInUploadMembersClicked);
    // The panel starts empty, with its buttons off, until openForm is called.
    resetForChoice();
}

void CheckInAthletePanel::setAthleteButtonsEnabled(bool enabled)
{
    // Print and member buttons are left out: their state depends on the check-in flag and on the
    // caller, not on whether a form is open.
    for (QPushButton* b : {addButton_, deleteButton_, modifyButton_, deleteAllButton_})
        b->setEnabled(enabled);
}

// ------------------------------------------------------------ page's steps

void CheckInAthletePanel::resetForChoice()
{
    setAthleteButtonsEnabled(false);
    printButton_->setEnabled(false);
    // Row 0 means no athlete is selected; the modify and delete handlers refuse it.
    ctx_.checkInGridRow = 0;
    ctx_.clearItemColumns();
    // Only row 0 and no columns remain; openForm lays the columns out again through
    // layoutAthleteGrid.
    grid_->setGridRows(1);
    grid_->setGridColumns(0);
}

// Unlike resetForChoice, this leaves the button states as they were.
void CheckInAthletePanel::resetForCategory()
{
    ctx_.clearItemColumns();
    ctx_.checkInGridRow = 0;
    grid_->setGridRows(1);
    grid_->setGridColumns(0);
}

void CheckInAthletePanel::setMemberButtonVisible(bool visible) { memberButton_->setVisible(visible); }

void CheckInAthletePanel::openForm(const QString& category, int pageCount, bool checkedIn)
{
    // The pager is started before the read, so loadCheckInEntriesPage reads page 1.
    pager_->start(pageCount);
    // The check-in sheet can only be printed once the form is marked checked in.
    printButton_->setEnabled(checkedIn);
    setAthleteButtonsEnabled(true);
    // The page is loaded only when the layout succeeds; otherwise the grid stays empty while the
    // buttons are already on.
    if (layoutAthleteGrid(app::loginConnection(), grid_, category, ctx_.entryFormGroupCode, ctx_))
        loadCheckInEntriesPage();
}

void CheckInAthletePanel::closeForm()
{
    setAthleteButtonsEnabled(false);
    printButton_->setEnabled(false);
}

void CheckInAthletePanel::onFormConfirmed(const QString& unitName, bool checkedIn)
{
    // Writes the newly confirmed unit name into column 4 of every athlete row, so the grid matches
    // the form without being read again.
    for (int row = 1; row < grid_->gridRows(); ++row)
        grid_->setCellText(row, 4, unitName);
    printButton_->setEnabled(checkedIn);
}

void CheckInAthletePanel::onFormDeleted() { closeForm(); }

void CheckInAthletePanel::applyTotals(const FormTotals& totals)
{
    // The count box belongs to the form panel; the pager recomputes its page count from the
    // athlete total.
    form_->countBox()->setText(formatEntryFormTotals(totals.athletes, totals.entries));
    pager_->recount(totals.athletes);
}

void CheckInAthletePanel::loadCheckInEntriesPage()
{
    // With no category chosen nothing is read and the grid keeps its rows.
    const std::optional<CheckInChoice> choice = choice_();
    if (!choice) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    // The rows are cleared before the read, so a failed read leaves only row 0 rather than the
    // previous page's athletes.
    grid_->setGridRows(1);
    const std::optional<std::vector<AthleteRow>> rows = readAthletePage(
        app::loginConnection(), choice->account, choice->category.code, ctx_.athletePage, currentVenue());
    if (rows)
        fillAthleteGrid(grid_, ctx_, ctx_.athletePage, *rows);
}

void CheckInAthletePanel::onCheckInGridRowSelected()
{
    const int row = grid_->currentGridRow();
    // Both row 0 and -1 (no current cell) become 0, the "nothing selected" value.
    ctx_.checkInGridRow = row > 0 ? row : 0;
}

// --------------------------------------------------------------- athletes

// 上传会员信息: the member fee dialog of the chosen unit's entrants of the
// chosen category; a super user books their payments there.
void CheckInAthletePanel::onCheckInUploadMembersClicked()
{
    // Reachability is checked first, so a reviewer out of reach never opens the dialog.
    const std::optional<CheckInChoice> choice = reachableChoice();
    if (!choice)
        return;
    members::MemberFeeDialogParams params;
    params.memberFeeDialogCaller = 2;
    params.categoryCode = choice->category.code;
    params.categoryName = choice->category.name;
    params.unitAccount = choice->account;
    // entryFormUnitName is kept current by the form panel after each confirmation.
    params.unitName = ctx_.entryFormUnitName;
    members::openMemberFeeDialog(this, params);
}

std::optional<CheckInChoice> CheckInAthletePanel::reachableChoice()
{
    const app::LoginState& login = app::loginState();
    // The role is checked before the choice, so a non-reviewer gets the role message even when no
    // category is chosen.
    if (reviewerOf(login.currentUserRole, login.hostUnitName) == Reviewer::None) {
        ui::showMessage(this, QStringLiteral("只有定点单位和超级用户才能进行此操作！"));
        return std::nullopt;
    }
    const std::optional<CheckInChoice> choice = choice_();
    if (!choice) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return std::nullopt;
    }
    const std::optional<bool> within =
        formWithinVenue(app::loginConnection(), choice->account, choice->category.code, currentVenue());
    // An empty optional means the venue check itself failed. The login connection's last error is
    // shown, or an empty DbError when there is no connection.
    if (!within) {
        ui::showWriteFailure(this, app::loginConnection() ? app::loginConnection()->lastError() : db::DbError{},
                             QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return std::nullopt;
    }
    // false means the form exists but is no longer at the reviewer's venue, or is gone.
    if (!*within) {
        showOutOfReach(this);
        return std::nullopt;
    }
    return choice;
}

void CheckInAthletePanel::openAthleteDialog(int mode, const CheckInChoice& choice)
{
    AthleteDialogParams params;
    params.athleteDialogMode = mode;
    params.athleteDialogCategoryName = choice.category.name;
    params.athleteDialogCategoryCode = choice.category.code;
    // Called with 3 by the add handler and 4 by the modify paths. Totals only come back when the
    // dialog returns them, and only then are the count box and pager updated.
    if (const std::optional<FormTotals> totals = openAthleteEntryDialog(ctx_, params, grid_, form_->countBox(), this,
                                                                        [this] { loadCheckInEntriesPage(); }))
        applyTotals(*totals);
}

void CheckInAthletePanel::onCheckInAddAthleteClicked()
{
    const std::optional<CheckInChoice> choice = reachableChoice();
    // Short-circuits: the athlete limit is only checked once reachableChoice has succeeded.
    if (!choice || !checkAthleteLimit(this, choice->account, choice->category.code))
        return;
    openAthleteDialog(3, *choice);
}

void CheckInAthletePanel::onCheckInModifyAthleteClicked()
{
    // The selection is checked before any database read. ctx_.checkInGridRow is not reset when a
    // page is reloaded, so it is checked against the current row count. An empty column 1 marks a
    // row without an athlete.
    if (ctx_.checkInGridRow <= 0 || ctx_.checkInGridRow >= grid_->gridRows() ||
        grid_->cellText(ctx_.checkInGridRow, 1).isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择需要修改的运动员！"));
        return;
    }
    if (const std::optional<CheckInChoice> choice = reachableChoice())
        openAthleteDialog(4, *choice);
}

void CheckInAthletePanel::onCheckInGridDoubleClicked()
{
    // Double-clicking the header or an empty row does nothing silently, unlike the modify button,
    // which explains why it refuses.
    if (!choice_()) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    const int row = grid_->currentGridRow();
    // The selected row is taken again from the grid rather than trusted from ctx_.
    ctx_.checkInGridRow = row > 0 ? row : 0;
    if (ctx_.checkInGridRow <= 0 || grid_->cellText(ctx_.checkInGridRow, 1).isEmpty())
        return;
    if (const std::optional<CheckInChoice> choice = reachableChoice())
        openAthleteDialog(4, *choice);
}

void CheckInAthletePanel::onCheckInDeleteAthleteClicked()
{
    const std::optional<CheckInChoice> chosen = choice_();
    if (!chosen) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (ctx_.checkInGridRow <= 0 || ctx_.checkInGridRow >= grid_->gridRows() ||
        grid_->cellText(ctx_.checkInGridRow, 1).isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择要删除的运动员信息！"));
        return;
    }
    const QString entryNumber = grid_->cellText(ctx_.checkInGridRow, 1);
    // The prompt uses the pair read before confirming. The delete itself uses the pair
    // reachableChoice reads after the prompt, so the role and venue checks run right before the
    // write.
    if (!ui::confirm(this, QStringLiteral("是否删除") + chosen->category.name + QStringLiteral("中，身份证号为：") +
                               entryNumber + QStringLiteral("的所有项目报名吗？")))
        return;
    const std::optional<CheckInChoice> choice = reachableChoice();
    if (!choice)
        return;
    const QString hasScores = QStringLiteral("此运动员报名信息中已存在成绩数据,不得删除!");
    const AthleteDeleteResult deleted =
        deleteAthlete(app::loginConnection(), choice->account, choice->category.code, entryNumber, currentVenue());
    // Only Deleted falls through: HasScores refuses, Missing means another user already removed
    // the athlete, and Failed shows the database error.
    switch (deleted.outcome) {
    case AthleteDeleteOutcome::HasScores:
        ui::showMessage(this, hasScores);
        return;
    case AthleteDeleteOutcome::Missing:
        ui::showMessage(this, QStringLiteral("操作失败！\n该运动员的报名信息已不存在。"), ui::MessageKind::Error);
        return;
    case AthleteDeleteOutcome::Failed:
        ui::showWriteFailure(this, deleted.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    case AthleteDeleteOutcome::Deleted:
        break;
    }
    ui::showMessage(this, QStringLiteral("删除成功！"));
    // Totals are applied before the reload, so the pager's page count reflects the deletion when
    // the current page is read again.
    applyTotals(deleted.totals);
    loadCheckInEntriesPage();
}

void CheckInAthletePanel::onCheckInDeleteAllAthletesClicked()
{
    const std::optional<CheckInChoice> chosen = choice_();
    if (!chosen) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    // Same order as the single delete: choice, confirmation, then the reachability check just
    // before the write.
    if (!ui::confirm(this, QStringLiteral("是否删除") + chosen->category.name + QStringLiteral("的所有学生报名吗？")))
        return;
    const std::optional<CheckInChoice> choice = reachableChoice();
    if (!choice)
        return;
    const AthleteDeleteResult deleted =
        deleteAllAthletes(app::loginConnection(), choice->account, choice->category.code, currentVenue());
    switch (deleted.outcome) {
    case AthleteDeleteOutcome::HasScores:
        ui::showMessage(this, QStringLiteral("此单位报名信息中已存在成绩数据,不得删除!"));
        return;
    case AthleteDeleteOutcome::Missing:
        // Missing here means the unit had no athletes in the category at all.
        ui::showMessage(this, QStringLiteral("当前没有运动员报名信息！"));
        return;
    case AthleteDeleteOutcome::Failed:
        ui::showWriteFailure(this, deleted.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    case AthleteDeleteOutcome::Deleted:
        break;
    }
    ui::showMessage(this, QStringLiteral("删除成功！"));
    // The grid is cut back to row 0 instead of being read again, because nothing is left to show.
    grid_->setGridRows(1);
    applyTotals(deleted.totals);
}

// ------------------------------------------------------------------ print

void CheckInAthletePanel::onPrintCheckInSheetClicked()
{
    // Printing reads only, so it needs a chosen category but not reachableChoice.
    const std::optional<CheckInChoice> choice = choice_();
    if (!choice) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    EntryFormPrintData data;
    // The fixed sheet texts go in first; the fields set below and the form panel's values fill in
    // the rest.
    applyCheckInSheetTexts(data);
    data.categoryName = choice->category.name;
    // The date comes from the server time kept in the login state, not from the local clock.
    data.printDate = app::loginState().serverNow.date();
    data.pageText = pager_->pageText();
    data.pageCountText = pager_->pageCountText();
    data.group = ctx_.entryFormGroupCode;
    form_->fillPrintData(data);
    // Every cell of the page as shown, row 0 included, is copied row by row into data.grid.
    for (int row = 0; row < grid_->gridRows(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid_->gridColumns(); ++column)
            cells << grid_->cellText(row, column);
        data.grid << cells;
    }
    // The legend is read only when printsLegend says the sheet shows one, using the form's group
    // code.
    if (printsLegend(data))
        data.legendItems = readLegendItems(app::loginConnection(), choice->category.code, ctx_.entryFormGroupCode);
    // printSource_ is a member that layoutEntryFormPrint refills on every print before printTable
    // prints it under the category name plus "报到审核".
    layoutEntryFormPrint(printSource_, data);
    ui::printTable(printSource_, this, choice->category.name + QStringLiteral("报到审核"));
}

}  // namespace checkin
