/*
 * Shows the score sheet for the item chosen in the selection panel. The grid holds six identity
 * columns, one empty column per raw score title of the item, and a signature column. A rebuild
 * reads the item's score rules for the titles and the entries for the rows. Print reads the titles
 * and identity cells back out of the grid and lays them out with build_. Export reruns the rule
 * read in a worker and writes each row with the item's codes and name added.
 */
#include "reports/ScoreSheetPage.h"

#include "app/ChoiceTexts.h"
#include "app/ExportJob.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "reports/ReportData.h"
#include "reports/SheetSelectionPanel.h"
#include "scoring/ScoreItemRules.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QPushButton>

namespace reports {

namespace {
// Score columns start at this index and the signature column follows them.
constexpr int kIdentityColumns = 6;  // 序号 .. 组别
const QString kItemNotFound = QStringLiteral("未找到该模型子项目。");
}  // namespace

ScoreSheetPage::ScoreSheetPage(QWidget* parent) : QWidget(parent)
{
    SheetControlNames names;
    names.categoryList = QStringLiteral("模型类别_打印成绩记录单超级列表框1");
    names.itemList = QStringLiteral("模型项目_成绩记录表_超级列表框1");
    names.groupList = QStringLiteral("组别_成绩记录表_超级列表框1");
    names.schoolCombo = QStringLiteral("学校_成绩记录表_组合框1");
    names.female = QStringLiteral("成绩记录表_单选框10");
    names.male = QStringLiteral("成绩记录表_单选框11");
    names.all = QStringLiteral("成绩记录表_单选框12");
    names.sortCombo = QStringLiteral("排序_成绩记录表_组合框2");
    selection_ = new SheetSelectionPanel(names, this);
    selection_->move(10, 10);

    auto* title = new QLabel(QStringLiteral("成绩记录单"), this);
    title->setGeometry(320, 8, 200, 20);
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("成绩记录表__高级表格1"));
    grid_->setGeometry(320, 30, 690, 520);
    exportLabel_ = new QLabel(this);
    exportLabel_->setGeometry(320, 556, 470, 20);
    auto* print = new QPushButton(QStringLiteral("打印成绩记录单"), this);
    print->setObjectName(QStringLiteral("成绩记录表_按钮4"));
    print->setGeometry(780, 580, 120, 30);
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setObjectName(QStringLiteral("成绩记录表_按钮5"));
    exportButton->setGeometry(910, 580, 100, 30);
    connect(print, &QPushButton::clicked, this, &ScoreSheetPage::onPrintScoreSheetClicked);
    connect(exportButton, &QPushButton::clicked, this, &ScoreSheetPage::onExportScoreSheetClicked);
    connect(selection_, &SheetSelectionPanel::rebuildRequested, this, &ScoreSheetPage::fillScoreSheetGrid);
    setUpGrid({});
}

void ScoreSheetPage::setUpGrid(const QStringList& scoreTitles)
{
    const int scores = static_cast<int>(scoreTitles.size());
    grid_->clearGrid();
    // Three score titles give 6 + 3 + 1 = 10 columns; no titles give 7.
    grid_->setGridColumns(scores + kIdentityColumns + 1);
    grid_->setGridRows(1);
    const QStringList titles = {"序号", "参赛编号", "姓名", "性别", "单位", "组别"};
    const int widths[kIdentityColumns] = {40, 100, 60, 40, 180, 50};
    for (int c = 0; c < kIdentityColumns; ++c)
        grid_->setColumn(c, titles.at(c), widths[c]);
    for (int i = 0; i < scores; ++i)
        grid_->setColumn(kIdentityColumns + i, scoreTitles.at(i), 50);
    grid_->setColumn(kIdentityColumns + scores, QStringLiteral("签名"), 80);
    for (int c = 0; c < grid_->gridColumns(); ++c)
        grid_->setCellAlignment(0, c, Qt::AlignCenter);
}

void ScoreSheetPage::resetForShow()
{
    selection_->resetForShow();
    setUpGrid({});
}

void ScoreSheetPage::loadScoreSheetPage()
{
    selection_->loadCategories();
}

