/*
 * The "2.填写报名信息" box of the check-in page shows the chosen unit's stored form in rows_ and keeps
 * shownForm_ as the baseline it was loaded from. Through it a reviewer confirms corrections and
 * the check-in flag, or deletes the form. The check box only sets pendingCheckInFlag_, and
 * confirming passes that flag, shownForm_ and the checked record to confirmCheckInForm. Depending
 * on the outcome, the box emits formConfirmed or formChangedElsewhere; a delete emits formDeleted.
 * The reset calls clear the box, and showStoredForm and showNoForm fill it.
 */
#include "checkin/CheckInFormPanel.h"

#include "app/Session.h"
#include "checkin/CheckInConfirm.h"
#include "checkin/CheckInRules.h"
#include "db/Codes.h"
#include "registration/RegistrationRules.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using registration::EntryFormContext;
using registration::EntryFormNames;
using registration::EntryFormPrintData;
using registration::EntryFormRecord;
using registration::FormDeleteOutcome;
using registration::VenueScope;
using registration::deleteEntryForm;

namespace checkin {

namespace {
// The totals text resetForChoice shows; resetForCategory and a delete show a plain "0".
const QString kEmptyTotals = QStringLiteral("0人（共0项）");

// Object names that rows_ gives its widgets, one per box, with eight lodging boxes and nine group
// radios.
const EntryFormNames kFormNames{
    .unit = "编辑框46",
    .address = "编辑框44",
    .postcode = "编辑框41",
    .phone = "编辑框43",
    .leaderNames = "编辑框37",
    .leaderPhone = "编辑框39",
    .coachNames = "编辑框33",
    .coachPhone = "编辑框35",
    .expected = "预计参赛人数_编辑框1",
    .count = "编辑框31",
    .lodging = {"编辑框78", "编辑框80", "编辑框83", "编辑框85", "编辑框89", "编辑框91", "编辑框94", "编辑框96"},
    .hostUnit = "组合框2",
    .groupRadios = {"单选框13", "单选框12", "单选框11", "单选框10", "单选框18", "单选框1", "单选框2", "单选框3",
                    "单选框4"},
};

}  // namespace

CheckInFormPanel::CheckInFormPanel(EntryFormContext& context, ChoiceAccessor choice, QWidget* parent)
    : QGroupBox(QStringLiteral("2.填写报名信息"), parent), ctx_(context), choice_(std::move(choice)), rows_(kFormNames)
{
    buildControls();
}

void CheckInFormPanel::buildControls()
{
    checkedInBox_ = ui::named(new QCheckBox(QStringLiteral("是否已报到")), "选择框10");
    statusLabel_ = ui::named(new QLabel, "标签40");
    statusLabel_->setStyleSheet(QStringLiteral("color: red;"));
    confirmButton_ = ui::named(new QPushButton(QStringLiteral("确定")), "按钮23");
    deleteButton_ = ui::named(new QPushButton(QStringLiteral("删除")), "按钮22");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(statusLabel_, 1);
    buttons->addWidget(checkedInBox_);
    buttons->addSpacing(12);
    buttons->addWidget(confirmButton_);
    buttons->addWidget(deleteButton_);
    rows_.layOut(this, {}, buttons);

    connect(checkedInBox_, &QCheckBox::clicked, this, &CheckInFormPanel::onCheckedInBoxClicked);
    connect(confirmButton_, &QPushButton::clicked, this, &CheckInFormPanel::onCheckInConfirmClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &CheckInFormPanel::onCheckInDeleteEntryFormClicked);
    // Starts with the form buttons off and the check box and pending flag unset.
    resetForChoice(true);
}

// ------------------------------------------------------------ page's steps

void CheckInFormPanel::emptyBoxes(const QString& countText)
{
    rows_.clearTexts();
    // The count box is shared with the athlete panel, which sets it through applyTotals.
    rows_.countBox->setText(countText);
    rows_.resetLodging();
}

void CheckInFormPanel::setFormButtonsEnabled(bool enabled)
{
    checkedInBox_->setEnabled(enabled);
    confirmButton_->setEnabled(enabled);
    deleteButton_->setEnabled(enabled);
}

void CheckInFormPanel::resetForChoice(bool schoolRadios)
{
    emptyBoxes(kEmptyTotals);
    rows_.hostUnitCombo->setCurrentIndex(-1);
    rows_.uncheckGroups(true);
    if (schoolRadios)
        rows_.showGroupFamily(false);
    checkedInBox_->setChecked(false);
    // Every setChecked is paired with an assignment, because the flag only follows the box on user
    // clicks.
    pendingCheckInFlag_ = db::CheckInFlag::NotCheckedIn;
    setFormButtonsEnabled(false);
}

void CheckInFormPanel::resetForCategory()
{
    // Leaves the buttons and the check box as they were, and empties the host unit list rather
    // than just its selection.
    emptyBoxes(QStringLiteral("0"));
    rows_.uncheckGroups(false);
    rows_.hostUnitCombo->clear();
}

void CheckInFormPanel::showStoredForm(const EntryFormRecord& form, const QStringList& hostUnits, bool checkedIn)
{
    rows_.enableGroups({});
    confirmButton_->setText(QStringLiteral("修改"));
    setFormButtonsEnabled(true);
    rows_.showGroupFamily(form.group >= 32);
    rows_.showRecord(form);
    // The baseline confirmCheckInForm compares against; it must be reset whenever the boxes are
    // filled from the store.
    shownForm_ = form;
    checkedInBox_->setChecked(checkedIn);
    pendingCheckInFlag_ = checkedIn ? db::CheckInFlag::CheckedIn : db::CheckInFlag::NotCheckedIn;
    // The combo only shows where the unit competes: a host unit no longer
    // offered is still shown as the form's own.
    rows_.hostUnitCombo->clear();
    rows_.hostUnitCombo->addItems(hostUnits);
    rows_.showHostUnit(form.hostUnit);
    statusLabel_->clear();
}

void CheckInFormPanel::showNoForm()
{
    // The form is gone (deleted since the lists were filled): there is
    // nothing to confirm or delete.
    setFormButtonsEnabled(false);
    checkedInBox_->setChecked(false);
    pendingCheckInFlag_ = db::CheckInFlag::NotCheckedIn;
    statusLabel_->setText(QStringLiteral("* 当前项目还未进行报名"));
}

void CheckInFormPanel::fillPrintData(EntryFormPrintData& d) const { rows_.fillPrintData(d); }

// --------------------------------------------------------------- handlers

void CheckInFormPanel::onCheckedInBoxClicked()
{
    // Connected to clicked, not toggled, so programmatic setChecked calls never reach here.
    pendingCheckInFlag_ = checkedInBox_->isChecked() ? db::CheckInFlag::CheckedIn : db::CheckInFlag::NotCheckedIn;
}

void CheckInFormPanel::onCheckInConfirmClicked()
{
    const app::LoginState& login = app::loginState();
    // The role is checked before the choice, as on the athlete panel.
    if (reviewerOf(login.currentUserRole, login.hostUnitName) == Reviewer::None) {
        ui::showMessage(this, QStringLiteral("只有定点单位和超级用户才能进行此操作！"));
        return;
    }
    const std::optional<CheckInChoice> choice = choice_();
    if (!choice) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (!ui::confirm(this, QStringLiteral("是否要修改当前报名信息表")))
        return;
    CheckInFormInput in;
    in.unitName = rows_.unitBox->text();
    in.address = rows_.addressBox->text();
    in.postcode = rows_.postcodeBox->text();
    in.phone = rows_.phoneBox->text();
    in.expectedAthletes = rows_.expectedBox->text();
    in.leaderNames = rows_.leaderNamesBox->text();
    in.leaderPhone = rows_.leaderPhoneBox->text();
    in.coachNames = rows_.coachNamesBox->text();
    in.coachPhone = rows_.coachPhoneBox->text();
    // in.lodging is filled by index, so it needs at least as many slots as rows_ has lodging
    // boxes.
    for (size_t i = 0; i < rows_.lodgingBoxes.size(); ++i)
        in.lodging[i] = rows_.lodgingBoxes[i]->text();
    // Either a refusal text for the user or the record to store; nothing is written on refusal.
    const FormInputCheck checked = checkCheckInForm(in);
    if (checked.refusal) {
        ui::showMessage(this, *checked.refusal);
        return;
    }
    const QString flag = pendingCheckInFlag_;
    const ConfirmResult saved =
        confirmCheckInForm(app::loginConnection(), choice->account, choice->category.code,
                           reviewerVenue(login.currentUserRole, login.hostUnitName), shownForm_, checked.record, flag);
    switch (saved.outcome) {
    case Confirm::Saved:
        break;
    case Confirm::ChangedElsewhere:
        // The boxes and shownForm_ are left unchanged; only the warning and the signal follow.
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        emit formChangedElsewhere();
        return;
    case Confirm::OutOfReach:
        ui::showMessage(this, QStringLiteral("操作失败！\n") + formOutOfReachMessage(), ui::MessageKind::Error);
        return;
    case Confirm::Failed:
        ui::showWriteFailure(this, saved.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    }
    // What is stored now: the boxes changed here, the others as the unit
    // may have saved them meanwhile.
    showConfirmedForm(saved.stored);
    // Kept in ctx_ for the athlete panel's member dialog.
    ctx_.entryFormUnitName = saved.stored.unitName;
    // pendingCheckInFlag_ has just been reset from the stored flag, so the signal reports what was
    // saved.
    emit formConfirmed(saved.stored.unitName, pendingCheckInFlag_ == db::CheckInFlag::CheckedIn);
    ui::showMessage(this, QStringLiteral("修改成功"));
}

void CheckInFormPanel::showConfirmedForm(const EntryFormRecord& form)
{
    rows_.showRecord(form);
    rows_.showHostUnit(form.hostUnit);
    shownForm_ = form;
    const bool checkedIn = form.checkInFlag == db::CheckInFlag::CheckedIn;
    checkedInBox_->setChecked(checkedIn);
    pendingCheckInFlag_ = checkedIn ? db::CheckInFlag::CheckedIn : db::CheckInFlag::NotCheckedIn;
}

void CheckInFormPanel::onCheckInDeleteEntryFormClicked()
{
    const app::LoginState& login = app::loginState();
    if (reviewerOf(login.currentUserRole, login.hostUnitName) == Reviewer::None) {
        ui::showMessage(this, QStringLiteral("只有定点单位和超级用户才能进行此操作！"));
        return;
    }
    const std::optional<CheckInChoice> choice = choice_();
    if (!choice) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    const QString hasEntries = QStringLiteral("当前") + choice->category.name +
                               QStringLiteral("报名中，存在学生报名，请删除学生报名后，再删除报名信息表。");
    const VenueScope venue = reviewerVenue(login.currentUserRole, login.hostUnitName);
    db::DbError error;
    // The venue limits the delete to forms at the reviewer's host unit; the form cannot be deleted
    // while athletes remain.
    switch (deleteEntryForm(app::loginConnection(), choice->account, choice->category.code, &error, venue)) {
    case FormDeleteOutcome::HasEntries:
        ui::showMessage(this, hasEntries);
        return;
    case FormDeleteOutcome::Missing:
        ui::showMessage(this, QStringLiteral("操作失败！\n") + formOutOfReachMessage(), ui::MessageKind::Error);
        return;
    case FormDeleteOutcome::Failed:
        ui::showWriteFailure(this, error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    case FormDeleteOutcome::Deleted:
        break;
    }
    ui::showMessage(this, QStringLiteral("删除报名信息表成功！"));
    rows_.clearTexts();
    // Cleared like a category reset, but the host unit list keeps its items; only the selection
    // goes.
    rows_.countBox->setText(QStringLiteral("0"));
    rows_.uncheckGroups(true);
    statusLabel_->setText(QStringLiteral("* 当前项目还未进行报名"));
    confirmButton_->setText(QStringLiteral("报名"));
    ctx_.entryFormState = 1;
    // Nothing is left to confirm: the confirmation only updates a form.
    deleteButton_->setEnabled(false);
    confirmButton_->setEnabled(false);
    checkedInBox_->setEnabled(false);
    rows_.hostUnitCombo->setCurrentIndex(-1);
    // Emitted last, once this box is already reset.
    emit formDeleted();
}

}  // namespace checkin
