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

SetUpRun::SetUpRun(const QString& settingsPath, const QString& database, const QString& account)
    : made_{.database = database, .account = account}, files_(settingsPath)
{
}

bool SetUpRun::takeTurn(QString* why)
{
    // A second at a time, so that an interrupt ends the wait.
    for (int waited = 0;; ++waited) {
        switch (db::takeSetUpLock(admin_, 1, why)) {
        case db::SetUpLockTaken::Taken:
            turn_ = true;
            return true;
        case db::SetUpLockTaken::Failed:
            *why += QStringLiteral("; nothing was changed");
            return false;
        case db::SetUpLockTaken::Busy:
            break;
        }
        if (interruption() != 0) {
            *why = QStringLiteral("the run was %1 while it waited for another set-up to finish; nothing was changed")
                       .arg(interruptionText());
            return false;
        }
        const auto holder = [this] {
            return QStringLiteral("the session %1 on the server holds its set-up lock %2")
                .arg(db::setUpLockHolder(admin_))
                .arg(db::setUpLockName());
        };
        if (waited + 1 >= kTurnWaitSeconds) {
            *why = QStringLiteral("another set-up on this server has not finished within %1 s (%2); nothing was "
                                  "changed. Run this again once it is done (a set-up stopped with Ctrl-Z holds the "
                                  "lock until it goes on or ends)")
                       .arg(kTurnWaitSeconds)
                       .arg(holder());
            return false;
        }
        if (waited == 0)
            tell(QStringLiteral("another set-up is running on this server (%1): waiting up to %2 s for it to finish")
                     .arg(holder())
                     .arg(kTurnWaitSeconds));
    }
}

bool SetUpRun::madeOnServer() const
{
    return made_.databaseMade || made_.tablesLaidDown || !made_.hosts.isEmpty() || !made_.hostsBeingMade.isEmpty() ||
           !made_.passwordsChanged.empty() || !made_.rightsAdded.empty();
}

void SetUpRun::endTurn()
{
    if (turn_)
        db::releaseSetUpLock(admin_);
    turn_ = false;
}

bool SetUpRun::markUnfinished(QString* error)
{
    marked_ = db::markSetUpUnfinished(admin_, made_, error);
    return marked_;
}

db::NoteMade SetUpRun::noteMade()
{
    return [this](const char* step, QString* error) {
        if (interruptedAfter(step)) {
            error->clear();
            return false;
        }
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
    const bool turnLost = turn_ && !db::holdsSetUpLock(admin_);
    const bool leftUnfinished = turnLost && madeOnServer();
    db::Removal onServer;
    if (!turnLost)
        onServer = db::removeInstallation(admin_, made_, stopHereForTests);
    endTurn();
    const HandOverFiles::Removal inFiles = files_.removeWhatWasMade();
    const QStringList removed = onServer.removed + inFiles.removed;
    if (!leftUnfinished && onServer.left.isEmpty() && onServer.notRestored.isEmpty() && onServer.kept.isEmpty() &&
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
    if (leftUnfinished) {
        QStringList changed;
        for (const db::NewInstallation::ChangedAccount& account : made_.passwordsChanged)
            changed << account.account;
        fail(QStringLiteral("the session with the server was lost, and with it this run's hold on the set-up lock "
                            "%1, so the run changes nothing more there: what it made on the server stays as a run "
                            "cut off outright leaves it%2%3; the same command finds it and says what becomes of it")
                 .arg(db::setUpLockName(),
                      marked_ ? QStringLiteral(" (the database %1 marked unfinished)").arg(made_.database) : QString(),
                      changed.isEmpty() ? QString()
                                        : QStringLiteral(", and %1 may keep the new password this run gave it, which "
                                                         "clients whose settings hold the earlier one cannot log in "
                                                         "with until the same command has succeeded")
                                              .arg(changed.join(QStringLiteral(", ")))));
    }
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
    if (!inFiles.left.isEmpty())
        fail(QStringLiteral("left behind, to be removed: %1").arg(inFiles.left.join(QStringLiteral(", "))));
    for (const QString& settings : inFiles.notPutBack)
        fail(QStringLiteral("the settings file %1 holds the settings of this run, not those it held before (they "
                            "could not be put back)")
                 .arg(settings));
    return 1;
}

int SetUpRun::finish()
{
    if (!output_.finish())
        return undoAndFail(output_.error() + QStringLiteral("; what the run shows there (the password of \"admin\" "
                                                            "of a new database) would be lost"));
    // Only now, with its password out, is the new database an installation.
    QString error;
    if (marked_ && !db::markSetUpFinished(admin_, made_.database, &error))
        return undoAndFail(error + QStringLiteral("; the password of \"admin\" shown above is void"));
    endTurn();
    return 0;
}

}  // namespace tools
