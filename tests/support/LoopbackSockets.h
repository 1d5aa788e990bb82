#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <thread>

namespace testdb {

// The plain sockets under the tests' own servers and forwarders. None is
// handed down to a program a test starts meanwhile (close on exec): a link
// that a forwarder closes must close for both its ends, not stay open in
// that program.

// A socket listening on address (a loopback address) at a free port, which
// *port receives; -1 when it cannot listen.
int listenOnLoopback(const char* address, unsigned* port);
// A blocking connection to address:port; -1 when it is refused.
int connectTo(const QByteArray& address, unsigned port);
// A socket listening on the Unix socket at path (made anew); -1 when it
// cannot listen.
int listenOnSocket(const QByteArray& path);
// A blocking connection to the Unix socket at path; -1 when it is refused.
int connectToSocket(const QByteArray& path);
// Sends all of data on a blocking socket; false when the peer has gone.
bool sendAll(int fd, const char* data, qsizetype size);

// The two connections a forwarder links: from the client, to the server.
struct LinkedSockets {
    int client = -1;
    int server = -1;
    void close();
};

// A socket listening on 127.0.0.1 and the thread that serves it, which a
// pipe wakes from its poll.
class ServingThread {
public:
    ServingThread() = default;
    ~ServingThread();
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

    // Listens and runs serve on a thread of its own; false when it cannot listen.
    bool start(std::function<void()> serve);
    // The same on the Unix socket at path.
    bool startOnSocket(const QByteArray& path, std::function<void()> serve);
    // Ends the thread (serve returns when takeWakeUp() is false) and waits for it.
    void stop();
    // Wakes the thread's poll on wakeFd().
    void wake();
    // Once wakeFd() is readable: false when the thread is to end.
    bool takeWakeUp();

    unsigned port() const { return port_; }  // 0 when it could not listen
    int listenFd() const { return listenFd_; }
    int wakeFd() const { return wakeFds_[0]; }

private:
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    unsigned port_ = 0;
    std::thread thread_;
    QByteArray socketPath_;  // removed again when it stops
};

}  // namespace testdb
