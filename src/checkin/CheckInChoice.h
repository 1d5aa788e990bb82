#pragma once
#include <QString>

#include <functional>
#include <optional>

#include "registration/EntryFormContext.h"

// The unit and category chosen on the check-in page: every operation of the
// page and of the dialogs it opens works on this pair.
namespace checkin {

struct CheckInChoice {
    QString account;  // the unit account behind the chosen unit
    registration::CategoryChoice category;
};

using ChoiceAccessor = std::function<std::optional<CheckInChoice>()>;

}  // namespace checkin
