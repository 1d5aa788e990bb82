#include "app/AccountWriteCheck.h"

namespace app {

db::WriteCheck accountWriteCheck(const LoginState& state)
{
    if (state.currentUserName.isEmpty())
        return {};
    // One read of the account by its key (and of the host unit by its key),
    // locked so that a delete, demotion or unlinking waits for this write.
    // Approved exactly as the login reads it: "Y". The work unit and the
    // moment the account was made tell it from one made later under the
    // same name; its telephone or password may change.
    const QString approved = QStringLiteral("zvk_yhb.yhm=? and zvk_yhb.yhlx=? and zvk_yhb.sfsh='Y' collate gbk_bin and "
                                            "coalesce(zvk_yhb.gzdw,'')=? and zvk_yhb.sqrq<=>?");
    const QVariantList account{state.currentUserName, state.currentUserRole, state.loggedInAccount.unit,
                               state.loggedInAccount.appliedAt};
    if (state.hostUnitName.isEmpty())
        return {QStringLiteral("select zvk_yhb.yhm from zvk_yhb where ") + approved +
                    QStringLiteral(" lock in share mode"),
                account};
    return {QStringLiteral("select zvk_yhb.yhm from zvk_yhb join zvk_dddw on zvk_dddw.dwmc=? and "
                           "zvk_dddw.user2=concat(coalesce(zvk_yhb.gzdw,''),'|',zvk_yhb.yhm) where ") +
                approved + QStringLiteral(" lock in share mode"),
            QVariantList{state.hostUnitName} + account};
}

AccountIdentity accountIdentityOfRow(const db::ResultSet& row)
{
    // sqrq as its text, compared as the server compares it with the column.
    return {row.readText(QStringLiteral("gzdw")),
            row.isNull(QStringLiteral("sqrq")) ? QVariant() : QVariant(row.readText(QStringLiteral("sqrq")))};
}

void checkWritesOfLoggedInAccount()
{
    if (db::Connection* connection = loginConnection())
        connection->setWriteCheck(accountWriteCheck(loginState()));
}

void rememberOwnWorkUnit(const QString& unit)
{
    loginState().loggedInAccount.unit = unit;
    checkWritesOfLoggedInAccount();
}

}  // namespace app
