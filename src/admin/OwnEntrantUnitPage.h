#pragma once
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
namespace ui {
class CellGrid;
class ReportList;
}  // namespace ui

namespace admin {

// "本校作为参赛单位" on page 个人信息: per category in which the account has a
// form, the host unit where it competes with that unit's contacts, its
// announcement and dates, and the summary of the account's own form. Reads
// only.
class OwnEntrantUnitPage : public QWidget {
    Q_OBJECT
public:
    explicit OwnEntrantUnitPage(QWidget* parent = nullptr);

    // Empties the page and lists the account's categories.
    void loadOwnEntrantUnitPage();

private:
    void buildControls();
    void onOwnEntrantUnitCategorySelected();
    void setupOwnEntrantUnitSummaryGrid();
    void clearVenue();

    QLineEdit* nameBox_;
    QLineEdit* addressBox_;
    QLineEdit* unitHeadBox_;
    QLineEdit* unitPhoneBox_;
    QLineEdit* competitionHeadBox_;
    QLineEdit* competitionPhoneBox_;
    QPlainTextEdit* profileBox_;
    QLineEdit* regionBox_;
    QPlainTextEdit* announcementBox_;
    QDateEdit* competitionDate_;
    QDateEdit* deadlineDate_;
    ui::ReportList* categoryList_;
    ui::CellGrid* summaryGrid_;
};

}  // namespace admin
