#pragma once
#include <QString>
#include <QWidget>

#include "reports/SheetLayouts.h"
#include "scoring/EntryFilters.h"

class QComboBox;
class QRadioButton;
namespace ui {
class ReportList;
}

namespace reports {

// The names a sheet page gives the controls of its selection.
struct SheetControlNames {
    QString categoryList, itemList, groupList, schoolCombo;
    QString female, male, all;
    QString sortCombo;
};

// The selection half of the roll-call and score sheet pages: category, item,
// group, school, sex and sort mode, and the state they set (the five filter
// slots, the ORDER BY of the sort mode and the title texts). The page owns
// the grid: it rebuilds it when rebuildRequested() is emitted.
class SheetSelectionPanel : public QWidget {
    Q_OBJECT
public:
    SheetSelectionPanel(const SheetControlNames& names, QWidget* parent = nullptr);

    // What the frame resets when the sub page is shown: the five filter
    // slots and the lists; the order and the title texts stay.
    void resetForShow();
    // Fills the category list.
    void loadCategories();

    const scoring::EntryFilters& filters() const { return filters_; }
    QString orderClause() const { return orderClause_; }
    QString categoryName() const { return categoryName_; }
    QString itemTitle() const { return itemTitle_; }
    QString genderText() const { return genderText_; }
    // Codes of the chosen category and item rows; empty when none.
    QString selectedCategoryCode() const;
    QString selectedItemCode() const;
    // The selection as a grid built now would print it.
    reports::SheetBuild currentBuild() const;

    void onCategorySelected();
    void onItemSelected();
    void onGroupSelected();
    void onSchoolSelected(int index);
    void onSexFemaleClicked();
    void onSexMaleClicked();
    void onSexAllClicked();
    void onSortSelected(int index);

    ui::ReportList* categoryList() const { return categoryList_; }
    ui::ReportList* itemList() const { return itemList_; }
    ui::ReportList* groupList() const { return groupList_; }
    QComboBox* schoolCombo() const { return schoolCombo_; }
    QComboBox* sortCombo() const { return sortCombo_; }

signals:
    void categoryChosen();
    void itemChosen();
    void rebuildRequested();

private:
    void setSex(const QString& sex);
    void checkAllSexes();

    ui::ReportList* categoryList_ = nullptr;
    ui::ReportList* itemList_ = nullptr;
    ui::ReportList* groupList_ = nullptr;
    QComboBox* schoolCombo_ = nullptr;
    QRadioButton* female_ = nullptr;
    QRadioButton* male_ = nullptr;
    QRadioButton* all_ = nullptr;
    QComboBox* sortCombo_ = nullptr;

    scoring::EntryFilters filters_;
    QString orderClause_;  // empty: no ordering until an item is first chosen
    QString sortCaption_;  // of orderClause_
    QString categoryName_;
    QString itemTitle_;
    QString genderText_ = QStringLiteral("全部");
};

}  // namespace reports
