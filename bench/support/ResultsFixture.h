#pragma once
#include <QString>
#include <QStringList>

#include <vector>

#include "support/RegionalFixture.h"

// The results part of the regional workload: rules for every item (the nine
// ranking scope and partition variants, award ratios, teams of 3 boys and 2
// girls or mixed teams of 4), a score record for every entry, and one more
// category whose items hold 15,000 score records, its first item 2,000.
namespace bench {

inline constexpr quint32 kResultsSeed = 20240506;

struct ResultsSize {
    int largeCategoryRecords = 15000;
    int largeItemRecords = 2000;
    int largeCategoryItems = 8;
};

struct ResultsWorkload {
    QString largeCategory;       // lbdm of the category of 15,000 records
    QString largeItem;           // mxxm of its item of 2,000 records
    QStringList largeItems;      // every item of that category
    // Items of the regional categories, one pair (category, item) for each
    // of the nine scope and partition variants.
    std::vector<std::pair<QString, QString>> variantItems;
    int scoreRecords = 0;
};

// Adds the results part to a database that holds the regional workload
// (written with writeRegionalData). One transaction; stops the program when
// a statement fails.
ResultsWorkload fillResultsFixture(db::Connection* connection, const RegionalData& regional,
                                   const ResultsSize& size = {}, quint32 seed = kResultsSeed);

}  // namespace bench
