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
};

std::optional<std::vector<FeeStandard>> loadFeeStandards(db::Connection* connection);
// Each write fails (ok false) when it matched no row.
db::SqlStatus insertFeeStandard(db::Connection* connection, const FeeStandard& standard);
db::SqlStatus updateFeeStandard(db::Connection* connection, const QString& oldNature, const QString& oldType,
                                const FeeStandard& standard);
db::SqlStatus deleteFeeStandard(db::Connection* connection, const QString& nature, const QString& type);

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
// failure leaves the old fees. The error of the failing statement, if any.
db::TransactionResult replaceCompetitionFees(db::Connection* connection, const CompetitionFeeSet& set);
db::SqlStatus deleteCompetitionFees(db::Connection* connection, const QString& category);

}  // namespace members
