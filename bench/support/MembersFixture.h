#pragma once
#include <QString>
#include <QStringList>

#include <vector>

#include "support/RegionalFixture.h"

// The members part of the regional workload: every category uses
// membership (the even ones charged per category, the odd ones per item),
// every athlete has a member number, fee standards cover the ages 5 to 20,
// every entrant is enrolled with a yearly fee account, a third of the
// members have paid, and the first category has a form of every unit.
namespace bench {

inline constexpr int kMembersFeeYear = 2026;

struct MembersWorkload {
    QString allUnitsCategory;  // the category with a form of every unit
    QString twentyUnitAccount; // a unit with 20 member entrants in twentyUnitCategory
    QString twentyUnitCategory;
    QString twentyUnitName;
    int members = 0;
    int paidMembers = 0;
};

// Adds the members part to a database that holds the regional workload
// (written with writeRegionalData); regional gains the added forms and
// entries and the member numbers. Stops the program when a statement fails.
MembersWorkload fillMembersFixture(db::Connection* connection, RegionalData& regional);

}  // namespace bench
