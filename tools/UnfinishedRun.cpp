#include "UnfinishedRun.h"

#include "db/DatabaseInstaller.h"
#include "db/SetUpLock.h"
#include "db/SetUpRemoval.h"
#include "RunSignals.h"
#include "SetUpRun.h"

namespace tools {

namespace {

// What a database holds whose set-up a run (who) began and never finished.
QString unfinishedInstallation(const QString& who)
{
    return QStringLiteral("an installation that %1 of this tool began and never finished (cut off before it was "
                          "done, so nobody can count on its password of \"admin\")")
        .arg(who);
}

// What stays of that run, a line each; empty when nothing does.
QString whatStays(const db::UnfinishedSetUp& left)
{
    QString text;
    if (!left.kept.isEmpty())
        text += QStringLiteral("\n  Kept, as that run made it but another set-up has taken it up since: %1.")
                    .arg(left.kept.join(QStringLiteral("; ")));
    if (!left.possiblyLeft.isEmpty())
        text += QStringLiteral("\n  Kept, as it cannot be told whether that run or another set-up made it: %1.")
                    .arg(left.possiblyLeft.join(QStringLiteral("; ")));
    return text;
}

}  // namespace

bool removeUnfinished(db::Connection* admin, const QString& database, const db::UnfinishedSetUp& left,
                      RunOutput& out)
{
    const db::Removal removal = db::removeUnfinishedSetUp(admin, database, left, stopHereForTests);
    // Its statements may have gone through or not; the mark goes last, so
    // what is left of it still holds the mark, or nothing does.
    if (!removal.left.isEmpty() && !db::holdsSetUpLock(admin)) {
        fail(QStringLiteral("the database %1 holds %2; the session with the server was lost as the run removed it, "
                            "and with it the run's hold on the set-up lock %3, so the run changes nothing more "
                            "there: the same command finds what is left of it and removes it")
                 .arg(database, unfinishedInstallation(QStringLiteral("an earlier run")), db::setUpLockName()));
        return false;
    }
    if (!removal.left.isEmpty()) {
        fail(QStringLiteral("the database %1 holds %2; it could not be removed, which an administrator does "
                            "with:\n    %3")
                 .arg(database, unfinishedInstallation(QStringLiteral("an earlier run")),
                      removal.left.join(QStringLiteral("\n    "))));
        return false;
    }
    out.print(QStringLiteral("The database %1 held %2: removed (%3); it is laid down again.%4\n")
                  .arg(database, unfinishedInstallation(QStringLiteral("an earlier run")),
                       removal.removed.join(QStringLiteral(", ")), whatStays(left)));
    return true;
}

QString unfinishedRefusal(db::Connection* admin, const QString& database, const QString& appUser,
                          const db::UnfinishedSetUp& left)
{
    // The account of the same command that the statements leave there: the
    // shared form makes its account anew, so it needs another name.
    db::ResultSet hosts = db::runQuery(admin, QStringLiteral("select Host from mysql.user where User=?"), {appUser});
    QStringList staying;
    for (hosts.seekRow(0); !hosts.atEnd(); hosts.nextRow()) {
        const QString host = hosts.readText(0);
        if (!left.accounts.contains(std::pair{appUser, host}))
            staying << db::accountName(appUser, host);
    }
    const QString sameCommand =
        staying.isEmpty() ? QStringLiteral("the same command sets the server up")
                          : QStringLiteral("the same command with another --app-user sets the server up (%1 stays)")
                                .arg(staying.join(QStringLiteral(", ")));
    return QStringLiteral("the database %1 holds %2; nothing was changed. What that run left is removed by an "
                          "administrator with the DROP right with:\n    %3\nand then %4%5")
        .arg(database, unfinishedInstallation(QStringLiteral("a run")),
             db::unfinishedSetUpRemoval(database, left).join(QStringLiteral("\n    ")), sameCommand,
             whatStays(left));
}

}  // namespace tools
