#pragma once
#include <QDialog>
#include <optional>

#include "admin/NoticeLayout.h"

class QPlainTextEdit;
class QPushButton;
namespace ui {
class GbkLineEdit;
}

namespace admin {

// Publishes a new notice (mode 1) or modifies the selected one (mode 2).
class NoticeEditDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { Publish = 1, Modify = 2 };

    // noticeNumber: the notice to modify (mode 2).
    NoticeEditDialog(int mode, const QString& noticeNumber, QWidget* parent = nullptr);

    // The notice as this dialog last stored it (mode 2); none when it stored
    // nothing, or found it changed by another user afterwards.
    const std::optional<notices::NoticeText>& storedNotice() const { return stored_; }

    void onNoticeEditSubmitClicked();
    void onNoticeEditClearClicked();
    void onNoticeEditCancelClicked();

signals:
    // A new notice was stored; the admin page refills its list.
    void noticePublished();
    // The notice was changed or deleted by another user since it was read:
    // the admin page reads its list again.
    void noticeFoundChanged();

private:
    void onNoticeEditDialogCreated();
    // The notice to modify into the boxes; false when it could not be read.
    bool showStoredNotice();

    int mode_;
    QString noticeNumber_;
    // The notice to modify as last read into the boxes; none until a read found it.
    std::optional<notices::NoticeText> read_;
    std::optional<notices::NoticeText> stored_;
    ui::GbkLineEdit* titleBox_ = nullptr;
    QPlainTextEdit* bodyBox_ = nullptr;
    ui::GbkLineEdit* closingBox_ = nullptr;
    QPushButton* submitButton_ = nullptr;
};

}  // namespace admin
