#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Runs the database set-up tool (tools/initdb) of the build under test.
namespace testdb {

struct SetUpToolRun {
    int exitCode = -1;  // -1 when it did not end by itself (killed by a signal, or hung)
    QString out, err;
};

// The tool with arguments, input on its standard input, started in
// workingFolder when one is given. With roomInFiles, no file it writes may
// grow past that many bytes, as on a disk that fills up; the signal that a
// write past the limit raises keeps its default action, which ends a
// program that does not ignore it.
SetUpToolRun runSetUpTool(const QStringList& arguments, const QByteArray& input = {},
                          const QString& workingFolder = {}, std::optional<qint64> roomInFiles = std::nullopt);

// The settings file a run wrote reaches the database it laid down with the
// application account (a warning says why not).
bool settingsReachDatabase(const QString& configPath);

}  // namespace testdb
