#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "db/Database.h"
#include "registration/EntryFormContext.h"

namespace ui {
class CellGrid;
}

// The athlete grid of a registration form, laid out by the form's group and
// filled one page at a time. The registration page and the check-in page
// both use these, each with its own grid and EntryFormContext.
namespace registration {

// An item of the category as the layout needs it (a zvk_mxxm row).
struct GridItem {
    QString code;          // mxxm
    int groupSet = 0;      // xmdyzb
    QString remarkFlag;    // xmpl: "Y" gives the item a 备注 column
    QString teammateFlag;  // tzbz: "Y" gives the item a 同组 column
};

struct GridColumn {
    QString title;
    int width = 0;
};

// True when an item of groupSet is offered to a form of group: the group is
// one of the nine group codes and the set is a handled one that holds it.
bool itemOfferedToGroup(int groupSet, int group);

// The columns of a grid laid out for one group, with the item columns as the
// four lists of EntryFormContext hold them.
struct AthleteGridLayout {
    QList<GridColumn> columns;
    QStringList itemCodes;
    QList<int> itemIndexes;
    QStringList remarkFlags;
    QStringList teammateFlags;
};

// Six fixed columns, then per item offered to group (in the given order) its
// code column, its 备注 column and its 同组 column where the item has them.
AthleteGridLayout athleteGridLayout(const QList<GridItem>& items, int group);

// Reads the category's items (ordered by code) and lays the grid out for
// group: title row, columns and widths, and the item lists of ctx. False when
// the items cannot be read: the lists are then empty and the grid as it was.
bool layoutAthleteGrid(db::Connection* connection, ui::CellGrid* grid, const QString& category, int group,
                       EntryFormContext& ctx);

// One athlete of a page with his entries.
struct AthleteRow {
    QString entryNumber;  // sfzh
    QString name;
    QString sex;
    QString unitName;     // the form's xx
    int group = 0;        // zb of his entries
    struct Entry {
        QString item;
        QString remark;
        QString teammates;
    };
    QList<Entry> entries;  // ordered by item code
};

// Page `page` (from 1) of the athletes that account entered in category, 20
// a page, in the order of each athlete's smallest sequence number. Two
// statements: the athletes, then all entries of those athletes. Nothing when
// a statement fails. With a venue, only while the unit's form names it.
std::optional<std::vector<AthleteRow>> readAthletePage(db::Connection* connection, const QString& account,
                                                      const QString& category, int page,
                                                      const std::optional<QString>& venue = std::nullopt);

// Cuts the grid to its title row and writes the athletes as rows 1..n, with
// 序号 counted over all pages.
void fillAthleteGrid(ui::CellGrid* grid, const EntryFormContext& ctx, int page, const std::vector<AthleteRow>& rows);

// Writes one athlete into a grid row: columns 1 to 5 and his item marks.
void writeAthleteCells(ui::CellGrid* grid, int row, const EntryFormContext& ctx, const AthleteRow& athlete);

// The marks of one entry in a grid row: "√" in the item's column, the remark
// in its 备注 column and the teammates in its 同组 column where it has them.
// An item without a column in the grid shows nowhere.
void writeItemMarks(ui::CellGrid* grid, int row, const EntryFormContext& ctx, const QString& item,
                    const QString& remark, const QString& teammates);
// Empties the item's column, and its 备注 or 同组 column when asked.
void clearItemMarks(ui::CellGrid* grid, int row, const EntryFormContext& ctx, const QString& item, bool remark,
                    bool teammates);

}  // namespace registration
