#pragma once
#include <QString>
#include <QStringList>

// The checks that the account dialog and the personal-information page make
// before they write an account row.
namespace admin::accounts {

// Password boxes take as many bytes as self-registration allows, so that any
// account can save its details again.
inline constexpr int kPasswordMaxBytes = 20;

struct AccountFormInput {
    QString userName;
    QString password;
    QString confirmation;
    int typeIndex = -1;  // position in the type list; -1: none chosen
    QString name;
    QString unit;
    QString unitAddress;
    QString unitPhone;
    QString phone;
};

struct AccountFormRules {
    bool userNameRequired = true;
    bool typeRequired = true;
    // false: both password boxes may stay empty (keep the stored password);
    // once either has text, both are required.
    bool passwordRequired = true;
};

enum class FormCheck { Ok, MissingRequired, PasswordMismatch };

FormCheck checkAccountForm(const AccountFormInput& input, const AccountFormRules& rules);

// True when the form asks to store a new password.
bool passwordTyped(const AccountFormInput& input);

// The entries of the type list, in the order of the role codes.
QStringList accountTypeNames();
// Role code for a position of the type list ("1" for 0 ...); empty for none.
QString roleForTypeIndex(int index);
// Position of a role code in the type list; -1 for anything but "1".."3".
int typeIndexForRole(const QString& role);

}  // namespace admin::accounts
