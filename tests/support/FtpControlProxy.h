#pragma once
#include <QByteArray>
#include <QString>

#include <mutex>
#include <vector>

#include "support/LoopbackSockets.h"

namespace testdb {

// A forwarder on 127.0.0.1 between the program's FTP control connections and
// the test FTP server on 127.0.0.1:serverPort, that makes a link fall silent
// at a command, cuts every link, or refuses a rename onto a file that exists,
// as some servers do. Data connections go to the server directly (its
// passive answers name its own address and port).
class FtpControlProxy {
public:
    explicit FtpControlProxy(unsigned serverPort);
    ~FtpControlProxy();
    FtpControlProxy(const FtpControlProxy&) = delete;
    FtpControlProxy& operator=(const FtpControlProxy&) = delete;

    unsigned port() const { return serving_.port(); }  // 0 when it could not listen

    // The link that next sends a command starting with start (letter case
    // aside) falls silent there, once: the command does not reach the
    // server, nothing more passes either way, and neither side hears of a
    // close. Other links pass as before.
    void silenceAt(const QByteArray& start);
    // A link has fallen silent so.
    bool hasSilenced() const;
    // While cut, every link is closed, those open and each one as it opens,
    // as when the server's network is gone; then links pass again.
    void setCut(bool cut);
    // From now on an RNTO whose target is a file in folder is answered
    // "550" and not passed on, as by a server that will not replace a file.
    void refuseRenameOntoFilesIn(const QString& folder);

private:
    struct Pair;
    void serve();
    // Passes on the whole commands that came from the client; false when
    // the pair is done.
    bool fromClient(Pair& pair);
    bool fromServer(Pair& pair);

    ServingThread serving_;
    unsigned serverPort_ = 0;

    mutable std::mutex mutex_;
    QByteArray silenceAt_;  // empty: none waiting
    bool silenced_ = false;
    bool cut_ = false;
    QString refusingFolder_;
    std::vector<Pair*> pairs_;  // the serving thread's own
};

}  // namespace testdb
