#include "members/ShopProducts.h"

#include "db/GbkText.h"

#include <QUrl>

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
}  // namespace

AddProductOutcome addProduct(db::Connection* connection, const ShopProduct& p, const QString& webHost,
                             const FtpTarget& ftp, const QByteArray& picture,
                             const std::function<void(db::Connection*)>& beforeCommit,
                             const std::function<bool(qint64 sent)>& keepUploading)
{
    AddProductOutcome out;
    if (!connection)
        return out;
    const QString fileName = pictureFileName(p.code);
    db::Transaction transaction(connection);
    if (!transaction.isActive())
        return out;
    const db::SqlStatus inserted = connection->exec(
        QStringLiteral("insert into zvk_mxcglb (nocp, cptp, cplj, cpmc, cpcs, cpgg, cpsm, cpdj, sxf, sxrq) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {p.code, pictureAddress(webHost, fileName), p.pictureLink, p.name, p.maker, p.description, p.sizeSpecs,
         amountText(p.price), p.online, p.recordedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    if (!inserted.ok) {
        out.stage = inserted.error.code == 1062 ? AddProductOutcome::Stage::Duplicate : AddProductOutcome::Stage::Failed;
        out.reason = inserted.error.userMessage();
        return out;
    }
    const std::optional<bool> shown = pictureShownByAnother(connection, p.code, fileName);
    if (!shown) {
        out.error = connection->lastError();
        return out;
    }
    if (*shown) {
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = QStringLiteral("服务器上已有同名图片：") + fileName;
        return out;
    }
    const TransferResult uploaded = uploadPicture(ftp, fileName, picture, keepUploading);
    if (!uploaded.ok) {
        // What reached the server of a broken-off upload goes; when the
        // server cannot be reached now, the next add of the code replaces it.
        if (uploaded.began)
            deletePicture(ftp, fileName);
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = uploaded.reason;
        return out;  // the transaction rolls back
    }
    if (beforeCommit)
        beforeCommit(connection);
    if (!transaction.commit()) {
        out.error = connection->lastError();
        if (out.error.kind != db::ErrorKind::OutcomeUnknown)
            deletePicture(ftp, fileName);
        out.stage = AddProductOutcome::Stage::Failed;
        return out;
    }
    out.stage = AddProductOutcome::Stage::Added;
    return out;
}

}  // namespace members
