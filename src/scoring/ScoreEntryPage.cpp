/*
 * Drives the score-entry page: filter lists on the left narrow the entries, and each change
 * rebuilds the score grid through fillScoreEntryGrid. Choosing a category fills the items.
 * Choosing an item fills groups and schools, resets the sort and reads the item's rules, which set
 * N, the rounds and the entry mode. The entry mode decides whether scores may be typed, whether
 * timing is offered and whether upload is enabled. gridCategory_ and gridItem_ record which
 * category and item the grid's rows belong to. They are cleared on every clear and set only after
 * a successful fill. Timed rounds and kept typed texts are applied only while these still match.
 * Uploads run on a worker thread and report back through onUploadDone. Export and import go
 * through the raw-score spreadsheet helpers.
 */
#include "scoring/ScoreEntryPage.h"

#include "app/ChoiceTexts.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "exchange/SheetExport.h"
#include "scoring/EntryScope.h"
#include "scoring/EntrySelection.h"
#include "scoring/RawScoreExport.h"
#include "scoring/RawScoreImport.h"
#include "scoring/ScoreEntryGrid.h"
#include "scoring/ScoreEntryProgressWindow.h"
#include "scoring/ScoreGridRows.h"
#include "scoring/ScoreItemRules.h"
#include "scoring/ScoreUpload.h"
#include "scoring/TimingWindow.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/Named.h"
#include "ui/ReadDialog.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>

namespace scoring {

namespace {
// Restored by refreshUploadButton once an upload finishes.
const QString kUploadCaption = QStringLiteral("上传成绩");
const QString kChooseItem = QStringLiteral("请选择模型项目！");

// Every label on the page is placed with an object name and a fixed rectangle; the label is
// returned for the few that are changed later.
QLabel* heading(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    return ui::placed(new QLabel(text, parent), name, place);
}

// Typed texts of the open score cells, kept over a refill of the grid.
struct TypedRow {
    QString account;
    QString entryNumber;
    QStringList texts;
};
}  // namespace

// uptime_ holds the system uptime function and is handed to each TimingWindow.
ScoreEntryPage::ScoreEntryPage(QWidget* parent) : QWidget(parent), uptime_(&scoring::systemUptimeMillis)
{
    auto* title = heading(this, QStringLiteral("透明标签72"), QStringLiteral("成绩录入"), {10, 4, 200, 28});
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);

    heading(this, QStringLiteral("透明标签68"), QStringLiteral("1、模型类别："), {10, 34, 300, 20});
    categoryList_ = ui::placed(new ui::ReportList(this), QStringLiteral("模型类别_成绩录入_超级列表框2"), {10, 54, 300, 150});
    categoryList_->setColumns({{QStringLiteral("类别码"), 55}, {QStringLiteral("模型类别名称"), 200}});
    heading(this, QStringLiteral("透明标签69"), QStringLiteral("2、当前选择模型类别子项目："), {10, 208, 300, 20});
    itemList_ = ui::placed(new ui::ReportList(this), QStringLiteral("模型项目_成绩录入_超级列表框2"), {10, 228, 300, 150});
    itemList_->setColumns({{QStringLiteral("项目码"), 55}, {QStringLiteral("模型子项目名称"), 300}});
    heading(this, QStringLiteral("透明标签70"), QStringLiteral("3、组别"), {10, 382, 300, 20});
    groupList_ = ui::placed(new ui::ReportList(this), QStringLiteral("组别_成绩录入_超级列表框2"), {10, 402, 300, 110});
    groupList_->setColumns({{QStringLiteral("组别码"), 55}, {QStringLiteral("组别"), 120}});
    heading(this, QStringLiteral("透明标签71"), QStringLiteral("4、学校"), {10, 520, 60, 24});
    schoolCombo_ = ui::placed(new QComboBox(this), QStringLiteral("学校_成绩录入_组合框2"), {70, 520, 240, 24});
    auto* sexBox = ui::placed(new QGroupBox(QStringLiteral("5、性别"), this), QStringLiteral("分组框3"), {10, 548, 300, 48});
    sexAll_ = ui::placed(new QRadioButton(app::kAllChoice, sexBox), QStringLiteral("成绩录入_单选框3"), {12, 20, 70, 22});
    sexMale_ = ui::placed(new QRadioButton(QStringLiteral("男"), sexBox), QStringLiteral("成绩录入_单选框2"), {100, 20, 60, 22});
    sexFemale_ = ui::placed(new QRadioButton(QStringLiteral("女"), sexBox), QStringLiteral("成绩录入_单选框1"), {180, 20, 60, 22});
    // The default choice matches the sex slot being unset after a reset.
    sexAll_->setChecked(true);
    heading(this, QStringLiteral("透明标签110"), QStringLiteral("6、排序方式"), {10, 604, 90, 24});
    sortCombo_ = ui::placed(new QComboBox(this), QStringLiteral("排序_成绩录入_组合框1"), {100, 604, 210, 24});

