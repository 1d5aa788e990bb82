#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/Database.h"

class QThread;

// Runs the database set-up tool (tools/initdb) of the build under test.
namespace testdb {

struct SetUpToolRun {
    int exitCode = -1;  // -1 when it did not end by itself (killed by a signal, or hung)
    QString out, err;
    bool stopped = false;  // it stopped after the step named by SetUpToolEnd::stopAfter
};

// How a run is set to end, besides its arguments.
struct SetUpToolEnd {
    // Where its standard output goes: read back into SetUpToolRun::out; a
    // full disk (/dev/full); a pipe whose reader has gone; or appended to
    // outputFile, which the limit of roomInFiles holds as well.
    enum class Output { Captured, FullDisk, ClosedPipe, AppendedToFile };
    Output output = Output::Captured;
    QString outputFile;
    // With stopAfter, the tool stops itself after that step (its test-only
    // knob); whileStopped then runs with the tool's process id (to send it
    // a signal there, or hold the server), and the tool goes on after it.
    QString stopAfter;
    std::function<void(qint64 pid)> whileStopped;
};

// The tool with arguments, input on its standard input, started in
// workingFolder when one is given. With roomInFiles, no file it writes may
// grow past that many bytes, as on a disk that fills up. The signals a user's
// shell leaves at their default (a write past the limit, into a pipe nobody
// reads, an interrupt, a hang-up, a termination) have their default action,
// which ends a program that does not handle them.
SetUpToolRun runSetUpTool(const QStringList& arguments, const QByteArray& input = {},
                          const QString& workingFolder = {}, std::optional<qint64> roomInFiles = std::nullopt,
                          const SetUpToolEnd& end = {});

// Whether a session waits for a named lock (the set-up's) while the run in
// thread goes on; false once that run has ended without waiting, or after
// half a minute. owner: a connection of the server's owner.
bool waitsForSetUpLock(db::Connection* owner, QThread* thread);

// The statements a refusal of the tool names for an administrator, one a
// line (indented by four, ending in ";").
QStringList statementsNamed(const QString& err);

// The settings file a run wrote reaches the database it laid down with the
// application account (a warning says why not).
bool settingsReachDatabase(const QString& configPath);

// The tables of database that a cluster would not take: those that are not
// InnoDB or have no primary key.
QStringList tablesUnfitForACluster(db::Connection* owner, const QString& database);

}  // namespace testdb
