#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
namespace ui {
class GbkLineEdit;
}

namespace admin {

// The first window of a run: connects to the database, checks the program
// version, reads the settings row, lists the notices and logs a user in.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);

    // The start-up steps of the dialog. False when the program must end
    // because a newer version exists (the user has been told).
    bool onLoginDialogCreated();

    void onLoginClicked();
    void onLoginRegisterClicked();
    void onLoginExitClicked();
    void fillLoginNoticeList();
    void onLoginNoticeDoubleClicked();
    void onLoginKeepAliveTick();

private:
    QLabel* title1_ = nullptr;
    QLabel* connectionLabel_ = nullptr;
    ui::GbkLineEdit* userNameBox_ = nullptr;
    ui::GbkLineEdit* passwordBox_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QListWidget* noticeList_ = nullptr;
    QTimer* keepAlive_ = nullptr;
};

}  // namespace admin
