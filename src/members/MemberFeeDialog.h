#pragma once
#include <QDialog>
#include <vector>

#include "members/FeeEntrants.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class CellGrid;
}

namespace members {

// What the opening page hands the member fee dialog.
struct MemberFeeDialogParams {
    // 1: the registration page (shows and prints only); 2: the check-in page
    // (a super user also books payments there).
    int memberFeeDialogCaller = 0;
    QString categoryCode;
    QString categoryName;
    QString unitAccount;  // caller 1: the logged-in account; 2: the unit chosen on the check-in page
    QString unitName;     // the open form's unit name
};

// "上传会员": the member entrants of one unit in one category with their fee
// figures. Opening it enrols the entrants as members with a yearly fee
// account; a super user coming from the check-in page books the amounts to
// pay as payments and prints the list.
class MemberFeeDialog : public QDialog {
    Q_OBJECT
public:
    MemberFeeDialog(const MemberFeeDialogParams& params, QWidget* parent = nullptr);

    // The rows as the grid shows them (the model the booking uses).
    const std::vector<FeeEntrant>& entrants() const { return entrants_; }

private:
    // The grid's columns.
    enum Column { Number, Year, EntryNumber, MemberNumber, Name, Sex, Category, Items, S, P, D, Y, T, ColumnCount };

    void buildControls();
    void onMemberFeeDialogCreated();
    void fillMemberFeeDialogGrid();
    void onPrintMemberFeeDialogClicked();
    void onPaymentMethodSelected(int index);
    void onUploadPaymentsClicked();
    void setAccountBoxLocked(bool locked);
    bool showsPaymentControls() const;

    MemberFeeDialogParams params_;
    FeeMode mode_ = FeeMode::None;
    bool modeKnown_ = false;
    std::vector<FeeEntrant> entrants_;

    QLabel* categoryLine_ = nullptr;
    QLabel* unitLine_ = nullptr;
    ui::CellGrid* grid_ = nullptr;
    QLabel* methodCaption_ = nullptr;
    QComboBox* methodBox_ = nullptr;
    QLineEdit* accountBox_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// Opens the dialog modally over parent; the opener is not refreshed after.
// The openers answer "请选择模型类别！" themselves when no category (or, at
// check-in, no unit) is chosen.
void openMemberFeeDialog(QWidget* parent, const MemberFeeDialogParams& params);

}  // namespace members
