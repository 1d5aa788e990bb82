#include "admin/WebSitePage.h"

WebSitePage::WebSitePage(QWidget* parent) : QWidget(parent) {}

void WebSitePage::load() {}
