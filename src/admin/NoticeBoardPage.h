#pragma once
#include <QWidget>

// Page "通知" of the main window.
class NoticeBoardPage : public QWidget {
    Q_OBJECT
public:
    explicit NoticeBoardPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
