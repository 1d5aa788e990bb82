#pragma once
#include <QWidget>

namespace admin {

class DataCleanupGroup;
class OfficialAccountsGroup;
class SystemSettingsGroup;

// Page "权根管理" of the main window: judge and super-user accounts, system
// settings and data clean-up.
class PermissionsPage : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load() { loadPermissionsPage(); }
    // The settings row into its group, then the judge and super-user list.
    void loadPermissionsPage();

    OfficialAccountsGroup* officialAccounts() const { return officialAccounts_; }
    SystemSettingsGroup* systemSettingsGroup() const { return settings_; }
    DataCleanupGroup* dataCleanup() const { return cleanup_; }

private:
    OfficialAccountsGroup* officialAccounts_ = nullptr;
    SystemSettingsGroup* settings_ = nullptr;
    DataCleanupGroup* cleanup_ = nullptr;
};

}  // namespace admin
