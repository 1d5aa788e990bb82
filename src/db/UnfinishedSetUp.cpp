/*
 * Records, in the comment of a table of its own inside the database, what a set-up run has made,
 * and reads that record back to learn what a cut-off run left. markSetUpUnfinished creates the
 * mark with the text markComment builds, noteInSetUpMark rewrites that text as the run goes on,
 * and markSetUpFinished drops the mark. readUnfinishedSetUp parses the comment strictly and checks
 * each named account and right against the server as it is now. It sorts them into what a removal
 * takes away, what stays, and what is only reported. unfinishedSetUpRemoval turns that result into
 * statements that drop the mark last.
 */
#include "db/UnfinishedSetUp.h"

#include "db/AccountRights.h"
#include "db/AccountUse.h"
#include "db/DatabaseInstaller.h"
#include "db/SetUpRemoval.h"

#include <QRegularExpression>

namespace db {

namespace {

// The mark is found only by this exact name, both in readUnfinishedSetUp and in readSetUpState, so
// a mark written under another name would not be seen.
const QString kMarkTable = QStringLiteral("tarvix_setup_unfinished");
// The comment opens with one of these two; readUnfinishedSetUp sets databaseMade only when its
// first capture equals kDatabaseMade.
const QString kDatabaseMade = QStringLiteral("database made");
const QString kTablesLaidDown = QStringLiteral("tables laid down");

// Whether the account 'user'@'host' is there; nothing (with error) when the
// server does not tell.
std::optional<bool> accountThere(Connection* admin, const QString& user, const QString& host, QString* error)
{
    // An aggregate count with no GROUP BY always yields one row, so an absent account reads as n =
    // 0, not as an empty answer.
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
    // rowRightsHeld reports failure only as nothing, so the reason is taken from the connection's
    // last error.
    std::optional<QStringList> held = rowRightsHeld(admin, user, host, grantPatternFor(database));
    if (!held)
        *error = QStringLiteral("cannot read the rights of the account %1: %2")
                     .arg(accountName(user, host), admin->lastError().message);
    return held;
}

// user@host as the mark writes it, split; nothing unless both are plain.
std::optional<std::pair<QString, QString>> accountIn(const QString& written)
{
    // Splits at the first '@': "app@localhost" gives ("app", "localhost") if both parts pass the
    // plain-name checks; with no '@', at is -1 and the entry is refused.
    const qsizetype at = written.indexOf(QLatin1Char('@'));
    const QString user = written.left(at), host = written.mid(at + 1);
    if (at < 0 || !isPlainName(user) || !isPlainHost(host))
        return std::nullopt;
    return std::pair{user, host};
}

// What made names, as the mark's comment says it.
QString markComment(const NewInstallation& made)
{
    // One list for each optional clause of the comment; accounts are joined by a space and rights
    // entries by ", ", the separators readUnfinishedSetUp splits on.
    QStringList toMake, madeHere, toGrant, granted;
    for (const QString& host : made.hostsBeingMade)
        toMake << made.account + QLatin1Char('@') + host;
    for (const QString& host : made.hosts)
        madeHere << made.account + QLatin1Char('@') + host;
    // An entry goes to "rights added" once granted, otherwise to "rights to add"; SELECT and
    // INSERT for app@localhost give "SELECT,INSERT to app@localhost", the shape namedRightsHeld
    // reads back.
    for (const NewInstallation::AddedRights& added : made.rightsAdded)
        (added.granted ? granted : toGrant)
            << QStringLiteral("%1 to %2@%3").arg(added.rights.join(QLatin1Char(',')), added.user, added.host);
    // The clauses are appended in the order of the optional groups in readUnfinishedSetUp's
    // pattern; any other order would make that anchored match fail, and then no account or right
    // would be read.
    QString comment = QStringLiteral("Tarvix set-up not finished: ") +
                      (made.databaseMade ? kDatabaseMade : kTablesLaidDown);
    if (!toMake.isEmpty())
        comment += QStringLiteral("; accounts to make: ") + toMake.join(QLatin1Char(' '));
    if (!madeHere.isEmpty())
        comment += QStringLiteral("; accounts made: ") + madeHere.join(QLatin1Char(' '));
    if (!toGrant.isEmpty())
        comment += QStringLiteral("; rights to add: ") + toGrant.join(QStringLiteral(", "));
    if (!granted.isEmpty())
        comment += QStringLiteral("; rights added: ") + granted.join(QStringLiteral(", "));
    return comment;
}

// Runs statement (which ends in the mark's comment) with made's comment.
bool writeMark(Connection* admin, const NewInstallation& made, const QString& statement, QString* error)
{
    // The comment enters the statement as a literal quoted by the server; when quoting fails
    // nothing runs, and with no connection the error says so.
    const std::optional<QString> quoted = quotedByServer(admin, markComment(made));
    if (!quoted) {
        *error = admin ? admin->lastError().message : QStringLiteral("not connected");
        return false;
    }
    // statement takes the database as %1, the mark's table as %2 and the quoted comment as %3.
    const SqlStatus st = runSql(admin, statement.arg(made.database, kMarkTable, *quoted));
    if (!st.ok)
        *error = QStringLiteral("cannot mark the database %1 as being set up: %2").arg(made.database, st.error.message);
    return st.ok;
}

// The rights named in an entry of the mark ("SELECT,INSERT to user@host")
// that the account holds on database now; nothing named when the entry is
// not one the run writes.
struct NamedRights {
    std::optional<std::pair<QString, QString>> account;
    QStringList held;
};
std::optional<NamedRights> namedRightsHeld(Connection* admin, const QString& entry, const QString& database,
                                           QString* error)
{
    // Static, so it is compiled once; being anchored, it takes an entry only when the whole entry
    // is comma-joined upper-case rights, " to ", and one account with no spaces.
    static const QRegularExpression granted(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Z]+(?:,[A-Z]+)*) to (\\S+)")));
    const QRegularExpressionMatch g = granted.match(entry);
    // An entry that does not match, or whose account is not plain, comes back with no account; the
    // caller skips it instead of failing.
    NamedRights named{g.hasMatch() ? accountIn(g.captured(2)) : std::nullopt, {}};
    if (!named.account)
        return named;
    const std::optional<QStringList> held = rightsOn(admin, named.account->first, named.account->second, database, error);
    // Only a failed read of the server's rights fails the whole read.
    if (!held)
        return std::nullopt;
    // Only those the server still holds, in the order they are granted in.
    named.held = rowRightsAmong(g.captured(1).split(QLatin1Char(',')));
    // held stays empty when the account holds none of the named rights, and the caller then skips
    // the entry.
    named.held.removeIf([&held](const QString& right) { return !held->contains(right); });
    return named;
}

}  // namespace

