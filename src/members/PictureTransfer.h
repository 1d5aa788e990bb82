#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The shop's product pictures: upload to the picture server by FTP into
// wwwroot/image/, and the sample picture read over HTTP. Every call blocks
// for at most its timeouts: run them off the user-interface thread.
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

// The largest picture the shop takes.
inline constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
// A JPEG file starts with FF D8 FF.
bool looksLikeJpeg(const QByteArray& bytes);

// Uploads bytes as wwwroot/image/<fileName>, replacing a file of that name:
// the caller uploads under a name that no other add uses. keepGoing, when
// given, is asked with the bytes handed over so far before each further
// part; false breaks the upload off (what was sent may stay on the server).
TransferResult uploadPicture(const FtpTarget& target, const QString& fileName, const QByteArray& bytes,
                             const std::function<bool(qint64 sent)>& keepGoing = {});
// Removes wwwroot/image/<fileName> (after an upload whose product could not be stored).
TransferResult deletePicture(const FtpTarget& target, const QString& fileName);
// Renames wwwroot/image/<fromName> to <toName>, replacing a file of that
// name: the caller has made sure that no stored product shows it.
TransferResult renamePicture(const FtpTarget& target, const QString& fromName, const QString& toName);

// Reads an http or https address; nothing when the address is not one, the
// read fails or the answer passes maxBytes.
std::optional<QByteArray> fetchPicture(const QString& address, qint64 maxBytes = kMaxPictureBytes);

}  // namespace members
