#pragma once
#include <QWidget>
#include <optional>

#include "admin/NoticeLayout.h"

class QListWidget;
class QPlainTextEdit;

namespace admin {

// Page "通知管理" of the main window: super users publish, modify and delete
// notices.
class NoticeAdminPage : public QWidget {
    Q_OBJECT
public:
    explicit NoticeAdminPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    void fillNoticeAdminList();
    void onNoticeAdminListSelected();
    void onNewNoticeClicked();
    void onModifyNoticeClicked();
    void onDeleteNoticeClicked();

    // xh of the notice last selected in the list; kept across page changes.
    QString selectedNoticeNumber() const { return selectedNoticeNumber_; }

private:
    void openEditDialog(int mode);
    // After a deletion, or one refused because the notice changed: nothing
    // is selected, and the list is read again.
    void forgetSelectionAndRefill();

    QListWidget* list_ = nullptr;
    QPlainTextEdit* textBox_ = nullptr;
    QString selectedNoticeNumber_;
    // The selected notice as the text box shows it; none when its read failed.
    std::optional<notices::NoticeText> shownNotice_;
};

}  // namespace admin
