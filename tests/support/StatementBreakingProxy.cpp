/*
 * Forwards each accepted client connection to its own server connection on one serving thread. It
 * reads whole protocol packets on both sides, so it can recognize commands, record the statements
 * run, and cut, silence, refuse, delay or throttle a connection as asked. The public setters
 * change their fields under mutex_ and wake the serving thread. Before each poll, serve() drains
 * the delay, throttle and one-packet-at-a-time queues and uses the shortest wait they report as
 * poll's timeout. fromClient applies waiting cuts to commands; fromServer learns prepared
 * statement ids and withholds the answers of held pairs.
 */
#include "support/StatementBreakingProxy.h"

#include "support/LoopbackSockets.h"
#include "support/TestDatabase.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <deque>

namespace testdb {

namespace {
// Command bytes, compared with the fifth byte of a packet whose sequence number (fourth byte) is
// 0.
constexpr char kQuery = 0x03;
constexpr char kPrepare = 0x16;
constexpr char kExecute = 0x17;
constexpr char kClose = 0x19;
constexpr char kFetch = 0x1c;

// The length of the packet at the start of buffer with its 4-byte header;
// 0 while it is not complete.
qsizetype completePacket(const QByteArray& buffer)
{
    // A header is a three-byte little-endian payload length and then a sequence number. For
    // example, 05 00 00 00 gives a packet of 9 bytes, so an 8-byte buffer still returns 0.
    if (buffer.size() < 4)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.constData());
    const qsizetype length = 4 + (b[0] | (b[1] << 8) | (b[2] << 16));
    return buffer.size() >= length ? length : 0;
}

// Reads four bytes as an unsigned little-endian value, so 01 02 00 00 gives 513. The top byte is
// widened before the shift so that it cannot overflow int.
quint32 littleEndian32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (quint32(b[3]) << 24);
}
}  // namespace

// The state of one client connection and its server connection. Every field here is touched only
// by the serving thread, so none of it is under mutex_.
struct StatementBreakingProxy::Pair : LinkedSockets {
    // Bytes received but not yet forming a whole packet, one buffer for each side.
    QByteArray fromClient, fromServer;
    std::map<quint32, QByteArray> statements;  // prepared statement id -> text
    QByteArray preparing;                       // text of the prepare awaiting its id
    bool awaitingPrepareAnswer = false;
    bool holding = false;  // the next answer of the server is withheld, the client dropped
    // Set by SilentAfterTheAnswer. The current answer still passes, and the client's next new
    // command turns the link silent.
    bool silentAtNextCommand = false;
    bool silent = false;  // nothing passes any more; both sides stay open
    QByteArray toClient;  // throttled: what the server sent, not yet passed on
    // Delayed: packets on their way, each with the time it falls due.
    std::deque<std::pair<qint64, QByteArray>> lateToServer, lateToClient;
    // Bytes of the current backlog already handed to the client since throttledSince started, used
    // to work out how much the rate allows now.
    qint64 sentToClient = 0;
    QElapsedTimer throttledSince;
    // One packet at a time: what waits on each way, and when the packet on
    // its way arrives.
    QByteArray onLinkToServer, onLinkToClient;
    qint64 linkDueToServer = 0, linkDueToClient = 0;
    // The answer to a preparation as it comes.
    bool answeringPrepare = false;
    // Bytes the server has sent since the last command, counted only while answeringPrepare.
    // answeredText is the statement they answer.
    qsizetype answerBytes = 0;
    QByteArray answeredText;
};

StatementBreakingProxy::StatementBreakingProxy(unsigned serverPort) : serverPort_(serverPort)
{
    // The clock starts before the serving thread does, because every due time is measured on it.
    clock_.start();
    serving_.start([this] { serve(); });
}

StatementBreakingProxy::StatementBreakingProxy(const QString& serverSocket, const QString& ownSocket)
    : serverSocket_(QFile::encodeName(serverSocket))
{
    clock_.start();
    serving_.startOnSocket(QFile::encodeName(ownSocket), [this] { serve(); });
}

// The thread stops first because serve() walks pairs_ without the lock. Only after that can the
// pairs be closed and freed.
StatementBreakingProxy::~StatementBreakingProxy()
{
    serving_.stop();
    for (Pair* p : pairs_) {
        p->close();
        delete p;
    }
}

