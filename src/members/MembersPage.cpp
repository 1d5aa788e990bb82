#include "members/MembersPage.h"

MembersPage::MembersPage(QWidget* parent) : QWidget(parent) {}

void MembersPage::load() {}
