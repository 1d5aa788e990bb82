/*
 * Builds the "系统设置" group as a grid of labelled rows and moves the settings row between its
 * controls and the database. loadSettings reads the row through settingsrow and keeps it in
 * shown_. onSaveSettingsClicked builds a new SystemSettings from the controls and writes it only
 * over that kept copy, so a save needs an earlier read that succeeded. After a write that is
 * refused because the row changed, the controls are read again. After a write that succeeds,
 * shown_ takes the saved values, so the next save compares against them.
 */
#include "admin/SystemSettingsGroup.h"

#include "app/Access.h"
#include "admin/SettingsRow.h"
#include "app/Session.h"
#include "db/DateText.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"
#include "ui/NumberBox.h"
#include "ui/OptionalDateEdit.h"
#include "ui/ReadFailure.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace admin {

namespace {
// Adds the button both to the button group and to the row layout; the shared group makes the on
// and off buttons of one setting exclude each other.
QRadioButton* addRadio(QWidget* parent, QHBoxLayout* row, QButtonGroup* group, const QString& name,
                       const QString& caption)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    group->addButton(r);
    row->addWidget(r);
    return r;
}

// Empty until the row is read: an unset period shows no dates.
ui::OptionalDateEdit* makeDateBox(QWidget* parent, const QString& name)
{
    auto* d = new ui::OptionalDateEdit(parent);
    d->setObjectName(name);
    return d;
}
}  // namespace