void ScoreSheetPage::fillScoreSheetGrid()
{
    build_ = selection_->currentBuild();
    // An item whose score count the grid cannot hold gets no score column;
    // titles missing before the "|" stay empty.
    const std::optional<scoring::ScoreItemRules> rules =
        scoring::readScoreItemRules(app::loginConnection(), build_.categoryCode, build_.itemCode);
    // When rules are missing or their score count is invalid, the sheet still builds, with the
    // signature column only.
    setUpGrid(rules && rules->hasValidScoreCount() ? rules->rawTitles() : QStringList());
    const std::optional<QList<reports::SheetEntry>> entries = reports::readSheetEntries(
        app::loginConnection(), selection_->filters(), reports::currentReportScope(), selection_->orderClause());
    // On a failed read the header, score columns included, stays with no rows.
    if (!entries)
        return;
    grid_->setGridRows(static_cast<int>(entries->size()) + 1);
    for (int r = 1; r <= entries->size(); ++r) {
        const reports::SheetEntry& e = entries->at(r - 1);
        const QString texts[kIdentityColumns] = {QString::number(r), e.entryNumber, e.name,
                                                 e.sex,              e.school,      db::groupNameOrNumber(e.groupCode)};
        // Score and signature cells are left empty to be written by hand.
        for (int c = 0; c < kIdentityColumns; ++c)
            grid_->setCellText(r, c, texts[c]);
    }
}

void ScoreSheetPage::onPrintScoreSheetClicked()
{
    // 7 is the identity columns plus the signature; a 10-column grid gives 3 score titles, read
    // back from header row 0.
    const int scores = std::max(0, grid_->gridColumns() - 7);
    QStringList titles;
    for (int i = 0; i < scores; ++i)
        titles << grid_->cellText(0, kIdentityColumns + i);
    QList<QStringList> rows;
    for (int r = 1; r < grid_->gridRows(); ++r) {
        QStringList cells;
        // Only identity cells are passed; the layout prints the score and signature cells empty.
        for (int c = 0; c < kIdentityColumns; ++c)
            cells << grid_->cellText(r, c);
        rows << cells;
    }
    if (rows.isEmpty())
        return;
    // serverNow supplies the date printed in the signature line.
    reports::layOutScoreSheet(printSource_, titles, rows, build_, app::loginState().hostUnitName,
                              app::loginState().serverNow);
    ui::printTable(printSource_, this, QStringLiteral("成绩记录单"));
}

app::WorkerJob* ScoreSheetPage::onExportScoreSheetClicked()
{
    // Both codes come from build_, the last built grid, because the worker reads that item's
    // rules.
    if (build_.categoryCode.isEmpty()) {
        ui::showMessage(this, app::kChooseCategory);
        return nullptr;
    }
    if (build_.itemCode.isEmpty()) {
        ui::showMessage(this, app::kChooseSubItem);
        return nullptr;
    }
    const QString path = ui::chooseSaveFile(this, QStringLiteral("导出成绩记录单"), exchange::texts::kDialogFilter,
                                            QString(), QStringLiteral("xls"));
    if (path.isEmpty())
        return nullptr;
    // Rows are copied here, and the lambda holds its own copies, so editing the grid after the
    // start does not change the file.
    QList<QStringList> rows;
    for (int r = 1; r < grid_->gridRows(); ++r) {
        QStringList cells;
        for (int c = 0; c < kIdentityColumns; ++c)
            cells << grid_->cellText(r, c);
        rows << cells;
    }
    const QString category = build_.categoryCode;
    const QString item = build_.itemCode;
    return app::WorkerJob::startForPage(this, exportLabel_, [path, rows, category, item](app::WorkerContext& ctx) {
        // The item's codes and name go into every row: an export that cannot
        // read them writes nothing and says why.
        db::Connection* connection = ctx.database();
        const std::optional<scoring::ScoreItemRules> rules =
            scoring::readScoreItemRules(connection, category, item);
        if (!rules) {
            // The reason is chosen in order: no connection, then the connection's error, otherwise
            // the item was not found.
            const QString reason = !connection                       ? QStringLiteral("无法连接数据库服务器。")
                                   : connection->lastError().isSet() ? connection->lastError().userMessage()
                                                                     : kItemNotFound;
            ctx.message(exchange::texts::withDetail(exchange::texts::kRowFailed, reason), ui::MessageKind::Error);
            return;
        }
        // The database is released after its one read and before the file is written.
        ctx.releaseDatabase();
        const QStringList titles = {"序号", "参赛编号", "姓名", "性别", "学校", "组别", "模型类别", "项目", "项目名称"};
        std::vector<QVariantList> values;
        for (const QStringList& cells : rows) {
            QVariantList v;
            for (const QString& text : cells)
                v << text;
            // Each row has 6 identity values plus 3 item values, matching the 9 titles.
            v << rules->categoryCode << rules->itemCode << rules->itemName;
            values.push_back(v);
        }
        exchange::exportRows(path, exchange::TemplateId::ResultsExport, titles, values, app::workerExportFeedback(ctx));
    });
}

}  // namespace reports
