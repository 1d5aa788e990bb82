/*
 * Builds the 打印参赛证 page. It has a category list, a school list, an athlete grid and a print
 * button, filled in that order. Choosing a category fills in the schools at the current report
 * scope and keeps the category's code in categoryCode_. Choosing a school fills the grid with that
 * school's athletes and their items, using that code. Printing reads the grid back, not the
 * database, into EntryCard values, lays them into printSource_ and prints that. loadEntryCardPage
 * empties everything with both lists' signals blocked, so no selection handler runs while the page
 * is reset.
 */
#include "reports/EntryCardPage.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "reports/CardLayouts.h"
#include "reports/ReportData.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Named.h"
#include "ui/ReportList.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace reports {

EntryCardPage::EntryCardPage(QWidget* parent) : QWidget(parent)
{
    ui::placed(new QLabel(QStringLiteral("1、模型类别："), this), QStringLiteral("透明标签58"), {10, 6, 300, 20});
    categories_ = ui::placed(new ui::ReportList(this), QStringLiteral("模型类别_打印参赛证"), {10, 26, 300, 250});
    categories_->setColumns({{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 200}});
    ui::placed(new QLabel(QStringLiteral("2、参赛单位（当前定点单位）："), this), QStringLiteral("透明标签56"), {10, 282, 300, 20});
    schools_ = ui::placed(new ui::ReportList(this), QStringLiteral("参赛学校_打印参赛证"), {10, 302, 300, 300});
    // The hidden second column holds the account (yhm) that onEntryCardSchoolSelected reads for
    // its queries.
    schools_->setColumns({{QStringLiteral("参赛单位"), 300}, {QStringLiteral("用户"), 0}});
    schools_->setColumnHidden(1, true);
    ui::placed(new QLabel(QStringLiteral("参赛运动员："), this), QStringLiteral("透明标签57"), {320, 6, 300, 20});
    grid_ = ui::placed(new ui::CellGrid(this), QStringLiteral("高级表格4"), {320, 26, 690, 570});
    auto* print = ui::placed(new QPushButton(QStringLiteral("打印参赛证"), this), QStringLiteral("打印参赛证"), {890, 602, 120, 30});

    ui::connectReads(categories_, this, &EntryCardPage::onEntryCardCategorySelected, app::loginConnection);
    ui::connectReads(schools_, this, &EntryCardPage::onEntryCardSchoolSelected, app::loginConnection);
    connect(print, &QPushButton::clicked, this, &EntryCardPage::onPrintEntryCardsClicked);
    // The grid starts with its title row alone, before any school is chosen.
    setupEntryCardGrid();
}

void EntryCardPage::setupEntryCardGrid()
{
    grid_->clearGrid();
    grid_->setGridColumns(ColumnCount);
    // Row 0 is the title row and data rows start at 1; both the fill and onPrintEntryCardsClicked
    // count from 1 for this reason.
    grid_->setGridRows(1);
    const QStringList titles = {"序号", "参赛证号", "姓名", "性别", "单位", "组别", "参赛项目"};
    const int widths[ColumnCount] = {40, 80, 60, 40, 250, 50, 300};
    for (int c = 0; c < ColumnCount; ++c)
        grid_->setColumn(c, titles.at(c), widths[c]);
    grid_->setFixedColumns(ColumnCount);
}

void EntryCardPage::loadEntryCardPage()
{
    // Blocked so that emptying the lists fires no selection handler; the blockers release when the
    // function returns.
    const QSignalBlocker quietCategories(categories_), quietSchools(schools_);
    categories_->removeAllRows();
    schools_->removeAllRows();
    setupEntryCardGrid();
    // A failed read gives an empty list, so the category list then shows no rows.
    for (const reports::CategoryRow& c :
         reports::readEnabledCategories(app::loginConnection()).value_or(QList<reports::CategoryRow>()))
        categories_->addRow({c.code, c.name});
}

