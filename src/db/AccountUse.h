#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Database.h"

// Whether an installation other than the one on a database may use an
// account: the set-up's application account is shared by every database
// laid down with the same --app-user (a trial and a season on one server),
// and whoever set up the other one holds its password in their settings.
// So an account is dropped, or given a new password, only while it holds
// no rights but on its own database.
namespace db {

// What the account 'user'@'host' holds besides rights on database, in
// words, one entry each: "rights on NAME" for each other database, "rights
// on the databases `PATTERN`" for a pattern, and one entry for any right on
// the server as a whole, a table, its columns, a routine, a proxy or a
// role. Rights on a database whose set-up never finished (it holds the
// mark) count for nothing: no installation uses it (read under the set-up
// lock, which every run holds to its end, such a mark is never that of a
// run still going); those on a database this connection cannot see count.
// Empty when the account holds nothing else, or is not there; nothing
// (with error) when the server does not tell.
std::optional<QStringList> otherUses(Connection* admin, const QString& user, const QString& host,
                                     const QString& database, QString* error);

// An account that stays because another installation may use it, in words.
QString keptAccount(const QString& user, const QString& host, const QStringList& uses);

// Before the account user, for each of hosts, is given password on
// database: why that would lock out another installation (the account is
// there, another may use it, and it logs in with another password); empty
// when it would not; nothing (with error) when the server does not tell.
std::optional<QString> passwordChangeLocksOut(Connection* admin, const QString& user, const QStringList& hosts,
                                              const QString& database, const QString& password, QString* error);

// Before the account user is made for one of hosts where it is not there
// yet: why that would lock out another installation that may use an
// account of the same name at another host (it holds rights on any
// database): the server takes a client to the account of the most
// specific host that matches it, so that installation's clients on this
// machine would reach the new one, with another password. Empty when it
// would not, or when the account is there for each of hosts already (no
// new account comes between); nothing (with error) when the server does
// not tell.
std::optional<QString> newAccountLocksOut(Connection* admin, const QString& user, const QStringList& hosts,
                                          QString* error);

}  // namespace db
