/*
 * Builds the parameterised statements and conditions of the statistics sub page from its filters
 * and the asking user's access. formCondition holds the category, group and host-unit tests plus
 * the access scope, and entryCondition adds the item, sex, check-in and school-row tests on top of
 * it. The public builders join these to fixed statement text and carry the bound values in
 * placeholder order. Each listing builder returns nothing until a category has been chosen, so
 * callers must check the optional before running anything.
 */
#include "reports/EntryStatisticsQueries.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "reports/ReportData.h"

namespace reports {

namespace {

using scoring::SqlCondition;

// Only the value is bound; the column is always a fixed literal from this file, so no filter text
// reaches the statement itself.
SqlCondition equals(const char* column, const QVariant& value)
{
    return {QString::fromLatin1(column) + QStringLiteral("=?"), {value}};
}

// Only a unit user gets a test, the host-unit scope from reportScope; every other role gets an
// empty condition that adds nothing.
SqlCondition accessCondition(const StatisticsAccess& access)
{
    return access.heldToHostUnit ? reportScope(access.hostUnitName).condition() : SqlCondition();
}

// The category, group and host-unit filters and the access: what the school
// list, the host-unit list and the participation counts share.
SqlCondition formCondition(const EntryStatisticsFilters& f, const StatisticsAccess& access)
{
    SqlCondition c;
    if (!f.category.isEmpty())
        c.andAlso(equals("zvk_bmxxb.mxlb", f.category));
    if (f.group)
        c.andAlso(equals("zvk_bmxxb.zb", *f.group));
    if (f.hostUnit)
        c.andAlso(equals("zvk_bmxxb.dddw", *f.hostUnit));
    // The access test is added last, so its bound values follow those of the filters.
    return c.andAlso(accessCondition(access));
}

// The entries under all seven filters; built on formCondition, so the form-level tests always come
// first in the value list.
SqlCondition entryCondition(const EntryStatisticsFilters& f, const StatisticsAccess& access)
{
    SqlCondition c = formCondition(f, access);
    if (!f.item.isEmpty())
        c.andAlso(equals("zvk_xsbm.mxxm", f.item));
    if (!f.sex.isEmpty())
        c.andAlso(equals("zvk_xsbm.xb", f.sex));
    // Check-in is the form's user5: only 'Y' counts as checked in. The coalesce makes a null user5
    // count as not checked in, since a plain <> would drop rows whose user5 is null.
    if (f.checkIn == CheckInFilter::CheckedIn)
        c.andAlso({QStringLiteral("zvk_bmxxb.user5='Y'"), {}});
    else if (f.checkIn == CheckInFilter::NotCheckedIn)
        c.andAlso({QStringLiteral("coalesce(zvk_bmxxb.user5,'')<>'Y'"), {}});
    // Matches the row's account, category and group, the same three columns the entry join uses,
    // with three values in placeholder order.
    if (f.school)
        c.andAlso({QStringLiteral("zvk_xsbm.yhm=? and zvk_xsbm.lbdm=? and zvk_xsbm.zb=?"),
                   {f.school->account, f.school->category, f.school->group}});
    return c;
}

// Shared by the grid and the export, so export rows keep the grid's column order and the export
// only appends xmmc after them.
const QString kEntryColumns = QStringLiteral(
    "select zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_xsbm.sfzh, zvk_bmxxb.xx, zvk_xsbm.zb, zvk_bmxxb.dddw, zvk_xsbm.lbdm,"
    " zvk_xsbm.mxxm, zvk_xsbm.xmpl, zvk_xsbm.tzbz, zvk_xsbm.fdy");
const QString kEntryTables = QStringLiteral(
    " from zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm"
    " and zvk_bmxxb.zb=zvk_xsbm.zb");
const QString kEntryOrder = QStringLiteral(
    " order by zvk_xsbm.lbdm, zvk_xsbm.mxxm, zvk_xsbm.zb, zvk_bmxxb.xx, zvk_xsbm.xb, zvk_xsbm.sfzh");

}  // namespace

// Only the exact Unit role is held to a host unit; any other role string sees every form.
StatisticsAccess statisticsAccessOf(const QString& role, const QString& hostUnitName)
{
    return {role == db::UserRole::Unit, hostUnitName};
}

// Reads the login state at call time, so the result follows whoever is logged in when it is
// called.
StatisticsAccess currentStatisticsAccess()
{
    return statisticsAccessOf(app::loginState().currentUserRole, app::loginState().hostUnitName);
}

std::optional<SqlQuery> schoolListQuery(const EntryStatisticsFilters& f, const StatisticsAccess& access)
{
    if (!f.categoryChosen)
        return std::nullopt;
    const SqlCondition c = formCondition(f, access);
    return SqlQuery{QStringLiteral("select xx,xxdz,yb,lxdh,mxlb,zb,yjcsrs,csrs,user6,dddw,ldxm,lddh,jlxm,jldh,"
                                   "ldbzsrs,ldbzsts,ldgzsrs,ldgzsts,xsbzsrs,xsbzsts,xsgzsrs,xsgzsts,user5,yhm"
                                   " from zvk_bmxxb where ") +
                        c.text + QStringLiteral(" order by mxlb,xx,yhm"),
                    c.values};
}

std::optional<SqlQuery> athleteGridQuery(const EntryStatisticsFilters& f, const StatisticsAccess& access)
{
    if (!f.categoryChosen)
        return std::nullopt;
    const SqlCondition c = entryCondition(f, access);
    return SqlQuery{kEntryColumns + kEntryTables + QStringLiteral(" where ") + c.text + kEntryOrder, c.values};
}

// The extra inner join drops any entry whose item has no zvk_mxxm row in that category.
std::optional<SqlQuery> studentExportQuery(const EntryStatisticsFilters& f, const StatisticsAccess& access)
{
    if (!f.categoryChosen)
        return std::nullopt;
    const SqlCondition c = entryCondition(f, access);
    return SqlQuery{kEntryColumns + QStringLiteral(", zvk_mxxm.xmmc") + kEntryTables +
                        QStringLiteral(" join zvk_mxxm on zvk_mxxm.lbdm=zvk_bmxxb.mxlb and zvk_mxxm.mxxm=zvk_xsbm.mxxm"
                                       " where ") +
                        c.text + kEntryOrder,
                    c.values};
}

// Uses only the category filter and the access, not the group or host-unit filter, so choosing a
// host unit never shrinks its own list; unlike the listings it returns a statement even before a
// category is chosen.
SqlQuery hostUnitListQuery(const EntryStatisticsFilters& f, const StatisticsAccess& access)
{
    SqlCondition c;
    if (!f.category.isEmpty())
        c.andAlso(equals("mxlb", f.category));
    c.andAlso(accessCondition(access));
    return {QStringLiteral("select distinct zvk_bmxxb.dddw from zvk_bmxxb where ") + c.text +
                QStringLiteral(" order by zvk_bmxxb.dddw"),
            c.values};
}

// Takes only the account of the school row, not its category or group, and none of the item, sex
// or check-in filters.
SqlCondition participationCondition(const EntryStatisticsFilters& f, const StatisticsAccess& access)
{
    SqlCondition c = formCondition(f, access);
    if (f.school)
        c.andAlso(equals("zvk_xsbm.yhm", f.school->account));
    return c;
}

}  // namespace reports
