#pragma once
#include <QWidget>

// Page "官方网站" of the main window.
class WebSitePage : public QWidget {
    Q_OBJECT
public:
    explicit WebSitePage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
