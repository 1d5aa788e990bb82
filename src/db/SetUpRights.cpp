#include "db/SetUpRights.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace db {

namespace {

// One line of SHOW GRANTS that gives rights on the server as a whole or on
// a database (pattern), or on mysql.user.
struct GrantLine {
    enum class Level { Server, Database, AccountsTable } level = Level::Server;
    QString databasePattern;
    QSet<QString> rights;  // upper case; "ALL PRIVILEGES" and "GRANT OPTION" as such
};

// `name` or name, with `` for a backquote inside quotes.
QString unquoteName(QString name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    return name;
}

std::optional<GrantLine> parseGrantLine(const QString& line)
{
    // Role grants ("GRANT `role` TO …") have no ON and give nothing by
    // themselves; the active role's own lines follow in MariaDB's answer.
    static const QRegularExpression grant(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\s*GRANT\s+(.+?)\s+ON\s+(\S+)\s+TO\s+(.*))")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression onDatabase(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((`(?:[^`]|``)+`|[^`.]+)\.\*)")));
    static const QRegularExpression onAccounts(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((`mysql`|mysql)\.(`user`|user))")),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression withGrantOption(QStringLiteral(R"(\bWITH\b.*\bGRANT\s+OPTION\b)"),
                                                    QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = grant.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    GrantLine g;
    const QString target = m.captured(2);
    if (target == QLatin1String("*.*")) {
        g.level = GrantLine::Level::Server;
    } else if (const QRegularExpressionMatch db = onDatabase.match(target); db.hasMatch()) {
        g.level = GrantLine::Level::Database;
        g.databasePattern = unquoteName(db.captured(1));
    } else if (onAccounts.match(target).hasMatch()) {
        g.level = GrantLine::Level::AccountsTable;
    } else {
        return std::nullopt;  // a table, a routine, PROXY
    }
    for (const QString& right : m.captured(1).split(QLatin1Char(','))) {
        QString name = right.simplified().toUpper();
        if (name == QLatin1String("ALL"))
            name = QStringLiteral("ALL PRIVILEGES");
        g.rights.insert(name);
    }
    if (withGrantOption.match(m.captured(3)).hasMatch())
        g.rights.insert(QStringLiteral("GRANT OPTION"));
    return g;
}

// A database name in a grant is a LIKE pattern: % and _ match, \ makes the
// next character plain.
bool patternCovers(const QString& pattern, const QString& database)
{
    QString expression;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            expression += QRegularExpression::escape(QString(pattern.at(++i)));
        else if (c == QLatin1Char('%'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(database).hasMatch();
}

bool holds(const GrantLine& g, const QString& right)
{
    if (g.rights.contains(right))
        return true;
    return right != QLatin1String("GRANT OPTION") && g.rights.contains(QStringLiteral("ALL PRIVILEGES"));
}

}  // namespace

QStringList setUpRights()
{
    return {QStringLiteral("CREATE"), QStringLiteral("DROP"),   QStringLiteral("SELECT"),
            QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
            QStringLiteral("CREATE USER"), QStringLiteral("GRANT OPTION")};
}

QStringList missingSetUpRights(const QStringList& grantLines, const QString& database)
{
    std::vector<GrantLine> grants;
    for (const QString& line : grantLines)
        if (std::optional<GrantLine> g = parseGrantLine(line))
            grants.push_back(*g);
    const auto heldOn = [&](const QString& right, const QString& onDatabase, bool databaseLevelCounts) {
        for (const GrantLine& g : grants) {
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
    for (const QString& right : setUpRights())
        if (!heldOn(right, database, right != QLatin1String("CREATE USER")))
            missing << right;
    if (!missing.contains(QStringLiteral("SELECT")) &&
        !heldOn(QStringLiteral("SELECT"), QStringLiteral("mysql"), true)) {
        const bool onAccountsTable = std::any_of(grants.begin(), grants.end(), [](const GrantLine& g) {
            return g.level == GrantLine::Level::AccountsTable && holds(g, QStringLiteral("SELECT"));
        });
        if (!onAccountsTable)
            missing << QStringLiteral("SELECT on mysql");
    }
    return missing;
}

bool grantsRoles(const QStringList& grantLines)
{
    static const QRegularExpression roleGrant(QStringLiteral(R"(^\s*GRANT\s+`[^`]+`(@`[^`]*`)?\s+TO\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
    return std::any_of(grantLines.begin(), grantLines.end(),
                       [](const QString& line) { return roleGrant.match(line).hasMatch(); });
}

std::optional<QStringList> ownGrants(Connection* admin)
{
    ResultSet r = runQuery(admin, QStringLiteral("SHOW GRANTS"));
    if (!r.isValid())
        return std::nullopt;
    QStringList lines;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        lines << r.readText(0);
    return lines;
}

}  // namespace db
