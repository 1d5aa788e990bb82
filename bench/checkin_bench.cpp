// Check-in on the regional workload: a host unit choosing a unit of a
// category with 300 forms (lists, form and athlete grid filled), and the
// check-in sheet of a unit with 200 athletes laid out and rendered to PDF.
#include "support/CheckInFixture.h"
#include "support/Failure.h"
#include "support/RegionalFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include "app/Session.h"
#include "checkin/CheckInPage.h"
#include "db/Codes.h"
#include "ui/CellGrid.h"
#include "ui/PrintCapture.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// setCurrentIndex does not emit activated, so the signal is emitted by hand to run the handlers
// that a user's choice would run.
void pick(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Chooses the unit (its categories listed) and then its category row.
void chooseUnit(QComboBox* units, ui::ReportList* categories, int index, const QString& category)
{
    pick(units, index);
    // The loop searches column 0 of the list that picking the unit refilled and selects the first
    // matching row. When nothing matches, nothing is selected.
    for (int r = 0; r < categories->rowCount(); ++r)
        if (categories->text(r, 0) == category) {
            categories->selectRow(r);
            return;
        }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("checkin_bench"));
    bench::RegionalData data;
    bench::CheckInWorkload work;
    {
        // The root connection exists only inside this block, so it is closed before the login
        // connection opens.
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        data = bench::fillRegionalFixture(root.get());
        work = bench::addCheckInForms(root.get(), data);
    }
    testdb::openLoginConnection(config);
    app::loadSystemSettings(app::loginConnection());
    // The session logs in as the host unit's account with the Unit role, so the page loads as that
    // host unit sees it.
    testdb::setLoggedIn(work.hostAccount, db::UserRole::Unit, work.hostAccountUnit, work.hostUnit);
    std::printf("  %d forms in %s at %s\n", work.forms, qPrintable(work.category), qPrintable(work.hostUnit));

    checkin::CheckInPage page;
    page.load();
    auto* competitions = page.findChild<QComboBox*>(QStringLiteral("组合框4"));
    auto* units = page.findChild<QComboBox*>(QStringLiteral("组合框3"));
    auto* categories = page.findChild<ui::ReportList*>(QStringLiteral("模型类别_超级列表框5"));
    auto* grid = page.findChild<ui::CellGrid*>(QStringLiteral("高级表格5"));
    // The competition is matched by text that starts with the category followed by a dot. Picking
    // it fills the units combo that the count below reports.
    pick(competitions, competitions->findText(work.category + QLatin1Char('.'), Qt::MatchStartsWith));
    std::printf("  %d units listed\n", units->count());
    int large = -1;
    for (int i = 0; i < units->count(); ++i)
        if (page.context().checkInUnitAccounts.value(units->itemData(i).toInt() - 1) == data.largeFormAccount)
            large = i;
    // Another unit to switch to first: index 1 when the large unit is at index 0, and index 0
    // otherwise.
    const int other = large == 0 ? 1 : 0;

    std::vector<double> choices;
    // Each of the 15 runs first chooses the other unit, untimed. The timed choice of the large
    // unit therefore always changes the selection and reloads the lists, the form and the grid.
    for (int i = 0; i < 15; ++i) {
        chooseUnit(units, categories, other, work.category);
        QElapsedTimer t;
        t.start();
        chooseUnit(units, categories, large, work.category);
        choices.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::report(QStringLiteral("choose a unit of a 300-form category (lists, form, grid)"), choices, 100);
    // gridRows minus one leaves out the header row, giving the athletes shown on page 1.
    std::printf("  shown: %d athletes on page 1 of %s\n", grid->gridRows() - 1,
                qPrintable(page.findChild<QLineEdit*>(QStringLiteral("总页数_编辑框1"))->text()));

    // The last page carries the legend and its item query: the largest sheet.
    auto* pageBox = page.findChild<QLineEdit*>(QStringLiteral("页数_编辑框1"));
    // Typing the total page count into the page box and emitting returnPressed moves the page to
    // the last page.
    pageBox->setText(page.findChild<QLineEdit*>(QStringLiteral("总页数_编辑框1"))->text());
    emit pageBox->returnPressed();
    auto* print = page.findChild<QPushButton*>(QStringLiteral("参赛学校_按钮1"));
    bench::require(print->isEnabled(), QStringLiteral("报到打印 is disabled"));
    {
        ui::PrintCapture capture;  // no folder: laid out only
        // timeRuns clicks once more than the runs it times. The counts checked here and below are
        // 21 sheets for 20 runs and 8 PDFs for 7 runs.
        const std::vector<double> runs = bench::timeRuns(20, [&] { print->click(); });
        bench::require(capture.printed().size() == 21,
                       QStringLiteral("check-in sheets laid out: %1 of 21").arg(capture.printed().size()));
        bench::report(QStringLiteral("check-in sheet of the 200-athlete unit laid out (last page)"), runs, 200);
    }
    QTemporaryDir dir;
    {
        // A second capture now writes each sheet as a PDF into the temporary folder. Any failed
        // PDF, or a count other than 8, fails the benchmark.
        ui::PrintCapture capture;
        capture.setPdfFolder(dir.path());
        const std::vector<double> runs = bench::timeRuns(7, [&] { print->click(); });
        bench::require(capture.failedPdfCount() == 0 && capture.pdfFiles().size() == 8,
                       QStringLiteral("check-in sheets as PDF: %1 written, %2 failed")
                           .arg(capture.pdfFiles().size())
                           .arg(capture.failedPdfCount()));
        bench::report(QStringLiteral("check-in sheet laid out and rendered to PDF"), runs, 2000);
    }
    return 0;
}
