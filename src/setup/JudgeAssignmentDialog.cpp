/*
 * Lets a super user correct one judge's name, work unit and telephone and replace the judge's
 * assignments under one category, with one grid row per venue. Creation fills the boxes and the
 * category list. Selecting a category rebuilds the grid from the venue rows and keeps the stored
 * assignments as read in seenStored_, next to seenJudge_ from the judge read. Execute passes this
 * seen state and the edited rows to judging::writeAssignments, which writes only while the
 * database still matches it. After a write the seen state takes the new stored values; after
 * Changed, readAgain reads everything anew.
 */
#include "setup/JudgeAssignmentDialog.h"

#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReportList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace setup {

using judging::AssignmentRow;
using Kind = ui::CellGrid::CellKind;

namespace {
// Grid column indices in the order of judging::assignmentColumns. Columns 3 to 5 hold the
// co-judges and are used by number below. Columns 2 through 7 are the ones a row's check box
// unlocks.
constexpr int kChoiceColumn = 0;
constexpr int kUnitColumn = 1;
constexpr int kFirstEditableColumn = 2;
constexpr int kStartDateColumn = 6;
constexpr int kEndDateColumn = 7;
}  // namespace

JudgeAssignmentDialog::JudgeAssignmentDialog(const QString& judgeUserName, QWidget* parent)
    : QDialog(parent), judgeUserName_(judgeUserName)
{
    setWindowTitle(QStringLiteral("裁判执裁维护"));
    resize(960, 520);

    // Limits follow zvk_yhb.xm, gzdw and lxdh.
    nameBox_ = ui::namedGbkEdit(QStringLiteral("编辑框1"), 50);
    unitBox_ = ui::namedGbkEdit(QStringLiteral("编辑框2"), 100);
    phoneBox_ = ui::namedGbkEdit(QStringLiteral("编辑框3"), 50);
    levelBox_ = ui::namedGbkEdit(QStringLiteral("编辑框4"), 50);
    certificateBox_ = ui::namedGbkEdit(QStringLiteral("编辑框5"), 50);
    categoryList_ = new ui::ReportList;
    categoryList_->setObjectName(QStringLiteral("超级列表框1"));
    categoryList_->setColumns({{QStringLiteral("类别"), 50}, {QStringLiteral("类别名称"), 120},
                               {QStringLiteral("启用否"), 50}});
    grid_ = new ui::CellGrid;
    grid_->setObjectName(QStringLiteral("高级表格1"));
    executeButton_ = new QPushButton(QStringLiteral("执行"));
    executeButton_->setObjectName(QStringLiteral("按钮1"));
    closeButton_ = new QPushButton(QStringLiteral("关闭"));
    closeButton_->setObjectName(QStringLiteral("按钮2"));

    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("裁判姓名：")), 0, 0);
    boxes->addWidget(nameBox_, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("工作单位：")), 0, 2);
    boxes->addWidget(unitBox_, 0, 3);
    boxes->addWidget(new QLabel(QStringLiteral("联系电话：")), 0, 4);
    boxes->addWidget(phoneBox_, 0, 5);
    boxes->addWidget(new QLabel(QStringLiteral("裁判等级：")), 1, 0);
    boxes->addWidget(levelBox_, 1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("裁判证号：")), 1, 2);
    boxes->addWidget(certificateBox_, 1, 3);

    auto* categories = new QVBoxLayout;
    categories->addWidget(new QLabel(QStringLiteral("执裁类别")));
    categories->addWidget(categoryList_);
    auto* assignments = new QVBoxLayout;
    assignments->addWidget(new QLabel(QStringLiteral("执裁信息")));
    assignments->addWidget(grid_);
    auto* middle = new QHBoxLayout;
    middle->addLayout(categories, 1);
    middle->addLayout(assignments, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(executeButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Category selection, the grid's check-box toggles and the two buttons drive the handlers
    // below. A toggle arrives as row, column and new state.
    ui::connectReads(categoryList_, this, &JudgeAssignmentDialog::onJudgeAssignmentCategorySelected,
                     app::loginConnection);
    connect(grid_, &ui::CellGrid::gridCheckToggled, this, &JudgeAssignmentDialog::onJudgeAssignmentGridCellChanged);
    connect(executeButton_, &QPushButton::clicked, this, &JudgeAssignmentDialog::onJudgeAssignmentExecuteClicked);
    connect(closeButton_, &QPushButton::clicked, this, &JudgeAssignmentDialog::onJudgeAssignmentCloseClicked);

    // Fills the form only after every widget exists and the signals are connected.
    onJudgeAssignmentDialogCreated();
}

void JudgeAssignmentDialog::onJudgeAssignmentDialogCreated()
{
    categoryList_->removeAllRows();
    // A failed judge read leaves the boxes empty and seenJudge_ unset, so Execute refuses until a
    // later read succeeds.
    if (const auto judge = judging::readJudgeDetails(app::loginConnection(), judgeUserName_))
        showJudge(*judge);
    db::ResultSet r =
        db::runQuery(app::loginConnection(), QStringLiteral("select lbdm, lbmc, sfqy from zvk_mxlb order by sfqy desc, lbdm"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categoryList_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc")),
                               r.readText(QStringLiteral("sfqy"))});
    // The grid holds only its single fixed row until a category is selected.
    setupJudgeAssignmentGrid();
}

void JudgeAssignmentDialog::showJudge(const judging::JudgeDetails& judge)
{
    nameBox_->setText(judge.name);
    unitBox_->setText(judge.workUnit);
    phoneBox_->setText(judge.phone);
    // Only name, unit and telephone are shown. The details kept in seenJudge_ are what
    // writeAssignments later compares with the stored account.
    seenJudge_ = judge;
}

void JudgeAssignmentDialog::setupJudgeAssignmentGrid()
{
    grid_->clearGrid();
    // One row is kept as row 0 and venue rows are appended after it. That is why gridRows and the
    // toggle handler start at row 1.
    grid_->setGridRows(1);
    const auto& columns = judging::assignmentColumns();
    grid_->setGridColumns(static_cast<int>(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        Kind kind = Kind::Text;
        // Column 0 gets check boxes and columns 6 and 7 get date cells. Of the eight columns, that
        // leaves five text columns (1 to 5).
        if (c == kChoiceColumn)
            kind = Kind::CheckBox;
        else if (c == kStartDateColumn || c == kEndDateColumn)
            kind = Kind::Date;
        grid_->setColumn(c, columns.at(c).title, columns.at(c).width, kind);
    }
}

void JudgeAssignmentDialog::setRowEditable(int row, bool editable)
{
    // Locks or unlocks columns 2 through 7 only. The unit column is locked separately, and the
    // check-box column is never locked here.
    for (int c = kFirstEditableColumn; c <= kEndDateColumn; ++c)
        grid_->setCellLocked(row, c, !editable);
}

void JudgeAssignmentDialog::onJudgeAssignmentCategorySelected()
{
    // The grid and the seen state are cleared before any read. If nothing is selected or a read
    // fails, Execute then finds seenCategory_ unequal to the selection and refuses.
    setupJudgeAssignmentGrid();
    seenCategory_.reset();
    seenStored_.clear();
    const int selected = categoryList_->selectedRow();
    if (selected < 0)
        return;
    const QString category = categoryList_->text(selected, 0);
    const auto rows = judging::readVenueRows(app::loginConnection(), judgeUserName_, category);
    if (!rows)
        return;
    // The stored assignments are kept as flat strings only for the comparison at write time; the
    // grid itself is filled from the venue rows.
    const auto stored = judging::readStoredAssignments(app::loginConnection(), judgeUserName_, category);
    if (!stored)
        return;
    // seenCategory_ is set only after both reads have succeeded.
    seenCategory_ = category;
    seenStored_ = *stored;
    for (const AssignmentRow& a : *rows) {
        const int r = grid_->appendRow();
        grid_->setChecked(r, kChoiceColumn, a.chosen);
        grid_->setCellText(r, kUnitColumn, a.hostUnit);
        // The unit names the venue and is never edited, even on chosen rows.
        grid_->setCellLocked(r, kUnitColumn, true);
        grid_->setCellText(r, 2, a.scope);
        grid_->setCellText(r, 3, a.coJudge1);
        grid_->setCellText(r, 4, a.coJudge2);
        grid_->setCellText(r, 5, a.coJudge3);
        grid_->setCellDate(r, kStartDateColumn, a.startDate);
        grid_->setCellDate(r, kEndDateColumn, a.endDate);
        // An unchosen venue keeps its cells locked until its box is checked.
        setRowEditable(r, a.chosen);
    }
}

void JudgeAssignmentDialog::onJudgeAssignmentGridCellChanged(int row, int column, bool checked)
{
    // Only check boxes in venue rows matter; row 0 and the other columns are ignored.
    if (column != kChoiceColumn || row < 1)
        return;
    setRowEditable(row, checked);
    // Unchecking empties the row's editable cells, so a rechecked row starts blank. An unchecked
    // row is also left out of the write.
    if (!checked)
        for (int c = kFirstEditableColumn; c <= kEndDateColumn; ++c)
            grid_->setCellText(row, c, QString());
}

QList<AssignmentRow> JudgeAssignmentDialog::gridRows() const
{
    QList<AssignmentRow> rows;
    // Grid row r becomes list index r-1, and overlongText reports index+1. So the third venue row
    // (grid row 3, index 2) is reported as row 3.
    for (int r = 1; r < grid_->gridRows(); ++r) {
        AssignmentRow a;
        a.chosen = grid_->isChecked(r, kChoiceColumn);
        a.hostUnit = grid_->cellText(r, kUnitColumn);
        a.scope = grid_->cellText(r, 2);
        a.coJudge1 = grid_->cellText(r, 3);
        a.coJudge2 = grid_->cellText(r, 4);
        a.coJudge3 = grid_->cellText(r, 5);
        a.startDate = grid_->cellDate(r, kStartDateColumn);
        a.endDate = grid_->cellDate(r, kEndDateColumn);
        rows << a;
    }
    return rows;
}

void JudgeAssignmentDialog::onJudgeAssignmentExecuteClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    const int selected = categoryList_->selectedRow();
    if (selected < 0) {
        ui::showMessage(this, QStringLiteral("在执行前，请选择竞赛类别！！！"));
        return;
    }
    // All three boxes must hold more than blanks. The values are still written as typed, without
    // trimming.
    if (nameBox_->text().trimmed().isEmpty() || unitBox_->text().trimmed().isEmpty() ||
        phoneBox_->text().trimmed().isEmpty()) {
        ui::showMessage(this, QStringLiteral("请填写裁判姓名、单位、联系电话！"));
        return;
    }
    const QString category = categoryList_->text(selected, 0);
    // The grid replaces the stored assignments and the boxes the judge's
    // details: both must show what was read.
    if (!seenJudge_ || seenCategory_ != category) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    // Only after rights, selection, boxes and seen state pass are the rows collected and checked
    // for byte length, before anything is written.
    const QList<AssignmentRow> rows = gridRows();
    if (const QString problem = judging::overlongText(rows); !problem.isEmpty()) {
        ui::showMessage(this, QStringLiteral("执行失败！") + QLatin1Char('\n') + problem);
        return;
    }
    const judging::JudgeDetails details{nameBox_->text(), unitBox_->text(), phoneBox_->text()};
    // The seen judge and stored rows go along, so the write refuses with Changed when another user
    // changed either first.
    const judging::WriteOutcome out = judging::writeAssignments(
        app::loginConnection(), judgeUserName_, {*seenJudge_, seenStored_}, details, category, rows);
    if (out.result == judging::WriteResult::Changed) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        // Nothing was written. readAgain replaces the form with what is stored now, and the user's
        // edits are lost.
        readAgain();
        return;
    }
    if (out.result != judging::WriteResult::Written) {
        ui::showWriteFailure(this, out.error, QStringLiteral("执行失败！"));
        return;
    }
    // The seen state takes what the write stored. A second Execute without reselecting then
    // compares against the new rows instead of reporting Changed.
    seenJudge_ = out.nowStored.details;
    seenStored_ = out.nowStored.stored;
    ui::showMessage(this, QStringLiteral("执行成功！"));
}

void JudgeAssignmentDialog::readAgain()
{
    // seenJudge_ is cleared and the boxes are emptied first, so a failed re-read leaves Execute
    // refused rather than comparing against old details.
    seenJudge_.reset();
    nameBox_->clear();
    unitBox_->clear();
    phoneBox_->clear();
    if (const auto judge = judging::readJudgeDetails(app::loginConnection(), judgeUserName_))
        showJudge(*judge);
    // Rebuilds the grid and seenStored_ for the category that is still selected.
    onJudgeAssignmentCategorySelected();
}

// Closing drops any grid edits that Execute did not write.
void JudgeAssignmentDialog::onJudgeAssignmentCloseClicked() { reject(); }

}  // namespace setup
