#include "checkin/CheckInFormPanel.h"

#include "app/Session.h"
#include "checkin/CheckInRules.h"
#include "db/Codes.h"
#include "registration/EntryFormPrint.h"
#include "registration/RegistrationRules.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using registration::EntryFormContext;
using registration::EntryFormPrintData;
using registration::EntryFormRecord;
using registration::FormDeleteOutcome;
using registration::VenueScope;
using registration::deleteEntryForm;
using registration::formatEntryFormTotals;

namespace checkin {

namespace {
const QString kEmptyTotals = QStringLiteral("0人（共0项）");

QLineEdit* numberBox(const char* name, int width = 60)
{
    auto* box = ui::named(new QLineEdit, name);
    box->setValidator(new QIntValidator(0, 99999, box));
    box->setMaximumWidth(width);
    return box;
}
}  // namespace

CheckInFormPanel::CheckInFormPanel(EntryFormContext& context, ChoiceAccessor choice, QWidget* parent)
    : QGroupBox(QStringLiteral("2.填写报名信息"), parent), ctx_(context), choice_(std::move(choice))
{
    buildControls();
}

void CheckInFormPanel::buildControls()
{
    // Box limits are bytes of GBK text and no longer than the columns.
    unitBox_ = ui::named(new ui::GbkLineEdit(100), "编辑框46");
    addressBox_ = ui::named(new ui::GbkLineEdit(200), "编辑框44");
    postcodeBox_ = ui::named(new ui::GbkLineEdit(20), "编辑框41");
    phoneBox_ = ui::named(new ui::GbkLineEdit(50), "编辑框43");
    leaderNamesBox_ = ui::named(new ui::GbkLineEdit(100), "编辑框37");
    leaderPhoneBox_ = ui::named(new ui::GbkLineEdit(50), "编辑框39");
    coachNamesBox_ = ui::named(new ui::GbkLineEdit(100), "编辑框33");
    coachPhoneBox_ = ui::named(new ui::GbkLineEdit(50), "编辑框35");
    expectedBox_ = numberBox("预计参赛人数_编辑框1", 80);
    countBox_ = ui::named(new QLineEdit(kEmptyTotals), "编辑框31");
    countBox_->setReadOnly(true);
    const char* lodgingNames[8] = {"编辑框78", "编辑框80", "编辑框83", "编辑框85",
                                   "编辑框89", "编辑框91", "编辑框94", "编辑框96"};
    for (size_t i = 0; i < lodgingBoxes_.size(); ++i) {
        lodgingBoxes_[i] = numberBox(lodgingNames[i]);
        lodgingBoxes_[i]->setText(QStringLiteral("0"));
    }
    hostUnitCombo_ = ui::named(new QComboBox, "组合框2");
    hostUnitCombo_->setMinimumWidth(200);
    checkedInBox_ = ui::named(new QCheckBox(QStringLiteral("是否已报到")), "选择框10");
    statusLabel_ = ui::named(new QLabel, "标签40");
    statusLabel_->setStyleSheet(QStringLiteral("color: red;"));
    confirmButton_ = ui::named(new QPushButton(QStringLiteral("确定")), "按钮23");
    deleteButton_ = ui::named(new QPushButton(QStringLiteral("删除")), "按钮22");

    const struct {
        const char* name;
        const char16_t* caption;
        int code;
        bool upper;
    } radios[] = {{"单选框13", u"小学", 1, false},   {"单选框12", u"初中", 2, false},  {"单选框11", u"高中", 4, false},
                  {"单选框10", u"中学", 8, false},   {"单选框18", u"幼儿", 16, false}, {"单选框1", u"青少年", 32, true},
                  {"单选框2", u"公开", 64, true},    {"单选框3", u"少年", 128, true},  {"单选框4", u"青年", 256, true}};
    auto* groupRow = new QHBoxLayout;
    auto* radioGroup = new QButtonGroup(this);
    for (const auto& r : radios) {
        auto* radio = ui::named(new QRadioButton(QString::fromUtf16(r.caption)), r.name);
        radioGroup->addButton(radio);
        (r.upper ? upperRadios_ : schoolRadios_) << radio;
        radioCodes_ << r.code;
        groupRow->addWidget(radio);
    }
    groupRow->addStretch();

    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(3);
    auto label = [](const QString& text) { return new QLabel(text); };
    grid->addWidget(label(QStringLiteral("参赛单位")), 0, 0);
    grid->addWidget(unitBox_, 0, 1);
    grid->addWidget(label(QStringLiteral("通讯地址")), 0, 2);
    grid->addWidget(addressBox_, 0, 3);
    grid->addWidget(label(QStringLiteral("邮政编码")), 1, 0);
    grid->addWidget(postcodeBox_, 1, 1);
    grid->addWidget(label(QStringLiteral("联系电话")), 1, 2);
    grid->addWidget(phoneBox_, 1, 3);
    grid->addWidget(label(QStringLiteral("领队姓名")), 2, 0);
    grid->addWidget(leaderNamesBox_, 2, 1);
    grid->addWidget(label(QStringLiteral("邻队电话")), 2, 2);
    grid->addWidget(leaderPhoneBox_, 2, 3);
    grid->addWidget(label(QStringLiteral("教练姓名")), 3, 0);
    grid->addWidget(coachNamesBox_, 3, 1);
    grid->addWidget(label(QStringLiteral("教练电话")), 3, 2);
    grid->addWidget(coachPhoneBox_, 3, 3);
    grid->addWidget(label(QStringLiteral("参赛组别")), 4, 0);
    grid->addLayout(groupRow, 4, 1, 1, 3);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(expectedBox_);
    numbers->addStretch();
    grid->addWidget(label(QStringLiteral("预计参赛人数")), 5, 0);
    grid->addLayout(numbers, 5, 1);
    grid->addWidget(label(QStringLiteral("实际参赛人数")), 5, 2);
    grid->addWidget(countBox_, 5, 3);
    grid->addWidget(label(QStringLiteral("定点单位")), 6, 0);
    grid->addWidget(hostUnitCombo_, 6, 1, 1, 3);
    for (int part = 0; part < 2; ++part) {
        auto* row = new QHBoxLayout;
        for (int sex = 0; sex < 2; ++sex) {
            row->addWidget(label(sex == 0 ? QStringLiteral("男") : QStringLiteral("女")));
            row->addWidget(lodgingBoxes_[static_cast<size_t>(part * 4 + sex * 2)]);
            row->addWidget(label(QStringLiteral("人")));
            row->addWidget(lodgingBoxes_[static_cast<size_t>(part * 4 + sex * 2 + 1)]);
            row->addWidget(label(QStringLiteral("天")));
            row->addSpacing(16);
        }
        row->addStretch();
        grid->addWidget(label(part == 0 ? QStringLiteral("领队教练住宿") : QStringLiteral("运动员住宿")), 7 + part, 0);
        grid->addLayout(row, 7 + part, 1, 1, 3);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(statusLabel_, 1);
    buttons->addWidget(checkedInBox_);
    buttons->addSpacing(12);
    buttons->addWidget(confirmButton_);
    buttons->addWidget(deleteButton_);
    grid->addLayout(buttons, 9, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    connect(checkedInBox_, &QCheckBox::clicked, this, &CheckInFormPanel::onCheckedInBoxClicked);
    connect(confirmButton_, &QPushButton::clicked, this, &CheckInFormPanel::onCheckInConfirmClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &CheckInFormPanel::onCheckInDeleteEntryFormClicked);
    resetForChoice(true);
}

// ------------------------------------------------------------ page's steps

void CheckInFormPanel::emptyBoxes(const QString& countText)
{
    for (QLineEdit* box : {unitBox_, addressBox_, postcodeBox_, phoneBox_, expectedBox_, leaderNamesBox_,
                           leaderPhoneBox_, coachNamesBox_, coachPhoneBox_})
        box->clear();
    countBox_->setText(countText);
    for (QLineEdit* box : lodgingBoxes_)
        box->setText(QStringLiteral("0"));
}

void CheckInFormPanel::uncheckRadios(bool schoolOnly)
{
    QButtonGroup* group = schoolRadios_.first()->group();
    group->setExclusive(false);
    for (QRadioButton* r : schoolRadios_ + (schoolOnly ? QList<QRadioButton*>{} : upperRadios_))
        r->setChecked(false);
    group->setExclusive(true);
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
    hostUnitCombo_->setCurrentIndex(-1);
    uncheckRadios(true);
    if (schoolRadios) {
        for (QRadioButton* r : schoolRadios_)
            r->show();
        for (QRadioButton* r : upperRadios_)
            r->hide();
    }
    checkedInBox_->setChecked(false);
    pendingCheckInFlag_ = db::CheckInFlag::NotCheckedIn;
    setFormButtonsEnabled(false);
}

void CheckInFormPanel::resetForCategory()
{
    emptyBoxes(QStringLiteral("0"));
    uncheckRadios(false);
    hostUnitCombo_->clear();
}

void CheckInFormPanel::showStoredForm(const EntryFormRecord& form, const QStringList& hostUnits, bool checkedIn)
{
    const QList<QRadioButton*> all = schoolRadios_ + upperRadios_;
    for (QRadioButton* r : all)
        r->setEnabled(false);
    confirmButton_->setText(QStringLiteral("修改"));
    setFormButtonsEnabled(true);
    unitBox_->setText(form.unitName);
    addressBox_->setText(form.address);
    postcodeBox_->setText(form.postcode);
    phoneBox_->setText(form.phone);
    const bool upper = form.group >= 32;
    for (QRadioButton* r : schoolRadios_)
        r->setVisible(!upper);
    for (QRadioButton* r : upperRadios_)
        r->setVisible(upper);
    for (int i = 0; i < all.size(); ++i)
        if (radioCodes_.at(i) == form.group)
            all.at(i)->setChecked(true);
    countBox_->setText(formatEntryFormTotals(form.athletes, form.entries));
    leaderNamesBox_->setText(form.leaderNames);
    leaderPhoneBox_->setText(form.leaderPhone);
    coachNamesBox_->setText(form.coachNames);
    coachPhoneBox_->setText(form.coachPhone);
    expectedBox_->setText(QString::number(form.expectedAthletes));
    for (size_t i = 0; i < lodgingBoxes_.size(); ++i)
        lodgingBoxes_[i]->setText(QString::number(form.lodging[i]));
    checkedInBox_->setChecked(checkedIn);
    pendingCheckInFlag_ = checkedIn ? db::CheckInFlag::CheckedIn : db::CheckInFlag::NotCheckedIn;
    hostUnitCombo_->clear();
    hostUnitCombo_->addItems(hostUnits);
    // The combo only shows where the unit competes: a host unit no longer
    // offered is still shown as the form's own.
    int index = hostUnitCombo_->findText(form.hostUnit);
    if (index < 0 && !form.hostUnit.isEmpty()) {
        hostUnitCombo_->addItem(form.hostUnit);
        index = hostUnitCombo_->count() - 1;
    }
    hostUnitCombo_->setCurrentIndex(index);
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

void CheckInFormPanel::fillPrintData(EntryFormPrintData& d) const
{
    d.unitName = unitBox_->text();
    d.address = addressBox_->text();
    d.postcode = postcodeBox_->text();
    d.phone = phoneBox_->text();
    d.expectedAthletes = expectedBox_->text();
    d.totalsText = countBox_->text();
    d.leaderNames = leaderNamesBox_->text();
    d.leaderPhone = leaderPhoneBox_->text();
    d.coachNames = coachNamesBox_->text();
    d.coachPhone = coachPhoneBox_->text();
    for (size_t i = 0; i < lodgingBoxes_.size(); ++i)
        d.lodging[i] = lodgingBoxes_[i]->text();
    d.hostUnit = hostUnitCombo_->currentText();
}

// --------------------------------------------------------------- handlers

void CheckInFormPanel::onCheckedInBoxClicked()
{
    pendingCheckInFlag_ = checkedInBox_->isChecked() ? db::CheckInFlag::CheckedIn : db::CheckInFlag::NotCheckedIn;
}

void CheckInFormPanel::onCheckInConfirmClicked()
{
    const LoginState& login = loginState();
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
    in.unitName = unitBox_->text();
    in.address = addressBox_->text();
    in.postcode = postcodeBox_->text();
    in.phone = phoneBox_->text();
    in.expectedAthletes = expectedBox_->text();
    in.leaderNames = leaderNamesBox_->text();
    in.leaderPhone = leaderPhoneBox_->text();
    in.coachNames = coachNamesBox_->text();
    in.coachPhone = coachPhoneBox_->text();
    for (size_t i = 0; i < lodgingBoxes_.size(); ++i)
        in.lodging[i] = lodgingBoxes_[i]->text();
    const FormInputCheck checked = checkCheckInForm(in);
    if (checked.refusal) {
        ui::showMessage(this, *checked.refusal);
        return;
    }
    const QString flag = pendingCheckInFlag_;
    const db::SqlStatus st =
        updateEntryForm(loginConnection(), choice->account, choice->category.code, checked.record, false,
                        reviewerVenue(login.currentUserRole, login.hostUnitName), flag);
    if (!st.ok) {
        ui::showWriteFailure(this, st.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    }
    if (st.rows == 0) {
        ui::showMessage(this, QStringLiteral("操作失败！\n") + formOutOfReachMessage(), ui::MessageKind::Error);
        return;
    }
    ctx_.entryFormUnitName = in.unitName;
    emit formConfirmed(in.unitName, flag == db::CheckInFlag::CheckedIn);
    ui::showMessage(this, QStringLiteral("修改成功"));
}

void CheckInFormPanel::onCheckInDeleteEntryFormClicked()
{
    const LoginState& login = loginState();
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
    switch (deleteEntryForm(loginConnection(), choice->account, choice->category.code, &error, venue)) {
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
    for (QLineEdit* box : {unitBox_, addressBox_, postcodeBox_, phoneBox_, expectedBox_, leaderNamesBox_,
                           leaderPhoneBox_, coachNamesBox_, coachPhoneBox_})
        box->clear();
    countBox_->setText(QStringLiteral("0"));
    uncheckRadios(true);
    statusLabel_->setText(QStringLiteral("* 当前项目还未进行报名"));
    confirmButton_->setText(QStringLiteral("报名"));
    ctx_.entryFormState = 1;
    // Nothing is left to confirm: the confirmation only updates a form.
    deleteButton_->setEnabled(false);
    confirmButton_->setEnabled(false);
    checkedInBox_->setEnabled(false);
    hostUnitCombo_->setCurrentIndex(-1);
    emit formDeleted();
}

}  // namespace checkin
