#include "registration/RegistrationFormPanel.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "registration/EntryFormPrint.h"
#include "registration/HostUnitAnnouncementWindow.h"
#include "registration/RegistrationChecks.h"
#include "registration/RegistrationRules.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

namespace registration {

namespace {
const QString kNamesHint = QStringLiteral("有多人名字时，请用顿号（、）格开");
const QString kEmptyTotals = QStringLiteral("0人（共0项）");

QLineEdit* numberBox(const char* name)
{
    auto* box = ui::named(new QLineEdit, name);
    box->setValidator(new QIntValidator(0, 99999, box));
    box->setMaximumWidth(60);
    return box;
}
}  // namespace

RegistrationFormPanel::RegistrationFormPanel(EntryFormContext& context, CategoryAccessor chosenCategory,
                                             QWidget* parent)
    : QGroupBox(QStringLiteral("2.填写报名信息"), parent), ctx_(context), chosenCategory_(std::move(chosenCategory))
{
    buildControls();
}

void RegistrationFormPanel::buildControls()
{
    // Box limits are bytes of GBK text and no longer than the columns.
    unitBox_ = ui::named(new ui::GbkLineEdit(100), "编辑框8");
    addressBox_ = ui::named(new ui::GbkLineEdit(200), "编辑框10");
    postcodeBox_ = ui::named(new ui::GbkLineEdit(20), "编辑框12");
    phoneBox_ = ui::named(new ui::GbkLineEdit(50), "编辑框14");
    leaderNamesBox_ = ui::named(new ui::GbkLineEdit(100), "编辑框16");
    leaderPhoneBox_ = ui::named(new ui::GbkLineEdit(50), "编辑框18");
    coachNamesBox_ = ui::named(new ui::GbkLineEdit(100), "编辑框20");
    coachPhoneBox_ = ui::named(new ui::GbkLineEdit(50), "编辑框22");
    expectedBox_ = numberBox("预计参赛人数_编辑框");
    expectedBox_->setMaximumWidth(80);
    countBox_ = ui::named(new QLineEdit(kEmptyTotals), "编辑框52");
    countBox_->setReadOnly(true);
    const char* lodgingNames[8] = {"编辑框58", "编辑框61", "编辑框63", "编辑框65",
                                   "编辑框68", "编辑框70", "编辑框73", "编辑框75"};
    for (size_t i = 0; i < lodgingBoxes_.size(); ++i) {
        lodgingBoxes_[i] = numberBox(lodgingNames[i]);
        lodgingBoxes_[i]->setText(QStringLiteral("0"));
    }
    hostUnitCombo_ = ui::named(new QComboBox, "组合框1");
    hostUnitCombo_->setMinimumWidth(200);
    defaultUnitButton_ = ui::named(new QPushButton(QStringLiteral("默认")), "超级按钮1");
    defaultAddressButton_ = ui::named(new QPushButton(QStringLiteral("默认")), "超级按钮2");
    defaultPhoneButton_ = ui::named(new QPushButton(QStringLiteral("默认")), "超级按钮4");
    announcementButton_ = ui::named(new QPushButton(QStringLiteral("公告")), "超级按钮3");
    for (QPushButton* b : {defaultUnitButton_, defaultAddressButton_, defaultPhoneButton_, announcementButton_})
        b->setMaximumWidth(48);
    statusLabel_ = ui::named(new QLabel, "标签22");
    statusLabel_->setStyleSheet(QStringLiteral("color: red;"));
    saveButton_ = ui::named(new QPushButton(QStringLiteral("确定")), "按钮8");
    deleteButton_ = ui::named(new QPushButton(QStringLiteral("删除")), "按钮10");

    const struct {
        const char* name;
        const char16_t* caption;
        int code;
        bool upper;
    } radios[] = {{"单选框1_1", u"小学", 1, false},    {"单选框2_2", u"初中", 2, false},
                  {"单选框3_4", u"高中", 4, false},    {"单选框4_8", u"中学", 8, false},
                  {"单选框19_16", u"幼儿", 16, false}, {"单选框19_1", u"青少年", 32, true},
                  {"单选框19_2", u"公开", 64, true},   {"单选框19_3", u"少年", 128, true},
                  {"单选框19_4", u"青年", 256, true}};
    auto* groupRow = new QHBoxLayout;
    auto* radioGroup = new QButtonGroup(this);
    for (const auto& r : radios) {
        auto* radio = ui::named(new QRadioButton(QString::fromUtf16(r.caption)), r.name);
        radioGroup->addButton(radio);
        (r.upper ? upperRadios_ : schoolRadios_) << radio;
        groupRow->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this, radio, code = r.code] { onGroupRadioClicked(radio, code); });
    }
    for (const auto& r : radios)
        radioCodes_ << r.code;
    groupRow->addStretch();
    showGroupFamily(false);

    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(3);
    auto label = [](const QString& text) { return new QLabel(text); };
    auto withButton = [](QWidget* box, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        return row;
    };
    grid->addWidget(label(QStringLiteral("参赛单位")), 0, 0);
    grid->addLayout(withButton(unitBox_, defaultUnitButton_), 0, 1);
    grid->addWidget(label(QStringLiteral("通讯地址")), 0, 2);
    grid->addLayout(withButton(addressBox_, defaultAddressButton_), 0, 3);
    grid->addWidget(label(QStringLiteral("邮政编码")), 1, 0);
    grid->addWidget(postcodeBox_, 1, 1);
    grid->addWidget(label(QStringLiteral("联系电话")), 1, 2);
    grid->addLayout(withButton(phoneBox_, defaultPhoneButton_), 1, 3);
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
    grid->addLayout(withButton(hostUnitCombo_, announcementButton_), 6, 1, 1, 3);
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
    buttons->addWidget(saveButton_);
    buttons->addWidget(deleteButton_);
    grid->addLayout(buttons, 9, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    saveButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    leaderNamesBox_->installEventFilter(this);
    coachNamesBox_->installEventFilter(this);
    connect(saveButton_, &QPushButton::clicked, this, &RegistrationFormPanel::onSaveEntryFormClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &RegistrationFormPanel::onDeleteEntryFormClicked);
    connect(defaultUnitButton_, &QPushButton::clicked, this,
            [this] { onDefaultClicked(unitBox_, AccountDefault::UnitName); });
    connect(defaultAddressButton_, &QPushButton::clicked, this,
            [this] { onDefaultClicked(addressBox_, AccountDefault::Address); });
    connect(defaultPhoneButton_, &QPushButton::clicked, this,
            [this] { onDefaultClicked(phoneBox_, AccountDefault::Phone); });
    connect(announcementButton_, &QPushButton::clicked, this,
            &RegistrationFormPanel::onShowHostUnitAnnouncementClicked);
}

