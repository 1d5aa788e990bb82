#include "support/LoopbackSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testdb {

int listenOnLoopback(const char* address, unsigned* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(address);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

int connectTo(const QByteArray& address, unsigned port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(address.constData());
    a.sin_port = htons(static_cast<quint16>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {
// A new stream socket for the Unix socket at path, whose address a
// receives; -1 when path is too long or no socket can be had.
int unixSocketFor(const QByteArray& path, sockaddr_un* a)
{
    *a = {};
    a->sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof a->sun_path)
        return -1;
    std::memcpy(a->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
}  // namespace

int listenOnSocket(const QByteArray& path)
{
    sockaddr_un a;
    const int fd = unixSocketFor(path, &a);
    if (fd < 0)
        return -1;
    ::unlink(path.constData());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int connectToSocket(const QByteArray& path)
{
    sockaddr_un a;
    const int fd = unixSocketFor(path, &a);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void LinkedSockets::close()
{
    for (int fd : {client, server})
        if (fd >= 0)
            ::close(fd);
    client = server = -1;
}

ServingThread::~ServingThread()
{
    stop();
    for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0)
            close(fd);
    if (!socketPath_.isEmpty())
        ::unlink(socketPath_.constData());
}

bool ServingThread::start(std::function<void()> serve)
{
    unsigned port = 0;
    listenFd_ = listenOnLoopback("127.0.0.1", &port);
    if (listenFd_ < 0 || pipe2(wakeFds_, O_CLOEXEC) != 0)
        return false;
    port_ = port;
    thread_ = std::thread(std::move(serve));
    return true;
}

bool ServingThread::startOnSocket(const QByteArray& path, std::function<void()> serve)
{
    listenFd_ = listenOnSocket(path);
    if (listenFd_ < 0 || pipe2(wakeFds_, O_CLOEXEC) != 0)
        return false;
    socketPath_ = path;
    thread_ = std::thread(std::move(serve));
    return true;
}

void ServingThread::stop()
{
    if (!thread_.joinable())
        return;
    const char stop = 's';
    (void)!write(wakeFds_[1], &stop, 1);
    thread_.join();
}

void ServingThread::wake()
{
    const char wake = 'w';
    (void)!write(wakeFds_[1], &wake, 1);
}

bool ServingThread::takeWakeUp()
{
    char wake = 0;
    return read(wakeFds_[0], &wake, 1) == 1 && wake == 'w';
}

}  // namespace testdb
