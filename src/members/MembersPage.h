#pragma once
#include <QWidget>

class QTabWidget;

namespace members {

class FeeQueryPage;
class FeeSettingsPage;
class MemberListPage;

// Page "会员管理" of the main window: the member list, the fee query and the
// fee settings, each a sub page shown by role.
class MembersPage : public QWidget {
    Q_OBJECT
public:
    explicit MembersPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

private:
    void onMembersSubPageChanged(int index);

    QTabWidget* tabs_ = nullptr;
    members::MemberListPage* memberList_ = nullptr;
    members::FeeQueryPage* feeQuery_ = nullptr;
    members::FeeSettingsPage* feeSettings_ = nullptr;
};

}  // namespace members
