/*
 * Runs the set-up tool from the build folder with given arguments and input, and reports its
 * output and exit code. It can also apply a file-size limit, redirect standard output, and ask the
 * tool to stop itself. In that last case stopAfter is passed in the environment, and the parent
 * polls /proc until the tool shows as stopped, calls whileStopped, then sends SIGCONT. Other
 * helpers watch for a session waiting on a user lock, pick statements out of error output, check
 * that saved settings reach a database with rows, and list tables that are not InnoDB or lack a
 * primary key.
 */
#include "support/SetUpTool.h"

#include "app/ClientConfiguration.h"
#include "db/Database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testdb {

namespace {

// True when the process is stopped (the state letter of its stat line,
// after the command's closing parenthesis, is T).
bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The last ')' is used because the command name inside the parentheses may itself contain ')'
    // or spaces. In "1234 (t) T ...", ')' is at index 7 and the state letter at index 9.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'T';
}

}  // namespace

SetUpToolRun runSetUpTool(const QStringList& arguments, const QByteArray& input, const QString& workingFolder,
                          std::optional<qint64> roomInFiles, const SetUpToolEnd& end)
{
    QProcess tool;
    if (!workingFolder.isEmpty())
        tool.setWorkingDirectory(workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!end.stopAfter.isEmpty())
        environment.insert(QStringLiteral("TARVIX_INITDB_STOP_AFTER"), end.stopAfter);
    tool.setProcessEnvironment(environment);
    // Without roomInFiles there is no file-size limit.
    const rlim_t room = roomInFiles ? static_cast<rlim_t>(*roomInFiles) : RLIM_INFINITY;
    const SetUpToolEnd::Output output = end.output;
    // Worked out before the child starts, so the modifier only uses values it captured by copy.
    const QByteArray outputFile = QFile::encodeName(end.outputFile);
    // In the child before the tool starts, after its standard channels are
    // set up. The signals are set whatever this program or the one that
    // started it does with them: one ignored here would stay ignored in the
    // tool.
    tool.setChildProcessModifier([room, output, outputFile] {
        sigset_t unblocked;
        sigemptyset(&unblocked);
        for (const int signal : {SIGXFSZ, SIGPIPE, SIGINT, SIGHUP, SIGTERM}) {
            std::signal(signal, SIG_DFL);
            sigaddset(&unblocked, signal);
        }
        sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
        if (room != RLIM_INFINITY) {
            const rlimit limit{room, room};
            // With SIGXFSZ back at its default, a write past the limit ends the tool with that
            // signal.
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        int to = -1;
        switch (output) {
        case SetUpToolEnd::Output::Captured:
            // Standard output stays on the pipe QProcess set up. The signals and the limit above
            // still apply.
            return;
        case SetUpToolEnd::Output::FullDisk:
            // Every write to /dev/full fails with ENOSPC.
            to = ::open("/dev/full", O_WRONLY);
            break;
        case SetUpToolEnd::Output::ClosedPipe: {
            int ends[2];
            // If no pipe can be made, standard output stays captured.
            if (::pipe(ends) != 0)
                return;
            ::close(ends[0]);
            // With the read end closed, a write raises SIGPIPE, which now ends the tool by
            // default.
            to = ends[1];
            break;
        }
        case SetUpToolEnd::Output::AppendedToFile:
            // There is no O_CREAT, so the file must already exist. Otherwise the open fails and
            // standard output stays captured.
            to = ::open(outputFile.constData(), O_WRONLY | O_APPEND);
            break;
        }
        if (to >= 0) {
            ::dup2(to, STDOUT_FILENO);
            ::close(to);
        }
    });
    tool.start(qEnvironmentVariable("TARVIX_BINARY_DIR") + QStringLiteral("/tools/tarvix-initdb"), arguments);
    tool.write(input);
    // Closing the write channel gives the tool end-of-file on its standard input.
    tool.closeWriteChannel();
    SetUpToolRun r;
    if (!end.stopAfter.isEmpty() && tool.waitForStarted()) {
        const qint64 pid = tool.processId();
        QElapsedTimer waited;
        waited.start();
        // Polls every 10 ms for up to a minute. A tool that exits without stopping leaves stopped
        // false.
        while (tool.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
            if (isStopped(pid)) {
                r.stopped = true;
                if (end.whileStopped)
                    end.whileStopped(pid);
                ::kill(static_cast<pid_t>(pid), SIGCONT);
                break;
            }
            tool.waitForFinished(10);
        }
    }
    // Waits up to two minutes. Only a normal exit sets exitCode; otherwise it keeps its default.
    const bool ended = tool.waitForFinished(120000);
    r.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(tool.readAllStandardError());
    if (ended && tool.exitStatus() == QProcess::NormalExit)
        r.exitCode = tool.exitCode();
    return r;
}

bool waitsForSetUpLock(db::Connection* owner, QThread* thread)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && !thread->isFinished()) {
        // Counts every session on the server whose state is a wait for a user lock, not only the
        // thread's own session. Polls every 20 ms for up to 30 seconds, or until the thread
        // finishes.
        if (owner->query(QStringLiteral("select count(*) as n from information_schema.PROCESSLIST where "
                                        "STATE='User lock'"))
                .readInt("n") > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

QStringList statementsNamed(const QString& err)
{
    QStringList named;
    // Matches lines indented by exactly four spaces that end with ';', and keeps them without the
    // indent.
    static const QRegularExpression statementLine(QStringLiteral("^    (.+;)$"), QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator lines = statementLine.globalMatch(err);
    while (lines.hasNext())
        named << lines.next().captured(1);
    return named;
}

bool settingsReachDatabase(const QString& configPath)
{
    db::DbError err;
    db::ConnectionPtr app = db::connectDatabase(app::loadClientConfiguration(configPath).connectionParams(), &err);
    if (!app)
        qWarning("%s", qPrintable(err.message));
    // False when the connection fails or the table has no rows. The connection error's message is
    // logged.
    return app && app->query(QStringLiteral("select count(*) from zvk_zbb")).readInt("count(*)") > 0;
}

QStringList tablesUnfitForACluster(db::Connection* owner, const QString& database)
{
    db::ResultSet tables = owner->query(
        QStringLiteral("select TABLE_NAME as t from information_schema.TABLES where TABLE_SCHEMA=? and "
                       "(ENGINE<>'InnoDB' or TABLE_NAME not in (select TABLE_NAME from "
                       "information_schema.TABLE_CONSTRAINTS where TABLE_SCHEMA=? and CONSTRAINT_TYPE='PRIMARY KEY'))"),
        {database, database});
    if (!tables.isValid())
        return {QStringLiteral("<unread: %1>").arg(tables.error().message)};
    QStringList unfit;
    for (tables.seekRow(0); !tables.atEnd(); tables.nextRow())
        unfit << tables.readText(QStringLiteral("t"));
    return unfit;
}

}  // namespace testdb
