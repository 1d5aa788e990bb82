/*
 * Reads and restates how a database account logs in, and which row rights it holds on a database
 * pattern, through an admin connection. readLoginWays takes the account's plugin/string pairs from
 * mysql.global_priv, or from mysql.user when that table does not exist, and refuses any it could
 * not restate. loginWaysStatement turns those pairs into an ALTER USER statement, with each value
 * quoted by the server itself. logsInWith compares a password with the stored native hashes. The
 * rowRights helpers keep SELECT, INSERT, UPDATE and DELETE in one fixed order, which rowRightsHeld
 * maps onto the Select/Insert/Update/Delete_priv columns.
 */
#include "db/AccountRights.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace db {

namespace {

// The server's error code for a missing table; readLoginWays takes it as the sign to fall back to
// mysql.user.
constexpr unsigned kNoSuchTable = 1146;

// Plugin names and their strings as MariaDB and MySQL's own plugins make
// them: printable ASCII. Anything else (a binary hash) could not travel
// through the connection's character set unchanged, so it is not taken.
bool printable(const QString& text)
{
    // anchoredPattern makes the whole text match, so a single character outside space to tilde
    // refuses it; an empty text matches.
    static const QRegularExpression ascii(QRegularExpression::anchoredPattern(QStringLiteral("[\\x20-\\x7e]*")));
    return ascii.match(text).hasMatch();
}

// Missing keys give empty strings; readLoginWays later refuses an empty plugin.
LoginWay wayOf(const QJsonObject& object)
{
    return {object.value(QStringLiteral("plugin")).toString(),
            object.value(QStringLiteral("authentication_string")).toString()};
}

// MariaDB keeps an account's ways in mysql.global_priv: the last (or only)
// one at the top of the object, and with several, the list of them under
// auth_or, where an empty object stands for the one at the top.
std::optional<QList<LoginWay>> waysFromPriv(const QByteArray& priv)
{
    // Anything but a JSON object, including unparsable text, yields nothing, which readLoginWays
    // reports as unreadable.
    const QJsonDocument document = QJsonDocument::fromJson(priv);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const LoginWay top = wayOf(object);
    QList<LoginWay> ways;
    // Example: a top way A/x with auth_or [{}, B/y] gives [A/x, B/y], since the empty entry takes
    // the top way's place. If auth_or is not an array, the list comes out empty and is refused
    // later.
    if (object.contains(QStringLiteral("auth_or"))) {
        for (const QJsonValue& way : object.value(QStringLiteral("auth_or")).toArray())
            ways << (way.toObject().isEmpty() ? top : wayOf(way.toObject()));
    } else {
        ways << top;
    }
    return ways;
}

}  // namespace

std::optional<QList<LoginWay>> readLoginWays(Connection* admin, const QString& user, const QString& host,
                                             QString* error)
{
    // The error is written only when a pointer is given, so logsInWith can pass nullptr.
    const auto failed = [&](const QString& why) -> std::optional<QList<LoginWay>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::optional<QList<LoginWay>> ways;
    ResultSet priv = runQuery(admin, QStringLiteral("select Priv from mysql.global_priv where User=? and Host=?"),
                              {user, host});
    if (priv.isValid()) {
        // Zero rows, or more than one, counts as no such account.
        if (priv.rowCount() != 1)
            return failed(QStringLiteral("the server holds no such account"));
        ways = waysFromPriv(priv.readText(QStringLiteral("Priv")).toUtf8());
    } else if (priv.error().code == kNoSuchTable) {
        // A server that keeps them in mysql.user (MySQL, MariaDB before 10.4).
        ResultSet row = runQuery(
            admin, QStringLiteral("select plugin, authentication_string from mysql.user where User=? and Host=?"),
            {user, host});
        if (!row.isValid())
            return failed(row.error().message);
        if (row.rowCount() != 1)
            return failed(QStringLiteral("the server holds no such account"));
        ways = QList<LoginWay>{{row.readText(QStringLiteral("plugin")),
                                row.readText(QStringLiteral("authentication_string"))}};
    } else {
        return failed(priv.error().message);
    }
    // Both branches reach this check; an empty list, for example from an empty auth_or, is
    // refused.
    if (!ways || ways->isEmpty())
        return failed(QStringLiteral("the server's record of it cannot be read"));
    // One way with an empty plugin or non-printable text refuses them all, so a restatement never
    // silently drops a way.
    for (const LoginWay& way : std::as_const(*ways))
        if (way.plugin.isEmpty() || !printable(way.plugin) || !printable(way.string))
            return failed(QStringLiteral("it logs in in a way this tool cannot restate"));
    return ways;
}

