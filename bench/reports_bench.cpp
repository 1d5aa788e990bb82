// The report pages against the regional workload with every form at one host
// unit: the program-book athlete list of every category, the roll-call sheets
// of all 120 items (grid, layout and PDF), the statistics grid under 全部 and
// the student export of 15,000 entries.
#include "support/ReportsFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include "app/Session.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "reports/EntryStatisticsPage.h"
#include "reports/ProgramBookPage.h"
#include "reports/ProgramBookTextBox.h"
#include "reports/ReportsPage.h"
#include "reports/RollCallSheetPage.h"
#include "reports/SheetLayouts.h"
#include "reports/SheetSelectionPanel.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/PrintCapture.h"
#include "ui/ReadOnlyGrid.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using reports::EntryStatisticsPage;
using reports::ProgramBookPage;
using reports::ReportsPage;
using reports::RollCallSheetPage;
using reports::SheetSelectionPanel;

namespace {
// Number of recorded runs; the program-book, roll-call and export loops below run kRuns + 1 times
// and drop run 0 as a warm-up, so each of their time lists holds five values.
constexpr int kRuns = 5;

// Converts the timer's nanoseconds to fractional milliseconds, for example 2,500,000 ns gives 2.5.
double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Waits for the job while a 5 ms timer measures the longest gap between two
// of its ticks: how long the user-interface thread was busy at a stretch.
double waitWatchingStalls(app::WorkerJob* job)
{
    // The local loop keeps timers and the job's signals delivered on this thread until the job's
    // finished signal quits it.
    QEventLoop loop;
    QObject::connect(job, &app::WorkerJob::finished, &loop, &QEventLoop::quit);
    QElapsedTimer gap;
    gap.start();
    double longest = 0;
    QTimer tick;
    // A tick can only run when the thread is back in the event loop, so the time since the
    // previous tick is how long the thread was held; a 180 ms gap means about 180 ms without
    // handling events.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, ms(gap));
        gap.restart();
    });
    // The 5 ms interval sets the resolution: gaps near 5 ms cannot be told apart from an idle
    // thread.
    tick.start(5);
    loop.exec();
    return longest;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("reports_bench"));
    QString hostUnit;
    {
        // The root connection lives only in this block, so it is released before the login
        // connection is opened below.
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        QElapsedTimer fill;
        fill.start();
        const bench::RegionalData data = bench::fillRegionalFixture(root.get());
        hostUnit = bench::gatherFormsAtOneHostUnit(root.get(), data);
        // With no host unit found, the bench exits with 1 before any page is opened.
        if (hostUnit.isEmpty())
            return 1;
        // fill.elapsed() is in milliseconds, so dividing by 1000 prints seconds, for example
        // 12,340 ms as 12.3 s.
        std::printf("workload: %zu forms, %zu entries at %s (%.1f s)\n", data.forms.size(), data.entries.size(),
                    qPrintable(hostUnit), fill.elapsed() / 1000.0);
    }
    testdb::openLoginConnection(config);
    // Logs in as a unit user whose unit fields are both the host unit, so the pages load that
    // unit's view.
    testdb::setLoggedIn(QStringLiteral("host"), db::UserRole::Unit, hostUnit, hostUnit);
    // Kept for the whole run; the export below uses it to answer the save-file dialog and to read
    // the last message shown.
    ui::DialogScript script;
    ReportsPage reports;
    reports.resize(1032, 692);
    reports.load();

    // Program book: every category with school 全部, click to the last piece shown.
    ProgramBookPage* book = reports.programBook();
    std::vector<double> bookTimes;
    double longestStall = 0;
    int textLength = 0;
    for (int run = 0; run <= kRuns; ++run) {
        // Clearing before each run makes every run start from the same empty text box, so the
        // timed runs repeat the same work.
        book->onProgramBookClearClicked();
        QElapsedTimer t;
        t.start();
        for (int c = 0; c < book->categoryList()->rowCount(); ++c) {
            book->categoryList()->selectRow(c);
            // Row 0 of the school list is selected again after each category change.
            book->schoolList()->selectRow(0);
            // The click returns a worker job; waiting on it keeps the next category from starting
            // early, and the longest stall is kept over all runs, the warm-up included.
            longestStall = std::max(longestStall, waitWatchingStalls(book->onProgramBookAddAthletesClicked()));
        }
        if (run > 0)
            bookTimes.push_back(ms(t));
        // Read after every run, so the printed count is that of the last run.
        textLength = static_cast<int>(book->textBox()->document()->characterCount());
    }
    // The 200 ms bound is only printed beside the value; nothing here checks it.
    std::printf("program book: %d characters; longest user-interface stall %.0f ms (at most 200)\n", textLength,
                longestStall);
    bench::report(QStringLiteral("program-book athlete list, every category, school 全部"), bookTimes, 3000);

    // Roll-call sheets of all 120 items: grid fill and layout, then the PDFs.
    reports.subTabs()->setCurrentIndex(ReportsPage::RollCallSheet);
    RollCallSheetPage* rollCall = reports.rollCallSheet();
    SheetSelectionPanel* panel = rollCall->selection();
    // Cleared at the start of each run, so after the loop it holds only the last run's sheets, one
    // per item.
    QList<ui::PrintDataSource> sheets;
    std::vector<double> layoutTimes;
    for (int run = 0; run <= kRuns; ++run) {
        sheets.clear();
        QElapsedTimer t;
        t.start();
        for (int c = 0; c < panel->categoryList()->rowCount(); ++c) {
            panel->categoryList()->selectRow(c);
            // The item list and grid are read right after each selection, so the selection is
            // expected to refill them before control returns.
            for (int i = 0; i < panel->itemList()->rowCount(); ++i) {
                panel->itemList()->selectRow(i);
                QList<QStringList> rows;
                // Starts at row 1 to skip the grid's first row, and reads eight cells, columns 0
                // to 7, of each row.
                for (int r = 1; r < rollCall->grid()->gridRows(); ++r) {
                    QStringList cells;
                    for (int col = 0; col <= 7; ++col)
                        cells << rollCall->grid()->cellText(r, col);
                    rows << cells;
                }
                ui::PrintDataSource source;
                reports::layOutRollCallSheet(source, rows, rollCall->lastBuild());
                sheets << source;
            }
        }
        if (run > 0)
            layoutTimes.push_back(ms(t));
    }
    bench::report(QStringLiteral("roll-call sheets of all items: grid fill and layout"), layoutTimes, 2000);
    int pages = 0;
    for (const ui::PrintDataSource& s : sheets)
        pages += (ui::printRowCount(s) + 34) / 35;
    QTemporaryDir pdfDir;
    std::vector<double> renderTimes;
    // Three runs, all recorded, with no warm-up.
    for (int run = 0; run < 3; ++run) {
        // A fresh capture each run sends the printed sheets to PDF files in pdfDir and counts
        // failures for that run only.
        ui::PrintCapture capture;
        capture.setPdfFolder(pdfDir.path());
        QElapsedTimer t;
        t.start();
        for (const ui::PrintDataSource& s : sheets)
            ui::printTable(s, nullptr, QStringLiteral("检录单"));
        renderTimes.push_back(ms(t));
        if (capture.failedPdfCount() > 0) {
            std::fprintf(stderr, "%d PDF files failed\n", capture.failedPdfCount());
            return 1;
        }
    }
    const double render = bench::report(QStringLiteral("roll-call sheets of all items: PDF rendering"), renderTimes, 10000);
    // std::max keeps the division defined when no sheet has rows; render is the value report
    // returned for the three times.
    std::printf("  %d sheets, %d pages: %.1f ms a page\n", int(sheets.size()), pages, render / std::max(1, pages));

    // 数据统计 under 全部 for a super user.
    testdb::setLoggedIn(QStringLiteral("root1"), db::UserRole::Super, QString(), QString());
    reports.subTabs()->setCurrentIndex(ReportsPage::EntryStatistics);
    EntryStatisticsPage* stats = reports.entryStatistics();
    int gridRows = 0;
    bench::report(QStringLiteral("数据统计 grid under 全部, super user"),
                  bench::timeRuns(kRuns,
                                  [&] {
                                      // Clearing first makes selecting row 0 a change on every
                                      // run, so each run refills the grid.
                                      stats->categoryList()->clearSelection();
                                      stats->categoryList()->selectRow(0);
                                      // Minus one for the grid's first row, which is not an entry.
                                      gridRows = stats->grid()->gridRows() - 1;
                                  }),
                  2000);
    std::printf("  %d entries listed\n", gridRows);

    // The student export of every entry.
    QTemporaryDir exportDir;
    std::vector<double> exportTimes;
    for (int run = 0; run <= kRuns; ++run) {
        // Each run answers the save dialog with its own file name, 学生0.xls to 学生5.xls, so no run
        // writes over an earlier file.
        script.answerSaveFile(exportDir.filePath(QStringLiteral("学生%1.xls").arg(run)));
        QElapsedTimer t;
        t.start();
        app::WorkerJob* job = stats->onExportStudentEntriesClicked();
        QEventLoop loop;
        QObject::connect(job, &app::WorkerJob::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (run > 0)
            exportTimes.push_back(ms(t));
    }
    // Only the message after the last export is checked; any other message exits with 1.
    if (script.lastMessage() != QStringLiteral("恭喜您，导出成功！")) {
        std::fprintf(stderr, "export: %s\n", qPrintable(script.lastMessage()));
        return 1;
    }
    bench::report(QStringLiteral("student export of 15,000 entries"), exportTimes, 2000);
    return 0;
}