bool markSetUpUnfinished(Connection* admin, const NewInstallation& made, QString* error)
{
    // This is a plain CREATE TABLE, so on a database that already holds the mark it fails instead
    // of replacing the record there.
    return writeMark(admin, made, QStringLiteral("CREATE TABLE `%1`.`%2` (unfinished INT NOT NULL PRIMARY KEY) COMMENT=%3"),
                     error);
}

bool noteInSetUpMark(Connection* admin, const NewInstallation& made, QString* error)
{
    // Only the comment changes, so the mark must already exist: this call follows
    // markSetUpUnfinished.
    return writeMark(admin, made, QStringLiteral("ALTER TABLE `%1`.`%2` COMMENT=%3"), error);
}

bool markSetUpFinished(Connection* admin, const QString& database, QString* error)
{
    // Dropping the mark is the whole of finishing; readUnfinishedSetUp then reports nothing for
    // this database.
    const SqlStatus st = runSql(admin, QStringLiteral("DROP TABLE `%1`.`%2`").arg(database, kMarkTable));
    if (!st.ok)
        *error = QStringLiteral("cannot mark the database %1 as set up: %2").arg(database, st.error.message);
    return st.ok;
}

bool readUnfinishedSetUp(Connection* admin, const QString& database, std::optional<UnfinishedSetUp>* found,
                         QString* error)
{
    // Cleared first, so an unmarked database or a failed read leaves found empty.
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
    // Every table name is collected, the mark's included, because a removal that keeps the
    // database drops each of them.
    for (tables.seekRow(0); !tables.atEnd(); tables.nextRow()) {
        left.tables << tables.readText(QStringLiteral("TABLE_NAME"));
        if (left.tables.last() == kMarkTable) {
            marked = true;
            comment = tables.readText(QStringLiteral("TABLE_COMMENT"));
        }
    }
    // Without the mark the run is taken as finished: true, with found still empty.
    if (!marked)
        return true;
    // Read strictly: an account is named only as the run wrote it.
    static const QRegularExpression what(QRegularExpression::anchoredPattern(
        QStringLiteral("Tarvix set-up not finished: (database made|tables laid down)"
                       "(?:; accounts to make: ([^;]*))?(?:; accounts made: ([^;]*))?"
                       "(?:; rights to add: ([^;]*))?(?:; rights added: ([^;]*))?")));
    // Groups: 1 is the opening, 2 accounts to make, 3 accounts made, 4 rights to add, 5 rights
    // added; a comment that does not match leaves databaseMade false and every list empty, so only
    // the tables are removed.
    const QRegularExpressionMatch m = what.match(comment);
    left.databaseMade = m.hasMatch() && m.captured(1) == kDatabaseMade;
    const QString pattern = grantPatternFor(database);
    // Each account named in a list that is there now, with what else it
    // holds; false when the server does not tell.
    const auto eachThere = [&](const QString& list, const auto& take) {
        // Entries that are not plain, and accounts no longer there, are skipped; a failed read or
        // a take that returns false stops the whole read with error set.
        for (const QString& written : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const std::optional<std::pair<QString, QString>> account = accountIn(written);
            if (!account)
                continue;
            const std::optional<bool> there = accountThere(admin, account->first, account->second, error);
            if (!there)
                return false;
            if (!*there)
                continue;
            const std::optional<QStringList> uses = otherUses(admin, account->first, account->second, database, error);
            if (!uses || !take(account->first, account->second, *uses))
                return false;
        }
        return true;
    };
    // Made by the run: dropped, unless another installation may use it by
    // now; then only its rights on this database go.
    const bool madeRead = eachThere(m.captured(3), [&](const QString& user, const QString& host, const QStringList& uses) {
        // An account nothing else uses goes to accounts and is dropped; one in use is kept, and
        // only its present rights on this database are listed, marked as granted, to be taken
        // back.
        if (uses.isEmpty()) {
            left.accounts.append({user, host});
            return true;
        }
        left.kept << keptAccount(user, host, uses);
        const std::optional<QStringList> held = rightsOn(admin, user, host, database, error);
        if (held && !held->isEmpty())
            left.rightsAdded.push_back({accountName(user, host), user, host, pattern, *held, true});
        // False when its rights cannot be read, which stops the whole read.
        return held.has_value();
    });
    // About to be made: the run may have made it, or another set-up since.
    const bool toMakeRead =
        madeRead && eachThere(m.captured(2), [&](const QString& user, const QString& host, const QStringList& uses) {
            if (uses.isEmpty())
                left.possiblyLeft << QStringLiteral("the account %1, which that run was about to make when it was cut "
                                                    "off (once nothing uses it, DROP USER %1 removes it)")
                                         .arg(accountName(user, host));
            return true;
        });
    if (!toMakeRead)
        return false;
    // First the "rights added" entries (group 5) go into rightsAdded to be taken back; then
    // "rights to add" entries (group 4) are only reported in possiblyLeft with their revoke
    // statement.
    for (const bool granted : {true, false}) {
        for (const QString& entry : m.captured(granted ? 5 : 4).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            const std::optional<NamedRights> named = namedRightsHeld(admin, entry, database, error);
            if (!named)
                return false;
            // If "SELECT,INSERT to app@localhost" is read and app holds only SELECT now, held is
            // {SELECT}; if it holds neither, the entry is skipped.
            if (!named->account || named->held.isEmpty())
                continue;
            const auto& [user, host] = *named->account;
            const NewInstallation::AddedRights added{accountName(user, host), user, host, pattern, named->held, granted};
            if (granted)
                left.rightsAdded.push_back(added);
            else
                left.possiblyLeft << QStringLiteral("the rights %1 on %2 of the account %3, which that run was about "
                                                    "to grant when it was cut off (once nothing uses them, %4 takes "
                                                    "them back)")
                                         .arg(added.rights.join(QStringLiteral(", ")), database, added.account,
                                              revokeStatement(added));
        }
    }
    *found = left;
    // found is set only after every read succeeded, so a failure part-way leaves it empty.
    return true;
}

