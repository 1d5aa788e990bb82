#pragma once
#include <QWidget>

#include "admin/AccountBoxes.h"

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
namespace ui {
class GbkLineEdit;
}

// Page "个人信息" of the main window. Its group "我的个人信息" shows and
// changes the logged-in account's own details and password.
class PersonalInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit PersonalInfoPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    void loadPersonalInfo();
    void onSavePersonalInfoClicked();

private:
    QVBoxLayout* layout_ = nullptr;
    QLineEdit* userName_ = nullptr;
    ui::GbkLineEdit* password_ = nullptr;
    ui::GbkLineEdit* confirmation_ = nullptr;
    QLineEdit* appliedDate_ = nullptr;
    QLineEdit* lastLoginDate_ = nullptr;
    accounts::AccountBoxes details_;
};
