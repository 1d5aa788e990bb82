#pragma once
#include "support/RegionalFixture.h"

// The rest of the regional workload, so that every table of the database
// holds rows: judges and super users (and "admin") besides the unit
// accounts, regions, notices, the web statistics rows, judge assignments, a score
// record per entry, members with their yearly fee accounts and payments,
// fee standards, competition fees and shop products. Taken from the
// RegionalData that fillRegionalFixture() wrote, with a seeded generator of
// its own: the same rows on every run.
namespace bench {

struct EveryTableCounts {
    int judges = 0;
    int members = 0;
    int scores = 0;
};

// Adds those rows; stops the program when a statement fails.
EveryTableCounts fillEveryTable(db::Connection* connection, const RegionalData& data);

}  // namespace bench
