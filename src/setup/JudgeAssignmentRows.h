#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "db/Database.h"

// The assignments of one judge to the venues of one category (zvk_cpzc).
namespace setup::judging {

struct JudgeDetails {
    QString name;      // xm
    QString workUnit;  // gzdw
    QString phone;     // lxdh

    bool operator==(const JudgeDetails&) const = default;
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

// The judge's stored assignments of category, all of them (also at venues
// the grid no longer lists), each row as one text, in key order: what an
// execute replaces, as read. Nothing when the read fails.
std::optional<QStringList> readStoredAssignments(db::Connection* connection, const QString& judge,
                                                 const QString& category);

// What the dialog read before the execute: the judge's details and stored
// assignments of the category.
struct SeenAssignments {
    JudgeDetails details;
    QStringList stored;  // as readStoredAssignments gives them
};

enum class WriteResult {
    Written,
    Changed,  // the judge's details or assignments of the category changed since they were read
    Failed,
};
struct WriteOutcome {
    WriteResult result = WriteResult::Failed;
    db::DbError error;          // for Failed
    SeenAssignments nowStored;  // when written: what is stored now
};

// Writes the judge's details and replaces the judge's assignments of category
// with the chosen rows, all in one transaction and only while the details and
// the assignments are still stored as seen: either everything is stored or
// nothing changes.
WriteOutcome writeAssignments(db::Connection* connection, const QString& judge, const SeenAssignments& seen,
                              const JudgeDetails& details, const QString& category, const QList<AssignmentRow>& rows);

}  // namespace setup::judging
