#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/PrintTable.h"

// The printed result list "竞赛成绩单" and team award list "获奖成绩", laid
// out from copies of the result grids.
namespace resultlists {

// The texts of a grid: its column titles and its data rows.
struct GridCopy {
    QStringList titles;
    QList<QStringList> rows;
};

struct ListHeading {
    QString categoryName;
    QString itemTitle;    // "code.name"
    QString groupName;    // empty for all groups
    QString genderTitle;  // empty for both sexes
    QString maskFlag;     // "Y" masks entry numbers (team award list)
    QDateTime printedAt;  // server time
};

// "裁判长：" ... "打印日期：" and the print date, as each list spaces it.
QString resultListFooter(const QDateTime& printedAt);
QString teamAwardListFooter(const QDateTime& printedAt);

// The individual grid (序号 .. 组别, n score columns, 名次, 奖级, account):
// 30 athletes to a page of 35 table rows, every score column and the rank.
void layOutResultList(ui::PrintDataSource& source, const GridCopy& grid, const ListHeading& heading);

// The team grid (参赛编号 .. 团体奖级, account, group code): 28 athletes to
// a page of 33 table rows; the team cells of consecutive rows of one unit
// and group are merged, never across a page end.
void layOutTeamAwardList(ui::PrintDataSource& source, const GridCopy& grid, const ListHeading& heading);

}  // namespace resultlists
