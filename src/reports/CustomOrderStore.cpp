#include "reports/CustomOrderStore.h"

#include "db/Codes.h"
#include "reports/ReportData.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace reports {

ParsedCustomOrders parseCustomOrders(const QList<CustomOrderCell>& cells)
{
    ParsedCustomOrders parsed;
    for (int i = 0; i < cells.size(); ++i) {
        const CustomOrderCell& cell = cells.at(i);
        const QString text = cell.text.trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            parsed.badRow = i + 1;
            parsed.values.clear();
            return parsed;
        }
        parsed.values << CustomOrderValue{cell.account, cell.entryNumber, static_cast<int>(value)};
    }
    return parsed;
}

QString notWholeNumberText(int row)
{
    return QStringLiteral("第%1行的自定义序不是整数！").arg(row);
}

bool maySaveCustomOrder(const QString& role, const QString& hostUnitName)
{
    return role == db::UserRole::Super || (role == db::UserRole::Unit && !hostUnitName.isEmpty());
}

CustomOrderSave saveCustomOrders(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                                 const QString& hostUnitName, const QList<CustomOrderValue>& values)
{
    QList<CustomOrderValue> sorted = values;
    std::sort(sorted.begin(), sorted.end(), [](const CustomOrderValue& a, const CustomOrderValue& b) {
        return std::tie(a.account, a.entryNumber) < std::tie(b.account, b.entryNumber);
    });
    const scoring::SqlCondition scope = reportScope(hostUnitName).condition();
    CustomOrderSave outcome;
    const db::TransactionResult result = db::runInTransaction(connection, [&]() {
        outcome.reason.clear();
        // Lock the item's entries at the host unit, in key order, before any
        // write: a second save of the item waits here for the first.
        QVariantList lockValues{categoryCode, itemCode};
        lockValues += scope.values;
        db::ResultSet held = db::runQuery(
            connection,
            QStringLiteral("select zvk_xsbm.yhm, zvk_xsbm.sfzh from zvk_xsbm join zvk_bmxxb"
                           " on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm"
                           " where zvk_xsbm.lbdm=? and zvk_xsbm.mxxm=? and ") +
                scope.text +
                QStringLiteral(" order by zvk_xsbm.yhm, zvk_xsbm.lbdm, zvk_xsbm.sfzh, zvk_xsbm.mxxm for update"),
            lockValues);
        if (!held.isValid()) {
            outcome.error = held.error();
            return false;
        }
        QSet<QString> atHostUnit;
        for (held.seekRow(0); !held.atEnd(); held.nextRow())
            atHostUnit.insert(held.readText(QStringLiteral("yhm")) + QLatin1Char('\n') +
                              held.readText(QStringLiteral("sfzh")));
        for (const CustomOrderValue& v : sorted) {
            if (!atHostUnit.contains(v.account + QLatin1Char('\n') + v.entryNumber)) {
                outcome.reason = QStringLiteral("参赛编号%1的报名已不在本定点单位的此项目中。").arg(v.entryNumber);
                return false;
            }
            const db::SqlStatus status = db::runSql(
                connection,
                QStringLiteral("update zvk_xsbm set user4=? where yhm=? and lbdm=? and mxxm=? and sfzh=?"),
                {v.order, v.account, categoryCode, itemCode, v.entryNumber});
            if (!status) {
                outcome.error = status.error;
                return false;
            }
        }
        return true;
    });
    outcome.saved = result.committed;
    if (!outcome.saved) {
        if (result.error.isSet())
            outcome.error = result.error;
        if (outcome.reason.isEmpty())
            outcome.reason = outcome.error.isSet() ? outcome.error.userMessage() : QStringLiteral("数据库写入失败。");
    }
    return outcome;
}

}  // namespace reports
