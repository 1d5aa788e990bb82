/*
 * Lays out the printed award list from a copy of the individual result grid and hands the paging
 * to layOutPagedList, with the columns, title lines, footer and entry-number masking set here.
 * awardListColumns bounds the raw and composite counts so that every grid index layOutAwardList
 * builds stays inside the grid.
 */
#include "resultlists/AwardList.h"

#include "resultlists/ListTexts.h"
#include "resultlists/PagedListLayout.h"

namespace resultlists {

using namespace ui;

AwardListColumns awardListColumns(int gridColumns, int rawScores, int composites)
{
    // Nine grid columns are not scores. For example, 14 columns leave 5; asked for 3 raw and 4
    // composite, the result is 3 and 2. Clamping the raw count first keeps the composite upper
    // bound at zero or more, as std::clamp requires.
    const int scoreColumns = std::max(0, gridColumns - 9);
    AwardListColumns c;
    c.rawScores = std::clamp(rawScores, 0, scoreColumns);
    c.composites = std::clamp(composites, 0, scoreColumns - c.rawScores);
    return c;
}

void layOutAwardList(PrintDataSource& source, const GridCopy& grid, const ListHeading& heading,
                     AwardListColumns counts)
{
    const int r = counts.rawScores;
    const int c = counts.composites;
    PagedList list;
    list.margins = {100, 120, 100, 120};
    list.titleLines = {heading.categoryName, QStringLiteral("获奖成绩"),
                       itemLineText(heading.itemTitle, groupLineText(heading.groupName, heading.genderTitle))};
    list.columns = {{QStringLiteral("序号"), 110, print_align::Centred, 0},
                    {QStringLiteral("参赛编号"), 400, print_align::Left, 1},
                    {QStringLiteral("姓名"), 190, print_align::Centred, 2},
                    {QStringLiteral("性别"), 110, print_align::Centred, 3},
                    {QStringLiteral("单位"), 510, print_align::Left, 4},
                    {QStringLiteral("组别"), 120, print_align::Centred, 5}};
    // Composites follow the six identification columns and the r raw ones, which are skipped. With
    // c zero the loop is not entered, so 500 / c is never evaluated.
    for (int i = 0; i < c; ++i)
        list.columns << PagedColumn{grid.titles.value(6 + r + i), 500 / c, print_align::Centred, 6 + r + i};
    list.columns << PagedColumn{QStringLiteral("名次"), 110, print_align::Centred, 6 + r + c}
                 << PagedColumn{QStringLiteral("奖级"), 220, print_align::Centred, 7 + r + c};
    list.headerHeight = 100;
    list.boldColumn = 3;
    list.sizedColumns = [](int rowOnPage, int, bool morePages) { return rowOnPage == 1 && morePages ? 6 : 8; };
    const QString footer = resultListFooter(heading.printedAt);
    list.footer = [footer](int) { return footer; };
    const QString mask = heading.maskFlag;
    // The callback gets the printed column, counted from 1, so 2 is 参赛编号.
    list.cellText = [mask](int column, const QString& text) {
        return column == 2 ? maskEntryNumber(text, mask) : text;
    };
    list.frameWholeTable = true;
    layOutPagedList(source, list, grid.rows);
}

}  // namespace resultlists