// ------------------------------------------------------------ page's steps

void RegistrationFormPanel::emptyBoxes()
{
    for (QLineEdit* box : testedBoxes())
        if (box != countBox_)
            box->clear();
    for (QLineEdit* box : lodgingBoxes_)
        box->setText(QStringLiteral("0"));
}

void RegistrationFormPanel::clearGroupMarks(bool schoolOnly)
{
    QButtonGroup* group = schoolRadios_.first()->group();
    group->setExclusive(false);
    bool clearedChosen = false;
    for (QRadioButton* r : schoolRadios_ + (schoolOnly ? QList<QRadioButton*>{} : upperRadios_)) {
        clearedChosen = clearedChosen || r->isChecked();
        r->setChecked(false);
    }
    group->setExclusive(true);
    if (!schoolOnly || clearedChosen)
        ctx_.chosenGroupCode = 0;
}

void RegistrationFormPanel::resetForCategory()
{
    emptyBoxes();
    countBox_->setText(kEmptyTotals);
    clearGroupMarks(false);
    hostUnitCombo_->clear();
}

void RegistrationFormPanel::showGroupFamily(bool upper)
{
    for (QRadioButton* r : schoolRadios_)
        r->setVisible(!upper);
    for (QRadioButton* r : upperRadios_)
        r->setVisible(upper);
}

