#pragma once
#include <QWidget>

// Page "项目管理" of the main window.
class ItemManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit ItemManagementPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
