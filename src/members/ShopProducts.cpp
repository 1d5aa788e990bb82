#include "members/ShopProducts.h"

#include <QRegularExpression>
#include <QUrl>

namespace members {

bool isValidProductCode(const QString& code)
{
    static const QRegularExpression kForm(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    return kForm.match(code).hasMatch();
}

QString pictureFileName(const QString& code) { return code + QStringLiteral(".jpg"); }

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

AddProductOutcome addProduct(db::Connection* connection, const ShopProduct& p, const QString& webHost,
                             const FtpTarget& ftp, const QByteArray& picture,
                             const std::function<void(db::Connection*)>& beforeCommit)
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
    const TransferResult uploaded = uploadPicture(ftp, fileName, picture);
    if (!uploaded.ok) {
        out.stage = AddProductOutcome::Stage::UploadFailed;
        out.reason = uploaded.reason;
        return out;  // the transaction rolls back
    }
    if (beforeCommit)
        beforeCommit(connection);
    if (!transaction.commit()) {
        deletePicture(ftp, fileName);
        out.stage = AddProductOutcome::Stage::Failed;
        return out;
    }
    out.stage = AddProductOutcome::Stage::Added;
    return out;
}

}  // namespace members
