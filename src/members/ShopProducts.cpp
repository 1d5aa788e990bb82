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

// Inserts a product's row (its values in the insert's order) and commits
// it, unless its code is taken or another stored product shows a picture of
// its name; out then says why. The transaction has ended when it returns.
bool storeRow(db::Connection* connection, const QVariantList& row, const QString& fileName,
              const std::function<void(db::Connection*)>& beforeCommit, AddProductOutcome& out)
{
    db::Transaction transaction(connection);
    if (!transaction.isActive())
        return false;
    const db::SqlStatus inserted = connection->exec(
        QStringLiteral("insert into zvk_mxcglb (nocp, cptp, cplj, cpmc, cpcs, cpgg, cpsm, cpdj, sxf, sxrq) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        row);
    if (!inserted.ok) {
        out.stage = inserted.error.code == 1062 ? AddProductOutcome::Stage::Duplicate : AddProductOutcome::Stage::Failed;
        out.reason = inserted.error.userMessage();
        return false;
    }
    const std::optional<bool> shown = pictureShownByAnother(connection, row.at(0).toString(), fileName);
    if (!shown) {
        out.error = connection->lastError();
        return false;
    }
    if (*shown) {
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = QStringLiteral("服务器上已有同名图片：") + fileName;
        return false;
    }
    if (beforeCommit)
        beforeCommit(connection);
    if (!transaction.commit()) {
        out.error = connection->lastError();
        return false;
    }
    return true;
}

// Deletes the row that an add stored (row: its values, in the insert's
// order) while it is still as that add wrote it: a row that somebody has
// changed since is theirs now, and stays.
db::TransactionResult takeBack(db::Connection* connection, const QVariantList& row)
{
    return db::runInTransaction(connection, [&] {
        const db::SqlStatus deleted = connection->exec(
            QStringLiteral("delete from zvk_mxcglb where nocp=? and cptp<=>? and cplj<=>? and cpmc<=>? and "
                           "cpcs<=>? and cpgg<=>? and cpsm<=>? and cpdj<=>cast(? as decimal(10,2)) and sxf<=>? "
                           "and sxrq<=>cast(? as datetime)"),
            row);
        return deleted.ok && deleted.rows == 1;
    });
}
}  // namespace

AddProductOutcome addProduct(db::Connection* connection, const ShopProduct& p, const QString& webHost,
                             const FtpTarget& ftp, const QByteArray& picture,
                             const std::function<void(db::Connection*)>& beforeCommit,
                             const std::function<bool(qint64 sent)>& keepUploading,
                             const std::function<void(db::Connection*)>& afterCommit)
{
    AddProductOutcome out;
    if (!connection)
        return out;
    const QString fileName = pictureFileName(p.code);
    const QString passing = passingName(fileName);
    const TransferResult uploaded = uploadPicture(ftp, passing, picture, keepUploading);
    if (!uploaded.ok) {
        // What reached the server of a broken-off upload goes.
        if (uploaded.began)
            deletePicture(ftp, passing);
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = uploaded.reason;
        return out;
    }
    const QVariantList row{p.code, pictureAddress(webHost, fileName), p.pictureLink, p.name, p.maker,
                           p.description, p.sizeSpecs, amountText(p.price), p.online,
                           p.recordedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    if (!storeRow(connection, row, fileName, beforeCommit, out)) {
        // A product whose commit lost its reply may have been stored, and
        // then shows the picture under its final name.
        if (out.error.kind != db::ErrorKind::OutcomeUnknown || !renamePicture(ftp, passing, fileName).ok)
            deletePicture(ftp, passing);
        return out;
    }
    if (afterCommit)
        afterCommit(connection);
    const TransferResult renamed = renamePicture(ftp, passing, fileName);
    if (renamed.ok) {
        out.stage = AddProductOutcome::Stage::Added;
        return out;
    }
    // A product is not left stored without its picture.
    const db::TransactionResult takenBack = takeBack(connection, row);
    deletePicture(ftp, passing);
    if (!takenBack.committed) {
        out.error = takenBack.error;
        return out;
    }
    out.stage = AddProductOutcome::Stage::UploadFailed;
    out.reason = renamed.reason;
    return out;
}

}  // namespace members
