#pragma once
#include <QWidget>

// Page "定点单位" of the main window.
class HostUnitsPage : public QWidget {
    Q_OBJECT
public:
    explicit HostUnitsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
