#pragma once
#include <QList>
#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QRadioButton;
class QWidget;

// The labelled rows of a unit's registration form: contacts, group radios,
// numbers, host unit and lodging. The registration page and the check-in page
// show the same rows under their own object names; the registration page sets
// buttons beside some boxes, and each page puts its own buttons below.
namespace registration {

struct EntryFormPrintData;
struct EntryFormRecord;

// The object names a page gives the controls of its rows.
struct EntryFormNames {
    const char* unit;
    const char* address;
    const char* postcode;
    const char* phone;
    const char* leaderNames;
    const char* leaderPhone;
    const char* coachNames;
    const char* coachPhone;
    const char* expected;
    const char* count;
    // Leaders and coaches: men, their days, women, their days; then athletes the same way.
    std::array<const char*, 8> lodging;
    const char* hostUnit;
    // 小学, 初中, 高中, 中学, 幼儿 (the school groups), then 青少年, 公开, 少年, 青年.
    std::array<const char*, 9> groupRadios;
};

// What a page sets right of a box, in the box's cell; nullptr leaves the box
// the whole cell.
struct EntryFormCellButtons {
    QWidget* unit = nullptr;
    QWidget* address = nullptr;
    QWidget* phone = nullptr;
    QWidget* hostUnit = nullptr;
};

struct EntryFormRows {
    // Makes the controls, empty, lodging "0", totals "0人（共0项）"; nothing
    // is laid out yet.
    explicit EntryFormRows(const EntryFormNames& names);

    // Lays the rows out on panel (one exclusive group for the radios), the
    // boxes with what beside holds for them, and buttonRow across the last row.
    void layOut(QGroupBox* panel, const EntryFormCellButtons& beside, QLayout* buttonRow) const;

    // Both families of radios, the school ones first, parallel to radioCodes.
    QList<QRadioButton*> groupRadios() const { return schoolRadios + upperRadios; }
    // Shows the four upper-group radios (true) or the five school ones.
    void showGroupFamily(bool upper) const;
    // Only the radios of the given groups are enabled.
    void enableGroups(const QList<int>& groups) const;
    // Unticks the school radios (and the upper ones unless schoolOnly); true
    // when one of them was ticked.
    bool uncheckGroups(bool schoolOnly) const;

    // Empties the text boxes (not the totals nor the lodging boxes).
    void clearTexts() const;
    void resetLodging() const;
    // The stored form in the boxes, its group radio ticked and its totals;
    // the host unit list is left as it is.
    void showRecord(const EntryFormRecord& form) const;
    // Selects the form's host unit among the offered ones; one no longer
    // offered leaves no unit chosen, so the form cannot be saved until an
    // offered one is chosen.
    void chooseHostUnit(const QString& hostUnit) const;
    // Shows the form's host unit in a combo that only shows it: one no longer
    // offered is listed after the offered ones.
    void showHostUnit(const QString& hostUnit) const;
    // The boxes as shown (unsaved edits included), for a printed sheet.
    void fillPrintData(EntryFormPrintData& data) const;

    QLineEdit* unitBox;
    QLineEdit* addressBox;
    QLineEdit* postcodeBox;
    QLineEdit* phoneBox;
    QLineEdit* leaderNamesBox;
    QLineEdit* leaderPhoneBox;
    QLineEdit* coachNamesBox;
    QLineEdit* coachPhoneBox;
    QLineEdit* expectedBox;
    QLineEdit* countBox;
    std::array<QLineEdit*, 8> lodgingBoxes{};
    QComboBox* hostUnitCombo;
    QList<QRadioButton*> schoolRadios;
    QList<QRadioButton*> upperRadios;
    QList<int> radioCodes;  // parallel to groupRadios()
};

}  // namespace registration
