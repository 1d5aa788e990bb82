#pragma once
#include <QSet>
#include <QString>
#include <optional>

// The lines of SHOW GRANTS, as MariaDB and MySQL write them, read for what
// they give: the set-up checks an administrator's rights with them, and
// what else an application account holds before it takes one away.
namespace db {

// One line that gives rights on the server as a whole or on a database
// (pattern).
struct GrantLine {
    enum class Level { Server, Database } level = Level::Server;
    QString databasePattern;  // unquoted, as granted on: \ _ % as in a LIKE pattern
    QSet<QString> rights;     // upper case; "ALL PRIVILEGES" and "GRANT OPTION" as such
};

// Nothing for any other line: a role granted, a default role, or rights on
// a table, its columns, a routine, or PROXY.
std::optional<GrantLine> parseGrantLine(const QString& line);

// A database name in a grant is a LIKE pattern: % and _ match, \ makes the
// next character plain.
bool patternCovers(const QString& pattern, const QString& database);

// The one database a pattern names; nothing when it may match others (an
// unescaped % or _).
std::optional<QString> databaseNamedBy(const QString& pattern);

}  // namespace db
