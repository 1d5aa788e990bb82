#pragma once
#include <QDialog>
#include <QList>

class QPushButton;
namespace ui {
class CellGrid;
class GbkLineEdit;
class ReportList;
}  // namespace ui
namespace setup::judging {
struct AssignmentRow;
}

namespace setup {

// Assigns one judge to categories at their venues ("裁判执裁维护") and
// corrects the judge's name, work unit and telephone.
class JudgeAssignmentDialog : public QDialog {
    Q_OBJECT
public:
    // judgeUserName: yhm of the judge selected in the judge and super-user list.
    explicit JudgeAssignmentDialog(const QString& judgeUserName, QWidget* parent = nullptr);

    QString judgeUserName() const { return judgeUserName_; }

private:
    void onJudgeAssignmentDialogCreated();
    void setupJudgeAssignmentGrid();
    void onJudgeAssignmentCategorySelected();
    void onJudgeAssignmentGridCellChanged(int row, int column, bool checked);
    void onJudgeAssignmentExecuteClicked();
    void onJudgeAssignmentCloseClicked();

    void setRowEditable(int row, bool editable);
    QList<judging::AssignmentRow> gridRows() const;

    QString judgeUserName_;
    ui::GbkLineEdit* nameBox_;
    ui::GbkLineEdit* unitBox_;
    ui::GbkLineEdit* phoneBox_;
    ui::GbkLineEdit* levelBox_;
    ui::GbkLineEdit* certificateBox_;
    ui::ReportList* categoryList_;
    ui::CellGrid* grid_;
    QPushButton* executeButton_;
    QPushButton* closeButton_;
};

}  // namespace setup
