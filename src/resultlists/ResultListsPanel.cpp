/*
 * Lays out and drives the print and export buttons of the results page. Each print handler checks
 * that an item is chosen, copies the individual or team grid into a GridCopy, reads the server
 * clock, lays the list out into the one shared printSource_ and hands it to ui::printTable. The
 * exports pick a file on the GUI thread, then build and write the rows on a worker that gets only
 * copied values. Every handler reads the shared ResultsPageContext, which it holds by reference.
 */
#include "resultlists/ResultListsPanel.h"

#include "app/ChoiceTexts.h"
#include "app/Session.h"
#include "app/ExportJob.h"
#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"
#include "resultlists/AwardList.h"
#include "resultlists/ResultsExport.h"
#include "results/IndividualResultsPanel.h"
#include "results/TeamResultsPanel.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReadFailure.h"

#include <QLabel>
#include <QPushButton>

namespace resultlists {

ResultListsPanel::ResultListsPanel(const results::ResultsPageContext& context,
                                   results::IndividualResultsPanel* individual, results::TeamResultsPanel* teams,
                                   QWidget* parent)
    : QWidget(parent), context_(context), individual_(individual), teams_(teams)
{
    // Buttons sit side by side, one step apart from x; the third starts at 72 + 2 *
    // (kPanelButtonWidth + 4).
    const int x = 72;
    const int step = results::kPanelButtonWidth + 4;
    connect(addButton("打印成绩名次_按钮1", QStringLiteral("打印成绩名次"), x, 0), &QPushButton::clicked, this,
            &ResultListsPanel::onPrintResultListClicked);
    connect(addButton("打印成绩获奖_按钮2", QStringLiteral("打印成绩获奖"), x + step, 0), &QPushButton::clicked, this,
            &ResultListsPanel::onPrintAwardListClicked);
    connect(addButton("打印团体获奖_按钮1", QStringLiteral("打印团体获奖"), x + 2 * step, 0), &QPushButton::clicked,
            this, &ResultListsPanel::onPrintTeamAwardListClicked);
    connect(addButton("成绩导出_超级按钮1", QStringLiteral("导出成绩"), x + 3 * step, 0), &QPushButton::clicked, this,
            &ResultListsPanel::onExportResultsClicked);
    connect(addButton("成绩导出_超级按钮2", QStringLiteral("导出团体成绩"), x + 4 * step, 0), &QPushButton::clicked,
            this, &ResultListsPanel::onExportTeamResultsClicked);
    exportStatus_ = new QLabel(this);
    exportStatus_->setObjectName(QStringLiteral("透明标签101"));
    // The status label lies under the button row and spans the five buttons' steps; the worker
    // jobs report into it.
    exportStatus_->setGeometry(x, results::kPanelButtonHeight + 4, 5 * step, 20);
    // Fixed width reaches two steps past the last button; height is one button row plus the
    // 20-pixel label and gaps.
    setFixedSize(x + 7 * step, results::kPanelButtonHeight + 26);
}

QPushButton* ResultListsPanel::addButton(const char* name, const QString& caption, int x, int y)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(x, y, results::kPanelButtonWidth, results::kPanelButtonHeight);
    return button;
}

