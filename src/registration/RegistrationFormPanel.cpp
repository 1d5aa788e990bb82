/*
 * Builds the form group box of the registration page and carries out its save and delete. The page
 * calls resetForCategory, setHostUnits and enableSave, then either showStoredForm or
 * showEmptyForm. Those calls set the button texts and shownForm_, and ctx_.entryFormState (1 with
 * no stored form, 2 with one) decides whether the save button inserts or updates. Saves and
 * deletes first run the role and period checks and read the category through chosenCategory_. They
 * then write through the entry form store, update ctx_ and emit signals that the page passes on to
 * the athlete list. The chosen group lives in ctx_.chosenGroupCode: the radios write it and
 * clearGroupMarks clears it.
 */
#include "registration/RegistrationFormPanel.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "registration/EntryFormPrint.h"
#include "registration/EntryFormSave.h"
#include "registration/HostUnitAnnouncementWindow.h"
#include "registration/RegistrationChecks.h"
#include "registration/RegistrationRules.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/ReadDialog.h"
#include "ui/Named.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

namespace registration {

namespace {
const QString kNamesHint = QStringLiteral("有多人名字时，请用顿号（、）格开");

const EntryFormNames kFormNames{
    .unit = "编辑框8",
    .address = "编辑框10",
    .postcode = "编辑框12",
    .phone = "编辑框14",
    .leaderNames = "编辑框16",
    .leaderPhone = "编辑框18",
    .coachNames = "编辑框20",
    .coachPhone = "编辑框22",
    .expected = "预计参赛人数_编辑框",
    .count = "编辑框52",
    .lodging = {"编辑框58", "编辑框61", "编辑框63", "编辑框65", "编辑框68", "编辑框70", "编辑框73", "编辑框75"},
    .hostUnit = "组合框1",
    .groupRadios = {"单选框1_1", "单选框2_2", "单选框3_4", "单选框4_8", "单选框19_16", "单选框19_1", "单选框19_2",
                    "单选框19_3", "单选框19_4"},
};

}  // namespace

// rows_ is built from kFormNames here, before buildControls lays it out. chosenCategory_ is asked
// again at each click, so every handler sees the list's current selection.
RegistrationFormPanel::RegistrationFormPanel(EntryFormContext& context, CategoryAccessor chosenCategory,
                                             QWidget* parent)
    : QGroupBox(QStringLiteral("2.填写报名信息"), parent),
      ctx_(context),
      chosenCategory_(std::move(chosenCategory)),
      rows_(kFormNames)
{
    buildControls();
}

void RegistrationFormPanel::buildControls()
{
    defaultUnitButton_ = ui::named(new QPushButton(QStringLiteral("默认")), "超级按钮1");
    defaultAddressButton_ = ui::named(new QPushButton(QStringLiteral("默认")), "超级按钮2");
    defaultPhoneButton_ = ui::named(new QPushButton(QStringLiteral("默认")), "超级按钮4");
    announcementButton_ = ui::named(new QPushButton(QStringLiteral("公告")), "超级按钮3");
    // Only the four small buttons are narrowed; the save and delete buttons keep their natural
    // width.
    for (QPushButton* b : {defaultUnitButton_, defaultAddressButton_, defaultPhoneButton_, announcementButton_})
        b->setMaximumWidth(48);
    statusLabel_ = ui::named(new QLabel, "标签22");
    statusLabel_->setStyleSheet(QStringLiteral("color: red;"));
    saveButton_ = ui::named(new QPushButton(QStringLiteral("确定")), "按钮8");
    deleteButton_ = ui::named(new QPushButton(QStringLiteral("删除")), "按钮10");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(statusLabel_, 1);
    buttons->addWidget(saveButton_);
    buttons->addWidget(deleteButton_);
    // The school family of group radios is shown first; the page switches to the upper family once
    // a category's group sets ask for it.
    rows_.layOut(this, {defaultUnitButton_, defaultAddressButton_, defaultPhoneButton_, announcementButton_}, buttons);
    rows_.showGroupFamily(false);

    // Both stay disabled until a category is chosen. The page calls enableSave then, and delete is
    // enabled only by showStoredForm or a successful insert.
    saveButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    // The panel filters the two name boxes itself, so focusing either one shows the names hint in
    // eventFilter.
    rows_.leaderNamesBox->installEventFilter(this);
    rows_.coachNamesBox->installEventFilter(this);
    // Each radio is paired with the code at the same index of rows_.radioCodes. The lambda
    // captures both by value, so every click reports its own radio and code.
    const QList<QRadioButton*> radios = rows_.groupRadios();
    for (int i = 0; i < radios.size(); ++i)
        connect(radios.at(i), &QRadioButton::clicked, this,
                [this, radio = radios.at(i), code = rows_.radioCodes.at(i)] { onGroupRadioClicked(radio, code); });
    connect(saveButton_, &QPushButton::clicked, this, &RegistrationFormPanel::onSaveEntryFormClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &RegistrationFormPanel::onDeleteEntryFormClicked);
    // The three 默认 buttons go through ui::connectReads with the login connection. The int the slot
    // receives is ignored; each button fills just its own box with the account's stored value.
    ui::connectReads(defaultUnitButton_, this, [this](int) { onDefaultClicked(rows_.unitBox, AccountDefault::UnitName); },
                     app::loginConnection);
    ui::connectReads(defaultAddressButton_, this,
                     [this](int) { onDefaultClicked(rows_.addressBox, AccountDefault::Address); },
                     app::loginConnection);
    ui::connectReads(defaultPhoneButton_, this, [this](int) { onDefaultClicked(rows_.phoneBox, AccountDefault::Phone); },
                     app::loginConnection);
    connect(announcementButton_, &QPushButton::clicked, this,
            &RegistrationFormPanel::onShowHostUnitAnnouncementClicked);
}

// ------------------------------------------------------------ page's steps

void RegistrationFormPanel::emptyBoxes()
{
    rows_.clearTexts();
    rows_.resetLodging();
}

// uncheckGroups reports whether the checked radio was among those it cleared. With schoolOnly, the
// chosen code survives unless that radio was cleared; without it, the code is always reset to 0.
void RegistrationFormPanel::clearGroupMarks(bool schoolOnly)
{
    const bool clearedChosen = rows_.uncheckGroups(schoolOnly);
    if (!schoolOnly || clearedChosen)
        ctx_.chosenGroupCode = 0;
}

// Order matters: the boxes are emptied first, then the count box shows formatEntryFormTotals(0,
// 0), that is "0人（共0项）". After that every group mark and the host unit list are cleared, before
// the page reads anything for the new category.
void RegistrationFormPanel::resetForCategory()
{
    emptyBoxes();
    rows_.countBox->setText(formatEntryFormTotals(0, 0));
    clearGroupMarks(false);
    rows_.hostUnitCombo->clear();
}

void RegistrationFormPanel::showGroupFamily(bool upper) { rows_.showGroupFamily(upper); }

void RegistrationFormPanel::enableSave() { saveButton_->setEnabled(true); }

void RegistrationFormPanel::setHostUnits(const QStringList& hostUnits)
{
    rows_.hostUnitCombo->clear();
    rows_.hostUnitCombo->addItems(hostUnits);
    // Index -1 leaves no host unit chosen, so formComplete stays false until the user picks one.
    rows_.hostUnitCombo->setCurrentIndex(-1);
}

void RegistrationFormPanel::showStoredForm(const EntryFormRecord& form)
{
    // An empty list enables no radio, so a stored form's group is shown but cannot be changed
    // here.
    rows_.enableGroups({});
    saveButton_->setText(QStringLiteral("修改"));
    deleteButton_->setEnabled(true);
    rows_.showRecord(form);
    shownForm_ = form;
    // A group code that db::groupName does not name is kept as 0, the value the insert check
    // treats as no group chosen.
    ctx_.chosenGroupCode = db::groupName(form.group).isEmpty() ? 0 : form.group;
    rows_.chooseHostUnit(form.hostUnit);
    statusLabel_->clear();
}

void RegistrationFormPanel::showEmptyForm(const QList<int>& offeredGroups)
{
    saveButton_->setText(QStringLiteral("报名"));
    deleteButton_->setEnabled(false);
    // The status label tells the user this category has no form yet; showStoredForm clears it
    // again.
    statusLabel_->setText(QStringLiteral("* 当前项目还未进行报名"));
    rows_.enableGroups(offeredGroups);
    rows_.hostUnitCombo->setCurrentIndex(-1);
}

void RegistrationFormPanel::fillPrintData(EntryFormPrintData& d) const
{
    rows_.fillPrintData(d);
    // The numbers are printed as stored: the form as loaded or last saved.
    d.expectedAthletes = QString::number(shownForm_.expectedAthletes);
    for (size_t i = 0; i < d.lodging.size(); ++i)
        d.lodging[i] = QString::number(shownForm_.lodging[i]);
}

// ------------------------------------------------------------------- save

QList<QLineEdit*> RegistrationFormPanel::testedBoxes() const
{
    // The ten fixed boxes come first, then the lodging boxes in rows_.lodgingBoxes order;
    // formComplete stops at the first empty one.
    QList<QLineEdit*> boxes{rows_.unitBox,        rows_.addressBox,     rows_.postcodeBox,
                            rows_.phoneBox,       rows_.expectedBox,    rows_.countBox,
                            rows_.leaderNamesBox, rows_.leaderPhoneBox, rows_.coachNamesBox,
                            rows_.coachPhoneBox};
    for (QLineEdit* box : rows_.lodgingBoxes)
        boxes << box;
    return boxes;
}

// Only emptiness is tested, so a box holding just spaces counts as filled. Whether the numbers are
// whole is left to formRecord.
bool RegistrationFormPanel::formComplete() const
{
    for (const QLineEdit* box : testedBoxes())
        if (box->text().isEmpty())
            return false;
    return rows_.hostUnitCombo->currentIndex() >= 0;
}

std::optional<EntryFormRecord> RegistrationFormPanel::formRecord()
{
    // The lodging texts are copied in box order. readFormNumbers gets emptyLodgingIsZero false, so
    // no lodging box is skipped; each one is read as a whole number like the expected count.
    std::array<QString, 8> lodging;
    for (size_t i = 0; i < rows_.lodgingBoxes.size(); ++i)
        lodging[i] = rows_.lodgingBoxes[i]->text();
    // A number box is stored as the number it shows, or not at all.
    const FormNumbers numbers = readFormNumbers(rows_.expectedBox->text(), lodging, false);
    // Only the first refusal is shown; the expected count is tested before any lodging box.
    if (numbers.refusal) {
        ui::showMessage(this, *numbers.refusal);
        return std::nullopt;
    }
    EntryFormRecord f;
    f.unitName = rows_.unitBox->text();
    f.address = rows_.addressBox->text();
    f.postcode = rows_.postcodeBox->text();
    f.phone = rows_.phoneBox->text();
    // The group comes from the context, not from the radios, so it is whatever onGroupRadioClicked
    // or showStoredForm last set.
    f.group = ctx_.chosenGroupCode;
    f.expectedAthletes = numbers.expectedAthletes;
    f.leaderNames = rows_.leaderNamesBox->text();
    f.leaderPhone = rows_.leaderPhoneBox->text();
    f.coachNames = rows_.coachNamesBox->text();
    f.coachPhone = rows_.coachPhoneBox->text();
    f.lodging = numbers.lodging;
    f.hostUnit = rows_.hostUnitCombo->currentText();
    return f;
}

// The checks run in order (role, settings period, category period) and each shows its own message.
// Once a category is known, entryFormState 1 inserts, 2 updates, and any other value does nothing.
void RegistrationFormPanel::onSaveEntryFormClicked()
{
    if (!requireRegistrationRole(this) || !checkSettingsRegistrationPeriod(this) ||
        !checkCategoryRegistrationPeriod(this, ctx_))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    if (ctx_.entryFormState == 1)
        insertEntryForm(*category);
    else if (ctx_.entryFormState == 2)
        updateEntryForm(*category);
}

void RegistrationFormPanel::insertEntryForm(const CategoryChoice& category)
{
    // An insert also needs a group chosen. The update path does not test this, because a stored
    // form's radios are disabled.
    if (!formComplete() || ctx_.chosenGroupCode == 0) {
        ui::showMessage(this, QStringLiteral("各项目都须填写完整!!!"));
        return;
    }
    const std::optional<EntryFormRecord> read = formRecord();
    if (!read)
        return;
    const EntryFormRecord& form = *read;
    const FormSaveResult saved =
        insertOwnEntryForm(app::loginConnection(), app::loginState().currentUserName, category.code, form);
    if (saved.outcome != FormSave::Saved) {
        refuseSave(saved, category);
        return;
    }
    // shownForm_ now holds what was just written, so a later update is compared against it.
    shownForm_ = form;
    ui::showMessage(this, QStringLiteral("报名信息添加成功"));
    saveButton_->setText(QStringLiteral("修改"));
    deleteButton_->setEnabled(true);
    statusLabel_->clear();
    // State 2 makes the next save an update. entryFormGroupCode is recorded before formInserted,
    // because the athlete list reads it from the context.
    ctx_.entryFormState = 2;
    ctx_.entryFormGroupCode = ctx_.chosenGroupCode;
    ctx_.entryFormUnitName = rows_.unitBox->text();
    emit formInserted();
}

void RegistrationFormPanel::updateEntryForm(const CategoryChoice& category)
{
    // The user confirms before completeness is tested, so even an incomplete form is asked about
    // first.
    if (!ui::confirm(this, QStringLiteral("是否要修改当前报名信息表")))
        return;
    if (!formComplete()) {
        ui::showMessage(this, QStringLiteral("修改中的信息，必须填写完整！"));
        return;
    }
    const std::optional<EntryFormRecord> read = formRecord();
    if (!read)
        return;
    const EntryFormRecord& form = *read;
    // shownForm_ goes in as the form the boxes were loaded from; a ChangedElsewhere outcome is
    // handled in refuseSave.
    const FormSaveResult saved = updateOwnEntryForm(app::loginConnection(), app::loginState().currentUserName,
                                                    category.code, shownForm_, form);
    if (saved.outcome != FormSave::Saved) {
        refuseSave(saved, category);
        return;
    }
    // After a successful update the unit name is sent on, so the athlete grid's 单位 column follows
    // it.
    shownForm_ = form;
    ctx_.entryFormUnitName = rows_.unitBox->text();
    emit formUnitRenamed(rows_.unitBox->text());
    ui::showMessage(this, QStringLiteral("修改成功"));
}

void RegistrationFormPanel::refuseSave(const FormSaveResult& saved, const CategoryChoice& category)
{
    // ChangedElsewhere hands the reread to the page through formChangedElsewhere.
    // HostUnitNotOffered reloads only the host unit list. Failed and Saved share the write failure
    // message, although both callers reach here only when the outcome is not Saved.
    switch (saved.outcome) {
    case FormSave::ChangedElsewhere:
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        emit formChangedElsewhere();
        return;
    case FormSave::HostUnitNotOffered:
        // The typed boxes stay; only the host unit is chosen again.
        ui::showMessage(this, hostUnitNotOfferedMessage(), ui::MessageKind::Warning);
        rereadHostUnits(category.code);
        return;
    case FormSave::Failed:
    case FormSave::Saved:
        ui::showWriteFailure(this, saved.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    }
}

void RegistrationFormPanel::rereadHostUnits(const QString& category)
{
    // If the offered host units cannot be read, the list is left empty, so formComplete refuses
    // until a later read succeeds.
    setHostUnits(offeredHostUnits(app::loginConnection(), category).value_or(QStringList{}));
}

// ----------------------------------------------------------------- delete

void RegistrationFormPanel::onDeleteEntryFormClicked()
{
    // Deleting checks the role and the settings period but not the category period.
    if (!requireRegistrationRole(this) || !checkSettingsRegistrationPeriod(this))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    const QString account = app::loginState().currentUserName;
    const QString hasEntries = QStringLiteral("当前") + category->name +
                               QStringLiteral("报名中，存在学生报名，请删除学生报名后，再删除报名信息表。");
    // If the count cannot be read, the delete stops with nothing more shown here.
    const std::optional<qint64> entries = countUnitEntries(app::loginConnection(), account, category->code);
    if (!entries)
        return;
    if (*entries > 0) {
        ui::showMessage(this, hasEntries);
        return;
    }
    db::DbError error;
    // deleteEntryForm can still report HasEntries, so athletes added after the count above get the
    // same message. A Missing form is shown as a write failure.
    switch (deleteEntryForm(app::loginConnection(), account, category->code, &error)) {
    case FormDeleteOutcome::HasEntries:
        ui::showMessage(this, hasEntries);
        return;
    case FormDeleteOutcome::Missing:
    case FormDeleteOutcome::Failed:
        ui::showWriteFailure(this, error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    case FormDeleteOutcome::Deleted:
        break;
    }
    ui::showMessage(this, QStringLiteral("删除报名信息表成功！"));
    emptyBoxes();
    // After a delete, the boxes and the school radios are cleared and entryFormState returns to 1,
    // so the next save inserts a new form.
    rows_.countBox->setText(QStringLiteral("0"));
    clearGroupMarks(true);
    deleteButton_->setEnabled(false);
    saveButton_->setText(QStringLiteral("报名"));
    ctx_.entryFormState = 1;
    rows_.hostUnitCombo->setCurrentIndex(-1);
    emit formDeleted();
}

// ------------------------------------------------------- smaller handlers

void RegistrationFormPanel::onGroupRadioClicked(QRadioButton* radio, int code)
{
    // The code is taken only while the radio is checked, so a click that leaves it unchecked
    // changes nothing.
    if (radio->isChecked())
        ctx_.chosenGroupCode = code;
}

void RegistrationFormPanel::onDefaultClicked(QLineEdit* box, AccountDefault what)
{
    const std::optional<QString> value =
        readAccountDefault(app::loginConnection(), app::loginState().currentUserName, what);
    if (value)
        box->setText(*value);
}

// The event is never consumed; focus-in on the two name boxes only shows the hint, and the box
// still gets the event.
bool RegistrationFormPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == rows_.leaderNamesBox || watched == rows_.coachNamesBox))
        onNameBoxFocused();
    return QGroupBox::eventFilter(watched, event);
}

void RegistrationFormPanel::onNameBoxFocused()
{
    // lastHint_ keeps the text so lastHint() can report what the balloon showed.
    lastHint_ = kNamesHint;
    QToolTip::showText(QCursor::pos(), kNamesHint, this);
}

void RegistrationFormPanel::onShowHostUnitAnnouncementClicked()
{
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    // The host unit name goes into the context before the window is built. It is empty when no
    // host unit is chosen.
    ctx_.announcedHostUnitName = rows_.hostUnitCombo->currentText();
    // An announcement that cannot be read is not shown as an empty one.
    if (const auto window = ui::dialogAfterReads<HostUnitAnnouncementWindow>(
            this, app::loginConnection(), ctx_.announcedHostUnitName, category->code, this))
        window->exec();
}

}  // namespace registration