void RegistrationFormPanel::enableSave() { saveButton_->setEnabled(true); }

void RegistrationFormPanel::setHostUnits(const QStringList& hostUnits)
{
    hostUnitCombo_->clear();
    hostUnitCombo_->addItems(hostUnits);
    hostUnitCombo_->setCurrentIndex(-1);
}

void RegistrationFormPanel::showStoredForm(const EntryFormRecord& form)
{
    for (QRadioButton* r : schoolRadios_ + upperRadios_)
        r->setEnabled(false);
    saveButton_->setText(QStringLiteral("修改"));
    deleteButton_->setEnabled(true);
    unitBox_->setText(form.unitName);
    addressBox_->setText(form.address);
    postcodeBox_->setText(form.postcode);
    phoneBox_->setText(form.phone);
    expectedBox_->setText(QString::number(form.expectedAthletes));
    leaderNamesBox_->setText(form.leaderNames);
    leaderPhoneBox_->setText(form.leaderPhone);
    coachNamesBox_->setText(form.coachNames);
    coachPhoneBox_->setText(form.coachPhone);
    for (size_t i = 0; i < lodgingBoxes_.size(); ++i)
        lodgingBoxes_[i]->setText(QString::number(form.lodging[i]));
    const QList<QRadioButton*> all = schoolRadios_ + upperRadios_;
    for (int i = 0; i < all.size(); ++i)
        if (radioCodes_.at(i) == form.group)
            all.at(i)->setChecked(true);
    ctx_.chosenGroupCode = db::groupName(form.group).isEmpty() ? 0 : form.group;
    countBox_->setText(formatEntryFormTotals(form.athletes, form.entries));
    // A host unit no longer offered for the category stays the form's own:
    // it is listed after the offered ones, so saving keeps it.
    int index = hostUnitCombo_->findText(form.hostUnit);
    if (index < 0 && !form.hostUnit.isEmpty()) {
        hostUnitCombo_->addItem(form.hostUnit);
        index = hostUnitCombo_->count() - 1;
    }
    hostUnitCombo_->setCurrentIndex(index);
    statusLabel_->clear();
}

void RegistrationFormPanel::showEmptyForm(const QList<int>& offeredGroups)
{
    saveButton_->setText(QStringLiteral("报名"));
    deleteButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("* 当前项目还未进行报名"));
    const QList<QRadioButton*> all = schoolRadios_ + upperRadios_;
    for (int i = 0; i < all.size(); ++i)
        all.at(i)->setEnabled(offeredGroups.contains(radioCodes_.at(i)));
    hostUnitCombo_->setCurrentIndex(-1);
}

void RegistrationFormPanel::fillPrintData(EntryFormPrintData& d) const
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

// ------------------------------------------------------------------- save

QList<QLineEdit*> RegistrationFormPanel::testedBoxes() const
{
    QList<QLineEdit*> boxes{unitBox_,       addressBox_,     postcodeBox_,   phoneBox_,     expectedBox_,
                            countBox_,      leaderNamesBox_, leaderPhoneBox_, coachNamesBox_, coachPhoneBox_};
    for (QLineEdit* box : lodgingBoxes_)
        boxes << box;
    return boxes;
}

bool RegistrationFormPanel::formComplete() const
{
    for (const QLineEdit* box : testedBoxes())
        if (box->text().isEmpty())
            return false;
    return hostUnitCombo_->currentIndex() >= 0;
}

