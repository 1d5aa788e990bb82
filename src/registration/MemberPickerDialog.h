#pragma once
#include <QDialog>
#include <QString>

#include <optional>

class QPushButton;
namespace ui {
class CellGrid;
class GbkLineEdit;
}  // namespace ui

namespace registration {

// "会员信息": lists the members of one unit account, searchable by name; the
// user ticks one and confirms, and the athlete entry dialog takes its number,
// name and sex.
class MemberPickerDialog : public QDialog {
    Q_OBJECT
public:
    struct PickedMember {
        QString memberNumber;
        QString name;
        QString sex;
    };

    MemberPickerDialog(const QString& unitAccount, QWidget* parent = nullptr);

    // The unit account whose members the picker lists: the logged-in account
    // on the registration page (modes 1 and 2) and for unit users on the
    // check-in page; the unit chosen there for judges and super users.
    static QString unitAccountFor(int athleteDialogMode, const QString& role, const QString& currentUser,
                                  const QString& checkInUnitAccount);

    QString memberPickerUnitAccount() const { return unitAccount_; }
    // The member confirmed with 确定; nothing after 取消.
    std::optional<PickedMember> picked() const { return picked_; }

private:
    void onMemberPickerDialogCreated();
    void setupMemberPickerGrid();
    // nameContains: nothing lists every member of the unit.
    void fillMemberPickerGrid(const std::optional<QString>& nameContains);
    void onMemberPickerSearchClicked();
    void onMemberPickerConfirmClicked();
    void onMemberPickerCancelClicked() { reject(); }

    QString unitAccount_;
    std::optional<PickedMember> picked_;
    ui::CellGrid* grid_;
    ui::GbkLineEdit* searchBox_;
    QPushButton* searchButton_;
    QPushButton* confirmButton_;
    QPushButton* cancelButton_;
};

}  // namespace registration
