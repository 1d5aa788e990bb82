#include "checkin/CheckInPage.h"

CheckInPage::CheckInPage(QWidget* parent) : QWidget(parent) {}

void CheckInPage::load() {}
