#include "support/PausedServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

namespace testdb {

namespace {
// True when every thread of pid is stopped: the state letter of its stat
// line (after the command's closing parenthesis) is T or t.
bool everyThreadStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString& thread : threads) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;  // the thread ended meanwhile
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size())
            return false;
        const char state = line.at(close + 2);
        if (state != 'T' && state != 't')
            return false;
    }
    return true;
}
}  // namespace

PausedServer::PausedServer(pid_t pid) : pid_(pid)
{
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (!(paused_ = everyThreadStopped(pid_)) && waited.elapsed() < 10000)
        QThread::msleep(5);
}

PausedServer::~PausedServer()
{
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}

}  // namespace testdb
