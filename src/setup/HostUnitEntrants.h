#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Database.h"

// The registration forms held at a host unit for one category, as the host
// units page lists them with a total row.
namespace setup::hostunits {

struct EntrantForm {
    QString unitName;     // xx
    int groupCode = 0;    // zb
    QString phone;        // lxdh
    QString leaderName;   // ldxm
    QString leaderPhone;  // lddh
    QString coachName;    // jlxm
    QString coachPhone;   // jldh
    int entrants = 0;     // csrs
};

struct EntrantColumn {
    QString title;
    int width;
};
// The nine columns of the grid.
const QList<EntrantColumn>& entrantColumns();

// One text per column: the rows 1..n of the forms, then the "合计" row with
// the sum of the athletes.
QList<QStringList> entrantGridRows(const QList<EntrantForm>& forms);

// The forms naming hostUnit for category, ordered by group; nothing when the
// read fails.
std::optional<QList<EntrantForm>> readEntrantForms(db::Connection* connection, const QString& hostUnit,
                                                   const QString& category);

}  // namespace setup::hostunits
