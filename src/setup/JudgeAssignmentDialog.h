#pragma once
#include <QDialog>
#include <QList>
#include <optional>

#include "setup/JudgeAssignmentRows.h"

class QPushButton;
namespace ui {
class CellGrid;
class GbkLineEdit;
class ReportList;
}  // namespace ui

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
    void showJudge(const judging::JudgeDetails& judge);
    // After another user changed the judge or the assignments: the boxes and
    // the chosen category's grid read anew.
    void readAgain();

    QString judgeUserName_;
    // What the boxes and the grid were filled with, as read: the judge's
    // details (nothing while their read has not succeeded) and the stored
    // assignments of the chosen category (nothing while that read has not
    // succeeded).
    std::optional<judging::JudgeDetails> seenJudge_;
    std::optional<QString> seenCategory_;
    QStringList seenStored_;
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
