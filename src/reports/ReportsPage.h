#pragma once
#include <QWidget>

class QTabWidget;

namespace reports {

class ProgramBookPage;
class EntryCardPage;
class RollCallSheetPage;
class ScoreSheetPage;
class StaffCardPage;
class EntryStatisticsPage;

// Page "打印报表" of the main window: six sub pages, each a report workbench
// for the registrations held at the account's host unit (the statistics
// sub page has its own host-unit choice).
class ReportsPage : public QWidget {
    Q_OBJECT
public:
    enum SubPage { ProgramBook, EntryCards, RollCallSheet, ScoreSheet, StaffCards, EntryStatistics };

    explicit ReportsPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown: sub page 0
    // becomes current and is loaded once, whether it was current or not.
    void load();
    // The sub tab's page-changed event: resets and loads the page shown.
    void onReportsSubPageChanged();

    QTabWidget* subTabs() const { return tabs_; }
    ProgramBookPage* programBook() const { return programBook_; }
    EntryCardPage* entryCards() const { return entryCards_; }
    RollCallSheetPage* rollCallSheet() const { return rollCall_; }
    ScoreSheetPage* scoreSheet() const { return scoreSheet_; }
    StaffCardPage* staffCards() const { return staffCards_; }
    EntryStatisticsPage* entryStatistics() const { return statistics_; }

private:
    QTabWidget* tabs_ = nullptr;
    ProgramBookPage* programBook_ = nullptr;
    EntryCardPage* entryCards_ = nullptr;
    RollCallSheetPage* rollCall_ = nullptr;
    ScoreSheetPage* scoreSheet_ = nullptr;
    StaffCardPage* staffCards_ = nullptr;
    EntryStatisticsPage* statistics_ = nullptr;
};

}  // namespace reports