void StatementBreakingProxy::cutNext(const QString& start, Cut how)
{
    const std::lock_guard lock(mutex_);
    // Stored trimmed and in lower case, as matches() compares against text prepared the same way.
    cuts_.push_back({start.trimmed().toLatin1().toLower(), how});
    cutAsked_ = true;
}

void StatementBreakingProxy::cutStatement(int index, Cut how)
{
    const std::lock_guard lock(mutex_);
    cutAt_ = std::pair{static_cast<size_t>(index), how};
    cutAsked_ = true;
}

void StatementBreakingProxy::refuseConnectionsAfterCut()
{
    const std::lock_guard lock(mutex_);
    refuseAfterCut_ = true;
}

bool StatementBreakingProxy::hasCut() const
{
    const std::lock_guard lock(mutex_);
    // False when no cut was ever asked for. Otherwise true once every cut by text and the cut by
    // index have all been taken.
    return cutAsked_ && cuts_.empty() && !cutAt_;
}

std::vector<QByteArray> StatementBreakingProxy::statementsRun() const
{
    const std::lock_guard lock(mutex_);
    return run_;
}

bool StatementBreakingProxy::takeCut(const QByteArray& text, bool atPrepare, Cut* how)
{
    // Only the first waiting cut that matches is taken, in the order they were asked, so two cuts
    // with the same start go to two successive statements. The caller holds mutex_.
    for (auto it = cuts_.begin(); it != cuts_.end(); ++it) {
        // A prepared statement is cut before the server has it at its
        // prepare, after the server answered at its execution.
        if (atPrepare && it->how != Cut::BeforeTheServerHasIt)
            continue;
        if (matches(text, it->start)) {
            *how = it->how;
            cuts_.erase(it);
            return true;
        }
    }
    return false;
}

int StatementBreakingProxy::timesRun(const QString& start) const
{
    const std::lock_guard lock(mutex_);
    const QByteArray s = start.trimmed().toLatin1().toLower();
    int n = 0;
    for (const QByteArray& text : run_)
        n += matches(text, s) ? 1 : 0;
    return n;
}

int StatementBreakingProxy::connectionCount() const
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(pairs_.size());
}

void StatementBreakingProxy::closeSilentLinks()
{
    {
        const std::lock_guard lock(mutex_);
        closeSilent_ = true;
    }
    serving_.wake();
}

void StatementBreakingProxy::throttleToClients(qint64 bytesPerSecond)
{
    {
        const std::lock_guard lock(mutex_);
        bytesPerSecond_ = bytesPerSecond;
    }
    serving_.wake();
}

void StatementBreakingProxy::delayEachWay(int milliseconds)
{
    {
        const std::lock_guard lock(mutex_);
        delayMs_ = std::max(0, milliseconds);
    }
    serving_.wake();
}

void StatementBreakingProxy::forwardTo(const QString& address, unsigned port)
{
    const std::lock_guard lock(mutex_);
    serverAddress_ = address.toLatin1();
    serverPort_ = port;
}

void StatementBreakingProxy::passOnePacketAtATime(int packetBytes, int milliseconds)
{
    {
        const std::lock_guard lock(mutex_);
        linkPacketBytes_ = std::max(0, packetBytes);
        linkPacketMs_ = std::max(0, milliseconds);
    }
    serving_.wake();
}

StatementBreakingProxy::Largest StatementBreakingProxy::largest() const
{
    const std::lock_guard lock(mutex_);
    return largest_;
}

void StatementBreakingProxy::forgetLargest()
{
    const std::lock_guard lock(mutex_);
    largest_ = Largest();
}

void StatementBreakingProxy::noteCommand(Pair& pair, const QByteArray& packet, const QByteArray& text)
{
    const std::lock_guard lock(mutex_);
    // The previous command's prepare answer is complete once a new command arrives, so this is the
    // moment to compare its size. packet must be longer than 4 bytes, which the caller ensures.
    if (pair.answeringPrepare && pair.answerBytes > largest_.prepareAnswer) {
        largest_.prepareAnswer = pair.answerBytes;
        largest_.preparedText = pair.answeredText;
    }
    if (packet.size() > largest_.command) {
        largest_.command = packet.size();
        largest_.commandText = text;
    }
    // Starts counting the answer to this command afresh, and keeps its statement text in case it
    // turns out to be the largest prepare answer.
    pair.answeringPrepare = packet.at(4) == kPrepare;
    pair.answerBytes = 0;
    pair.answeredText = text;
}

