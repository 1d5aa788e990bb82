#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "members/FeeEntrants.h"
#include "members/Money.h"

// The annual fee standards (zvk_hysfbz) and the competition fees
// (zvk_hyxmsf) as the fee settings page reads and writes them.
namespace members {

struct FeeStandard {
    QString nature;  // hyxz
    QString type;    // hylx; empty for none
    Cents fee = 0;   // hfbz
    QString ages;    // bztj, "/7/8/9/"

    bool operator==(const FeeStandard&) const = default;
};

std::optional<std::vector<FeeStandard>> loadFeeStandards(db::Connection* connection);
// The standard of the pair; nothing when the query failed, an unset value
// (found false) when no row has the pair.
struct FeeStandardRead {
    bool found = false;
    FeeStandard standard;
};
std::optional<FeeStandardRead> readFeeStandard(db::Connection* connection, const QString& nature, const QString& type,
                                               db::DbError* error = nullptr);
// Fails (ok false) when it matched no row.
db::SqlStatus insertFeeStandard(db::Connection* connection, const FeeStandard& standard);

// How a change of a row the user saw ended: Changed when the row is no
// longer as seen (another user changed or removed it), and nothing was
// written.
enum class SeenRowOutcome { Done, Changed, Failed };
struct SeenRowWrite {
    SeenRowOutcome outcome = SeenRowOutcome::Failed;
    db::DbError error;  // Failed: the failing statement's error, if any
};
// Updates the standard seen (named by its former pair) to standard, and
// deletes the standard seen: each in a transaction, its row locked and
// found still as seen (amount and age list compared as the list shows them).
SeenRowWrite updateFeeStandard(db::Connection* connection, const FeeStandard& seen, const FeeStandard& standard);
SeenRowWrite deleteFeeStandard(db::Connection* connection, const FeeStandard& seen);

// One row of the competition-fee list: a category with its mode, its
// charged items ("A01,B02") and its highest fee.
struct CompetitionFeeRow {
    QString category;
    QString categoryName;
    QString items;
    int mode = 0;
    Cents fee = 0;
};
std::optional<std::vector<CompetitionFeeRow>> loadCompetitionFeeList(db::Connection* connection);

// One stored fee row of a category.
struct StoredCompetitionFee {
    int mode = 0;     // sffs
    QString item;     // sfxm; empty for a PerCategory row
    Cents fee = 0;    // sfje
    bool operator==(const StoredCompetitionFee&) const = default;
};
// The category's fee rows by item code; nothing when the query failed.
std::optional<std::vector<StoredCompetitionFee>> loadCategoryFees(db::Connection* connection, const QString& category);

// The new fees of one category: one amount for the category, or one per
// charged item.
struct CompetitionFeeSet {
    QString category;
    FeeMode mode = FeeMode::None;
    Cents categoryFee = 0;                             // PerCategory
    std::vector<std::pair<QString, Cents>> itemFees;  // PerItem: item code, fee
};
// Replaces the category's fees in one transaction, the category row locked,
// so two clients replacing one category's fees end with one whole set and a
// failure leaves the old fees. With seen given (the fees a modify showed),
// only while the category's fee rows are still those; otherwise Changed.
SeenRowWrite replaceCompetitionFees(db::Connection* connection, const CompetitionFeeSet& set,
                                    const std::optional<std::vector<StoredCompetitionFee>>& seen = std::nullopt);
// Deletes the category's fees while they are still as the list showed them
// (its item codes, mode and highest fee); otherwise Changed.
SeenRowWrite deleteCompetitionFees(db::Connection* connection, const CompetitionFeeRow& seen);

}  // namespace members
