#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "db/Database.h"
#include "members/Money.h"
#include "members/PictureTransfer.h"

// Products of the equipment shop (zvk_mxcglb) with their pictures on the
// picture server.
namespace members {

struct ShopProduct {
    QString code;          // nocp; the picture's name is made from it (pictureFileName)
    QString pictureLink;   // cplj, as typed
    QString name;          // cpmc
    QString maker;         // cpcs
    QString description;   // cpgg: the text typed beside 产品说明
    QString sizeSpecs;    // cpsm: the text typed beside 产品规格
    Cents price = 0;       // cpdj
    QString online = QStringLiteral("N");  // sxf
    QDateTime recordedAt;  // sxrq
};

// 1 to 40 bytes of GBK text holding no "/", "\" or control character.
bool isValidProductCode(const QString& code);
// The picture's name on the server, safe whatever the code holds: the code's
// GBK bytes with ASCII letters, digits and "-" as they are and every other
// byte (both bytes of a Chinese character) as "_" and two hex digits, then
// ".jpg". Codes that differ give names that differ.
QString pictureFileName(const QString& code);
// "http://" + web host + "/image/" + the percent-encoded file name.
QString pictureAddress(const QString& webHost, const QString& fileName);

std::optional<qint64> countProducts(db::Connection* connection, const QString& code);

struct AddProductOutcome {
    enum class Stage { Added, Duplicate, UploadFailed, Failed } stage = Stage::Failed;
    QString reason;
    db::DbError error;  // Failed: why the commit failed, when it did
};

// Stores the product and its picture together, and keeps no transaction
// open while the picture travels: the picture goes up first, under a name of
// its own in the picture folder that no other add uses; then a short
// transaction inserts the row (the key refuses a code another client holds)
// and commits; only then does the picture take its final name, the code's.
// While the row holds the code, a picture on the server under that name
// belongs to no stored product (one left by an add that failed): the rename
// replaces it. Only a picture that another stored product names in its
// address (stored by an older client, which named pictures after their
// files) is kept, and the add refused. A duplicate code, such a picture, an
// upload that fails or breaks off, and a failed commit remove this add's
// upload again; a commit whose reply was lost keeps it under its final name
// (the row may have been stored and then shows that picture). When the
// rename fails after the commit, the row is taken back, as long as nobody
// has changed it since, and the add fails as an upload that failed (Failed
// when the row could not be taken back). What the picture server could not
// be asked to remove stays under its passing name.
// beforeCommit, keepUploading (see uploadPicture) and afterCommit (between
// the commit and the rename) let a test break the connection or the upload,
// or change the row, at those points.
AddProductOutcome addProduct(db::Connection* connection, const ShopProduct& product, const QString& webHost,
                             const FtpTarget& ftp, const QByteArray& picture,
                             const std::function<void(db::Connection*)>& beforeCommit = {},
                             const std::function<bool(qint64 sent)>& keepUploading = {},
                             const std::function<void(db::Connection*)>& afterCommit = {});

}  // namespace members