bool StatementBreakingProxy::queueOnLink(QByteArray& queue, qint64& due, const QByteArray& packet)
{
    int ms = 0;
    {
        const std::lock_guard lock(mutex_);
        ms = linkPacketBytes_ > 0 ? linkPacketMs_ : 0;
    }
    // Returns false only when the link is off and nothing is queued. Once a queue exists, later
    // packets join it even if the link has since been turned off, so their order is kept.
    if (ms == 0 && queue.isEmpty())
        return false;
    // A due time is set only for a queue that was empty. A queue that already waits keeps the time
    // of its front packet.
    if (queue.isEmpty())
        due = clock_.elapsed() + ms;
    queue.append(packet);
    return true;
}

int StatementBreakingProxy::sendOnePacketAtATime()
{
    int bytes = 0, ms = 0;
    {
        const std::lock_guard lock(mutex_);
        // A size of 0 is raised to 1 so the queue always moves, one byte at a time at worst.
        bytes = std::max(1, linkPacketBytes_);
        ms = linkPacketMs_;
    }
    const qint64 now = clock_.elapsed();
    qint64 next = -1;
    for (Pair* p : pairs_) {
        for (const bool toServer : {true, false}) {
            QByteArray& queue = toServer ? p->onLinkToServer : p->onLinkToClient;
            qint64& due = toServer ? p->linkDueToServer : p->linkDueToClient;
            if (queue.isEmpty() || p->client < 0)
                continue;
            // With 100 bytes per packet, 50 ms and 250 bytes queued, the bytes go out as 100, 100
            // and 50, at 0, 50 and 100 ms.
            if (due <= now) {
                const qsizetype n = std::min<qsizetype>(bytes, queue.size());
                // When the peer cannot be written to, that direction's backlog is dropped rather
                // than retried.
                if (!sendAll(toServer ? p->server : p->client, queue.constData(), n)) {
                    queue.clear();
                    continue;
                }
                queue.remove(0, n);
                due = now + ms;
            }
            // The wait reported is at least 1 ms, so a packet that is already due does not make
            // poll spin with a zero timeout.
            if (!queue.isEmpty() && (next < 0 || due - now < next))
                next = std::max<qint64>(due - now, 1);
        }
    }
    return static_cast<int>(next);
}

int StatementBreakingProxy::sendThrottled()
{
    qint64 rate = 0;
    {
        const std::lock_guard lock(mutex_);
        rate = bytesPerSecond_;
    }
    int nextMs = -1;
    for (Pair* p : pairs_) {
        if (p->toClient.isEmpty() || p->client < 0)
            continue;
        // Without a rate, which happens when throttling is turned off while a backlog waits,
        // everything queued goes out now.
        qint64 due = p->toClient.size();
        if (rate > 0) {
            // Counted from when this answer began to wait: a link that was
            // idle has no credit saved up.
            due = std::min(due, p->throttledSince.elapsed() * rate / 1000 - p->sentToClient);
        }
        // For example, at 1000 bytes a second, after 250 ms with 100 bytes already sent, 150 more
        // may go, but never more than is queued.
        if (due > 0) {
            if (!sendAll(p->client, p->toClient.constData(), due)) {
                p->toClient.clear();
                continue;
            }
            p->toClient.remove(0, due);
            p->sentToClient += due;
        }
        if (!p->toClient.isEmpty())
            nextMs = 5;
    }
    return nextMs;
}

