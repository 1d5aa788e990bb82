#pragma once
#include <QDialog>

#include "admin/NoticeLayout.h"

class QPlainTextEdit;

namespace admin {

// Shows one notice, opened from the login dialog's notice list.
class NoticeReaderWindow : public QDialog {
    Q_OBJECT
public:
    explicit NoticeReaderWindow(const notices::NoticeText& notice, QWidget* parent = nullptr);

    QString shownText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* textBox_ = nullptr;
};

}  // namespace admin
