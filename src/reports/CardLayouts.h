#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/PrintTable.h"

// The printed cards of the report pages, two side by side: entry cards
// "参赛证" of a school's athletes, and leader, coach and judge cards.
namespace reports {

// One athlete row of the entry-card grid.
struct EntryCard {
    QString entryNumber;
    QString name;
    QString sex;
    QString groupName;
    QString unit;
    QString items;  // item codes, each followed by one blank
};

// Eight table rows a pair of cards; the right card of an odd last pair keeps
// its labels with empty values.
void layOutEntryCards(ui::PrintDataSource& source, const QList<EntryCard>& cards, const QString& hostUnitName);

struct StaffCard {
    QString name;
    QString roleText;    // the role's two characters laid out down the card
    QString schoolLine;  // "学    校：" and the school; empty for judges
};

// The names of a text cut at every "、": every piece counts, an empty one
// too; an empty text gives none.
QStringList splitStaffNames(const QString& text);

// A row of the leader and coach list: 参赛单位, 领队 and 教练 as listed.
struct StaffListRow {
    QString school;
    QString leaders;
    QString coaches;
};

// Each row's leaders, then its coaches, row by row; then the judges.
QList<StaffCard> buildStaffCards(const QList<StaffListRow>& rows, const QString& judges);

void layOutStaffCards(ui::PrintDataSource& source, const QList<StaffCard>& cards, const QString& categoryName,
                      const QString& hostUnitName, const QDateTime& printedAt);

}  // namespace reports
