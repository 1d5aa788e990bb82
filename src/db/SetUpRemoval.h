#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "db/Database.h"
#include "db/DatabaseInstaller.h"
#include "db/UnfinishedSetUp.h"

// Taking away what a set-up run made on the server: right away, when the
// run fails part-way, or later, when a run finds the mark of one that was
// cut off outright. Either way an account the run made is dropped only
// while no other installation may use it (see AccountUse.h); one that
// another set-up has taken up since keeps its password and every right but
// those on the run's database. Both run while admin's session holds the
// set-up lock (SetUpLock.h), so that no other set-up takes an account up
// between its check and its drop.
namespace db {

struct Removal {
    QStringList removed;      // what was taken away or given back, in words
    QStringList left;         // what could not be, as the statements that remove it
    QStringList notRestored;  // accounts that keep the password the run gave them
    QStringList kept;         // accounts the run made that stay (another installation may use them), in words
};

// The statement that takes back those rights again (no ";").
QString revokeStatement(const NewInstallation::AddedRights& added);

// Told of each step of a removal as it is taken; the tool's tests stop it
// there. "account-checked": an account the run made has been read (what
// else it holds), and is about to be dropped or kept.
using RemovalStep = std::function<void(const char* step)>;

// Takes it away again after a run that failed part-way, gives the accounts
// it changed exactly the ways they logged in before and takes back the
// rights it granted them; each is read again to see that it is so.
Removal removeInstallation(Connection* admin, const NewInstallation& made, const RemovalStep& step = {});

// Takes away what a run cut off outright left in database, as its mark
// says (see UnfinishedSetUp.h): the same as unfinishedSetUpRemoval names.
Removal removeUnfinishedSetUp(Connection* admin, const QString& database, const UnfinishedSetUp& left,
                              const RemovalStep& step = {});

}  // namespace db
