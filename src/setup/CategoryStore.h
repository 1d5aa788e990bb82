#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"

// The writes behind the category half of the item management page: a
// category row, its venues and its copy in the web site's table, each
// operation in one transaction.
namespace setup {

struct CategoryRecord {
    QString code;  // lbdm, already upper-cased
    QString name;  // lbmc
    bool enabled = false;          // sfqy
    QDate opensAt;                 // qsrq
    QDate closesAt;                // jsrq
    int maxCountedItems = 0;       // zdxzxm
    bool usesMembership = false;   // hyz
};

// One row of the page's venue list.
struct VenueChoice {
    QString unit;         // dddw
    bool forced = false;  // qzcs "Y"
};

enum class CategoryOutcome {
    Done,
    DuplicateCode,  // another category has the code
    CodeInUse,      // the old code is still referred to (code change refused)
    HasItems,       // items remain (delete refused)
    Failed,         // a statement failed: error says why
};

struct CategoryResult {
    CategoryOutcome outcome = CategoryOutcome::Failed;
    db::DbError error;
};

// Inserts the category, the web copy when mirrorToWeb, and its venues.
CategoryResult addCategory(db::Connection* connection, const CategoryRecord& category,
                           const QList<VenueChoice>& venues, const QDate& createdOn, bool mirrorToWeb);

// Rewrites the category found under oldCode and brings its venues in line
// with the list. The code itself may change only while nothing refers to the
// old one.
CategoryResult modifyCategory(db::Connection* connection, const QString& oldCode, const CategoryRecord& category,
                              const QList<VenueChoice>& venues, bool mirrorToWeb);

// Deletes the category with its venues (and its web copy when mirrorToWeb);
// refused while it has items.
CategoryResult deleteCategory(db::Connection* connection, const QString& code, bool mirrorToWeb);

// True when an item, registration form, entry, score record, fee
// setting, fee payment or judge assignment names the code. Nothing when the
// query fails.
std::optional<bool> categoryCodeInUse(db::Connection* connection, const QString& code);

// The stored venues of a category (unit name, qzcs "Y"), by unit name.
QList<VenueChoice> readCategoryVenues(db::Connection* connection, const QString& code);

}  // namespace setup

namespace setup {

// A venue is taken up when the unit is bound to hold the category (qzcs "Y")
// or, not being bound, has chosen to hold it (sfcy "Y"). Registering units
// choose their host unit among the taken-up venues.
bool isVenueTakenUp(const QString& qzcs, const QString& sfcy);

}  // namespace setup
