/*
 * Two guards that read the shared loginState(), where an empty currentUserName means nobody is
 * logged in. A check that fails shows its own message over parent and returns false.
 */
#include "app/Access.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "ui/Dialogs.h"

namespace app::roles {

bool requireSuperUser(QWidget* parent)
{
    if (!loginState().currentUserName.isEmpty() && loginState().currentUserRole == db::UserRole::Super)
        return true;
    ui::showMessage(parent, QStringLiteral("只有超级用户才能进行此操作！"));
    return false;
}

bool requireLoggedIn(QWidget* parent)
{
    if (!loginState().currentUserName.isEmpty())
        return true;
    ui::showMessage(parent, QStringLiteral("请先登录！"));
    return false;
}

}  // namespace app::roles
