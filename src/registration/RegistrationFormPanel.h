#pragma once
#include <QGroupBox>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "registration/EntryFormContext.h"
#include "registration/EntryFormRows.h"
#include "registration/EntryFormStore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace registration {

struct EntryFormPrintData;
struct FormSaveResult;

// "2.填写报名信息": the unit's registration form for the chosen category with
// its group radios, host unit, 默认 buttons and the host unit's announcement;
// saves (inserts or updates) and deletes the form.
class RegistrationFormPanel : public QGroupBox {
    Q_OBJECT
public:
    using CategoryAccessor = std::function<std::optional<CategoryChoice>()>;

    RegistrationFormPanel(EntryFormContext& context, CategoryAccessor chosenCategory, QWidget* parent = nullptr);

    // What choosing a category does to the form area before anything is read.
    void resetForCategory();
    // Shows the four upper-group radios (true) or the five school ones.
    void showGroupFamily(bool upper);
    void enableSave();
    void setHostUnits(const QStringList& hostUnits);
    // The unit's stored form: boxes, its group radio, its host unit.
    void showStoredForm(const EntryFormRecord& form);
    // No form yet: only the radios of offeredGroups are enabled.
    void showEmptyForm(const QList<int>& offeredGroups);

    QLineEdit* countBox() const { return rows_.countBox; }
    // The boxes as shown, for the printed form; its numbers as stored.
    void fillPrintData(EntryFormPrintData& data) const;
    // The text the balloon tip showed last.
    QString lastHint() const { return lastHint_; }

signals:
    // A new form was saved (its group is the context's entryFormGroupCode).
    void formInserted();
    // The unit's form of the chosen category was deleted.
    void formDeleted();
    // A saved change of the unit name, for the 单位 column of the athlete grid.
    void formUnitRenamed(const QString& unitName);
    // A save found the form changed by another user and wrote nothing: the
    // page reads the form and its athletes again.
    void formChangedElsewhere();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void onSaveEntryFormClicked();
    void insertEntryForm(const CategoryChoice& category);
    void updateEntryForm(const CategoryChoice& category);
    // A save that wrote nothing: the user is told why and the page shows
    // what is stored.
    void refuseSave(const FormSaveResult& saved, const CategoryChoice& category);
    void onDeleteEntryFormClicked();
    void onGroupRadioClicked(QRadioButton* radio, int code);
    void onDefaultClicked(QLineEdit* box, AccountDefault what);
    void onNameBoxFocused();
    void onShowHostUnitAnnouncementClicked();

    // The boxes the save tests, in the order it tests them.
    QList<QLineEdit*> testedBoxes() const;
    // True when every box the save tests holds text (a host unit chosen too).
    bool formComplete() const;
    // The boxes as a record to store; nothing, once the user has been told
    // which box holds no whole number, when a number box does.
    std::optional<EntryFormRecord> formRecord();
    void emptyBoxes();
    void clearGroupMarks(bool schoolOnly);
    // After a refused save: the host units offered now, none chosen.
    void rereadHostUnits(const QString& category);

    EntryFormContext& ctx_;
    CategoryAccessor chosenCategory_;
    QString lastHint_;
    // The stored form as the boxes showed it when loaded or last saved: a
    // change is saved only over it.
    EntryFormRecord shownForm_;

    EntryFormRows rows_;
    QPushButton* defaultUnitButton_;
    QPushButton* defaultAddressButton_;
    QPushButton* defaultPhoneButton_;
    QPushButton* announcementButton_;
    QLabel* statusLabel_;
    QPushButton* saveButton_;
    QPushButton* deleteButton_;
};

}  // namespace registration
