#pragma once
#include <QDialog>

#include "reports/EntryStatisticsQueries.h"

class QLabel;
class QTabWidget;
namespace ui {
class CellGrid;
}

namespace reports {

// What the statistics page hands the window: its filters and the texts of
// its choices.
struct ParticipationContext {
    reports::EntryStatisticsFilters filters;
    reports::StatisticsAccess access;
    QString categoryName;
    QString groupName;     // "全部" or the group's name
    QString hostUnitText;  // the host-unit combo's text
    QString schoolName;    // "全部" or the chosen school row's name
};

// "参赛统计": the participation in the chosen category per item and per
// registration form, each page with a totals row and its own print.
class ParticipationStatisticsWindow : public QDialog {
    Q_OBJECT
public:
    ParticipationStatisticsWindow(const ParticipationContext& context, QWidget* parent = nullptr);

    void onParticipationStatisticsPageChanged(int page);
    void fillItemParticipationGrid();
    void fillHostUnitParticipationGrid();
    void onPrintItemParticipationClicked();
    void onPrintHostUnitParticipationClicked();

    QString conditionLine() const;
    ui::CellGrid* itemGrid() const { return itemGrid_; }
    ui::CellGrid* hostUnitGrid() const { return hostUnitGrid_; }
    QTabWidget* tabs() const { return tabs_; }

private:
    QString printTitle() const;

    ParticipationContext context_;
    QLabel* caption_ = nullptr;
    QLabel* condition_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ui::CellGrid* itemGrid_ = nullptr;
    ui::CellGrid* hostUnitGrid_ = nullptr;
};

}  // namespace reports
