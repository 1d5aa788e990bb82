#pragma once

#include "admin/AccountForm.h"
#include "admin/AccountStore.h"

class QLineEdit;
class QPlainTextEdit;

namespace admin::accounts {

// The detail boxes that the account dialog and the personal page share.
struct AccountBoxes {
    QLineEdit* name = nullptr;
    QLineEdit* unit = nullptr;
    QLineEdit* unitAddress = nullptr;
    QLineEdit* unitPhone = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* qq = nullptr;
    QPlainTextEdit* remark = nullptr;

    void show(const AccountDetails& account) const;
    // The boxes' texts into the matching members of account.
    void readInto(AccountDetails& account) const;
    // The required detail boxes into the form checks' input.
    void readInto(AccountFormInput& input) const;
};

}  // namespace admin::accounts
