#pragma once
#include "db/Database.h"
#include "db/GbkText.h"

#include <QLoggingCategory>
#include <errmsg.h>
#include <mysqld_error.h>

// What the files of the connection share: how a failure is classified and
// described. Not for use outside db/.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace db::detail {

inline bool isConnectionLoss(unsigned code)
{
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    // Over TLS, a server that was killed or restarted, or that stopped
    // answering until the read timeout, fails the statement in the TLS layer.
    // (When connecting, the same code means a server that is not secure.)
    case CR_SSL_CONNECTION_ERROR:
    case 1927:  // ER_CONNECTION_KILLED
    case ER_SERVER_SHUTDOWN:
    case 4031:  // idle timeout
        return true;
    default:
        return false;
    }
}

inline bool looksLikeRead(const QString& sql)
{
    const QString head = sql.trimmed().left(8).toLower();
    return head.startsWith(QLatin1String("select")) || head.startsWith(QLatin1String("show")) ||
           head.startsWith(QLatin1String("set names"));
}

// True when the statement's first word is SELECT.
inline bool isSelect(const QString& sql)
{
    const QString head = sql.trimmed().left(7).toLower();
    return head.startsWith(QLatin1String("select")) && (head.size() == 6 || !head.at(6).isLetterOrNumber());
}

inline DbError makeError(ErrorKind kind, unsigned code, const QString& message, const QString& sql)
{
    DbError e;
    e.kind = kind;
    e.code = code;
    e.message = message;
    e.statement = sql;
    return e;
}

inline DbError notGbkError(const QString& text, const QString& sql)
{
    DbError e = makeError(ErrorKind::NotGbk, 0, QStringLiteral("text not representable in GBK"), sql);
    e.offendingText = firstNonGbkCharacter(text);
    return e;
}

}  // namespace db::detail
