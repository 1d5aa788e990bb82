#include "registration/RegistrationPage.h"

RegistrationPage::RegistrationPage(QWidget* parent) : QWidget(parent) {}

void RegistrationPage::load() {}
