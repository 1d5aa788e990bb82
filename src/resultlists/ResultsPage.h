#pragma once
#include <QWidget>

#include "results/ResultsPageContext.h"

class QComboBox;
class QRadioButton;
class QTabWidget;
namespace results {
class IndividualResultsPanel;
class ResultsActionsPanel;
class TeamResultsPanel;
}  // namespace results
namespace ui {
class ReportList;
}

namespace resultlists {

class ResultListsPanel;

// Page "成绩统计" of the main window: the category, item and filter lists,
// the individual and team result grids, and the buttons that compute,
// correct, print and export the chosen item's results. It sits with the
// lists it embeds, above the result panels of results/.
class ResultsPage : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown: resets the
    // filters and the chosen item, empties the lists and grids and lists the
    // categories.
    void load();

    const results::ResultsPageContext& context() const { return context_; }
    results::IndividualResultsPanel* individualPanel() const { return individual_; }
    results::TeamResultsPanel* teamPanel() const { return teams_; }
    results::ResultsActionsPanel* actionsPanel() const { return actions_; }
    ResultListsPanel* listsPanel() const { return lists_; }

    void onResultsCategorySelected(int row);
    void onResultsItemSelected(int row);
    void onResultsGroupSelected(int row);
    void onResultsHostUnitSelected(int index);
    void onResultsSchoolSelected(int index);
    void onResultsSexClicked(const QString& sex);
    void onResultsSubPageChanged(int index);

private:
    void loadResultsPage();
    void fillIndividualResultsGrid();
    void showIndividualSubPage();

    results::ResultsPageContext context_;
    ui::ReportList* categories_ = nullptr;
    ui::ReportList* items_ = nullptr;
    ui::ReportList* groups_ = nullptr;
    QComboBox* hostUnits_ = nullptr;
    QComboBox* schools_ = nullptr;
    QRadioButton* sexAll_ = nullptr;
    QRadioButton* sexMale_ = nullptr;
    QRadioButton* sexFemale_ = nullptr;
    QTabWidget* subPages_ = nullptr;
    results::IndividualResultsPanel* individual_ = nullptr;
    results::TeamResultsPanel* teams_ = nullptr;
    results::ResultsActionsPanel* actions_ = nullptr;
    ResultListsPanel* lists_ = nullptr;
};

}  // namespace resultlists