EntryFormRecord RegistrationFormPanel::formRecord() const
{
    EntryFormRecord f;
    f.unitName = unitBox_->text();
    f.address = addressBox_->text();
    f.postcode = postcodeBox_->text();
    f.phone = phoneBox_->text();
    f.group = ctx_.chosenGroupCode;
    f.expectedAthletes = expectedBox_->text().toInt();
    f.leaderNames = leaderNamesBox_->text();
    f.leaderPhone = leaderPhoneBox_->text();
    f.coachNames = coachNamesBox_->text();
    f.coachPhone = coachPhoneBox_->text();
    for (size_t i = 0; i < lodgingBoxes_.size(); ++i)
        f.lodging[i] = lodgingBoxes_[i]->text().toInt();
    f.hostUnit = hostUnitCombo_->currentText();
    return f;
}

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
    if (!formComplete() || ctx_.chosenGroupCode == 0) {
        ui::showMessage(this, QStringLiteral("各项目都须填写完整!!!"));
        return;
    }
    const db::SqlStatus st =
        registration::insertEntryForm(loginConnection(), loginState().currentUserName, category.code, formRecord());
    if (!st.ok) {
        ui::showWriteFailure(this, st.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    }
    ui::showMessage(this, QStringLiteral("报名信息添加成功"));
    saveButton_->setText(QStringLiteral("修改"));
    deleteButton_->setEnabled(true);
    statusLabel_->clear();
    ctx_.entryFormState = 2;
    ctx_.entryFormGroupCode = ctx_.chosenGroupCode;
    ctx_.entryFormUnitName = unitBox_->text();
    emit formInserted();
}

void RegistrationFormPanel::updateEntryForm(const CategoryChoice& category)
{
    if (!ui::confirm(this, QStringLiteral("是否要修改当前报名信息表")))
        return;
    if (!formComplete()) {
        ui::showMessage(this, QStringLiteral("修改中的信息，必须填写完整！"));
        return;
    }
    const db::SqlStatus st =
        registration::updateEntryForm(loginConnection(), loginState().currentUserName, category.code, formRecord());
    if (!st.ok || st.rows == 0) {
        ui::showWriteFailure(this, st.error, QStringLiteral("操作失败！"), ui::MessageKind::Error);
        return;
    }
    ctx_.entryFormUnitName = unitBox_->text();
    emit formUnitRenamed(unitBox_->text());
    ui::showMessage(this, QStringLiteral("修改成功"));
}

// ----------------------------------------------------------------- delete

void RegistrationFormPanel::onDeleteEntryFormClicked()
{
    if (!requireRegistrationRole(this) || !checkSettingsRegistrationPeriod(this))
        return;
    const std::optional<CategoryChoice> category = chosenCategory_();
    if (!category) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    const QString account = loginState().currentUserName;
    const QString hasEntries = QStringLiteral("当前") + category->name +
                               QStringLiteral("报名中，存在学生报名，请删除学生报名后，再删除报名信息表。");
    const std::optional<qint64> entries = countUnitEntries(loginConnection(), account, category->code);
    if (!entries)
        return;
    if (*entries > 0) {
        ui::showMessage(this, hasEntries);
        return;
    }
    db::DbError error;
    switch (deleteEntryForm(loginConnection(), account, category->code, &error)) {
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
    countBox_->setText(QStringLiteral("0"));
    clearGroupMarks(true);
    deleteButton_->setEnabled(false);
    saveButton_->setText(QStringLiteral("报名"));
    ctx_.entryFormState = 1;
    hostUnitCombo_->setCurrentIndex(-1);
    emit formDeleted();
}

// ------------------------------------------------------- smaller handlers

void RegistrationFormPanel::onGroupRadioClicked(QRadioButton* radio, int code)
{
    if (radio->isChecked())
        ctx_.chosenGroupCode = code;
}

void RegistrationFormPanel::onDefaultClicked(QLineEdit* box, AccountDefault what)
{
    const std::optional<QString> value = readAccountDefault(loginConnection(), loginState().currentUserName, what);
    if (value)
        box->setText(*value);
}

bool RegistrationFormPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == leaderNamesBox_ || watched == coachNamesBox_))
        onNameBoxFocused();
    return QGroupBox::eventFilter(watched, event);
}

void RegistrationFormPanel::onNameBoxFocused()
{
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
    ctx_.announcedHostUnitName = hostUnitCombo_->currentText();
    HostUnitAnnouncementWindow window(ctx_.announcedHostUnitName, category->code, this);
    window.exec();
}

}  // namespace registration
