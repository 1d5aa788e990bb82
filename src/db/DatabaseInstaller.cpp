#include "db/DatabaseInstaller.h"

#include "db/PasswordHash.h"

#include <QFile>
#include <QRegularExpression>
#include <sodium.h>

namespace db {

namespace {
QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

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

QStringList splitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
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
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_\\%.]{1,64}$)"));
    return plain.match(name).hasMatch();
}

bool databaseExists(Connection* admin, const QString& name)
{
    ResultSet r = admin->query(
        QStringLiteral("select SCHEMA_NAME from information_schema.SCHEMATA where SCHEMA_NAME=?"), {name});
    return r.rowCount() > 0;
}

bool createDatabase(Connection* admin, const QString& name, QString* error)
{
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
    return runAll(connection, splitSqlScript(schema), error) && runAll(connection, splitSqlScript(seed), error);
}

QStringList readRegionList(const QString& path)
{
    QStringList names;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')) && !names.contains(name))
            names << name;
    }
    return names;
}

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

bool grantApplicationAccount(Connection* admin, const QString& databasePattern, const QString& user,
                             const QString& password, QString* error, const QStringList& hosts)
{
    static const QRegularExpression safePassword(QStringLiteral("^[A-Za-z0-9]{8,64}$"));
    static const QRegularExpression safeHost(QStringLiteral("^[A-Za-z0-9_.%:-]{1,60}$"));
    bool plain = isPlainName(databasePattern) && isPlainName(user) && safePassword.match(password).hasMatch() &&
                 !hosts.isEmpty();
    for (const QString& host : hosts)
        plain = plain && safeHost.match(host).hasMatch();
    if (!plain) {
        if (error)
            *error = QStringLiteral("account, host, database or password not plain");
        return false;
    }
    QStringList statements;
    for (const QString& host : hosts) {
        const QString account = QStringLiteral("'%1'@'%2'").arg(user, host);
        statements << QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY '%2'").arg(account, password)
                   << QStringLiteral("ALTER USER %1 IDENTIFIED BY '%2'").arg(account, password)
                   << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO %2")
                          .arg(databasePattern, account);
    }
    return runAll(admin, statements, error);
}

std::optional<bool> accountExists(Connection* admin, const QString& user)
{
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
}  // namespace

QStringList removeInstallation(Connection* admin, const NewInstallation& made)
{
    QStringList left;
    for (const QString& host : made.hosts) {
        const QString account = QStringLiteral("'%1'@'%2'").arg(made.account, host);
        if (!removeOnce(admin, QStringLiteral("DROP USER IF EXISTS %1").arg(account)))
            left << QStringLiteral("DROP USER %1;").arg(account);
    }
    if (!made.databaseWasThere) {
        if (!removeOnce(admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(made.database)))
            left << QStringLiteral("DROP DATABASE `%1`;").arg(made.database);
        return left;
    }
    // The database held no tables before the run: every table in it is the run's.
    ResultSet tables =
        runQuery(admin, QStringLiteral("select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA=?"),
                 {made.database});
    if (!tables.isValid()) {
        left << QStringLiteral("DROP TABLE `%1`.<each of its tables>;").arg(made.database);
        return left;
    }
    for (tables.seekRow(0); !tables.atEnd(); tables.nextRow()) {
        const QString drop =
            QStringLiteral("DROP TABLE IF EXISTS `%1`.`%2`")
                .arg(made.database, tables.readText(0).replace(QLatin1Char('`'), QStringLiteral("``")));
        if (!removeOnce(admin, drop))
            left << drop + QLatin1Char(';');
    }
    return left;
}

bool upgradeSchema(Connection* connection, QString* error)
{
    return runAll(connection, {QStringLiteral("CREATE INDEX IF NOT EXISTS zvk_dddw_user2 ON zvk_dddw (user2)")},
                  error);
}

bool addSuperUser(Connection* connection, const QString& userName, const QString& password, QString* error)
{
    const QString hash = passwords::hashPassword(password);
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

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr uint32_t n = sizeof(alphabet) - 1;
    if (sodium_init() < 0)
        return {};
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(n)]);
    return out;
}

}  // namespace db
