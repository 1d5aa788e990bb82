/*
 * Lets only logged-in unit and super users write members; any other logged-in role gets the judge
 * message and false.
 */
#include "members/MemberAccess.h"

#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "ui/Dialogs.h"

namespace members {

bool requireMemberWriter(QWidget* parent)
{
    if (!app::roles::requireLoggedIn(parent))
        return false;
    const QString role = app::loginState().currentUserRole;
    if (role == db::UserRole::Unit || role == db::UserRole::Super)
        return true;
    ui::showMessage(parent, QStringLiteral("裁判用户不能维护会员信息！"));
    return false;
}

}  // namespace members
