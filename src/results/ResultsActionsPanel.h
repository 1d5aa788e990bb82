#pragma once
#include <QWidget>

#include "results/ResultsPageContext.h"

class QLabel;
class QPushButton;

namespace results {

class IndividualResultsPanel;
class TeamResultsPanel;

// The buttons under 成绩管理 of page 成绩统计: composite scores, ranking,
// team results and their clears, corrections and deletes, all on the item
// chosen on the page.
class ResultsActionsPanel : public QWidget {
    Q_OBJECT
public:
    ResultsActionsPanel(results::ResultsPageContext& context, IndividualResultsPanel* individual,
                        TeamResultsPanel* teams, QWidget* parent = nullptr);

    void onComputeCompositeScoresClicked();
    void onDeleteCompositeScoresClicked();
    void onRankResultsClicked();
    void onDeleteRankingClicked();
    void onComputeTeamResultsClicked();
    void onDeleteTeamResultsClicked();
    void onRankTeamsClicked();
    void onCorrectSelectedScoreClicked();
    void onDeleteSelectedScoreClicked();
    void onDeleteAllScoresClicked();
    void openTeamCorrection(int row);

private:
    QPushButton* addButton(const char* name, const QString& caption, int x, int y, void (ResultsActionsPanel::*handler)());
    // The role and an item, as every computation needs.
    bool mayRunOnItem();
    void refillIndividualGrid();

    results::ResultsPageContext& context_;
    IndividualResultsPanel* individual_;
    TeamResultsPanel* teams_;
    QLabel* rankingStatus_ = nullptr;
};

}  // namespace results
