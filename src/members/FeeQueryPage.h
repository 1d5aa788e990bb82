#pragma once
#include <QWidget>
#include <optional>

#include "members/FeeEntrants.h"

class QComboBox;
namespace ui {
class CellGrid;
class ReportList;
}

namespace members {

// Sub page "竞赛缴费查询": for a category that uses membership, what each
// unit and each of its member entrants owes and has paid. A unit user that
// runs a host unit sees the units registered there only.
class FeeQueryPage : public QWidget {
    Q_OBJECT
public:
    explicit FeeQueryPage(QWidget* parent = nullptr);

    // Run each time the sub page is shown.
    void load();

private:
    void onFeeQueryCategorySelected(int row);
    void fillFeeQueryHostUnitCombo();
    void onFeeQueryHostUnitSelected(int index);
    void fillUnitFeeSummaryList();
    void onUnitFeeRowSelected(int row);
    void fillMemberFeeQueryGrid();
    void onExportUnitFeesClicked();
    void setupMemberFeeQueryGrid();
    // The filter the listings use: a unit user's own host unit, whatever
    // the combo shows.
    FeeEntrantFilter listingFilter() const;

    ui::ReportList* categories_ = nullptr;
    QComboBox* hostUnits_ = nullptr;
    ui::ReportList* summary_ = nullptr;
    ui::CellGrid* grid_ = nullptr;
    // FeeQueryFilters: each empty when it sets no condition.
    FeeMode feeQueryFeeMode_ = FeeMode::None;
    QString feeQueryCategory_;
    std::optional<QString> feeQueryHostUnit_;  // none: every host unit
    QString feeQueryUnit_;
};

}  // namespace members
