#include "results/PublicationPage.h"

PublicationPage::PublicationPage(QWidget* parent) : QWidget(parent) {}

void PublicationPage::load() {}
