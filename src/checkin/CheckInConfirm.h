#pragma once
#include <QString>

#include "db/Database.h"
#include "registration/EntryFormStore.h"

// Storing the reviewer's corrections and the check-in flag of a unit's form.
// Only the boxes the reviewer changed are written, each only while the stored
// form still holds what the page showed in it: a change the unit saved in
// between in another box stays, and one in a changed box stops the whole
// confirmation.
namespace checkin {

enum class Confirm {
    Saved,
    ChangedElsewhere,  // a changed box's column no longer holds what was shown; nothing written
    OutOfReach,        // the form is gone or no longer at the reviewer's venue
    Failed,
};

struct ConfirmResult {
    Confirm outcome = Confirm::Failed;
    db::DbError error;
    // Saved: the form as stored after the write.
    registration::EntryFormRecord stored;
};

// shown: the form as the page loaded it (its checkInFlag "Y" or empty);
// typed: the checked boxes; flag: the check box's value ("Y" or empty).
// The host unit is never written here.
ConfirmResult confirmCheckInForm(db::Connection* connection, const QString& account, const QString& category,
                                 const registration::VenueScope& venue, const registration::EntryFormRecord& shown,
                                 const registration::EntryFormRecord& typed, const QString& flag);

}  // namespace checkin
