#pragma once
#include <QWidget>

#include <optional>

#include "registration/EntryFormContext.h"

namespace ui {
class ReportList;
}

namespace registration {

class AthleteListPanel;
class RegistrationFormPanel;

// Page "参赛报名" of the main window: the enabled categories, the unit's
// registration form for the chosen one and its athletes.
class RegistrationPage : public QWidget {
    Q_OBJECT
public:
    explicit RegistrationPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    // The form this page has open, read by the dialogs it opens.
    registration::EntryFormContext& context() { return ctx_; }
    // The category chosen in the category list; nothing when none.
    std::optional<registration::CategoryChoice> chosenCategory() const;

private:
    void onRegistrationCategorySelected();

    registration::EntryFormContext ctx_;
    ui::ReportList* categoryList_;
    ui::ReportList* itemList_;
    registration::RegistrationFormPanel* form_;
    registration::AthleteListPanel* athletes_;
};

}  // namespace registration
