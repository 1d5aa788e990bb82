#include "reports/ReportsPage.h"

ReportsPage::ReportsPage(QWidget* parent) : QWidget(parent) {}

void ReportsPage::load() {}
