#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"

// The custom running order of an item's entries (zvk_xsbm.user4), the only
// value the report pages store. Sort mode "6、自定义" of the sheets and of
// score entry reads it.
namespace reports {

// One grid row's cell: the entry it stands for and the typed order.
struct CustomOrderCell {
    QString account;      // yhm
    QString entryNumber;  // sfzh
    QString text;         // the 自定义序 cell as typed
};

struct CustomOrderValue {
    QString account;
    QString entryNumber;
    int order = 0;
};

struct ParsedCustomOrders {
    QList<CustomOrderValue> values;  // the non-empty cells, in grid order
    int badRow = 0;                  // the first data row (from 1) that is no whole number; 0 when none
};

// Empty cells are passed over; any other cell must be a whole number within
// the INT column's range.
ParsedCustomOrders parseCustomOrders(const QList<CustomOrderCell>& cells);
// "第3行的自定义序不是整数！"
QString notWholeNumberText(int row);

struct CustomOrderSave {
    bool saved = false;
    db::DbError error;  // the failing statement, when there is one
    QString reason;     // why it failed, for the user
};

// Stores the values for the entries of one category and item held at the
// host unit (an empty host unit: the forms that name none), in one
// transaction: it locks the item's entries there in key order, so two saves
// of one item take their turns and the stored order is wholly one of them.
// Every value must reach an entry there, or nothing is stored.
CustomOrderSave saveCustomOrders(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                                 const QString& hostUnitName, const QList<CustomOrderValue>& values);

// Only a unit account that runs a host unit, or a super user, stores orders.
bool maySaveCustomOrder(const QString& role, const QString& hostUnitName);

}  // namespace reports
