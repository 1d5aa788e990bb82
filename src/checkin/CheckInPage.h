#pragma once
#include <QWidget>

#include <optional>

#include "checkin/CheckInChoice.h"
#include "registration/EntryFormContext.h"

class QComboBox;
namespace ui {
class ReportList;
}
namespace checkin {
class CheckInAthletePanel;
class CheckInFormPanel;

// Page "报到审核" of the main window: a host unit reviews, corrects and checks
// in the forms of the units registered at its venue, a super user those of
// every unit. Choose a competition, a unit and one of its categories; the
// unit's form and athletes of that category open below.
class CheckInPage : public QWidget {
    Q_OBJECT
public:
    explicit CheckInPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load() { loadCheckInPage(); }

    // The form this page has open, read by the dialogs it opens.
    registration::EntryFormContext& context() { return ctx_; }
    // The unit and category chosen; nothing unless both are.
    std::optional<checkin::CheckInChoice> chosen() const;

    void loadCheckInPage();

private:
    void onCheckInCompetitionSelected();
    void onCheckInUnitSelected();
    void onCheckInCategorySelected();
    void resetBelowCompetition();

    registration::EntryFormContext ctx_;
    QComboBox* competitionCombo_;
    QComboBox* unitCombo_;
    ui::ReportList* categoryList_;
    ui::ReportList* itemList_;
    checkin::CheckInFormPanel* form_;
    checkin::CheckInAthletePanel* athletes_;
};

}  // namespace checkin
