#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "db/Database.h"

namespace app {

// What tells the account a session logged in with from an account made
// later under the same name (after a delete): its work unit and the moment
// it was made, as read at login. The write check matches both.
struct AccountIdentity {
    QString unit;        // gzdw ("" for none); the user's own saves of it update it
    QVariant appliedAt;  // sqrq as the row holds it (its text; null when none)
};

// Who is logged in, for the rest of the run.
struct LoginState {
    db::ConnectionPtr dbConnection;  // the login connection; none when connecting failed
    QDateTime serverNow;             // the server clock as last read
    QString programVersion = QStringLiteral("1.0");
    QString currentUserRole;         // db::UserRole
    QString currentUserName;         // empty until a login succeeds
    // The password hash read at login (never the typed password); only the
    // clean-up confirmation checks a typed password against it.
    QString currentUserPasswordHash;
    QString currentUserUnit;         // gzdw of the account
    QString hostUnitName;            // host unit run by the account; empty when none
    AccountIdentity loggedInAccount; // what the write check matches beside name and role
};

// The settings row, read once when the login dialog opens.
struct SystemSettings {
    QString titlePrefix;             // ckbt
    QDateTime registrationOpensAt;   // bmkqsj
    QDateTime registrationClosesAt;  // bmgbsj
    QString selfRegistrationOpen;    // yhsq
    QString unitLoginOpen;           // yhdl
    int maxEntrantsPerCategory = 0;  // mxbmrs
    int maxEntriesPerPerson = 0;     // bmrcx (kept, not enforced)
    QString publicationAddress;      // bz

    bool operator==(const SystemSettings&) const = default;
};

// The version row.
struct VersionInfo {
    QString latestVersion;    // bbh
    QString downloadAddress;  // xzdz
};

LoginState& loginState();
SystemSettings& systemSettings();
VersionInfo& versionInfo();

// The login connection of the user-interface thread (none when not connected).
inline db::Connection* loginConnection() { return loginState().dbConnection.get(); }

// The login dialog and the main window keep the login connection from
// timing out on the server by a statement this often while idle.
constexpr int kKeepAliveIntervalMs = 120000;

// A new connection with the installation's settings, followed by
// "set names 'GBK' ".
db::ConnectionPtr openDatabaseConnection();
// The same with the longer statement timeouts of worker jobs.
db::ConnectionPtr openWorkerConnection();
// "select now()" into serverNow; unchanged when the statement fails.
void readServerClock(db::Connection* connection);

// The settings row ("select * from zvk_qxsz where ID='347188'") into
// systemSettings(); false (members unchanged) when the query fails.
bool loadSystemSettings(db::Connection* connection);
// The version row into versionInfo(); false when the query fails.
bool loadVersionInfo(db::Connection* connection);

// Empties the records of the run (tests start each case from here).
void resetSessionState();

}  // namespace app
