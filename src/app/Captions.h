#pragma once
#include <QString>

// Window captions and the texts of the main window's header labels.
namespace app {

// Caption of the login dialog and of the main window: prefix + "Tarvix" + version.
QString programCaption(const QString& titlePrefix, const QString& programVersion);

// The welcome line: unit + " 欢迎登录" + prefix + "Tarvix！".
QString welcomeText(const QString& unit, const QString& titlePrefix);

// "帐户信息：" and the role's name; an account that runs a host unit gets a
// second line with "定点单位" under the role.
QString accountText(const QString& role, const QString& hostUnitName);

// The footer line with the association's postal address and telephone.
QString footerText(const QString& postalAddress, const QString& telephone);

}  // namespace app
