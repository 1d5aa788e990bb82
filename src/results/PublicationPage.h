#pragma once
#include <QWidget>

// Page "成绩公布" of the main window.
class PublicationPage : public QWidget {
    Q_OBJECT
public:
    explicit PublicationPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
