#pragma once
#include <QWidget>

class QLabel;

// Page "官方网站" of the main window. The program embeds no web view: the
// page shows the association's web address and hands it to the default
// browser each time the page is shown, and again on its button.
class WebSitePage : public QWidget {
    Q_OBJECT
public:
    explicit WebSitePage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    void onOpenWebSiteClicked();

private:
    QLabel* addressView_ = nullptr;
    QLabel* note_ = nullptr;
};
