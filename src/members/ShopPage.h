#pragma once
#include <QWidget>

// Page "器材采购" of the main window.
class ShopPage : public QWidget {
    Q_OBJECT
public:
    explicit ShopPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
