#pragma once
#include <thread>

namespace testdb {

// A listener on 127.0.0.2 that greets like a MariaDB server that has no TLS
// (the handshake's capability flags lack it) and then waits for the client
// to give up. One connection is served.
class ServerWithoutTls {
public:
    ServerWithoutTls();
    ~ServerWithoutTls();
    ServerWithoutTls(const ServerWithoutTls&) = delete;
    ServerWithoutTls& operator=(const ServerWithoutTls&) = delete;
    unsigned port() const { return port_; }  // 0 when it could not listen

private:
    void serveOne();

    int fd_ = -1;
    unsigned port_ = 0;
    std::thread thread_;
};

}  // namespace testdb
