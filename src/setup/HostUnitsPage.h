#pragma once
#include <QWidget>
#include <optional>

#include "setup/HostUnitRecords.h"

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class CellGrid;
class GbkLineEdit;
class ReportList;
}  // namespace ui

namespace setup {

// Page "定点单位" of the main window: host units, their link to the unit
// account that runs them, and the registration forms held at each.
class HostUnitsPage : public QWidget {
    Q_OBJECT
public:
    explicit HostUnitsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    // The link of the unit last loaded or saved, as stored.
    QString storedAccountLink() const { return storedAccountLink_; }

private:
    void clearHostUnitForm();
    void fillHostUnitList();
    void fillRegionCombo();
    void setupHostUnitEntrantGrid();
    void fillHostUnitAccountCombo();

    void onHostUnitListSelected();
    void onAddHostUnitClicked();
    void onModifyHostUnitClicked();
    void onDeleteHostUnitClicked();
    void onClearHostUnitFormClicked();
    void onHostUnitsCategorySelected();

    bool mayWrite();
    void emptyFormBoxes();
    void emptyEntrantGrid();
    void showAccountLink(const QString& link);
    hostunits::HostUnitRecord formRecord() const;
    QString selectedUnitName() const;
    // True when the form holds the read of the unit named; otherwise the
    // user is told so.
    bool unitWasRead(const QString& name);
    // After another user changed the unit: the list and the unit (when it
    // is still there) read anew.
    void readAgain(const QString& name);

    ui::GbkLineEdit* nameBox_;
    ui::GbkLineEdit* addressBox_;
    QComboBox* regionCombo_;
    ui::GbkLineEdit* unitHeadBox_;
    ui::GbkLineEdit* unitPhoneBox_;
    ui::GbkLineEdit* competitionHeadBox_;
    ui::GbkLineEdit* competitionPhoneBox_;
    QPlainTextEdit* profileBox_;
    QComboBox* accountCombo_;
    QListWidget* unitList_;
    QPushButton* clearButton_;
    QPushButton* addButton_;
    QPushButton* modifyButton_;
    QPushButton* deleteButton_;
    ui::ReportList* categoryList_;
    ui::CellGrid* entrantGrid_;

    QString storedAccountLink_;
    // The unit the form was filled with, as read (or as stored by the last
    // add or modify); nothing while no unit's read has succeeded.
    std::optional<hostunits::HostUnitRecord> seen_;
};

}  // namespace setup
