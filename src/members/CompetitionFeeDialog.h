#pragma once
#include <QDialog>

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
    QComboBox* categoryBox_ = nullptr;
    ui::CellGrid* grid_ = nullptr;
    QRadioButton* perCategory_ = nullptr;
    QLineEdit* categoryFeeBox_ = nullptr;
    QRadioButton* perItem_ = nullptr;
    QLineEdit* itemFeeBox_ = nullptr;
};

}  // namespace members
