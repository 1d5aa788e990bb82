#pragma once
#include "resultlists/ListLayouts.h"
#include "ui/PrintTable.h"

// The printed award list "获奖成绩" of the individual results: per athlete
// the identification columns, the composite scores, the rank and the award;
// the raw scores of the grid are left out.
namespace resultlists {

struct AwardListColumns {
    int rawScores = 0;   // R: the grid's raw-score columns after 组别
    int composites = 0;  // C: the composite-score columns after them
};

// The column counts the layout uses for a grid of 9 + R + C columns (序号 ..
// 组别, scores, 名次, 奖级, account): R and C are never negative and never
// reach past the grid's score columns.
AwardListColumns awardListColumns(int gridColumns, int rawScores, int composites);

// C + 8 columns; entry numbers masked by the heading's flag.
void layOutAwardList(ui::PrintDataSource& source, const GridCopy& grid, const ListHeading& heading,
                     AwardListColumns columns);

}  // namespace resultlists