    // Its text is set by applyEntryMode from the item's entry mode.
    entryModeLabel_ = heading(this, QStringLiteral("透明标签111"), QString(), {320, 34, 440, 20});
    searchBox_ = ui::placed(new QLineEdit(this), QStringLiteral("编辑框98"), {780, 32, 150, 24});
    searchButton_ = ui::placed(new QPushButton(QStringLiteral("查询"), this), QStringLiteral("超级按钮14"), {936, 32, 80, 24});
    grid_ = ui::placed(new ScoreEntryGrid(this), QStringLiteral("成绩录入__高级表格2"), {320, 60, 696, 540});
    competeButton_ = ui::placed(new QPushButton(QStringLiteral("竞    赛"), this), QStringLiteral("竞赛_按钮34"), {320, 606, 100, 30});
    uploadButton_ = ui::placed(new QPushButton(kUploadCaption, this), QStringLiteral("按钮4"), {428, 606, 110, 30});
    exportButton_ = ui::placed(new QPushButton(QStringLiteral("导出成绩"), this), QStringLiteral("按钮5"), {546, 606, 100, 30});
    importButton_ = ui::placed(new QPushButton(QStringLiteral("从EXCEL导入成绩"), this), QStringLiteral("按钮35"), {654, 606, 140, 30});
    progressButton_ = ui::placed(new QPushButton(QStringLiteral("录入信息"), this), QStringLiteral("超级按钮12"), {802, 606, 100, 30});
    // Shows export progress. It is cleared when a category is chosen and at each grid rebuild.
    exportLabel_ = heading(this, QStringLiteral("透明标签112"), QString(), {320, 640, 600, 20});

    // A choice whose rows cannot be read keeps the grid, typed scores included.
    ui::connectReads(categoryList_, this, &ScoreEntryPage::onScoreEntryCategorySelected, app::loginConnection);
    ui::connectReads(itemList_, this, &ScoreEntryPage::onScoreEntryItemSelected, app::loginConnection);
    ui::connectReads(groupList_, this, &ScoreEntryPage::onScoreEntryGroupSelected, app::loginConnection);
    ui::connectReads(schoolCombo_, this, &ScoreEntryPage::onScoreEntrySchoolSelected, app::loginConnection);
    ui::connectReads(sortCombo_, this, &ScoreEntryPage::onScoreEntrySortSelected, app::loginConnection);
    ui::connectReads(sexAll_, this, &ScoreEntryPage::onScoreEntrySexAllClicked, app::loginConnection);
    ui::connectReads(sexMale_, this, &ScoreEntryPage::onScoreEntrySexMaleClicked, app::loginConnection);
    ui::connectReads(sexFemale_, this, &ScoreEntryPage::onScoreEntrySexFemaleClicked, app::loginConnection);
    // Keeps filters_.gridRow on the current row, which the compete button uses as the athlete to
    // time.
    connect(grid_, &QTableWidget::currentCellChanged, this, &ScoreEntryPage::onScoreEntryGridRowSelected);
    connect(grid_, &ui::CellGrid::gridCellDoubleClicked, this, &ScoreEntryPage::onScoreEntryGridDoubleClicked);
    connect(searchButton_, &QPushButton::clicked, this, &ScoreEntryPage::onScoreEntrySearchClicked);
    connect(competeButton_, &QPushButton::clicked, this, &ScoreEntryPage::onScoreEntryCompeteClicked);
    connect(uploadButton_, &QPushButton::clicked, this, &ScoreEntryPage::onUploadScoresClicked);
    connect(exportButton_, &QPushButton::clicked, this, &ScoreEntryPage::onExportRawScoresClicked);
    connect(importButton_, &QPushButton::clicked, this, &ScoreEntryPage::onImportRawScoresClicked);
    connect(progressButton_, &QPushButton::clicked, this, &ScoreEntryPage::onScoreEntryProgressClicked);
    // After an upload whose outcome is unknown: the grid as stored now.
    ui::setListReader(this, [this] { refillGridKeepingTyped(); }, app::loginConnection);
}

