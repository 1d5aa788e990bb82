/*
 * Holds pure checks on account form input and the mapping between type-list positions and role
 * codes, with no database access.
 */
#include "admin/AccountForm.h"

namespace admin::accounts {

bool passwordTyped(const AccountFormInput& input)
{
    return !input.password.isEmpty() || !input.confirmation.isEmpty();
}

FormCheck checkAccountForm(const AccountFormInput& input, const AccountFormRules& rules)
{
    // Passwords become required either by rule or because either box has text. For example, with
    // passwordRequired false and only the confirmation filled, the empty password counts as
    // missing.
    const bool passwordsNeeded = rules.passwordRequired || passwordTyped(input);
    const bool missing = (rules.userNameRequired && input.userName.isEmpty()) ||
                         (passwordsNeeded && (input.password.isEmpty() || input.confirmation.isEmpty())) ||
                         (rules.typeRequired && input.typeIndex < 0) || input.name.isEmpty() ||
                         input.unit.isEmpty() || input.unitAddress.isEmpty() || input.unitPhone.isEmpty() ||
                         input.phone.isEmpty();
    // Missing fields are reported before any mismatch, so a form with an empty required box never
    // reports PasswordMismatch.
    if (missing)
        return FormCheck::MissingRequired;
    if (passwordsNeeded && input.password != input.confirmation)
        return FormCheck::PasswordMismatch;
    return FormCheck::Ok;
}

QStringList accountTypeNames()
{
    return {QStringLiteral("学校用户"), QStringLiteral("裁判用户"), QStringLiteral("超级用户")};
}

QString roleForTypeIndex(int index)
{
    // The bounds follow the size of the type list, so index 1 gives "2", while 3 or -1 give an
    // empty code.
    if (index < 0 || index >= accountTypeNames().size())
        return {};
    return QString::number(index + 1);
}

int typeIndexForRole(const QString& role)
{
    if (role == QLatin1String("1"))
        return 0;
    if (role == QLatin1String("2"))
        return 1;
    if (role == QLatin1String("3"))
        return 2;
    return -1;
}

}  // namespace admin::accounts
