/*
 * Builds the fee settings page: a list of member fee standards and a list of competition fees,
 * each with add, modify and delete buttons that call for a super user. The rowSelected handlers
 * remember the selection, and the buttons act on what was remembered. Deletes go through the
 * store's seen-row functions, which write only while the stored data still matches what the list
 * shows. A Changed outcome warns and rereads the list. Competition fees are reread after a dialog
 * writes, while an added or changed standard is patched into the list in place.
 */
#include "members/FeeSettingsPage.h"

#include "app/Access.h"
#include "app/Session.h"
#include "members/CompetitionFeeDialog.h"
#include "members/FeeSettingsStore.h"
#include "members/FeeStandardDialog.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"
#include "ui/ReadDialog.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QLabel>
#include <QPushButton>

namespace members {

FeeSettingsPage::FeeSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FeeSettingsPage"));
    ui::placed(new QLabel(QStringLiteral("1.会员收费标准：")), "透明标签119", this, 8, 8, 96, 24);
    standards_ = ui::placed(new ui::ReportList, "超级列表框1", this, 8, 32, 984, 136);
    standards_->setColumns({{QStringLiteral("序号"), 50},
                            {QStringLiteral("会员性质"), 100},
                            {QStringLiteral("会员类型"), 100},
                            {QStringLiteral("会费标准"), 100},
                            {QStringLiteral("标准条件"), 500}});
    auto* addStandard = ui::placed(new QPushButton(QStringLiteral("增加")), "会员收费增加_按钮40", this, 376, 176, 72, 24);
    auto* modifyStandard =
        ui::placed(new QPushButton(QStringLiteral("修改")), "会员收费标准修改_按钮41", this, 456, 176, 72, 24);
    auto* deleteStandard = ui::placed(new QPushButton(QStringLiteral("删除")), "会员收费删除按钮42", this, 536, 176, 72, 24);

    ui::placed(new QLabel(QStringLiteral("2.竞赛会费收取标准：")), "透明标签120", this, 8, 192, 128, 24);
    fees_ = ui::placed(new ui::ReportList, "超级列表框2", this, 8, 216, 984, 336);
    fees_->setColumns({{QStringLiteral("类别代码"), 68},
                       {QStringLiteral("模型类别名称"), 300},
                       {QStringLiteral("模型项目(项目码）"), 420},
                       {QStringLiteral("收费方式"), 100},
                       {QStringLiteral("收费金额"), 68}});
    auto* addFee = ui::placed(new QPushButton(QStringLiteral("增加")), "竞赛收费增加_按钮43", this, 384, 560, 72, 24);
    auto* modifyFee = ui::placed(new QPushButton(QStringLiteral("修改")), "竞赛收费修改_按钮44", this, 464, 560, 72, 24);
    auto* deleteFee = ui::placed(new QPushButton(QStringLiteral("删除")), "竞赛收费删除_按钮45", this, 544, 560, 72, 24);

    // The remembered row is what modify and delete act on; -1 means none.
    connect(standards_, &ui::ReportList::rowSelected, this, [this](int row) { selectedFeeStandardRow_ = row; });
    connect(addStandard, &QPushButton::clicked, this, &FeeSettingsPage::onAddFeeStandardClicked);
    connect(modifyStandard, &QPushButton::clicked, this, &FeeSettingsPage::onModifyFeeStandardClicked);
    connect(deleteStandard, &QPushButton::clicked, this, &FeeSettingsPage::onDeleteFeeStandardClicked);
    connect(fees_, &ui::ReportList::rowSelected, this, [this](int row) {
        // Code and index are kept together: delete uses the index into feeRows_, and the modify
        // dialog uses the code.
        selectedFeeCategoryCode_ = row < 0 ? QString() : fees_->text(row, 0);
        selectedFeeRow_ = row;
    });
    connect(addFee, &QPushButton::clicked, this, &FeeSettingsPage::onAddCompetitionFeeClicked);
    connect(modifyFee, &QPushButton::clicked, this, &FeeSettingsPage::onModifyCompetitionFeeClicked);
    connect(deleteFee, &QPushButton::clicked, this, &FeeSettingsPage::onDeleteCompetitionFeeClicked);
}

void FeeSettingsPage::load()
{
    // The list is rebuilt, so the remembered row no longer applies.
    selectedFeeStandardRow_ = -1;
    fillFeeStandardList();
    fillCompetitionFeeList();
}

void FeeSettingsPage::fillFeeStandardList()
{
    standards_->removeAllRows();
    const auto rows = loadFeeStandards(app::loginConnection());
    // A failed read leaves the list empty.
    if (!rows)
        return;
    int i = 0;
    for (const FeeStandard& s : *rows)
        standards_->addRow({QString::number(++i), s.nature, s.type, amountText(s.fee), s.ages});
}

void FeeSettingsPage::rereadFeeStandardList()
{
    selectedFeeStandardRow_ = -1;
    // The remembered row is dropped first, since indices into the old list no longer hold.
    ui::runReads(this, app::loginConnection(), [this] { fillFeeStandardList(); });
}

void FeeSettingsPage::onAddFeeStandardClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    // Mode 1 opens the dialog empty for a new standard. On acceptance the new row is appended
    // without rereading the list.
    FeeStandardDialog dialog(1, {}, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const FeeStandard& s = dialog.standard();
    standards_->addRow({QString::number(standards_->rowCount() + 1), s.nature, s.type, amountText(s.fee), s.ages});
}

