/*
 * Sets a competition category's fees, either one fee for the category or a fee for each ticked
 * item. The category list comes first, then a grid of the category's items with a tick column and
 * a fee column. Switching the mode locks or opens those columns. Mode 2 is modify: it selects the
 * given category, shows its stored fees, and keeps the fee rows it read in seenFees_ so a save
 * replaces them only while they are unchanged. readCategory_ names the category whose grid was
 * read in full, and 确定 writes only for that category.
 */
#include "members/CompetitionFeeDialog.h"

#include "app/Access.h"
#include "app/Session.h"
#include "members/FeeSettingsStore.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace members {

namespace {
// Grey marks a locked cell, white an open one.
const QColor kGrey(220, 220, 220);
const QColor kWhite(255, 255, 255);
// Shown when no category, mode or item has been chosen.
const QString kChoose = QStringLiteral("请选择");
}  // namespace

CompetitionFeeDialog::CompetitionFeeDialog(int mode, const QString& selectedCategory, QWidget* parent)
    : QDialog(parent), mode_(mode)
{
    setObjectName(QStringLiteral("CompetitionFeeDialog"));
    setFixedSize(510, 504);
    categoryBox_ = ui::placed(new QComboBox, "组合框1", this, 8, 8, 488, 20);
    grid_ = ui::placed(new ui::CellGrid, "高级表格1", this, 8, 40, 488, 392);
    perCategory_ = ui::placed(new QRadioButton(QStringLiteral("按竞赛收取")), "单选框1", this, 8, 447, 80, 16);
    categoryFeeBox_ = ui::placed(new QLineEdit, "编辑框1", this, 88, 445, 44, 20);
    perItem_ = ui::placed(new QRadioButton(QStringLiteral("按项目收取")), "单选框2", this, 144, 447, 80, 16);
    itemFeeBox_ = ui::placed(new QLineEdit, "编辑框2", this, 228, 445, 44, 20);
    for (QLineEdit* box : {categoryFeeBox_, itemFeeBox_})
        box->setMaxLength(20);
    auto* ok = ui::placed(new QPushButton(QStringLiteral("确定")), "按钮1", this, 376, 443, 56, 24);
    auto* cancel = ui::placed(new QPushButton(QStringLiteral("取消")), "按钮2", this, 440, 443, 56, 24);
    // With neither button auto-default, Enter in the item-fee box only runs onItemFeeKeyPressed
    // and never presses 确定 or 取消.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);

    ui::connectReads(categoryBox_, this, &CompetitionFeeDialog::onCompetitionFeeCategorySelected, app::loginConnection);
    connect(perCategory_, &QRadioButton::clicked, this, &CompetitionFeeDialog::onPerCategoryFeeClicked);
    connect(perItem_, &QRadioButton::clicked, this, &CompetitionFeeDialog::onPerItemFeeClicked);
    connect(grid_, &ui::CellGrid::gridCheckToggled, this, &CompetitionFeeDialog::onCompetitionFeeItemToggled);
    connect(itemFeeBox_, &QLineEdit::returnPressed, this, &CompetitionFeeDialog::onItemFeeKeyPressed);
    connect(ok, &QPushButton::clicked, this, &CompetitionFeeDialog::onCompetitionFeeOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after every widget exists and is connected.
    onCompetitionFeeDialogCreated(selectedCategory);
}

void CompetitionFeeDialog::onCompetitionFeeDialogCreated(const QString& selectedCategory)
{
    categoryBox_->clear();
    setupCompetitionFeeItemGrid();
    db::ResultSet r =
        db::runQuery(app::loginConnection(), QStringLiteral("select lbdm, lbmc from zvk_mxlb order by lbdm"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categoryBox_->addItem(r.readText(QStringLiteral("lbdm")) + QLatin1Char('.') + r.readText(QStringLiteral("lbmc")),
                              r.readText(QStringLiteral("lbdm")));
    // No category selected; in add mode it stays so until the user picks one.
    categoryBox_->setCurrentIndex(-1);
    if (mode_ != 2)
        return;
    // findData gives -1 for an unknown code, leaving nothing selected.
    categoryBox_->setCurrentIndex(selectedCategory.isEmpty() ? -1 : categoryBox_->findData(selectedCategory));
    if (!selectedCategory.isEmpty())
        fillCompetitionFeeItemGrid(selectedCategory);
}

void CompetitionFeeDialog::onCompetitionFeeCategorySelected(int index)
{
    if (index >= 0)
        fillCompetitionFeeItemGrid(categoryBox_->itemData(index).toString());
}

void CompetitionFeeDialog::setupCompetitionFeeItemGrid()
{
    // Item rows are appended after row 0, so every loop and the toggle handler start at row 1.
    grid_->setGridRows(1);
    grid_->setGridColumns(4);
    grid_->setColumn(Code, QStringLiteral("项目码"), 40);
    grid_->setColumn(Name, QStringLiteral("项目名称"), 300);
    grid_->setColumn(Chosen, QStringLiteral("项目选择"), 60, ui::CellGrid::CellKind::CheckBox);
    grid_->setColumn(Fee, QStringLiteral("会费"), 60);
    grid_->setFixedColumns(2);
    grid_->setFrozenColumns(2);
}

void CompetitionFeeDialog::setFeeCellOpen(int row, bool open)
{
    // Locking and colour always change together, so grey means locked.
    grid_->setCellLocked(row, Fee, !open);
    grid_->setCellBackground(row, Fee, open ? kWhite : kGrey);
}

void CompetitionFeeDialog::fillCompetitionFeeItemGrid(const QString& category)
{
    setupCompetitionFeeItemGrid();
    // Until the category's items (and in modify mode its stored fees) are
    // read whole, 确定 writes nothing.
    readCategory_.clear();
    // Cleared before reading, so a failed read leaves no category that 确定 accepts and no rows to
    // compare.
    seenFees_.reset();
    db::Connection* c = app::loginConnection();
    // Add mode shows the items with every fee locked until a mode is chosen; no stored fees are
    // read.
    if (mode_ != 2) {
        db::ResultSet r = db::runQuery(c, QStringLiteral("select mxxm, xmmc from zvk_mxxm where lbdm=? order by mxxm"),
                                       {category});
        // Returning here leaves readCategory_ empty, so 确定 warns that the form was not read.
        if (!r.isValid())
            return;
        for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
            const int row = grid_->appendRow();
            grid_->setCellText(row, Code, r.readText(QStringLiteral("mxxm")));
            grid_->setCellText(row, Name, r.readText(QStringLiteral("xmmc")));
            grid_->setCellLocked(row, Fee, true);
        }
        readCategory_ = category;
        return;
    }
    // One read of the category's fee rows gives both the choice shown and
    // the rows a save must find unchanged.
    const std::optional<std::vector<StoredCompetitionFee>> stored = loadCategoryFees(c, category);
    db::ResultSet r = db::runQuery(c, QStringLiteral("select mxxm, xmmc from zvk_mxxm where lbdm=? order by mxxm"),
                                   {category});
    // Either read failing leaves readCategory_ empty, so 确定 writes nothing.
    if (!stored || !r.isValid())
        return;
    // The lowest mode stored, and its highest fee.
    int storedMode = 0;
    Cents highest = 0;
    for (const StoredCompetitionFee& f : *stored) {
        if (f.mode != 1 && f.mode != 2)
            continue;
        if (storedMode == 0 || f.mode < storedMode) {
            storedMode = f.mode;
            highest = f.fee;
        } else if (f.mode == storedMode && f.fee > highest) {
            highest = f.fee;
        }
    }
    // With no stored row of mode 1 or 2, the buttons and fee boxes stay as they were.
    if (storedMode != 0) {
        const QString fee = amountText(highest);
        if (storedMode == 1) {
            perCategory_->setChecked(true);
            categoryFeeBox_->setText(fee);
            itemFeeBox_->clear();
        } else {
            perItem_->setChecked(true);
            itemFeeBox_->setText(fee);
            categoryFeeBox_->clear();
        }
        categoryFeeBox_->setEnabled(storedMode == 1);
        itemFeeBox_->setEnabled(storedMode == 2);
    }
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        const int row = grid_->appendRow();
        const QString code = r.readText(QStringLiteral("mxxm"));
        grid_->setCellText(row, Code, code);
        grid_->setCellText(row, Name, r.readText(QStringLiteral("xmmc")));
        // Per category: an item can be neither ticked nor charged separately.
        if (storedMode == 1) {
            grid_->setCellLocked(row, Chosen, true);
            grid_->setCellBackground(row, Chosen, kGrey);
            setFeeCellOpen(row, false);
        } else if (storedMode == 2) {
            // Per item: a row is ticked and its fee is open only when a mode 2 row is stored for
            // its code; otherwise its fee shows 0.
            const auto charged = std::find_if(stored->begin(), stored->end(), [&code](const StoredCompetitionFee& f) {
                return f.mode == 2 && f.item == code;
            });
            grid_->setChecked(row, Chosen, charged != stored->end());
            grid_->setCellText(row, Fee, charged != stored->end() ? amountText(charged->fee) : QStringLiteral("0"));
            setFeeCellOpen(row, charged != stored->end());
        }
    }
    // Set only after the grid is full, from the same read that drew it.
    seenFees_ = *stored;
    readCategory_ = category;
}

void CompetitionFeeDialog::onPerCategoryFeeClicked()
{
    // Acts only when the click leaves the button checked.
    if (!perCategory_->isChecked())
        return;
    itemFeeBox_->clear();
    itemFeeBox_->setEnabled(false);
    categoryFeeBox_->setEnabled(true);
    // Unticks and locks every item and clears its fee, since one category fee replaces them.
    for (int row = 1; row < grid_->gridRows(); ++row) {
        grid_->setChecked(row, Chosen, false);
        grid_->setCellLocked(row, Chosen, true);
        grid_->setCellBackground(row, Chosen, kGrey);
        grid_->setCellText(row, Fee, QString());
        setFeeCellOpen(row, false);
    }
}

void CompetitionFeeDialog::onPerItemFeeClicked()
{
    if (!perItem_->isChecked())
        return;
    itemFeeBox_->setEnabled(true);
    categoryFeeBox_->clear();
    categoryFeeBox_->setEnabled(false);
    // Ticks every item and opens its fee at 0.
    for (int row = 1; row < grid_->gridRows(); ++row) {
        grid_->setChecked(row, Chosen, true);
        grid_->setCellLocked(row, Chosen, false);
        grid_->setCellBackground(row, Chosen, kWhite);
        grid_->setCellText(row, Fee, QStringLiteral("0"));
        setFeeCellOpen(row, true);
    }
}

// Only a change of the tick touches the row's fee: a click elsewhere in the
// row keeps what was typed.
void CompetitionFeeDialog::onCompetitionFeeItemToggled(int row, int column, bool checked)
{
    // Only the tick column of an item row matters.
    if (column != Chosen || row < 1)
        return;
    // Both ticking and unticking reset the fee to 0; the fee cell opens only while ticked.
    grid_->setCellText(row, Fee, QStringLiteral("0"));
    setFeeCellOpen(row, checked);
}

void CompetitionFeeDialog::onItemFeeKeyPressed()
{
    // Copies the typed fee into every item row, ticked or not; only ticked rows are saved.
    for (int row = 1; row < grid_->gridRows(); ++row)
        grid_->setCellText(row, Fee, itemFeeBox_->text());
}

void CompetitionFeeDialog::onCompetitionFeeOkClicked()
{
    // Only a super user may change fees.
    if (!app::roles::requireSuperUser(this))
        return;
    const int index = categoryBox_->currentIndex();
    CompetitionFeeSet set;
    set.category = index >= 0 ? categoryBox_->itemData(index).toString() : QString();
    // The chosen category's form must be what was read for it.
    if (index >= 0 && set.category != readCategory_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    // A per-category choice with an empty fee box falls through to the 请选择 message.
    if (perCategory_->isChecked() && !categoryFeeBox_->text().isEmpty() && index >= 0) {
        const std::optional<Cents> fee = parseAmount(categoryFeeBox_->text());
        if (!fee) {
            ui::showMessage(this, QStringLiteral("金额输入有误！"));
            return;
        }
        set.mode = FeeMode::PerCategory;
        set.categoryFee = *fee;
    } else if (perItem_->isChecked() && index >= 0) {
        set.mode = FeeMode::PerItem;
        // Every ticked row must parse as an amount; one bad fee stops the whole save.
        for (int row = 1; row < grid_->gridRows(); ++row) {
            if (!grid_->isChecked(row, Chosen))
                continue;
            const std::optional<Cents> fee = parseAmount(grid_->cellText(row, Fee));
            if (!fee) {
                ui::showMessage(this, QStringLiteral("金额输入有误！"));
                return;
            }
            set.itemFees.emplace_back(grid_->cellText(row, Code), *fee);
        }
        // Per item with nothing ticked is treated as no choice.
        if (set.itemFees.empty()) {
            ui::showMessage(this, kChoose);
            return;
        }
    } else {
        ui::showMessage(this, kChoose);
        return;
    }
    // A modify replaces the fees it showed, and only while they are still so.
    const SeenRowWrite done = replaceCompetitionFees(app::loginConnection(), set,
                                                     mode_ == 2 ? seenFees_ : std::nullopt);
    // Changed means the stored rows no longer match seenFees_. changed_ records it, and the dialog
    // closes without saving.
    if (done.outcome == SeenRowOutcome::Changed) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        changed_ = true;
        reject();
        return;
    }
    // Any other failure keeps the dialog open so the user can try again.
    if (done.outcome != SeenRowOutcome::Done) {
        ui::showWriteFailure(this, done.error, ui::kOperationFailed);
        return;
    }
    // Confirms the save, then closes with accept.
    ui::showMessage(this, QStringLiteral("添加成功"));
    accept();
}

}  // namespace members
