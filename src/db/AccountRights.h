#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Database.h"

// How an account that is there logs in, and which row rights it holds on a
// database: read before the set-up changes them, so that a run that fails
// can give back exactly what was there and check that it did.
namespace db {

// One way an account may log in: an authentication plugin and its string
// (a password hash, or empty: an empty password, or a plugin that needs
// none). The string is never shown.
struct LoginWay {
    QString plugin;
    QString string;
    bool operator==(const LoginWay&) const = default;
};

// The ways the account 'user'@'host' logs in now, in order (MariaDB allows
// several, any of which will do); nothing (with error) when the server
// does not tell.
std::optional<QList<LoginWay>> readLoginWays(Connection* admin, const QString& user, const QString& host,
                                             QString* error);

// The statement that gives the account (written 'user'@'host') exactly
// those ways, an empty password included; every value in it quoted by the
// server. Empty (with error) when the server does not answer.
QString loginWaysStatement(Connection* admin, const QString& account, const QList<LoginWay>& ways, QString* error);

// Whether the account 'user'@'host' logs in with password, as the server
// hashes it for its own password plugin; a way it cannot be compared with
// (another plugin) counts as another password. Nothing when the server does
// not tell.
std::optional<bool> logsInWith(Connection* admin, const QString& user, const QString& host, const QString& password);

// The row rights the set-up gives its application account on a database.
QStringList rowRights();
// Those of rights that are row rights, in the order of rowRights().
QStringList rowRightsAmong(const QStringList& rights);
// The row rights that are not in held, in the same order.
QStringList rowRightsLacking(const QStringList& held);

// Which of the row rights 'user'@'host' holds on the database pattern (as
// granted on exactly that pattern); nothing when the server does not tell.
std::optional<QStringList> rowRightsHeld(Connection* admin, const QString& user, const QString& host,
                                         const QString& pattern);

// The text quoted as a string by the server; nothing when it does not answer.
std::optional<QString> quotedByServer(Connection* connection, const QString& text);

}  // namespace db
