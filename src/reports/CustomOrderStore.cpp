/*
 * Turns the typed 自定义序 cells of a report grid into order values and stores them. parseCustomOrders
 * runs first: it drops empty cells and unchanged ones, and it stops at the first cell that is no
 * int. Each value it keeps carries the order the grid read for it. saveCustomOrders then locks the
 * item's entries at the host unit in one transaction. Before it writes any row, it checks that
 * every entry is still there and still holds the order it was read with.
 */
#include "reports/CustomOrderStore.h"

#include "db/Codes.h"
#include "db/OutcomeTransaction.h"
#include "reports/ReportData.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace reports {

ParsedCustomOrders parseCustomOrders(const QList<CustomOrderCell>& cells, bool everyCellChanged)
{
    ParsedCustomOrders parsed;
    for (int i = 0; i < cells.size(); ++i) {
        const CustomOrderCell& cell = cells.at(i);
        // Blanks around the number are allowed; a cell that is only blanks counts as empty and is
        // passed over.
        const QString text = cell.text.trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        // Reading as a 64-bit number first makes a value beyond int, such as 3000000000, fail here
        // instead of wrapping. The first bad cell clears the values, so nothing is stored at all,
        // and badRow counts rows from 1.
        if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            parsed.badRow = i + 1;
            parsed.values.clear();
            return parsed;
        }
        if (everyCellChanged || value != cell.read)
            parsed.values << CustomOrderValue{cell.account, cell.entryNumber, static_cast<int>(value), cell.read};
    }
    return parsed;
}

QString notWholeNumberText(int row)
{
    return QStringLiteral("第%1行的自定义序不是整数！").arg(row);
}

bool maySaveCustomOrder(const QString& role, const QString& hostUnitName)
{
    // A super user may save for any host unit, including the empty one; a unit account may save
    // only when it names a host unit.
    return role == db::UserRole::Super || (role == db::UserRole::Unit && !hostUnitName.isEmpty());
}

namespace {
enum class OrderSave { Saved, NotAtHostUnit, ChangedElsewhere, Failed };
}  // namespace

CustomOrderSave saveCustomOrders(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                                 const QString& hostUnitName, const QList<CustomOrderValue>& values)
{
    // Sorted by account, then entry number. Category and item are fixed for this call, so this
    // follows the same key order as the lock query's order by yhm, lbdm, sfzh, mxxm.
    QList<CustomOrderValue> sorted = values;
    std::sort(sorted.begin(), sorted.end(), [](const CustomOrderValue& a, const CustomOrderValue& b) {
        return std::tie(a.account, a.entryNumber) < std::tie(b.account, b.entryNumber);
    });
    const scoring::SqlCondition scope = reportScope(hostUnitName).condition();
    QString missing;  // the entry number no longer at the host unit
    const auto run = db::runForOutcome(connection, OrderSave::Saved, OrderSave::Failed, [&](db::DbError* error) {
        // Reset at the start of the body, so missing names only an entry this run found gone.
        missing.clear();
        // Lock the item's entries at the host unit, in key order, before any
        // write: a second save of the item waits here for the first, and the
        // orders compared below stay as read until the commit. They grow
        // with the competition: they come in pieces.
        QVariantList lockValues{categoryCode, itemCode};
        // The placeholders run category, item, then the scope's own, so the scope values go last.
        lockValues += scope.values;
        db::ResultSet held = connection->queryInPieces(
            QStringLiteral("select zvk_xsbm.yhm, zvk_xsbm.sfzh, ifnull(zvk_xsbm.user4,0) as user4 from zvk_xsbm"
                           " join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm"
                           " where zvk_xsbm.lbdm=? and zvk_xsbm.mxxm=? and ") +
                scope.text +
                QStringLiteral(" order by zvk_xsbm.yhm, zvk_xsbm.lbdm, zvk_xsbm.sfzh, zvk_xsbm.mxxm for update"),
            lockValues);
        if (!held.isValid()) {
            *error = held.error();
            return OrderSave::Failed;
        }
        // Key is account, a newline, then entry number. The newline keeps "ab"+"c" and "a"+"bc"
        // apart. ifnull in the query stores NULL as 0, the same way the grid reads it.
        QHash<QString, qint64> atHostUnit;  // entry -> its order as stored
        for (held.seekRow(0); !held.atEnd(); held.nextRow())
            atHostUnit.insert(held.readText(QStringLiteral("yhm")) + QLatin1Char('\n') +
                                  held.readText(QStringLiteral("sfzh")),
                              held.readInt(QStringLiteral("user4")));
        // Every value is checked before any update, so a single missing or changed entry returns
        // with no row written by this body.
        for (const CustomOrderValue& v : sorted) {
            const auto stored = atHostUnit.constFind(v.account + QLatin1Char('\n') + v.entryNumber);
            if (stored == atHostUnit.constEnd()) {
                missing = v.entryNumber;
                return OrderSave::NotAtHostUnit;
            }
            if (*stored != v.read)
                return OrderSave::ChangedElsewhere;
        }
        for (const CustomOrderValue& v : sorted) {
            // The update also matches category and item, so only this item's row of the entry
            // changes.
            const db::SqlStatus status = db::runSql(
                connection,
                QStringLiteral("update zvk_xsbm set user4=? where yhm=? and lbdm=? and mxxm=? and sfzh=?"),
                {v.order, v.account, categoryCode, itemCode, v.entryNumber});
            if (!status) {
                *error = status.error;
                return OrderSave::Failed;
            }
        }
        return OrderSave::Saved;
    });
    // At most one of the three flags is true. reason stays empty for Saved and ChangedElsewhere.
    CustomOrderSave outcome;
    outcome.saved = run.outcome == OrderSave::Saved;
    outcome.changedElsewhere = run.outcome == OrderSave::ChangedElsewhere;
    outcome.entryGone = run.outcome == OrderSave::NotAtHostUnit;
    outcome.error = run.error;
    if (run.outcome == OrderSave::NotAtHostUnit)
        outcome.reason = QStringLiteral("参赛编号%1的报名已不在本定点单位的此项目中。").arg(missing);
    else if (run.outcome == OrderSave::Failed)
        outcome.reason = outcome.error.isSet() ? outcome.error.userMessage() : QStringLiteral("数据库写入失败。");
    return outcome;
}

}  // namespace reports
