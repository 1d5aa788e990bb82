/*
 * Finds a host unit by the link text stored in zvk_dddw.user2, which is built from the account's
 * work unit and user name.
 */
#include "app/HostUnitLookup.h"

namespace app {

QString accountLinkText(const QString& unit, const QString& userName)
{
    return unit + QLatin1Char('|') + userName;
}

QString findHostUnitName(db::Connection* connection, const QString& unit, const QString& userName)
{
    // For example, unit "A" and user "li" match rows whose user2 is "A|li".
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select dwmc from zvk_dddw where user2=? order by dwmc"),
                                   {accountLinkText(unit, userName)});
    return r.readText(QStringLiteral("dwmc"));
}

}  // namespace app
