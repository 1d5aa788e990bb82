#include "admin/NoticeStore.h"

namespace notices {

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
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select max(xh) aa from zvk_xxb "));
    if (!r.isValid()) {
        db::SqlStatus failed;
        failed.error = r.error();
        return failed;
    }
    const qint64 number = r.readInt(QStringLiteral("aa")) + 1;
    // Two publishers may compute the same number; the key then refuses the
    // second insert and it is reported as failed.
    return db::runSql(connection, QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (?,?,?,?,'Y')"),
                      {number, notice.title, notice.body, notice.closingLine});
}

db::SqlStatus modifyNotice(db::Connection* connection, int number, const NoticeText& notice)
{
    return db::runSql(connection, QStringLiteral("update zvk_xxb set bt=?,nr=?,sq=? where xh=?"),
                      {notice.title, notice.body, notice.closingLine, number});
}

db::SqlStatus deleteNotice(db::Connection* connection, int number)
{
    return db::runSql(connection, QStringLiteral("delete from zvk_xxb where xh=?"), {number});
}

}  // namespace notices