// account is inserted as given, so the caller must pass it in the server's account syntax; only
// plugins and strings are quoted by the server. Two ways give "ALTER USER acct IDENTIFIED WITH
// 'p1' AS 's1' OR 'p2' AS 's2'". Any failed quote returns an empty string and sets the error.
QString loginWaysStatement(Connection* admin, const QString& account, const QList<LoginWay>& ways, QString* error)
{
    QStringList clauses;
    for (const LoginWay& way : ways) {
        const std::optional<QString> plugin = quotedByServer(admin, way.plugin);
        const std::optional<QString> string = quotedByServer(admin, way.string);
        if (!plugin || !string) {
            if (error)
                *error = admin ? admin->lastError().message : QStringLiteral("not connected");
            return {};
        }
        clauses << QStringLiteral("%1 AS %2").arg(*plugin, *string);
    }
    return QStringLiteral("ALTER USER %1 IDENTIFIED WITH %2").arg(account, clauses.join(QStringLiteral(" OR ")));
}

// Returns nothing only when the ways cannot be read. It returns false also when the server cannot
// compute PASSWORD(), and true only when a mysql_native_password way's string equals the server's
// own hash of the password.
std::optional<bool> logsInWith(Connection* admin, const QString& user, const QString& host, const QString& password)
{
    const std::optional<QList<LoginWay>> ways = readLoginWays(admin, user, host, nullptr);
    if (!ways)
        return std::nullopt;
    // A server without PASSWORD() (MySQL 8) cannot compare it.
    ResultSet hashed = runQuery(admin, QStringLiteral("select PASSWORD(?) as h"), {password});
    if (!hashed.isValid() || hashed.rowCount() != 1)
        return false;
    const QString hash = hashed.readText(QStringLiteral("h"));
    return std::any_of(ways->begin(), ways->end(), [&hash](const LoginWay& way) {
        // An empty hash never matches, so an empty stored string cannot count as a match.
        return way.plugin == QLatin1String("mysql_native_password") && !hash.isEmpty() && way.string == hash;
    });
}

// This order is also the index into rowRightsHeld's column list: column i grants
// rowRights().at(i).
QStringList rowRights()
{
    return {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
}

// Keeps rowRights' order whatever the input order: {DELETE, SELECT} gives {SELECT, DELETE}.
QStringList rowRightsAmong(const QStringList& rights)
{
    QStringList among;
    for (const QString& right : rowRights())
        if (rights.contains(right))
            among << right;
    return among;
}

// The complement of rowRightsAmong, in the same fixed order.
QStringList rowRightsLacking(const QStringList& held)
{
    QStringList lacking;
    for (const QString& right : rowRights())
        if (!held.contains(right))
            lacking << right;
    return lacking;
}

std::optional<QStringList> rowRightsHeld(Connection* admin, const QString& user, const QString& host,
                                         const QString& pattern)
{
    ResultSet row = runQuery(admin,
                             QStringLiteral("select Select_priv, Insert_priv, Update_priv, Delete_priv from mysql.db "
                                            "where User=? and Host=? and Db=?"),
                             {user, host, pattern});
    if (!row.isValid())
        return std::nullopt;
    QStringList held;
    // No row in mysql.db means no rights on the pattern, not a failure, so an empty list is
    // returned.
    if (row.rowCount() == 0)
        return held;
    const QStringList columns{QStringLiteral("Select_priv"), QStringLiteral("Insert_priv"),
                              QStringLiteral("Update_priv"), QStringLiteral("Delete_priv")};
    for (int i = 0; i < columns.size(); ++i)
        if (row.readText(columns.at(i)).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            held << rowRights().at(i);
    return held;
}

// Uses the server's QUOTE() so the literal matches the server's own escaping. Any result that is
// not one row starting with a single quote, such as NULL, counts as failure.
std::optional<QString> quotedByServer(Connection* connection, const QString& text)
{
    // An empty text, not NULL, whose quoting is '' rather than NULL.
    ResultSet r = runQuery(connection, QStringLiteral("select QUOTE(?) as q"),
                           {text.isNull() ? QStringLiteral("") : text});
    const QString quoted = r.readText(QStringLiteral("q"));
    if (!r.isValid() || r.rowCount() != 1 || !quoted.startsWith(QLatin1Char('\'')))
        return std::nullopt;
    return quoted;
}

}  // namespace db
