/*
 * Lays out the results actions in two rows of buttons and routes each one to a handler that runs
 * on the chosen item of the shared page context. Most handlers check the super-user role, ask for
 * confirmation, call a results function on the login connection and turn its RunOutcome into a
 * message. After writes that change individual records, the individual grid is either filled again
 * from the database or patched in place. Double-clicking a row in the individual or team grid
 * opens the matching correction dialog, which reads the record before it is shown. A correction
 * patches the grid row instead of refilling it.
 */
#include "results/ResultsActionsPanel.h"

#include "app/Access.h"
#include "app/ChoiceTexts.h"
#include "app/Session.h"
#include "results/CompositeScores.h"
#include "results/IndividualRanking.h"
#include "results/IndividualResultsPanel.h"
#include "results/ResultEdits.h"
#include "results/ScoreCorrectionDialog.h"
#include "results/TeamResults.h"
#include "results/TeamResultsPanel.h"
#include "results/TeamScoreCorrectionDialog.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReadDialog.h"

#include <QLabel>
#include <QPushButton>

namespace results {

ResultsActionsPanel::ResultsActionsPanel(results::ResultsPageContext& context, IndividualResultsPanel* individual,
                                         TeamResultsPanel* teams, QWidget* parent)
    : QWidget(parent), context_(context), individual_(individual), teams_(teams)
{
    auto* heading = new QLabel(QStringLiteral("成绩管理"), this);
    heading->setObjectName(QStringLiteral("透明标签78"));
    heading->setGeometry(0, 4, 70, 20);
    // Buttons start at x = 72, just right of the heading, which ends at 70. Each button sits one
    // step (92 + 4 = 96) past the one before, so the seventh starts at 72 + 6 * 96 = 648.
    int x = 72;
    const int step = results::kPanelButtonWidth + 4;
    addButton("统计综合成绩_超级按钮5", QStringLiteral("统计综合成绩"), x, 0, &ResultsActionsPanel::onComputeCompositeScoresClicked);
    addButton("删除综合成绩_超级按钮8", QStringLiteral("删除综合成绩"), x + step, 0, &ResultsActionsPanel::onDeleteCompositeScoresClicked);
    addButton("成绩排名_超级按钮6", QStringLiteral("成绩排名"), x + 2 * step, 0, &ResultsActionsPanel::onRankResultsClicked);
    addButton("删除排名_超级按钮7", QStringLiteral("删除排名"), x + 3 * step, 0, &ResultsActionsPanel::onDeleteRankingClicked);
    addButton("统计团体_超级按钮15", QStringLiteral("统计团体"), x + 4 * step, 0, &ResultsActionsPanel::onComputeTeamResultsClicked);
    addButton("超级按钮16", QStringLiteral("删除团体成绩"), x + 5 * step, 0, &ResultsActionsPanel::onDeleteTeamResultsClicked);
    addButton("超级按钮17", QStringLiteral("团体排名"), x + 6 * step, 0, &ResultsActionsPanel::onRankTeamsClicked);
    const int row2 = results::kPanelButtonHeight + 6;
    addButton("修改成绩_按钮6", QStringLiteral("修改选定成绩"), x, row2, &ResultsActionsPanel::onCorrectSelectedScoreClicked);
    addButton("删除选定成绩_按钮7", QStringLiteral("删除选定成绩"), x + step, row2, &ResultsActionsPanel::onDeleteSelectedScoreClicked);
    addButton("删除全部成绩_按钮17", QStringLiteral("删除全部成绩"), x + 2 * step, row2, &ResultsActionsPanel::onDeleteAllScoresClicked);
    // The status label takes the width of three buttons on the second row, to the right of its
    // three buttons. Only onRankResultsClicked writes to it.
    rankingStatus_ = new QLabel(this);
    rankingStatus_->setObjectName(QStringLiteral("透明标签80"));
    rankingStatus_->setGeometry(x + 3 * step, row2, 3 * step, results::kPanelButtonHeight);
    rankingStatus_->setStyleSheet(QStringLiteral("color: red;"));
    // The width covers the seven first-row buttons (72 + 7 * 96 = 744). The height covers two rows
    // and their gap (2 * 26 + 6 = 58).
    setFixedSize(x + 7 * step, 2 * results::kPanelButtonHeight + 6);

    // The signal's row argument is dropped here, so a double-click corrects the row in
    // context_.selectedRow, just as the button does.
    connect(individual_, &IndividualResultsPanel::rowDoubleClicked, this,
            &ResultsActionsPanel::onCorrectSelectedScoreClicked);
    // Unlike the individual grid, the team grid hands the double-clicked row straight to the
    // handler.
    connect(teams_, &TeamResultsPanel::rowDoubleClicked, this, &ResultsActionsPanel::openTeamCorrection);
}

QPushButton* ResultsActionsPanel::addButton(const char* name, const QString& caption, int x, int y,
                                            void (ResultsActionsPanel::*handler)())
{
    auto* button = new QPushButton(caption, this);
    // The names hold Chinese text, so they are decoded as UTF-8.
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(x, y, results::kPanelButtonWidth, results::kPanelButtonHeight);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

// Returns false either when the role check fails or when no item is chosen. Only the missing item
// gets a warning here.
bool ResultsActionsPanel::mayRunOnItem()
{
    if (!app::roles::requireSuperUser(this))
        return false;
    if (!context_.hasItem()) {
        ui::showMessage(this, app::kChooseSubItem, ui::MessageKind::Warning);
        return false;
    }
    return true;
}

// Reads the individual grid again from the database for the current category and item.
void ResultsActionsPanel::refillIndividualGrid()
{
    individual_->fillIndividualResultsGrid(context_.categoryCode, context_.itemCode);
}

void ResultsActionsPanel::onComputeCompositeScoresClicked()
{
    if (!mayRunOnItem() ||
        !ui::confirm(this, QStringLiteral("是否对当前项目：") + context_.itemLabel() + QStringLiteral("，进行排序吗？")))
        return;
    const QString failed = QStringLiteral("计算综合成绩失败！");
    const results::RunOutcome outcome =
        results::computeCompositeScores(app::loginConnection(), context_.categoryCode, context_.itemCode);
    // Refused is tested before done() because a refusal carries its text in reason and leaves
    // error empty. Only a Done outcome refills the grid.
    if (outcome.status == results::RunOutcome::Status::Refused) {
        ui::showMessage(this, failed + QLatin1Char('\n') + outcome.reason, ui::MessageKind::Warning);
        return;
    }
    if (!outcome.done()) {
        ui::showWriteFailure(this, outcome.error, failed, ui::MessageKind::Warning);
        return;
    }
    refillIndividualGrid();
    ui::showMessage(this, QStringLiteral("综合成绩统计成功！"));
}

void ResultsActionsPanel::onDeleteCompositeScoresClicked()
{
    if (!mayRunOnItem() ||
        !ui::confirm(this, QStringLiteral("是否要删除当前项目：") + context_.itemLabel() + QStringLiteral("，的综合成绩吗？")))
        return;
    const results::RunOutcome outcome =
        results::clearCompositeScores(app::loginConnection(), context_.categoryCode, context_.itemCode);
    if (!outcome.done()) {
        ui::showWriteFailure(this, outcome.error, ui::kOperationFailed, ui::MessageKind::Warning);
        return;
    }
    refillIndividualGrid();
    ui::showMessage(this, QStringLiteral("删除综合成绩成功！"));
}

void ResultsActionsPanel::onRankResultsClicked()
{
    if (!mayRunOnItem() ||
        !ui::confirm(this, QStringLiteral("是否要对当前项目：") + context_.itemLabel() + QStringLiteral("，进行排名吗？")))
        return;
    // repaint() draws the label at once, because rankItem runs before control returns to the event
    // loop.
    rankingStatus_->setText(QStringLiteral("* 正在排名请稍候……"));
    rankingStatus_->repaint();
    const results::RunOutcome outcome =
        results::rankItem(app::loginConnection(), context_.categoryCode, context_.itemCode);
    // The grid is refilled and the label cleared whatever the outcome.
    refillIndividualGrid();
    rankingStatus_->clear();
    // Only Failed is reported as an error. Refused and Done both show the count as a bare number,
    // and a refusal's count is 0.
    if (outcome.status == results::RunOutcome::Status::Failed)
        ui::showWriteFailure(this, outcome.error, QStringLiteral("0"), ui::MessageKind::Warning);
    else
        ui::showMessage(this, QString::number(outcome.count));
}

void ResultsActionsPanel::onDeleteRankingClicked()
{
    if (!mayRunOnItem() ||
        !ui::confirm(this, QStringLiteral("确实要删除当前项目：") + context_.itemLabel() + QStringLiteral("，的排名吗？")))
        return;
    const results::RunOutcome outcome = results::clearRanking(app::loginConnection(), context_.categoryCode, context_.itemCode);
    if (!outcome.done()) {
        ui::showWriteFailure(this, outcome.error, ui::kOperationFailed, ui::MessageKind::Warning);
        return;
    }
    refillIndividualGrid();
    ui::showMessage(this, QStringLiteral("删除排名成功！！！"));
}

void ResultsActionsPanel::onComputeTeamResultsClicked()
{
    if (!mayRunOnItem() ||
        !ui::confirm(this, QStringLiteral("是否要对当前项目：") + context_.itemLabel() + QStringLiteral("，进行团体排名吗？")))
        return;
    const results::RunOutcome outcome =
        results::computeTeamResults(app::loginConnection(), context_.categoryCode, context_.itemCode);
    // No grid is refilled here. A Done outcome with count 0 means no team was formed, which gets
    // its own message.
    if (outcome.status == results::RunOutcome::Status::Failed)
        ui::showWriteFailure(this, outcome.error, ui::kOperationFailed, ui::MessageKind::Warning);
    else if (outcome.status == results::RunOutcome::Status::Refused)
        ui::showMessage(this, outcome.reason, ui::MessageKind::Warning);
    else if (outcome.count == 0)
        ui::showMessage(this, results::kNoTeamFormed);
    else
        ui::showMessage(this, QStringLiteral("统计团体成功！"));
}

void ResultsActionsPanel::onDeleteTeamResultsClicked()
{
    if (!mayRunOnItem() ||
        !ui::confirm(this, QStringLiteral("是否要对当前项目：") + context_.itemLabel() + QStringLiteral("，删除团体排名吗？")))
        return;
    const results::RunOutcome outcome =
        results::clearTeamResults(app::loginConnection(), context_.categoryCode, context_.itemCode);
    if (!outcome.done())
        ui::showWriteFailure(this, outcome.error, ui::kOperationFailed, ui::MessageKind::Warning);
    else
        ui::showMessage(this, QStringLiteral("删除团体成绩成功！"));
}

void ResultsActionsPanel::onRankTeamsClicked()
{
    // Team ranking is the one computation that asks for no confirmation.
    if (!mayRunOnItem())
        return;
    const results::RunOutcome outcome =
        results::rankTeams(app::loginConnection(), context_.categoryCode, context_.itemCode);
    if (outcome.status == results::RunOutcome::Status::Failed)
        ui::showWriteFailure(this, outcome.error, QStringLiteral("团体排名失败"), ui::MessageKind::Warning);
    else if (outcome.status == results::RunOutcome::Status::Refused)
        ui::showMessage(this, outcome.reason);
    else
        ui::showMessage(this, QStringLiteral("团体排名成功"));
}

void ResultsActionsPanel::onCorrectSelectedScoreClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    // The row is read once and used both for the record key and for writing the saved values back.
    const int row = context_.selectedRow;
    // A record that cannot be read for want of the server is not offered
    // for correction: its empty cells must not pass for the stored result.
    const auto dialog = ui::dialogAfterReads<ScoreCorrectionDialog>(this, app::loginConnection(), context_.categoryCode,
                                                                    context_.itemCode, individual_->recordAt(row), this);
    // The record is looked up again after the dialog closes. If the row no longer maps to a
    // record, nothing is written into the grid.
    if (!dialog || dialog->exec() != QDialog::Accepted || !individual_->recordAt(row))
        return;
    // The saved values go into the row in place; composite scores and
    // ranks change only when they are computed again.
    ui::CellGrid* grid = individual_->grid();
    // The first score column of the individual grid is taken to be 6, and each saved score goes
    // into column 6 + k.
    const QStringList scores = dialog->savedScores();
    for (int k = 0; k < scores.size(); ++k)
        grid->setCellText(row, 6 + k, scores.at(k));
    grid->setCellText(row, individual_->layout().rankColumn(), dialog->savedRank());
    grid->setCellText(row, individual_->layout().awardColumn(), dialog->savedAward());
}

void ResultsActionsPanel::openTeamCorrection(int row)
{
    if (!app::roles::requireSuperUser(this))
        return;
    // teamAt may give no team. The dialog is still built with the empty key, but the team panel is
    // updated only when a team was found.
    const std::optional<results::TeamKey> team = teams_->teamAt(row);
    // As above: a team that cannot be read is not shown as zeros to be saved.
    const auto dialog = ui::dialogAfterReads<TeamScoreCorrectionDialog>(
        this, app::loginConnection(), context_.categoryCode, context_.itemCode, team, this);
    if (dialog && dialog->exec() == QDialog::Accepted && team)
        teams_->showCorrection(*team, dialog->savedRankSum(), dialog->savedTeamRank(), dialog->savedAward());
}

void ResultsActionsPanel::onDeleteSelectedScoreClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    const int row = context_.selectedRow;
    const std::optional<results::RecordKey> record = individual_->recordAt(row);
    // currentGridRow() below 1 means the header row or no row is current. Either that or an empty
    // key stops the delete.
    if (individual_->grid()->currentGridRow() < 1 || !record) {
        ui::showMessage(this, QStringLiteral("请选择要删除成绩的行！"), ui::MessageKind::Warning);
        return;
    }
    if (individual_->dataRowCount() == 0) {
        ui::showMessage(this, QStringLiteral("当前竞赛成绩为空表，不得删除！"), ui::MessageKind::Warning);
        return;
    }
    if (!ui::confirm(this, QStringLiteral("是否真的要删除当前") + record->entryNumber + QStringLiteral(",的成绩吗?!!!")))
        return;
    const results::RunOutcome outcome =
        results::deleteResult(app::loginConnection(), context_.categoryCode, context_.itemCode, *record);
    if (!outcome.done()) {
        ui::showWriteFailure(this, outcome.error, ui::kOperationFailed, ui::MessageKind::Warning);
        return;
    }
    // A count of 0 means the record was already gone. That is reported, and the row stays in the
    // grid.
    if (outcome.count == 0) {
        ui::showMessage(this, ui::kOperationFailed + QStringLiteral("\n该成绩记录已不存在。"), ui::MessageKind::Warning);
        return;
    }
    // Only the deleted row leaves the grid; the rest are not read again.
    individual_->removeDeletedRow(row);
}

void ResultsActionsPanel::onDeleteAllScoresClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    // Needs listed rows and a chosen item, because the delete acts on every record the grid's
    // filters select.
    if (individual_->dataRowCount() == 0 || !context_.hasItem()) {
        ui::showMessage(this, QStringLiteral("当前竞赛成绩为空表，不得删除！"), ui::MessageKind::Warning);
        return;
    }
    if (!ui::confirm(this, QStringLiteral("是否真的要删除当前表格中的所有成绩吗?")))
        return;
    // The delete uses the page's filters, so it removes what the grid lists rather than the rows
    // themselves.
    const results::RunOutcome outcome = results::deleteFilteredResults(app::loginConnection(), context_);
    if (!outcome.done()) {
        ui::showWriteFailure(this, outcome.error, ui::kOperationFailed, ui::MessageKind::Warning);
        return;
    }
    if (outcome.count == 0) {
        ui::showMessage(this, ui::kOperationFailed + QStringLiteral("\n这些成绩记录已不存在。"), ui::MessageKind::Warning);
        return;
    }
    ui::showMessage(this, QStringLiteral("删除成功！"));
    // The grid is emptied only after at least one record was deleted.
    individual_->clearRows();
}

}  // namespace results
