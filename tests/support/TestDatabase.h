#pragma once
#include <QString>

#include "app/ClientConfiguration.h"
#include "db/Database.h"

// The throwaway server that ./test starts. Each test program works in a
// database of its own, so programs can run side by side.
namespace testdb {

// Drops and recreates the database t_<name> with every table and the seed
// rows; returns settings with which the application account reaches it.
// name defaults to the test program's own name.
app::ClientConfiguration freshDatabase(const QString& name = {});

// A connection with every right (the server owner's account, through the
// socket), on the given database or none.
db::ConnectionPtr rootConnection(const QString& database = {});

// Sets the run's configuration to config, opens the login connection with
// it and reads the server clock: what the login dialog does at start-up.
void openLoginConnection(const app::ClientConfiguration& config);

// Empties every table and puts the seed rows back (faster than a new database);
// the login connection checks nothing before its writes afterwards.
void resetTables(const app::ClientConfiguration& config);

// Waits until the server's session waits for a row lock, asking through a
// root connection; false after six seconds.
bool waitsForRowLock(db::Connection* root, unsigned long session);

}  // namespace testdb

namespace testdb {

// Adds an account with a hashed password (or the clear text when clearPassword,
// as an older database holds it).
void addAccount(db::Connection* connection, const QString& userName, const QString& password,
                const QString& role, bool approved, const QString& unit = {}, bool clearPassword = false);

// Fills LoginState as a successful login of that account would (the login
// connection must be open). The login connection then checks nothing before
// its writes: app::checkWritesOfLoggedInAccount() puts the session's check on
// it, as the main window does after a real login.
void setLoggedIn(const QString& userName, const QString& role, const QString& unit = {},
                 const QString& hostUnit = {});

}  // namespace testdb