// Column 0 holds the code. The result is empty when nothing is selected.
QString ScoreEntryPage::selectedCode(ui::ReportList* list) const
{
    const int row = list->selectedRow();
    return row < 0 ? QString() : list->text(row, 0);
}

// The reset must come first because it empties the category list the load fills.
void ScoreEntryPage::load()
{
    resetForShow();
    loadScoreEntryPage();
}

void ScoreEntryPage::resetForShow()
{
    // Only the five filter slots are reset. Codes, N, rounds, entry mode and order clause keep
    // their values until the next item is chosen.
    filters_.entryFilters.reset();
    // Blocked so emptying the lists does not run the selection handlers and their queries.
    const QSignalBlocker quietCategories(categoryList_), quietItems(itemList_), quietGroups(groupList_);
    categoryList_->removeAllRows();
    itemList_->removeAllRows();
    groupList_->removeAllRows();
    schoolCombo_->clear();
    sortCombo_->clear();
    clearGrid();
    entryModeLabel_->clear();
}

void ScoreEntryPage::loadScoreEntryPage()
{
    // Only categories with sfqy='Y', ordered by scrq and then lbdm.
    db::ResultSet r = db::runQuery(app::loginConnection(),
                                   QStringLiteral("select lbdm, lbmc from zvk_mxlb where sfqy='Y' order by scrq,lbdm"));
    const QSignalBlocker quiet(categoryList_);
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categoryList_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc"))});
}

void ScoreEntryPage::clearGrid()
{
    // Blocked so removing rows does not reach onScoreEntryGridRowSelected; gridRow is reset
    // directly instead.
    const QSignalBlocker quiet(grid_);
    grid_->removeDataRows();
    grid_->setCurrentCell(-1, -1);
    filters_.gridRow = 0;
    // With these empty, a round stored by a still-open timing window, or a kept typed text, no
    // longer matches and is dropped.
    gridCategory_.clear();
    gridItem_.clear();
}

void ScoreEntryPage::onScoreEntryCategorySelected(int row)
{
    // A negative row is a lost selection and leaves the page as it is.
    if (row < 0)
        return;
    const QString code = categoryList_->text(row, 0);
    filters_.categoryCode = code;
    {
        // The dependent lists are emptied quietly so their handlers do not rebuild the grid
        // against the old item.
        const QSignalBlocker quietItems(itemList_), quietGroups(groupList_);
        itemList_->removeAllRows();
        groupList_->removeAllRows();
        schoolCombo_->clear();
    }
    sexAll_->setChecked(true);
    exportLabel_->clear();
    clearGrid();
    filters_.entryFilters.category = FilterSlot::equals(FilterColumn::FormCategory, code);
    // A copy of the category slot for the progress window, which is not touched by item, group,
    // school or sex choices.
    filters_.progressSlot = filters_.entryFilters.category;

    db::ResultSet r = db::runQuery(app::loginConnection(),
                                   QStringLiteral("select mxxm, xmmc from zvk_mxxm where lbdm=? order by mxxm"), {code});
    const QSignalBlocker quiet(itemList_);
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        itemList_->addRow({r.readText(QStringLiteral("mxxm")), r.readText(QStringLiteral("xmmc"))});
}

