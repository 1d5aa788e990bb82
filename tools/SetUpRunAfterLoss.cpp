// How a run ends once its session with the server was lost: it looks again
// on a new session before it says what the server holds.
#include "SetUpRun.h"

#include "RunSignals.h"
#include "app/ClientConfiguration.h"
#include "db/SetUpLock.h"

#include <QFileInfo>

namespace tools {

void SetUpRun::lookAgain()
{
    if (looked_)
        return;
    looked_ = true;
    // The lost session's hold went with it.
    turn_ = false;
    db::DbError err;
    if (!admin_->openNewSession(&err)) {
        unseenWhy_ = QStringLiteral("no new session: ") + err.message;
        return;
    }
    // Once the lock is this session's, the lost one has ended, and the
    // statement it ran last is done or never will be.
    QString error;
    switch (waitForLock(&error, [this] {
        tell(QStringLiteral("the session with the server was lost; %1 (this run's lost session until the server "
                            "ends it, or another set-up's): waiting up to %2 s to look at what the server holds")
                 .arg(lockHolder())
                 .arg(kTurnWaitSeconds));
    })) {
    case Wait::Taken:
        break;
    case Wait::Failed:
        unseenWhy_ = error;
        return;
    case Wait::Interrupted:
        unseenWhy_ = QStringLiteral("the run was %1 while it waited for the set-up lock").arg(interruptionText());
        return;
    case Wait::Held:
        unseenWhy_ = QStringLiteral("%1 still after %2 s").arg(lockHolder()).arg(kTurnWaitSeconds);
        return;
    }
    const std::optional<db::SetUpState> state = db::readSetUpState(admin_, made_.database, &error);
    if (!state) {
        unseenWhy_ = error;
        return;
    }
    SeenAgain seen{*state, false};
    // Set up, by this run or another since: which, "admin" tells.
    if (!state->marked && state->tables > 0 && !adminPassword_.isEmpty()) {
        const std::optional<bool> holds =
            db::superUserHolds(admin_, made_.database, QStringLiteral("admin"), adminPassword_, &error);
        if (!holds) {
            unseenWhy_ = error;
            return;
        }
        seen.adminIsThisRuns = *holds;
    }
    seen_ = seen;
}

int SetUpRun::leaveAfterLoss()
{
    lookAgain();
    // Its settings hold the only copy of the account's password: they stay
    // while the database may be set up. The turn taken again to look lasts
    // until they are dealt with: another set-up of the same command, waiting
    // for it, reads them.
    const bool maybeSetUp = finishing_ && !seen_;
    const HandOverFiles::Removal inFiles = maybeSetUp ? HandOverFiles::Removal{} : takeBackFiles();
    endTurn();
    if (!inFiles.removed.isEmpty())
        fail(QStringLiteral("undone: %1").arg(inFiles.removed.join(QStringLiteral(", "))));
    fail(afterLossText());
    tellFilesLeft(inFiles);
    return 1;
}

HandOverFiles::Removal SetUpRun::takeBackFiles()
{
    const SettingsUse use = lost_ ? settingsUse() : SettingsUse{};
    if (lost_)
        stopHereForTests("settings-looked-at");
    if (use.kind == SettingsUse::Kind::Nobody)
        return files_.removeWhatWasMade();
    const bool replaced = files_.replacedSettings();
    files_.keepWhatWasMade();
    QString text = QStringLiteral("the settings file %1 stays as it is, and so does what the run placed beside it: %2")
                       .arg(files_.settingsPath(), use.why);
    // Unknown only of settings as this run wrote them, for its database.
    if (use.kind == SettingsUse::Kind::Unknown) {
        text += QStringLiteral(". Another installation relies on it when its account logs in to the database %1 and "
                               "that database is set up: it holds tables, and not the table %2 (SHOW TABLES FROM "
                               "`%1` shows the tables it holds); otherwise it may go")
                    .arg(made_.database, db::setUpMarkTable());
        if (replaced)
            text += QStringLiteral(" (the settings it replaced are not put back)");
    }
    tell(text);
    return {};
}

SetUpRun::SettingsUse SetUpRun::settingsUse() const
{
    using Kind = SettingsUse::Kind;
    if (!files_.wroteSettings() || !QFileInfo::exists(files_.settingsPath()))
        return {};
    if (!files_.settingsAsWritten())
        return {Kind::Relied, QStringLiteral("another run has written it since this run did")};
    // Without the turn, another set-up may be reading the file right now.
    if (!turn_)
        return {Kind::Unknown, QStringLiteral("the run cannot tell whether another relies on it, as it could not "
                                              "take the set-up lock again (%1)")
                                   .arg(unseenWhy_)};
    // Another set-up of the same command takes the account's password from
    // the file and writes none: the file's bytes alone do not tell. Only a
    // server that refuses the login, or knows no such database, tells that
    // nobody does; a server that does not answer tells nothing.
    const app::ClientConfiguration config = app::loadClientConfiguration(files_.settingsPath());
    db::DbError err;
    const db::ConnectionPtr client = db::connectDatabase(config.connectionParams(), &err);
    if (!client && err.isLoginRefused())
        return {};
    QString error;
    const std::optional<db::SetUpState> state =
        client ? db::readSetUpState(client.get(), config.databaseName, &error) : std::nullopt;
    if (!state)
        return {Kind::Unknown, QStringLiteral("the run cannot tell whether another relies on it, as its account could "
                                              "not look at the database %1 (%2)")
                                   .arg(config.databaseName, client ? error : err.message)};
    if (state->tables == 0 || state->marked)
        return {};
    return {Kind::Relied, QStringLiteral("its account logs in to the database %1, which is set up: the clients of "
                                         "that installation use it (another set-up may have laid it down since with "
                                         "these settings)")
                              .arg(config.databaseName)};
}

QString SetUpRun::afterLossText() const
{
    const QString database = made_.database;
    QString text = QStringLiteral("the session with the server was lost, and with it this run's hold on the set-up "
                                  "lock %1, so the run changes nothing more there")
                       .arg(db::setUpLockName());
    QStringList changed;
    for (const db::NewInstallation::ChangedAccount& account : made_.passwordsChanged)
        changed << account.account;
    const QString mayKeepPassword =
        changed.isEmpty() ? QString()
                          : QStringLiteral(", and %1 may keep the new password this run gave it, which clients whose "
                                           "settings hold the earlier one cannot log in with until the same command "
                                           "has succeeded")
                                .arg(changed.join(QStringLiteral(", ")));
    const QString leftAsCutOff = QStringLiteral(": what it made on the server stays as a run cut off outright leaves "
                                                "it (the database %1 %2)") +
                                 mayKeepPassword +
                                 QStringLiteral("; the same command finds it and says what becomes of it");
    const QString voided = finishing_ ? QStringLiteral("; the password of \"admin\" shown above is void") : QString();

    if (!seen_) {
        text += QStringLiteral(", nor could it look at what the server holds (%1)").arg(unseenWhy_);
        if (finishing_)
            return text + QStringLiteral(": it cannot tell whether its last statement, which marks the database %1 "
                                         "as set up, took effect, so the settings written stay. Once the database "
                                         "no longer holds the table %2 (SHOW TABLES FROM `%1` shows the tables it "
                                         "holds), it is set up, and the password of \"admin\" shown above holds "
                                         "if it logs in (another set-up may have laid the database down again "
                                         "since, with a password of its own that its run showed); while it holds "
                                         "that table, the password is void, and the same command finds it and says "
                                         "what becomes of it")
                              .arg(made_.database, db::setUpMarkTable());
        if (marked_)
            return text + leftAsCutOff.arg(database, QStringLiteral("marked unfinished"));
        if (databaseAsked_ || markAsked_)
            return text + leftAsCutOff.arg(database, QStringLiteral("may be there, empty or marked unfinished"));
        return text + QStringLiteral(": the database %1 is as before the run").arg(database) + mayKeepPassword +
               QStringLiteral("; the same command sets the server up");
    }
    const db::SetUpState& state = seen_->state;
    if (state.marked)
        return text + leftAsCutOff.arg(database, QStringLiteral("marked unfinished")) + voided;
    if (!state.databaseThere)
        return text + QStringLiteral(": a new session shows the database %1 is not there").arg(database) +
               mayKeepPassword + voided + QStringLiteral("; the same command sets the server up");
    if (state.tables == 0)
        return text + QStringLiteral(": the database %1 is there, empty and not marked unfinished").arg(database) +
               mayKeepPassword + voided + QStringLiteral("; the same command lays its tables down");
    if (markAsked_)
        return text + QStringLiteral(": another set-up has had its turn since, as the database %1 holds tables and "
                                     "is not marked unfinished, so it holds nothing this run laid down")
                          .arg(database) +
               mayKeepPassword + voided;
    return text + QStringLiteral(": the database %1 is as before the run").arg(database) + mayKeepPassword +
           QStringLiteral("; the same command sets the server up");
}

}  // namespace tools
