#pragma once
#include <QDialog>

// Assigns one judge to categories at their venues.
class JudgeAssignmentDialog : public QDialog {
    Q_OBJECT
public:
    // judgeUserName: yhm of the judge selected in the judge and super-user list.
    explicit JudgeAssignmentDialog(const QString& judgeUserName, QWidget* parent = nullptr);

    QString judgeUserName() const { return judgeUserName_; }

private:
    QString judgeUserName_;
};
