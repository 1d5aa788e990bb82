#pragma once
#include <QString>

#include <array>
#include <optional>

#include "registration/EntryFormStore.h"

// The rules of the check-in page that need neither a window nor the
// database: who may review, which venue holds the statements, and the checks
// of the form boxes before a confirmation is sent.
namespace checkin {

// Who reviews check-ins: the account running a host unit (for the units
// registered at its venue) or a super user (for every unit).
enum class Reviewer { None, HostUnit, Super };
Reviewer reviewerOf(const QString& role, const QString& hostUnit);

// The venue the reviewer's statements are held to: the host unit of a unit
// user, nothing for a super user.
registration::VenueScope reviewerVenue(const QString& role, const QString& hostUnit);

// The form's boxes as shown on the page.
struct CheckInFormInput {
    QString unitName, address, postcode, phone, expectedAthletes;
    QString leaderNames, leaderPhone, coachNames, coachPhone;
    // persons and days: leaders and coaches male, female; athletes male, female
    std::array<QString, 8> lodging;
};

struct FormInputCheck {
    std::optional<QString> refusal;  // the message; nothing when the boxes may be stored
    registration::EntryFormRecord record;  // the values to store when there is no refusal
};
// The nine required boxes must not be empty (blanks count as filled), the
// expected count must be a whole number and every lodging box a whole number
// or empty (stored as 0).
FormInputCheck checkCheckInForm(const CheckInFormInput& input);

// What a reviewer is told when a form is no longer within reach: deleted, or
// moved to another venue since the lists were filled.
QString formOutOfReachMessage();

}  // namespace checkin
