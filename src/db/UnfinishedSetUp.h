#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "db/Database.h"
#include "db/DatabaseInstaller.h"

// A set-up run that lays down a new installation marks its database before
// anything goes into it, and takes the mark away as its very last step,
// once the password of "admin" has been shown. A database that holds the
// mark was left by a run that never finished (killed, the machine losing
// power, the server lost): nobody saw its password, and its rows may stop
// half-way. The mark is a table of its own, which the program never reads;
// its comment says what the run makes, and only an account that may alter
// tables can change it (the application account cannot). Like every table,
// it has a primary key: servers set to refuse tables without one (as
// clusters often are) take it too. A database without the mark, such as
// one laid down by an earlier version of the tool, counts as finished.
namespace db {

struct UnfinishedSetUp {
    // The run made the database; otherwise its tables went into an empty
    // database that was there.
    bool databaseMade = false;
    QStringList tables;  // the tables in the database now, the mark's among them
    // The accounts (user, host) the run was to make that are there now.
    QList<std::pair<QString, QString>> accounts;
    // The row rights on the database the run was to grant to accounts that
    // were there before it, as far as they hold them now.
    std::vector<NewInstallation::AddedRights> rightsAdded;
};

// Marks made.database, which holds nothing yet: notes whether the run made
// it, which of the accounts made.account@hosts are not there yet (those
// the run makes) and which of the row rights on it those that are there
// lack (those the run grants them).
bool markSetUpUnfinished(Connection* admin, const NewInstallation& made, const QStringList& hosts, QString* error);

// Takes the mark away: the run is done.
bool markSetUpFinished(Connection* admin, const QString& database, QString* error);

// Reads the mark of database into found (nothing when it holds none);
// false (with error) when the server does not tell.
bool readUnfinishedSetUp(Connection* admin, const QString& database, std::optional<UnfinishedSetUp>* found,
                         QString* error);

// The statements that remove what such a run left in database and take
// back the rights it granted; the mark goes with the last of them.
QStringList unfinishedSetUpRemoval(const QString& database, const UnfinishedSetUp& left);

// Whether table is the mark. A removal of such a run's tables drops the
// mark last, once every other table is gone: one cut off before then
// leaves the database still marked, not a half database without the mark,
// which would count as finished.
bool isSetUpMark(const QString& table);

}  // namespace db
