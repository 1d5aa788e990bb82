#include "admin/NoticeStore.h"

#include <QRandomGenerator>
#include <QThread>

namespace admin::notices {

std::optional<QList<NoticeHeading>> listNotices(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select xh,bt from zvk_xxb order by xh desc"));
    if (!r.isValid())
        return std::nullopt;
    QList<NoticeHeading> list;
    for (int i = 0; i < r.rowCount(); ++i) {
        r.seekRow(i);
        list.append({static_cast<int>(r.readInt(QStringLiteral("xh"))), r.readText(QStringLiteral("bt"))});
    }
    return list;
}

std::optional<NoticeText> readNotice(db::Connection* connection, int number)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select bt,nr,sq from zvk_xxb where xh=?"), {number});
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    return NoticeText{r.readText(QStringLiteral("bt")), r.readText(QStringLiteral("nr")),
                      r.readText(QStringLiteral("sq"))};
}

db::SqlStatus publishNotice(db::Connection* connection, const NoticeText& notice)
{
    // The highest row is read with a lock, so a second publisher usually
    // waits for the first to commit. A scan that had passed the top of the
    // table before it waited still reads the old highest number; its insert
    // then hits the key and the whole step runs again with a fresh read.
    // Two publishers that keep colliding (each a deadlock victim in turn)
    // get out of step by a short random pause.
    constexpr unsigned kDuplicateKey = 1062;
    db::SqlStatus inserted;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0)
            QThread::msleep(QRandomGenerator::global()->bounded(5, 40));
        const db::TransactionResult tx = db::runInTransaction(connection, [&] {
            db::ResultSet r = db::runQuery(
                connection, QStringLiteral("select xh from zvk_xxb order by xh desc limit 1 for update"));
            if (!r.isValid()) {
                inserted = db::SqlStatus();
                inserted.error = r.error();
                return false;
            }
            const qint64 number = r.readInt(QStringLiteral("xh")) + 1;
            inserted = db::runSql(connection,
                                  QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (?,?,?,?,'Y')"),
                                  {number, notice.title, notice.body, notice.closingLine});
            return inserted.ok;
        });
        if (tx.committed)
            return inserted;
        inserted.ok = false;
        if (tx.error.isSet())
            inserted.error = tx.error;
        if (inserted.error.code != kDuplicateKey && !db::isRetryableTransactionError(inserted.error))
            break;
    }
    return inserted;
}

namespace {
// Locks the notice; none when it still holds what was read.
std::optional<CheckedOutcome> lockNoticeAsRead(db::Connection* connection, int number, const NoticeText& read,
                                               db::DbError* error)
{
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select bt,nr,sq from zvk_xxb where xh=? for update"), {number});
    if (const auto failed = failedRead(r, error))
        return failed;
    if (r.rowCount() == 0 || r.readText(QStringLiteral("bt")) != read.title ||
        r.readText(QStringLiteral("nr")) != read.body || r.readText(QStringLiteral("sq")) != read.closingLine)
        return CheckedOutcome::Changed;
    return std::nullopt;
}
}  // namespace

CheckedWrite modifyNotice(db::Connection* connection, int number, const NoticeText& read, const NoticeText& notice)
{
    return writeOverReadRow(connection, [&](db::DbError* error) {
        if (const auto refused = lockNoticeAsRead(connection, number, read, error))
            return *refused;
        return outcomeOfWrite(db::runSql(connection, QStringLiteral("update zvk_xxb set bt=?,nr=?,sq=? where xh=?"),
                                         {notice.title, notice.body, notice.closingLine, number}),
                              error);
    });
}

CheckedWrite deleteNotice(db::Connection* connection, int number, const NoticeText& read)
{
    return writeOverReadRow(connection, [&](db::DbError* error) {
        if (const auto refused = lockNoticeAsRead(connection, number, read, error))
            return *refused;
        return outcomeOfWrite(db::runSql(connection, QStringLiteral("delete from zvk_xxb where xh=?"), {number}),
                              error);
    });
}

}  // namespace admin::notices
