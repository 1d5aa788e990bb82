/*
 * Lays out and fills the athlete grid of an entry form. layoutAthleteGrid reads the category's
 * items, athleteGridLayout turns them into columns, and the resulting item lists (codes,
 * code-column indexes, remark and teammate flags) are stored in EntryFormContext. writeItemMarks
 * and clearItemMarks find an item's columns only through those lists, so the layout must run
 * before any page is written. readAthletePage reads one page of athletes and then their entries in
 * a second query, and fillAthleteGrid writes them below the title row.
 */
#include "registration/AthleteGrid.h"

#include "db/Codes.h"
#include "registration/RegistrationRules.h"
#include "ui/CellGrid.h"

#include <QHash>

namespace registration {

namespace {
// Position of the item in the context's parallel item lists; -1 when the grid has no column for
// it.
int itemPosition(const EntryFormContext& ctx, const QString& item) { return ctx.itemColumnCodes.indexOf(item); }

// The 同组 column follows the code column, after the 备注 column when the item has one: a code column
// at 6 puts 同组 at 8 with a remark, at 7 without.
int teammateColumn(const EntryFormContext& ctx, int k)
{
    return ctx.itemColumnIndexes.at(k) + (ctx.itemColumnRemarkFlags.value(k) == db::YesNoFlag::Yes ? 2 : 1);
}
}  // namespace

bool itemOfferedToGroup(int groupSet, int group)
{
    // A group with an empty name offers nothing, whatever the set holds.
    return !db::groupName(group).isEmpty() && db::groupSetOffers(groupSet, group);
}

AthleteGridLayout athleteGridLayout(const QList<GridItem>& items, int group)
{
    AthleteGridLayout layout;
    // Fixed columns 0 to 5, so the first item column is index 6; fillAthleteGrid writes column 0
    // and writeAthleteCells columns 1 to 5.
    layout.columns = {{QStringLiteral("序号"), 35}, {QStringLiteral("参赛证号"), 120}, {QStringLiteral("姓名"), 60},
                      {QStringLiteral("性别"), 40}, {QStringLiteral("单位"), 120},     {QStringLiteral("组别"), 50}};
    for (const GridItem& item : items) {
        if (!itemOfferedToGroup(item.groupSet, group))
            continue;
        layout.columns << GridColumn{item.code, 30};
        layout.itemCodes << item.code;
        // Index of the code column just appended: the first offered item gets 6, and if it has
        // both 备注 and 同组 the next item's code column is 9.
        layout.itemIndexes << static_cast<int>(layout.columns.size()) - 1;
        const bool remark = item.remarkFlag == db::YesNoFlag::Yes;
        const bool teammates = item.teammateFlag == db::YesNoFlag::Yes;
        if (remark)
            layout.columns << GridColumn{QStringLiteral("备注"), 40};
        if (teammates)
            layout.columns << GridColumn{QStringLiteral("同组"), 60};
        // Flags are pushed for every offered item, even one with neither column, so all four lists
        // stay parallel to itemCodes.
        layout.remarkFlags << (remark ? db::YesNoFlag::Yes : db::YesNoFlag::No);
        layout.teammateFlags << (teammates ? db::YesNoFlag::Yes : db::YesNoFlag::No);
    }
    return layout;
}

bool layoutAthleteGrid(db::Connection* connection, ui::CellGrid* grid, const QString& category, int group,
                       EntryFormContext& ctx)
{
    // Cleared first, so a failed read leaves the lists empty while the grid keeps its old columns.
    ctx.clearItemColumns();
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select mxxm, xmdyzb, xmpl, tzbz from zvk_mxxm where lbdm=? order by mxxm"),
        {category});
    if (!r.isValid())
        return false;
    QList<GridItem> items;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        items << GridItem{r.readText(QStringLiteral("mxxm")), static_cast<int>(r.readInt(QStringLiteral("xmdyzb"))),
                          r.readText(QStringLiteral("xmpl")), r.readText(QStringLiteral("tzbz"))};
    const AthleteGridLayout layout = athleteGridLayout(items, group);
    ctx.itemColumnCodes = layout.itemCodes;
    ctx.itemColumnIndexes = layout.itemIndexes;
    ctx.itemColumnRemarkFlags = layout.remarkFlags;
    ctx.itemColumnTeammateFlags = layout.teammateFlags;

    // Data rows are dropped before the column count changes; only the title row remains.
    grid->setGridRows(1);
    grid->setGridColumns(static_cast<int>(layout.columns.size()));
    for (int c = 0; c < layout.columns.size(); ++c)
        grid->setColumn(c, layout.columns.at(c).title, layout.columns.at(c).width);
    return true;
}