void EntryCardPage::onEntryCardCategorySelected()
{
    const int row = categories_->selectedRow();
    // With no selected row, the school list and categoryCode_ keep their current contents.
    if (row < 0)
        return;
    // Kept for onEntryCardSchoolSelected, which filters by the category this school list was
    // filled for.
    categoryCode_ = categories_->text(row, 0);
    const QSignalBlocker quiet(schools_);
    schools_->removeAllRows();
    const scoring::SqlCondition scope = reports::currentReportScope().condition();
    // The category's placeholder comes first in the text, then the scope's, so the values follow
    // that order.
    QVariantList values{categoryCode_};
    values += scope.values;
    db::ResultSet r = db::runQuery(
        app::loginConnection(),
        QStringLiteral("select distinct zvk_bmxxb.xx, zvk_bmxxb.yhm from zvk_bmxxb where zvk_bmxxb.mxlb=? and ") +
            scope.text +
            QStringLiteral(" and exists (select 1 from zvk_xsbm where zvk_xsbm.yhm=zvk_bmxxb.yhm)"
                           " order by zvk_bmxxb.xx, zvk_bmxxb.yhm"),
        values);
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        schools_->addRow({r.readText(QStringLiteral("xx")), r.readText(QStringLiteral("yhm"))});
}

void EntryCardPage::onEntryCardSchoolSelected()
{
    const int row = schools_->selectedRow();
    if (row < 0)
        return;
    // The grid is reset before the queries, so if the athlete query fails, only the title row is
    // left.
    setupEntryCardGrid();
    const QString school = schools_->text(row, 0);
    const QString account = schools_->text(row, 1);
    const scoring::SqlCondition scope = reports::currentReportScope().condition();
    const QString from = QStringLiteral(" from zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm"
                                        " and zvk_bmxxb.mxlb=zvk_xsbm.lbdm where zvk_bmxxb.yhm=? and zvk_bmxxb.mxlb=? and ");
    // Shared by both queries: account, category, then the scope's values. The athlete query adds
    // the school last, for its xx=? that follows the scope text.
    QVariantList values{account, categoryCode_};
    values += scope.values;
    QVariantList athleteValues = values;
    athleteValues << school;
    // One row per athlete, in the unit's sequence.
    db::ResultSet athletes = db::runQuery(
        app::loginConnection(),
        QStringLiteral("select zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_xsbm.zb, zvk_bmxxb.xx,"
                       " min(zvk_xsbm.user3) as seq") +
            from + scope.text +
            QStringLiteral(" and zvk_bmxxb.xx=? group by zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_xsbm.zb,"
                           " zvk_bmxxb.xx order by zvk_bmxxb.xx, zvk_xsbm.xb desc, seq"),
        athleteValues);
    if (!athletes.isValid())
        return;
    // The items of the chosen account's athletes at this host unit.
    db::ResultSet items = db::runQuery(
        app::loginConnection(),
        QStringLiteral("select zvk_xsbm.sfzh, zvk_xsbm.mxxm") + from + scope.text +
            QStringLiteral(" order by zvk_xsbm.sfzh, zvk_xsbm.mxxm"),
        values);
    // Each item code gets one trailing blank, so items A and B of one athlete become "A B ".
    QHash<QString, QString> itemsOf;
    for (items.seekRow(0); !items.atEnd(); items.nextRow())
        itemsOf[items.readText(QStringLiteral("sfzh"))] += items.readText(QStringLiteral("mxxm")) + QLatin1Char(' ');

    // One extra row for the titles.
    grid_->setGridRows(athletes.rowCount() + 1);
    int r = 0;
    for (athletes.seekRow(0); !athletes.atEnd(); athletes.nextRow()) {
        ++r;
        const QString number = athletes.readText(QStringLiteral("sfzh"));
        const QString texts[ColumnCount] = {QString::number(r),
                                            number,
                                            athletes.readText(QStringLiteral("xsxm")),
                                            athletes.readText(QStringLiteral("xb")),
                                            athletes.readText(QStringLiteral("xx")),
                                            db::groupNameOrNumber(static_cast<int>(athletes.readInt(QStringLiteral("zb")))),
                                            itemsOf.value(number)};
        for (int c = 0; c < ColumnCount; ++c)
            grid_->setCellText(r, c, texts[c]);
    }
}

void EntryCardPage::onPrintEntryCardsClicked()
{
    QList<reports::EntryCard> cards;
    // Starts at 1 to pass over the title row.
    for (int r = 1; r < grid_->gridRows(); ++r)
        cards << reports::EntryCard{grid_->cellText(r, EntryNumber), grid_->cellText(r, Name),
                                    grid_->cellText(r, Sex),         grid_->cellText(r, Group),
                                    grid_->cellText(r, Unit),        grid_->cellText(r, Items)};
    // Nothing is laid out or printed while the grid holds only titles, for example before a school
    // is chosen.
    if (cards.isEmpty())
        return;
    // Every card carries the host unit name from the login state.
    reports::layOutEntryCards(printSource_, cards, app::loginState().hostUnitName);
    ui::printTable(printSource_, this, QStringLiteral("参赛证"));
}

}  // namespace reports
