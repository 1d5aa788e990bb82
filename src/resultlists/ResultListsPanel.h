#pragma once
#include <QWidget>

#include "resultlists/ListLayouts.h"
#include "results/ResultsPageContext.h"
#include "ui/PrintTable.h"

class QLabel;
class QPushButton;
namespace app {
class WorkerJob;
}
namespace results {
class IndividualResultsPanel;
class TeamResultsPanel;
}  // namespace results
namespace ui {
class CellGrid;
}

namespace resultlists {

// Said instead of printing a team award list without a team.
inline const QString kNoTeamsToPrint = QStringLiteral("当前项目没有团体成绩，无法打印团体获奖！");

// The printed lists and exports of page 成绩统计: "竞赛成绩单" from the
// individual grid, "获奖成绩" from the team grid, and the .xls exports of
// individual and team results, which run on worker threads.
class ResultListsPanel : public QWidget {
    Q_OBJECT
public:
    ResultListsPanel(const results::ResultsPageContext& context, results::IndividualResultsPanel* individual,
                     results::TeamResultsPanel* teams, QWidget* parent = nullptr);

    void onPrintResultListClicked();
    // "打印成绩获奖": the award list of the individual grid.
    void onPrintAwardListClicked();
    void onPrintTeamAwardListClicked();
    // The started export; nullptr when none was started.
    app::WorkerJob* onExportResultsClicked();
    app::WorkerJob* onExportTeamResultsClicked();

    // The print data source of the page (表格7), as last laid out.
    const ui::PrintDataSource& printSource() const { return printSource_; }

    // The texts of a grid with its hidden columns.
    static resultlists::GridCopy copyGrid(const ui::CellGrid* grid);

private:
    QPushButton* addButton(const char* name, const QString& caption, int x, int y);
    resultlists::ListHeading heading() const;
    app::WorkerJob* startExport(bool teamValues);

    const results::ResultsPageContext& context_;
    results::IndividualResultsPanel* individual_;
    results::TeamResultsPanel* teams_;
    QLabel* exportStatus_ = nullptr;
    ui::PrintDataSource printSource_;  // 打印数据源7
};

}  // namespace resultlists
