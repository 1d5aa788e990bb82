/*
 * An editable page for the host unit of the current login. Its contact boxes come from
 * readHostUnit, and each enabled category shows that unit's venue for the category (announcement,
 * dates, take-part choice) read by readVenue, along with a summary grid. A save sends the edited
 * contacts, plus the venue change when a venue row exists, together with the copies last read
 * (contactsShown_ and venueShown_) to saveOwnHostUnit, which reports Changed when the rows no
 * longer match them. A save is accepted only after showContacts succeeded and the chosen
 * category's venue was read. After a successful save, the copies are updated to what was written,
 * so a later save compares against the saved data.
 */
#include "admin/OwnHostUnitPage.h"

#include "admin/CheckedWrite.h"
#include "admin/OwnUnitForm.h"
#include "admin/OwnUnitStore.h"
#include "admin/OwnUnitSummaryGrid.h"
#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "db/DateText.h"
#include "registration/EntryFormStore.h"
#include "setup/HostUnitRecords.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace admin {

namespace {
// Grey marks the two boxes that are read-only on this page; their values are not part of what is
// saved.
const QString kGrey = QStringLiteral("background-color: rgb(209, 209, 209)");
}  // namespace

OwnHostUnitPage::OwnHostUnitPage(QWidget* parent) : QWidget(parent) { buildControls(); }

