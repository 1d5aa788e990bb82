#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "support/LoopbackSockets.h"

#include "app/ClientConfiguration.h"

namespace testdb {

// A forwarder on 127.0.0.1 between the program's connections and the
// MariaDB server on 127.0.0.1:serverPort that can cut one statement's
// connection as a network or a stalled server would. It reads the commands
// the client sends (a client on this machine speaks the plain protocol):
// statements sent as text (COM_QUERY) and prepared ones (COM_STMT_PREPARE,
// whose id it learns from the server's answer, then COM_STMT_EXECUTE).
// Every other connection, and every one after the cut, is passed on as is.
class StatementBreakingProxy {
public:
    enum class Cut {
        // The statement never reaches the server: the client is dropped as
        // it sends the statement's text (its prepare, or the query itself).
        BeforeTheServerHasIt,
        // The server runs the statement and answers; the proxy waits for
        // that answer, so the server is done, and drops the client without it.
        AfterTheServerAnswered,
        // The link goes silent as a network does that loses its route (Wi-Fi
        // gone, a NAT or VPN that dropped the flow, a cable pulled): nothing
        // more passes either way, and neither side hears of a close. Here
        // the client hears the statement's answer (all its rows), and the
        // silence begins with its next statement.
        SilentAfterTheAnswer,
        // The same, beginning right after the statement has reached the
        // server: its answer never reaches the client.
        SilentBeforeTheAnswer,
        // The statement never reaches the server; the client is answered
        // that its transaction was chosen as a deadlock victim (1213), as a
        // cluster node answers the command after a conflict it had not told.
        RefusedAsDeadlock,
    };

    explicit StatementBreakingProxy(unsigned serverPort);
    // The same between clients that connect to the Unix socket at
    // ownSocket and the server's Unix socket at serverSocket, as a program
    // on the server's machine reaches it (plain, as a socket always is).
    StatementBreakingProxy(const QString& serverSocket, const QString& ownSocket);
    ~StatementBreakingProxy();
    StatementBreakingProxy(const StatementBreakingProxy&) = delete;
    StatementBreakingProxy& operator=(const StatementBreakingProxy&) = delete;

    unsigned port() const { return serving_.port(); }  // 0 when it could not listen
    // Whether it listens (on its port or its socket).
    bool isListening() const { return serving_.listenFd() >= 0; }

    // The next statement whose text starts with start (letter case and
    // leading blanks aside) is cut as how says, once. Several cuts may wait
    // at once, also for the same start: each takes the next statement it
    // matches.
    void cutNext(const QString& start, Cut how);
    // The statement run as the index-th (from 0, as statementsRun() lists
    // them, whatever connection runs it) is cut as how says; only the cuts
    // made once a statement has gone to the server (AfterTheServerAnswered,
    // SilentAfterTheAnswer, SilentBeforeTheAnswer).
    void cutStatement(int index, Cut how);
    // Once a cut has been made, every new connection is closed as soon as
    // it comes, as by a link that is down.
    void refuseConnectionsAfterCut();
    // Every cut asked for has happened.
    bool hasCut() const;
    // The text of every statement run since the proxy started, in order.
    std::vector<QByteArray> statementsRun() const;
    // How many statements whose text starts with start were run, that is
    // executed (prepared ones) or sent as text, since the proxy started.
    int timesRun(const QString& start) const;
    // How many client connections it passes on now (silent ones included).
    int connectionCount() const;
    // The silent links come to an end: both sides are closed, as when the
    // network finally reports the route lost.
    void closeSilentLinks();
    // From now on what the server sends reaches each client at this many
    // bytes a second, as over a slow link; 0: at once. The server's side
    // takes it all at once, as the buffers along a real link do, so the
    // server is done with a result long before the client has it.
    void throttleToClients(qint64 bytesPerSecond);
    // From now on everything takes this long on its way, each way, as over
    // a long link: a round trip costs twice as much. 0: at once.
    void delayEachWay(int milliseconds);
    // Connections from now on go to the server at address and port, as a
    // balancer sends its clients to another node; those open stay where
    // they are.
    void forwardTo(const QString& address, unsigned port);
    // From now on each way is a link that holds one packet of at most
    // packetBytes at a time, each taking milliseconds on its way, one after
    // another, as a link with a long delay does: a short command and its
    // answer cost twice that, and what is larger that many times over as it
    // has packets. 0: at once.
    void passOnePacketAtATime(int packetBytes, int milliseconds);

