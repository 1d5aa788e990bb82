#pragma once
#include <QDialog>

#include "admin/AccountBoxes.h"
#include "admin/AccountForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class GbkLineEdit;
}

namespace admin {

// Adds or modifies one account for the two account lists. Reads its mode,
// list kind and account from userEditDialogParams(). exec() returns Accepted
// after a successful save; the opener then refills its list.
class UserEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit UserEditDialog(QWidget* parent = nullptr);

    QString userEditRole() const { return userEditRole_; }
    QString userEditAuditFlag() const { return userEditAuditFlag_; }

    void onUserEditTypeSelected(int index);
    void onUserEditAuditedClicked();
    void onUserEditUnauditedClicked();
    void onUserEditSaveClicked();
    void onUserEditCancelClicked();

private:
    void buildControls();
    void onUserEditDialogCreated();
    void prepareForAdd(int listKind);
    void prepareForModify(int listKind, const QString& userName);
    accounts::AccountFormInput formInput() const;
    accounts::AccountDetails detailsToStore(const QString& userName) const;
    // false when a check failed (its message shown)
    bool checkForm(const accounts::AccountFormRules& rules);
    void saveNewAccount();
    void saveChangedAccount();

    int mode_ = 0;
    QString modifiedUserName_;
    QString userEditRole_;
    QString userEditAuditFlag_;

    ui::GbkLineEdit* userName_ = nullptr;
    ui::GbkLineEdit* password_ = nullptr;
    ui::GbkLineEdit* confirmation_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* appliedDate_ = nullptr;
    accounts::AccountBoxes details_;
    QRadioButton* audited_ = nullptr;
    QRadioButton* unaudited_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace admin
