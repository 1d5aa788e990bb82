#pragma once
#include <QWidget>

// Page "会员管理" of the main window.
class MembersPage : public QWidget {
    Q_OBJECT
public:
    explicit MembersPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
