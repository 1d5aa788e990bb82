/*
 * Records the first SIGINT, SIGHUP or SIGTERM in a sig_atomic_t that the run polls through
 * interruption(). Also ignores SIGXFSZ and SIGPIPE, so writes past a size limit or into a closed
 * pipe return errors instead of ending the process. The handler only stores the signal and writes
 * a fixed notice with write(2).
 */
#include "RunSignals.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tools {

namespace {

volatile std::sig_atomic_t caught = 0;

void onInterrupt(int signal)
{
    // Later signals change nothing, and the notice is written once.
    if (caught != 0)
        return;
    caught = signal;
    // Only what a signal handler may do: the run itself answers at its next
    // step, which may wait on a slow server for a while.
    static const char notice[] = "\ntarvix-initdb: interrupted; the run stops at its next step and takes back "
                                 "what it made\n";
    const ssize_t ignored = ::write(STDERR_FILENO, notice, sizeof notice - 1);
    (void)ignored;
}

}  // namespace

void catchRunSignals()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, a blocking call that a signal interrupts returns with EINTR rather than
    // resuming.
    action.sa_flags = 0;  // no SA_RESTART
    for (const int signal : {SIGINT, SIGHUP, SIGTERM})
        sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

int interruption() { return caught; }

QString interruptionText()
{
    switch (caught) {
    case 0:
        return {};
    case SIGINT:
        return QStringLiteral("interrupted (SIGINT)");
    case SIGHUP:
        return QStringLiteral("interrupted (SIGHUP: the terminal went away)");
    case SIGTERM:
        return QStringLiteral("interrupted (SIGTERM)");
    }
    // Reached only for a signal other than the three handled ones.
    return QStringLiteral("interrupted (signal %1)").arg(static_cast<int>(caught));
}

void stopHereForTests(const char* step)
{
    static bool stopped = false;
    const char* at = std::getenv("TARVIX_INITDB_STOP_AFTER");
    if (!stopped && at && std::strcmp(at, step) == 0) {
        // Set before raising, so that after SIGCONT the same step is not stopped at again.
        stopped = true;
        std::raise(SIGSTOP);
    }
}

}  // namespace tools
