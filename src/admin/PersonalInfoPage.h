#pragma once
#include <QWidget>
#include <optional>

#include "admin/AccountBoxes.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QVBoxLayout;
namespace ui {
class GbkLineEdit;
}

namespace admin {

class OwnEntrantUnitPage;
class OwnHostUnitPage;

// Page "个人信息" of the main window. Its group "我的个人信息" shows and
// changes the logged-in account's own details and password; below it the
// account's own host unit (when it runs one) and where it competes.
class PersonalInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit PersonalInfoPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    void loadPersonalInfo();
    void onSavePersonalInfoClicked();
    // The group of the own units: its caption, the host-unit tab shown only
    // to an account that runs a host unit, and both tabs loaded.
    void loadOwnUnits();

private:
    // The own account as last read into the boxes; none until a read found
    // it. A save writes over it.
    std::optional<accounts::AccountDetails> shown_;
    QVBoxLayout* layout_ = nullptr;
    QLineEdit* userName_ = nullptr;
    ui::GbkLineEdit* password_ = nullptr;
    ui::GbkLineEdit* confirmation_ = nullptr;
    QLineEdit* appliedDate_ = nullptr;
    QLineEdit* lastLoginDate_ = nullptr;
    accounts::AccountBoxes details_;
    QGroupBox* ownUnitsGroup_ = nullptr;
    QTabWidget* ownUnitTabs_ = nullptr;
    OwnHostUnitPage* ownHostUnit_ = nullptr;
    OwnEntrantUnitPage* ownEntrantUnit_ = nullptr;
};

}  // namespace admin
