#pragma once
#include <QWidget>

// Page "个人信息" of the main window.
class PersonalInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit PersonalInfoPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
