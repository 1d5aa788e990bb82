#include "setup/HostUnitsPage.h"

HostUnitsPage::HostUnitsPage(QWidget* parent) : QWidget(parent) {}

void HostUnitsPage::load() {}
