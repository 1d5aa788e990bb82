#pragma once
#include <QGroupBox>
#include <QString>

#include "checkin/CheckInChoice.h"
#include "registration/EntryFormContext.h"
#include "registration/EntryFormRows.h"
#include "registration/EntryFormStore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace registration {
struct EntryFormPrintData;
}

namespace checkin {

// "2.填写报名信息" of the check-in page: the chosen unit's form for the chosen
// category, corrected on the unit's behalf, with the check-in flag; 确定
// stores both, 删除 deletes a form without athletes.
class CheckInFormPanel : public QGroupBox {
    Q_OBJECT
public:
    CheckInFormPanel(registration::EntryFormContext& context, ChoiceAccessor choice, QWidget* parent = nullptr);

    // What choosing a competition or a unit (or opening the page) does.
    // schoolRadios: the five school-group radios are shown again.
    void resetForChoice(bool schoolRadios);
    // What choosing a category does before anything is read.
    void resetForCategory();
    // The unit's form is shown: boxes, group, host units, flag.
    void showStoredForm(const registration::EntryFormRecord& form, const QStringList& hostUnits, bool checkedIn);
    // No form for the category: nothing can be confirmed or deleted.
    void showNoForm();

    QLineEdit* countBox() const { return rows_.countBox; }
    QString pendingCheckInFlag() const { return pendingCheckInFlag_; }
    // The boxes as shown, for the check-in sheet.
    void fillPrintData(registration::EntryFormPrintData& data) const;

signals:
    // The form was stored: the unit name for the grid's 单位 column and
    // whether the unit is now checked in.
    void formConfirmed(const QString& unitName, bool checkedIn);
    void formDeleted();
    // A confirmation found a changed box's column changed by another user
    // and wrote nothing: the page reads the form again.
    void formChangedElsewhere();

private:
    void buildControls();
    void onCheckedInBoxClicked();
    void onCheckInConfirmClicked();
    void onCheckInDeleteEntryFormClicked();
    void emptyBoxes(const QString& countText);
    void setFormButtonsEnabled(bool enabled);
    // The form's boxes, flag and print button as stored.
    void showConfirmedForm(const registration::EntryFormRecord& form);

    registration::EntryFormContext& ctx_;
    ChoiceAccessor choice_;
    QString pendingCheckInFlag_;
    // The form as the boxes showed it when loaded or last confirmed: a box
    // counts as changed against it, and is stored only over it.
    registration::EntryFormRecord shownForm_;

    registration::EntryFormRows rows_;
    QCheckBox* checkedInBox_;
    QLabel* statusLabel_;
    QPushButton* confirmButton_;
    QPushButton* deleteButton_;
};

}  // namespace checkin
