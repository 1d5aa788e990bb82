#pragma once
#include <QList>
#include <QWidget>

#include "reports/EntryStatisticsQueries.h"

class QComboBox;
class QRadioButton;
namespace app {
class WorkerJob;
}
namespace ui {
class ReadOnlyGrid;
class ReportList;
}

namespace reports {

// Sub page "数据统计": the registration forms (school list) and athlete
// entries (grid) under seven filters; a unit user sees those at its own host
// unit, a super user every host unit or a chosen one. Exports both lists and
// opens the participation statistics.
class EntryStatisticsPage : public QWidget {
    Q_OBJECT
public:
    explicit EntryStatisticsPage(QWidget* parent = nullptr);

    void loadEntryStatisticsPage();
    void onEntryStatisticsCategorySelected();
    void onEntryStatisticsGroupSelected();
    void onEntryStatisticsHostUnitSelected(int index);
    void onEntryStatisticsItemSelected();
    void onEntryStatisticsSchoolRowSelected();
    void onSexClicked();
    void onCheckInClicked();
    void onExportSchoolEntriesClicked();
    app::WorkerJob* onExportStudentEntriesClicked();
    void onParticipationStatisticsClicked();

    const reports::EntryStatisticsFilters& filters() const { return filters_; }
    const reports::SqlQuery& exportQuery() const { return exportQuery_; }
    ui::ReportList* categoryList() const { return categories_; }
    ui::ReportList* groupList() const { return groups_; }
    ui::ReportList* itemList() const { return items_; }
    QComboBox* hostUnitCombo() const { return hostUnits_; }
    ui::ReportList* schoolList() const { return schools_; }
    ui::ReadOnlyGrid* grid() const { return grid_; }
    QRadioButton* sexButton(int index) const { return sexButtons_[index]; }        // 女, 男, 全部
    QRadioButton* checkInButton(int index) const { return checkInButtons_[index]; }  // 未报到, 已报到, 全部

private:
    void fillEntryStatisticsHostUnitCombo();
    void fillEntryStatisticsSchoolList();
    void fillEntryStatisticsAthleteGrid();
    void setUpGrid();
    void refillSchoolsAndGrid();

    ui::ReportList* categories_ = nullptr;
    ui::ReportList* groups_ = nullptr;
    ui::ReportList* items_ = nullptr;
    QComboBox* hostUnits_ = nullptr;
    QRadioButton* sexButtons_[3] = {};
    QRadioButton* checkInButtons_[3] = {};
    ui::ReportList* schools_ = nullptr;
    ui::ReadOnlyGrid* grid_ = nullptr;

    reports::EntryStatisticsFilters filters_;
    reports::SqlQuery exportQuery_;  // entryStatsExportQuery
    QList<reports::SchoolRowFilter> schoolRows_;  // the values kept with each school-list row
    bool refreshing_ = false;  // entryStatsRefreshing
};

}  // namespace reports
