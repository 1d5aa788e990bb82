#pragma once
#include <QString>

namespace admin {

// What an account list tells UserEditDialog before opening it.
struct UserEditDialogParams {
    enum Mode { Closed = 0, Add = 1, Modify = 2 };
    enum ListKind { UnitAccounts = 1, OfficialAccounts = 2 };

    int userEditMode = Closed;
    int userEditListKind = UnitAccounts;
    QString userEditUserName;  // the account to modify
};

// One record for the whole run; each opener overwrites what it needs.
UserEditDialogParams& userEditDialogParams();

}  // namespace admin
