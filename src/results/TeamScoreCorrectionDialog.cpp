/*
 * Lets a user correct one team's rank sum, team rank and award in a one-row grid. The constructor
 * builds the grid and calls fillTeamRow, which keeps the values read in readCells_ and notes in
 * teamRead_ whether the team was read. Saving needs a super user, a team that was read and cells
 * that pass checkTeamCorrection; saveTeamCorrection then writes the edits worked out against
 * readCells_. A saved correction leaves the stored values in the saved texts for the caller, and a
 * conflicting change elsewhere refills the row from the database.
 */
#include "results/TeamScoreCorrectionDialog.h"

#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReadFailure.h"

#include <QPushButton>

namespace results {

namespace {
const QString kTeamNotSaved = QStringLiteral("修改不成功!!!");
}  // namespace

TeamScoreCorrectionDialog::TeamScoreCorrectionDialog(const QString& categoryCode, const QString& itemCode,
                                                     std::optional<results::TeamKey> team, QWidget* parent)
    : QDialog(parent), categoryCode_(categoryCode), itemCode_(itemCode), team_(std::move(team))
{
    setObjectName(QStringLiteral("TeamScoreCorrectionDialog"));
    setFixedSize(533, 161);
    setWindowTitle(QStringLiteral("修改团体成绩"));
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("修改成绩_高级表格1"));
    grid_->setGeometry(8, 8, 512, 72);
    save_ = new QPushButton(QStringLiteral("修改"), this);
    save_->setObjectName(QStringLiteral("按钮1"));
    save_->setGeometry(182, 96, 80, 24);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("按钮2"));
    cancel_->setGeometry(278, 96, 80, 24);
    connect(save_, &QPushButton::clicked, this, &TeamScoreCorrectionDialog::onTeamScoreCorrectionSaveClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Row 0 holds the titles and row 1 the team; the account column has width 0 and so is hidden.
    grid_->setGridRows(2);
    grid_->setGridColumns(ColumnCount);
    grid_->setColumn(School, QStringLiteral("单位"), 250);
    grid_->setColumn(Group, QStringLiteral("组别"), 40);
    grid_->setColumn(RankSum, QStringLiteral("名次和"), 70);
    grid_->setColumn(TeamRank, QStringLiteral("团体名次"), 70);
    grid_->setColumn(TeamAward, QStringLiteral("团体奖级"), 70);
    grid_->setColumn(UnitAccount, QStringLiteral("用户名"), 0);
    for (int c = 0; c < ColumnCount; ++c) {
        grid_->setCellAlignment(0, c, Qt::AlignCenter);
        // In the data row only the columns after School are centred.
        if (c > School)
            grid_->setCellAlignment(1, c, Qt::AlignCenter);
    }
    // Group and account identify the team and cannot be edited; the school cell is not passed to
    // the save, which takes only rank sum, team rank and award.
    grid_->setCellLocked(1, Group, true);
    grid_->setCellLocked(1, UnitAccount, true);

    fillTeamRow();
}

void TeamScoreCorrectionDialog::fillTeamRow()
{
    // State is cleared first, so a refill after a conflict keeps nothing from the earlier read.
    teamRead_ = false;
    readCells_ = {};
    for (int c = 0; c < ColumnCount; ++c)
        grid_->setCellText(1, c, QString());
    db::ResultSet r;
    // Without a team no query runs.
    if (team_)
        r = results::queryTeamCorrectionRecord(app::loginConnection(), categoryCode_, itemCode_, *team_);
    // A read that failed leaves the row empty: zeros would pass for values
    // read, and saving them would take the team out of every team list.
    if (team_ && !r.isValid())
        return;
    // Only a record actually read sets teamRead_; with no matching record the row shows zeros and
    // teamRead_ stays false.
    if (r.rowCount() > 0) {
        teamRead_ = true;
        readCells_.rankSum = static_cast<int>(r.readInt(QStringLiteral("ttmch")));
        readCells_.teamRank = static_cast<int>(r.readInt(QStringLiteral("ttmc")));
        readCells_.awardName = r.readText(QStringLiteral("ttjj"));
        grid_->setCellText(1, School, r.readText(QStringLiteral("xx")));
        grid_->setCellText(1, Group, db::groupNameOrNumber(static_cast<int>(r.readInt(QStringLiteral("zb")))));
        grid_->setCellText(1, RankSum, QString::number(readCells_.rankSum));
        grid_->setCellText(1, TeamRank, QString::number(readCells_.teamRank));
        grid_->setCellText(1, TeamAward, readCells_.awardName);
        grid_->setCellText(1, UnitAccount, r.readText(QStringLiteral("yhm")));
    } else {
        // These zeros are only shown: teamRead_ is false, so they can never be saved.
        grid_->setCellText(1, RankSum, QStringLiteral("0"));
        grid_->setCellText(1, TeamRank, QStringLiteral("0"));
    }
}

void TeamScoreCorrectionDialog::onTeamScoreCorrectionSaveClicked()
{
    // The role check comes first; when it fails, nothing is checked or written.
    if (!app::roles::requireSuperUser(this))
        return;
    // Only over values read from the team's records: a row the dialog could
    // not fill never overwrites them.
    if (!team_ || !teamRead_) {
        ui::showMessage(this, kTeamNotSaved, ui::MessageKind::Warning);
        return;
    }
    results::TeamCorrection values;
    // The three editable cells are checked and converted into values; a non-empty problem text
    // says what failed.
    const QString problem = results::checkTeamCorrection(grid_->cellText(1, RankSum), grid_->cellText(1, TeamRank),
                                                         grid_->cellText(1, TeamAward), &values);
    if (!problem.isEmpty()) {
        ui::showMessage(this, kTeamNotSaved + QLatin1Char('\n') + problem, ui::MessageKind::Warning);
        return;
    }
    // teamCellEdits compares the checked values with readCells_, and the save is given readCells_
    // as well, so a changed cell is written only while the record still holds the value read.
    const results::TeamCorrectionResult saved = results::saveTeamCorrection(
        app::loginConnection(), categoryCode_, itemCode_, *team_, readCells_, results::teamCellEdits(readCells_, values));
    // Only Saved goes on to keep the stored values and accept; every other outcome warns and
    // leaves the dialog open.
    switch (saved.outcome) {
    case results::CorrectionSave::Saved:
        break;
    case results::CorrectionSave::Gone:
        ui::showMessage(this, kTeamNotSaved + QStringLiteral("\n该团体成绩已不存在。"), ui::MessageKind::Warning);
        return;
    case results::CorrectionSave::ChangedElsewhere:
        // The team as stored now, to be corrected again over it.
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        // The row is read again, so the next save is compared against the values stored now.
        ui::runReads(this, app::loginConnection(), [this] { fillTeamRow(); });
        return;
    case results::CorrectionSave::Failed:
        ui::showWriteFailure(this, saved.error, kTeamNotSaved, ui::MessageKind::Warning);
        return;
    }
    // What the records hold now: the cells changed here, the others as stored.
    savedRankSum_ = QString::number(saved.stored.rankSum);
    savedTeamRank_ = QString::number(saved.stored.teamRank);
    savedAward_ = saved.stored.awardName;
    // accept() then closes the dialog as accepted, and the saved texts are ready for the caller.
    ui::showMessage(this, QStringLiteral("修改成功！"));
    accept();
}

}  // namespace results
