#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Database.h"
#include "scoring/EntryFilters.h"
#include "scoring/EntryScope.h"

// What the report pages read: the enabled categories, and the athlete
// entries of the sheets under a page's filters at the account's host unit.
namespace reports {

// Sub pages 0 to 4 work on the forms held at the account's host unit, for
// every role: an account without one works on the forms that name none.
scoring::EntryScope reportScope(const QString& hostUnitName);
scoring::EntryScope currentReportScope();

struct CategoryRow {
    QString code;  // lbdm
    QString name;  // lbmc
};
// Enabled categories by scrq, then lbdm; nothing when the query fails.
std::optional<QList<CategoryRow>> readEnabledCategories(db::Connection* connection);

struct ItemRow {
    QString code;  // mxxm
    QString name;  // xmmc
};
// The items of a category by code.
std::optional<QList<ItemRow>> readCategoryItems(db::Connection* connection, const QString& categoryCode);

struct SheetEntry {
    QString entryNumber;  // sfzh
    QString name;         // xsxm
    QString sex;          // xb
    QString school;       // the form's xx
    int groupCode = 0;    // zb
    QString itemCode;     // mxxm
    QString itemName;     // xmmc
    int customOrder = 0;  // user4; NULL reads as 0
    QString account;      // yhm
};

// The entries of enabled categories under the filters and scope, ordered by
// orderClause (one of the fixed sort-mode lists, or empty for none).
std::optional<QList<SheetEntry>> readSheetEntries(db::Connection* connection, const scoring::EntryFilters& filters,
                                                  const scoring::EntryScope& scope, const QString& orderClause);

}  // namespace reports
