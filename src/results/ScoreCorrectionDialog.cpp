/*
 * Shows one score record in a two-row grid for hand correction, then checks the typed cells and
 * saves only what was edited. fillScoreCorrectionGrid reads the item's score count and titles,
 * lays out the columns and loads the record. It keeps what it read in readCells_ and shownScores_
 * so the save can compare against them. The save button checks the cells, hands the read values
 * and the computed edits to saveScoreCorrection, and on success keeps the stored values for the
 * caller before accepting. A record changed elsewhere is read back into the grid so it can be
 * corrected again.
 */
#include "results/ScoreCorrectionDialog.h"

#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "db/FloatText.h"
#include "results/ScoreText.h"
#include "rules/ScoreRuleTexts.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReadFailure.h"

#include <QPushButton>

namespace results {

namespace {
const QString kSaved = QStringLiteral("修改成功!!!");
const QString kNotSaved = QStringLiteral("修改不成功!!!");
const QColor kEditableColour(128, 224, 0);
}  // namespace

ScoreCorrectionDialog::ScoreCorrectionDialog(const QString& categoryCode, const QString& itemCode,
                                             std::optional<results::RecordKey> record, QWidget* parent)
    : QDialog(parent), categoryCode_(categoryCode), itemCode_(itemCode), record_(std::move(record))
{
    setObjectName(QStringLiteral("ScoreCorrectionDialog"));
    setFixedSize(884, 176);
    setWindowTitle((record_ ? record_->entryNumber : QString()) + QStringLiteral("的成绩修改"));
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("修改成绩_高级表格1"));
    grid_->setGeometry(8, 8, 864, 88);
    save_ = new QPushButton(QStringLiteral("修改"), this);
    save_->setObjectName(QStringLiteral("按钮1"));
    save_->setGeometry(366, 112, 80, 24);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("按钮2"));
    cancel_->setGeometry(462, 112, 80, 24);
    connect(save_, &QPushButton::clicked, this, &ScoreCorrectionDialog::onScoreCorrectionSaveClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    fillScoreCorrectionGrid();
}

void ScoreCorrectionDialog::fillScoreCorrectionGrid()
{
    db::Connection* connection = app::loginConnection();
    db::ResultSet item = db::runQuery(connection, QStringLiteral("SELECT cjs, cjbt FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"),
                                      {categoryCode_, itemCode_});
    const int cjs = item.rowCount() > 0 ? static_cast<int>(item.readInt(QStringLiteral("cjs"))) : 0;
    // A count outside 1..10 gives no score columns (for example, 12 gives 0), and the save then
    // refuses.
    scoreCount_ = cjs >= 1 && cjs <= 10 ? cjs : 0;
    const QStringList titles = rules::splitScoreTitles(item.readText(QStringLiteral("cjbt"))).rawTitles;
    scoreTitles_.clear();
    for (int k = 0; k < scoreCount_; ++k)
        scoreTitles_ << (k < titles.size() && !titles.at(k).isEmpty() ? titles.at(k) : QStringLiteral("成绩%1").arg(k + 1));

    const int n = scoreCount_;
    // Row 0 is the header and row 1 the record. With n = 3 there are 12 columns: 0-5 for the
    // entry, 6-8 for the scores, and 9, 10 and 11 for rank, award and award number.
    grid_->setGridRows(2);
    grid_->setGridColumns(n + 9);
    grid_->setFixedColumns(4);
    grid_->setFrozenColumns(4);
    grid_->setColumn(0, QStringLiteral("序号"), 40);
    grid_->setColumn(1, QStringLiteral("参赛编号"), 100);
    grid_->setColumn(2, QStringLiteral("姓名"), 60);
    grid_->setColumn(3, QStringLiteral("性别"), 35);
    grid_->setColumn(4, QStringLiteral("单位"), 180);
    grid_->setColumn(5, QStringLiteral("组别"), 40);
    for (int k = 0; k < n; ++k)
        grid_->setColumn(6 + k, scoreTitles_.at(k), 55);
    grid_->setColumn(n + 6, QStringLiteral("排名"), 40);
    grid_->setColumn(n + 7, QStringLiteral("奖级"), 80);
    grid_->setColumn(n + 8, QStringLiteral("奖号"), 40);
    // The unit and group cells are locked. Only the rank, award and award number cells get the
    // editable colour.
    grid_->setCellLocked(1, 4, true);
    grid_->setCellLocked(1, 5, true);
    for (int c = n + 6; c <= n + 8; ++c)
        grid_->setCellBackground(1, c, kEditableColour);

    // The state is cleared before reading, so a reload after ChangedElsewhere keeps nothing old. A
    // failed or empty read leaves recordShown_ false, which blocks the save.
    recordShown_ = false;
    readCells_ = {};
    shownScores_.clear();
    for (int row = 1; row < grid_->gridRows(); ++row)
        for (int c = 0; c < grid_->gridColumns(); ++c)
            grid_->setCellText(row, c, QString());
    if (!record_)
        return;
    db::ResultSet r = results::queryCorrectionRecord(connection, categoryCode_, itemCode_, *record_, n);
    if (r.rowCount() == 0)
        return;
    recordShown_ = true;
    grid_->setCellText(1, 0, QStringLiteral("1"));
    grid_->setCellText(1, 1, r.readText(QStringLiteral("sfzh")));
    grid_->setCellText(1, 2, r.readText(QStringLiteral("xsxm")));
    grid_->setCellText(1, 3, r.readText(QStringLiteral("xb")));
    grid_->setCellText(1, 4, r.readText(QStringLiteral("xx")));
    grid_->setCellText(1, 5, db::groupNameOrNumber(static_cast<int>(r.readInt(QStringLiteral("zb")))));
    for (int k = 1; k <= n; ++k) {
        // Both the read value and its shown text are kept, so the edits can later be worked out
        // against exactly what the grid displayed. Score k goes to column 5 + k, so the first is
        // column 6.
        readCells_.scores.push_back(results::readScore(r, QStringLiteral("cj%1").arg(k)));
        shownScores_ << db::floatText(readCells_.scores.back());
        grid_->setCellText(1, 5 + k, shownScores_.back());
    }
    readCells_.rank = static_cast<int>(r.readInt(QStringLiteral("pm")));
    readCells_.awardName = r.readText(QStringLiteral("jjm"));
    readCells_.awardNumber = static_cast<int>(r.readInt(QStringLiteral("jjh")));
    grid_->setCellText(1, n + 6, QString::number(readCells_.rank));
    grid_->setCellText(1, n + 7, readCells_.awardName);
    grid_->setCellText(1, n + 8, QString::number(readCells_.awardNumber));
}

