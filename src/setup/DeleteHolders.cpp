/*
 * Finds which registration tables still name a category, or an item within it, with one locked
 * probe per entry of kHolderTables, and turns the holders found into the refusal texts the pages
 * show. The two public lookups differ only in whether an item code narrows the probes, and names
 * joins the holders in table order.
 */
#include "setup/DeleteHolders.h"

#include <QStringList>

namespace setup {

namespace {

struct HolderTable {
    Holder holder;
    const char* categoryTest;  // the rows that name the category
    const char* itemColumn;    // with its item column; null: rows name no item
};

// Forms carry no item column, so an item check probes only entries and score records, while a
// category check probes all three.
constexpr HolderTable kHolderTables[] = {
    {Holder::Forms, "zvk_bmxxb where mxlb=?", nullptr},
    {Holder::Entries, "zvk_xsbm where lbdm=?", "mxxm"},
    {Holder::ScoreRecords, "zvk_cjb where lbdm=?", "mxxm"},
};

// One row is enough to tell; finding none, the locking read holds the range
// where one would go.
std::optional<QList<Holder>> holders(db::Connection* connection, const QString& categoryCode,
                                     const std::optional<QString>& itemCode, db::DbError* error)
{
    QList<Holder> found;
    for (const HolderTable& t : kHolderTables) {
        if (itemCode && !t.itemColumn)
            continue;
        QString sql = QStringLiteral("select 1 as held from %1").arg(QLatin1String(t.categoryTest));
        QVariantList values{categoryCode};
        if (itemCode) {
            sql += QStringLiteral(" and %1=?").arg(QLatin1String(t.itemColumn));
            values << *itemCode;
        }
        // Each statement is the category test, then the optional item test, then this tail. For an
        // item check on entries it reads: select 1 as held from zvk_xsbm where lbdm=? and mxxm=?
        // limit 1 lock in share mode.
        db::ResultSet r = db::runQuery(connection, sql + QStringLiteral(" limit 1 lock in share mode"), values);
        // The first failing probe ends the search: the holders already found are dropped and only
        // the error goes back.
        if (!r.isValid()) {
            *error = r.error();
            return std::nullopt;
        }
        if (r.rowCount() > 0)
            found << t.holder;
    }
    return found;
}

QString names(const QList<Holder>& holders)
{
    QStringList out;
    for (Holder h : holders) {
        switch (h) {
        case Holder::Forms: out << QStringLiteral("报名表"); break;
        case Holder::Entries: out << QStringLiteral("参赛选手"); break;
        case Holder::ScoreRecords: out << QStringLiteral("成绩记录"); break;
        }
    }
    return out.join(QStringLiteral("、"));
}

}  // namespace

std::optional<QList<Holder>> categoryHolders(db::Connection* connection, const QString& categoryCode,
                                             db::DbError* error)
{
    return holders(connection, categoryCode, std::nullopt, error);
}

std::optional<QList<Holder>> itemHolders(db::Connection* connection, const QString& categoryCode,
                                         const QString& itemCode, db::DbError* error)
{
    return holders(connection, categoryCode, itemCode, error);
}

QString categoryHeldText(const QList<Holder>& holders)
{
    return QStringLiteral("该模型类别已有%1，不能删除！").arg(names(holders));
}

QString itemHeldText(const QList<Holder>& holders)
{
    return QStringLiteral("该项目已有%1，不能删除！").arg(names(holders));
}

}  // namespace setup
