/*
 * A bare page widget: constructing it and load() both do nothing.
 */
#include "results/ResultsPage.h"

ResultsPage::ResultsPage(QWidget* parent) : QWidget(parent) {}

void ResultsPage::load() {}
