#pragma once
#include <QByteArray>
#include <QString>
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
};

// The largest picture the shop takes.
inline constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
// A JPEG file starts with FF D8 FF.
bool looksLikeJpeg(const QByteArray& bytes);

// Uploads bytes as wwwroot/image/<fileName>; a file of that name already on
// the server is left as it is and the upload refused.
TransferResult uploadPicture(const FtpTarget& target, const QString& fileName, const QByteArray& bytes);
// Removes wwwroot/image/<fileName> (after an upload whose product could not be stored).
TransferResult deletePicture(const FtpTarget& target, const QString& fileName);

// Reads an http or https address; nothing when the address is not one, the
// read fails or the answer passes maxBytes.
std::optional<QByteArray> fetchPicture(const QString& address, qint64 maxBytes = kMaxPictureBytes);

}  // namespace members
