#pragma once
#include <QDialog>
#include <QRect>
#include <QStringList>
#include <vector>

#include "scoring/Stopwatch.h"
#include "scoring/TimingRounds.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
namespace ui {
class CellGrid;
}

namespace scoring {

// What the timing screen takes from the score-entry page when it opens: a
// copy, so that the page may change under it.
struct TimingRequest {
    QString categoryCode;
    QString categoryName;
    QString itemCode;
    QString itemName;
    int scoreCount = 0;  // cjs
    int rounds = 0;      // lc
    QStringList titles;  // the item's raw-score titles, score 1 first
    int gridRow = 0;     // the athlete's row in the page's grid
    QString entryNumber;
    QString name;
    QString sex;
    QString school;
    QString groupName;
    QString account;
};

// The timing screen: one athlete, one round. A stopwatch fills the round's
// timed cell (the right-most score whose title holds "时"); the other scores
// are typed. 提交成绩 stores the round, copies it into the page's grid, prints
// the score note and closes.
class TimingWindow : public QDialog {
    Q_OBJECT
public:
    TimingWindow(const TimingRequest& request, scoring::UptimeSource uptime = {}, QWidget* parent = nullptr);

    // Reads the athlete's record and lays out the next round. False, after
    // telling the user, when every round is done: the window is then not shown.
    bool prepareRound();

    const scoring::RoundPlan& plan() const { return plan_; }
    ui::CellGrid* roundGrid() const { return grid_; }
    int timedColumn() const { return timedColumn_; }

    void onTimingStartClicked();
    void onTimingStopClicked();
    void onTimingClockTick();
    void onTimingClearClicked();
    void onTimingCancelClicked();
    void onTimingSubmitClicked();

signals:
    // The round was stored: the page copies it into its grid when the row
    // still holds the athlete.
    void roundStored(int gridRow, const QString& account, const QString& entryNumber, int firstScore,
                     const QStringList& texts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layOutRoundGrid();
    QString roundScoreTitle(int index) const;

    TimingRequest request_;
    scoring::UptimeSource uptime_;
    scoring::RoundPlan plan_;
    scoring::Stopwatch stopwatch_;
    int timedColumn_ = -1;  // in the round grid; -1: the round has no timed score

    QLabel* itemLabel_;
    QLabel* entryNumberLabel_;
    QLabel* nameLabel_;
    QLabel* sexLabel_;
    QLabel* groupLabel_;
    QLabel* schoolLabel_;
    QLabel* roundLabel_;
    QTabWidget* tabs_;
    QWidget* roundPage_;
    ui::CellGrid* grid_;
    QLabel* clockLabel_;
    QLabel* centiLabel_;
    QPushButton* startButton_;
    QPushButton* stopButton_;
    QPushButton* clearButton_;
    QPushButton* submitButton_;
    QPushButton* cancelButton_;
    QTimer* clock_;
    // Controls of the round page at their places on the tab control.
    std::vector<std::pair<QWidget*, QRect>> pagePlaces_;
};

}  // namespace scoring
