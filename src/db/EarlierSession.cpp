#include "db/ConnectionErrors.h"

#include <mysql.h>

#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

// A connection opened again after a loss ends the session it had before,
// which may still be on the server with its transaction's locks, waiting
// for a client that will never speak again: but only when that session is
// surely its own.
namespace db {

using detail::makeError;

namespace {
// The server's host name and port, when it started, and this session as
// the process list shows it.
constexpr const char* kIdentityQuery =
    "SELECT @@hostname, @@port, UNIX_TIMESTAMP() - s.VARIABLE_VALUE, p.USER, p.HOST "
    "FROM information_schema.GLOBAL_STATUS s JOIN information_schema.PROCESSLIST p ON p.ID = CONNECTION_ID() "
    "WHERE s.VARIABLE_NAME='UPTIME'";
}  // namespace

bool Connection::SessionIdentity::isKnown() const
{
    // "address:port"; a session over the socket shows "localhost" alone.
    static const QRegularExpression withPort(QStringLiteral(":[0-9]+$"));
    return threadId != 0 && !server.isEmpty() && !account.isEmpty() && withPort.match(clientAddress).hasMatch();
}

bool Connection::SessionIdentity::sameServerAs(const SessionIdentity& other) const
{
    // The start is reckoned from the clock and the uptime, both in whole
    // seconds, read at two moments. A server started since then has no
    // session of ours left.
    return isKnown() && other.isKnown() && server == other.server && std::abs(startedAt - other.startedAt) <= 2;
}

// Unknown (nothing is ever ended for it) when the server does not say.
Connection::SessionIdentity Connection::readIdentity(st_mysql* m) const
{
    SessionIdentity id;
    if (mysql_real_query(m, kIdentityQuery, std::strlen(kIdentityQuery)) != 0)
        return id;
    MYSQL_RES* res = mysql_store_result(m);
    if (!res)
        return id;
    if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0] && row[1] && row[2] && row[3] && row[4]) {
        bool started = false;
        id.startedAt = QByteArray(row[2]).toLongLong(&started);
        if (started) {
            id.server = QString::fromUtf8(row[0]) + QLatin1Char(':') + QString::fromLatin1(row[1]);
            id.account = fromGbk(QByteArray(row[3]));
            id.clientAddress = fromGbk(QByteArray(row[4]));
            id.threadId = mysql_thread_id(m);
        }
    }
    mysql_free_result(res);
    return id;
}

// The earlier session is ended only while the server still lists it under
// this account and with the address and port this client had for it: a
// session that another client now holds under that id (after a restart, or
// on another node behind the same name) shows another address or port.
// Anything less certain is left to the server's own limit on idle
// transactions. A session that had ended already is not found, which is as
// good.
void Connection::endEarlierSession(const SessionIdentity& earlier)
{
    if (!mysql_ || !earlier.isKnown() || !identity_.sameServerAs(earlier) || earlier.threadId == identity_.threadId)
        return;
    const QVariant id = QVariant::fromValue<qulonglong>(earlier.threadId);
    ResultSet listed;
    const SqlStatus found = execOnce(
        QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID=? AND USER=? AND HOST=?"),
        {id, earlier.account, earlier.clientAddress}, &listed);
    if (!found.ok || listed.rowCount() != 1)
        return;
    const SqlStatus killed = execOnce(QStringLiteral("KILL CONNECTION ?"), {id}, nullptr);
    if (!killed.ok)
        qCDebug(lcDb) << "earlier session" << earlier.threadId << "not ended:" << killed.error.code;
}

}  // namespace db
