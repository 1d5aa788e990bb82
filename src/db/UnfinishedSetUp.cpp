#include "db/UnfinishedSetUp.h"

#include "db/AccountRights.h"
#include "db/DatabaseInstaller.h"

#include <QRegularExpression>

namespace db {

namespace {

const QString kMarkTable = QStringLiteral("tarvix_setup_unfinished");
const QString kDatabaseMade = QStringLiteral("database made");
const QString kTablesLaidDown = QStringLiteral("tables laid down");

// Whether the account 'user'@'host' is there; nothing (with error) when the
// server does not tell.
std::optional<bool> accountThere(Connection* admin, const QString& user, const QString& host, QString* error)
{
    ResultSet there =
        runQuery(admin, QStringLiteral("select count(*) as n from mysql.user where User=? and Host=?"), {user, host});
    if (!there.isValid()) {
        *error = QStringLiteral("cannot read the server's accounts: ") + there.error().message;
        return std::nullopt;
    }
    return there.readInt(QStringLiteral("n")) > 0;
}

// The row rights user@host holds on database now.
std::optional<QStringList> rightsOn(Connection* admin, const QString& user, const QString& host,
                                    const QString& database, QString* error)
{
    std::optional<QStringList> held = rowRightsHeld(admin, user, host, grantPatternFor(database));
    if (!held)
        *error = QStringLiteral("cannot read the rights of the account %1: %2")
                     .arg(accountName(user, host), admin->lastError().message);
    return held;
}

// user@host as the mark writes it, split; nothing unless both are plain.
std::optional<std::pair<QString, QString>> accountIn(const QString& written)
{
    const qsizetype at = written.indexOf(QLatin1Char('@'));
    const QString user = written.left(at), host = written.mid(at + 1);
    if (at < 0 || !isPlainName(user) || !isPlainHost(host))
        return std::nullopt;
    return std::pair{user, host};
}

}  // namespace

bool markSetUpUnfinished(Connection* admin, const NewInstallation& made, const QStringList& hosts, QString* error)
{
    QStringList toMake, toGrant;
    for (const QString& host : hosts) {
        const std::optional<bool> there = accountThere(admin, made.account, host, error);
        if (!there)
            return false;
        if (!*there) {
            toMake << made.account + QLatin1Char('@') + host;
            continue;
        }
        // Those the account lacks now are the ones the run grants it, and
        // takes back again should it be cut off.
        const std::optional<QStringList> held = rightsOn(admin, made.account, host, made.database, error);
        if (!held)
            return false;
        const QStringList lacking = rowRightsLacking(*held);
        if (!lacking.isEmpty())
            toGrant << QStringLiteral("%1 to %2@%3").arg(lacking.join(QLatin1Char(',')), made.account, host);
    }
    QString comment = QStringLiteral("Tarvix set-up not finished: ") +
                      (made.databaseMade ? kDatabaseMade : kTablesLaidDown);
    if (!toMake.isEmpty())
        comment += QStringLiteral("; accounts to make: ") + toMake.join(QLatin1Char(' '));
    if (!toGrant.isEmpty())
        comment += QStringLiteral("; rights to add: ") + toGrant.join(QStringLiteral(", "));
    const std::optional<QString> quoted = quotedByServer(admin, comment);
    if (!quoted) {
        *error = admin ? admin->lastError().message : QStringLiteral("not connected");
        return false;
    }
    const SqlStatus st =
        runSql(admin, QStringLiteral("CREATE TABLE `%1`.`%2` (unfinished INT NOT NULL PRIMARY KEY) COMMENT=%3")
                          .arg(made.database, kMarkTable, *quoted));
    if (!st.ok)
        *error = QStringLiteral("cannot mark the database %1 as being set up: %2").arg(made.database, st.error.message);
    return st.ok;
}

bool markSetUpFinished(Connection* admin, const QString& database, QString* error)
{
    const SqlStatus st = runSql(admin, QStringLiteral("DROP TABLE `%1`.`%2`").arg(database, kMarkTable));
    if (!st.ok)
        *error = QStringLiteral("cannot mark the database %1 as set up: %2").arg(database, st.error.message);
    return st.ok;
}

bool readUnfinishedSetUp(Connection* admin, const QString& database, std::optional<UnfinishedSetUp>* found,
                         QString* error)
{
    found->reset();
    ResultSet tables = runQuery(
        admin, QStringLiteral("select TABLE_NAME, TABLE_COMMENT from information_schema.TABLES where TABLE_SCHEMA=?"),
        {database});
    if (!tables.isValid()) {
        *error = QStringLiteral("cannot read the tables of the database %1: %2").arg(database, tables.error().message);
        return false;
    }
    UnfinishedSetUp left;
    QString comment;
    bool marked = false;
    for (tables.seekRow(0); !tables.atEnd(); tables.nextRow()) {
        left.tables << tables.readText(QStringLiteral("TABLE_NAME"));
        if (left.tables.last() == kMarkTable) {
            marked = true;
            comment = tables.readText(QStringLiteral("TABLE_COMMENT"));
        }
    }
    if (!marked)
        return true;
    // Read strictly: an account is named only as the run wrote it. A mark
    // of an earlier version names no rights.
    static const QRegularExpression what(QRegularExpression::anchoredPattern(
        QStringLiteral("Tarvix set-up not finished: (database made|tables laid down)"
                       "(?:; accounts to make: ([^;]*))?(?:; rights to add: (.*))?")));
    static const QRegularExpression granted(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Z]+(?:,[A-Z]+)*) to (\\S+)")));
    const QRegularExpressionMatch m = what.match(comment);
    left.databaseMade = m.hasMatch() && m.captured(1) == kDatabaseMade;
    for (const QString& written : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::optional<std::pair<QString, QString>> account = accountIn(written);
        if (!account)
            continue;
        const std::optional<bool> there = accountThere(admin, account->first, account->second, error);
        if (!there)
            return false;
        if (*there)
            left.accounts.append(*account);
    }
    for (const QString& entry : m.captured(3).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch g = granted.match(entry);
        const std::optional<std::pair<QString, QString>> account =
            g.hasMatch() ? accountIn(g.captured(2)) : std::nullopt;
        if (!account)
            continue;
        const auto& [user, host] = *account;
        const std::optional<QStringList> held = rightsOn(admin, user, host, database, error);
        if (!held)
            return false;
        // Only those the server still holds, in the order they are granted in.
        QStringList rights = rowRightsAmong(g.captured(1).split(QLatin1Char(',')));
        rights.removeIf([&held](const QString& right) { return !held->contains(right); });
        if (!rights.isEmpty())
            left.rightsAdded.push_back({accountName(user, host), user, host, grantPatternFor(database), rights});
    }
    *found = left;
    return true;
}

QStringList unfinishedSetUpRemoval(const QString& database, const UnfinishedSetUp& left)
{
    // The mark goes last: until then it names what is left, should the
    // administrator be cut off part-way.
    QStringList statements;
    for (const auto& [user, host] : left.accounts)
        statements << QStringLiteral("DROP USER %1;").arg(accountName(user, host));
    for (const NewInstallation::AddedRights& added : left.rightsAdded)
        statements << revokeStatement(added) + QLatin1Char(';');
    if (left.databaseMade) {
        statements << QStringLiteral("DROP DATABASE `%1`;").arg(database);
    } else {
        for (const QString& table : left.tables)
            if (!isSetUpMark(table))
                statements << dropTableStatement(database, table) + QLatin1Char(';');
        statements << dropTableStatement(database, kMarkTable) + QLatin1Char(';');
    }
    return statements;
}

bool isSetUpMark(const QString& table) { return table == kMarkTable; }

}  // namespace db