void ScoreEntryPage::onScoreEntryItemSelected(int row)
{
    if (row < 0)
        return;
    const QString categoryCode = selectedCode(categoryList_);
    const QString itemCode = itemList_->text(row, 0);
    filters_.itemCode = itemCode;
    filters_.scoreTitles.clear();
    // Group, school and sex slots are cleared before fillGroupAndSchoolLists reads with
    // entryFilters, so those lists reflect category and item only.
    filters_.entryFilters.group = FilterSlot::none();
    filters_.entryFilters.school = FilterSlot::none();
    filters_.entryFilters.sex = FilterSlot::none();
    filters_.entryFilters.item = FilterSlot::equals(FilterColumn::EntryItem, itemCode);
    fillGroupAndSchoolLists();
    sexAll_->setChecked(true);
    sortCombo_->clear();
    // The sort goes back to the first mode with each new item, both in the combo and in the order
    // clause.
    sortCombo_->addItems(scoring::entrySortCaptions());
    sortCombo_->setCurrentIndex(0);
    filters_.orderClause = scoring::entrySortOrderClause(scoring::kFirstSortMode);

    // Rules that cannot be used leave nothing of the previous item behind.
    const std::optional<scoring::ScoreItemRules> rules =
        scoring::readScoreItemRules(app::loginConnection(), categoryCode, itemCode);
    // N is kept whenever the count is valid, but rounds and entry mode need fully usable rules.
    // For example, a valid count with an unknown mode gives N score columns, mode 0, no typing and
    // no timing.
    const bool usable = rules && rules->hasValidScoreCount() && rules->hasKnownEntryMode();
    filters_.scoreCount = rules && rules->hasValidScoreCount() ? rules->scoreCount : 0;
    filters_.rounds = usable ? rules->rounds : 0;
    filters_.entryMode = usable ? rules->entryMode : 0;
    itemTitles_ = filters_.scoreCount > 0 ? rules->rawTitles() : QStringList();
    // The entry mode is applied before the rebuild so the grid's typing state matches the new
    // item.
    applyEntryMode();
    fillScoreEntryGrid();
}

void ScoreEntryPage::fillGroupAndSchoolLists()
{
    const QSignalBlocker quietGroups(groupList_);
    groupList_->removeAllRows();
    schoolCombo_->clear();
    // Code "0" is the 全部 row, which onScoreEntryGroupSelected maps to no group filter.
    groupList_->addRow({QStringLiteral("0"), app::kAllChoice});
    schoolCombo_->addItem(app::kAllChoice);

    const scoring::EntryGroupsAndSchools found =
        scoring::readEntryGroupsAndSchools(app::loginConnection(), filters_.entryFilters, scoring::currentEntryScope());
    for (int code : found.groups)
        groupList_->addRow({QString::number(code), db::groupName(code)});
    // Selected under the blocker, so the 全部 row is shown chosen without a grid rebuild.
    groupList_->selectRow(0);
    schoolCombo_->addItems(found.schools);
    schoolCombo_->setCurrentIndex(0);
}

void ScoreEntryPage::applyEntryMode()
{
    // An unknown mode, including 0 from unusable rules, clears the label.
    switch (filters_.entryMode) {
    case scoring::Manual:
        entryModeLabel_->setText(QStringLiteral("（录入方式：手工录入<录入时可按TAB跳格>）"));
        break;
    case scoring::OnSite:
        entryModeLabel_->setText(QStringLiteral("（录入方式：竞赛录入）"));
        break;
    case scoring::Both:
        entryModeLabel_->setText(QStringLiteral("（录入方式：手工及竞赛都可）"));
        break;
    default:
        entryModeLabel_->clear();
        break;
    }
    // Manual and Both allow typing and upload; OnSite and Both allow timing. Mode 0 allows
    // neither.
    const bool typing = filters_.entryMode == scoring::Manual || filters_.entryMode == scoring::Both;
    competeButton_->setEnabled(filters_.entryMode == scoring::OnSite || filters_.entryMode == scoring::Both);
    grid_->setTypingAllowed(typing);
    refreshUploadButton();
}

