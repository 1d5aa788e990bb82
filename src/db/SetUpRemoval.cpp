#include "db/SetUpRemoval.h"

#include "db/AccountRights.h"
#include "db/AccountUse.h"

#include <algorithm>

namespace db {

namespace {

// A statement that removes something and may run again; once more on a new
// connection when the old one was lost.
bool removeOnce(Connection* admin, const QString& statement)
{
    SqlStatus st = runSql(admin, statement);
    if (!st.ok && (st.error.kind == ErrorKind::ConnectionLost || st.error.kind == ErrorKind::NotConnected))
        st = runSql(admin, statement);
    return st.ok;
}

void takeBackRights(Connection* admin, const NewInstallation::AddedRights& added, const QString& database,
                    Removal* r)
{
    const QString revoke = revokeStatement(added);
    // Refused also when they are gone already, which is what it is for.
    removeOnce(admin, revoke);
    const std::optional<QStringList> held = rowRightsHeld(admin, added.user, added.host, added.pattern);
    const bool taken = held && std::none_of(added.rights.begin(), added.rights.end(),
                                            [&](const QString& right) { return held->contains(right); });
    if (taken)
        r->removed << QStringLiteral("the rights %1 on %2 granted to the account %3 taken back")
                          .arg(added.rights.join(QStringLiteral(", ")), database, added.account);
    else
        r->left << revoke + QLatin1Char(';');
}

// An account the run made: dropped while no other installation may use it;
// otherwise it keeps its password and all but its rights on database.
void takeAwayAccount(Connection* admin, const QString& user, const QString& host, const QString& database,
                     const RemovalStep& step, Removal* r)
{
    const QString account = accountName(user, host);
    const std::optional<QStringList> uses = otherUses(admin, user, host, database, nullptr);
    if (step)
        step("account-checked");
    if (uses && uses->isEmpty()) {
        if (removeOnce(admin, QStringLiteral("DROP USER IF EXISTS %1").arg(account)))
            r->removed << QStringLiteral("the account %1").arg(account);
        else
            r->left << QStringLiteral("DROP USER %1;").arg(account);
        return;
    }
    const std::optional<QStringList> held = rowRightsHeld(admin, user, host, grantPatternFor(database));
    if (!uses || !held) {
        // What it holds cannot be read now: it stays, and is named.
        r->left << QStringLiteral("DROP USER %1;").arg(account);
        return;
    }
    if (!held->isEmpty())
        takeBackRights(admin, {account, user, host, grantPatternFor(database), *held, true}, database, r);
    r->kept << keptAccount(user, host, *uses);
}

// The database the run made, or the tables it laid down in an empty one
// that was there; the mark last.
void removeDatabaseOrTables(Connection* admin, const QString& database, bool databaseMade, bool tablesLaidDown,
                            Removal* r)
{
    if (databaseMade) {
        if (removeOnce(admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database)))
            r->removed << QStringLiteral("the database %1").arg(database);
        else
            r->left << QStringLiteral("DROP DATABASE `%1`;").arg(database);
    }
    if (!tablesLaidDown)
        return;
    // The database held no tables before the run: every table in it is the run's.
    ResultSet tables =
        runQuery(admin, QStringLiteral("select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA=?"),
                 {database});
    if (!tables.isValid()) {
        r->left << QStringLiteral("DROP TABLE `%1`.<each of its tables>;").arg(database);
        return;
    }
    int dropped = 0;
    bool othersLeft = false;
    std::optional<QString> mark;
    for (tables.seekRow(0); !tables.atEnd(); tables.nextRow()) {
        const QString table = tables.readText(0);
        if (isSetUpMark(table)) {
            mark = table;
            continue;
        }
        const QString drop = dropTableStatement(database, table);
        if (removeOnce(admin, drop)) {
            ++dropped;
        } else {
            othersLeft = true;
            r->left << drop + QLatin1Char(';');
        }
    }
    // The mark only once every other table is gone (see isSetUpMark).
    if (mark) {
        const QString drop = dropTableStatement(database, *mark);
        if (!othersLeft && removeOnce(admin, drop))
            ++dropped;
        else
            r->left << drop + QLatin1Char(';');
    }
    if (dropped > 0)
        r->removed << QStringLiteral("the tables laid down in the database %1").arg(database);
}

}  // namespace

QString revokeStatement(const NewInstallation::AddedRights& added)
{
    return QStringLiteral("REVOKE %1 ON `%2`.* FROM %3")
        .arg(added.rights.join(QStringLiteral(", ")), added.pattern, added.account);
}

Removal removeInstallation(Connection* admin, const NewInstallation& made, const RemovalStep& step)
{
    Removal r;
    // Each is read again after: a statement the server takes may still
    // change nothing.
    for (const NewInstallation::ChangedAccount& changed : made.passwordsChanged) {
        removeOnce(admin, changed.restore);
        if (readLoginWays(admin, changed.user, changed.host, nullptr) == changed.before)
            r.removed << QStringLiteral("the earlier password of the account %1 given back").arg(changed.account);
        else
            r.notRestored << changed.account;
    }
    for (const NewInstallation::AddedRights& added : made.rightsAdded)
        takeBackRights(admin, added, made.database, &r);
    for (const QString& host : made.hosts)
        takeAwayAccount(admin, made.account, host, made.database, step, &r);
    removeDatabaseOrTables(admin, made.database, made.databaseMade, made.tablesLaidDown, &r);
    return r;
}

Removal removeUnfinishedSetUp(Connection* admin, const QString& database, const UnfinishedSetUp& left,
                              const RemovalStep& step)
{
    Removal r;
    for (const NewInstallation::AddedRights& added : left.rightsAdded)
        takeBackRights(admin, added, database, &r);
    for (const auto& [user, host] : left.accounts)
        takeAwayAccount(admin, user, host, database, step, &r);
    removeDatabaseOrTables(admin, database, left.databaseMade, !left.databaseMade, &r);
    return r;
}

}  // namespace db
