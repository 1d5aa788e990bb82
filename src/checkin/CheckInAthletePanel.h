#pragma once
#include <QWidget>

#include "checkin/CheckInChoice.h"
#include "registration/EntryFormContext.h"
#include "registration/EntryFormStore.h"
#include "ui/PrintTable.h"

class QPushButton;
namespace registration {
class AthletePager;
}
namespace ui {
class CellGrid;
}

namespace checkin {

class CheckInFormPanel;

// "3.录入运动员报名信息" of the check-in page: the chosen unit's athletes of the
// chosen category, 20 a page, changed on the unit's behalf, and the
// check-in sheet of the page shown.
class CheckInAthletePanel : public QWidget {
    Q_OBJECT
public:
    CheckInAthletePanel(registration::EntryFormContext& context, ChoiceAccessor choice, CheckInFormPanel* form,
                        QWidget* parent = nullptr);

    ui::CellGrid* grid() const { return grid_; }
    // What choosing a competition or a unit (or opening the page) does.
    void resetForChoice();
    // What choosing a category does before anything is read.
    void resetForCategory();
    void setMemberButtonVisible(bool visible);
    // The unit's form exists: buttons on, page 1 of pageCount, the grid laid
    // out for the form's group and page 1 loaded.
    void openForm(const QString& category, int pageCount, bool checkedIn);
    // No form: the athlete buttons and the print off.
    void closeForm();
    void onFormConfirmed(const QString& unitName, bool checkedIn);
    void onFormDeleted();

    // Fills the grid with page athletePage.
    void loadCheckInEntriesPage();

private:
    void buildControls();
    void setAthleteButtonsEnabled(bool enabled);
    void applyTotals(const registration::FormTotals& totals);
    // The chosen pair when the reviewer may still act on its form; tells the
    // user and returns nothing otherwise.
    std::optional<CheckInChoice> reachableChoice();
    void openAthleteDialog(int mode, const CheckInChoice& choice);

    void onCheckInGridRowSelected();
    void onCheckInGridDoubleClicked();
    void onCheckInAddAthleteClicked();
    void onCheckInModifyAthleteClicked();
    void onCheckInDeleteAthleteClicked();
    void onCheckInDeleteAllAthletesClicked();
    void onPrintCheckInSheetClicked();
    void onCheckInUploadMembersClicked();

    registration::EntryFormContext& ctx_;
    ChoiceAccessor choice_;
    CheckInFormPanel* form_;
    ui::PrintDataSource printSource_;  // 打印数据源1

    ui::CellGrid* grid_;
    QPushButton* addButton_;
    QPushButton* modifyButton_;
    QPushButton* deleteButton_;
    QPushButton* deleteAllButton_;
    QPushButton* exportButton_;
    QPushButton* printButton_;
    QPushButton* memberButton_;
    registration::AthletePager* pager_;
};

}  // namespace checkin
