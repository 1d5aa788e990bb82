#pragma once

class QWidget;

// Checks made by every handler that writes, independent of which pages the
// role can see: a page that is hidden can still be reached by code.
namespace app::roles {

// True when the logged-in account is a super user; otherwise tells the user
// and returns false.
bool requireSuperUser(QWidget* parent);
// True when an account is logged in; otherwise tells the user and returns false.
bool requireLoggedIn(QWidget* parent);

}  // namespace app::roles
