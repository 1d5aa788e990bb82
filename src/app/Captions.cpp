/*
 * Builds captions and label texts by plain concatenation, adding no separators beyond the
 * literals, so titlePrefix and programVersion must carry any spacing they need.
 */
#include "app/Captions.h"

#include "db/Codes.h"

namespace app {

QString programCaption(const QString& titlePrefix, const QString& programVersion)
{
    return titlePrefix + QStringLiteral("Tarvix") + programVersion;
}

QString welcomeText(const QString& unit, const QString& titlePrefix)
{
    return unit + QStringLiteral(" 欢迎登录") + titlePrefix + QStringLiteral("Tarvix！");
}

QString accountText(const QString& role, const QString& hostUnitName)
{
    QString text = QStringLiteral("帐户信息：") + db::roleText(role);
    if (!hostUnitName.isEmpty())
        text += QLatin1Char('\n') + QString(10, QLatin1Char(' ')) + QStringLiteral("定点单位");
    return text;
}

QString footerText(const QString& postalAddress, const QString& telephone)
{
    return QStringLiteral("地址：") + postalAddress + QStringLiteral("    电话：") + telephone;
}

}  // namespace app
