/*
 * Reads SHOW GRANTS lines with regular expressions and matches grant database patterns against
 * names. parseGrantLine splits a line into its rights, its target and the tail after TO. It keeps
 * only server-wide and database-wide targets and brings the rights into one spelling.
 * patternCovers turns a LIKE-style pattern into an anchored regular expression, and
 * databaseNamedBy unescapes a pattern that holds no wildcard.
 */
#include "db/GrantLines.h"

#include <QRegularExpression>

namespace db {

namespace {

// `name` or name, with `` for a backquote inside quotes.
QString unquoteName(QString name)
{
    // Requiring two characters keeps a lone backquote from being taken as both quotes; doubled
    // backquotes inside become one.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    return name;
}

}  // namespace

std::optional<GrantLine> parseGrantLine(const QString& line)
{
    // Role grants ("GRANT `role` TO …") have no ON and give nothing by
    // themselves; the active role's own lines follow in MariaDB's answer.
    static const QRegularExpression grant(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\s*GRANT\s+(.+?)\s+ON\s+(\S+)\s+TO\s+(.*))")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Takes a quoted name or one with no backquote or dot, followed by ".*". So "`db`.`t`" or
    // "db.t" fails here and the line yields nothing.
    static const QRegularExpression onDatabase(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((`(?:[^`]|``)+`|[^`.]+)\.\*)")));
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
    } else {
        return std::nullopt;  // a table, a routine, PROXY
    }
    // " select" becomes "SELECT". "ALL" is stored as "ALL PRIVILEGES" so callers look for one name
    // only. For example, "GRANT SELECT, INSERT ON `sc%`.* TO …" gives a database level, pattern
    // "sc%" and {SELECT, INSERT}.
    for (const QString& right : m.captured(1).split(QLatin1Char(','))) {
        QString name = right.simplified().toUpper();
        if (name == QLatin1String("ALL"))
            name = QStringLiteral("ALL PRIVILEGES");
        g.rights.insert(name);
    }
    // The grant option is searched for only in the tail after TO, where "WITH GRANT OPTION"
    // appears.
    if (withGrantOption.match(m.captured(3)).hasMatch())
        g.rights.insert(QStringLiteral("GRANT OPTION"));
    return g;
}

bool patternCovers(const QString& pattern, const QString& database)
{
    QString expression;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A trailing backslash with nothing after it falls to the last branch and is matched
        // literally.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            expression += QRegularExpression::escape(QString(pattern.at(++i)));
        else if (c == QLatin1Char('%'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchored and case-sensitive. For example, "sc\_db%" becomes "sc_db.*", which covers "sc_db2"
    // but not "scxdb".
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(database).hasMatch();
}

std::optional<QString> databaseNamedBy(const QString& pattern)
{
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // "sc\_db" names "sc_db", while "sc_db" names nothing, since its unescaped "_" matches any
        // character.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            name += pattern.at(++i);
        else if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            return std::nullopt;
        else
            name += c;
    }
    return name;
}

}  // namespace db