SystemSettingsGroup::SystemSettingsGroup(QWidget* parent) : QGroupBox(QStringLiteral("系统设置"), parent)
{
    title_ = ui::namedGbkEdit(QStringLiteral("编辑框54"), 100, this);
    opensAt_ = makeDateBox(this, QStringLiteral("日期框1"));
    closesAt_ = makeDateBox(this, QStringLiteral("日期框2"));
    // The limits take a number with a decimal part, which the save drops.
    maxEntrants_ = ui::named(new QLineEdit(this), QStringLiteral("编辑框50"));
    maxEntries_ = ui::named(new QLineEdit(this), QStringLiteral("编辑框53"));
    // Both limit boxes get the same input rule; the save later cuts what they hold to a whole
    // number.
    ui::acceptDigitsWithFraction(maxEntrants_, 12);
    ui::acceptDigitsWithFraction(maxEntries_, 12);
    publicationAddress_ = ui::namedGbkEdit(QStringLiteral("编辑框48"), 255, this);

    auto* period = new QHBoxLayout;
    period->addWidget(opensAt_);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    period->addWidget(closesAt_);
    period->addStretch();

    auto* selfRegistration = new QHBoxLayout;
    auto* selfRegistrationGroup = new QButtonGroup(this);
    selfRegistrationOn_ = addRadio(this, selfRegistration, selfRegistrationGroup, QStringLiteral("单选框16"),
                                   QStringLiteral("开"));
    selfRegistrationOff_ = addRadio(this, selfRegistration, selfRegistrationGroup, QStringLiteral("单选框17"),
                                    QStringLiteral("关"));
    selfRegistration->addStretch();

    auto* unitLogin = new QHBoxLayout;
    auto* unitLoginGroup = new QButtonGroup(this);
    unitLoginOn_ = addRadio(this, unitLogin, unitLoginGroup, QStringLiteral("单选框14"), QStringLiteral("开"));
    unitLoginOff_ = addRadio(this, unitLogin, unitLoginGroup, QStringLiteral("单选框15"), QStringLiteral("关"));
    unitLogin->addStretch();

    auto* save = new QPushButton(QStringLiteral("修改"), this);
    save->setObjectName(QStringLiteral("按钮24"));
    // "还原" has no action.
    auto* restore = new QPushButton(QStringLiteral("还原"), this);
    restore->setObjectName(QStringLiteral("按钮25"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(restore);

    // The grid becomes this group's layout. Each row lambda puts the label in column 0 and the
    // field in column 1, and row advances only once the field is placed, so a label and its field
    // share one row.
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto addLabel = [&](const QString& label) {
        grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
    };
    auto addWidgetRow = [&](const QString& label, QWidget* field) {
        addLabel(label);
        grid->addWidget(field, row++, 1);
    };
    auto addLayoutRow = [&](const QString& label, QLayout* field) {
        addLabel(label);
        grid->addLayout(field, row++, 1);
    };
    addWidgetRow(QStringLiteral("登录窗口标题："), title_);
    addLayoutRow(QStringLiteral("报名开启时间："), period);
    addLayoutRow(QStringLiteral("用户名申请开启："), selfRegistration);
    addLayoutRow(QStringLiteral("用户名登录开启："), unitLogin);
    addWidgetRow(QStringLiteral("模型单个类别最大报名人数："), maxEntrants_);
    addWidgetRow(QStringLiteral("模型单个类别个人最多报名人次项："), maxEntries_);
    addWidgetRow(QStringLiteral("成绩公布网址："), publicationAddress_);
    // The buttons span both columns below the last field row, and column 1 stretches so the fields
    // take the spare width.
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(save, &QPushButton::clicked, this, &SystemSettingsGroup::onSaveSettingsClicked);
}

void SystemSettingsGroup::loadSettings()
{
    // shown_ takes the result even when it is none, so a failed read clears the copy and blocks
    // saving while the controls keep what they showed.
    const auto row = settingsrow::readSettingsRow(app::loginConnection());
    shown_ = row;
    if (!row)
        return;
    title_->setText(row->titlePrefix);
    // A missing or empty date shows an empty box.
    opensAt_->setOptionalDate(row->registrationOpensAt.date());
    closesAt_->setOptionalDate(row->registrationClosesAt.date());
    // Only the exact text "Y" counts as open; any other value, the empty text included, checks the
    // off button, so after a load exactly one button of each pair is checked.
    const bool selfRegistrationOpen = row->selfRegistrationOpen == QLatin1String("Y");
    selfRegistrationOn_->setChecked(selfRegistrationOpen);
    selfRegistrationOff_->setChecked(!selfRegistrationOpen);
    const bool unitLoginOpen = row->unitLoginOpen == QLatin1String("Y");
    unitLoginOn_->setChecked(unitLoginOpen);
    unitLoginOff_->setChecked(!unitLoginOpen);
    // The stored limits are ints, so they show with no decimal part.
    maxEntrants_->setText(QString::number(row->maxEntrantsPerCategory));
    maxEntries_->setText(QString::number(row->maxEntriesPerPerson));
    publicationAddress_->setText(row->publicationAddress);
}

void SystemSettingsGroup::onSaveSettingsClicked()
{
    // Nothing happens unless requireSuperUser passes.
    if (!app::roles::requireSuperUser(this))
        return;
    // Controls the row was never read into would store their blanks.
    if (!shown_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    // A limit is stored only as typed: a box that holds no number stores
    // nothing, rather than a 0 that would stop every unit.
    const std::optional<int> maxEntrants = settingsrow::wholeNumberFromText(maxEntrants_->text());
    // The limits are checked one after the other, and the first that fails stops the save with its
    // message before anything is written.
    if (!maxEntrants) {
        ui::showMessage(this, ui::notWholeNumberMessage(QStringLiteral("模型单个类别最大报名人数")));
        return;
    }
    const std::optional<int> maxEntries = settingsrow::wholeNumberFromText(maxEntries_->text());
    if (!maxEntries) {
        ui::showMessage(this, ui::notWholeNumberMessage(QStringLiteral("模型单个类别个人最多报名人次项")));
        return;
    }
    app::SystemSettings s;
    s.titlePrefix = title_->text();
    // Both bounds at midnight: the period check compares today's midnight
    // with them, so the first and the last day both count. An empty box
    // stores no date.
    s.registrationOpensAt = db::wallClock(opensAt_->optionalDate());
    s.registrationClosesAt = db::wallClock(closesAt_->optionalDate());
    // The off button decides: "N" only when off is checked, and "Y" in every other case, neither
    // button checked included.
    s.selfRegistrationOpen = selfRegistrationOff_->isChecked() ? QStringLiteral("N") : QStringLiteral("Y");
    s.unitLoginOpen = unitLoginOff_->isChecked() ? QStringLiteral("N") : QStringLiteral("Y");
    s.maxEntrantsPerCategory = *maxEntrants;
    s.maxEntriesPerPerson = *maxEntries;
    s.publicationAddress = publicationAddress_->text();
    // s is written only if the locked row still equals shown_, the copy taken at the last read.
    const CheckedWrite saved = settingsrow::writeSettingsRowOver(app::loginConnection(), *shown_, s);
    if (!reportCheckedWrite(this, saved, QStringLiteral("修改失败！"))) {
        // On Changed the controls are read again, so they show the stored row and shown_ matches
        // it for the next try; other failures keep the typed values.
        if (saved.outcome == CheckedOutcome::Changed)
            ui::runReads(this, app::loginConnection(), [this] { loadSettings(); });
        return;
    }
    // After a success shown_ holds what was just stored, so a second save compares against it and
    // not against the older read.
    shown_ = s;
    ui::showMessage(this, QStringLiteral("修改成功"));
}

}  // namespace admin
