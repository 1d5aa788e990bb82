#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The shop's product pictures: upload to the picture server by FTP into
// wwwroot/image/, and the sample picture read over HTTP. Every call blocks
// for at most its bounds, its clean-up included: run them off the
// user-interface thread.
namespace members {

struct FtpTarget {
    QString host;
    unsigned port = 21;
    QString account;
    QString password;
};

struct TransferResult {
    bool ok = false;
    QString reason;  // why it failed, for the second line of the message
    // An upload that failed once its bytes had begun to go: part of the
    // file may be on the server.
    bool began = false;
};

// Breaks off, from another thread, the sessions with the picture server
// that run with it: their connections are shut at once, whatever the
// network does, and none connects again (a job broken off as the window
// closes).
class TransferInterruption {
public:
    TransferInterruption() = default;
    TransferInterruption(const TransferInterruption&) = delete;
    TransferInterruption& operator=(const TransferInterruption&) = delete;

    void interrupt();
    bool isInterrupted() const { return interrupted_.load(); }

    // For the transfers' own sockets: one adopted is shut by interrupt()
    // until it is released, just before it is closed. False, and nothing
    // adopted, once interrupted.
    bool adopt(int socket);
    void release(int socket);

private:
    std::atomic<bool> interrupted_{false};
    std::mutex lock_;
    std::vector<int> sockets_;
};

// The largest picture the shop takes.
inline constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
// A JPEG file starts with FF D8 FF.
bool looksLikeJpeg(const QByteArray& bytes);

// The longest a session of commands (a rename, a delete) waits on the
// picture server, connecting and its clean-up included: it may run inside a
// transaction, and ends well within the transaction's idle bound.
inline constexpr int kCommandSessionSeconds = 8;

// Uploads bytes as wwwroot/image/<fileName>, replacing a file of that name:
// the caller uploads under a name that no other add uses. keepGoing, when
// given, is asked with the bytes handed over so far before each further
// part; false breaks the upload off (what was sent may stay on the server).
// At most two minutes.
TransferResult uploadPicture(const FtpTarget& target, const QString& fileName, const QByteArray& bytes,
                             const std::function<bool(qint64 sent)>& keepGoing = {},
                             TransferInterruption* interruption = nullptr);
// Removes wwwroot/image/<fileName>. One session of commands.
TransferResult deletePicture(const FtpTarget& target, const QString& fileName,
                             TransferInterruption* interruption = nullptr);
// Renames wwwroot/image/<fromName> to <toName>. A file of that name is
// deleted first, as some servers refuse a rename onto a file: the caller
// has made sure that no stored product shows it. One session of commands.
TransferResult renamePicture(const FtpTarget& target, const QString& fromName, const QString& toName,
                             TransferInterruption* interruption = nullptr);

// Reads an http or https address; nothing when the address is not one, the
// read fails or the answer passes maxBytes.
std::optional<QByteArray> fetchPicture(const QString& address, qint64 maxBytes = kMaxPictureBytes);

}  // namespace members