int StatementBreakingProxy::sendDelayed()
{
    const qint64 now = clock_.elapsed();
    qint64 next = -1;
    for (Pair* p : pairs_) {
        for (auto* late : {&p->lateToServer, &p->lateToClient}) {
            // A delayed packet for the client goes through deliverToClient, so a delay and a
            // throttle add up. Packets for the server go straight out.
            while (!late->empty() && late->front().first <= now && p->client >= 0) {
                const bool sent = late == &p->lateToServer ? sendAll(p->server, late->front().second.constData(),
                                                                    late->front().second.size())
                                                           : deliverToClient(*p, late->front().second);
                if (!sent) {
                    late->clear();
                    break;
                }
                late->pop_front();
            }
            if (!late->empty() && (next < 0 || late->front().first - now < next))
                next = std::max<qint64>(late->front().first - now, 1);
        }
    }
    return static_cast<int>(next);
}

bool StatementBreakingProxy::toServer(Pair& pair, const QByteArray& packet)
{
    int delay = 0;
    {
        const std::lock_guard lock(mutex_);
        delay = delayMs_;
    }
    // The one-packet-at-a-time link takes precedence over the plain delay.
    if (queueOnLink(pair.onLinkToServer, pair.linkDueToServer, packet))
        return true;
    // While earlier packets still wait out a delay, this one queues behind them even with no delay
    // set. Sending it at once would let it overtake them.
    if (delay == 0 && pair.lateToServer.empty())
        return sendAll(pair.server, packet.constData(), packet.size());
    pair.lateToServer.emplace_back(clock_.elapsed() + delay, packet);
    return true;
}

bool StatementBreakingProxy::toClient(Pair& pair, const QByteArray& packet)
{
    int delay = 0;
    {
        const std::lock_guard lock(mutex_);
        delay = delayMs_;
    }
    if (queueOnLink(pair.onLinkToClient, pair.linkDueToClient, packet))
        return true;
    if (delay == 0 && pair.lateToClient.empty())
        return deliverToClient(pair, packet);
    pair.lateToClient.emplace_back(clock_.elapsed() + delay, packet);
    return true;
}

bool StatementBreakingProxy::deliverToClient(Pair& pair, const QByteArray& packet)
{
    // A backlog that already exists keeps the pair throttled even if the rate is set back to 0, so
    // the bytes stay in order.
    bool throttled = !pair.toClient.isEmpty();
    if (!throttled) {
        const std::lock_guard lock(mutex_);
        throttled = bytesPerSecond_ > 0;
    }
    if (throttled) {
        // A fresh backlog restarts the rate's clock and count. Time the link spent idle therefore
        // earns no burst.
        if (pair.toClient.isEmpty()) {
            pair.throttledSince.start();
            pair.sentToClient = 0;
        }
        pair.toClient.append(packet);
        return true;
    }
    return sendAll(pair.client, packet.constData(), packet.size());
}

bool StatementBreakingProxy::matches(const QByteArray& text, const QByteArray& start) const
{
    // An empty start never matches anything.
    return !start.isEmpty() && text.trimmed().toLower().startsWith(start);
}

