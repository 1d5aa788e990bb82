/*
 * Lays out and fills the score-entry grid. Row 0 is the title row and data rows start at 1. The
 * columns are the six identity columns, then N score columns, then a zero-width account column.
 * Because N is read back from the column count (column count less 7), layOut is the only place
 * that sets it; every accessor that touches score or account columns depends on that. Cells that
 * hold stored scores are locked and grey. Locked cells are skipped when the grid collects rows to
 * upload and when it puts typed texts back.
 */
#include "scoring/ScoreEntryGrid.h"

#include "db/Codes.h"
#include "scoring/ScoreGridRows.h"
#include "scoring/ScoreUpload.h"

#include <QHeaderView>

namespace scoring {

namespace {
// The identity columns and the hidden account column.
constexpr int kColumnsBesideScores = 7;
}  // namespace

ScoreEntryGrid::ScoreEntryGrid(QWidget* parent) : ui::CellGrid(parent)
{
    // The identity columns up to the first score column are fixed, and they are also frozen so
    // they stay in view.
    setFixedColumns(kFirstScoreColumn);
    // The athlete's identity stays in view while the scores scroll sideways.
    setFrozenColumns(kFirstScoreColumn);
    setTypingAllowed(true);
    // Starts with the identity titles only (N = 0), so scoreCount() is 0 until an item is laid
    // out.
    layOut(0, {});
}

void ScoreEntryGrid::layOut(int scoreCount, const QStringList& titles)
{
    // One row keeps the title row. Setting the column count to 0 first drops any old columns
    // before the new count is applied.
    setGridRows(1);
    setGridColumns(0);
    // For N = 3: columns 0..5 identity, 6..8 scores, 9 account, 10 in all.
    setGridColumns(scoreCount + kColumnsBesideScores);
    setColumn(0, QStringLiteral("序号"), 40);
    setColumn(1, QStringLiteral("参赛编号"), 100);
    setColumn(2, QStringLiteral("姓名"), 60);
    setColumn(3, QStringLiteral("性别"), 35);
    setColumn(4, QStringLiteral("单位"), 180);
    setColumn(5, QStringLiteral("组别"), 40);
    for (int k = 0; k < scoreCount; ++k)
        setColumn(kFirstScoreColumn + k, titles.value(k), 55);
    // Width 0 hides the account column while findRow and the upload can still read it.
    setColumn(kFirstScoreColumn + scoreCount, QStringLiteral("用户名"), 0);
    for (int c = 0; c < columnCount(); ++c)
        setCellAlignment(0, c, Qt::AlignCenter);
}

void ScoreEntryGrid::fill(const std::vector<scoring::ScoreGridRow>& rows)
{
    const int n = scoreCount();
    // Repainting stays off while every cell is written and is turned back on at the end.
    setUpdatesEnabled(false);
    setGridRows(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const scoring::ScoreGridRow& data = rows[static_cast<size_t>(i)];
        const int row = i + 1;
        // 序号 is the grid row number, which also matches the record's position in rows plus one.
        setCellText(row, 0, QString::number(row));
        setCellText(row, kEntryNumberColumn, data.entryNumber);
        setCellText(row, kNameColumn, data.name);
        setCellText(row, kSexColumn, data.sex);
        setCellText(row, kSchoolColumn, data.school);
        setCellText(row, kGroupColumn, db::groupName(data.groupCode));
        const bool locked = data.locked();
        for (int k = 0; k < n; ++k) {
            // value(k) gives an empty text when the row carries fewer than N scores.
            setCellText(row, kFirstScoreColumn + k, data.scores.value(k));
            // A locked row has every score cell locked and grey, typed or empty.
            if (locked) {
                setCellLocked(row, kFirstScoreColumn + k, true);
                setCellBackground(row, kFirstScoreColumn + k, lockedColour());
            }
        }
        setCellText(row, accountColumn(), data.account);
        // The account cell is always locked so typing cannot change the key used by findRow and
        // the upload.
        setCellLocked(row, accountColumn(), true);
    }
    setUpdatesEnabled(true);
}

void ScoreEntryGrid::removeDataRows() { setGridRows(1); }

int ScoreEntryGrid::scoreCount() const { return std::max(0, gridColumns() - kColumnsBesideScores); }

QStringList ScoreEntryGrid::scoreTexts(int row) const
{
    QStringList texts;
    for (int k = 0; k < scoreCount(); ++k)
        texts << cellText(row, kFirstScoreColumn + k);
    return texts;
}

int ScoreEntryGrid::findRow(const QString& account, const QString& entryNumber) const
{
    // Both the entry number and the account must match. 0 is returned for no match because row 0
    // is the title row.
    for (int row = 1; row < gridRows(); ++row)
        if (entryNumber == this->entryNumber(row) && account == this->account(row))
            return row;
    return 0;
}

std::vector<scoring::UploadRow> ScoreEntryGrid::completeOpenRows() const
{
    std::vector<scoring::UploadRow> rows;
    const int n = scoreCount();
    // With no score columns no row can be complete, so nothing is uploaded.
    if (n == 0)
        return rows;
    for (int row = 1; row < gridRows(); ++row) {
        bool qualifies = true;
        for (int k = 0; k < n && qualifies; ++k)
            qualifies = !cellText(row, kFirstScoreColumn + k).isEmpty() && !isCellLocked(row, kFirstScoreColumn + k);
        if (qualifies)
            rows.push_back({account(row), entryNumber(row), scoreTexts(row)});
    }
    return rows;
}

void ScoreEntryGrid::putBackScores(int row, const QStringList& texts)
{
    // Writing is bounded by both the texts given and the current N, so a longer list from another
    // layout does not reach the account column.
    for (int k = 0; k < texts.size() && k < scoreCount(); ++k)
        if (!isCellLocked(row, kFirstScoreColumn + k))
            setCellText(row, kFirstScoreColumn + k, texts.at(k));
}

void ScoreEntryGrid::showStoredScores(int row, int firstScore, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        // firstScore is 1-based: firstScore 4 puts the first text into score column 4, which is
        // grid column 9.
        const int column = kFirstScoreColumn + firstScore - 1 + i;
        // Texts beyond the last score column are dropped and never overwrite the account cell.
        if (column >= accountColumn())
            break;
        setCellText(row, column, texts.at(i));
        setCellLocked(row, column, true);
        setCellBackground(row, column, lockedColour());
    }
}

void ScoreEntryGrid::setTypingAllowed(bool allowed)
{
    // Kept so typingAllowed() can report the state without decoding the edit triggers.
    typingAllowed_ = allowed;
    // A double-click belongs to the timing screen; typing starts a cell.
    setEditTriggers(allowed ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
}

}  // namespace scoring