void FeeSettingsPage::onModifyFeeStandardClicked()
{
    const int row = selectedFeeStandardRow_;
    // Also guards against a remembered index beyond the list's current rows.
    if (row < 0 || row >= standards_->rowCount())
        return;
    if (!app::roles::requireSuperUser(this))
        return;
    // A standard that cannot be read is not offered for change.
    const auto dialog = ui::dialogAfterReads<FeeStandardDialog>(
        this, app::loginConnection(), 2, standards_->text(row, 1), standards_->text(row, 2), this);
    if (!dialog)
        return;
    // A row the dialog reports missing is treated as changed by another user, and the list is
    // reread.
    if (dialog->rowMissing()) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        rereadFeeStandardList();
        return;
    }
    // Any other read failure only warns and leaves the list as it is.
    if (!dialog->loaded()) {
        ui::showMessage(this, ui::writeFailureText(dialog->readError(), ui::kFormNotRead), ui::MessageKind::Warning);
        return;
    }
    // A cancelled dialog that found the standard changed elsewhere still rereads the list.
    if (dialog->exec() != QDialog::Accepted) {
        if (dialog->changedByAnotherUser())
            rereadFeeStandardList();
        return;
    }
    const FeeStandard& s = dialog->standard();
    // Only the changed row's cells are rewritten; its row number stays.
    standards_->setText(row, 1, s.nature);
    standards_->setText(row, 2, s.type);
    standards_->setText(row, 3, amountText(s.fee));
    standards_->setText(row, 4, s.ages);
}

void FeeSettingsPage::onDeleteFeeStandardClicked()
{
    const int row = selectedFeeStandardRow_;
    if (row < 0 || row >= standards_->rowCount())
        return;
    if (!app::roles::requireSuperUser(this))
        return;
    if (!ui::confirm(this, QStringLiteral("是否删除当前选择项！！！")))
        return;
    // The standard as the list shows it: deleted only while it is still so.
    const FeeStandard seen{standards_->text(row, 1), standards_->text(row, 2), centsFromDecimal(standards_->text(row, 3)),
                           standards_->text(row, 4)};
    const SeenRowWrite st = deleteFeeStandard(app::loginConnection(), seen);
    // Changed means the stored standard no longer matches what is shown, so the list is reread and
    // the row is not removed.
    if (st.outcome == SeenRowOutcome::Changed) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        rereadFeeStandardList();
        return;
    }
    if (st.outcome != SeenRowOutcome::Done) {
        ui::showWriteFailure(this, st.error, ui::kOperationFailed);
        return;
    }
    ui::showMessage(this, QStringLiteral("删除成功！"));
    // takeTopLevelItem detaches the item from the list, and the item is deleted here.
    delete standards_->takeTopLevelItem(row);
    selectedFeeStandardRow_ = -1;
    standards_->clearSelection();
}

void FeeSettingsPage::fillCompetitionFeeList()
{
    fees_->removeAllRows();
    // feeRows_ holds the rows as read, in list order, so a list index names the row that delete
    // compares against.
    feeRows_.clear();
    selectedFeeCategoryCode_.clear();
    selectedFeeRow_ = -1;
    const auto rows = loadCompetitionFeeList(app::loginConnection());
    if (!rows)
        return;
    feeRows_ = *rows;
    for (const CompetitionFeeRow& r : feeRows_)
        fees_->addRow({r.category, r.categoryName, r.items,
                       r.mode == 1 ? QStringLiteral("1.按类别收费") : QStringLiteral("2.按项目收费"),
                       amountText(r.fee)});
    selectedFeeCategoryCode_.clear();
    selectedFeeRow_ = -1;
}

void FeeSettingsPage::onAddCompetitionFeeClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    // Mode 1 adds and starts with no category chosen.
    openCompetitionFeeDialog(1);
}

void FeeSettingsPage::onModifyCompetitionFeeClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    openCompetitionFeeDialog(2);
}

void FeeSettingsPage::openCompetitionFeeDialog(int mode)
{
    // A dialog whose categories cannot be read does not open.
    const auto dialog = ui::dialogAfterReads<CompetitionFeeDialog>(
        this, app::loginConnection(), mode, mode == 2 ? selectedFeeCategoryCode_ : QString(), this);
    if (!dialog)
        return;
    // The list is reread after an accepted dialog, and also when the dialog closed because another
    // user had changed the category's fees.
    if (dialog->exec() == QDialog::Accepted || dialog->changedByAnotherUser())
        ui::runReads(this, app::loginConnection(), [this] { fillCompetitionFeeList(); });
}

void FeeSettingsPage::onDeleteCompetitionFeeClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    if (!ui::confirm(this, QStringLiteral("是否删除当刚模型类别？")))
        return;
    // Nothing is deleted without a selected category whose index still falls inside feeRows_.
    if (selectedFeeCategoryCode_.isEmpty() || selectedFeeRow_ < 0 ||
        selectedFeeRow_ >= static_cast<int>(feeRows_.size()))
        return;
    // The category's fees as the list shows them: deleted only while they are still so.
    const SeenRowWrite st = deleteCompetitionFees(app::loginConnection(), feeRows_.at(selectedFeeRow_));
    // A Changed outcome warns and then falls through to the reread below, so the list shows the
    // current fees. Only other failures return without rereading.
    if (st.outcome == SeenRowOutcome::Changed) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
    } else if (st.outcome != SeenRowOutcome::Done) {
        ui::showWriteFailure(this, st.error, ui::kOperationFailed);
        return;
    }
    ui::runReads(this, app::loginConnection(), [this] { fillCompetitionFeeList(); });
}

}  // namespace members
