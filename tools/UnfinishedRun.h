#pragma once
#include <QString>

#include "db/Database.h"
#include "db/UnfinishedSetUp.h"
#include "RunOutput.h"

// What the tool does with a database that a run of it began and never
// finished (see db/UnfinishedSetUp.h): the local form takes away what that
// run left and lays the database down again; the shared form refuses it and
// names the statements that take it away. Both take and name the same: what
// the mark says that run made, but an account another installation may use
// by now, and never what that run was only about to make.
namespace tools {

// Takes away what the run left in database and says so on out; false,
// having said what is left and how to remove it, when that cannot be done.
bool removeUnfinished(db::Connection* admin, const QString& database, const db::UnfinishedSetUp& left,
                      RunOutput& out);

// Why the shared form refuses database: what that run left, the statements
// that remove it and what stays. appUser: the account the same command
// would make, which the shared form never takes over.
QString unfinishedRefusal(db::Connection* admin, const QString& database, const QString& appUser,
                          const db::UnfinishedSetUp& left);

}  // namespace tools
