#pragma once
#include <QStringList>
#include <vector>

#include "ui/CellGrid.h"

namespace scoring {
struct ScoreGridRow;
struct UploadRow;

// The score grid of the score-entry page: 序号, 参赛编号, 姓名, 性别, 单位 and
// 组别, one column per raw score of the item, and the hidden 用户名 column of
// the entry's unit account. Scores already stored are locked and grey.
class ScoreEntryGrid : public ui::CellGrid {
    Q_OBJECT
public:
    static constexpr int kEntryNumberColumn = 1;
    static constexpr int kNameColumn = 2;
    static constexpr int kSexColumn = 3;
    static constexpr int kSchoolColumn = 4;
    static constexpr int kGroupColumn = 5;
    static constexpr int kFirstScoreColumn = 6;
    static QColor lockedColour() { return QColor(230, 230, 230); }

    explicit ScoreEntryGrid(QWidget* parent = nullptr);

    // The title row for N scores (N = 0: the identity titles alone); no data rows.
    void layOut(int scoreCount, const QStringList& titles);
    void fill(const std::vector<scoring::ScoreGridRow>& rows);
    // Only the title row remains.
    void removeDataRows();

    // N, from the column count.
    int scoreCount() const;
    int accountColumn() const { return kFirstScoreColumn + scoreCount(); }
    bool isDataRow(int row) const { return row >= 1 && row < gridRows(); }
    QString account(int row) const { return cellText(row, accountColumn()); }
    QString entryNumber(int row) const { return cellText(row, kEntryNumberColumn); }
    QStringList scoreTexts(int row) const;
    // The row of an entry; 0 when it is not shown.
    int findRow(const QString& account, const QString& entryNumber) const;

    // Rows with every score typed and none locked, top to bottom.
    std::vector<scoring::UploadRow> completeOpenRows() const;
    // Writes texts into the open score cells of the row (from score 1).
    void putBackScores(int row, const QStringList& texts);
    // A stored round: the texts from score firstScore on, locked and grey.
    void showStoredScores(int row, int firstScore, const QStringList& texts);

    // Whether the score cells take typing.
    void setTypingAllowed(bool allowed);
    bool typingAllowed() const { return typingAllowed_; }

private:
    bool typingAllowed_ = true;
};

}  // namespace scoring
