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
// its comment says what the run made, and only an account that may alter
// tables can change it (the application account cannot). Like every table,
// it has a primary key: servers set to refuse tables without one (as
// clusters often are) take it too. A database without the mark, such as
// one laid down by an earlier version of the tool, counts as finished.
//
// The comment names an account as the run's own only once the server has
// said it made it, and a right it granted an account that was there only
// once the server has said it granted it: before each, it names what the
// run is about to make or grant. What a run cut off in between may have
// made is never taken for its own: a removal takes away only what the mark
// says the run made (the earlier version's mark named accounts and rights
// before they were made: only as about to be made).
namespace db {

struct UnfinishedSetUp {
    // The run made the database; otherwise its tables went into an empty
    // database that was there.
    bool databaseMade = false;
    QStringList tables;  // the tables in the database now, the mark's among them
    // The accounts (user, host) the run made that are there now and that no
    // other installation may use: those the removal drops.
    QList<std::pair<QString, QString>> accounts;
    // The row rights on the database to take back, as far as the accounts
    // hold them now: those the run granted to accounts that were there
    // before it, and those of an account it made that stays.
    std::vector<NewInstallation::AddedRights> rightsAdded;
    // Accounts the run made that another installation may use now (another
    // set-up took one up): they stay, with their password and every right
    // but on this database. In words.
    QStringList kept;
    // What the run was about to make or grant when it was cut off and is
    // there now: it may be the run's or another's, so it stays. In words,
    // with the statement that removes it.
    QStringList possiblyLeft;
};

// Marks made.database, which holds nothing yet: notes whether the run made
// it, and what made names besides (see noteInSetUpMark).
bool markSetUpUnfinished(Connection* admin, const NewInstallation& made, QString* error);

// Rewrites the mark of made.database to name what made says now: the
// accounts the run made and is making (hosts, hostsBeingMade) and the
// rights it granted and is granting accounts that were there (rightsAdded).
bool noteInSetUpMark(Connection* admin, const NewInstallation& made, QString* error);

// Takes the mark away: the run is done.
bool markSetUpFinished(Connection* admin, const QString& database, QString* error);

// Reads the mark of database into found (nothing when it holds none);
// false (with error) when the server does not tell.
bool readUnfinishedSetUp(Connection* admin, const QString& database, std::optional<UnfinishedSetUp>* found,
                         QString* error);

// The statements that remove what such a run left in database and take
// back the rights it granted; the mark goes with the last of them.
QStringList unfinishedSetUpRemoval(const QString& database, const UnfinishedSetUp& left);

// What the server holds of database, in one read: as a run whose session
// was lost finds it on a new session.
struct SetUpState {
    bool databaseThere = false;
    int tables = 0;  // the mark among them
    bool marked = false;
};
std::optional<SetUpState> readSetUpState(Connection* admin, const QString& database, QString* error);

// Whether table is the mark. A removal of such a run's tables drops the
// mark last, once every other table is gone: one cut off before then
// leaves the database still marked, not a half database without the mark,
// which would count as finished.
bool isSetUpMark(const QString& table);
// The mark's table name.
QString setUpMarkTable();

}  // namespace db