void OwnHostUnitPage::buildControls()
{
    nameBox_ = ui::named(new QLineEdit, "单位名称_编辑框2");
    nameBox_->setReadOnly(true);
    nameBox_->setStyleSheet(kGrey);
    // Limits are the columns' sizes in GBK bytes.
    addressBox_ = ui::named(new ui::GbkLineEdit(200), "单位地址_编辑框1");
    unitHeadBox_ = ui::named(new ui::GbkLineEdit(50), "学校负责_编辑框1");
    unitPhoneBox_ = ui::named(new ui::GbkLineEdit(50), "学校电话_编辑框1");
    competitionHeadBox_ = ui::named(new ui::GbkLineEdit(50), "竞赛负责_编辑框1");
    competitionPhoneBox_ = ui::named(new ui::GbkLineEdit(50), "竞赛电话_编辑框1");
    profileBox_ = ui::named(new QPlainTextEdit, "学校简介_编辑框1");
    profileBox_->setFixedHeight(44);
    regionBox_ = ui::named(new QLineEdit, "所在区域_编辑框2");
    regionBox_->setReadOnly(true);
    regionBox_->setStyleSheet(kGrey);
    announcementBox_ = ui::named(new QPlainTextEdit, "竞赛公告_编辑框2");
    announcementBox_->setFixedHeight(44);
    competitionDate_ = ownunit::datePicker("竞赛时间_日期框1");
    competitionDate_->setCalendarPopup(true);
    deadlineDate_ = ownunit::datePicker("竞赛截止_日期框2");
    deadlineDate_->setCalendarPopup(true);
    takePartRadio_ = ui::named(new QRadioButton(QStringLiteral("参与")), "单选框5");
    declineRadio_ = ui::named(new QRadioButton(QStringLiteral("不参与")), "单选框6");
    // The group makes the two radios exclusive; before any selection, neither is checked.
    auto* radios = new QButtonGroup(this);
    radios->addButton(takePartRadio_);
    radios->addButton(declineRadio_);
    // Neither filled nor read: scores are entered by the host unit.
    scoresBySchoolBox_ = ui::named(new QCheckBox, "选择框9");
    noteLabel_ = ui::named(new QLabel, "标签37");
    noteLabel_->setStyleSheet(QStringLiteral("color: red;"));
    categoryList_ = ui::named(new ui::ReportList, "个人信息_模型类别_超级列表框4");
    categoryList_->setColumns({{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 200}});
    categoryList_->setFixedWidth(290);
    summaryGrid_ = ui::named(new ui::CellGrid, "高级表格2");
    summaryGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryGrid_->setMinimumHeight(90);
    saveButton_ = ui::named(new QPushButton(QStringLiteral("修改")), "修改个人信息_按钮1");
    // "取消" has no action.
    cancelButton_ = ui::named(new QPushButton(QStringLiteral("取消")), "按钮3");

    QGridLayout* form = ownunit::venueForm({nameBox_, regionBox_, addressBox_, unitHeadBox_, unitPhoneBox_,
                                            competitionHeadBox_, competitionPhoneBox_, competitionDate_, profileBox_,
                                            deadlineDate_, announcementBox_},
                                           QStringLiteral("单位负责人："));
    auto* choice = new QHBoxLayout;
    choice->setContentsMargins(0, 0, 0, 0);
    choice->addWidget(takePartRadio_);
    choice->addWidget(declineRadio_);
    choice->addStretch();
    auto* choiceBox = new QWidget;
    choiceBox->setLayout(choice);
    ownunit::addFormCell(form, 5, 1, QStringLiteral("本期是否竞赛："), choiceBox);
    form->addWidget(noteLabel_, 6, 0, 1, 2);
    auto* lastRow = new QHBoxLayout;
    lastRow->setContentsMargins(0, 0, 0, 0);
    lastRow->addWidget(scoresBySchoolBox_);
    lastRow->addStretch();
    lastRow->addWidget(saveButton_);
    lastRow->addWidget(cancelButton_);
    auto* lastRowBox = new QWidget;
    lastRowBox->setLayout(lastRow);
    ownunit::addFormCell(form, 6, 1, QStringLiteral("成绩由学校自己录入："), lastRowBox);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    auto* top = new QHBoxLayout;
    top->addWidget(categoryList_);
    top->addLayout(right, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(3);
    column->addLayout(top);
    column->addWidget(new QLabel(QStringLiteral("参赛单位信息：")));
    column->addWidget(summaryGrid_, 1);

    // Only the category list and the save button are wired to handlers.
    ui::connectReads(categoryList_, this, &OwnHostUnitPage::onOwnHostUnitCategorySelected, app::loginConnection);
    connect(saveButton_, &QPushButton::clicked, this, &OwnHostUnitPage::onSaveOwnHostUnitClicked);
    setupOwnHostUnitSummaryGrid();
}

QString OwnHostUnitPage::chosenCategory() const
{
    const int row = categoryList_->selectedRow();
    // Returns empty when nothing is selected; both handlers treat an empty category as no
    // category.
    return row < 0 ? QString() : categoryList_->text(row, 0);
}

void OwnHostUnitPage::setVenueControlsEnabled(bool enabled)
{
    // Only the per-category venue controls are toggled; the contact boxes belong to the unit and
    // stay editable.
    for (QWidget* w : std::initializer_list<QWidget*>{announcementBox_, competitionDate_, deadlineDate_,
                                                      takePartRadio_, declineRadio_})
        w->setEnabled(enabled);
}

void OwnHostUnitPage::setupOwnHostUnitSummaryGrid() { ownunit::setupSummaryGrid(summaryGrid_); }

void OwnHostUnitPage::loadOwnHostUnitPage()
{
    const QString hostUnit = app::loginState().hostUnitName;
    // A login with no host unit leaves the page untouched: no categories are listed and no
    // contacts are read.
    if (hostUnit.isEmpty())
        return;
    {
        // Muted so that rebuilding the list does not run the category handler; afterwards no row
        // is selected, so a save asks for a category first.
        const QSignalBlocker quiet(categoryList_);
        categoryList_->removeAllRows();
        for (const registration::CategoryRow& c : registration::readEnabledCategories(app::loginConnection()))
            categoryList_->addRow({c.code, c.name});
    }
    showContacts();
}

bool OwnHostUnitPage::showContacts()
{
    // Reset first, so a failed read leaves no old copy and saves stay blocked; the boxes keep
    // their previous text.
    contactsShown_.reset();
    const std::optional<setup::hostunits::HostUnitRecord> u =
        setup::hostunits::readHostUnit(app::loginConnection(), app::loginState().hostUnitName);
    if (!u)
        return false;
    nameBox_->setText(u->name);
    addressBox_->setText(u->address);
    unitHeadBox_->setText(u->unitHead);
    unitPhoneBox_->setText(u->unitPhone);
    competitionHeadBox_->setText(u->competitionHead);
    competitionPhoneBox_->setText(u->competitionPhone);
    profileBox_->setPlainText(u->profile);
    regionBox_->setText(u->region);
    // A copy of the contacts as read, which saveOwnHostUnit compares with the row.
    contactsShown_ = ownunit::HostUnitContacts{u->address,         u->unitHead,         u->unitPhone,
                                               u->competitionHead, u->competitionPhone, u->profile};
    return true;
}

void OwnHostUnitPage::onOwnHostUnitCategorySelected()
{
    // Each selection starts from a clean state: controls enabled, note and dates cleared, decline
    // checked and the grid at one row.
    setVenueControlsEnabled(true);
    noteLabel_->clear();
    announcementBox_->clear();
    competitionDate_->setDate(ownunit::kClearedDate);
    deadlineDate_->setDate(ownunit::kClearedDate);
    declineRadio_->setChecked(true);
    summaryGrid_->setGridRows(1);
    // Emptied before the read, so a failed read leaves ok false and the save refuses.
    venueShown_ = {};
    const QString category = chosenCategory();
    // Records which category venueShown_ belongs to; the save compares it with the category chosen
    // at that time.
    venueCategory_ = category;
    if (category.isEmpty())
        return;
    const QString hostUnit = app::loginState().hostUnitName;
    const ownunit::VenueRead read = ownunit::readVenue(app::loginConnection(), category, hostUnit);
    venueShown_ = read;
    // The read worked but found no venue row, so the unit is not a venue for this category. The
    // controls are disabled, and the return skips the summary grid, which stays at one empty row.
    if (read.ok && !read.exists) {
        noteLabel_->setText(QStringLiteral("你校不是定点参赛单位，不可作修改！"));
        setVenueControlsEnabled(false);
        return;
    }
    // When the read failed, the venue boxes stay cleared, but the summary below is still read and
    // filled.
    if (read.ok) {
        const ownunit::VenueRecord& v = read.venue;
        announcementBox_->setPlainText(v.announcement);
        if (v.competitionAt.isValid())
            competitionDate_->setDate(v.competitionAt.date());
        if (v.deadlineAt.isValid())
            deadlineDate_->setDate(v.deadlineAt.date());
        // A forced venue always takes part: take part is checked and both radios are disabled, so
        // the choice cannot change.
        if (v.forced == db::YesNoFlag::Yes) {
            noteLabel_->setText(QStringLiteral("你校被强制为定点单位，不可作取消！"));
            takePartRadio_->setChecked(true);
            takePartRadio_->setEnabled(false);
            declineRadio_->setEnabled(false);
        } else {
            noteLabel_->setText(QStringLiteral("你校为定点单位，请设置参与（请填写竞赛公告）或不参与竞赛！"));
            (v.participation.isEmpty() || v.participation == db::YesNoFlag::No ? declineRadio_ : takePartRadio_)
                ->setChecked(true);
        }
    }
    setupOwnHostUnitSummaryGrid();
    ownunit::fillSummaryGrid(summaryGrid_, ownunit::readVenueSummary(app::loginConnection(), hostUnit, category));
}

void OwnHostUnitPage::onSaveOwnHostUnitClicked()
{
    const QString category = chosenCategory();
    if (category.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择需要修改的模型类别！"));
        return;
    }
    // Boxes no read filled would store what they happen to hold.
    if (!contactsShown_ || !venueShown_.ok || venueCategory_ != category) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    ownunit::HostUnitContacts u;
    u.address = addressBox_->text();
    u.unitHead = unitHeadBox_->text();
    u.unitPhone = unitPhoneBox_->text();
    u.competitionHead = competitionHeadBox_->text();
    u.competitionPhone = competitionPhoneBox_->text();
    u.profile = profileBox_->toPlainText();
    // Any empty required contact ends the save with no message; the profile may be empty.
    if (u.address.isEmpty() || u.unitHead.isEmpty() || u.unitPhone.isEmpty() || u.competitionHead.isEmpty() ||
        u.competitionPhone.isEmpty())
        return;
    if (!ui::confirm(this, QStringLiteral("是否要修改定点单位信息？")))
        return;
    const QString hostUnit = app::loginState().hostUnitName;
    // The login check comes after the confirmation, and the host unit is read before it.
    if (!app::roles::requireLoggedIn(this))
        return;
    if (hostUnit.isEmpty()) {
        ui::showMessage(this, QStringLiteral("你校不是定点单位，不可作修改！"));
        return;
    }
    std::optional<ownunit::VenueChange> venue;
    // Without a venue row, only the contacts are saved and venue stays empty.
    if (venueShown_.exists) {
        ownunit::VenueChange v;
        v.category = category;
        v.read = venueShown_.venue;
        v.announcement = announcementBox_->toPlainText();
        v.participation = takePartRadio_->isChecked()  ? db::YesNoFlag::Yes
                          : declineRadio_->isChecked() ? db::YesNoFlag::No
                                                       : QString();
        v.competitionAt = db::wallClock(competitionDate_->date());
        v.deadlineAt = db::wallClock(deadlineDate_->date());
        venue = v;
    }
    const ownunit::OwnHostSaveResult saved =
        ownunit::saveOwnHostUnit(app::loginConnection(), hostUnit, *contactsShown_, u, venue);
    switch (saved.outcome) {
    case ownunit::OwnHostSave::HasRegistrations:
        ui::showMessage(this, QStringLiteral("该模型类别已有单位在你处报名，不得关闭报名！！！"));
        // Take part is checked again, since the venue keeps its registrations open.
        takePartRadio_->setChecked(true);
        return;
    case ownunit::OwnHostSave::Changed:
        // The boxes show the host unit and its venue as they are now.
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        // The contacts are read again, and the category's venue only when the contacts could be
        // read.
        ui::runReads(this, app::loginConnection(), [this] {
            if (showContacts())
                onOwnHostUnitCategorySelected();
        });
        return;
    case ownunit::OwnHostSave::Failed:
        ui::showWriteFailure(this, saved.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    case ownunit::OwnHostSave::Saved:
        break;
    }
    // The read copies become what was just written, so a second save without a new read compares
    // against the saved values instead of reporting Changed.
    contactsShown_ = u;
    if (venue) {
        // As the row holds it now: a forced venue keeps "Y".
        venueShown_.venue.announcement = venue->announcement;
        venueShown_.venue.competitionAt = venue->competitionAt;
        venueShown_.venue.deadlineAt = venue->deadlineAt;
        // The copy keeps the row's "Y" for a forced venue, whatever the radios said.
        if (venueShown_.venue.forced != db::YesNoFlag::Yes)
            venueShown_.venue.participation = venue->participation;
    }
    ui::showMessage(this, QStringLiteral("成功"));
}

}  // namespace admin