    // The largest command that a client sent (a statement's text as it is
    // sent or prepared, or the values that go with its execution) and the
    // largest answer that the server gave to a preparation, in bytes with
    // their packets' headers, since the proxy started or forgetLargest().
    struct Largest {
        qsizetype command = 0;
        QByteArray commandText;  // the statement it belongs to
        qsizetype prepareAnswer = 0;
        QByteArray preparedText;
    };
    Largest largest() const;
    void forgetLargest();

private:
    struct Pair;
    void serve();
    void accept();
    // Passes on what came from the client; false when the pair is done.
    bool fromClient(Pair& pair);
    bool fromServer(Pair& pair);
    // Passes a packet on toward the server or the client, after the delay
    // asked for; false when the peer is gone.
    bool toServer(Pair& pair, const QByteArray& packet);
    bool toClient(Pair& pair, const QByteArray& packet);
    // What the server sent, as it reaches the client's side of the link
    // (throttled or not).
    bool deliverToClient(Pair& pair, const QByteArray& packet);
    // Passes on what has waited out its delay; the milliseconds until more
    // is due, or -1 when nothing waits.
    int sendDelayed();
    bool matches(const QByteArray& text, const QByteArray& start) const;
    // Takes the first waiting cut that text meets at this step (how); false when none.
    bool takeCut(const QByteArray& text, bool atPrepare, Cut* how);

    ServingThread serving_;
    unsigned serverPort_ = 0;
    QByteArray serverSocket_;  // forwarded to instead of the port, when set
    QByteArray serverAddress_ = "127.0.0.1";  // both under mutex_

    mutable std::mutex mutex_;
    struct Waiting {
        QByteArray start;
        Cut how;
    };
    std::vector<Waiting> cuts_;  // cuts not made yet, in the order asked
    std::optional<std::pair<size_t, Cut>> cutAt_;  // by index, not made yet
    bool cutAsked_ = false;
    bool cutMade_ = false;
    bool refuseAfterCut_ = false;
    std::vector<QByteArray> run_;  // the text of every statement run
    std::vector<Pair*> pairs_;
    bool closeSilent_ = false;  // asked for, done by the serving thread
    qint64 bytesPerSecond_ = 0;  // toward the clients; 0: not throttled
    int delayMs_ = 0;            // each way; 0: none
    int linkPacketBytes_ = 0;    // one packet at a time: its size, and
    int linkPacketMs_ = 0;       // how long each takes; 0: at once
    Largest largest_;
    QElapsedTimer clock_;        // when delayed packets fall due
    // Hands each client what is due of its throttled answers; the
    // milliseconds until more is due, or -1 when nothing waits.
    int sendThrottled();
    // Passes on what each one-packet-at-a-time link has let through by
    // now; the milliseconds until it lets more through, or -1.
    int sendOnePacketAtATime();
    // Queues a packet on such a link; false when the link is not so.
    bool queueOnLink(QByteArray& queue, qint64& due, const QByteArray& packet);
    // Notes the size of a command, and of the answer to the preparation it
    // ends where it follows one.
    void noteCommand(Pair& pair, const QByteArray& packet, const QByteArray& text);
};

// The login connection, and the connections jobs open, go through a proxy
// while this lives; afterwards the login connection is opened again with the
// configuration given.
class LoginThroughProxy {
public:
    explicit LoginThroughProxy(const app::ClientConfiguration& config);
    ~LoginThroughProxy();
    LoginThroughProxy(const LoginThroughProxy&) = delete;
    LoginThroughProxy& operator=(const LoginThroughProxy&) = delete;

    StatementBreakingProxy& proxy() { return proxy_; }

private:
    app::ClientConfiguration config_;
    StatementBreakingProxy proxy_;
};

}  // namespace testdb
