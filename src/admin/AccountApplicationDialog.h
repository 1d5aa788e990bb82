#pragma once
#include <QDialog>
#include <QList>

class QPlainTextEdit;
namespace ui {
class GbkLineEdit;
}

namespace admin {

// A unit without an account applies for one from the login dialog; a super
// user approves it later.
class AccountApplicationDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountApplicationDialog(QWidget* parent = nullptr);

    void onAccountApplicationSubmitClicked();
    void onAccountApplicationResetClicked();
    void onAccountApplicationStatusClicked();
    void onAccountApplicationCancelClicked();

private:
    ui::GbkLineEdit* userNameBox_ = nullptr;
    ui::GbkLineEdit* passwordBox_ = nullptr;
    ui::GbkLineEdit* confirmationBox_ = nullptr;
    ui::GbkLineEdit* nameBox_ = nullptr;
    ui::GbkLineEdit* telephoneBox_ = nullptr;
    ui::GbkLineEdit* unitBox_ = nullptr;
    ui::GbkLineEdit* unitAddressBox_ = nullptr;
    ui::GbkLineEdit* unitTelephoneBox_ = nullptr;
    ui::GbkLineEdit* emailBox_ = nullptr;
    ui::GbkLineEdit* qqBox_ = nullptr;
    QPlainTextEdit* remarkBox_ = nullptr;
    QList<ui::GbkLineEdit*> lineBoxes_;
};

}  // namespace admin
