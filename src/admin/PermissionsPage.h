#pragma once
#include <QWidget>

// Page "权根管理" of the main window.
class PermissionsPage : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
