#include "app/AccountWriteCheck.h"

namespace app {

db::WriteCheck accountWriteCheck(const LoginState& state)
{
    if (state.currentUserName.isEmpty())
        return {};
    // One read of the account by its key (and of the host unit by its key),
    // locked so that a delete, demotion or unlinking waits for this write.
    // Approved exactly as the login reads it: "Y".
    const QString approved = QStringLiteral("zvk_yhb.yhm=? and zvk_yhb.yhlx=? and zvk_yhb.sfsh='Y' collate gbk_bin");
    if (state.hostUnitName.isEmpty())
        return {QStringLiteral("select zvk_yhb.yhm from zvk_yhb where ") + approved +
                    QStringLiteral(" lock in share mode"),
                {state.currentUserName, state.currentUserRole}};
    return {QStringLiteral("select zvk_yhb.yhm from zvk_yhb join zvk_dddw on zvk_dddw.dwmc=? and "
                           "zvk_dddw.user2=concat(coalesce(zvk_yhb.gzdw,''),'|',zvk_yhb.yhm) where ") +
                approved + QStringLiteral(" lock in share mode"),
            {state.hostUnitName, state.currentUserName, state.currentUserRole}};
}

void checkWritesOfLoggedInAccount()
{
    if (db::Connection* connection = loginConnection())
        connection->setWriteCheck(accountWriteCheck(loginState()));
}

}  // namespace app
