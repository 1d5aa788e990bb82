#pragma once
#include <QStringList>
#include <QWidget>

#include "reports/SheetLayouts.h"
#include "ui/PrintTable.h"

class QLabel;
namespace app {
class WorkerJob;
}
namespace ui {
class CellGrid;
}

namespace reports {

class SheetSelectionPanel;

// Sub page "打印成绩记录表": the athletes of an item at the account's host
// unit with an empty column per raw score and one for the signature, printed
// as the score sheet on which judges write scores by hand, and exported to
// .xls.
class ScoreSheetPage : public QWidget {
    Q_OBJECT
public:
    explicit ScoreSheetPage(QWidget* parent = nullptr);

    void resetForShow();
    void loadScoreSheetPage();

    void fillScoreSheetGrid();
    void onPrintScoreSheetClicked();
    app::WorkerJob* onExportScoreSheetClicked();

    SheetSelectionPanel* selection() const { return selection_; }
    ui::CellGrid* grid() const { return grid_; }
    const reports::SheetBuild& lastBuild() const { return build_; }
    const ui::PrintDataSource& printSource() const { return printSource_; }

private:
    void setUpGrid(const QStringList& scoreTitles);

    SheetSelectionPanel* selection_ = nullptr;
    ui::CellGrid* grid_ = nullptr;
    QLabel* exportLabel_ = nullptr;
    reports::SheetBuild build_;
    ui::PrintDataSource printSource_;  // 打印数据源4
};

}  // namespace reports
