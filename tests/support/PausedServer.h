#pragma once
#include <sys/types.h>

namespace testdb {

// A server stopped with SIGSTOP for the length of a scope, and let go on
// when the scope ends whatever the checks inside it found. A stop signal
// reaches the threads of a process one by one: until the last has stopped,
// one of them may still answer a statement. paused() is true only once
// every thread has stopped.
class PausedServer {
public:
    explicit PausedServer(pid_t pid);
    ~PausedServer();
    PausedServer(const PausedServer&) = delete;
    PausedServer& operator=(const PausedServer&) = delete;

    bool paused() const { return paused_; }

private:
    pid_t pid_;
    bool paused_ = false;
};

}  // namespace testdb
