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

// Stores the product and its picture together: the row is inserted in a
// transaction first (the key refuses a code another client holds), the
// picture uploaded, and the row committed only when the upload succeeded.
// A failed commit removes the uploaded picture again, unless its reply was
// lost (the row may have been stored and then shows that picture).
// beforeCommit lets a test break the connection at that point.
AddProductOutcome addProduct(db::Connection* connection, const ShopProduct& product, const QString& webHost,
                             const FtpTarget& ftp, const QByteArray& picture,
                             const std::function<void(db::Connection*)>& beforeCommit = {});

}  // namespace members
