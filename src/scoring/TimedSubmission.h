#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "db/Database.h"
#include "scoring/EntryScope.h"

// Storing one round from the timing screen into the athlete's score record,
// in one transaction: the entry is read with a lock within the account's
// scope, a bare record is added when there is none (sfyx 'N'), and the
// round's columns are set with sfyx 'Y' only while they are still empty, so
// that two judges cannot both store one round.
namespace scoring {

struct TimedRound {
    QString account;      // yhm of the entry
    QString entryNumber;  // sfzh
    QString categoryCode;
    QString itemCode;
    int firstScore = 1;   // raw score number of the round's first score
    QStringList scores;   // the round's texts, in order
    QString userName;     // scyh of a new record
    QDateTime serverNow;  // scrq of a new record
    EntryScope scope;
};

enum class SubmitResult {
    Created,       // a new record holds the round: "上传成功"
    Updated,       // the existing record took the round: "成功"
    NotNumber,     // a score is no number; nothing was sent
    AlreadyTaken,  // the round's columns were filled meanwhile
    Failed,        // no entry within the scope, or a statement failed
};

struct SubmitOutcome {
    SubmitResult result = SubmitResult::Failed;
    QStringList scoreTexts;  // the stored scores as the grid shows them
    db::DbError error;
};

// afterLock, when given, runs once the entry is locked (tests break the
// connection there).
SubmitOutcome submitTimedRound(db::Connection* connection, const TimedRound& round,
                               const std::function<void()>& afterLock = {});

inline const QString kRoundTaken = QStringLiteral("该轮成绩已由其他裁判录入！");
inline const QString kScoreNotNumber = QStringLiteral("成绩必须为数字！");
inline const QString kSubmitFailed = QStringLiteral("提交失败！");

}  // namespace scoring
