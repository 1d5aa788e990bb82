/*
 * Wraps the server's named-lock functions under one fixed name on the admin connection. Taking the
 * lock pins the connection to its session through keepSession(true), and releasing it unpins it.
 */
#include "db/SetUpLock.h"

namespace db {

namespace {

const QString kSetUpLock = QStringLiteral("tarvix_setup");

}  // namespace

SetUpLockTaken takeSetUpLock(Connection* admin, int seconds, QString* error)
{
    ResultSet got = runQuery(admin, QStringLiteral("select GET_LOCK(?, ?) as l"), {kSetUpLock, seconds});
    // GET_LOCK answers 1 when taken, 0 when the wait ran out (Busy) and NULL on error. A NULL
    // answer or no result falls through to Failed.
    if (got.isValid() && got.rowCount() == 1 && !got.isNull(QStringLiteral("l"))) {
        if (got.readInt(QStringLiteral("l")) != 1)
            return SetUpLockTaken::Busy;
        admin->keepSession(true);
        return SetUpLockTaken::Taken;
    }
    if (error)
        *error = QStringLiteral("cannot take the set-up lock of the server: %1")
                     .arg(got.isValid() ? QStringLiteral("the server answered NULL") : got.error().message);
    return SetUpLockTaken::Failed;
}

qulonglong setUpLockHolder(Connection* admin)
{
    // When no one holds the lock, the NULL holder reads as empty text, which toULongLong turns
    // into 0.
    return runQuery(admin, QStringLiteral("select IS_USED_LOCK(?) as s"), {kSetUpLock}).readText(QStringLiteral("s"))
        .toULongLong();
}

bool holdsSetUpLock(Connection* admin)
{
    ResultSet held =
        runQuery(admin, QStringLiteral("select IS_USED_LOCK(?) = CONNECTION_ID() as h"), {kSetUpLock});
    // The comparison is NULL when no session holds the lock, and that reads as 0, so false.
    return held.isValid() && held.readInt(QStringLiteral("h")) == 1;
}

void releaseSetUpLock(Connection* admin)
{
    if (!admin)
        return;
    // The answer is not checked; the session is unpinned either way.
    runQuery(admin, QStringLiteral("select RELEASE_LOCK(?) as r"), {kSetUpLock});
    admin->keepSession(false);
}

QString setUpLockName() { return kSetUpLock; }

}  // namespace db
