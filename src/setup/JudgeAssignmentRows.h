#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "db/Database.h"

// The assignments of one judge to the venues of one category (zvk_cpzc).
namespace setup::judging {

struct JudgeDetails {
    QString name;      // xm
    QString workUnit;  // gzdw
    QString phone;     // lxdh
};

// One venue of the category with the judge's assignment there, if any.
struct AssignmentRow {
    bool chosen = false;  // the judge officiates here
    QString hostUnit;     // zcdw
    QString scope;        // zcfw
    QString coJudge1;     // hzcp1
    QString coJudge2;     // hzcp2
    QString coJudge3;     // hzcp3
    QDate startDate;      // zcqsrq; invalid: none
    QDate endDate;        // zcjsrq; invalid: none
};

struct AssignmentColumn {
    QString title;
    int width;
};
// The eight grid columns: 选择, 执裁定点单位, 执裁范围, three co-judges, two dates.
const QList<AssignmentColumn>& assignmentColumns();

// The value a date cell is stored as: the date, or NULL when the cell is empty.
QVariant storedDate(const QDate& date);
// The date a stored value shows as: invalid for NULL and for the old empty
// date of the year 100.
QDate shownDate(const QDateTime& stored);

// A message naming the first text of a chosen row too long for its column;
// empty when everything fits.
QString overlongText(const QList<AssignmentRow>& rows);

std::optional<JudgeDetails> readJudgeDetails(db::Connection* connection, const QString& judge);

// The venues of category that judges serve (forced, or opting in while not
// forced), each with the judge's assignment there; nothing when the read fails.
std::optional<QList<AssignmentRow>> readVenueRows(db::Connection* connection, const QString& judge,
                                                  const QString& category);

// Writes the judge's details and replaces the judge's assignments of category
// with the chosen rows, all in one transaction: either everything is stored
// or nothing changes.
db::SqlStatus writeAssignments(db::Connection* connection, const QString& judge, const JudgeDetails& details,
                               const QString& category, const QList<AssignmentRow>& rows);

}  // namespace setup::judging