void ScoreEntryPage::refreshUploadButton()
{
    const bool typing = filters_.entryMode == scoring::Manual || filters_.entryMode == scoring::Both;
    // The button stays disabled while an upload runs, even when the mode allows typing, so a
    // second upload cannot start.
    uploadButton_->setEnabled(typing && !uploadRunning_);
    uploadButton_->setText(uploadRunning_ ? QStringLiteral("正在上传……") : kUploadCaption);
}

void ScoreEntryPage::fillScoreEntryGrid()
{
    exportLabel_->clear();
    clearGrid();
    // Without a selected item the grid shows only the identity titles, even if filters_ still
    // holds an N from before.
    const int n = itemList_->selectedRow() < 0 ? 0 : filters_.scoreCount;
    filters_.scoreTitles = n > 0 ? itemTitles_ : QStringList();
    {
        const QSignalBlocker quiet(grid_);
        // The layout is redone on each rebuild, so columns follow the current N before any rows
        // are read.
        grid_->layOut(n, filters_.scoreTitles);
    }
    if (n == 0)
        return;
    const auto rows = scoring::readScoreGridRows(app::loginConnection(), filters_.entryFilters,
                                                 scoring::currentEntryScope(), filters_.orderClause, n);
    // An unreadable read leaves an empty grid with its titles, and gridCategory_ and gridItem_
    // stay cleared.
    if (!rows)
        return;
    const QSignalBlocker quiet(grid_);
    grid_->fill(*rows);
    grid_->setCurrentCell(-1, -1);
    // These are set only here, after a successful fill, to mark whose rows the grid holds.
    gridCategory_ = filters_.categoryCode;
    gridItem_ = filters_.itemCode;
}

void ScoreEntryPage::onScoreEntryGroupSelected(int row)
{
    if (row < 0)
        return;
    // Row 0 is 全部. Any other row filters on its numeric group code.
    filters_.entryFilters.group =
        row == 0 ? FilterSlot::none() : FilterSlot::equals(FilterColumn::FormGroup, groupList_->text(row, 0).toInt());
    fillScoreEntryGrid();
}

void ScoreEntryPage::onScoreEntrySchoolSelected(int index)
{
    if (index < 0)
        return;
    // Index 0 is 全部. Any other index filters on the school text.
    filters_.entryFilters.school =
        index == 0 ? FilterSlot::none() : FilterSlot::equals(FilterColumn::FormSchool, schoolCombo_->itemText(index));
    fillScoreEntryGrid();
}

void ScoreEntryPage::setSexSlot(const QString& sex)
{
    // An empty sex means no sex filter.
    filters_.entryFilters.sex = sex.isEmpty() ? FilterSlot::none() : FilterSlot::equals(FilterColumn::EntrySex, sex);
    fillScoreEntryGrid();
}

void ScoreEntryPage::onScoreEntrySexAllClicked()
{
    // Acts only for the button that ends up checked, so the one being unchecked does nothing.
    if (sexAll_->isChecked())
        setSexSlot({});
}

void ScoreEntryPage::onScoreEntrySexMaleClicked()
{
    if (sexMale_->isChecked())
        setSexSlot(QStringLiteral("男"));
}

void ScoreEntryPage::onScoreEntrySexFemaleClicked()
{
    if (sexFemale_->isChecked())
        setSexSlot(QStringLiteral("女"));
}

void ScoreEntryPage::onScoreEntrySortSelected(int index)
{
    if (index < 0) {
        // A cleared combo (index -1) rebuilds the grid with the order clause it already has.
        fillScoreEntryGrid();
        return;
    }
    // Modes are 1-based: combo index 0 is mode 1.
    const int mode = index + 1;
    if (mode == scoring::kCustomSortMode) {
        const std::optional<int> missing =
            scoring::countEntriesWithoutCustomOrder(app::loginConnection(), filters_.entryFilters, scoring::currentEntryScope());
        // While any entry lacks a custom order, the message is shown and both the order and the
        // grid stay as they were.
        if (missing && *missing > 0) {
            ui::showMessage(this, scoring::kCustomOrderMissing);
            return;
        }
        // An unreadable count keeps the order and rebuilds with it.
        if (missing)
            filters_.orderClause = scoring::entrySortOrderClause(mode);
    } else {
        filters_.orderClause = scoring::entrySortOrderClause(mode);
    }
    fillScoreEntryGrid();
}

