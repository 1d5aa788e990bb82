#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Database.h"

// Whether an administrator's account may lay down a database on a shared
// server, read from SHOW GRANTS before anything is made, so that a run
// that cannot finish is refused before it starts.
namespace db {

// The rights the set-up needs, in the words of GRANT: CREATE, DROP (to
// take a half-made database away again), ALTER (to note in the mark of an
// unfinished set-up each thing the run has made), SELECT, INSERT, UPDATE,
// DELETE, CREATE USER and GRANT OPTION.
QStringList setUpRights();

// Which of those the lines of SHOW GRANTS lack for laying down the database
// named database. Each counts when held on the server as a whole (ON *.*)
// or on a database whose name or pattern covers database; CREATE USER only
// on the server as a whole. SELECT is needed on the database mysql as well,
// to see which accounts exist and what they hold ("SELECT on mysql" when
// only that is missing). ALL PRIVILEGES holds every right but GRANT OPTION,
// which WITH GRANT OPTION gives on the level of its line. Grants on tables,
// columns and routines count for nothing; so do roles, unless their grants
// are listed (MariaDB lists those of the active role).
QStringList missingSetUpRights(const QStringList& grantLines, const QString& database);

// True when the lines grant the account a role: its rights count only when
// it is active, i.e. the account's default role.
bool grantsRoles(const QStringList& grantLines);

// SHOW GRANTS of the connected account; nothing when the server does not
// answer.
std::optional<QStringList> ownGrants(Connection* admin);

}  // namespace db
