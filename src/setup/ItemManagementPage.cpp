#include "setup/ItemManagementPage.h"

ItemManagementPage::ItemManagementPage(QWidget* parent) : QWidget(parent) {}

void ItemManagementPage::load() {}
