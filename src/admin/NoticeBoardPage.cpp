#include "admin/NoticeBoardPage.h"

NoticeBoardPage::NoticeBoardPage(QWidget* parent) : QWidget(parent) {}

void NoticeBoardPage::load() {}
