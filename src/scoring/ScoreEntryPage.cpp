#include "scoring/ScoreEntryPage.h"

ScoreEntryPage::ScoreEntryPage(QWidget* parent) : QWidget(parent) {}

void ScoreEntryPage::load() {}
