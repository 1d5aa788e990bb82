#pragma once
#include <QWidget>

#include "reports/SheetLayouts.h"
#include "ui/PrintTable.h"

class QLabel;
class QPushButton;
namespace app {
class WorkerJob;
}
namespace ui {
class CellGrid;
}

namespace reports {

class SheetSelectionPanel;

// Sub page "打印检录单": the athletes entered for an item at the account's
// host unit, narrowed and ordered by the selection; the running order typed
// or generated in the grid is stored as the entries' custom order; the grid
// prints as the roll-call sheet and exports to .xls.
class RollCallSheetPage : public QWidget {
    Q_OBJECT
public:
    explicit RollCallSheetPage(QWidget* parent = nullptr);

    // The frame's reset and load when the sub page is shown.
    void resetForShow();
    void loadRollCallSheetPage();

    void fillRollCallGrid();
    void onGenerateCustomOrderClicked();
    void onSaveCustomOrderClicked();
    void onPrintRollCallSheetClicked();
    // The started export; nullptr when none was started.
    app::WorkerJob* onExportRollCallSheetClicked();

    SheetSelectionPanel* selection() const { return selection_; }
    ui::CellGrid* grid() const { return grid_; }
    // What the grid was last built from.
    const reports::SheetBuild& lastBuild() const { return build_; }
    const ui::PrintDataSource& printSource() const { return printSource_; }

private:
    // The grid's columns.
    enum Column { Number, EntryNumber, Name, Sex, School, Group, Item, Remark, CustomOrder, Account, ColumnCount };

    void setUpGrid();

    SheetSelectionPanel* selection_ = nullptr;
    ui::CellGrid* grid_ = nullptr;
    QLabel* exportLabel_ = nullptr;  // 标签54
    reports::SheetBuild build_;
    // The custom order of each data row as the grid read it, and whether the
    // whole column was generated since: a save stores only the changed cells,
    // each over the order read.
    QList<int> readOrders_;
    bool ordersGenerated_ = false;
    ui::PrintDataSource printSource_;  // 打印数据源3
};

}  // namespace reports
