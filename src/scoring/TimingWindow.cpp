/*
 * A dialog that times one round for one entry and stores it. prepareRound picks the round from the
 * stored scores and lays out a two-row grid; the start and stop buttons, or keys 1 and 2 on the
 * start button, drive the Stopwatch from the uptime source while a 10 ms timer refreshes the
 * labels, and stop writes the reading into the timed column. Submitting checks the texts, stores
 * them through submitTimedRound, emits roundStored, prints a score note and closes the dialog. The
 * grid has its round columns only after prepareRound has succeeded.
 */
#include "scoring/TimingWindow.h"

#include "app/Session.h"
#include "scoring/EntryScope.h"
#include "scoring/ScoreNote.h"
#include "scoring/ScoreText.h"
#include "scoring/TimedSubmission.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/PlainTextPrinter.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace scoring {

namespace {
// Only how often the labels are refreshed; the time itself is read from the uptime source at each
// tick, so late timer events lose no time.
constexpr int kTickMs = 10;
constexpr int kFixedColumns = 2;  // 参赛编号, 姓名

// An empty family keeps the default font.
QFont pixelFont(int pixels, bool bold, const QString& family = {})
{
    QFont f = family.isEmpty() ? QFont() : QFont(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& place, const QFont& font)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    l->setFont(font);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    // Not auto-default, so Enter pressed in the dialog does not click a focused button.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// An empty uptime source falls back to the system uptime, so a caller can supply its own counter.
TimingWindow::TimingWindow(const TimingRequest& request, scoring::UptimeSource uptime, QWidget* parent)
    : QDialog(parent), request_(request), uptime_(uptime ? std::move(uptime) : scoring::UptimeSource(&scoring::systemUptimeMillis))
{
    setObjectName(QStringLiteral("TimingWindow"));
    setFixedSize(692, 375);
    setWindowTitle(request_.categoryName);

    const QFont caption = pixelFont(16, false);
    const QFont value = pixelFont(16, true);
    label(this, QStringLiteral("透明标签1"), QStringLiteral("竞赛项目："), {8, 10, 104, 32}, pixelFont(21, true));
    itemLabel_ = label(this, QStringLiteral("竞赛项目_透明标签2"), request_.itemCode + QLatin1Char('.') + request_.itemName,
                       {112, 10, 568, 32}, pixelFont(21, false));
    label(this, QStringLiteral("透明标签2"), QStringLiteral("参赛编号："), {24, 40, 72, 32}, caption);
    entryNumberLabel_ = label(this, QStringLiteral("参赛编号_透明标签1"), request_.entryNumber, {104, 40, 120, 32}, value);
    label(this, QStringLiteral("透明标签3"), QStringLiteral("姓名："), {229, 40, 40, 32}, caption);
    nameLabel_ = label(this, QStringLiteral("姓名_透明标签3"), request_.name, {269, 40, 104, 32}, value);
    label(this, QStringLiteral("透明标签4"), QStringLiteral("性别："), {380, 40, 40, 32}, caption);
    sexLabel_ = label(this, QStringLiteral("性别_透明标签4"), request_.sex, {428, 40, 76, 32}, value);
    label(this, QStringLiteral("透明标签5"), QStringLiteral("组别："), {512, 40, 40, 32}, caption);
    groupLabel_ = label(this, QStringLiteral("组别_透明标签5"), request_.groupName, {560, 40, 104, 32}, value);
    label(this, QStringLiteral("透明标签6"), QStringLiteral("单　　位："), {24, 70, 72, 32}, caption);
    schoolLabel_ = label(this, QStringLiteral("学校_透明标签1"), request_.school, {104, 69, 568, 32}, value);
    roundLabel_ = label(this, QStringLiteral("透明标签7"), QString(), {235, 93, 208, 32}, pixelFont(21, true));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    tabs_->setGeometry(8, 129, 672, 173);
    // Created without a parent; addTab gives it one.
    roundPage_ = new QWidget;
    roundPage_->setObjectName(QStringLiteral("TimingRoundPage"));
    tabs_->addTab(roundPage_, QString());

    grid_ = new ui::CellGrid(roundPage_);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    grid_->setFixedColumns(kFixedColumns);
    grid_->verticalHeader()->setDefaultSectionSize(34);
    clockLabel_ = new QLabel(QStringLiteral("00:00:00"), roundPage_);
    clockLabel_->setObjectName(QStringLiteral("标签1"));
    clockLabel_->setFont(pixelFont(35, false, QStringLiteral("黑体")));
    centiLabel_ = new QLabel(QStringLiteral("00"), roundPage_);
    centiLabel_->setObjectName(QStringLiteral("标签2"));
    QFont centiFont = pixelFont(16, false, QStringLiteral("宋体"));
    centiFont.setItalic(true);
    centiLabel_->setFont(centiFont);
    // Empty geometry here; pagePlaces_ sets it just below.
    startButton_ = button(roundPage_, QStringLiteral("超级按钮1"), QStringLiteral("开始竞赛"), {});
    stopButton_ = button(roundPage_, QStringLiteral("超级按钮2"), QStringLiteral("结束竞赛"), {});
    clearButton_ = button(roundPage_, QStringLiteral("超级按钮3"), QStringLiteral("清空成绩"), {});
    // Places on the tab control; showEvent moves them below its tab bar.
    pagePlaces_ = {{grid_, {8, 40, 656, 85}},         {clockLabel_, {8, 130, 152, 40}},
                   {centiLabel_, {160, 149, 25, 14}}, {startButton_, {232, 131, 96, 32}},
                   {stopButton_, {344, 131, 96, 32}}, {clearButton_, {568, 131, 96, 32}}};
    // These places are in tab-control coordinates, not yet those of the page.
    for (const auto& [widget, place] : pagePlaces_)
        widget->setGeometry(place);
    centiLabel_->setMinimumHeight(18);

    clock_ = new QTimer(roundPage_);
    clock_->setObjectName(QStringLiteral("时钟1"));
    clock_->setTimerType(Qt::PreciseTimer);

    submitButton_ = button(this, QStringLiteral("按钮1"), QStringLiteral("提交成绩"), {482, 308, 88, 32});
    cancelButton_ = button(this, QStringLiteral("按钮2"), QStringLiteral("取消成绩"), {586, 308, 88, 32});

    // The filters give the start button keys 1 and 2, and let a click on the clock return focus to
    // it.
    startButton_->installEventFilter(this);
    clockLabel_->installEventFilter(this);
    connect(startButton_, &QPushButton::clicked, this, &TimingWindow::onTimingStartClicked);
    connect(stopButton_, &QPushButton::clicked, this, &TimingWindow::onTimingStopClicked);
    connect(clearButton_, &QPushButton::clicked, this, &TimingWindow::onTimingClearClicked);
    connect(clock_, &QTimer::timeout, this, &TimingWindow::onTimingClockTick);
    connect(submitButton_, &QPushButton::clicked, this, &TimingWindow::onTimingSubmitClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &TimingWindow::onTimingCancelClicked);
}

// Returns false, after telling the user why, when the item rules are bad or every round already
// has its first score; only on true does the grid get its round columns.
bool TimingWindow::prepareRound()
{
    const QStringList stored = scoring::readStoredScores(app::loginConnection(), request_.account, request_.entryNumber,
                                                         request_.categoryCode, request_.itemCode);
    plan_ = scoring::currentRound(stored, request_.scoreCount, request_.rounds);
    if (plan_.status == scoring::RoundPlan::Status::BadRules) {
        ui::showMessage(parentWidget(), scoring::kBadItemRules, ui::MessageKind::Warning);
        return false;
    }
    if (plan_.status == scoring::RoundPlan::Status::Finished) {
        ui::showMessage(parentWidget(), scoring::kAllRoundsDone);
        return false;
    }
    roundLabel_->setText(scoring::roundTitle(plan_.round));
    tabs_->setTabText(0, scoring::roundTitle(plan_.round));
    layOutRoundGrid();
    startButton_->setFocus();
    return true;
}

// Titles are indexed by raw score: firstScore 3 and index 1 give titles[3], the title of score 4;
// a missing title is empty.
QString TimingWindow::roundScoreTitle(int index) const
{
    return request_.titles.value(plan_.firstScore - 1 + index);
}

void TimingWindow::layOutRoundGrid()
{
    const int k = plan_.perRound;
    grid_->setGridColumns(k + kFixedColumns);
    grid_->setColumn(0, QStringLiteral("参赛编号"), 150);
    grid_->setColumn(1, QStringLiteral("姓名"), 120);
    for (int j = 0; j < k; ++j)
        grid_->setColumn(kFixedColumns + j, roundScoreTitle(j), 120);
    // Row 1 holds the entry; row 0 is read back as the score titles when the note is printed.
    grid_->setGridRows(2);
    grid_->setCellText(1, 0, request_.entryNumber);
    grid_->setCellText(1, 1, request_.name);
    const QFont big = pixelFont(20, false);
    for (int c = 0; c < grid_->gridColumns(); ++c)
        for (int r = 0; r < 2; ++r) {
            grid_->setCellAlignment(r, c, Qt::AlignCenter);
            grid_->setCellFont(r, c, big);
        }
    // The timed column is found from titles containing 时: each matching cell is locked so it is
    // not typed into, and the last match takes the reading. Without a match a reading goes nowhere
    // and every score is typed.
    timedColumn_ = -1;
    for (int j = 0; j < k; ++j)
        if (roundScoreTitle(j).contains(QStringLiteral("时"))) {
            timedColumn_ = kFixedColumns + j;
            grid_->setCellLocked(1, timedColumn_, true);
        }
}

// The page's offset inside the tab control is read once the dialog is shown, and translating by it
// keeps each widget at its tab-control place: a page at (2, 30) puts the grid's (8, 40) at (6,
// 10).
void TimingWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QPoint offset = roundPage_->mapTo(tabs_, QPoint(0, 0));
    for (const auto& [widget, place] : pagePlaces_)
        widget->setGeometry(place.translated(-offset));
}

void TimingWindow::onTimingStartClicked()
{
    // A reading already in the timed cell must be cleared first; without a timed column start is
    // never refused.
    if (timedColumn_ >= 0 && !grid_->cellText(1, timedColumn_).isEmpty()) {
        ui::showMessage(this, QStringLiteral("当前竞赛已存在成绩数据,请先清空成绩!"));
        return;
    }
    stopwatch_.start(uptime_());
    // Submitting is blocked until stop.
    submitButton_->setEnabled(false);
    clock_->start(kTickMs);
}

void TimingWindow::onTimingClockTick()
{
    stopwatch_.tick(uptime_());
    // The clock text changes once a second, so the label is only set when it differs.
    if (clockLabel_->text() != stopwatch_.clockText())
        clockLabel_->setText(stopwatch_.clockText());
    centiLabel_->setText(stopwatch_.centiText());
}

void TimingWindow::onTimingStopClicked()
{
    // The reading is taken when stop is pressed, not at the last timer event.
    if (stopwatch_.isRunning())
        onTimingClockTick();
    clock_->stop();
    // Stopping again writes the same reading once more, because stop keeps the seconds and
    // hundredths of the last reading.
    const QString reading = stopwatch_.stop();
    if (timedColumn_ >= 0)
        grid_->setCellText(1, timedColumn_, reading);
    submitButton_->setEnabled(true);
}

void TimingWindow::onTimingClearClicked()
{
    // Only the display is reset: a running stopwatch keeps going and the next tick shows its time
    // again.
    stopwatch_.clearDisplay();
    clockLabel_->setText(stopwatch_.clockText());
    centiLabel_->setText(stopwatch_.centiText());
    // Clears every round cell of row 1, the locked timed cell included, so start is allowed again.
    for (int c = kFixedColumns; c < grid_->gridColumns(); ++c)
        grid_->setCellText(1, c, QString());
}

void TimingWindow::onTimingCancelClicked()
{
    // The timer is stopped so its ticks end with the dialog.
    clock_->stop();
    reject();
}

void TimingWindow::onTimingSubmitClicked()
{
    if (!scoring::requireScoreEntryRole(this))
        return;
    QStringList scores;
    for (int c = kFixedColumns; c < grid_->gridColumns(); ++c)
        scores << grid_->cellText(1, c).trimmed();
    // An empty list or any empty cell is refused before the numbers are checked.
    if (scores.isEmpty() || scores.contains(QString())) {
        ui::showMessage(this, QStringLiteral("当前竞赛成绩有空值,不得上传!"));
        return;
    }
    // Checked here as well as in submitTimedRound so the warning comes before any database work.
    for (const QString& s : scores)
        if (!scoring::parseScore(s)) {
            ui::showMessage(this, scoring::kScoreNotNumber, ui::MessageKind::Warning);
            return;
        }

    // Refreshes the server time in the login state; it becomes the new record's scrq and the
    // note's print time.
    app::readServerClock(app::loginConnection());
    const app::LoginState& login = app::loginState();
    scoring::TimedRound round;
    round.account = request_.account;
    round.entryNumber = request_.entryNumber;
    round.categoryCode = request_.categoryCode;
    round.itemCode = request_.itemCode;
    round.firstScore = plan_.firstScore;
    round.scores = scores;
    round.userName = login.currentUserName;
    round.serverNow = login.serverNow;
    round.scope = scoring::currentEntryScope();
    const scoring::SubmitOutcome outcome = scoring::submitTimedRound(app::loginConnection(), round);
    // Only Created and Updated go on to notify and print.
    switch (outcome.result) {
    case scoring::SubmitResult::NotNumber:
        ui::showMessage(this, scoring::kScoreNotNumber, ui::MessageKind::Warning);
        return;
    case scoring::SubmitResult::AlreadyTaken:
        ui::showMessage(this, scoring::kRoundTaken, ui::MessageKind::Warning);
        return;
    case scoring::SubmitResult::Failed:
        ui::showWriteFailure(this, outcome.error, scoring::kSubmitFailed, ui::MessageKind::Error);
        return;
    case scoring::SubmitResult::Created:
    case scoring::SubmitResult::Updated:
        break;
    }

    // The stored texts, as the grid shows them, go out with the grid row and the first raw score
    // number.
    emit roundStored(request_.gridRow, request_.account, request_.entryNumber, plan_.firstScore, outcome.scoreTexts);
    ui::showMessage(this, outcome.result == scoring::SubmitResult::Created ? QStringLiteral("上传成功")
                                                                           : QStringLiteral("成功"));

    scoring::ScoreNote note;
    note.categoryName = request_.categoryName;
    note.itemCode = request_.itemCode;
    note.itemName = request_.itemName;
    note.entryNumber = entryNumberLabel_->text();
    note.name = nameLabel_->text();
    note.sex = sexLabel_->text();
    note.school = schoolLabel_->text();
    note.roundText = roundLabel_->text();
    // Each printed score pairs the title from grid row 0 with its stored text.
    for (int j = 0; j < outcome.scoreTexts.size(); ++j)
        note.scores << scoring::ScoreNote::Score{grid_->cellText(0, kFixedColumns + j), outcome.scoreTexts.at(j)};
    note.printedAt = login.serverNow;
    ui::PlainTextPrinter printer;
    printer.startPrintJob(QStringLiteral("成绩条"));
    printer.setPrinterFont(scoring::scoreNoteFont());
    printer.printText(scoring::composeScoreNote(note));
    // A failed print only warns: the round is already stored, so the dialog still closes.
    if (!printer.endPrintJob())
        ui::showMessage(this, scoring::kPrintFailed, ui::MessageKind::Warning);
    accept();
}

bool TimingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys 1 and 2 reach start and stop only while the start button has focus, and are consumed.
    if (watched == startButton_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_1) {
            onTimingStartClicked();
            return true;
        }
        if (key == Qt::Key_2) {
            onTimingStopClicked();
            return true;
        }
    }
    // The click is not consumed; it only brings focus back to the start button so the keys work
    // again.
    if (watched == clockLabel_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        startButton_->setFocus();
    return QDialog::eventFilter(watched, event);
}

}  // namespace scoring
