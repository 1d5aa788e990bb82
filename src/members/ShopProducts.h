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
    // Failed: why the commit failed, when it did; OutcomeUnknown when its
    // reply was lost, so that the product may have been stored.
    db::DbError error;
};

// What a caller hands an add besides the product.
struct AddProductHooks {
    // Breaks off the add's sessions with the picture server (the job's break-off).
    TransferInterruption* interruption = nullptr;
    // For tests, to break off the upload, or to break a link or change rows
    // at these points: asked before each part of the upload (see
    // uploadPicture); inside the transaction once the picture has its final
    // name, just before the COMMIT; after a COMMIT that failed, once the code
    // is held again and before its picture is removed.
    std::function<bool(qint64 sent)> keepUploading;
    std::function<void(db::Connection*)> beforeCommit;
    std::function<void(db::Connection*)> beforeRemovingPicture;
};

// Stores the product and its picture so that no product is ever seen
// without its picture under its final name, and no transaction is open
// while the picture travels. The picture goes up first, under a name of its
// own in the picture folder that no other add uses. Then one short
// transaction inserts the row (the key refuses a code another client holds,
// and holds off any other add of the code until it ends), checks that no
// other stored product shows a picture of the code's name, gives the
// picture that name and commits; the rename is the only wait on the picture
// server inside it, one session of commands within
// kCommandSessionSeconds. While the row holds the code, a picture of that
// name belongs to no stored product (one left by an add that failed): the
// rename replaces it. Only a picture that another stored product names in
// its address (stored by an older client, which named pictures after their
// files) is kept, and the add refused.
//
// What may be left: a duplicate code, such a picture, an upload or rename
// that fails remove this add's upload again. A COMMIT whose reply was lost
// keeps the picture (the row may have been stored and then shows it). After
// a COMMIT that surely failed the picture goes again, but only while no
// product holds the code: another add of it may have put its own picture
// there since. What the picture server could not be asked to remove stays,
// as does what an add broken off by its interruption leaves (it asks the
// server nothing more), and a picture whose rename lost its answer may
// stand under its final name: each a picture that no product shows.
AddProductOutcome addProduct(db::Connection* connection, const ShopProduct& product, const QString& webHost,
                             const FtpTarget& ftp, const QByteArray& picture, const AddProductHooks& hooks = {});

}  // namespace members
