#pragma once
#include <QWidget>

// Page "参赛报名" of the main window.
class RegistrationPage : public QWidget {
    Q_OBJECT
public:
    explicit RegistrationPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
