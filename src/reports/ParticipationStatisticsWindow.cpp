/*
 * Shows the participation statistics of the context's filters in a dialog with two tabs, per item
 * and per host unit and form, each with a print button. The constructor builds the fixed-geometry
 * widgets and fills only the item tab; each later tab switch rereads the tab it lands on inside
 * runReads. Both fills clear their grid with setUp, write data from row 1 and end with a coloured
 * totals row whose figures appear only when the totals could be read. Printing takes the grid as
 * last filled, titled with the category name and the condition line.
 */
#include "reports/ParticipationStatisticsWindow.h"

#include "app/Session.h"
#include "reports/ParticipationCounts.h"
#include "ui/CellGrid.h"
#include "ui/GridPrint.h"
#include "ui/ReadFailure.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace reports {

namespace {
// Plain yellow, used as the background of each grid's totals row.
const QColor kTotalsColour(255, 255, 0);

// Resets the grid to a single row with one column per title; titles and widths must have equal
// length, since each title takes the width at its index.
void setUp(ui::CellGrid* grid, const QStringList& titles, const QList<int>& widths)
{
    grid->clearGrid();
    grid->setGridColumns(static_cast<int>(titles.size()));
    grid->setGridRows(1);
    for (int c = 0; c < titles.size(); ++c)
        grid->setColumn(c, titles.at(c), widths.at(c));
    grid->setCellAlignment(0, 0, Qt::AlignCenter);
}

// Writes the numbers into consecutive columns starting at firstColumn, in list order.
void writeFigures(ui::CellGrid* grid, int row, int firstColumn, const QList<int>& values)
{
    for (int i = 0; i < values.size(); ++i)
        grid->setCellText(row, firstColumn + i, QString::number(values.at(i)));
}

// Colours every column of the row, so it must run after the column count is set.
void colourRow(ui::CellGrid* grid, int row)
{
    for (int c = 0; c < grid->gridColumns(); ++c)
        grid->setCellBackground(row, c, kTotalsColour);
}

// Order matches item grid columns 1 to 9: units, persons, male and female units and persons, then
// the three entry counts.
QList<int> itemFigures(const reports::ParticipationFigures& f)
{
    return {f.units, f.persons, f.maleUnits, f.malePersons, f.femaleUnits, f.femalePersons, f.entries, f.maleEntries, f.femaleEntries};
}
}  // namespace

