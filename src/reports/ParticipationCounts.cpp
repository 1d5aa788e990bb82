/*
 * Reads the participation statistics of a category in two shapes, per item and per form, both from
 * one participationCondition over kParticipationTables. Each shape runs grouped counts and then
 * readTotals runs the same figures ungrouped, so the totals row counts each account and entry
 * number once across all rows instead of summing row figures. A failed read of the item list or
 * form list returns nothing; a failed totals read leaves only the totals empty.
 */
#include "reports/ParticipationCounts.h"

#include <QHash>
#include <QSet>

namespace reports {

namespace {

// Nine figures in ParticipationFigures order: distinct accounts, distinct sfzh and plain rows,
// each overall, male and female. A case without else yields null, which count skips. Example: one
// account entering one person in two items gives u=1, p=1, e=2.
const QString kFigures = QStringLiteral(
    "count(distinct zvk_xsbm.yhm) as u, count(distinct zvk_xsbm.sfzh) as p,"
    " count(distinct case when zvk_xsbm.xb='男' then zvk_xsbm.yhm end) as mu,"
    " count(distinct case when zvk_xsbm.xb='男' then zvk_xsbm.sfzh end) as mp,"
    " count(distinct case when zvk_xsbm.xb='女' then zvk_xsbm.yhm end) as fu,"
    " count(distinct case when zvk_xsbm.xb='女' then zvk_xsbm.sfzh end) as fp,"
    " count(*) as e, count(case when zvk_xsbm.xb='男' then 1 end) as me,"
    " count(case when zvk_xsbm.xb='女' then 1 end) as fe");

// Aggregate initialisation is positional, so the alias order here must match the field order of
// ParticipationFigures.
ParticipationFigures figuresOf(const db::ResultSet& r)
{
    const auto n = [&r](const char* column) { return static_cast<int>(r.readInt(QString::fromLatin1(column))); };
    return {n("u"), n("p"), n("mu"), n("mp"), n("fu"), n("fp"), n("e"), n("me"), n("fe")};
}

// The same figures with no grouping, giving the de-duplicated totals across every row of a table.
std::optional<ParticipationFigures> readTotals(db::Connection* connection, const scoring::SqlCondition& where)
{
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select ") + kFigures + QStringLiteral(" from ") +
                                       kParticipationTables + QStringLiteral(" where ") + where.text,
                                   where.values);
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    return figuresOf(r);
}

}  // namespace

std::optional<ItemParticipationTable> readItemParticipation(db::Connection* connection,
                                                            const EntryStatisticsFilters& filters,
                                                            const StatisticsAccess& access)
{
    // Lists the category's items from zvk_mxxm, joined to zvk_mxlb so an item is listed only when
    // its category has a zvk_mxlb row.
    db::ResultSet items = db::runQuery(
        connection,
        QStringLiteral("select zvk_mxxm.mxxm, zvk_mxxm.xmmc from zvk_mxxm join zvk_mxlb on zvk_mxlb.lbdm=zvk_mxxm.lbdm"
                       " where zvk_mxxm.lbdm=? order by zvk_mxxm.mxxm"),
        {filters.category});
    if (!items.isValid())
        return std::nullopt;
    const scoring::SqlCondition where = participationCondition(filters, access);
    db::ResultSet counts = db::runQuery(connection,
                                        QStringLiteral("select zvk_xsbm.mxxm, ") + kFigures + QStringLiteral(" from ") +
                                            kParticipationTables + QStringLiteral(" where ") + where.text +
                                            QStringLiteral(" group by zvk_xsbm.mxxm"),
                                        where.values);
    // Items with no counted entries get no group and so no key here; value() then returns default
    // figures, all zeros.
    QHash<QString, ParticipationFigures> byItem;
    for (counts.seekRow(0); !counts.atEnd(); counts.nextRow())
        byItem.insert(counts.readText(QStringLiteral("mxxm")), figuresOf(counts));
    ItemParticipationTable table;
    // Output follows the item list, not the counts, so every listed item appears, by code,
    // including ones nobody entered.
    for (items.seekRow(0); !items.atEnd(); items.nextRow()) {
        const QString code = items.readText(QStringLiteral("mxxm"));
        table.items << ItemParticipation{code, items.readText(QStringLiteral("xmmc")), byItem.value(code)};
    }
    table.totals = readTotals(connection, where);
    return table;
}

std::optional<FormParticipationTable> readFormParticipation(db::Connection* connection,
                                                            const EntryStatisticsFilters& filters,
                                                            const StatisticsAccess& access)
{
    const scoring::SqlCondition where = participationCondition(filters, access);
    // Groups by the form columns; csrs and user6 are per-form stored values, so grouping on them
    // passes them through unchanged. A form with no counted entries yields no group and no row.
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select zvk_bmxxb.yhm, zvk_bmxxb.dddw, zvk_bmxxb.xx, zvk_bmxxb.csrs, zvk_bmxxb.user6, ") +
            kFigures + QStringLiteral(" from ") + kParticipationTables + QStringLiteral(" where ") + where.text +
            QStringLiteral(" group by zvk_bmxxb.yhm, zvk_bmxxb.dddw, zvk_bmxxb.xx, zvk_bmxxb.csrs, zvk_bmxxb.user6"
                           " order by zvk_bmxxb.dddw, zvk_bmxxb.xx, zvk_bmxxb.yhm"),
        where.values);
    if (!r.isValid())
        return std::nullopt;
    FormParticipationTable table;
    // Counted as sets because several rows can share a host unit, and an account can appear in
    // more than one row.
    QSet<QString> hostUnits, accounts;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        FormParticipation f;
        f.account = r.readText(QStringLiteral("yhm"));
        f.hostUnit = r.readText(QStringLiteral("dddw"));
        f.school = r.readText(QStringLiteral("xx"));
        f.athletes = r.readInt(QStringLiteral("csrs"));
        f.entries = r.readInt(QStringLiteral("user6"));
        f.figures = figuresOf(r);
        hostUnits.insert(f.hostUnit);
        accounts.insert(f.account);
        // These sums add the stored csrs and user6 of each row, not the counted figures.
        table.athletes += f.athletes;
        table.entries += f.entries;
        table.forms << f;
    }
    table.hostUnits = static_cast<int>(hostUnits.size());
    table.accounts = static_cast<int>(accounts.size());
    table.totals = readTotals(connection, where);
    return table;
}

}  // namespace reports
