/*
 * Shows the roll-call sheet for the item chosen in the selection panel, lets the running order be
 * edited or generated in the grid, and stores it as the entries' custom order. Each
 * rebuildRequested from the panel refills the grid. The fill records build_ and the custom order
 * read for each row, and a save compares the grid against those values. Print lays out copies of
 * the grid rows with build_ into printSource_. Export hands the grid's rows to a worker job that
 * writes the .xls file and shows its progress in exportLabel_.
 */
#include "reports/RollCallSheetPage.h"

#include "app/ExportJob.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "reports/CustomOrderStore.h"
#include "reports/ReportData.h"
#include "reports/SheetSelectionPanel.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReadFailure.h"

#include <QLabel>
#include <QPushButton>

namespace reports {

namespace {
const QString kOrderSaved = QStringLiteral("保存成功!");
const QString kSaveFailed = QStringLiteral("保存失败！");
// Shown when maySaveCustomOrder refuses the account's role and host unit; the save then stops
// before its confirm question.
const QString kSaveRefused = QStringLiteral("只有定点单位或超级用户才能保存自定义序列！");
}  // namespace

RollCallSheetPage::RollCallSheetPage(QWidget* parent) : QWidget(parent)
{
    SheetControlNames names;
    names.categoryList = QStringLiteral("模型类别_打印检录单超级列表框");
    names.itemList = QStringLiteral("模型项目_超级列表框4");
    names.groupList = QStringLiteral("组别_超级列表框6");
    names.schoolCombo = QStringLiteral("学校_组合框2");
    names.female = QStringLiteral("单选框7");
    names.male = QStringLiteral("单选框8");
    names.all = QStringLiteral("单选框9");
    names.sortCombo = QStringLiteral("排序_组合框1");
    // The panel gets this page's own control names; the score sheet page builds the same panel
    // with a different set.
    selection_ = new SheetSelectionPanel(names, this);
    selection_->move(10, 10);

    auto* title = new QLabel(QStringLiteral("检录单"), this);
    title->setGeometry(320, 8, 200, 20);
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("检录单_高级表格5"));
    grid_->setGeometry(320, 30, 690, 520);
    exportLabel_ = new QLabel(this);
    exportLabel_->setObjectName(QStringLiteral("标签54"));
    exportLabel_->setGeometry(320, 556, 690, 20);
    const auto button = [this](const char* name, const QString& caption, int x, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(x, 580, width, 30);
        return b;
    };
    connect(button("自定义序列_按钮", QStringLiteral("产生自定义序列"), 320, 130), &QPushButton::clicked, this,
            &RollCallSheetPage::onGenerateCustomOrderClicked);
    connect(button("保存自定义序列_按钮34", QStringLiteral("保存自定义序列"), 460, 130), &QPushButton::clicked, this,
            &RollCallSheetPage::onSaveCustomOrderClicked);
    connect(button("按钮1", QStringLiteral("打印检录单"), 800, 100), &QPushButton::clicked, this,
            &RollCallSheetPage::onPrintRollCallSheetClicked);
    connect(button("按钮2", QStringLiteral("导出"), 910, 100), &QPushButton::clicked, this,
            &RollCallSheetPage::onExportRollCallSheetClicked);

    // Choosing a new category clears the last export's status text, but the grid is only rebuilt
    // on rebuildRequested.
    connect(selection_, &SheetSelectionPanel::categoryChosen, exportLabel_, &QLabel::clear);
    connect(selection_, &SheetSelectionPanel::rebuildRequested, this, &RollCallSheetPage::fillRollCallGrid);
    setUpGrid();
}

void RollCallSheetPage::setUpGrid()
{
    // Besides emptying the grid, this drops readOrders_ and the generated flag, so orders read for
    // an earlier grid are never paired with the rows of a new one.
    grid_->clearGrid();
    readOrders_.clear();
    ordersGenerated_ = false;
    grid_->setGridColumns(ColumnCount);
    grid_->setGridRows(1);
    const QStringList titles = {"序号", "参赛编号", "姓名", "性别", "单位", "组别", "项目", "备注", "自定义序", "yh"};
    // The yh column has width 0 and is hidden, so each row carries its account for the save
    // without showing it.
    const int widths[ColumnCount] = {40, 100, 60, 40, 180, 40, 160, 50, 60, 0};
    for (int c = 0; c < ColumnCount; ++c) {
        grid_->setColumn(c, titles.at(c), widths[c]);
        // Only the header cells of the shown columns are centred.
        if (c < Account)
            grid_->setCellAlignment(0, c, Qt::AlignCenter);
    }
    grid_->setColumnHidden(Account, true);
}

void RollCallSheetPage::resetForShow()
{
    selection_->resetForShow();
    setUpGrid();
}

void RollCallSheetPage::loadRollCallSheetPage()
{
    selection_->loadCategories();
}

