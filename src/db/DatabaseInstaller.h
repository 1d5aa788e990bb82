#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/AccountRights.h"
#include "db/Database.h"

// Lays down a new database: the tables, the rows every installation starts
// with, the region names, and an application account that may only read and
// write rows. Used by the local set-up tool and by the tests.
namespace db {

// The statements of a script, split at the ";" that ends a line.
QStringList splitSqlScript(const QString& script);

// Database and account names are spliced into statements that take no
// bound values, so only letters, digits and _ are accepted, 1 to 64 of them.
bool isPlainName(const QString& name);
// The same for the host (or pattern of hosts) of an account: letters,
// digits and _ . % : -, 1 to 60 of them.
bool isPlainHost(const QString& host);

// admin must be a connection with the right to create databases and users.
bool createDatabase(Connection* admin, const QString& name, QString* error);
bool databaseExists(Connection* admin, const QString& name);
// Runs the schema and the seed rows on a connection whose default database is
// the new one.
bool installSchema(Connection* connection, QString* error);
bool addRegions(Connection* connection, const QStringList& names, QString* error);
// Region names from a text file: one per line, "#" starts a comment line.
// Nothing (with why, which names no path) when the file is not there, is a
// folder or anything else but a plain file, or cannot be read; an empty list
// when it holds no name.
std::optional<QStringList> readRegionList(const QString& path, QString* why);
// The pattern that grants rights on the database name and no other: its
// _ and % (wildcards in a grant) made plain. An administrator whose rights
// lie on that one database may grant on it, not on the wider pattern.
QString grantPatternFor(const QString& name);
struct NewInstallation;
// Told each time made changes, with the step just taken: "account-to-make"
// and "rights-to-grant" before the change, "account-made" and
// "rights-granted" once the server has done it. The set-up rewrites its
// mark of an unfinished run there. False (with error, which may be empty)
// stops before the next change.
using NoteMade = std::function<bool(const char* step, QString* error)>;
// Creates (or gives a new password to) an account with SELECT, INSERT,
// UPDATE and DELETE on the database of that name and no other, for each of
// hosts (host names or patterns such as 10.0.%). With made, notes there the
// hosts for which the account was made here, and for those where it was
// there already how it logged in before and which of those rights it held
// on the database (read before it is changed; when that cannot be read,
// nothing is changed), and tells note of each. No error names the password.
bool grantApplicationAccount(Connection* admin, const QString& database, const QString& user,
                             const QString& password, QString* error,
                             const QStringList& hosts = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")},
                             NewInstallation* made = nullptr, const NoteMade& note = {});
// True when an account of that name exists for any host; nothing when the
// server does not tell.
std::optional<bool> accountExists(Connection* admin, const QString& user);
// True when the database holds tables already.
bool databaseHasTables(Connection* admin, const QString& name);
// Brings a database laid down by an older version up to the current schema
// (indexes added since); each step does nothing when already done.
bool upgradeSchema(Connection* connection, QString* error);
// What one run of the set-up made on the server, and only that.
struct NewInstallation {
    QString database;
    bool databaseMade = false;
    // Tables went into an empty database that was there: every table in it
    // is the run's.
    bool tablesLaidDown = false;
    QString account;
    QStringList hosts;  // the account was made for each of these hosts
    // Hosts for which the run is making the account and has not yet been
    // told that it did: a run cut off there may or may not have made it.
    QStringList hostsBeingMade;
    // Accounts that were there and that the run gave a new password: how
    // each logged in before, and the statement that gives that back.
    struct ChangedAccount {
        QString account;  // 'user'@'host'
        QString user, host;
        QList<LoginWay> before;  // holds the stored password hash: never shown
        QString restore;         // holds it too: never shown
    };
    std::vector<ChangedAccount> passwordsChanged;
    // Accounts that were there and to which the run granted rights on the
    // database that they did not hold.
    struct AddedRights {
        QString account;  // 'user'@'host'
        QString user, host;
        QString pattern;  // as granted on
        QStringList rights;
        // Noted before the GRANT, which may then fail or its answer be lost;
        // true once the server has said it granted them.
        bool granted = false;
    };
    std::vector<AddedRights> rightsAdded;
};
// Adds a super user with a hashed password.
bool addSuperUser(Connection* connection, const QString& userName, const QString& password, QString* error);
// Whether the super user userName of database logs in with password, read
// by an administrative connection; nothing (with error) when it cannot be
// read.
std::optional<bool> superUserHolds(Connection* admin, const QString& database, const QString& userName,
                                   const QString& password, QString* error);
// 'user'@'host', of plain names.
QString accountName(const QString& user, const QString& host);
// The statement that drops the table of that name from database.
QString dropTableStatement(const QString& database, const QString& table);
// A random password of letters and digits.
QString randomPassword(int length = 16);

}  // namespace db