void ScoreEntryPage::onScoreEntryGridRowSelected()
{
    // A current row of -1 (no cell) is stored as 0, meaning no athlete.
    filters_.gridRow = std::max(0, grid_->currentGridRow());
}

void ScoreEntryPage::onScoreEntrySearchClicked()
{
    const QString text = searchBox_->text();
    // An empty search text finds nothing and leaves the selection as it is.
    if (text.isEmpty())
        return;
    for (int row = 1; row < grid_->gridRows(); ++row) {
        if (grid_->entryNumber(row).contains(text, Qt::CaseSensitive) ||
            grid_->cellText(row, ScoreEntryGrid::kNameColumn).contains(text, Qt::CaseSensitive)) {
            // Only the first row whose entry number or name contains the text, case-sensitive, is
            // selected. Moving the current cell also updates filters_.gridRow through
            // currentCellChanged.
            grid_->setCurrentGridCell(row, ScoreEntryGrid::kEntryNumberColumn);
            return;
        }
    }
}

bool ScoreEntryPage::timingChecksPass()
{
    if (categoryList_->selectedRow() < 0) {
        ui::showMessage(this, app::kChooseCategory);
        return false;
    }
    if (itemList_->selectedRow() < 0) {
        ui::showMessage(this, kChooseItem);
        return false;
    }
    // An item without on-site entry fails the check silently, since the compete button is already
    // disabled for it.
    if (filters_.entryMode != scoring::OnSite && filters_.entryMode != scoring::Both)
        return false;
    if (grid_->gridRows() <= 1) {
        ui::showMessage(this, QStringLiteral("当前项目无人员参赛！"));
        return false;
    }
    return true;
}

void ScoreEntryPage::onScoreEntryGridDoubleClicked()
{
    if (!timingChecksPass())
        return;
    // A double-click times the clicked row, so the current row is taken first.
    filters_.gridRow = std::max(0, grid_->currentGridRow());
    openTimingWindow();
}

void ScoreEntryPage::onScoreEntryCompeteClicked()
{
    if (!timingChecksPass())
        return;
    // The compete button times the last row selected.
    openTimingWindow();
}

void ScoreEntryPage::openTimingWindow()
{
    const int row = filters_.gridRow;
    // Row 0 (none) and rows past the end both ask the user to choose an athlete.
    if (!grid_->isDataRow(row)) {
        ui::showMessage(this, QStringLiteral("请选择运动员！"));
        return;
    }
    if (!scoring::timingRulesValid(filters_.scoreCount, filters_.rounds)) {
        ui::showMessage(this, scoring::kBadItemRules, ui::MessageKind::Warning);
        return;
    }
    // The request captures the row's identity at opening, and the lambda below checks against the
    // same values.
    TimingRequest request;
    request.categoryCode = filters_.categoryCode;
    request.categoryName = categoryList_->text(categoryList_->selectedRow(), 1);
    request.itemCode = filters_.itemCode;
    request.itemName = itemList_->text(itemList_->selectedRow(), 1);
    request.scoreCount = filters_.scoreCount;
    request.rounds = filters_.rounds;
    request.titles = filters_.scoreTitles;
    request.gridRow = row;
    request.entryNumber = grid_->entryNumber(row);
    request.name = grid_->cellText(row, ScoreEntryGrid::kNameColumn);
    request.sex = grid_->cellText(row, ScoreEntryGrid::kSexColumn);
    request.school = grid_->cellText(row, ScoreEntryGrid::kSchoolColumn);
    request.groupName = grid_->cellText(row, ScoreEntryGrid::kGroupColumn);
    request.account = grid_->account(row);
    TimingWindow window(request, uptime_, this);
    connect(&window, &TimingWindow::roundStored, this,
            [this, request](int gridRow, const QString& account, const QString& entryNumber, int firstScore,
                            const QStringList& texts) {
                // A round stored after the grid moved to another category or item is dropped.
                // onTimedRoundStored then checks that the row still holds the same athlete.
                if (gridCategory_ == request.categoryCode && gridItem_ == request.itemCode)
                    onTimedRoundStored(gridRow, account, entryNumber, firstScore, texts);
            });
    // The round to time comes from the scores stored: unread, nothing is timed.
    bool prepared = false;
    // The window is shown modally only when the reads succeed and prepareRound reports a round to
    // time.
    if (ui::runReads(this, app::loginConnection(), [&] { prepared = window.prepareRound(); }) && prepared)
        window.exec();
}

