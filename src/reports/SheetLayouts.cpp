/*
 * Lays out the two printed sheets on the shared paged list from rows copied out of a page's grid.
 * Each sheet sets margins, title lines, columns and a footer built from selectionLine. The score
 * sheet adds evenly shared score columns and a signature column, and its footer carries a
 * signature line that depends on whether the page is full.
 */
#include "reports/SheetLayouts.h"

#include "db/DateText.h"
#include "db/GbkText.h"
#include "resultlists/PagedListLayout.h"

namespace reports {

using namespace ui;
using resultlists::PagedColumn;
using resultlists::PagedList;

namespace {
// Byte limit used by the roll-call cellText hook.
constexpr int kItemTextBytes = 25;
}

QString selectionLine(const SheetBuild& b)
{
    return QStringLiteral("选择顺序：1、类别码（") + b.categoryCode + QStringLiteral("）→2、项目码（") + b.itemCode +
           QStringLiteral("）→3、组别（") + b.groupName + QStringLiteral("）→4、单位（") + b.schoolText +
           QStringLiteral("）→5、性别（") + b.genderText + QStringLiteral(")→6、排序（") + b.sortCaption +
           QLatin1Char(')');
}

QString scoreSheetSignatureLine(bool fullPage, const QDateTime& printedAt)
{
    // Blank runs are 17, then 17 or 16, then 25 spaces, followed by the date text of printedAt.
    return QStringLiteral("巡视员：") + QString(17, QLatin1Char(' ')) + QStringLiteral("裁判长：") +
           QString(fullPage ? 17 : 16, QLatin1Char(' ')) + QStringLiteral("现场裁判：") +
           QString(25, QLatin1Char(' ')) + QStringLiteral("打印日期：") + db::dateText(printedAt.date());
}

void layOutRollCallSheet(PrintDataSource& source, const QList<QStringList>& rows, const SheetBuild& build)
{
    PagedList list;
    list.margins = {100, 160, 100, 150};
    list.titleLines = {build.categoryName, QStringLiteral("检  录  单"),
                       QStringLiteral("项目：") + build.itemTitle +
                           QStringLiteral("         场地：             日期：")};
    list.columns = {{QStringLiteral("序号"), 120, print_align::Centred, 0},
                    {QStringLiteral("参赛编号"), 400, print_align::Left, 1},
                    {QStringLiteral("姓名"), 190, print_align::Centred, 2},
                    {QStringLiteral("性别"), 110, print_align::Centred, 3},
                    {QStringLiteral("单位"), 600, print_align::Left, 4},
                    {QStringLiteral("组别"), 150, print_align::Centred, 5},
                    {QStringLiteral("项目"), 550, print_align::Left, 6},
                    {QStringLiteral("备注"), 200, 0, 7}};
    const QString footer = selectionLine(build);
    // The footer ignores the page's row count, so every page carries the same selection line.
    list.footer = [footer](int) { return footer; };
    list.cellText = [](int column, const QString& text) {
        // Only column 7 is cut to kItemTextBytes GBK bytes; every other cell prints unchanged.
        return column == 7 ? db::truncateToGbkBytes(text, kItemTextBytes) : text;
    };
    resultlists::layOutPagedList(source, list, rows);
}

void layOutScoreSheet(PrintDataSource& source, const QStringList& scoreTitles, const QList<QStringList>& rows,
                      const SheetBuild& build, const QString& hostUnitName, const QDateTime& printedAt)
{
    const int s = static_cast<int>(scoreTitles.size());
    PagedList list;
    list.margins = {100, 160, 100, 130};
    list.titleLines = {build.categoryName, QStringLiteral("成绩记录单"),
                       QStringLiteral("项目：") + build.itemTitle + QStringLiteral("     定点单位(盖章)：") +
                           hostUnitName};
    list.columns = {{QStringLiteral("序号"), 120, print_align::Centred, 0},
                    {QStringLiteral("参赛编号"), 400, print_align::Left, 1},
                    {QStringLiteral("姓名"), 190, print_align::Centred, 2},
                    {QStringLiteral("性别"), 110, print_align::Centred, 3},
                    {QStringLiteral("单位"), 400, print_align::Left, 4},
                    {QStringLiteral("组别"), 150, print_align::Centred, 5}};
    for (int i = 0; i < s; ++i)
        list.columns << PagedColumn{scoreTitles.at(i), 750 / s, 0, -1};
    list.columns << PagedColumn{QStringLiteral("签 名"), 200, 0, -1};
    list.boldColumn = 3;
    list.sizedColumns = [](int, int, bool) { return 6; };
    const QString selection = selectionLine(build);
    list.footer = [selection, printedAt](int onPage) {
        // A page holding kAthletesPerPage rows counts as full and gets 17 blanks before 现场裁判; any
        // other page gets 16.
        return selection + QStringLiteral("\r\n") +
               scoreSheetSignatureLine(onPage == resultlists::kAthletesPerPage, printedAt);
    };
    resultlists::layOutPagedList(source, list, rows);
}

}  // namespace reports
