#pragma once
#include <QWidget>

#include "members/MemberStore.h"

class QLineEdit;
namespace ui {
class CellGrid;
class ReportList;
}

namespace members {

// Sub page "会员信息": the units that own members, their members with a
// search, the chosen member's yearly fee accounts and payments; new,
// delete, export and import of members.
class MemberListPage : public QWidget {
    Q_OBJECT
public:
    explicit MemberListPage(QWidget* parent = nullptr);

    // Run by the members page each time it is shown.
    void load();

private:
    // The grid's columns.
    enum MemberColumn { Number, MemberNumber, Nature, Name, Sex, NativePlace, Unit, Telephone, Email, Qq, Alipay, Joined };

    void fillMemberUnitList();
    void onMemberUnitSelected(int row);
    void setupMemberGrid();
    void fillMemberGrid();
    void appendMemberRow(const MemberRecord& member);
    void onSearchMembersClicked();
    void onMemberGridRowSelected();
    void fillMemberFeeAccountGrid(const QString& number);
    void fillMemberPaymentGrid(const QString& number);
    void onDeleteMemberClicked();
    void onNewMemberClicked();
    void onExportMembersClicked();
    void onImportMembersClicked();
    bool isUnitUser() const;

    ui::ReportList* units_ = nullptr;
    ui::CellGrid* members_ = nullptr;
    ui::CellGrid* accounts_ = nullptr;
    ui::CellGrid* payments_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    // The two filter slots: the owner (empty: every member) and the search,
    // which holds for one fill of the grid.
    QString memberUnitOwner_;
    QString memberSearchText_;
};

}  // namespace members
