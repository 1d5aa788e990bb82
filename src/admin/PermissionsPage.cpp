#include "admin/PermissionsPage.h"

PermissionsPage::PermissionsPage(QWidget* parent) : QWidget(parent) {}

void PermissionsPage::load() {}
