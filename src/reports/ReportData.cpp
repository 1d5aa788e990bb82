/*
 * Holds the report pages' reads: a scope built from a host-unit name, the enabled categories, a
 * category's items, and the athlete entries of the sheets. Each reader returns nullopt when its
 * query fails and otherwise a list, possibly empty, in the query's own order.
 */
#include "reports/ReportData.h"

#include "app/Session.h"
#include "scoring/EntrySelection.h"

namespace reports {

scoring::EntryScope reportScope(const QString& hostUnitName)
{
    // Only hostUnit is set; every other scope field keeps its default.
    scoring::EntryScope scope;
    scope.hostUnit = hostUnitName;
    return scope;
}

// Reads the login state on each call, so the scope follows the account that is logged in.
scoring::EntryScope currentReportScope() { return reportScope(app::loginState().hostUnitName); }

std::optional<QList<CategoryRow>> readEnabledCategories(db::Connection* connection)
{
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select lbdm,lbmc from zvk_mxlb where sfqy='Y' order by scrq,lbdm"));
    if (!r.isValid())
        return std::nullopt;
    QList<CategoryRow> rows;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        rows << CategoryRow{r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc"))};
    return rows;
}

std::optional<QList<ItemRow>> readCategoryItems(db::Connection* connection, const QString& categoryCode)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select mxxm,xmmc from zvk_mxxm where lbdm=? order by mxxm"),
                                   {categoryCode});
    if (!r.isValid())
        return std::nullopt;
    QList<ItemRow> rows;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        rows << ItemRow{r.readText(QStringLiteral("mxxm")), r.readText(QStringLiteral("xmmc"))};
    return rows;
}

std::optional<QList<SheetEntry>> readSheetEntries(db::Connection* connection, const scoring::EntryFilters& filters,
                                                  const scoring::EntryScope& scope, const QString& orderClause)
{
    // where.text holds the placeholders and where.values their values, in matching order.
    const scoring::SqlCondition where = scoring::entryCondition(filters, scope);
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_bmxxb.xx, zvk_xsbm.zb, zvk_xsbm.mxxm,"
                       " zvk_mxxm.xmmc, ifnull(zvk_xsbm.user4,0) as user4, zvk_xsbm.yhm from ") +
            scoring::entryTables() +
            QStringLiteral(" join zvk_mxlb on zvk_mxlb.lbdm=zvk_mxxm.lbdm and zvk_mxlb.sfqy='Y' where ") + where.text +
            QLatin1Char(' ') + orderClause,
        where.values);
    if (!r.isValid())
        return std::nullopt;
    QList<SheetEntry> rows;
    // Reserves room for every row up front, since each row becomes one entry.
    rows.reserve(r.rowCount());
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        SheetEntry e;
        e.entryNumber = r.readText(QStringLiteral("sfzh"));
        e.name = r.readText(QStringLiteral("xsxm"));
        e.sex = r.readText(QStringLiteral("xb"));
        e.school = r.readText(QStringLiteral("xx"));
        e.groupCode = static_cast<int>(r.readInt(QStringLiteral("zb")));
        e.itemCode = r.readText(QStringLiteral("mxxm"));
        e.itemName = r.readText(QStringLiteral("xmmc"));
        e.customOrder = static_cast<int>(r.readInt(QStringLiteral("user4")));
        e.account = r.readText(QStringLiteral("yhm"));
        rows << e;
    }
    return rows;
}

}  // namespace reports
