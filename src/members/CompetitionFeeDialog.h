#pragma once
#include <QDialog>
#include <optional>
#include <vector>

#include "members/FeeSettingsStore.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
namespace ui {
class CellGrid;
}

namespace members {

// The fees of one category: one amount for the category (按竞赛收取) or one
// for each ticked item (按项目收取). Mode 1 adds (the items without their
// stored fees), mode 2 modifies (the stored fees of the category chosen).
// 确定 replaces the category's fees as a whole.
class CompetitionFeeDialog : public QDialog {
    Q_OBJECT
public:
    CompetitionFeeDialog(int mode, const QString& selectedCategory, QWidget* parent = nullptr);

    // 确定 found the category's fees changed by another user since they were
    // shown: nothing was written and the dialog closed; the page reads its
    // list again.
    bool changedByAnotherUser() const { return changed_; }

private:
    // The grid's columns.
    enum Column { Code, Name, Chosen, Fee };

    void onCompetitionFeeDialogCreated(const QString& selectedCategory);
    void onCompetitionFeeCategorySelected(int index);
    void fillCompetitionFeeItemGrid(const QString& category);
    void setupCompetitionFeeItemGrid();
    void onPerCategoryFeeClicked();
    void onPerItemFeeClicked();
    void onCompetitionFeeItemToggled(int row, int column, bool checked);
    void onItemFeeKeyPressed();
    void onCompetitionFeeOkClicked();
    void setFeeCellOpen(int row, bool open);

    int mode_;
    // The category whose items (and, modifying, stored fees) the grid shows
    // as read whole; empty while none is.
    QString readCategory_;
    std::optional<std::vector<StoredCompetitionFee>> seenFees_;  // modify: the fee rows as read
    bool changed_ = false;
    QComboBox* categoryBox_ = nullptr;
    ui::CellGrid* grid_ = nullptr;
    QRadioButton* perCategory_ = nullptr;
    QLineEdit* categoryFeeBox_ = nullptr;
    QRadioButton* perItem_ = nullptr;
    QLineEdit* itemFeeBox_ = nullptr;
};

}  // namespace members
