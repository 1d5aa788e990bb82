#pragma once
#include <QString>

#include "db/Database.h"

// The enrolment of a unit's entrants of a category as association members,
// each with a yearly fee account. The athlete entry dialog runs it after every
// save; the member fee dialog runs the same when it opens.
//
// Entrants are the unit's entries of the category that carry a member number
// (an ID-card number) and belong to the unit's registration form, in a
// category that uses membership (hyz "Y"). For each member number:
// - a member row (individual member, owned by the unit account, with the
//   form's unit name and the server's date) unless one exists, whoever owns
//   it; the name and sex are those of the entry with the smallest entry
//   number and item code, so one number always gives one member;
// - a fee account for the fee year (the year the category's registration
//   ends) unless one exists, at the annual fee of a standard whose age list
//   holds the entrant's age in that year (fee year minus the birth year in
//   characters 7 to 10 of the number). Where several standards list the age
//   the lowest fee applies, then the first member nature and member type.
// Existing members and accounts are never changed, so payments stay as they
// are. Numbers already present are skipped, not reported.
namespace members {

struct EnrolmentResult {
    bool membersOk = false;   // the member statement ran
    bool accountsOk = false;  // the account statement ran
    qint64 membersAdded = 0;
    qint64 accountsAdded = 0;
    db::DbError error;  // why the first statement that failed did
};

EnrolmentResult enrolEntrantsAsMembers(db::Connection* connection, const QString& account, const QString& category);

}  // namespace members
