#pragma once
#include <QString>

#include "db/Database.h"

// Set-up runs and removals on one server take turns: each holds one named
// lock of the server from its first check of what is there to its last
// change, so that no other run takes an account up, or drops one, between
// another's check and its change. (Account statements commit on their own
// and lock no row another run reads: a transaction cannot hold them
// together.) The server ties the lock to the session that took it and lets
// it go when that session ends, however the run ends; so the connection
// keeps to that session while it holds the lock (see
// Connection::keepSession): once it is lost, nothing more runs there.
// On a cluster the lock is the node's own: set-ups go through the writer.
namespace db {

enum class SetUpLockTaken {
    Taken,
    Busy,    // another session held it all the time waited
    Failed,  // the server did not answer (with error)
};

// Asks for the lock on admin's session, waiting at most seconds.
SetUpLockTaken takeSetUpLock(Connection* admin, int seconds, QString* error);

// The server's number of the session that holds the lock; 0 when none
// does or the server does not tell.
qulonglong setUpLockHolder(Connection* admin);

// Whether admin's session holds it still: false once that session was lost.
bool holdsSetUpLock(Connection* admin);

// Lets it go (as the session's end would); the connection may then open a
// new session again.
void releaseSetUpLock(Connection* admin);

// The lock's name on the server.
QString setUpLockName();

}  // namespace db
