#pragma once
#include <QString>

#include "db/DatabaseInstaller.h"
#include "HandOverFiles.h"
#include "RunOutput.h"

// One run of the set-up tool: what it made and changed so far, on the
// server and in files, and its output. However the run ends before it is
// done (a step that fails, an interrupt, output that cannot be written), it
// ends through undoAndFail: what it made is taken away, what it changed is
// put back, and what cannot be is named.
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
    // Marks the database the run lays down (made().database, which holds
    // nothing yet) as not finished, before anything goes into it; finish()
    // takes the mark away as the run's last step.
    bool markUnfinished(QString* error);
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
    void endTurn();
    // Whether the run has made or changed anything on the server.
    bool madeOnServer() const;

    db::Connection* admin_ = nullptr;
    bool turn_ = false;
    bool marked_ = false;
    db::NewInstallation made_;
    HandOverFiles files_;
    RunOutput output_;
};

// Writes "tarvix-initdb: what" to standard error.
void tell(const QString& what);
// The same; returns 1.
int fail(const QString& what);

}  // namespace tools
