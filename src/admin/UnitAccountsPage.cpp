#include "admin/UnitAccountsPage.h"

UnitAccountsPage::UnitAccountsPage(QWidget* parent) : QWidget(parent) {}

void UnitAccountsPage::load() {}
