#pragma once
#include <QWidget>

#include "ui/PrintTable.h"

namespace ui {
class CellGrid;
class ReportList;
}

namespace reports {

// Sub page "打印参赛证": the athletes of one school in one category at the
// account's host unit, with their items, printed as entry cards two side by
// side.
class EntryCardPage : public QWidget {
    Q_OBJECT
public:
    explicit EntryCardPage(QWidget* parent = nullptr);

    void loadEntryCardPage();
    void onEntryCardCategorySelected();
    void onEntryCardSchoolSelected();
    void onPrintEntryCardsClicked();

    ui::ReportList* categoryList() const { return categories_; }
    ui::ReportList* schoolList() const { return schools_; }
    ui::CellGrid* grid() const { return grid_; }
    const ui::PrintDataSource& printSource() const { return printSource_; }

private:
    // The grid's columns.
    enum Column { Number, EntryNumber, Name, Sex, Unit, Group, Items, ColumnCount };

    void setupEntryCardGrid();

    ui::ReportList* categories_ = nullptr;
    ui::ReportList* schools_ = nullptr;
    ui::CellGrid* grid_ = nullptr;
    QString categoryCode_;  // of the category the school list was filled for
    ui::PrintDataSource printSource_;  // 打印数据源2
};

}  // namespace reports
