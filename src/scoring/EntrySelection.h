#pragma once
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>

#include "db/Database.h"
#include "scoring/EntryFilters.h"
#include "scoring/EntryScope.h"

// The athlete entries a list shows: zvk_xsbm rows joined with their form
// (zvk_bmxxb) and their item (zvk_mxxm), under a page's five filter slots and
// the account's scope. The tables keep their own names so that the fixed
// ORDER BY lists of the sort modes apply.
namespace scoring {

// "zvk_xsbm join zvk_bmxxb on ... join zvk_mxxm on ...".
QString entryTables();
// The filters and the scope together.
SqlCondition entryCondition(const EntryFilters& filters, const EntryScope& scope);

// The custom-order check of sort mode 6: how many of the selected entries of
// enabled categories have no running order (user4 = 0). Nothing when the
// count cannot be read.
std::optional<int> countEntriesWithoutCustomOrder(db::Connection* connection, const EntryFilters& filters,
                                                  const EntryScope& scope);
// The groups (in the server's order) and schools (by name) entered for the
// category and item of filters within the scope: what a page offers after
// an item is chosen.
struct EntryGroupsAndSchools {
    QList<int> groups;
    QStringList schools;
};
EntryGroupsAndSchools readEntryGroupsAndSchools(db::Connection* connection, const EntryFilters& filters,
                                                const EntryScope& scope);

inline const QString kCustomOrderMissing = QStringLiteral("此项目当前未设置自定义序，请选其它排序方式！");

}  // namespace scoring
