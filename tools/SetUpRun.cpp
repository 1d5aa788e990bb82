/*
 * Drives one run's turn on the server and its undoing. takeTurn waits for the set-up lock.
 * makeDatabase creates or adopts the database and marks it unfinished, and noteMade's callback
 * records each later change in that mark and checks for an interrupt. finish flushes the output
 * and then clears the mark. A failure goes through undoAndFail, which removes what made_ records
 * on the server, takes back the files, and only then releases the lock; with a lost session it
 * ends through leaveAfterLoss instead.
 */
#include "SetUpRun.h"

#include "RunSignals.h"
#include "db/SetUpLock.h"
#include "db/SetUpRemoval.h"
#include "db/UnfinishedSetUp.h"

#include <cstdio>

namespace tools {

void tell(const QString& what)
{
    std::fprintf(stderr, "tarvix-initdb: %s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
}

int fail(const QString& what)
{
    tell(what);
    return 1;
}

// Only database and account are set here; every other member of made_ takes its default.
SetUpRun::SetUpRun(const QString& settingsPath, const QString& database, const QString& account)
    : made_{.database = database, .account = account}, files_(settingsPath)
{
}

SetUpRun::Wait SetUpRun::waitForLock(QString* error, const std::function<void()>& busy)
{
    // With kTurnWaitSeconds at 60, the attempt with waited 59 makes waited+1 reach 60 and returns
    // Held, so at most 60 attempts are made. busy runs once, after the first busy answer (waited
    // 0).
    for (int waited = 0;; ++waited) {
        switch (db::takeSetUpLock(admin_, 1, error)) {
        case db::SetUpLockTaken::Taken:
            turn_ = true;
            return Wait::Taken;
        case db::SetUpLockTaken::Failed:
            return Wait::Failed;
        case db::SetUpLockTaken::Busy:
            break;
        }
        // The interrupt is checked only after a busy answer. A lock taken just as a signal arrives
        // still returns Taken, and the signal is left for later steps to see.
        if (interruption() != 0)
            return Wait::Interrupted;
        if (waited + 1 >= kTurnWaitSeconds)
            return Wait::Held;
        if (waited == 0)
            busy();
    }
}

void SetUpRun::tellFilesLeft(const HandOverFiles::Removal& inFiles)
{
    if (!inFiles.left.isEmpty())
        fail(QStringLiteral("left behind, to be removed: %1").arg(inFiles.left.join(QStringLiteral(", "))));
    for (const QString& settings : inFiles.notPutBack)
        fail(QStringLiteral("the settings file %1 holds the settings of this run, not those it held before (they "
                            "could not be put back)")
                 .arg(settings));
}

QString SetUpRun::lockHolder() const
{
    return QStringLiteral("the session %1 on the server holds its set-up lock %2")
        .arg(db::setUpLockHolder(admin_))
        .arg(db::setUpLockName());
}

bool SetUpRun::takeTurn(QString* why)
{
    switch (waitForLock(why, [this] {
        tell(QStringLiteral("another set-up is running on this server (%1): waiting up to %2 s for it to finish")
                 .arg(lockHolder())
                 .arg(kTurnWaitSeconds));
    })) {
    case Wait::Taken:
        return true;
    // Failed keeps the error from takeSetUpLock and appends to it; the other cases replace why.
    case Wait::Failed:
        *why += QStringLiteral("; nothing was changed");
        return false;
    case Wait::Interrupted:
        *why = QStringLiteral("the run was %1 while it waited for another set-up to finish; nothing was changed")
                   .arg(interruptionText());
        return false;
    case Wait::Held:
        *why = QStringLiteral("another set-up on this server has not finished within %1 s (%2); nothing was "
                              "changed. Run this again once it is done (a set-up stopped with Ctrl-Z holds the "
                              "lock until it goes on or ends)")
                   .arg(kTurnWaitSeconds)
                   .arg(lockHolder());
        return false;
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

bool SetUpRun::madeOnServer() const
{
    return made_.databaseMade || made_.tablesLaidDown || !made_.hosts.isEmpty() || !made_.hostsBeingMade.isEmpty() ||
           !made_.passwordsChanged.empty() || !made_.rightsAdded.empty();
}

void SetUpRun::endTurn()
{
    // Clearing turn_ after the release makes a second call do nothing.
    if (turn_)
        db::releaseSetUpLock(admin_);
    turn_ = false;
}

bool SetUpRun::makeDatabase(bool there, QString* error)
{
    if (there) {
        // An existing database sets tablesLaidDown, not databaseMade. databaseMade is set only
        // after CREATE succeeds.
        made_.tablesLaidDown = true;
    } else {
        // Set before sending, since the statement may take effect even if its answer is lost.
        databaseAsked_ = true;
        if (!db::createDatabase(admin_, made_.database, error))
            return false;
        made_.databaseMade = true;
    }
    return markUnfinished(error);
}

bool SetUpRun::markUnfinished(QString* error)
{
    // Set before sending for the same reason: the mark may exist even when the call reports
    // failure.
    markAsked_ = true;
    marked_ = db::markSetUpUnfinished(admin_, made_, error);
    return marked_;
}

bool SetUpRun::sessionLost()
{
    // Once lost, the session stays lost without asking again. The server is asked only while the
    // run holds its turn.
    lost_ = lost_ || (turn_ && !db::holdsSetUpLock(admin_));
    return lost_;
}

db::NoteMade SetUpRun::noteMade()
{
    return [this](const char* step, QString* error) {
        if (interruptedAfter(step)) {
            // The callback fails with an empty error, which undoAndFail accepts when a signal is
            // the cause.
            error->clear();
            return false;
        }
        // Without a mark, nothing is noted and the step passes.
        return !marked_ || db::noteInSetUpMark(admin_, made_, error);
    };
}

bool SetUpRun::interruptedAfter(const char* step)
{
    stopHereForTests(step);
    return interruption() != 0;
}

int SetUpRun::undoAndFail(const QString& why)
{
    const QString interrupted = interruptionText();
    if (interrupted.isEmpty())
        fail(why);
    else
        fail(QStringLiteral("the run was %1").arg(interrupted) +
             (why.isEmpty() ? QString() : QStringLiteral("; then: ") + why));
    const QString sameCommand = interrupted.isEmpty()
                                    ? QStringLiteral("once the cause is mended, the same command sets the server up")
                                    : QStringLiteral("the same command sets the server up");

    // With the session lost, so is the lock: another set-up may have taken
    // its turn since, and this run's reading of what is there may be out of
    // date. It changes nothing more on the server, and leaves what it made
    // as a run cut off outright does, for the next run to find.
    if (sessionLost() && (madeOnServer() || databaseAsked_ || markAsked_))
        return leaveAfterLoss();
    // stopHereForTests is passed in so that tests can also stop the tool at steps inside the
    // removal.
    const db::Removal onServer = db::removeInstallation(admin_, made_, stopHereForTests);
    stopHereForTests("server-part-undone");
    // The turn lasts until the files are dealt with too: another set-up of
    // the same command reads the settings file.
    const HandOverFiles::Removal inFiles = takeBackFiles();
    endTurn();
    const QStringList removed = onServer.removed + inFiles.removed;
    // The undo counts as complete only when neither removal left, kept or failed to restore
    // anything.
    if (onServer.left.isEmpty() && onServer.notRestored.isEmpty() && onServer.kept.isEmpty() &&
        inFiles.left.isEmpty() && inFiles.notPutBack.isEmpty()) {
        if (removed.isEmpty())
            fail(QStringLiteral("the run had made nothing yet, so nothing is left behind; %1").arg(sameCommand));
        else
            fail(QStringLiteral("everything this run made is removed again (%1); %2")
                     .arg(removed.join(QStringLiteral(", ")), sameCommand));
        return 1;
    }
    if (!removed.isEmpty())
        fail(QStringLiteral("undone: %1").arg(removed.join(QStringLiteral(", "))));
    if (!onServer.left.isEmpty())
        fail(QStringLiteral("not everything this run made could be removed; left on the server, removed by an "
                            "administrator with the DROP right with:\n    %1")
                 .arg(onServer.left.join(QStringLiteral("\n    "))));
    for (const QString& account : onServer.kept)
        fail(QStringLiteral("kept, as this run made it but another set-up has taken it up since: %1").arg(account));
    for (const QString& account : onServer.notRestored)
        fail(QStringLiteral("the account %1 keeps the new password this run gave it (its earlier one could not be "
                            "given back); clients whose settings hold the earlier one cannot log in until the same "
                            "command has succeeded, which writes the new one into the settings file")
                 .arg(account));
    tellFilesLeft(inFiles);
    return 1;
}

int SetUpRun::finish()
{
    // The output is flushed before the mark is removed, so output that fails leaves the database
    // marked unfinished and undone.
    if (!output_.finish())
        return undoAndFail(output_.error() + QStringLiteral("; what the run shows there (the password of \"admin\" "
                                                            "of a new database) would be lost"));
    // Only now, with its password out, is the new database an installation.
    QString error;
    if (marked_) {
        // Set before sending, because the mark's removal may take effect even if its answer is
        // lost.
        finishing_ = true;
        if (!db::markSetUpFinished(admin_, made_.database, &error)) {
            // With the session intact, a failed removal of the mark is an ordinary failure.
            if (!sessionLost())
                return undoAndFail(error + QStringLiteral("; the password of \"admin\" shown above is void"));
            // The statement may have gone through before the session was lost.
            lookAgain();
            // The run succeeds only if the new session shows the database set up with this run's
            // admin password. Anything else, including a look that could not be made, leads to
            // undoAndFail.
            if (seen_ && seen_->adminIsThisRuns) {
                endTurn();
                tell(QStringLiteral("the session with the server was lost as the run marked the database %1 as "
                                    "set up, and a new session shows that it is: the database is set up, and the "
                                    "password of \"admin\" shown above holds")
                         .arg(made_.database));
                return 0;
            }
            return undoAndFail(error);
        }
    }
    // Releases the lock only after the mark is gone.
    endTurn();
    return 0;
}

}  // namespace tools
