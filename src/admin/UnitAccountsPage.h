#pragma once
#include <QWidget>

// Page "帐户管理" of the main window.
class UnitAccountsPage : public QWidget {
    Q_OBJECT
public:
    explicit UnitAccountsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