void RollCallSheetPage::fillRollCallGrid()
{
    exportLabel_->clear();
    setUpGrid();
    // build_ is taken before the read, so a later print or save names the selection this grid came
    // from.
    build_ = selection_->currentBuild();
    const std::optional<QList<reports::SheetEntry>> entries = reports::readSheetEntries(
        app::loginConnection(), selection_->filters(), reports::currentReportScope(), selection_->orderClause());
    // On a failed read the grid keeps only its header row and readOrders_ stays empty.
    if (!entries)
        return;
    grid_->setGridRows(static_cast<int>(entries->size()) + 1);
    for (int r = 1; r <= entries->size(); ++r) {
        const reports::SheetEntry& e = entries->at(r - 1);
        const QString texts[ColumnCount] = {QString::number(r),
                                            e.entryNumber,
                                            e.name,
                                            e.sex,
                                            e.school,
                                            db::groupNameOrNumber(e.groupCode),
                                            e.itemCode + QStringLiteral("、") + e.itemName,
                                            QString(),
                                            e.customOrder != 0 ? QString::number(e.customOrder) : QString(),
                                            e.account};
        // readOrders_[r - 1] pairs with grid row r; a stored order of 0 means none and shows as an
        // empty cell.
        readOrders_ << e.customOrder;
        for (int c = 0; c < ColumnCount; ++c) {
            grid_->setCellText(r, c, texts[c]);
            // Only the 备注 and 自定义序 cells stay editable.
            grid_->setCellLocked(r, c, c != Remark && c != CustomOrder);
        }
    }
}

void RollCallSheetPage::onGenerateCustomOrderClicked()
{
    if (!ui::confirm(this, QStringLiteral("是否以当前排序产生自定义序列!")))
        return;
    for (int r = 1; r < grid_->gridRows(); ++r)
        grid_->setCellText(r, CustomOrder, QString::number(10 * r));
    ordersGenerated_ = true;
}

void RollCallSheetPage::onSaveCustomOrderClicked()
{
    const app::LoginState& login = app::loginState();
    if (!reports::maySaveCustomOrder(login.currentUserRole, login.hostUnitName)) {
        ui::showMessage(this, kSaveRefused, ui::MessageKind::Warning);
        return;
    }
    if (!ui::confirm(this, QStringLiteral("是否保存当前自定义序列!")))
        return;
    QList<reports::CustomOrderCell> cells;
    for (int r = 1; r < grid_->gridRows(); ++r)
        cells << reports::CustomOrderCell{grid_->cellText(r, Account), grid_->cellText(r, EntryNumber),
                                          grid_->cellText(r, CustomOrder), readOrders_.value(r - 1)};
    const reports::ParsedCustomOrders parsed = reports::parseCustomOrders(cells, ordersGenerated_);
    // A positive badRow names the row whose cell is not a whole number; nothing is saved.
    if (parsed.badRow > 0) {
        ui::showMessage(this, reports::notWholeNumberText(parsed.badRow), ui::MessageKind::Warning);
        return;
    }
    // When nothing is left to store, there is no save and no message.
    if (parsed.values.isEmpty())
        return;
    // The rows belong to the category and item the grid was built from.
    const reports::CustomOrderSave saved = reports::saveCustomOrders(
        app::loginConnection(), build_.categoryCode, build_.itemCode, login.hostUnitName, parsed.values);
    if (saved.saved) {
        // The grid now holds what is stored: a second save writes only what
        // changes after this one.
        for (int r = 1; r < grid_->gridRows(); ++r) {
            bool whole = false;
            // Only cells that parse as whole numbers replace the read order: "30" sets it to 30,
            // while an empty cell keeps the old value.
            const int order = grid_->cellText(r, CustomOrder).trimmed().toInt(&whole);
            if (whole)
                readOrders_[r - 1] = order;
        }
        ordersGenerated_ = false;
        ui::showMessage(this, kOrderSaved);
    } else if (saved.changedElsewhere) {
        // The orders as stored now, to be set again over them.
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        // The reread puts the stored orders back in the grid and, through setUpGrid, clears the
        // generated flag.
        ui::runReads(this, app::loginConnection(), [this] { fillRollCallGrid(); });
    } else {
        ui::showMessage(this, kSaveFailed + QLatin1Char('\n') + saved.reason, ui::MessageKind::Error);
        // The entries as they are at the host unit now.
        if (saved.entryGone)
            ui::runReads(this, app::loginConnection(), [this] { fillRollCallGrid(); });
    }
}

void RollCallSheetPage::onPrintRollCallSheetClicked()
{
    QList<QStringList> rows;
    for (int r = 1; r < grid_->gridRows(); ++r) {
        QStringList cells;
        // Printed columns are Number..Remark, so the custom order and the account stay off the
        // paper.
        for (int c = Number; c <= Remark; ++c)
            cells << grid_->cellText(r, c);
        rows << cells;
    }
    // An empty sheet is not printed.
    if (rows.isEmpty())
        return;
    // The layout names build_, not whatever the panel shows now.
    reports::layOutRollCallSheet(printSource_, rows, build_);
    ui::printTable(printSource_, this, QStringLiteral("检录单"));
}

app::WorkerJob* RollCallSheetPage::onExportRollCallSheetClicked()
{
    const QString path = ui::chooseSaveFile(this, QStringLiteral("导出检录单"), exchange::texts::kDialogFilter,
                                            QString(), QStringLiteral("xls"));
    if (path.isEmpty())
        return nullptr;
    app::SheetExportJob job;
    job.path = path;
    job.templ = exchange::TemplateId::RollCallExport;
    job.titles = exchange::templateTitles(job.templ);
    for (int r = 1; r < grid_->gridRows(); ++r) {
        QVariantList values;
        // Exported columns are Number..CustomOrder, nine in all; the account column is left out.
        for (int c = Number; c <= CustomOrder; ++c)
            values << grid_->cellText(r, c);
        job.rows.push_back(values);
    }
    job.rowProgress = true;
    // Returns the started job so the caller can follow it; the export label shows its progress.
    return app::startSheetExport(this, exportLabel_, std::move(job));
}

}  // namespace reports
