#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "db/Database.h"
#include "resultlists/ListLayouts.h"

// The exports of individual and team results: the rows of the individual
// grid with the item's codes and name, and for team results the athlete's
// coach and team values.
namespace resultlists {

struct ItemNames {
    QString categoryCode;  // lbdm
    QString itemCode;      // mxxm
    QString itemName;      // xmmc
};

// The coach and team values of one score record, as written.
struct TeamValues {
    QString coach;     // fdy
    QString position;  // ttpm
    QString total1;    // ttcj1
    QString total2;    // ttcj2
    QString rankSum;   // ttmch
    QString teamRank;  // ttmc
    QString award;     // ttjj
};
// A record that is not found: empty texts and zeros.
TeamValues missingTeamValues();

// 序号 .. 项目名称 and 成绩1 .. 成绩<k+2> for k score columns; with team
// values also 辅导员 and up to 成绩<k+8>.
QStringList resultsExportTitles(int scoreColumns);
QStringList teamResultsExportTitles(int scoreColumns);

// One row per grid row: 序号 .. 组别, the item's codes and name, the score
// columns, 名次 and 奖级 (grid columns 0 .. k+7).
std::vector<QVariantList> resultsExportRows(const GridCopy& grid, const ItemNames& item);
// The same with the coach and team values of each row's record (keyed by
// recordKey of its unit account and entry number) after 奖级.
std::vector<QVariantList> teamResultsExportRows(const GridCopy& grid, const ItemNames& item,
                                                const QHash<QString, TeamValues>& values);
QString recordKey(const QString& unitAccount, const QString& entryNumber);

// The item's codes and name; empty when it is not found. False when the
// query fails.
bool lookUpItemNames(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                     ItemNames* names, db::DbError* error);
// Coach and team values of every record of the item, in one query. False
// when the query fails.
bool lookUpTeamValues(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                      QHash<QString, TeamValues>* values, db::DbError* error);

}  // namespace resultlists
