#include "admin/NoticeAdminPage.h"

NoticeAdminPage::NoticeAdminPage(QWidget* parent) : QWidget(parent) {}

void NoticeAdminPage::load() {}
