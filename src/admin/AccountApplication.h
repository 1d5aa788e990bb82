#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"

// A unit's application for an account, made from the login dialog, and the
// list that shows whether applications were approved.
namespace admin::application {

inline const QString kIncomplete = QStringLiteral("带*号的请填写完整!");
inline const QString kPasswordsDiffer = QStringLiteral("确认密码错误！");
inline const QString kNameTaken = QStringLiteral("用户名已存在！请换名。");
inline const QString kFailed = QStringLiteral("申请失败！");
inline const QString kSubmitted = QStringLiteral("申请成功！");

struct ApplicationForm {
    QString userName;      // yhm
    QString password;      // stored as its hash
    QString confirmation;  // must equal password
    QString name;          // xm
    QString telephone;     // lxdh
    QString unit;          // gzdw
    QString unitAddress;   // dwdz
    QString unitTelephone; // dwdh
    QString email;         // dzyj
    QString qq;            // qq
    QString remark;        // bz, the only optional field
};

enum class Result { Incomplete, PasswordsDiffer, NameTaken, Failed, Submitted };

struct SubmitOutcome {
    Result result = Result::Failed;
    QString message;     // the text to show
    db::DbError error;   // for Failed: why the insert was refused
};

// Checks the form and writes a unit account that is not yet approved, dated
// with the server time read when the login dialog opened.
SubmitOutcome submitApplication(db::Connection* connection, const ApplicationForm& form, const QDateTime& serverNow);

struct AuditRow {
    QString unit;       // gzdw
    QString approved;   // sfsh as stored
    QString appliedOn;  // the date part of sqrq ("" when none)
};

// Every unit account, not yet approved ones first, newest application first
// within each; nothing when the query failed.
std::optional<QList<AuditRow>> auditStatusRows(db::Connection* connection);

}  // namespace admin::application
