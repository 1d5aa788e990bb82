/*
 * Reads an account's SHOW GRANTS lines to tell which set-up rights it lacks. ownGrants fetches the
 * lines, missingSetUpRights parses each with parseGrantLine and checks every right in setUpRights
 * against the lines whose level applies, and holds decides whether one line carries a right.
 * grantsRoles spots lines that grant a role.
 */
#include "db/SetUpRights.h"

#include "db/GrantLines.h"

#include <QRegularExpression>
#include <algorithm>

namespace db {

namespace {

bool holds(const GrantLine& g, const QString& right)
{
    // A right named on the line counts; otherwise ALL PRIVILEGES covers every right except GRANT
    // OPTION, which must be named itself.
    if (g.rights.contains(right))
        return true;
    return right != QLatin1String("GRANT OPTION") && g.rights.contains(QStringLiteral("ALL PRIVILEGES"));
}

}  // namespace

QStringList setUpRights()
{
    return {QStringLiteral("CREATE"), QStringLiteral("DROP"),   QStringLiteral("ALTER"),
            QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
            QStringLiteral("DELETE"), QStringLiteral("CREATE USER"), QStringLiteral("GRANT OPTION")};
}

QStringList missingSetUpRights(const QStringList& grantLines, const QString& database)
{
    std::vector<GrantLine> grants;
    // Lines parseGrantLine rejects are dropped and grant nothing.
    for (const QString& line : grantLines)
        if (std::optional<GrantLine> g = parseGrantLine(line))
            grants.push_back(*g);
    const auto heldOn = [&](const QString& right, const QString& onDatabase, bool databaseLevelCounts) {
        for (const GrantLine& g : grants) {
            // A server-level line always applies; a database-level line only when allowed and its
            // pattern covers onDatabase; any other level never applies.
            const bool applies =
                g.level == GrantLine::Level::Server ||
                (databaseLevelCounts && g.level == GrantLine::Level::Database &&
                 patternCovers(g.databasePattern, onDatabase));
            if (applies && holds(g, right))
                return true;
        }
        return false;
    };
    QStringList missing;
    // CREATE USER passes false, so only server-level lines can supply it.
    for (const QString& right : setUpRights())
        if (!heldOn(right, database, right != QLatin1String("CREATE USER")))
            missing << right;
    // Not on mysql.user alone: what an account holds (SHOW GRANTS FOR) is
    // read on the database as a whole.
    if (!missing.contains(QStringLiteral("SELECT")) &&
        !heldOn(QStringLiteral("SELECT"), QStringLiteral("mysql"), true))
        missing << QStringLiteral("SELECT on mysql");
    return missing;
}

bool grantsRoles(const QStringList& grantLines)
{
    // Matches lines that begin with a backquoted name, optionally followed by @`host`, then TO.
    static const QRegularExpression roleGrant(QStringLiteral(R"(^\s*GRANT\s+`[^`]+`(@`[^`]*`)?\s+TO\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
    return std::any_of(grantLines.begin(), grantLines.end(),
                       [](const QString& line) { return roleGrant.match(line).hasMatch(); });
}

std::optional<QStringList> ownGrants(Connection* admin)
{
    ResultSet r = runQuery(admin, QStringLiteral("SHOW GRANTS"));
    // No answer gives nullopt, unlike an account with no lines, which gives an empty list.
    if (!r.isValid())
        return std::nullopt;
    QStringList lines;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        lines << r.readText(0);
    return lines;
}

}  // namespace db
