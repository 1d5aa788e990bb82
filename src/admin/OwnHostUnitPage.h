#pragma once
#include <QWidget>
#include <optional>

#include "admin/OwnUnitStore.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
namespace ui {
class CellGrid;
class GbkLineEdit;
class ReportList;
}  // namespace ui

namespace admin {

// "本校作为定点单位" on page 个人信息: the host unit the account runs keeps its
// contact data and, per category, whether it holds the competition, its
// announcement and its dates; it sees the forms registered at its venue.
class OwnHostUnitPage : public QWidget {
    Q_OBJECT
public:
    explicit OwnHostUnitPage(QWidget* parent = nullptr);

    // Lists the categories and reads the host unit's contacts.
    void loadOwnHostUnitPage();

private:
    void buildControls();
    void onOwnHostUnitCategorySelected();
    void setupOwnHostUnitSummaryGrid();
    void onSaveOwnHostUnitClicked();
    void setVenueControlsEnabled(bool enabled);
    QString chosenCategory() const;
    // The host unit's contacts into their boxes; false when the read failed.
    bool showContacts();

    // What the boxes show as read, over which a save writes: the contacts
    // (none until a read succeeded) and the venue of venueCategory_ (not ok
    // when its read failed).
    std::optional<ownunit::HostUnitContacts> contactsShown_;
    ownunit::VenueRead venueShown_;
    QString venueCategory_;

    QLineEdit* nameBox_;
    ui::GbkLineEdit* addressBox_;
    ui::GbkLineEdit* unitHeadBox_;
    ui::GbkLineEdit* unitPhoneBox_;
    ui::GbkLineEdit* competitionHeadBox_;
    ui::GbkLineEdit* competitionPhoneBox_;
    QPlainTextEdit* profileBox_;
    QLineEdit* regionBox_;
    QPlainTextEdit* announcementBox_;
    QDateEdit* competitionDate_;
    QDateEdit* deadlineDate_;
    QRadioButton* takePartRadio_;
    QRadioButton* declineRadio_;
    QCheckBox* scoresBySchoolBox_;
    QLabel* noteLabel_;
    ui::ReportList* categoryList_;
    ui::CellGrid* summaryGrid_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
};

}  // namespace admin
