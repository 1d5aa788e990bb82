/*
 * Builds the reports page as a tab widget with six sub pages and loads a sub page each time it
 * becomes current. load selects the program-book tab with signals blocked and then loads it once
 * directly, so the tab is not loaded twice. Each load first checks that the server answers; when
 * it does not, the sub page is left as it was.
 */
#include "reports/ReportsPage.h"

#include "app/Session.h"
#include "reports/EntryCardPage.h"
#include "reports/EntryStatisticsPage.h"
#include "reports/ProgramBookPage.h"
#include "reports/RollCallSheetPage.h"
#include "reports/ScoreSheetPage.h"
#include "reports/StaffCardPage.h"
#include "ui/ReadFailure.h"

#include <QSignalBlocker>
#include <QTabWidget>

namespace reports {

ReportsPage::ReportsPage(QWidget* parent) : QWidget(parent)
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹2"));
    tabs_->setGeometry(0, 0, 1028, 664);
    // Created without a parent; addTab below gives each page to the tab widget.
    programBook_ = new ProgramBookPage;
    entryCards_ = new EntryCardPage;
    rollCall_ = new RollCallSheetPage;
    scoreSheet_ = new ScoreSheetPage;
    staffCards_ = new StaffCardPage;
    statistics_ = new EntryStatisticsPage;
    // The tab order must match the index values that onReportsSubPageChanged switches on.
    tabs_->addTab(programBook_, QStringLiteral("打印秩序册"));
    tabs_->addTab(entryCards_, QStringLiteral("打印参赛证"));
    tabs_->addTab(rollCall_, QStringLiteral("打印检录单"));
    tabs_->addTab(scoreSheet_, QStringLiteral("打印成绩记录表"));
    tabs_->addTab(staffCards_, QStringLiteral("打印领队、教练证、裁判证"));
    tabs_->addTab(statistics_, QStringLiteral("数据统计"));
    connect(tabs_, &QTabWidget::currentChanged, this, &ReportsPage::onReportsSubPageChanged);
}

void ReportsPage::load()
{
    {
        // The blocker ends at the closing brace, before the direct load below.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(ProgramBook);
    }
    onReportsSubPageChanged();
}

void ReportsPage::onReportsSubPageChanged()
{
    // As the main window's pages: a sub page that cannot be read stays as it was.
    ui::ReadCheck check(app::loginConnection());
    if (!ui::serverAnswers(this, app::loginConnection()))
        return;
    // Only the tab that is now current is loaded; the other sub pages keep their contents.
    switch (tabs_->currentIndex()) {
    case ProgramBook: programBook_->loadProgramBookPage(); break;
    case EntryCards: entryCards_->loadEntryCardPage(); break;
    case RollCallSheet:
        rollCall_->resetForShow();
        rollCall_->loadRollCallSheetPage();
        break;
    case ScoreSheet:
        scoreSheet_->resetForShow();
        scoreSheet_->loadScoreSheetPage();
        break;
    case StaffCards: staffCards_->loadStaffCardPage(); break;
    case EntryStatistics: statistics_->loadEntryStatisticsPage(); break;
    default: break;
    }
    // Reached only when the server answered and the current sub page was loaded.
    check.failed(this);
}

}  // namespace reports
