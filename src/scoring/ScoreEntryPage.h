#pragma once
#include <QWidget>
#include <memory>

#include "scoring/ScoreEntryFilters.h"
#include "scoring/Stopwatch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class ReportList;
}
namespace scoring {
class ScoreEntryGrid;
struct UploadOutcome;

// Page "成绩录入" of the main window: a category and item are chosen, the
// athletes filtered by group, school and sex and sorted; their scores are
// typed and uploaded, timed round by round on the timing screen, followed in
// the progress window and exchanged with .xls files.
class ScoreEntryPage : public QWidget {
    Q_OBJECT
public:
    explicit ScoreEntryPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown: the filters
    // and lists start empty, then the enabled categories are listed.
    void load();

    const ScoreEntryFilters& filters() const { return filters_; }
    ScoreEntryGrid* grid() const { return grid_; }
    bool isUploadRunning() const { return uploadRunning_; }
    // Tests time the stopwatch on their own counter.
    void setUptimeSource(scoring::UptimeSource source) { uptime_ = std::move(source); }

    void fillScoreEntryGrid();

    void onScoreEntryCategorySelected(int row);
    void onScoreEntryItemSelected(int row);
    void onScoreEntryGroupSelected(int row);
    void onScoreEntrySchoolSelected(int index);
    void onScoreEntrySexAllClicked();
    void onScoreEntrySexMaleClicked();
    void onScoreEntrySexFemaleClicked();
    void onScoreEntrySortSelected(int index);
    void onScoreEntryGridRowSelected();
    void onScoreEntrySearchClicked();
    void onScoreEntryGridDoubleClicked();
    void onScoreEntryCompeteClicked();
    void onUploadScoresClicked();
    void onScoreEntryProgressClicked();
    void onExportRawScoresClicked();
    void onImportRawScoresClicked();

signals:
    // An upload has ended and its messages have been shown.
    void uploadFinished();

private:
    void resetForShow();
    void loadScoreEntryPage();
    void fillGroupAndSchoolLists();
    void applyEntryMode();
    void refreshUploadButton();
    void clearGrid();
    void setSexSlot(const QString& sex);
    bool timingChecksPass();
    void openTimingWindow();
    void onTimedRoundStored(int gridRow, const QString& account, const QString& entryNumber, int firstScore,
                            const QStringList& texts);
    void onUploadDone(const scoring::UploadOutcome& outcome);
    // The grid read again, the scores typed and not stored put back.
    void refillGridKeepingTyped();
    QString selectedCode(ui::ReportList* list) const;

    ScoreEntryFilters filters_;
    QStringList itemTitles_;  // the chosen item's raw titles
    // The item the grid rows belong to ("" when none).
    QString gridCategory_;
    QString gridItem_;
    bool uploadRunning_ = false;
    scoring::UptimeSource uptime_;

    QLabel* entryModeLabel_;
    QLabel* exportLabel_;
    ui::ReportList* categoryList_;
    ui::ReportList* itemList_;
    ui::ReportList* groupList_;
    QComboBox* schoolCombo_;
    QRadioButton* sexAll_;
    QRadioButton* sexMale_;
    QRadioButton* sexFemale_;
    QComboBox* sortCombo_;
    ScoreEntryGrid* grid_;
    QLineEdit* searchBox_;
    QPushButton* searchButton_;
    QPushButton* competeButton_;
    QPushButton* uploadButton_;
    QPushButton* exportButton_;
    QPushButton* importButton_;
    QPushButton* progressButton_;
};

}  // namespace scoring
