#pragma once
#include <QString>

// The signals that end a run of the set-up tool from outside: Ctrl-C, a
// terminal that goes away, a shutdown. Caught for the whole run, they end it
// as a failure does, at the next step, so that the run takes back what it
// made; ended at once, it would leave a database whose "admin" password was
// never shown. Also the signals of a write that cannot go through (past a
// file-size limit, into a pipe nobody reads), which then fail the write
// instead of ending the run half-way.
namespace tools {

// Installs the handlers. Interrupted system calls are not restarted: a
// password prompt ends at once.
void catchRunSignals();

// The signal that interrupted the run; 0 while none has.
int interruption();

// "interrupted (SIGINT)" and the like; empty while no signal has come.
QString interruptionText();

// For the tests of the tool only: when the environment variable
// TARVIX_INITDB_STOP_AFTER names this step, the tool stops itself (SIGSTOP)
// here the first time it reaches it (a step taken for each account too),
// so that a test can send it a signal at this step, or hold the server,
// before it goes on. Unset in normal use, and then nothing.
void stopHereForTests(const char* step);

}  // namespace tools
