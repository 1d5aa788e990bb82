/*
 * Lays down a database for the application: it creates the database, runs the schema and seed
 * scripts split into statements, inserts region names read from a text file, and makes or
 * re-passwords an application account with row rights on that one database. Database names, hosts
 * and passwords are checked against plain-character patterns before they are spliced into
 * statements; other values go in as bound values. With a NewInstallation, grantApplicationAccount
 * records what it is about to change and what it has changed, and calls the note callback around
 * each step. Failures come back as false or nullopt, with the reason in an error out-parameter.
 */
#include "db/DatabaseInstaller.h"

#include "db/PasswordHash.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {
// Gives an empty string both when the resource cannot be opened and when it is empty, and
// installSchema treats either as missing.
QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Stops at the first failing statement and leaves the earlier ones applied. The error holds the
// server's message and at most the first 120 characters of the statement.
bool runAll(Connection* c, const QStringList& statements, QString* error)
{
    for (const QString& s : statements) {
        SqlStatus st = c->exec(s);
        if (!st.ok) {
            if (error)
                *error = st.error.message + QStringLiteral(" in: ") + s.left(120);
            return false;
        }
    }
    return true;
}
}  // namespace

// A statement ends at a line whose trimmed text ends with ';', and that semicolon is dropped.
// Example: "create table a (\n x int\n);\n-- c\nselect 1" gives "create table a (\n x int\n)" and
// "select 1". A ';' in the middle of a line does not split, and neither does a ';' followed by a
// trailing "--" comment.
QStringList splitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Whole-line "--" comments are dropped, and so are blank lines before a statement starts.
        // Blank lines inside a statement are kept.
        if (trimmed.startsWith(QLatin1String("--")) || (trimmed.isEmpty() && current.isEmpty()))
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    // Text after the last ';' becomes a final statement instead of being dropped.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// Each pattern must match the whole text: "$" alone would also match
// before a final line break.
bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{1,64}")));
    return plain.match(name).hasMatch();
}

bool isPlainHost(const QString& host)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.%:-]{1,60}")));
    return plain.match(host).hasMatch();
}

bool databaseExists(Connection* admin, const QString& name)
{
    // The name is bound, so it needs no plain-name check here.
    ResultSet r = admin->query(
        QStringLiteral("select SCHEMA_NAME from information_schema.SCHEMATA where SCHEMA_NAME=?"), {name});
    return r.rowCount() > 0;
}

bool createDatabase(Connection* admin, const QString& name, QString* error)
{
    // The name goes inside backquotes in CREATE DATABASE, which takes no bound values, so it is
    // checked first.
    if (!isPlainName(name)) {
        if (error)
            *error = QStringLiteral("not a plain database name");
        return false;
    }
    return runAll(admin,
                  {QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET gbk COLLATE gbk_chinese_ci").arg(name)},
                  error);
}

bool installSchema(Connection* connection, QString* error)
{
    const QString schema = readResource(QStringLiteral(":/db/schema.sql"));
    const QString seed = readResource(QStringLiteral(":/db/seed.sql"));
    if (schema.isEmpty() || seed.isEmpty()) {
        if (error)
            *error = QStringLiteral("schema resources missing");
        return false;
    }
    // The seed runs only when every schema statement succeeded. A failure partway leaves the
    // tables made so far in place.
    return runAll(connection, splitSqlScript(schema), error) && runAll(connection, splitSqlScript(seed), error);
}

std::optional<QStringList> readRegionList(const QString& path, QString* why)
{
    const QFileInfo info(path);
    // Every failure writes to why without a null check, so why must point to a string.
    if (!info.exists()) {
        *why = QStringLiteral("it is not there");
        return std::nullopt;
    }
    if (info.isDir()) {
        *why = QStringLiteral("it is a folder");
        return std::nullopt;
    }
    // Opened without waiting, and read only once it shows to be a plain
    // file: a named pipe nobody writes into would hold the run for good, and
    // a device such as /dev/zero never ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat status {};
    // The check is done on the opened descriptor rather than the path, so the kind of file checked
    // is the one that is read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        *why = QStringLiteral("it is not a plain file (a named pipe or a device, say), as a file of names is");
        return std::nullopt;
    }
    QFile f;
    // With AutoCloseHandle the QFile takes over fd. If the open fails, fd still has to be closed
    // here, which is why the close below runs only when f is not open.
    const QByteArray bytes =
        f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? f.readAll() : QByteArray();
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        *why = QStringLiteral("it cannot be read (%1)").arg(f.errorString());
        if (!f.isOpen())
            ::close(fd);
        return std::nullopt;
    }
    QStringList names;
    // Names are trimmed, and blank and '#' lines are skipped. A repeated name keeps only its first
    // place, so "North\n# x\n North \n\nSouth" gives North and South.
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')) && !names.contains(name))
            names << name;
    }
    return names;
}

