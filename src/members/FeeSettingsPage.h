#pragma once
#include <QWidget>
#include <vector>

#include "members/FeeSettingsStore.h"

namespace ui {
class ReportList;
}

namespace members {

// Sub page "会员收费设置": the annual fee standards above, the competition
// fees below. Super users only.
class FeeSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit FeeSettingsPage(QWidget* parent = nullptr);

    // Run each time the sub page is shown.
    void load();

    int selectedFeeStandardRow() const { return selectedFeeStandardRow_; }
    QString selectedFeeCategoryCode() const { return selectedFeeCategoryCode_; }

private:
    void fillFeeStandardList();
    // After a save or delete found its standard changed by another user.
    void rereadFeeStandardList();
    void onAddFeeStandardClicked();
    void onModifyFeeStandardClicked();
    void onDeleteFeeStandardClicked();
    void fillCompetitionFeeList();
    void onAddCompetitionFeeClicked();
    void onModifyCompetitionFeeClicked();
    void onDeleteCompetitionFeeClicked();
    // Mode 1 adds a category's fees, mode 2 changes the chosen category's.
    void openCompetitionFeeDialog(int mode);

    ui::ReportList* standards_ = nullptr;
    ui::ReportList* fees_ = nullptr;
    int selectedFeeStandardRow_ = -1;
    QString selectedFeeCategoryCode_;
    int selectedFeeRow_ = -1;
    std::vector<CompetitionFeeRow> feeRows_;  // the competition-fee list's rows as read
};

}  // namespace members
