#include "SetUpRun.h"

#include "RunSignals.h"
#include "db/SetUpRemoval.h"
#include "db/UnfinishedSetUp.h"

#include <cstdio>

namespace tools {

int fail(const QString& what)
{
    std::fprintf(stderr, "tarvix-initdb: %s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
    return 1;
}

SetUpRun::SetUpRun(const QString& settingsPath, const QString& database, const QString& account)
    : made_{.database = database, .account = account}, files_(settingsPath)
{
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

    const db::Removal onServer = db::removeInstallation(admin_, made_, stopHereForTests);
    const HandOverFiles::Removal inFiles = files_.removeWhatWasMade();
    const QStringList removed = onServer.removed + inFiles.removed;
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
    return 0;
}

}  // namespace tools
