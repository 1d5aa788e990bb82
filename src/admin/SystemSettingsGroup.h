#pragma once
#include <QGroupBox>
#include <optional>

#include "app/Session.h"

class QLineEdit;
class QRadioButton;
namespace ui {
class GbkLineEdit;
class OptionalDateEdit;
}

namespace admin {

// The group "系统设置" of the permissions page: edits the settings row. A
// saved change takes effect at the next start of the program.
class SystemSettingsGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit SystemSettingsGroup(QWidget* parent = nullptr);

    // The settings part of the page's loader; a failed read keeps the
    // controls, and saving waits for a read that succeeds.
    void loadSettings();

    void onSaveSettingsClicked();

private:
    // The row as last read into the controls; none until a read succeeded.
    std::optional<app::SystemSettings> shown_;
    ui::GbkLineEdit* title_ = nullptr;
    ui::OptionalDateEdit* opensAt_ = nullptr;
    ui::OptionalDateEdit* closesAt_ = nullptr;
    QRadioButton* selfRegistrationOn_ = nullptr;
    QRadioButton* selfRegistrationOff_ = nullptr;
    QRadioButton* unitLoginOn_ = nullptr;
    QRadioButton* unitLoginOff_ = nullptr;
    QLineEdit* maxEntrants_ = nullptr;
    QLineEdit* maxEntries_ = nullptr;
    ui::GbkLineEdit* publicationAddress_ = nullptr;
};

}  // namespace admin
