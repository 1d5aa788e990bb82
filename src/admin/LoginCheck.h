#pragma once
#include <QDateTime>
#include <QString>

#include "app/Session.h"
#include "db/Database.h"

// The checks behind the login button, apart from the dialog.
namespace admin::login {

inline const QString kUnitLoginClosed = QStringLiteral("当前系统设置为禁止登录状态");
inline const QString kFillInNameAndPassword = QStringLiteral("请填写用户名和密码!");
inline const QString kWrongNameOrPassword = QStringLiteral("用户名或密码错误!");
inline const QString kNotApproved = QStringLiteral("您的用户名还未审核，暂时不能登录。");

struct LoginOutcome {
    bool ok = false;
    QString message;       // the refusal shown to the user; empty on success
    QString userName;      // yhm as the database holds it
    QString passwordHash;  // mm after the login (a clear password is replaced)
    QString unit;          // gzdw
    app::AccountIdentity identity;  // what the write check matches (work unit, sqrq)
};

// Checks a login with the role chosen in the type list (db::UserRole). The
// account row is read by user name and role and the typed password is
// verified here, never compared in SQL; every failure to match gives the same
// message. A clear password of an older database that matches is replaced by
// its hash on the spot.
LoginOutcome checkLogin(db::Connection* connection, const QString& role, const QString& userName,
                        const QString& password, const QString& unitLoginOpen);

// After a successful check: stores the last-login date (the server time read
// when the login dialog opened; an unknown time is not written).
void recordLoginDate(db::Connection* connection, const QString& userName, const QDateTime& serverNow);

}  // namespace admin::login
