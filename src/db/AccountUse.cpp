/*
 * Decides whether an application account may belong to another installation, before a run drops
 * it, gives it a new password or makes one beside it at another host. otherUses reads the
 * account's SHOW GRANTS lines through parseGrantLine and sorts them into other databases, database
 * patterns and anything else. markedUnfinished then excuses the databases that hold the set-up
 * mark table. passwordChangeLocksOut and newAccountLocksOut build their reasons on otherUses: a
 * text when the run would lock someone out, an empty text when it would not, and nothing when the
 * server does not tell.
 */
#include "db/AccountUse.h"

#include "db/AccountRights.h"
#include "db/DatabaseInstaller.h"
#include "db/GrantLines.h"
#include "db/UnfinishedSetUp.h"

#include <algorithm>

namespace db {

namespace {

// The error code with which SHOW GRANTS fails for an account that is not there; otherUses then
// answers with an empty list instead of failing.
constexpr unsigned kNoSuchAccount = 1141;

// Of the databases named, those that hold the mark of a set-up that never
// finished; nothing when the server does not tell.
std::optional<QStringList> markedUnfinished(Connection* admin, const QStringList& databases)
{
    // With no database there is no query, since an IN list cannot be empty.
    if (databases.isEmpty())
        return QStringList();
    // The first bound value fills TABLE_NAME=?, one more follows for each database: two databases
    // give "in (?,?)" and three values.
    QVariantList values{setUpMarkTable()};
    for (const QString& database : databases)
        values << database;
    ResultSet marked = runQuery(admin,
                                QStringLiteral("select TABLE_SCHEMA as s from information_schema.TABLES where "
                                               "TABLE_NAME=? and TABLE_SCHEMA in (%1)")
                                    .arg(QStringList(databases.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                values);
    // The caller takes the reason from the connection's last error.
    if (!marked.isValid())
        return std::nullopt;
    QStringList names;
    for (marked.seekRow(0); !marked.atEnd(); marked.nextRow())
        names << marked.readText(QStringLiteral("s"));
    return names;
}

}  // namespace

std::optional<QStringList> otherUses(Connection* admin, const QString& user, const QString& host,
                                     const QString& database, QString* error)
{
    // Prefixes the account's name to the reason and returns nothing; error may be null, and then
    // only nothing is returned.
    const auto failed = [&](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = QStringLiteral("cannot read the rights of the account %1: %2").arg(accountName(user, host), why);
        return std::nullopt;
    };
    // Spliced: SHOW GRANTS takes no bound account.
    if (!isPlainName(user) || !isPlainHost(host))
        return failed(QStringLiteral("not a plain account name"));
    // Its lines hold the password hash: they are read here and never shown.
    ResultSet grants = runQuery(admin, QStringLiteral("SHOW GRANTS FOR %1").arg(accountName(user, host)));
    // Any other failure is reported with the server's message.
    if (!grants.isValid())
        return grants.error().code == kNoSuchAccount ? std::optional<QStringList>(QStringList())
                                                     : failed(grants.error().message);
    // A line on exactly this pattern is skipped, so the run's own rights never count as another
    // use.
    const QString own = grantPatternFor(database);
    QStringList databases, patterns;
    // Set by any line that cannot be parsed, or a server-level line granting more than USAGE; it
    // adds one summary entry at the end, however many lines set it.
    bool more = false;
    for (grants.seekRow(0); !grants.atEnd(); grants.nextRow()) {
        const std::optional<GrantLine> line = parseGrantLine(grants.readText(0));
        // An unreadable line counts as some other right, so the account is kept rather than given
        // up.
        if (!line) {
            more = true;
        } else if (line->level == GrantLine::Level::Server) {
            // Every account has this line, which gives nothing by itself.
            more = more || line->rights != QSet<QString>{QStringLiteral("USAGE")};
        } else if (line->databasePattern != own) {
            // Only a pattern that databaseNamedBy turns into one name goes to the mark check; any
            // other pattern is reported as it stands, and no mark excuses it.
            if (const std::optional<QString> named = databaseNamedBy(line->databasePattern))
                databases << *named;
            else
                patterns << line->databasePattern;
        }
    }
    // One query for all the named databases.
    const std::optional<QStringList> unfinished = markedUnfinished(admin, databases);
    if (!unfinished)
        return failed(admin->lastError().message);
    QStringList uses;
    // Marked databases drop out: grants on a and b, with b marked, give only "rights on a".
    for (const QString& other : std::as_const(databases))
        if (!unfinished->contains(other))
            uses << QStringLiteral("rights on %1").arg(other);
    for (const QString& pattern : std::as_const(patterns))
        uses << QStringLiteral("rights on the databases `%1`").arg(pattern);
    if (more)
        uses << QStringLiteral("rights on the server, on tables, columns or routines, a proxy or a role");
    return uses;
}

// The uses are joined with ", " into one sentence.
QString keptAccount(const QString& user, const QString& host, const QStringList& uses)
{
    return QStringLiteral("the account %1 (it holds %2: another installation may use it), with its password and "
                          "those rights")
        .arg(accountName(user, host), uses.join(QStringLiteral(", ")));
}

// Hosts are checked in order, and the first host that would lock someone out gives the reason.
// When otherUses fails, nothing is returned, with error already filled by it.
std::optional<QString> passwordChangeLocksOut(Connection* admin, const QString& user, const QStringList& hosts,
                                              const QString& database, const QString& password, QString* error)
{
    for (const QString& host : hosts) {
        const std::optional<QStringList> uses = otherUses(admin, user, host, database, error);
        if (!uses)
            return std::nullopt;
        // An account that is not there, or holds nothing else, passes. Only a sure true from
        // logsInWith passes an account that has other uses; false, or nothing from the server,
        // counts as another password.
        if (uses->isEmpty() || logsInWith(admin, user, host, password) == true)
            continue;
        return QStringLiteral("the account %1 is there and another installation may use it (it holds %2), whose "
                              "settings hold its password: this run would give it another and lock them out")
            .arg(accountName(user, host), uses->join(QStringLiteral(", ")));
    }
    return QString();
}

std::optional<QString> newAccountLocksOut(Connection* admin, const QString& user, const QStringList& hosts,
                                          QString* error)
{
    // Roles are rows of their own, without a host.
    ResultSet accounts =
        runQuery(admin, QStringLiteral("select Host as h from mysql.user where User=? and Host<>''"), {user});
    if (!accounts.isValid()) {
        if (error)
            *error = QStringLiteral("cannot read the server's accounts: ") + accounts.error().message;
        return std::nullopt;
    }
    QStringList there;
    for (accounts.seekRow(0); !accounts.atEnd(); accounts.nextRow())
        there << accounts.readText(QStringLiteral("h"));
    const auto made =
        std::find_if(hosts.begin(), hosts.end(), [&there](const QString& host) { return !there.contains(host); });
    // Every host already has its account, so nothing new is made.
    if (made == hosts.end())
        return QString();
    // Only accounts of this user at hosts outside hosts are checked.
    for (const QString& host : std::as_const(there)) {
        if (hosts.contains(host))
            continue;
        // Rights on any database count, the run's own too: that
        // installation's clients would lose them on this machine.
        const std::optional<QStringList> uses =
            isPlainHost(host) ? otherUses(admin, user, host, QString(), error)
                              : std::optional<QStringList>(QStringList{QStringLiteral("rights this tool cannot read")});
        if (!uses)
            return std::nullopt;
        if (uses->isEmpty())
            continue;
        // The first such account gives the reason, naming the first new host.
        return QStringLiteral("the account %1 is there and another installation may use it (it holds %2): this run "
                              "would make the account %3 beside it, to which the server then takes that "
                              "installation's clients on this machine, with another password, and lock them out")
            .arg(accountName(user, host), uses->join(QStringLiteral(", ")), accountName(user, *made));
    }
    return QString();
}

}  // namespace db
