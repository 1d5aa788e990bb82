/*
 * Builds and lays out the widgets of a unit's registration form: text boxes, group radios, number
 * boxes for the expected count and lodging, a read-only totals box and a host unit combo. The
 * constructor creates the widgets named from EntryFormNames without a parent. layOut puts them in
 * a grid on the panel, with optional buttons beside some boxes. uncheckGroups relies on the button
 * group layOut creates, so it must only be called after layOut. The other methods show radios by
 * family, enable them by code, load a stored record and copy the shown texts into print data.
 */
#include "registration/EntryFormRows.h"

#include "registration/EntryFormPrint.h"
#include "registration/EntryFormStore.h"
#include "registration/RegistrationRules.h"
#include "ui/GbkLineEdit.h"
#include "ui/NumberBox.h"
#include "ui/Named.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace registration {

namespace {
// A digits-only box through ui::acceptDigits, with a width cap.
QLineEdit* numberBox(const char* name, int width)
{
    auto* box = ui::named(new QLineEdit, name);
    ui::acceptDigits(box, 5);
    box->setMaximumWidth(width);
    return box;
}

QLabel* label(const QString& text) { return new QLabel(text); }

// The box alone, or the box stretched with the page's button right of it.
void addCell(QGridLayout* grid, QWidget* box, QWidget* button, int row, int column, int columnSpan = 1)
{
    if (!button) {
        grid->addWidget(box, row, column, 1, columnSpan);
        return;
    }
    auto* cell = new QHBoxLayout;
    // Stretch 1 gives the extra width to the box while the button keeps its own size.
    cell->addWidget(box, 1);
    cell->addWidget(button);
    grid->addLayout(cell, row, column, 1, columnSpan);
}
}  // namespace

EntryFormRows::EntryFormRows(const EntryFormNames& names)
{
    // Box limits are bytes of GBK text and no longer than the columns.
    unitBox = ui::named(new ui::GbkLineEdit(100), names.unit);
    addressBox = ui::named(new ui::GbkLineEdit(200), names.address);
    postcodeBox = ui::named(new ui::GbkLineEdit(20), names.postcode);
    phoneBox = ui::named(new ui::GbkLineEdit(50), names.phone);
    leaderNamesBox = ui::named(new ui::GbkLineEdit(100), names.leaderNames);
    leaderPhoneBox = ui::named(new ui::GbkLineEdit(50), names.leaderPhone);
    coachNamesBox = ui::named(new ui::GbkLineEdit(100), names.coachNames);
    coachPhoneBox = ui::named(new ui::GbkLineEdit(50), names.coachPhone);
    expectedBox = numberBox(names.expected, 80);
    // Starts at the totals text for zero athletes and zero entries; it is read-only because only
    // records and recounts fill it.
    countBox = ui::named(new QLineEdit(formatEntryFormTotals(0, 0)), names.count);
    countBox->setReadOnly(true);
    // Every lodging box starts at "0". Boxes 0–3 are leaders and coaches, 4–7 athletes, the same
    // order the print uses.
    for (size_t i = 0; i < lodgingBoxes.size(); ++i) {
        lodgingBoxes[i] = numberBox(names.lodging[i], 60);
        lodgingBoxes[i]->setText(QStringLiteral("0"));
    }
    hostUnitCombo = ui::named(new QComboBox, names.hostUnit);
    hostUnitCombo->setMinimumWidth(200);

    // Group codes are single bits from 1 to 256. Codes 32 and above form the upper family, the
    // rest the school family. The loop indexes this table by names.groupRadios, so that list must
    // not be longer than nine.
    const struct {
        const char16_t* caption;
        int code;
    } groups[] = {{u"小学", 1},    {u"初中", 2},  {u"高中", 4},   {u"中学", 8},  {u"幼儿", 16},
                  {u"青少年", 32}, {u"公开", 64}, {u"少年", 128}, {u"青年", 256}};
    for (size_t i = 0; i < names.groupRadios.size(); ++i) {
        auto* radio = ui::named(new QRadioButton(QString::fromUtf16(groups[i].caption)), names.groupRadios[i]);
        (groups[i].code >= 32 ? upperRadios : schoolRadios) << radio;
        // radioCodes keeps creation order, which puts school codes first because the codes climb.
        radioCodes << groups[i].code;
    }
}