std::optional<std::vector<AthleteRow>> readAthletePage(db::Connection* connection, const QString& account,
                                                      const QString& category, int page,
                                                      const std::optional<QString>& venue)
{
    // Grouped by the athlete's shown values and ordered by his smallest
    // sequence: imported rows of one athlete may carry different sequences,
    // and servers that refuse ORDER BY outside a DISTINCT list accept this.
    QVariantList pageValues{account, category};
    // Values must follow the placeholders in order: account, category, the venue only when given,
    // then offset and count.
    if (venue)
        pageValues << *venue;
    // A page below 1 counts as page 1; page 3 skips 2 × kAthletesPerPage athletes.
    pageValues << (std::max(page, 1) - 1) * kAthletesPerPage << kAthletesPerPage;
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select x.sfzh, x.xsxm, x.xb, b.xx, x.zb, min(x.user3) as seq "
                       "from zvk_xsbm x join zvk_bmxxb b on b.yhm=x.yhm and b.mxlb=x.lbdm "
                       "where x.yhm=? and x.lbdm=? %1"
                       "group by x.sfzh, x.xsxm, x.xb, b.xx, x.zb "
                       "order by seq, x.sfzh, x.xsxm limit ?, ?")
            .arg(venue ? QStringLiteral("and b.dddw=? ") : QString()),
        pageValues);
    if (!r.isValid())
        return std::nullopt;
    std::vector<AthleteRow> rows;
    QStringList numbers;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        AthleteRow a;
        a.entryNumber = r.readText(QStringLiteral("sfzh"));
        a.name = r.readText(QStringLiteral("xsxm"));
        a.sex = r.readText(QStringLiteral("xb"));
        a.unitName = r.readText(QStringLiteral("xx"));
        a.group = static_cast<int>(r.readInt(QStringLiteral("zb")));
        rows.push_back(a);
        // One athlete can appear twice when his rows differ in a shown value, so each entry number
        // is queried once.
        if (!numbers.contains(a.entryNumber))
            numbers << a.entryNumber;
    }
    // With no athletes the second statement is skipped, which would otherwise carry an empty IN
    // list.
    if (numbers.isEmpty())
        return rows;

    QVariantList values{account, category};
    for (const QString& n : numbers)
        values << n;
    db::ResultSet e = db::runQuery(
        connection,
        QStringLiteral("select sfzh, mxxm, xmpl, tzbz from zvk_xsbm where yhm=? and lbdm=? and sfzh in (%1) "
                       "order by sfzh, mxxm")
            .arg(QStringList(numbers.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        values);
    if (!e.isValid())
        return std::nullopt;
    // Because rows come ordered by sfzh then mxxm, each athlete's list is in item code order; rows
    // sharing an entry number get the same entries.
    QHash<QString, QList<AthleteRow::Entry>> byNumber;
    for (e.seekRow(0); !e.atEnd(); e.nextRow())
        byNumber[e.readText(QStringLiteral("sfzh"))]
            << AthleteRow::Entry{e.readText(QStringLiteral("mxxm")), e.readText(QStringLiteral("xmpl")),
                                 e.readText(QStringLiteral("tzbz"))};
    for (AthleteRow& a : rows)
        a.entries = byNumber.value(a.entryNumber);
    return rows;
}

void writeItemMarks(ui::CellGrid* grid, int row, const EntryFormContext& ctx, const QString& item,
                    const QString& remark, const QString& teammates)
{
    const int k = itemPosition(ctx, item);
    // An item not offered to the form's group has no column and is skipped without error.
    if (k < 0 || k >= ctx.itemColumnIndexes.size())
        return;
    const int column = ctx.itemColumnIndexes.at(k);
    grid->setCellText(row, column, QStringLiteral("√"));
    // The 备注 column sits directly after the item's code column.
    if (ctx.itemColumnRemarkFlags.value(k) == db::YesNoFlag::Yes)
        grid->setCellText(row, column + 1, remark);
    if (ctx.itemColumnTeammateFlags.value(k) == db::YesNoFlag::Yes)
        grid->setCellText(row, teammateColumn(ctx, k), teammates);
}

void clearItemMarks(ui::CellGrid* grid, int row, const EntryFormContext& ctx, const QString& item, bool remark,
                    bool teammates)
{
    const int k = itemPosition(ctx, item);
    if (k < 0 || k >= ctx.itemColumnIndexes.size())
        return;
    const int column = ctx.itemColumnIndexes.at(k);
    grid->setCellText(row, column, QString());
    // A remark or teammates column is emptied only when asked and only when the item has that
    // column.
    if (remark && ctx.itemColumnRemarkFlags.value(k) == db::YesNoFlag::Yes)
        grid->setCellText(row, column + 1, QString());
    if (teammates && ctx.itemColumnTeammateFlags.value(k) == db::YesNoFlag::Yes)
        grid->setCellText(row, teammateColumn(ctx, k), QString());
}

void writeAthleteCells(ui::CellGrid* grid, int row, const EntryFormContext& ctx, const AthleteRow& athlete)
{
    grid->setCellText(row, 1, athlete.entryNumber);
    grid->setCellText(row, 2, athlete.name);
    grid->setCellText(row, 3, athlete.sex);
    grid->setCellText(row, 4, athlete.unitName);
    grid->setCellText(row, 5, db::groupName(athlete.group));
    for (const AthleteRow::Entry& e : athlete.entries)
        writeItemMarks(grid, row, ctx, e.item, e.remark, e.teammates);
}

void fillAthleteGrid(ui::CellGrid* grid, const EntryFormContext& ctx, int page, const std::vector<AthleteRow>& rows)
{
    // Shrinking to the title row before growing drops the previous page's rows before the new ones
    // are added.
    grid->setGridRows(1);
    grid->setGridRows(static_cast<int>(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        // 序号 runs across pages: the first row of page 2 shows kAthletesPerPage + 1.
        grid->setCellText(row, 0, QString::number((std::max(page, 1) - 1) * kAthletesPerPage + row));
        writeAthleteCells(grid, row, ctx, rows[i]);
    }
}

}  // namespace registration
