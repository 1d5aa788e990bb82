#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"
#include "setup/DeleteHolders.h"

// The writes behind the category half of the item management page: a
// category row, its venues and its copy in the web site's table, each
// operation in one transaction.
namespace setup {

struct CategoryRecord {
    QString code;  // lbdm, already upper-cased
    QString name;  // lbmc
    bool enabled = false;          // sfqy
    QDate opensAt;                 // qsrq; invalid: none (NULL)
    QDate closesAt;                // jsrq; invalid: none (NULL)
    int maxCountedItems = 0;       // zdxzxm
    bool usesMembership = false;   // hyz

    bool operator==(const CategoryRecord&) const = default;
};

// One row of the page's venue list.
struct VenueChoice {
    QString unit;         // dddw
    bool forced = false;  // qzcs "Y"

    bool operator==(const VenueChoice&) const = default;
};

// A category as the page shows it once read: its row (the code as stored)
// and its venues by unit name. A change or delete goes ahead only while the
// stored category is still this.
struct StoredCategory {
    CategoryRecord record;
    QList<VenueChoice> venues;

    bool operator==(const StoredCategory&) const = default;
};

// The code as stored: without surrounding blanks, upper-cased.
QString categoryCodeFromBox(const QString& typed);

enum class CategoryOutcome {
    Done,
    DuplicateCode,  // another category has the code
    CodeInUse,      // the old code is still referred to (code change refused)
    HasItems,       // items remain (delete refused)
    InUse,          // forms, entries or score records name it (delete refused): holders says which
    Changed,        // another user changed or deleted it since it was read: nothing written
    Failed,         // a statement failed: error says why
};

struct CategoryResult {
    CategoryOutcome outcome = CategoryOutcome::Failed;
    db::DbError error;
    QList<Holder> holders;                // for InUse
    std::optional<StoredCategory> stored; // after a change: the category as it is now
};

// Inserts the category, the web copy when mirrorToWeb, and its venues.
CategoryResult addCategory(db::Connection* connection, const CategoryRecord& category,
                           const QList<VenueChoice>& venues, const QDate& createdOn, bool mirrorToWeb);

// The category stored under code with its venues; nothing when the read
// fails or finds no such category.
std::optional<StoredCategory> readCategory(db::Connection* connection, const QString& code);

// Rewrites the category read as seen and brings its venues in line with the
// list, while it is still stored as seen (Changed otherwise). The code itself
// may change only while nothing refers to the old one; a code the server takes
// as the same (letter case, trailing blanks) is no change.
CategoryResult modifyCategory(db::Connection* connection, const StoredCategory& seen, const CategoryRecord& category,
                              const QList<VenueChoice>& venues, bool mirrorToWeb);

// Deletes the category read as seen, with its venues and its judges'
// assignments (and its web copy when mirrorToWeb), while it is still stored
// as seen. Refused while it has items, and while registration forms, entries
// or score records name it; fee settings and payments stay as they are.
CategoryResult deleteCategory(db::Connection* connection, const StoredCategory& seen, bool mirrorToWeb);

// True when an item, registration form, entry, score record, fee
// setting, fee payment or judge assignment names the code. Nothing when the
// query fails.
std::optional<bool> categoryCodeInUse(db::Connection* connection, const QString& code);

}  // namespace setup

namespace setup {

// A venue is taken up when the unit is bound to hold the category (qzcs "Y")
// or, not being bound, has chosen to hold it (sfcy "Y"). Registering units
// choose their host unit among the taken-up venues.
bool isVenueTakenUp(const QString& qzcs, const QString& sfcy);

}  // namespace setup
