#pragma once
#include <QWidget>

// Page "通知管理" of the main window.
class NoticeAdminPage : public QWidget {
    Q_OBJECT
public:
    explicit NoticeAdminPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
