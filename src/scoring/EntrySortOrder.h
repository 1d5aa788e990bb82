#pragma once
#include <QString>
#include <QStringList>

// The six sort modes of athlete lists, shared by the score-entry page and the
// roll-call and score-sheet pages. A list offers the captions in this order,
// starts at mode 1 and turns a choice into the mode's fixed ORDER BY list.
namespace scoring {

inline constexpr int kFirstSortMode = 1;
inline constexpr int kCustomSortMode = 6;  // by the running order zvk_xsbm.user4
inline constexpr int kSortModeCount = 6;

// "1、组别/单位/性别/参赛编号" ... "6、自定义".
QStringList entrySortCaptions();
// "order by zvk_bmxxb.mxlb,..." of mode 1..6; mode 1's for any other number.
QString entrySortOrderClause(int mode);

}  // namespace scoring
