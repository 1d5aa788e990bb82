#pragma once
#include <QDialog>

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

    void onNoticeEditSubmitClicked();
    void onNoticeEditClearClicked();
    void onNoticeEditCancelClicked();

signals:
    // A new notice was stored; the admin page refills its list.
    void noticePublished();

private:
    void onNoticeEditDialogCreated();

    int mode_;
    QString noticeNumber_;
    ui::GbkLineEdit* titleBox_ = nullptr;
    QPlainTextEdit* bodyBox_ = nullptr;
    ui::GbkLineEdit* closingBox_ = nullptr;
    QPushButton* submitButton_ = nullptr;
};

}  // namespace admin
