/*
 * Builds and runs the queries that select athlete entries for the lists: the joined table text,
 * the combined filter and scope condition, the count of entries without a custom order, and the
 * group and school options. Conditions are text plus bound values, always filters before scope, so
 * the values line up with their placeholders.
 */
#include "scoring/EntrySelection.h"

namespace scoring {

QString entryTables()
{
    // An entry finds its form by user name and category, and its item by category and item code.
    return QStringLiteral(
        "zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm"
        " join zvk_mxxm on zvk_mxxm.lbdm=zvk_bmxxb.mxlb and zvk_mxxm.mxxm=zvk_xsbm.mxxm");
}

SqlCondition entryCondition(const EntryFilters& filters, const EntryScope& scope)
{
    SqlCondition condition = filters.condition();
    return condition.andAlso(scope.condition());
}

std::optional<int> countEntriesWithoutCustomOrder(db::Connection* connection, const EntryFilters& filters,
                                                  const EntryScope& scope)
{
    const SqlCondition where = entryCondition(filters, scope);
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select count(*) as n from ") + entryTables() +
            QStringLiteral(" join zvk_mxlb on zvk_mxlb.lbdm=zvk_mxxm.lbdm and zvk_mxlb.sfqy='Y'"
                           " where ifnull(zvk_xsbm.user4,0)=0 and ") +
            where.text,
        where.values);
    // A failed query or a result without rows gives nothing rather than a count of 0.
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    return static_cast<int>(r.readInt(QStringLiteral("n")));
}

EntryGroupsAndSchools readEntryGroupsAndSchools(db::Connection* connection, const EntryFilters& filters,
                                                const EntryScope& scope)
{
    // Only the category and item slots narrow the options, so a chosen group, school or sex does
    // not shrink its own choice list.
    EntryFilters itemOnly;
    itemOnly.category = filters.category;
    itemOnly.item = filters.item;
    const SqlCondition where = entryCondition(itemOnly, scope);
    // zvk_mxxm is not joined here, because the kept filters and the scope refer only to zvk_xsbm,
    // zvk_bmxxb and the scope's own subqueries.
    const QString from = QStringLiteral(" from zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm"
                                        " and zvk_bmxxb.mxlb=zvk_xsbm.lbdm where ");
    EntryGroupsAndSchools found;
    db::ResultSet groups = db::runQuery(
        connection, QStringLiteral("select distinct zvk_xsbm.zb") + from + where.text + QStringLiteral(" order by zvk_xsbm.zb"),
        where.values);
    for (groups.seekRow(0); !groups.atEnd(); groups.nextRow())
        found.groups << static_cast<int>(groups.readInt(QStringLiteral("zb")));
    db::ResultSet schools = db::runQuery(
        connection, QStringLiteral("select distinct zvk_bmxxb.xx") + from + where.text + QStringLiteral(" order by zvk_bmxxb.xx"),
        where.values);
    for (schools.seekRow(0); !schools.atEnd(); schools.nextRow())
        found.schools << schools.readText(QStringLiteral("xx"));
    return found;
}

}  // namespace scoring
