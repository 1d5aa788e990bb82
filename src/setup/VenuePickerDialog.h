#pragma once
#include <QDialog>
#include <QList>

#include "setup/CategoryStore.h"

class QCheckBox;
class QPushButton;
namespace ui {
class CellGrid;
}

namespace setup {

// "选择竞赛单位": ticks the host units that hold a category and which of them
// are bound to hold it. Lists every host unit linked to an account, with the
// venues stored for the category code ticked.
class VenuePickerDialog : public QDialog {
    Q_OBJECT
public:
    // categoryCode: the text of the page's code box.
    explicit VenuePickerDialog(const QString& categoryCode, QWidget* parent = nullptr);

    // The ticked units in grid order; filled by 确定.
    QList<setup::VenueChoice> chosenVenues() const { return chosen_; }

    void onVenuePickerSelectAllClicked();
    void onVenuePickerGridCellChanged(int row, int column, bool checked);
    void onVenuePickerConfirmClicked();
    void onVenuePickerCancelClicked();

private:
    void onVenuePickerDialogCreated();
    void setForcedEditable(int row, bool editable);

    QString categoryCode_;
    ui::CellGrid* grid_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    QList<setup::VenueChoice> chosen_;
};

}  // namespace setup
