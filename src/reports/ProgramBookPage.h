#pragma once
#include <QWidget>

class QPushButton;
namespace app {
class WorkerJob;
}
namespace ui {
class ReportList;
}

namespace reports {

class ProgramBookTextBox;

// Sub page "打印秩序册": assembles the program book's text from notices and
// the athlete lists of the schools at the account's host unit; the user
// copies it out of the box into a word processor.
class ProgramBookPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgramBookPage(QWidget* parent = nullptr);

    void loadProgramBookPage();
    void onProgramBookCategorySelected();
    void onProgramBookSchoolSelected();
    void onProgramBookAddNoticesClicked();
    // The started job; nullptr when none was started.
    app::WorkerJob* onProgramBookAddAthletesClicked();
    void onProgramBookClearClicked();

    ProgramBookTextBox* textBox() const { return text_; }
    ui::ReportList* noticeList() const { return notices_; }
    ui::ReportList* categoryList() const { return categories_; }
    ui::ReportList* schoolList() const { return schools_; }
    QPushButton* addAthletesButton() const { return addAthletes_; }

private:
    ui::ReportList* notices_ = nullptr;
    ui::ReportList* categories_ = nullptr;
    ui::ReportList* schools_ = nullptr;
    ProgramBookTextBox* text_ = nullptr;
    QPushButton* addAthletes_ = nullptr;
    // The two filter slots: the chosen category, and the chosen school's
    // account (empty for 全部).
    QString categoryCode_;
    QString schoolAccount_;
};

}  // namespace reports