QStringList unfinishedSetUpRemoval(const QString& database, const UnfinishedSetUp& left)
{
    // The mark goes last: until then it names what is left, should the
    // administrator be cut off part-way.
    QStringList statements;
    // Only builds statement text, each ending in ';', for the administrator; it takes no
    // connection and runs nothing.
    for (const auto& [user, host] : left.accounts)
        statements << QStringLiteral("DROP USER %1;").arg(accountName(user, host));
    for (const NewInstallation::AddedRights& added : left.rightsAdded)
        statements << revokeStatement(added) + QLatin1Char(';');
    // Dropping a database the run made takes the mark and every table with it; in a database that
    // was already there, each other table is dropped, then the mark, and the database stays.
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

std::optional<SetUpState> readSetUpState(Connection* admin, const QString& database, QString* error)
{
    // d counts the schema (0 when absent), n counts its tables and m counts those named as the
    // mark; the outer aggregate yields one row even with no tables, so any other row count means
    // no usable answer.
    ResultSet r = runQuery(
        admin,
        QStringLiteral("select (select count(*) from information_schema.SCHEMATA where SCHEMA_NAME=?) as d, "
                       "count(*) as n, count(if(TABLE_NAME=?, 1, null)) as m from information_schema.TABLES "
                       "where TABLE_SCHEMA=?"),
        {database, kMarkTable, database});
    if (!r.isValid() || r.rowCount() != 1) {
        *error = QStringLiteral("cannot read the tables of the database %1: %2")
                     .arg(database, r.isValid() ? QStringLiteral("no answer") : r.error().message);
        return std::nullopt;
    }
    // A database that is not there reads d = 0, n = 0, m = 0, giving {false, 0, false}.
    return SetUpState{r.readInt(QStringLiteral("d")) > 0, static_cast<int>(r.readInt(QStringLiteral("n"))),
                      r.readInt(QStringLiteral("m")) > 0};
}

bool isSetUpMark(const QString& table) { return table == kMarkTable; }

QString setUpMarkTable() { return kMarkTable; }

}  // namespace db