void ScoreEntryPage::onTimedRoundStored(int gridRow, const QString& account, const QString& entryNumber,
                                        int firstScore, const QStringList& texts)
{
    // The grid may have been rebuilt meanwhile: only the same athlete's row takes the round.
    if (!grid_->isDataRow(gridRow) || grid_->account(gridRow) != account || grid_->entryNumber(gridRow) != entryNumber)
        return;
    // The stored texts are shown locked and grey, so they are left out of later uploads and
    // survive putBackScores.
    grid_->showStoredScores(gridRow, firstScore, texts);
}

void ScoreEntryPage::onUploadScoresClicked()
{
    // The role is checked first, before any selection checks.
    if (!scoring::requireScoreEntryRole(this))
        return;
    if (categoryList_->selectedRow() < 0) {
        ui::showMessage(this, QStringLiteral("请先选择模型类别！"));
        return;
    }
    if (itemList_->selectedRow() < 0) {
        ui::showMessage(this, QStringLiteral("请先选择模型项目！"));
        return;
    }
    if (grid_->gridRows() <= 1) {
        ui::showMessage(this, QStringLiteral("当前项目无人员参赛，不能上传！"));
        return;
    }
    if (!ui::confirm(this, QStringLiteral("是否将以上成绩进行上传！")))
        return;
    // Set before the worker starts so the button is disabled at once.
    uploadRunning_ = true;
    refreshUploadButton();

    scoring::UploadJob job;
    job.categoryCode = selectedCode(categoryList_);
    job.itemCode = selectedCode(itemList_);
    job.userName = app::loginState().currentUserName;
    job.scope = scoring::currentEntryScope();
    // Only rows with every score typed and none locked are sent. Partly typed rows stay in the
    // grid as typed.
    job.rows = grid_->completeOpenRows();
    // Shared between the worker, which writes it, and the finished handler, which reads it, so it
    // outlives whichever side ends first.
    auto outcome = std::make_shared<scoring::UploadOutcome>();
    // Shutdown waits for the job: once started, the upload ends with its commit or rollback.
    app::WorkerJob* worker = app::WorkerJob::start(
        [job, outcome](app::WorkerContext& ctx) { *outcome = scoring::uploadScores(ctx.database(), job); });
    worker->finishWritesWhenCancelled();
    // onUploadDone runs on the page's thread when the worker reports finished.
    connect(worker, &app::WorkerJob::finished, this, [this, outcome] { onUploadDone(*outcome); });
}

void ScoreEntryPage::refillGridKeepingTyped()
{
    // What is typed and not stored stays typed: the refused rows and any
    // row not complete yet.
    std::vector<TypedRow> typed;
    // Rows with at least one non-empty score text are kept, stored ones included. putBackScores
    // later skips their locked cells.
    for (int row = 1; row < grid_->gridRows(); ++row) {
        const QStringList texts = grid_->scoreTexts(row);
        if (std::any_of(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); }))
            typed.push_back({grid_->account(row), grid_->entryNumber(row), texts});
    }
    // The pair is saved before the rebuild clears it, then compared with the pair the rebuild
    // sets.
    const QString category = gridCategory_, item = gridItem_;
    fillScoreEntryGrid();
    // Texts are put back only when the rebuild succeeded for the same category and item. Rows are
    // matched by account and entry number, not by position.
    if (category == gridCategory_ && item == gridItem_)
        for (const TypedRow& t : typed)
            if (const int row = grid_->findRow(t.account, t.entryNumber))
                grid_->putBackScores(row, t.texts);
}