// Inserts one row per name, in order, and stops at the first failure with the earlier rows left
// inserted. A NotGbk failure reports the user-facing message.
bool addRegions(Connection* connection, const QStringList& names, QString* error)
{
    for (const QString& name : names) {
        SqlStatus st = connection->exec(QStringLiteral("insert into zvk_qyb (qymc) values (?)"), {name});
        if (!st.ok) {
            if (error)
                *error = st.error.kind == ErrorKind::NotGbk ? st.error.userMessage() : st.error.message;
            return false;
        }
    }
    return true;
}

// Puts a backslash before each backslash, _ and %. For example, my_db%1 becomes my\_db\%1.
QString grantPatternFor(const QString& name)
{
    QString pattern;
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('%'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

// Only adds quotes and escapes nothing. grantApplicationAccount checks user and host with
// isPlainName and isPlainHost before calling it.
QString accountName(const QString& user, const QString& host) { return QStringLiteral("'%1'@'%2'").arg(user, host); }

QString dropTableStatement(const QString& database, const QString& table)
{
    // Each backquote in the table name is doubled so the name stays inside its quotes: a`b becomes
    // `a``b`. The database name is inserted unchanged.
    return QStringLiteral("DROP TABLE IF EXISTS `%1`.`%2`")
        .arg(database, QString(table).replace(QLatin1Char('`'), QStringLiteral("``")));
}

namespace {

// A statement that sets an account's password failed: the server's reason,
// never the statement, which holds the password (nor the password itself,
// should the server quote part of the statement).
QString accountError(const QString& what, const QString& account, const DbError& error, const QString& password)
{
    QString reason = error.message;
    // By the time this runs, the password has passed the 8-to-64 pattern, so it is never empty.
    reason.replace(password, QStringLiteral("<password>"));
    return QStringLiteral("cannot %1 the account %2: %3").arg(what, account, reason);
}

}  // namespace

bool grantApplicationAccount(Connection* admin, const QString& database, const QString& user, const QString& password,
                             QString* error, const QStringList& hosts, NewInstallation* made, const NoteMade& note)
{
    // Returns true when no callback is set. When the callback returns false, its reason is copied
    // into error and the caller returns at once.
    const auto noted = [&](const char* step) {
        QString why;
        if (!note || note(step, &why))
            return true;
        if (error)
            *error = why;
        return false;
    };
    // The password is spliced inside single quotes, so only letters and digits are accepted.
    static const QRegularExpression safePassword(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{8,64}")));
    // Every value and host is checked before any host is touched, so a bad host late in the list
    // changes nothing.
    bool plain = isPlainName(database) && isPlainName(user) && safePassword.match(password).hasMatch() &&
                 !hosts.isEmpty();
    for (const QString& host : hosts)
        plain = plain && isPlainHost(host);
    if (!plain) {
        if (error)
            *error = QStringLiteral("account, host, database or password not plain");
        return false;
    }
    // Each host is handled fully (record, change, grant) before the next one. A failure returns
    // with the earlier hosts already changed, as recorded in made.
    for (const QString& host : hosts) {
        const QString account = accountName(user, host);
        ResultSet there = admin->query(
            QStringLiteral("select count(*) as n from mysql.user where User=? and Host=?"), {user, host});
        if (!there.isValid()) {
            if (error)
                *error = QStringLiteral("cannot read the server's accounts: ") + admin->lastError().message;
            return false;
        }
        const bool existed = there.readInt(QStringLiteral("n")) > 0;
        // How the account logs in now and which of the rights it holds
        // there, so that a run that fails can give back exactly that.
        bool addsRights = false;
        // Without made, nothing is read or recorded, and an existing account just gets its new
        // password.
        if (existed && made) {
            const auto unreadable = [&](const QString& why) {
                if (error)
                    *error = QStringLiteral("cannot read how the account %1 logs in now (to keep it should the run "
                                            "fail): %2")
                                 .arg(account, why);
                return false;
            };
            QString why;
            const std::optional<QList<LoginWay>> before = readLoginWays(admin, user, host, &why);
            if (!before)
                return unreadable(why);
            const QString restore = loginWaysStatement(admin, account, *before, &why);
            if (restore.isEmpty())
                return unreadable(why);
            // Reads the rights held on the same escaped pattern that the GRANT below uses.
            // rowRightsLacking then gives the ones the grant will add.
            const std::optional<QStringList> held = rowRightsHeld(admin, user, host, grantPatternFor(database));
            if (!held)
                return unreadable(admin->lastError().message);
            // Noted before the change: a change whose answer is lost may
            // well have been made.
            made->passwordsChanged.push_back({account, user, host, *before, restore});
            const QStringList added = rowRightsLacking(*held);
            addsRights = !added.isEmpty();
            if (addsRights) {
                made->rightsAdded.push_back({account, user, host, grantPatternFor(database), added});
                if (!noted("rights-to-grant"))
                    return false;
            }
        }
        // A new account goes into hostsBeingMade, and note is told, before CREATE USER. A run cut
        // off during that statement then leaves the host marked as uncertain.
        if (made && !existed) {
            made->hostsBeingMade << host;
            if (!noted("account-to-make"))
                return false;
        }
        const QString verb = existed ? QStringLiteral("ALTER USER") : QStringLiteral("CREATE USER");
        // The pattern check above keeps quotes out of both the account and the password.
        SqlStatus st = admin->exec(QStringLiteral("%1 %2 IDENTIFIED BY '%3'").arg(verb, account, password));
        if (!st.ok) {
            if (error)
                *error = accountError(existed ? QStringLiteral("give a password to") : QStringLiteral("create"),
                                      account, st.error, password);
            return false;
        }
        // Only after the server confirms is the host moved from hostsBeingMade to hosts.
        if (made && !existed) {
            made->hostsBeingMade.removeAll(host);
            made->hosts << host;
            if (!noted("account-made"))
                return false;
        }
        // On the database name alone: in a grant _ and % match any
        // character, so the plain name would reach other databases too.
        if (!runAll(admin,
                    {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO %2")
                         .arg(grantPatternFor(database), account)},
                    error))
            return false;
        if (addsRights) {
            // back() is the entry pushed for this host, because addsRights is set only where that
            // push happened.
            made->rightsAdded.back().granted = true;
            if (!noted("rights-granted"))
                return false;
        }
    }
    return true;
}

std::optional<bool> accountExists(Connection* admin, const QString& user)
{
    // Counts the user across every host. A failed query gives nullopt, so "unknown" stays distinct
    // from "no".
    ResultSet r = admin->query(QStringLiteral("select count(*) as n from mysql.user where User=?"), {user});
    if (!r.isValid())
        return std::nullopt;
    return r.readInt(QStringLiteral("n")) > 0;
}

bool databaseHasTables(Connection* admin, const QString& name)
{
    ResultSet r = admin->query(
        QStringLiteral("select count(*) as n from information_schema.TABLES where TABLE_SCHEMA=?"), {name});
    return r.readInt(QStringLiteral("n")) > 0;
}

bool upgradeSchema(Connection* connection, QString* error)
{
    // IF NOT EXISTS makes a repeated run do nothing. Further steps would join this list in order.
    return runAll(connection, {QStringLiteral("CREATE INDEX IF NOT EXISTS zvk_dddw_user2 ON zvk_dddw (user2)")},
                  error);
}

bool addSuperUser(Connection* connection, const QString& userName, const QString& password, QString* error)
{
    const QString hash = passwords::hashPassword(password);
    // An empty hash counts as failure, and nothing is inserted.
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("password hashing failed");
        return false;
    }
    SqlStatus st = connection->exec(
        QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, sfsh, sqrq) values (?, ?, '3', ?, 'Y', now())"),
        {userName, hash, QStringLiteral("管理员")});
    if (!st.ok && error)
        *error = st.error.message;
    return st.ok;
}

std::optional<bool> superUserHolds(Connection* admin, const QString& database, const QString& userName,
                                   const QString& password, QString* error)
{
    // error must point to a string, since it is written without a check.
    if (!isPlainName(database)) {
        *error = QStringLiteral("not a plain database name");
        return std::nullopt;
    }
    ResultSet r = runQuery(admin, QStringLiteral("select mm from `%1`.zvk_yhb where yhm=? and yhlx='3'").arg(database),
                           {userName});
    if (!r.isValid()) {
        *error = QStringLiteral("cannot read the super users of the database %1: %2").arg(database, r.error().message);
        return std::nullopt;
    }
    // Exactly one matching row is required. With none, or two of the same name, the result is
    // false whatever the hashes say.
    return r.rowCount() == 1 &&
           passwords::verifyPassword(r.readText(QStringLiteral("mm")), password) == passwords::Check::Match;
}

QString randomPassword(int length)
{
    // I, O, l, 0 and 1 are left out: 24 capitals, 25 small letters and 8 digits, 57 in all.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // sizeof counts the closing NUL, hence the -1, which gives n = 57.
    constexpr uint32_t n = sizeof(alphabet) - 1;
    // If libsodium cannot start, the result is an empty string, so callers must treat empty as no
    // password.
    if (sodium_init() < 0)
        return {};
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(n)]);
    return out;
}

}  // namespace db
