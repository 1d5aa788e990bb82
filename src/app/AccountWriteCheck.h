#pragma once
#include "app/Session.h"
#include "db/Database.h"

// An account removed, blocked or demoted by another super user, or a unit
// whose host unit was unlinked from it, must not go on writing with the
// rights it logged in with. Every write of the session first confirms them.
namespace app {

// The check for state's account: it still exists with the role it logged in
// with, is approved and is the account that logged in (its work unit and the
// moment it was made as in state.loggedInAccount, so that an account made
// later under the same name is not), and, when it runs a host unit, that unit
// is still linked to it (work unit, "|" and user name, as the account row
// holds them now). Empty when nobody is logged in.
db::WriteCheck accountWriteCheck(const LoginState& state);

// The identity of the account in the current row of a read of zvk_yhb that
// holds its gzdw and sqrq, as the login takes it.
AccountIdentity accountIdentityOfRow(const db::ResultSet& row);

// Puts that check for the logged-in account on the login connection. Called
// once the login is complete and the host unit is known; worker jobs started
// afterwards carry the same check on their connections.
void checkWritesOfLoggedInAccount();

// After the logged-in user has saved a new work unit for the own account:
// the check expects it from now on (jobs started later too), so that the
// user's own change does not end the session's rights. Another super user's
// change of it does: that session logs in again.
void rememberOwnWorkUnit(const QString& unit);

}  // namespace app
