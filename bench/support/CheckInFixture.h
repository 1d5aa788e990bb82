#pragma once
#include <QString>

#include "db/Database.h"
#include "support/RegionalFixture.h"

// What the check-in measures add to the regional workload: every unit holds
// a form in the category of the large form, all registered at one host unit,
// so that its reviewer chooses among 300 units.
namespace bench {

struct CheckInWorkload {
    QString category;     // the large form's category
    QString hostUnit;     // where every form of it is registered
    QString hostAccount;  // the unit account running the host unit
    QString hostAccountUnit;
    int forms = 0;        // forms of the category after the additions
};

// Adds the missing forms (no athletes), moves every form of the category to
// the host unit and marks the large form as checked in. Stops the program
// when a statement fails.
CheckInWorkload addCheckInForms(db::Connection* connection, const RegionalData& data);

}  // namespace bench
