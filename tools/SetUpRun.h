#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "db/DatabaseInstaller.h"
#include "db/UnfinishedSetUp.h"
#include "HandOverFiles.h"
#include "RunOutput.h"

// One run of the set-up tool: what it made and changed so far, on the
// server and in files, and its output. However the run ends before it is
// done (a step that fails, an interrupt, output that cannot be written), it
// ends through undoAndFail: what it made is taken away, what it changed is
// put back, and what cannot be is named.
//
// A run whose session with the server is lost part-way cannot know whether
// the statement it had sent took effect, and has lost the set-up lock with
// the session. Before it says anything of the server, it looks again on a
// new session, once the lock is its own again (so that the lost session
// has ended, and its statement with it): a run whose last statement, the
// one that marks the database set up, took effect is done; otherwise it
// changes nothing more and says what the server holds. The settings file it
// wrote stays where another run relies on it by then, or may. A run deals
// with its files before it lets its turn go: another set-up of the same
// command reads the settings file.
namespace tools {

class SetUpRun {
public:
    SetUpRun(const QString& settingsPath, const QString& database, const QString& account);

    // The administrative connection, once there is one: what the run does
    // on the server is undone through it.
    void setAdmin(db::Connection* admin) { admin_ = admin; }

    // Takes the server's set-up lock (db/SetUpLock.h) before the run's
    // first check; waits for another set-up that holds it at most
    // kTurnWaitSeconds, saying so. The run holds it to its end: finish()
    // and undoAndFail() let it go. False (with why, which says that
    // nothing was changed) when the other did not finish in that time, the
    // run was interrupted meanwhile, or the server did not answer.
    static constexpr int kTurnWaitSeconds = 60;
    bool takeTurn(QString* why);

    db::NewInstallation& made() { return made_; }
    // Makes the database the run lays down (made().database), or takes the
    // empty one that is there (there), and marks it as not finished before
    // anything goes into it; finish() takes the mark away as the run's
    // last step.
    bool makeDatabase(bool there, QString* error);
    // The tables are laid down, "admin" with this password: finish() checks
    // it when the answer to its last statement is lost.
    void noteAdminPassword(const QString& password) { adminPassword_ = password; }
    // What grantApplicationAccount tells of each account and right it makes:
    // noted in the mark, when there is one (see UnfinishedSetUp.h). Its
    // steps are also steps of interruptedAfter.
    db::NoteMade noteMade();
    HandOverFiles& files() { return files_; }
    RunOutput& output() { return output_; }

    // After each step: true when the run was interrupted, and must end
    // through undoAndFail. (The tests may stop the tool here.)
    bool interruptedAfter(const char* step);

    // Says why the run failed (or that it was interrupted; why may then be
    // empty), undoes it and says what became of what it made. Returns the
    // tool's exit code.
    int undoAndFail(const QString& why);

    // The last steps: every byte of the output out, then the mark of an
    // unfinished database taken away. 0 when both are done; otherwise the
    // run is undone.
    int finish();

private:
    // Asks for the set-up lock a second at a time (an interrupt ends the
    // wait), kTurnWaitSeconds at most; busy is told once, after the first
    // second it was held.
    enum class Wait { Taken, Held, Interrupted, Failed };
    Wait waitForLock(QString* error, const std::function<void()>& busy);
    void endTurn();
    // Who holds the set-up lock, in words.
    QString lockHolder() const;
    bool markUnfinished(QString* error);
    // Whether the run has made or changed anything on the server.
    bool madeOnServer() const;
    // Whether the session that holds the set-up lock was lost (noted, so
    // that a new session taken later counts as lost too).
    bool sessionLost();

    // What a new session shows of the run's database once the session was
    // lost.
    struct SeenAgain {
        db::SetUpState state;
        // "admin" holds the password this run showed (read only when the
        // database is set up: tables, and no mark).
        bool adminIsThisRuns = false;
    };
    // Looks on a new session, with the lock taken again, once: sets seen_,
    // or unseenWhy_ when that cannot be done.
    void lookAgain();
    // The end of undoAndFail once the session was lost: the files go
    // unless the database may be set up, and what the server holds is told.
    int leaveAfterLoss();
    // What leaveAfterLoss says of the server.
    QString afterLossText() const;
    // Names the files that could not be removed or put back.
    static void tellFilesLeft(const HandOverFiles::Removal& inFiles);
    // Removes the files the run made and puts back the settings it
    // replaced, but where another run relies on the settings now, or may:
    // once the session was lost, another set-up may have had its turn
    // since, and written them anew or used them for an installation it laid
    // down. Those stay, with what the run placed beside them, and the run
    // says so, and how to tell where it cannot.
    HandOverFiles::Removal takeBackFiles();
    // Whether another run relies on the settings file this run wrote, and
    // why; looked at with the turn held, so that no other set-up reads the
    // file until it is dealt with.
    struct SettingsUse {
        enum class Kind { Nobody, Relied, Unknown };
        Kind kind = Kind::Nobody;
        QString why;  // of Relied and Unknown
    };
    SettingsUse settingsUse() const;

    db::Connection* admin_ = nullptr;
    bool turn_ = false;
    bool lost_ = false;
    bool marked_ = false;
    // Statements sent whose answers may have been lost: the database's
    // CREATE, the mark's, and the mark's removal at the end.
    bool databaseAsked_ = false;
    bool markAsked_ = false;
    bool finishing_ = false;
    QString adminPassword_;
    bool looked_ = false;
    std::optional<SeenAgain> seen_;
    QString unseenWhy_;  // why the new session showed nothing
    db::NewInstallation made_;
    HandOverFiles files_;
    RunOutput output_;
};

// Writes "tarvix-initdb: what" to standard error.
void tell(const QString& what);
// The same; returns 1.
int fail(const QString& what);

}  // namespace tools
