#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "members/FeeFigures.h"

// The member entrants of a category with their fee figures: one statement per
// listing, shared by the fee query page (unit summary and member grid) and
// the member fee dialog, and by the booking, which recomputes one member's
// figures under its account lock.
namespace members {

// How a category charges (zvk_hyxmsf.sffs); None when it has no fee rows.
enum class FeeMode { None = 0, PerCategory = 1, PerItem = 2 };

// The category's mode from its first fee row; nothing when the query failed.
std::optional<FeeMode> readFeeMode(db::Connection* connection, const QString& category);

// Which entrants a listing covers. Entrants are the category's entries with a
// member number on their unit's form, one per unit account and member number.
struct FeeEntrantFilter {
    QString category;
    FeeMode mode = FeeMode::None;
    std::optional<QString> hostUnit;  // the form's dddw ("" for forms without one); none: any
    QString account;       // the entry's unit account; empty: any
    QString memberNumber;  // one member; empty: all
    // The dialog: under PerItem only entries of charged items (an entrant
    // without one drops out). The fee query: every entry. Both count the
    // payments booked for the category with its fee year, so the two agree
    // when a category's code comes back in a later season or its end date
    // moves into another year.
    bool chargedEntriesOnly = false;
};

struct FeeEntrant {
    QString account;        // yhm
    QString memberNumber;   // hyh
    QString entryNumber;    // the smallest sfzh of the member's entries
    QString name;
    QString sex;
    int group = 0;          // zb of the entries
    int sequence = 0;       // the athlete's sequence (user3)
    QString items;          // item codes, ascending, joined by ","
    int feeYear = 0;
    // The form's details, for the unit summary.
    QString unitName, unitAddress, telephone, hostUnit;
    int formGroup = 0;
    QString athleteCount, entryCount;
    QString leaders, leaderPhones, coaches, coachPhones;
    MemberFeeFigures figures;
};

// Ordered by unit account, then sequence; nothing when the query failed. A
// category without a mode gives every entrant the fee 0 (the dialog lists
// nobody then: call it only with a mode).
std::optional<std::vector<FeeEntrant>> loadFeeEntrants(db::Connection* connection, const FeeEntrantFilter& filter);

}  // namespace members
