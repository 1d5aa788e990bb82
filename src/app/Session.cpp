#include "app/Session.h"

#include "app/ClientConfiguration.h"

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
    db::ConnectionPtr c = db::connectDatabase(clientConfiguration().connectionParams());
    db::runSql(c.get(), QStringLiteral("set names 'GBK' "));
    return c;
}

void readServerClock(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select now()"));
    if (r.isValid() && r.rowCount() > 0)
        loginState().serverNow = r.readDateTime(QStringLiteral("now()"));
}

void resetSessionState()
{
    loginState() = LoginState();
    systemSettings() = SystemSettings();
    versionInfo() = VersionInfo();
}