ParticipationStatisticsWindow::ParticipationStatisticsWindow(const ParticipationContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("参赛统计"));
    setFixedSize(770, 535);
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("图片框1"));
    banner->setGeometry(0, 0, 768, 72);
    banner->setStyleSheet(QStringLiteral("background-color: #2d5f9a;"));
    caption_ = new QLabel(banner);
    caption_->setObjectName(QStringLiteral("透明标签1"));
    caption_->setGeometry(16, 6, 740, 32);
    caption_->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    condition_ = new QLabel(banner);
    condition_->setObjectName(QStringLiteral("透明标签2"));
    condition_->setGeometry(16, 42, 740, 22);
    condition_->setStyleSheet(QStringLiteral("color: white;"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    tabs_->setGeometry(4, 76, 762, 455);
    auto* itemPage = new QWidget;
    itemGrid_ = new ui::CellGrid(itemPage);
    itemGrid_->setObjectName(QStringLiteral("高级表格1"));
    itemGrid_->setGeometry(2, 2, 750, 374);
    auto* itemPrint = new QPushButton(QStringLiteral("打印"), itemPage);
    itemPrint->setObjectName(QStringLiteral("按钮1"));
    itemPrint->setGeometry(670, 384, 80, 24);
    auto* unitPage = new QWidget;
    hostUnitGrid_ = new ui::CellGrid(unitPage);
    hostUnitGrid_->setObjectName(QStringLiteral("高级表格2"));
    hostUnitGrid_->setGeometry(2, 2, 752, 374);
    auto* unitPrint = new QPushButton(QStringLiteral("打印"), unitPage);
    unitPrint->setObjectName(QStringLiteral("按钮2"));
    unitPrint->setGeometry(670, 384, 80, 24);
    // Column 0 stays frozen so the item or host-unit name remains visible when scrolling the
    // figures; cells are read only.
    for (ui::CellGrid* grid : {itemGrid_, hostUnitGrid_}) {
        grid->setFrozenColumns(1);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    tabs_->addTab(itemPage, QStringLiteral("模型项目参赛统计"));
    tabs_->addTab(unitPage, QStringLiteral("定点单位参赛统计"));

    // Caption and condition are set once from the context; printTitle later reads the condition
    // label's text back.
    caption_->setText(context_.categoryName + QStringLiteral("——参赛统计"));
    condition_->setText(conditionLine());
    connect(tabs_, &QTabWidget::currentChanged, this, &ParticipationStatisticsWindow::onParticipationStatisticsPageChanged);
    connect(itemPrint, &QPushButton::clicked, this, &ParticipationStatisticsWindow::onPrintItemParticipationClicked);
    connect(unitPrint, &QPushButton::clicked, this, &ParticipationStatisticsWindow::onPrintHostUnitParticipationClicked);
    // Only the first tab is filled here; the host-unit tab stays empty until it is switched to.
    fillItemParticipationGrid();
}

// Joins the display texts kept in the context, not the raw filter values.
QString ParticipationStatisticsWindow::conditionLine() const
{
    return QStringLiteral("统计条件 组别：") + context_.groupName + QStringLiteral("   定点单位：") +
           context_.hostUnitText + QStringLiteral("  单位：") + context_.schoolName;
}

void ParticipationStatisticsWindow::onParticipationStatisticsPageChanged(int page)
{
    // As the main window's pages: a page whose counts cannot be read keeps them.
    ui::runReads(this, app::loginConnection(), [&] {
        if (page == 0)
            fillItemParticipationGrid();
        else if (page == 1)
            fillHostUnitParticipationGrid();
    });
}

// Fills the item tab: one row per item of the category, then the de-duplicated totals row.
void ParticipationStatisticsWindow::fillItemParticipationGrid()
{
    setUp(itemGrid_, {"模型项目", "单位总数", "总参赛人数", "男单位数", "男总人数", "女单位数", "女总人数", "总人次项", "男总人项", "女总人项"},
          {200, 58, 65, 58, 58, 58, 58, 58, 58, 58});
    const std::optional<reports::ItemParticipationTable> table =
        reports::readItemParticipation(app::loginConnection(), context_.filters, context_.access);
    if (!table)
        return;
    const int items = static_cast<int>(table->items.size());
    // Rows: the setUp row, one per item, and one totals row. Example: 3 items give 5 rows, items
    // in rows 1 to 3 and totals in row 4.
    itemGrid_->setGridRows(items + 2);
    for (int i = 0; i < items; ++i) {
        const reports::ItemParticipation& item = table->items.at(i);
        itemGrid_->setCellText(i + 1, 0, item.code + QLatin1Char('.') + item.name);
        itemGrid_->setCellAlignment(i + 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        writeFigures(itemGrid_, i + 1, 1, itemFigures(item.figures));
    }
    // The totals label and colour are always written; the figures only when the totals read
    // succeeded.
    const int last = items + 1;
    itemGrid_->setCellText(last, 0, QStringLiteral("合计（去重复）："));
    colourRow(itemGrid_, last);
    if (table->totals)
        writeFigures(itemGrid_, last, 1, itemFigures(*table->totals));
}

// Fills the host-unit tab: one row per form with counted entries, then a summary row.
void ParticipationStatisticsWindow::fillHostUnitParticipationGrid()
{
    setUp(hostUnitGrid_, {"定点单位", "参赛单位", "参赛人数", "参赛人项", "男总人数", "女总人数", "男总人项", "女总人项"},
          {198, 198, 56, 56, 56, 56, 56, 56});
    const std::optional<reports::FormParticipationTable> table =
        reports::readFormParticipation(app::loginConnection(), context_.filters, context_.access);
    if (!table)
        return;
    // As in the item tab, forms plus the setUp row plus the totals row.
    const int forms = static_cast<int>(table->forms.size());
    hostUnitGrid_->setGridRows(forms + 2);
    for (int i = 0; i < forms; ++i) {
        const reports::FormParticipation& f = table->forms.at(i);
        const int row = i + 1;
        hostUnitGrid_->setCellText(row, 0, f.hostUnit);
        hostUnitGrid_->setCellText(row, 1, f.school);
        // Columns 2 and 3 show the form's stored csrs and user6; only columns 4 to 7 are counted
        // figures.
        hostUnitGrid_->setCellText(row, 2, QString::number(f.athletes));
        hostUnitGrid_->setCellText(row, 3, QString::number(f.entries));
        for (int c = 0; c < 4; ++c)
            hostUnitGrid_->setCellAlignment(row, c, Qt::AlignLeft | Qt::AlignVCenter);
        writeFigures(hostUnitGrid_, row, 4,
                     {f.figures.malePersons, f.figures.femalePersons, f.figures.maleEntries, f.figures.femaleEntries});
    }
    const int last = forms + 1;
    // The summary row names the distinct host units and accounts of the listed rows, and the sums
    // of the stored totals.
    hostUnitGrid_->setCellText(last, 0, QStringLiteral("定点单位数（%1）").arg(table->hostUnits));
    hostUnitGrid_->setCellText(last, 1, QStringLiteral("参赛单位数（%1）").arg(table->accounts));
    hostUnitGrid_->setCellText(last, 2, QString::number(table->athletes));
    hostUnitGrid_->setCellText(last, 3, QString::number(table->entries));
    colourRow(hostUnitGrid_, last);
    if (table->totals)
        writeFigures(hostUnitGrid_, last, 4,
                     {table->totals->malePersons, table->totals->femalePersons, table->totals->maleEntries,
                      table->totals->femaleEntries});
}

// Combines the category name with the condition label's current text.
QString ParticipationStatisticsWindow::printTitle() const
{
    return context_.categoryName + QStringLiteral("——") + condition_->text();
}

// Prints the item grid as last filled, which may be empty if its read failed.
void ParticipationStatisticsWindow::onPrintItemParticipationClicked()
{
    ui::printGrid(*itemGrid_, printTitle(), this);
}

void ParticipationStatisticsWindow::onPrintHostUnitParticipationClicked()
{
    ui::printGrid(*hostUnitGrid_, printTitle(), this);
}

}  // namespace reports