void EntryFormRows::layOut(QGroupBox* panel, const EntryFormCellButtons& beside, QLayout* buttonRow) const
{
    // Owned by the panel; it makes the radios exclusive, and uncheckGroups later reaches it
    // through a radio.
    auto* radioGroup = new QButtonGroup(panel);
    auto* groupRow = new QHBoxLayout;
    for (QRadioButton* radio : groupRadios()) {
        radioGroup->addButton(radio);
        groupRow->addWidget(radio);
    }
    groupRow->addStretch();

    auto* grid = new QGridLayout(panel);
    grid->setVerticalSpacing(3);
    grid->addWidget(label(QStringLiteral("参赛单位")), 0, 0);
    addCell(grid, unitBox, beside.unit, 0, 1);
    grid->addWidget(label(QStringLiteral("通讯地址")), 0, 2);
    addCell(grid, addressBox, beside.address, 0, 3);
    grid->addWidget(label(QStringLiteral("邮政编码")), 1, 0);
    grid->addWidget(postcodeBox, 1, 1);
    grid->addWidget(label(QStringLiteral("联系电话")), 1, 2);
    addCell(grid, phoneBox, beside.phone, 1, 3);
    grid->addWidget(label(QStringLiteral("领队姓名")), 2, 0);
    grid->addWidget(leaderNamesBox, 2, 1);
    grid->addWidget(label(QStringLiteral("邻队电话")), 2, 2);
    grid->addWidget(leaderPhoneBox, 2, 3);
    grid->addWidget(label(QStringLiteral("教练姓名")), 3, 0);
    grid->addWidget(coachNamesBox, 3, 1);
    grid->addWidget(label(QStringLiteral("教练电话")), 3, 2);
    grid->addWidget(coachPhoneBox, 3, 3);
    grid->addWidget(label(QStringLiteral("参赛组别")), 4, 0);
    grid->addLayout(groupRow, 4, 1, 1, 3);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(expectedBox);
    numbers->addStretch();
    grid->addWidget(label(QStringLiteral("预计参赛人数")), 5, 0);
    grid->addLayout(numbers, 5, 1);
    grid->addWidget(label(QStringLiteral("实际参赛人数")), 5, 2);
    grid->addWidget(countBox, 5, 3);
    grid->addWidget(label(QStringLiteral("定点单位")), 6, 0);
    addCell(grid, hostUnitCombo, beside.hostUnit, 6, 1, 3);
    for (int part = 0; part < 2; ++part) {
        auto* row = new QHBoxLayout;
        for (int sex = 0; sex < 2; ++sex) {
            row->addWidget(label(sex == 0 ? QStringLiteral("男") : QStringLiteral("女")));
            // part*4 picks the leaders-and-coaches or athletes half, sex*2 the men's or women's
            // pair. Part 1, sex 1 gives boxes 6 (count) and 7 (days).
            row->addWidget(lodgingBoxes[static_cast<size_t>(part * 4 + sex * 2)]);
            row->addWidget(label(QStringLiteral("人")));
            row->addWidget(lodgingBoxes[static_cast<size_t>(part * 4 + sex * 2 + 1)]);
            row->addWidget(label(QStringLiteral("天")));
            row->addSpacing(16);
        }
        row->addStretch();
        grid->addWidget(label(part == 0 ? QStringLiteral("领队教练住宿") : QStringLiteral("运动员住宿")), 7 + part, 0);
        grid->addLayout(row, 7 + part, 1, 1, 3);
    }
    grid->addLayout(buttonRow, 9, 0, 1, 4);
    // Only the box columns take extra width; the label columns keep their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// ----------------------------------------------------------------- radios

void EntryFormRows::showGroupFamily(bool upper) const
{
    // upper shows the four codes from 32 up and hides the five school radios; false does the
    // reverse.
    for (QRadioButton* r : schoolRadios)
        r->setVisible(!upper);
    for (QRadioButton* r : upperRadios)
        r->setVisible(upper);
}

void EntryFormRows::enableGroups(const QList<int>& groups) const
{
    const QList<QRadioButton*> all = groupRadios();
    for (int i = 0; i < all.size(); ++i)
        all.at(i)->setEnabled(groups.contains(radioCodes.at(i)));
}

bool EntryFormRows::uncheckGroups(bool schoolOnly) const
{
    // An exclusive group keeps one radio ticked: it lets go while they are cleared.
    QButtonGroup* group = schoolRadios.first()->group();
    // Precondition: layOut has run, otherwise the radio has no group. Returns whether any radio it
    // cleared had been ticked.
    group->setExclusive(false);
    bool clearedChecked = false;
    // schoolOnly leaves a ticked upper radio as it is.
    for (QRadioButton* r : schoolOnly ? schoolRadios : groupRadios()) {
        clearedChecked = clearedChecked || r->isChecked();
        r->setChecked(false);
    }
    group->setExclusive(true);
    return clearedChecked;
}

// ------------------------------------------------------------------ boxes

void EntryFormRows::clearTexts() const
{
    // Lodging and the totals box are left alone; resetLodging sets the lodging boxes back to "0".
    for (QLineEdit* box : {unitBox, addressBox, postcodeBox, phoneBox, expectedBox, leaderNamesBox, leaderPhoneBox,
                           coachNamesBox, coachPhoneBox})
        box->clear();
}

void EntryFormRows::resetLodging() const
{
    for (QLineEdit* box : lodgingBoxes)
        box->setText(QStringLiteral("0"));
}

void EntryFormRows::showRecord(const EntryFormRecord& form) const
{
    unitBox->setText(form.unitName);
    addressBox->setText(form.address);
    postcodeBox->setText(form.postcode);
    phoneBox->setText(form.phone);
    expectedBox->setText(QString::number(form.expectedAthletes));
    leaderNamesBox->setText(form.leaderNames);
    leaderPhoneBox->setText(form.leaderPhone);
    coachNamesBox->setText(form.coachNames);
    coachPhoneBox->setText(form.coachPhone);
    for (size_t i = 0; i < lodgingBoxes.size(); ++i)
        lodgingBoxes[i]->setText(QString::number(form.lodging[i]));
    const QList<QRadioButton*> all = groupRadios();
    for (int i = 0; i < all.size(); ++i)
        if (radioCodes.at(i) == form.group)
            all.at(i)->setChecked(true);
    countBox->setText(formatEntryFormTotals(form.athletes, form.entries));
}

void EntryFormRows::chooseHostUnit(const QString& hostUnit) const
{
    // A name not in the list gives index -1, which leaves the combo with no current item.
    hostUnitCombo->setCurrentIndex(hostUnitCombo->findText(hostUnit));
}

void EntryFormRows::showHostUnit(const QString& hostUnit) const
{
    int index = hostUnitCombo->findText(hostUnit);
    // A non-empty name not in the list is appended so it can still be shown; an empty name leaves
    // index -1 and clears the choice.
    if (index < 0 && !hostUnit.isEmpty()) {
        hostUnitCombo->addItem(hostUnit);
        index = hostUnitCombo->count() - 1;
    }
    hostUnitCombo->setCurrentIndex(index);
}

void EntryFormRows::fillPrintData(EntryFormPrintData& d) const
{
    // Copies what the boxes show, unsaved edits included; group, grid and legend fields are left
    // to the caller.
    d.unitName = unitBox->text();
    d.address = addressBox->text();
    d.postcode = postcodeBox->text();
    d.phone = phoneBox->text();
    d.expectedAthletes = expectedBox->text();
    d.totalsText = countBox->text();
    d.leaderNames = leaderNamesBox->text();
    d.leaderPhone = leaderPhoneBox->text();
    d.coachNames = coachNamesBox->text();
    d.coachPhone = coachPhoneBox->text();
    for (size_t i = 0; i < lodgingBoxes.size(); ++i)
        d.lodging[i] = lodgingBoxes[i]->text();
    d.hostUnit = hostUnitCombo->currentText();
}

}  // namespace registration