void StatementBreakingProxy::serve()
{
    for (;;) {
        // Only the pairs present now get entries in fds. Pairs accepted in this round come after
        // index polled, and they have no entries.
        const size_t polled = pairs_.size();
        // fds[0] is the wake-up descriptor and fds[1] is the listening socket. Each polled pair i
        // then has its client at 2+2i and its server at 3+2i.
        std::vector<pollfd> fds{{serving_.wakeFd(), POLLIN, 0}, {serving_.listenFd(), POLLIN, 0}};
        for (Pair* p : pairs_) {
            // A silent link is not read at all: what either side sends
            // stays unheard (poll passes over a negative descriptor).
            fds.push_back({p->silent ? -1 : p->client, POLLIN, 0});
            fds.push_back({p->silent ? -1 : p->server, POLLIN, 0});
        }
        int waitMs = -1;
        for (const int ms : {sendDelayed(), sendThrottled(), sendOnePacketAtATime()})
            if (ms >= 0 && (waitMs < 0 || ms < waitMs))
                waitMs = ms;
        if (poll(fds.data(), fds.size(), waitMs) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents) {
            // A wake-up that does not count as one means the thread is being stopped, so serving
            // ends.
            if (!serving_.takeWakeUp())
                return;
            bool closeSilent = false;
            {
                const std::lock_guard lock(mutex_);
                // Reads the request and resets it in one step, so each request closes the silent
                // links only once.
                std::swap(closeSilent, closeSilent_);
            }
            if (closeSilent) {
                std::vector<Pair*> open;
                for (Pair* p : pairs_) {
                    if (p->silent) {
                        p->close();
                        delete p;
                    } else {
                        open.push_back(p);
                    }
                }
                const std::lock_guard lock(mutex_);
                pairs_ = open;
            }
            // No sockets are read in this round. The next round polls again with the new pairs_.
            continue;
        }
        if (fds[1].revents & POLLIN)
            accept();
        std::vector<Pair*> open;
        for (size_t i = 0; i < pairs_.size(); ++i) {
            if (i >= polled) {  // accepted just now
                open.push_back(pairs_[i]);
                continue;
            }
            Pair* p = pairs_[i];
            bool alive = true;
            // The server side is read only while the client side is still alive, because a closed
            // pair must not be touched again.
            if (fds[2 + 2 * i].revents)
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
        // pairs_ is replaced under the lock so that connectionCount() on other threads sees a
        // whole list.
        const std::lock_guard lock(mutex_);
        pairs_ = open;
    }
}

void StatementBreakingProxy::accept()
{
    const int client = ::accept4(serving_.listenFd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    QByteArray address;
    unsigned port = 0;
    {
        const std::lock_guard lock(mutex_);
        // Once a cut has been made with refusal asked for, new connections are closed before any
        // server connection is opened for them.
        if (refuseAfterCut_ && cutMade_) {
            ::close(client);
            return;
        }
        address = serverAddress_;
        port = serverPort_;
    }
    // A server socket path, when set, takes precedence over address and port.
    const int server = serverSocket_.isEmpty() ? connectTo(address, port) : connectToSocket(serverSocket_);
    if (server < 0) {
        ::close(client);
        return;
    }
    // Every packet goes on as it comes, as the client library sends its
    // own: held back for the acknowledgement of the one before, a command
    // would wait for the peer's delayed acknowledgement.
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto* p = new Pair;
    p->client = client;
    p->server = server;
    const std::lock_guard lock(mutex_);
    pairs_.push_back(p);
}

bool StatementBreakingProxy::fromClient(Pair& pair)
{
    char buffer[65536];
    const ssize_t n = ::recv(pair.client, buffer, sizeof buffer, 0);
    // End of stream or an error from the peer ends the pair; serve() then closes both sides.
    if (n <= 0)
        return false;
    pair.fromClient.append(buffer, n);
    // One read may hold several packets, or only part of one. Every whole packet is handled in
    // turn, and the rest waits for more bytes.
    while (const qsizetype length = completePacket(pair.fromClient)) {
        const QByteArray packet = pair.fromClient.left(length);
        pair.fromClient.remove(0, length);
        // A command starts a new exchange: sequence number 0. The rows of
        // a cursor, and its close, still belong to the statement before.
        if (packet.size() > 4 && packet.at(3) == 0 && pair.silentAtNextCommand && packet.at(4) != kFetch &&
            packet.at(4) != kClose) {
            // The command that breaks the silence is swallowed, and the bytes after it stay
            // unread. The pair stays open but is no longer polled.
            pair.silent = true;
            return true;
        }
        if (packet.size() > 4 && packet.at(3) == 0) {
            const char command = packet.at(4);
            const QByteArray text = packet.mid(5);
            QByteArray statement = text;
            if (command == kExecute && packet.size() >= 9) {
                // For an execute, the statement id sits in bytes 5 to 8. An id that was never
                // learned gives empty text, and such a statement is neither recorded nor cut.
                const auto it = pair.statements.find(littleEndian32(packet.constData() + 5));
                statement = it != pair.statements.end() ? it->second : QByteArray();
            }
            // Called before the lock below is taken, because noteCommand locks mutex_ itself and
            // the mutex is not recursive.
            noteCommand(pair, packet, statement);
            // This lock is held only inside this block. It must be released before toServer below,
            // which locks mutex_ again.
            const std::lock_guard lock(mutex_);
            QByteArray run;
            Cut how = Cut::AfterTheServerAnswered;
            bool cutNow = false;
            if (command == kQuery) {
                run = text;
                cutNow = takeCut(text, false, &how);
            } else if (command == kPrepare) {
                pair.preparing = text;
                pair.awaitingPrepareAnswer = true;
                // Only a BeforeTheServerHasIt cut applies at a prepare. The prepare is never
                // forwarded, and the client is dropped.
                if (takeCut(text, true, &how)) {
                    cutMade_ = true;
                    return false;
                }
            } else if (command == kExecute && packet.size() >= 9) {
                const auto it = pair.statements.find(littleEndian32(packet.constData() + 5));
                if (it != pair.statements.end()) {
                    run = it->second;
                    cutNow = takeCut(run, false, &how);
                }
            } else if (command == kClose && packet.size() >= 9) {
                pair.statements.erase(littleEndian32(packet.constData() + 5));
            }
            // cutAt_ applies when this statement is the one at that index among all statements
            // recorded so far, across every connection, and no cut by text took it first.
            if (!run.isEmpty() && !cutNow && cutAt_ && cutAt_->first == run_.size()) {
                how = cutAt_->second;
                cutNow = true;
                cutAt_.reset();
            }
            cutMade_ = cutMade_ || cutNow;
            bool silentNow = false;
            // The refused command is not forwarded and not added to run_. The refusal goes back
            // with sequence number 1, as the answer to a command does.
            if (cutNow && how == Cut::RefusedAsDeadlock) {
                static const QByteArray refusal = QByteArray("\xff\xbd\x04#40001", 9) +
                                                  QByteArray("Deadlock found when trying to get lock");
                QByteArray answer(4, '\0');
                // The refusal is shorter than 256 bytes, so only the low byte of the length is
                // set.
                answer[0] = char(refusal.size());
                answer[3] = 1;
                if (!sendAll(pair.client, answer.constData(), 4) || !sendAll(pair.client, refusal.constData(), refusal.size()))
                    return false;
                continue;
            }
            if (cutNow) {
                // A BeforeTheServerHasIt cut made here also leaves the query out of run_.
                if (how == Cut::BeforeTheServerHasIt)
                    return false;
                if (how == Cut::SilentAfterTheAnswer)
                    pair.silentAtNextCommand = true;
                else if (how == Cut::SilentBeforeTheAnswer)
                    silentNow = true;
                else
                    pair.holding = true;
            }
            if (!run.isEmpty())
                run_.push_back(run);
            if (silentNow) {
                // The command goes straight to the server, past any delay or queue. After that, no
                // further bytes pass either way.
                pair.silent = sendAll(pair.server, packet.constData(), packet.size());
                return pair.silent;
            }
        }
        if (!toServer(pair, packet))
            return false;
    }
    return true;
}

bool StatementBreakingProxy::fromServer(Pair& pair)
{
    char buffer[65536];
    const ssize_t n = ::recv(pair.server, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    pair.fromServer.append(buffer, n);
    while (const qsizetype length = completePacket(pair.fromServer)) {
        const QByteArray packet = pair.fromServer.left(length);
        pair.fromServer.remove(0, length);
        // The server has answered the cut statement: the client never hears it.
        if (pair.holding)
            return false;
        if (pair.answeringPrepare)
            pair.answerBytes += packet.size();
        // Only the first packet after a prepare is examined. A 0 right after its header is taken
        // as success, with the statement id in the next four bytes.
        if (pair.awaitingPrepareAnswer) {
            pair.awaitingPrepareAnswer = false;
            if (packet.size() >= 9 && packet.at(4) == 0)
                pair.statements[littleEndian32(packet.constData() + 5)] = pair.preparing;
        }
        if (!toClient(pair, packet))
            return false;
    }
    return true;
}

// proxy_ is declared after config_, so it is built next and forwards to the configured port. The
// login connection is then reopened through it at 127.0.0.1.
LoginThroughProxy::LoginThroughProxy(const app::ClientConfiguration& config)
    : config_(config), proxy_(config.databasePort)
{
    app::ClientConfiguration proxied = config;
    proxied.databaseServer = QStringLiteral("127.0.0.1");
    proxied.databasePort = proxy_.port();
    openLoginConnection(proxied);
}

// The destructor body runs before proxy_ is destroyed, so the login connection returns to the
// server directly while the proxy still exists.
LoginThroughProxy::~LoginThroughProxy() { openLoginConnection(config_); }

}  // namespace testdb
