/*
 * Keeps the run's login, settings and version records as function-local statics, so each exists
 * once per run, and opens the database connections those records are filled from.
 * resetSessionState puts every record back to its default values.
 */
#include "app/Session.h"

#include "app/ClientConfiguration.h"

namespace app {

LoginState& loginState()
{
    static LoginState state;
    return state;
}

SystemSettings& systemSettings()
{
    static SystemSettings settings;
    return settings;
}

VersionInfo& versionInfo()
{
    static VersionInfo info;
    return info;
}

db::ConnectionPtr openDatabaseConnection()
{
    // The character set is set right after connecting, so every later statement on this connection
    // sends and receives text as GBK.
    db::ConnectionPtr c = db::connectDatabase(clientConfiguration().connectionParams());
    db::runSql(c.get(), QStringLiteral("set names 'GBK' "));
    return c;
}

db::ConnectionPtr openWorkerConnection()
{
    db::ConnectionPtr c = db::connectDatabase(clientConfiguration().workerConnectionParams());
    db::runSql(c.get(), QStringLiteral("set names 'GBK' "));
    return c;
}

void readServerClock(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select now()"));
    // A failed query or an empty result leaves the previous serverNow in place.
    if (r.isValid() && r.rowCount() > 0)
        loginState().serverNow = r.readDateTime(QStringLiteral("now()"));
}

bool loadSystemSettings(db::Connection* connection)
{
    // The settings live in the one row with this fixed ID; each of its columns maps onto one
    // SystemSettings member.
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select * from zvk_qxsz where ID='347188'"));
    if (!r.isValid())
        return false;
    SystemSettings& s = systemSettings();
    s.titlePrefix = r.readText(QStringLiteral("ckbt"));
    s.registrationOpensAt = r.readDateTime(QStringLiteral("bmkqsj"));
    s.registrationClosesAt = r.readDateTime(QStringLiteral("bmgbsj"));
    s.selfRegistrationOpen = r.readText(QStringLiteral("yhsq"));
    s.unitLoginOpen = r.readText(QStringLiteral("yhdl"));
    s.maxEntrantsPerCategory = static_cast<int>(r.readInt(QStringLiteral("mxbmrs")));
    s.maxEntriesPerPerson = static_cast<int>(r.readInt(QStringLiteral("bmrcx")));
    s.publicationAddress = r.readText(QStringLiteral("bz"));
    return true;
}

bool loadVersionInfo(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select * from zvk_bbb"));
    if (!r.isValid())
        return false;
    versionInfo().latestVersion = r.readText(QStringLiteral("bbh"));
    versionInfo().downloadAddress = r.readText(QStringLiteral("xzdz"));
    return true;
}

void resetSessionState()
{
    // Assigning a fresh LoginState drops this record's hold on the login connection, together with
    // the user's name, role and password hash.
    loginState() = LoginState();
    systemSettings() = SystemSettings();
    versionInfo() = VersionInfo();
}

}  // namespace app
