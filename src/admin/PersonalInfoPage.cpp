#include "admin/PersonalInfoPage.h"

PersonalInfoPage::PersonalInfoPage(QWidget* parent) : QWidget(parent) {}

void PersonalInfoPage::load() {}