void ScoreCorrectionDialog::onScoreCorrectionSaveClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    const int n = scoreCount_;
    // Nothing is saved without a key, a shown record and at least one score column.
    if (!record_ || !recordShown_ || n == 0) {
        ui::showMessage(this, kNotSaved, ui::MessageKind::Warning);
        return;
    }
    QStringList cells;
    // Reads the score cells from the same columns the fill wrote them to, 6 through 5 + n.
    for (int k = 1; k <= n; ++k)
        cells << grid_->cellText(1, 5 + k);
    results::ScoreCorrection values;
    const QString problem = results::checkScoreCorrection(scoreTitles_, cells, grid_->cellText(1, n + 6),
                                                          grid_->cellText(1, n + 7), grid_->cellText(1, n + 8), &values);
    if (!problem.isEmpty()) {
        // The typed values stay in the grid for the user to mend.
        ui::showMessage(this, kNotSaved + QLatin1Char('\n') + problem, ui::MessageKind::Warning);
        return;
    }
    const results::ScoreCorrectionResult saved =
        results::saveScoreCorrection(app::loginConnection(), categoryCode_, itemCode_, *record_, readCells_,
                                     results::scoreCellEdits(readCells_, shownScores_, cells, values));
    switch (saved.outcome) {
    case results::CorrectionSave::Saved:
        break;
    case results::CorrectionSave::Gone:
        ui::showMessage(this, kNotSaved + QStringLiteral("\n该成绩记录已不存在。"), ui::MessageKind::Warning);
        return;
    case results::CorrectionSave::ChangedElsewhere:
        // The record as stored now, to be corrected again over it.
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        // The fill runs inside runReads, so the new read goes through the dialog's read-failure
        // handling.
        ui::runReads(this, app::loginConnection(), [this] { fillScoreCorrectionGrid(); });
        return;
    case results::CorrectionSave::Failed:
        ui::showWriteFailure(this, saved.error, kNotSaved, ui::MessageKind::Warning);
        return;
    }
    // What the record holds now: the cells changed here, the others as
    // stored, which may be newer than what the dialog showed.
    savedScores_.clear();
    // The stored scores come back as optional floats and are turned into text the same way the
    // fill showed them.
    for (const std::optional<float>& v : saved.stored.scores)
        savedScores_ << db::floatText(v);
    savedRank_ = QString::number(saved.stored.rank);
    savedAward_ = saved.stored.awardName;
    ui::showMessage(this, kSaved);
    // Accepting lets the caller read savedScores, savedRank and savedAward into its own grid row.
    accept();
}

}  // namespace results
