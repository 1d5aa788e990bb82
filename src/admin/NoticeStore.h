#pragma once
#include <QList>
#include <optional>

#include "admin/CheckedWrite.h"
#include "admin/NoticeLayout.h"
#include "db/Database.h"

// The notice table zvk_xxb: what the pages, the dialog and the login dialog
// read and write.
namespace admin::notices {

struct NoticeHeading {
    int number = 0;  // xh
    QString title;   // bt
};

// Every notice, highest number first; nothing when the query failed.
std::optional<QList<NoticeHeading>> listNotices(db::Connection* connection);

// The notice with that number; nothing when the query failed or found none.
std::optional<NoticeText> readNotice(db::Connection* connection, int number);

// A new notice numbered one above the highest (1 for the first). The number
// query failing counts as a failed write.
db::SqlStatus publishNotice(db::Connection* connection, const NoticeText& notice);
// The notice with that number, changed or deleted only while it still holds
// the texts the user saw (read): a number freed by a deletion goes to the
// next notice published, so the number alone may name another notice by
// now. Changed when it does, or when no notice has the number any more.
CheckedWrite modifyNotice(db::Connection* connection, int number, const NoticeText& read, const NoticeText& notice);
CheckedWrite deleteNotice(db::Connection* connection, int number, const NoticeText& read);

}  // namespace admin::notices
