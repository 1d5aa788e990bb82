#include "support/FtpControlProxy.h"

#include "support/LoopbackSockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFileInfo>

#include <cerrno>

namespace testdb {

struct FtpControlProxy::Pair : LinkedSockets {
    QByteArray fromClient;
    bool silent = false;  // nothing passes any more; both sides stay open
};

FtpControlProxy::FtpControlProxy(unsigned serverPort) : serverPort_(serverPort)
{
    serving_.start([this] { serve(); });
}

FtpControlProxy::~FtpControlProxy()
{
    serving_.stop();
    for (Pair* p : pairs_) {
        p->close();
        delete p;
    }
}

void FtpControlProxy::silenceAt(const QByteArray& start)
{
    const std::lock_guard lock(mutex_);
    silenceAt_ = start.toUpper();
}

bool FtpControlProxy::hasSilenced() const
{
    const std::lock_guard lock(mutex_);
    return silenced_;
}

void FtpControlProxy::setCut(bool cut)
{
    {
        const std::lock_guard lock(mutex_);
        cut_ = cut;
    }
    serving_.wake();
}

void FtpControlProxy::refuseRenameOntoFilesIn(const QString& folder)
{
    const std::lock_guard lock(mutex_);
    refusingFolder_ = folder;
}

void FtpControlProxy::serve()
{
    for (;;) {
        std::vector<pollfd> fds{{serving_.wakeFd(), POLLIN, 0}, {serving_.listenFd(), POLLIN, 0}};
        for (Pair* p : pairs_) {
            // A silent link is not read at all (poll passes over a negative
            // descriptor): what either side sends stays unheard.
            fds.push_back({p->silent ? -1 : p->client, POLLIN, 0});
            fds.push_back({p->silent ? -1 : p->server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents && !serving_.takeWakeUp())
            return;
        bool cut = false;
        {
            const std::lock_guard lock(mutex_);
            cut = cut_;
        }
        std::vector<Pair*> open;
        for (size_t i = 0; i < pairs_.size(); ++i) {
            Pair* p = pairs_[i];
            bool alive = !cut;
            if (alive && fds[2 + 2 * i].revents)
                alive = fromClient(*p);
            if (alive && fds[3 + 2 * i].revents)
                alive = fromServer(*p);
            if (alive) {
                open.push_back(p);
            } else {
                p->close();
                delete p;
            }
        }
        pairs_ = open;
        if (!(fds[1].revents & POLLIN))
            continue;
        const int client = ::accept4(serving_.listenFd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // While cut, a link is closed as it opens.
        const int server = cut ? -1 : connectTo("127.0.0.1", serverPort_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        auto* p = new Pair;
        p->client = client;
        p->server = server;
        pairs_.push_back(p);
    }
}

bool FtpControlProxy::fromClient(Pair& pair)
{
    char buffer[4096];
    const ssize_t n = ::recv(pair.client, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    pair.fromClient.append(buffer, n);
    for (qsizetype end; (end = pair.fromClient.indexOf("\r\n")) >= 0;) {
        const QByteArray command = pair.fromClient.left(end);
        pair.fromClient.remove(0, end + 2);
        const QByteArray upper = command.toUpper();
        const std::lock_guard lock(mutex_);
        if (!silenceAt_.isEmpty() && upper.startsWith(silenceAt_)) {
            silenceAt_.clear();
            silenced_ = true;
            pair.silent = true;
            return true;
        }
        if (!refusingFolder_.isEmpty() && upper.startsWith("RNTO ") &&
            QFileInfo(refusingFolder_ + QLatin1Char('/') + QString::fromUtf8(command.mid(5))).isFile()) {
            static const QByteArray refusal("550 Rename onto an existing file refused.\r\n");
            if (!sendAll(pair.client, refusal.constData(), refusal.size()))
                return false;
            continue;
        }
        const QByteArray line = command + "\r\n";
        if (!sendAll(pair.server, line.constData(), line.size()))
            return false;
    }
    return true;
}

bool FtpControlProxy::fromServer(Pair& pair)
{
    char buffer[4096];
    const ssize_t n = ::recv(pair.server, buffer, sizeof buffer, 0);
    return n > 0 && sendAll(pair.client, buffer, n);
}

}  // namespace testdb
