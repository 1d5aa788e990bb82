#pragma once
#include <QWidget>

// Page "报到审核" of the main window.
class CheckInPage : public QWidget {
    Q_OBJECT
public:
    explicit CheckInPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