void ScoreEntryPage::onUploadDone(const scoring::UploadOutcome& outcome)
{
    uploadRunning_ = false;
    refreshUploadButton();
    // When nothing was committed, no refill happens and every typed score stays in the grid.
    if (!outcome.committed) {
        ui::showWriteFailure(this, outcome.error, scoring::kUploadFailed, ui::MessageKind::Error);
        emit uploadFinished();
        return;
    }
    if (outcome.stored > 0) {
        ui::showMessage(this, scoring::uploadDoneText(outcome.stored));
        // The refill shows the newly stored scores locked, and typed scores that were not stored
        // stay typed.
        refillGridKeepingTyped();
    }
    if (!outcome.refused.empty())
        ui::showMessage(this, scoring::uploadRefusedText(static_cast<int>(outcome.refused.size())),
                        ui::MessageKind::Warning);
    // uploadFinished is emitted on both the failure and the success paths.
    emit uploadFinished();
}

void ScoreEntryPage::onScoreEntryProgressClicked()
{
    const int row = categoryList_->selectedRow();
    if (row < 0) {
        ui::showMessage(this, app::kChooseCategory);
        return;
    }
    // The code comes from the category slot kept for the progress window when it is set, otherwise
    // from the selected row. The name always comes from the selected row.
    const QString code = filters_.progressSlot.isSet() ? filters_.progressSlot.value.toString()
                                                       : categoryList_->text(row, 0);
    // The window is shown only when its reads succeed.
    if (const auto window = ui::dialogAfterReads<ScoreEntryProgressWindow>(
            this, app::loginConnection(), code, categoryList_->text(row, 1), app::loginState().hostUnitName, this))
        window->exec();
}

void ScoreEntryPage::onExportRawScoresClicked()
{
    const QString path =
        ui::chooseSaveFile(this, QStringLiteral("导出成绩"), exchange::texts::kDialogFilter, QStringLiteral("成绩.xls"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    scoring::RawScoreExportJob job;
    job.path = path;
    job.categoryCode = selectedCode(categoryList_);
    job.itemCode = selectedCode(itemList_);
    // N is taken from the grid's columns, so the export matches what is shown even when no item is
    // selected.
    job.scoreCount = grid_->scoreCount();
    for (int row = 1; row < grid_->gridRows(); ++row) {
        QStringList cells;
        // Each exported row is the six identity cells followed by the N score texts. The hidden
        // account column is left out.
        for (int c = 0; c < ScoreEntryGrid::kFirstScoreColumn; ++c)
            cells << grid_->cellText(row, c);
        cells += grid_->scoreTexts(row);
        job.rows.push_back(cells);
    }
    scoring::startRawScoreExport(this, exportLabel_, std::move(job));
}

void ScoreEntryPage::onImportRawScoresClicked()
{
    const QString path = ui::chooseOpenFile(this, QStringLiteral("导入成绩"), exchange::texts::kDialogFilter);
    if (path.isEmpty())
        return;
    const scoring::RawScoreImportResult result =
        scoring::readRawScoreImport(path, filters_.categoryCode, filters_.itemCode, filters_.scoreCount);
    // Records are matched by entry number alone, and every grid row with that number receives
    // them. Locked cells keep their stored scores, and records read before a stop are still
    // applied.
    for (const scoring::ImportedScores& record : result.records)
        for (int row = 1; row < grid_->gridRows(); ++row)
            if (grid_->entryNumber(row) == record.entryNumber)
                grid_->putBackScores(row, record.texts);
    // Messages are shown in the order the import produced them; those flagged as errors get the
    // error icon.
    for (const scoring::ImportMessage& m : result.messages)
        ui::showMessage(this, m.text, m.error ? ui::MessageKind::Error : ui::MessageKind::Information);
}

}  // namespace scoring
