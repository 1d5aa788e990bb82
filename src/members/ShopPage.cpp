#include "members/ShopPage.h"

ShopPage::ShopPage(QWidget* parent) : QWidget(parent) {}

void ShopPage::load() {}
