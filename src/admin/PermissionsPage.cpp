/*
 * Builds the permissions page from its three groups and loads it: the settings first, then the
 * official account list.
 */
#include "admin/PermissionsPage.h"

#include "admin/DataCleanupGroup.h"
#include "admin/OfficialAccountsGroup.h"
#include "admin/SystemSettingsGroup.h"

#include <QGridLayout>

namespace admin {

PermissionsPage::PermissionsPage(QWidget* parent) : QWidget(parent)
{
    officialAccounts_ = new OfficialAccountsGroup(this);
    settings_ = new SystemSettingsGroup(this);
    cleanup_ = new DataCleanupGroup(this);

    auto* layout = new QGridLayout(this);
    // The accounts group spans both columns of row 0, which alone takes the spare height.
    layout->addWidget(officialAccounts_, 0, 0, 1, 2);
    layout->addWidget(settings_, 1, 0);
    layout->addWidget(cleanup_, 1, 1);
    layout->setRowStretch(0, 1);
}

void PermissionsPage::loadPermissionsPage()
{
    settings_->loadSettings();
    officialAccounts_->fillOfficialAccountList();
}

}  // namespace admin
