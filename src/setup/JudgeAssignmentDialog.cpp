#include "setup/JudgeAssignmentDialog.h"

JudgeAssignmentDialog::JudgeAssignmentDialog(const QString& judgeUserName, QWidget* parent)
    : QDialog(parent), judgeUserName_(judgeUserName)
{
    setWindowTitle(QStringLiteral("裁判执裁"));
}
