#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"

// The custom running order of an item's entries (zvk_xsbm.user4), the only
// value the report pages store. Sort mode "6、自定义" of the sheets and of
// score entry reads it.
namespace reports {

// One grid row's cell: the entry it stands for, the typed order and the
// order the grid read for it.
struct CustomOrderCell {
    QString account;      // yhm
    QString entryNumber;  // sfzh
    QString text;         // the 自定义序 cell as typed
    int read = 0;         // user4 when the grid was built (NULL read as 0)
};

struct CustomOrderValue {
    QString account;
    QString entryNumber;
    int order = 0;
    int read = 0;  // the entry's order as the grid read it: written only over that
};

struct ParsedCustomOrders {
    QList<CustomOrderValue> values;  // the cells to store, in grid order
    int badRow = 0;                  // the first data row (from 1) that is no whole number; 0 when none
};

// Empty cells are passed over; any other cell must be a whole number within
// the INT column's range. Only the cells the user changed are stored: a
// whole number other than the one read, or, when the column was generated
// (everyCellChanged), every non-empty cell.
ParsedCustomOrders parseCustomOrders(const QList<CustomOrderCell>& cells, bool everyCellChanged = false);
// "第3行的自定义序不是整数！"
QString notWholeNumberText(int row);

struct CustomOrderSave {
    bool saved = false;
    bool changedElsewhere = false;  // an entry no longer held the order read; nothing stored
    bool entryGone = false;         // an entry is no longer at the host unit's item; nothing stored
    db::DbError error;              // the failing statement, when there is one
    QString reason;                 // why it failed, for the user (not for changedElsewhere)
};

// Stores the values for the entries of one category and item held at the
// host unit (an empty host unit: the forms that name none), in one
// transaction: it locks the item's entries there in key order, so two saves
// of one item take their turns. Every value must reach an entry there that
// still holds the order read for it (NULL counts as 0), or nothing is
// stored: an order another client stored meanwhile is not overwritten.
CustomOrderSave saveCustomOrders(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                                 const QString& hostUnitName, const QList<CustomOrderValue>& values);

// Only a unit account that runs a host unit, or a super user, stores orders.
bool maySaveCustomOrder(const QString& role, const QString& hostUnitName);

}  // namespace reports
