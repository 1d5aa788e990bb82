#pragma once
#include "app/Session.h"
#include "db/Database.h"

// An account removed, blocked or demoted by another super user, or a unit
// whose host unit was unlinked from it, must not go on writing with the
// rights it logged in with. Every write of the session first confirms them.
namespace app {

// The check for state's account: it still exists with the role it logged in
// with and is approved, and, when it runs a host unit, that unit is still
// linked to it (work unit, "|" and user name, as the account row holds them
// now). Empty when nobody is logged in.
db::WriteCheck accountWriteCheck(const LoginState& state);

// Puts that check for the logged-in account on the login connection. Called
// once the login is complete and the host unit is known; worker jobs started
// afterwards carry the same check on their connections.
void checkWritesOfLoggedInAccount();

}  // namespace app
