#pragma once
#include <QList>
#include <QString>

#include <optional>

#include "db/Database.h"

// What the athlete entry dialog read of an athlete it changes, and the check,
// inside the save's transaction, that the athlete's rows still hold it: a
// change saved by another user since (a new name, another item, the athlete
// renumbered or deleted) is never undone by a save that did not see it.
namespace registration {

// The athlete's columns as the dialog read them (from one of his rows).
struct AthleteAsRead {
    QString memberNumber;  // hyh
    QString name;          // xsxm
    QString sex;           // xb
    QString instructor;    // fdy
};

// One item row of the dialog as read: the item's code, and the athlete's
// entry for it (empty code: not entered).
struct AthleteItemAsRead {
    QString itemCode;
    QString enteredCode, remark, teammates;
};

// Locks the athlete's rows (unit account, category, entry number) and tells
// whether they still hold what the dialog read: some row carries the
// athlete's columns as read, and each item the dialog showed is entered, with
// its remark and teammates, exactly as read. Nothing when the read fails
// (error then says why).
std::optional<bool> athleteStillAsRead(db::Connection* connection, const QString& account, const QString& category,
                                       const QString& entryNumber, const AthleteAsRead& athlete,
                                       const QList<AthleteItemAsRead>& items, db::DbError* error);

}  // namespace registration
