#include "members/ShopProducts.h"

#include "db/GbkText.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace members {

bool isValidProductCode(const QString& code)
{
    const std::optional<QByteArray> bytes = db::toGbk(code);
    if (code.isEmpty() || !bytes || bytes->size() > 40)
        return false;
    return std::none_of(code.begin(), code.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

QString pictureFileName(const QString& code)
{
    const QByteArray bytes = db::toGbk(code).value_or(code.toUtf8());
    QString name;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        const bool kept = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '-';
        if (kept) {
            name += QLatin1Char(char(b));
            continue;
        }
        // A lead byte takes its trail byte along, so that no part of a
        // Chinese character is kept as a letter.
        const qsizetype width = b >= 0x81 && i + 1 < bytes.size() ? 2 : 1;
        for (qsizetype k = i; k < i + width; ++k) {
            name += QLatin1Char('_');
            name += QString::fromLatin1(bytes.mid(k, 1).toHex().toUpper());
        }
        i += width - 1;
    }
    return name + QStringLiteral(".jpg");
}

QString pictureAddress(const QString& webHost, const QString& fileName)
{
    return QStringLiteral("http://") + webHost + QStringLiteral("/image/") +
           QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

std::optional<qint64> countProducts(db::Connection* connection, const QString& code)
{
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select count(*) as n from zvk_mxcglb where nocp=?"), {code});
    if (!r.isValid())
        return std::nullopt;
    return r.readInt(QStringLiteral("n"));
}

namespace {
// Whether a stored product other than code shows the picture fileName: its
// address ends in "/image/" and the name, as typed or percent-encoded.
std::optional<bool> pictureShownByAnother(db::Connection* connection, const QString& code, const QString& fileName)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    db::ResultSet r = connection->query(
        QStringLiteral("select count(*) as n from zvk_mxcglb where nocp<>? and (cptp like ? or cptp like ?)"),
        {code, QStringLiteral("%/image/") + db::escapeLike(fileName),
         QStringLiteral("%/image/") + db::escapeLike(encoded)});
    if (!r.isValid())
        return std::nullopt;
    return r.readInt(QStringLiteral("n")) > 0;
}

// The name a picture travels under until its product is stored: the final
// name and a suffix that no other add draws, so that an upload never touches
// a picture that a product shows or another add is sending.
QString passingName(const QString& fileName)
{
    return fileName + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
}

const QString kInsertProduct = QStringLiteral(
    "insert into zvk_mxcglb (nocp, cptp, cplj, cpmc, cpcs, cpgg, cpsm, cpdj, sxf, sxrq) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

enum class Stored { Yes, No, Unknown };

// Inserts a product's row (its values in the insert's order), gives its
// uploaded picture the final name and commits, unless its code is taken or
// another stored product shows a picture of its name; out then says why.
// *renamed tells whether the picture took its final name. The transaction
// has ended when it returns.
Stored storeWithPicture(db::Connection* connection, const QVariantList& row, const QString& fileName,
                        const QString& passing, const FtpTarget& ftp, const AddProductHooks& hooks,
                        AddProductOutcome& out, bool* renamed)
{
    db::Transaction transaction(connection);
    if (!transaction.isActive()) {
        out.error = connection->lastError();
        return Stored::No;
    }
    const db::SqlStatus inserted = connection->exec(kInsertProduct, row);
    if (!inserted.ok) {
        out.stage = inserted.error.code == 1062 ? AddProductOutcome::Stage::Duplicate : AddProductOutcome::Stage::Failed;
        out.reason = inserted.error.userMessage();
        return Stored::No;
    }
    const std::optional<bool> shown = pictureShownByAnother(connection, row.at(0).toString(), fileName);
    if (!shown) {
        out.error = connection->lastError();
        return Stored::No;
    }
    if (*shown) {
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = QStringLiteral("服务器上已有同名图片：") + fileName;
        return Stored::No;
    }
    // The picture is in place before the row can be seen. Only commands go
    // to the picture server here, no transfer, bounded well within the
    // transaction's idle bound.
    const TransferResult moved = renamePicture(ftp, passing, fileName, hooks.interruption);
    if (!moved.ok) {
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = moved.reason;
        return Stored::No;
    }
    *renamed = true;
    if (hooks.beforeCommit)
        hooks.beforeCommit(connection);
    if (transaction.commit())
        return Stored::Yes;
    out.error = connection->lastError();
    return out.error.kind == db::ErrorKind::OutcomeUnknown ? Stored::Unknown : Stored::No;
}

// After a COMMIT that surely failed: the picture that took its final name
// goes again, unless a product holds the code by now, as another add of the
// code may have put its own picture there since. The code is held by
// inserting the row once more in a transaction that is rolled back: the key
// holds off any other add of the code until then, whatever the session's
// isolation level (a locking read that finds no row holds off an insert
// only under REPEATABLE READ). When that cannot be done the picture stays:
// one that no product shows is harmless, one that a product shows is not.
void removeUnlessStored(db::Connection* connection, const QVariantList& row, const QString& fileName,
                        const FtpTarget& ftp, const AddProductHooks& hooks)
{
    db::Transaction transaction(connection);
    if (!transaction.isActive() || !connection->exec(kInsertProduct, row).ok)
        return;
    if (hooks.beforeRemovingPicture)
        hooks.beforeRemovingPicture(connection);
    deletePicture(ftp, fileName, hooks.interruption);
}
}  // namespace

AddProductOutcome addProduct(db::Connection* connection, const ShopProduct& p, const QString& webHost,
                             const FtpTarget& ftp, const QByteArray& picture, const AddProductHooks& hooks)
{
    AddProductOutcome out;
    if (!connection)
        return out;
    const QString fileName = pictureFileName(p.code);
    const QString passing = passingName(fileName);
    const TransferResult uploaded = uploadPicture(ftp, passing, picture, hooks.keepUploading, hooks.interruption);
    if (!uploaded.ok) {
        // What reached the server of a broken-off upload goes.
        if (uploaded.began)
            deletePicture(ftp, passing, hooks.interruption);
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = uploaded.reason;
        return out;
    }
    const QVariantList row{p.code, pictureAddress(webHost, fileName), p.pictureLink, p.name, p.maker,
                           p.description, p.sizeSpecs, amountText(p.price), p.online,
                           p.recordedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    bool renamed = false;
    switch (storeWithPicture(connection, row, fileName, passing, ftp, hooks, out, &renamed)) {
    case Stored::Yes: out.stage = AddProductOutcome::Stage::Added; break;
    // The product may have been stored, and then shows its picture.
    case Stored::Unknown: break;
    case Stored::No:
        if (renamed)
            removeUnlessStored(connection, row, fileName, ftp, hooks);
        else
            deletePicture(ftp, passing, hooks.interruption);
        break;
    }
    return out;
}

}  // namespace members
