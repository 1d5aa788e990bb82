#pragma once
#include <QWidget>

#include <functional>
#include <optional>

#include "registration/EntryFormContext.h"
#include "registration/EntryFormStore.h"
#include "ui/PrintTable.h"

class QLabel;
class QPushButton;
namespace ui {
class CellGrid;
}

namespace registration {

class AthletePager;
class RegistrationFormPanel;

// "3.录入运动员报名信息": the unit's athletes of the chosen category, 20 a
// page, with adding, changing and deleting athletes, the import, the export
// and the printed form.
class AthleteListPanel : public QWidget {
    Q_OBJECT
public:
    using CategoryAccessor = std::function<std::optional<CategoryChoice>()>;

    AthleteListPanel(EntryFormContext& context, CategoryAccessor chosenCategory, RegistrationFormPanel* form,
                     QWidget* parent = nullptr);

    ui::CellGrid* grid() const { return grid_; }
    // What choosing a category does to the list before anything is read.
    void resetForCategory();
    void setMemberButtonVisible(bool visible);
    // The unit's form exists: buttons on, page 1 of pageCount, grid laid out
    // for the form's group and page 1 loaded.
    void openForm(const QString& category, int pageCount);
    // No form: the list buttons off, the grid empty.
    void closeForm();
    // After the first save of a form: the grid laid out for its group.
    void onFormInserted();
    void onFormDeleted();
    void onFormUnitRenamed(const QString& unitName);

    // Fills the grid with page athletePage; tells the user when no category is chosen.
    void loadRegistrationEntriesPage();

private:
    void buildControls();
    void setListButtonsEnabled(bool enabled);
    // The totals after a change: count box, number of pages, current page held to them.
    void applyTotals(const FormTotals& totals);

    void onRegistrationAddAthleteClicked();
    void onRegistrationModifyAthleteClicked();
    void onRegistrationDeleteAthleteClicked();
    void onRegistrationDeleteAllAthletesClicked();
    void onRegistrationGridRowSelected();
    void onRegistrationGridDoubleClicked();
    void onRegistrationImportClicked();
    void onExportEntriesClicked();
    void onPrintEntryFormClicked();
    void onRegistrationUploadMembersClicked();
    void openAthleteDialog(int mode, const CategoryChoice& category);

    EntryFormContext& ctx_;
    CategoryAccessor chosenCategory_;
    RegistrationFormPanel* form_;
    ui::PrintDataSource printSource_;  // 打印数据源

    ui::CellGrid* grid_;
    QPushButton* addButton_;
    QPushButton* deleteButton_;
    QPushButton* modifyButton_;
    QPushButton* deleteAllButton_;
    QPushButton* exportButton_;
    QPushButton* printButton_;
    QPushButton* importButton_;
    QPushButton* memberButton_;
    AthletePager* pager_;
    QLabel* exportLabel_;
};

}  // namespace registration