// Grid row 0 holds the titles; rows 1 onward become copy.rows, each with one text per grid column.
// A grid with only its title row gives empty rows.
resultlists::GridCopy ResultListsPanel::copyGrid(const ui::CellGrid* grid)
{
    resultlists::GridCopy copy;
    const int columns = grid->gridColumns();
    for (int c = 0; c < columns; ++c)
        copy.titles << grid->cellText(0, c);
    for (int r = 1; r < grid->gridRows(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << grid->cellText(r, c);
        copy.rows << cells;
    }
    return copy;
}

resultlists::ListHeading ResultListsPanel::heading() const
{
    // loginState().serverNow is read when heading() is called, so each print handler reads the
    // server clock before it builds the heading.
    return {context_.categoryName, context_.itemTitle,         context_.groupName,
            context_.genderTitle,  context_.maskEntryNumbers, app::loginState().serverNow};
}

void ResultListsPanel::onPrintResultListClicked()
{
    if (!context_.hasItem()) {
        ui::showMessage(this, app::kChooseSubItem, ui::MessageKind::Warning);
        return;
    }
    app::readServerClock(app::loginConnection());
    // The list is laid out even when the grid has no athletes, unlike the award lists.
    resultlists::layOutResultList(printSource_, copyGrid(individual_->grid()), heading());
    ui::printTable(printSource_, this, QStringLiteral("竞赛成绩单"));
}

void ResultListsPanel::onPrintAwardListClicked()
{
    if (!context_.hasItem()) {
        ui::showMessage(this, app::kChooseSubItem, ui::MessageKind::Warning);
        return;
    }
    const resultlists::GridCopy grid = copyGrid(individual_->grid());
    // A list without athletes is not printed.
    if (grid.rows.isEmpty())
        return;
    app::readServerClock(app::loginConnection());
    // The award layout depends on the grid's column count and the item's raw and composite score
    // counts.
    const resultlists::AwardListColumns columns = resultlists::awardListColumns(
        static_cast<int>(grid.titles.size()), context_.rawScoreCount, context_.compositeScoreCount);
    resultlists::layOutAwardList(printSource_, grid, heading(), columns);
    ui::printTable(printSource_, this, QStringLiteral("获奖成绩"));
}

void ResultListsPanel::onPrintTeamAwardListClicked()
{
    if (!context_.hasItem()) {
        ui::showMessage(this, app::kChooseSubItem, ui::MessageKind::Warning);
        return;
    }
    // The list is of the item chosen: a team grid last read for another
    // choice, or never read, or holding no team, is read first.
    if (!teams_->holdsTeamsOf(context_) || teams_->dataRowCount() == 0) {
        db::DbError error;
        bool read = false;
        // A false return from runReads stops the print without a further message here; a false
        // read then shows the read error instead.
        if (!ui::runReads(this, app::loginConnection(), [&] { read = teams_->fillTeamResultsGrid(&error); }))
            return;
        if (!read) {
            ui::showReadFailure(this, error);
            return;
        }
    }
    const resultlists::GridCopy grid = copyGrid(teams_->grid());
    if (grid.rows.isEmpty()) {
        ui::showMessage(this, kNoTeamsToPrint, ui::MessageKind::Warning);
        return;
    }
    app::readServerClock(app::loginConnection());
    resultlists::layOutTeamAwardList(printSource_, grid, heading());
    ui::printTable(printSource_, this, QStringLiteral("获奖成绩"));
}

app::WorkerJob* ResultListsPanel::onExportResultsClicked() { return startExport(false); }

app::WorkerJob* ResultListsPanel::onExportTeamResultsClicked() { return startExport(true); }

app::WorkerJob* ResultListsPanel::startExport(bool teamValues)
{
    if (!context_.hasItem()) {
        ui::showMessage(this, app::kChooseSubItem, ui::MessageKind::Warning);
        return nullptr;
    }
    // The file is chosen here, before the worker starts.
    const QString path = ui::chooseSaveFile(this, teamValues ? QStringLiteral("导出团体成绩") : QStringLiteral("导出成绩"),
                                            exchange::texts::kDialogFilter);
    if (path.isEmpty())
        return nullptr;
    // Both exports take the individual grid; the team export adds its values from a lookup. The
    // grid is moved into the worker so the worker never touches the widget.
    resultlists::GridCopy grid = copyGrid(individual_->grid());
    const QString category = context_.categoryCode;
    const QString item = context_.itemCode;
    return app::WorkerJob::startForPage(
        this, exportStatus_, [path, grid = std::move(grid), category, item, teamValues](app::WorkerContext& ctx) {
            db::Connection* connection = ctx.database();
            resultlists::ItemNames names;
            QHash<QString, resultlists::TeamValues> values;
            db::DbError error;
            // Team values are looked up only for the team export; either failing query ends the
            // job with one error message and no file.
            if (!resultlists::lookUpItemNames(connection, category, item, &names, &error) ||
                (teamValues && !resultlists::lookUpTeamValues(connection, category, item, &values, &error))) {
                ctx.message(exchange::texts::withDetail(exchange::texts::kQueryFailed, error.userMessage()),
                            ui::MessageKind::Error);
                return;
            }
            // The database is released once both lookups are done; building the rows and writing
            // the file need no connection.
            ctx.releaseDatabase();
            // The grid has nine leading columns before its scores. With 12 titles, k is 3: six
            // score titles for results, or 辅导员 and eleven score titles for team results.
            const int scoreColumns = std::max(0, static_cast<int>(grid.titles.size()) - 9);
            const QStringList titles = teamValues ? resultlists::teamResultsExportTitles(scoreColumns)
                                                  : resultlists::resultsExportTitles(scoreColumns);
            const std::vector<QVariantList> rows = teamValues
                                                       ? resultlists::teamResultsExportRows(grid, names, values)
                                                       : resultlists::resultsExportRows(grid, names);
            exchange::ExportFeedback feedback = app::workerExportFeedback(ctx);
            // Progress is reported per row written.
            feedback.rowProgress = true;
            exchange::exportRows(path, exchange::TemplateId::ResultsExport, titles, rows, feedback, true);
        });
}

}  // namespace resultlists
