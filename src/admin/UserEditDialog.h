#pragma once
#include <QDialog>
#include <memory>
#include <optional>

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
    void prepareForModify(int listKind);
    // The account to modify into the boxes; false when it could not be read.
    bool showStoredAccount();
    accounts::AccountFormInput formInput() const;
    accounts::AccountDetails detailsToStore(const QString& userName) const;
    // false when a check failed (its message shown)
    bool checkForm(const accounts::AccountFormRules& rules);
    void saveNewAccount();
    void saveChangedAccount();

    int mode_ = 0;
    QString modifiedUserName_;
    // The account to modify as last read into the boxes; none until a read
    // found it. A save writes over it, and the audit flag only when changed.
    std::optional<accounts::AccountDetails> read_;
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

// The dialog for userEditDialogParams(), to be opened modally. In modify mode
// it is built only when its account can be read: none when the server could
// not be reached (the line has been shown).
std::unique_ptr<UserEditDialog> makeUserEditDialog(QWidget* parent);

}  // namespace admin
