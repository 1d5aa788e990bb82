#pragma once
#include <QGroupBox>

class QPushButton;
namespace ui {
class ReportList;
}

namespace admin {

// The group "裁判及超级管理员用户管理" of the permissions page: judge and
// super-user accounts ("admin" excepted) with their buttons.
class OfficialAccountsGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit OfficialAccountsGroup(QWidget* parent = nullptr);

    void fillOfficialAccountList();

    void onOfficialAccountListSelected(int row);
    void onAuditOfficialAccountClicked();
    void onCancelOfficialAccountAuditClicked();
    void onDeleteOfficialAccountClicked();
    void onAddOfficialAccountClicked();
    void onModifyOfficialAccountClicked();
    void onOfficialAccountListDoubleClicked(int row);
    void onAssignJudgeClicked();

private:
    void openUserEditDialog(int mode, const QString& userName);

    ui::ReportList* list_ = nullptr;
    QPushButton* audit_ = nullptr;
    QPushButton* cancelAudit_ = nullptr;
    QPushButton* assignJudge_ = nullptr;
};

}  // namespace admin
