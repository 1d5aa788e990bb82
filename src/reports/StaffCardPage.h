#pragma once
#include <QWidget>
#include <optional>

#include "ui/PrintTable.h"

class QComboBox;
class QLineEdit;
namespace ui {
class ReportList;
}

namespace reports {

// Sub page "打印领队、教练证、裁判证": the leaders and coaches of the schools
// in one category at the account's host unit, and judges typed by name,
// printed as cards two side by side.
class StaffCardPage : public QWidget {
    Q_OBJECT
public:
    explicit StaffCardPage(QWidget* parent = nullptr);

    // The frame's part when the sub page is shown: the category combo
    // refilled with nothing chosen and the list emptied; the judges stay.
    void loadStaffCardPage();
    void onListLeadersAndCoachesClicked();
    void onPrintStaffCardsClicked();

    QComboBox* categoryCombo() const { return categories_; }
    ui::ReportList* staffList() const { return list_; }
    QLineEdit* judgeBox() const { return judges_; }
    const ui::PrintDataSource& printSource() const { return printSource_; }

private:
    QComboBox* categories_ = nullptr;
    ui::ReportList* list_ = nullptr;
    QLineEdit* judges_ = nullptr;
    // The category the list was built for: its cards name it.
    std::optional<QString> listCategoryName_;
    ui::PrintDataSource printSource_;  // 打印数据源5
};

}  // namespace reports
