#pragma once
#include <QWidget>

class QListWidget;
class QPlainTextEdit;

namespace admin {

// Page "通知" of the main window: every user reads the notices here.
class NoticeBoardPage : public QWidget {
    Q_OBJECT
public:
    explicit NoticeBoardPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    // Refills the list, highest number first.
    void fillNoticeBoardList();
    // Shows the selected notice in the text box.
    void onNoticeBoardListSelected();
    // Selects the first entry and shows it (right after login).
    void selectFirstNotice();

private:
    QListWidget* list_ = nullptr;
    QPlainTextEdit* textBox_ = nullptr;
};

}  // namespace admin
