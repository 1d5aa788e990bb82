/*
 * Builds the SQL for the two account lists, turns their rows into list cells, and writes audit
 * flags and deletions. Filter conditions and order clauses are text pieces appended after a fixed
 * where clause, and only the filter's values are bound as parameters. UnitAccountSort keeps the
 * sort direction from one header click to the next.
 */
#include "admin/AccountLists.h"

#include "db/DateText.h"

namespace admin::accounts {

// The default condition " 1=1 " fills the slot after "and" in queryUnitAccounts without
// restricting anything.
AccountFilter allAccounts() { return {}; }

AccountFilter unitContaining(const QString& typed)
{
    // Only the pattern from likeContaining is bound, so the typed text never becomes part of the
    // SQL itself.
    return {QStringLiteral(" gzdw like ? "), {db::likeContaining(typed)}};
}

QString orderClause(UnitAccountOrder order, bool descending)
{
    const QString direction = descending ? QStringLiteral("desc") : QStringLiteral("asc");
    switch (order) {
    case UnitAccountOrder::Default:
        break;
    case UnitAccountOrder::Name:
        return QStringLiteral(" order by xm ") + direction;
    case UnitAccountOrder::Unit:
        return QStringLiteral(" order by gzdw ") + direction;
    case UnitAccountOrder::Applied:
        return QStringLiteral(" order by sqrq ") + direction;
    case UnitAccountOrder::LastLogin:
        return QStringLiteral(" order by dlrq ") + direction;
    }
    // Default ends up here: sfsh ascending, so "N" comes before "Y", then the newest application
    // first; the descending argument is ignored.
    return QStringLiteral(" order by sfsh,sqrq desc");
}

std::optional<UnitAccountOrder> UnitAccountSort::headerClicked(int column)
{
    // The direction flips before the column is checked, even for a column that does not sort.
    // After a click on column 0 and then one on column 4, the name sort runs ascending.
    descending_ = !descending_;
    switch (column) {
    case 4:
        return UnitAccountOrder::Name;
    case 5:
        return UnitAccountOrder::Unit;
    case 12:
        return UnitAccountOrder::Applied;
    case 13:
        return UnitAccountOrder::LastLogin;
    default:
        return std::nullopt;
    }
}

db::ResultSet queryUnitAccounts(db::Connection* connection, const AccountFilter& filter, const QString& order)
{
    // The filter condition directly follows "and", so it must start with a space, as both filters
    // here do; the order clause is chosen only from orderClause.
    return db::runQuery(connection, QStringLiteral("select * from zvk_yhb where yhlx='1' and") + filter.condition + order,
                        filter.values);
}

db::ResultSet queryOfficialAccounts(db::Connection* connection)
{
    // "admin" is compared exactly: an account named "Admin" is an ordinary one.
    return db::runQuery(connection, QStringLiteral("select * from zvk_yhb where (yhlx='2' or yhlx='3') "
                                                   "and binary yhm<>'admin' order by sfsh,sqrq desc"));
}

namespace {
QString dateCell(const db::ResultSet& row, const QString& column)
{
    // Dates are shown without their time part.
    return db::dateText(row.readDateTime(column).date());
}
}  // namespace

QStringList unitAccountRowTexts(const db::ResultSet& row, int number)
{
    // Fourteen cells: the running number, the stored columns, then the application and last-login
    // dates. Positions 1 and 3 match kUserNameColumn and kAuditColumn.
    return {QString::number(number),   row.readText("yhm"),  row.readText("yhlx"),
            row.readText("sfsh"),      row.readText("xm"),   row.readText("gzdw"),
            row.readText("dwdz"),      row.readText("dwdh"), row.readText("lxdh"),
            row.readText("dzyj"),      row.readText("qq"),   row.readText("bz"),
            dateCell(row, "sqrq"),     dateCell(row, "dlrq")};
}

QStringList officialAccountRowTexts(const db::ResultSet& row, int number)
{
    // These are the same first thirteen cells as a unit row, without the last-login date, so a
    // stored row can be compared against either list's row in this shape.
    return {QString::number(number), row.readText("yhm"),  row.readText("yhlx"), row.readText("sfsh"),
            row.readText("xm"),      row.readText("gzdw"), row.readText("dwdz"), row.readText("dwdh"),
            row.readText("lxdh"),    row.readText("dzyj"), row.readText("qq"),   row.readText("bz"),
            dateCell(row, "sqrq")};
}

db::SqlStatus setAuditFlag(db::Connection* connection, const QString& userName, const QString& flag)
{
    return db::runSql(connection, QStringLiteral("update zvk_yhb set sfsh=? where yhm=?"), {flag, userName});
}

db::SqlStatus removeJudgeAssignments(db::Connection* connection, const QString& userName)
{
    return db::runSql(connection, QStringLiteral("delete from zvk_cpzc where yhm=?"), {userName});
}

db::SqlStatus deleteAccount(db::Connection* connection, const QString& userName)
{
    // Judge assignments are rights of the account, not data of a unit: they
    // go with it, so that a later account of the same name inherits none.
    // Both deletes belong to the caller's transaction.
    db::SqlStatus deleted = db::runSql(connection, QStringLiteral("delete from zvk_yhb where yhm=?"), {userName});
    // A failed or zero-row delete returns at once, so judge assignments are removed only after an
    // account row was actually deleted.
    if (!deleted.ok || deleted.rows == 0)
        return deleted;
    const db::SqlStatus removed = removeJudgeAssignments(connection, userName);
    // If removing the assignments fails, that failure is returned instead of the account delete's
    // row count.
    return removed.ok ? deleted : removed;
}

}  // namespace admin::accounts
