#pragma once
#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

#include "registration/AthleteSave.h"
#include "registration/EntryFormContext.h"
#include "registration/EntryFormStore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class CellGrid;
class GbkLineEdit;
}  // namespace ui

namespace registration {

// The dialog's working state, rebuilt at every opening. Per-row lists are
// indexed from 0 for item row 1 of the grid.
struct AthleteDialogState {
    QStringList itemRemarkRequired;
    QStringList itemRemarkHints;
    QStringList itemTeammatesRequired;
    QStringList itemTeammatesHints;
    QString athleteSexText;  // add modes
    // Modify modes.
    QString storedEntryNumber;
    QString editedEntryNumber;
    QString editedMemberNumber;
    QString editedAthleteName;
    QString editedAthleteSex;
    QString editedInstructor;
    AthleteAsRead storedAthlete;  // as read, for the save's check
    QStringList storedItemCodes, storedItemRemarks, storedItemTeammates;
    QStringList editedItemCodes, editedItemRemarks, editedItemTeammates;
};

// Enters one athlete of a unit in a category with his items (modes 1 and 3),
// or changes an athlete already entered (modes 2 and 4). Opened modally by the
// registration page (modes 1 and 2, the logged-in unit) and by the check-in
// page (modes 3 and 4, the unit chosen there); it reads the opener's
// EntryFormContext and, after a save, writes the athlete into the opener's
// grid and the totals into its count box.
class AthleteEntryDialog : public QDialog {
    Q_OBJECT
public:
    // pageGrid and countBox belong to the opener; either may be null.
    AthleteEntryDialog(EntryFormContext& context, const AthleteDialogParams& params, ui::CellGrid* pageGrid,
                       QLineEdit* countBox, QWidget* parent = nullptr);

    const AthleteDialogState& state() const { return state_; }
    // The unit account whose rows the dialog reads and writes.
    QString unitAccount() const { return unitAccount_; }
    // The form's totals as committed with a successful save.
    std::optional<FormTotals> savedTotals() const { return savedTotals_; }
    // True when a save found the athlete changed by another user and the
    // dialog closed without writing: the opener shows its athletes anew.
    bool changedElsewhere() const { return changedElsewhere_; }
    // The text the balloon tip showed last (empty when none).
    QString lastBalloonText() const { return lastBalloon_; }

    // What a pick in the member picker does: number, name and sex as typed
    // and clicked.
    void takeMember(const QString& memberNumber, const QString& name, const QString& sex);

private:
    void buildControls();
    void onAthleteEntryDialogCreated();
    void applyMembershipLayout();
    void fillAthlete();
    void fillItemGrid();

    void onAthleteEntrySaveClicked();
    void onAthleteEntryCancelClicked() { reject(); }
    void onAthleteSexMaleClicked();
    void onAthleteSexFemaleClicked();
    void onAthleteSameNumberClicked();
    void onAthletePickMemberClicked();
    void onAthleteItemGridCellChanged(int row, int column);
    void onAthleteItemGridCellEntered(int row, int column);

    AthleteSaveInput saveInput() const;
    void showSavedAthlete(const AthleteSaveInput& input, const AthleteSaveResult& result);
    int pageRow() const;
    bool isModify() const { return params_.isModifyMode(); }

    EntryFormContext& ctx_;
    AthleteDialogParams params_;
    ui::CellGrid* pageGrid_;
    QLineEdit* countBox_;
    QString unitAccount_;
    AthleteDialogState state_;
    std::optional<FormTotals> savedTotals_;
    bool changedElsewhere_ = false;
    QString lastBalloon_;

    QLabel* entryNumberLabel_;
    QLabel* memberLabel_;
    QLabel* memberNoteLabel_;
    ui::GbkLineEdit* entryNumberBox_;
    ui::GbkLineEdit* memberNumberBox_;
    QPushButton* sameNumberButton_;
    QPushButton* pickMemberButton_;
    QList<QWidget*> lowerControls_;  // moved up when the member row is hidden
    ui::GbkLineEdit* nameBox_;
    QRadioButton* maleRadio_;
    QRadioButton* femaleRadio_;
    QLineEdit* unitBox_;
    QLineEdit* groupBox_;
    ui::GbkLineEdit* instructorBox_;
    ui::CellGrid* itemGrid_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
};

// Opens the dialog modally, unless its items or its athlete cannot be read
// for want of the server (the user is told so). The form's totals after a
// save; nothing when nothing was saved. rereadPage, when given, runs after a
// save refused because another user changed the athlete.
std::optional<FormTotals> openAthleteEntryDialog(EntryFormContext& context, const AthleteDialogParams& params,
                                                 ui::CellGrid* pageGrid, QLineEdit* countBox, QWidget* parent,
                                                 const std::function<void()>& rereadPage = {});

}  // namespace registration
