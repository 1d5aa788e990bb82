// The timing screen: its openers and guards, the round it finds, the
// stopwatch on an injected uptime counter, storing a round (also against a
// second judge, an upload, a rebuilt grid and a lost connection) and the
// printed score note.
#include "app/Session.h"
#include "db/Codes.h"
#include "scoring/EntryScope.h"
#include "scoring/ScoreEntryGrid.h"
#include "scoring/ScoreEntryPage.h"
#include "scoring/ScoreNote.h"
#include "scoring/ScoreUpload.h"
#include "scoring/TimedSubmission.h"
#include "scoring/TimingRounds.h"
#include "scoring/TimingWindow.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/PlainTextPrinter.h"
#include "ui/ReportList.h"
#include "ScoringFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <thread>

using namespace scoringtest;
using scoring::ScoreEntryGrid;
using scoring::ScoreEntryPage;
using scoring::TimingWindow;

namespace {
// Host unit that the logged-in account hu1 is tied to in init(), and the unit passed to every
// in-scope round built by roundOf. The fixture's school s1 and its entries A001 and A002 belong to
// it.
const QString kHost = QStringLiteral("一中");
// Background that the page grid is expected to give a stored timed score cell once its round has
// been submitted.
const QColor kGrey(230, 230, 230);

// Builds the fixture. Item 02 is the main timed item: its titles split into two rounds of two
// columns, one score and one time each. Items 10 and 11 feed the refusal paths, 12 has a single
// time column, 13 has no entrants, and 14 has two titles containing 时.
void addCompetition()
{
    addCategory(QStringLiteral("A"), QStringLiteral("航空模型"));
    addItem("A", "01", QStringLiteral("手工"), 3, 1, 1, QStringLiteral("a,b,c"));
    addItem("A", "02", QStringLiteral("竞时赛"), 4, 2, 2, QStringLiteral("成绩1,时间1,成绩2,时间2|总"));
    addItem("A", "10", QStringLiteral("规则不对"), 3, 2, 2, QStringLiteral("a,b,c"));
    addItem("A", "11", QStringLiteral("没有轮次"), 2, 0, 2, QStringLiteral("a,b"));
    addItem("A", "12", QStringLiteral("单次计时"), 1, 1, 3, QStringLiteral("时间"));
    addItem("A", "13", QStringLiteral("无人参赛"), 2, 1, 2, QStringLiteral("a,b"));
    addItem("A", "14", QStringLiteral("两个计时"), 2, 1, 2, QStringLiteral("计时甲,用时乙"));
    // Each host unit row joins the unit name and an account as "name|account". This links 一中 to
    // hu1 and 二中 to hu2.
    exec(QStringLiteral("insert into zvk_dddw (dwmc, user2) values ('一中', '一中|hu1'), ('二中', '二中|hu2')"));
    // Both host units hold category A: a judge assigned at either scores there.
    exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values ('A', '一中', 'Y'), ('A', '二中', 'Y')"));
    // School s1 sits under the logged-in host unit. School s3 sits under 二中, so its entry A004
    // falls outside hu1's scope in uploadAndSubmissionOnOneEntry.
    addForm("s1", "A", QStringLiteral("实验小学"), kHost, 1);
    addForm("s3", "A", QStringLiteral("城东中学"), QStringLiteral("二中"), 2);
    // Item 13 is left out on purpose, so that opening it reports that nobody is entered.
    for (const char* item : {"01", "02", "10", "11", "12", "14"}) {
        addEntry("s1", "A", item, "A001", QStringLiteral("张三"), QStringLiteral("男"), 1);
        addEntry("s1", "A", item, "A002", QStringLiteral("李四"), QStringLiteral("女"), 1);
    }
    // A004 is entered only in item 02. It is the one entry owned by the other host unit.
    addEntry("s3", "A", "02", "A004", QStringLiteral("赵六"), QStringLiteral("女"), 2);
}

// Builds a submission for account s1 in item 02, scored by hu1 within the host unit's scope.
// firstScore picks the first score column of the round: 1 means cj1/cj2, and 3 means cj3/cj4.
// serverNow is fixed, so no server clock is needed for direct calls.
scoring::TimedRound roundOf(const QString& entry, int firstScore, const QStringList& scores)
{
    scoring::TimedRound r;
    r.account = QStringLiteral("s1");
    r.entryNumber = entry;
    r.categoryCode = QStringLiteral("A");
    r.itemCode = QStringLiteral("02");
    r.firstScore = firstScore;
    r.scores = scores;
    r.userName = QStringLiteral("hu1");
    r.serverNow = QDateTime(QDate(2026, 5, 1), QTime(8, 0));
    r.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
    return r;
}
}  // namespace

// Drives the score entry page and its modal timing screen against a fresh test database. Some
// tests also call the submission and upload functions directly on their own connections.
class TimingTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // Recreated for each test in init(), so every test sees a page loaded from freshly reset
    // tables.
    std::unique_ptr<ScoreEntryPage> page_;
    // Collects every message box the page would show. cleanup fails the test if any of them was
    // not expected.
    std::unique_ptr<ui::DialogScript> script_;
    // Captures printed score notes as text, font and optional PDF files instead of sending them to
    // a printer.
    std::unique_ptr<ui::PlainTextPrintCapture> printer_;
    QTemporaryDir pdfs_;
    // Fake uptime counter in milliseconds that the page reads through setUptimeSource. It is
    // signed 32-bit so that a run can cross the wrap point.
    qint32 uptime_ = 1000;

    // The counter moves on, wrapping as the system's does.
    void advance(qint64 ms) { uptime_ = static_cast<qint32>(static_cast<quint32>(uptime_) + static_cast<quint32>(ms)); }

    // Looks a widget up on the page by its object name, using the names as they stand.
    template <typename T>
    T* child(const char* name)
    {
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    // Row 0 of this grid is the header. Athlete rows start at 1, and the score cells start at
    // column 6.
    ScoreEntryGrid* grid() { return child<ScoreEntryGrid>("成绩录入__高级表格2"); }

    // Selects the first row whose column 0 equals code, which fires the same selection handling as
    // a user click.
    void choose(const char* listName, const QString& code)
    {
        auto* list = child<ui::ReportList>(listName);
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->text(i, 0) == code) {
                list->selectRow(i);
                return;
            }
        QFAIL("not listed");
    }
    // The category must be chosen before the item, since the item list is filled from the chosen
    // category.
    void chooseItem(const QString& item)
    {
        choose("模型类别_成绩录入_超级列表框2", QStringLiteral("A"));
        choose("模型项目_成绩录入_超级列表框2", item);
    }
    // Returns 0 when the entry is not shown. Because 0 is the header row, callers treat it as "not
    // found".
    int rowOf(const QString& entry)
    {
        for (int r = 1; r < grid()->gridRows(); ++r)
            if (grid()->entryNumber(r) == entry)
                return r;
        return 0;
    }
    // Column 1 is chosen so that the page records this row as the current athlete, which the
    // timing screen reads.
    void selectAthlete(const QString& entry)
    {
        const int row = rowOf(entry);
        QVERIFY(row > 0);
        grid()->setCurrentGridCell(row, 1);
    }

    // Presses 竞赛 and runs act on the timing screen while it is open; the
    // screen is cancelled afterwards if act left it open. False when no
    // screen opened.
    bool withTimingWindow(const std::function<void(TimingWindow*)>& act,
                          const std::function<void()>& open = {})
    {
        // The zero-delay timer fires only once an event loop runs. When 竞赛 opens the modal screen,
        // that loop is the dialog's own, and the lambda finds it as the active modal widget. When
        // only a message box appears, the cast fails and nothing runs. When nothing modal opens,
        // the timer is destroyed before it fires.
        bool opened = false;
        QTimer answer;  // stopped with this frame when no screen opened
        answer.setSingleShot(true);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* w = qobject_cast<TimingWindow*>(QApplication::activeModalWidget());
            if (!w)
                return;
            opened = true;
            act(w);
            // Cancelling a screen that act left open makes the click return, so the test does not
            // hang.
            if (w->isVisible())
                w->reject();
        });
        answer.start(0);
        // open lets a caller reach the screen another way, such as the grid double-click, instead
        // of the 竞赛 button.
        if (open)
            open();
        else
            child<QPushButton>("竞赛_按钮34")->click();
        return opened;
    }

    // Same lookup as child, but inside the timing screen.
    template <typename T>
    static T* on(TimingWindow* w, const char* name)
    {
        return testui::findNamed<T>(w, QString::fromUtf8(name));
    }
    static void click(TimingWindow* w, const char* name) { on<QPushButton>(w, name)->click(); }
    // The round grid has one athlete row, row 1. Column 2 is its first score cell and is left
    // editable.
    static void typeScore(TimingWindow* w, int column, const QString& text)
    {
        w->roundGrid()->setCellText(1, column, text);
    }

private slots:
    // The database is created once per run. Each test then resets its tables in init().
    void initTestCase()
    {
        QVERIFY(pdfs_.isValid());
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Tables are reset before the page is built, so the page loads only this fixture.
        testdb::resetTables(config_);
        addCompetition();
        script_ = std::make_unique<ui::DialogScript>();
        printer_ = std::make_unique<ui::PlainTextPrintCapture>();
        testdb::setLoggedIn(QStringLiteral("hu1"), db::UserRole::Unit, QString(), kHost);
        page_ = std::make_unique<ScoreEntryPage>();
        // From here on, every start, stop and clock tick reads the test's counter instead of the
        // system's.
        page_->setUptimeSource([this] { return uptime_; });
        page_->load();
    }

    void cleanup()
    {
        page_.reset();
        printer_.reset();
        // Dialogs the test did not expect are reported here, after the page is destroyed, joined
        // with '|'.
        QVERIFY2(script_->unexpected().isEmpty(), qPrintable(script_->unexpected().join('|')));
        script_.reset();
    }

    void openers()
    {
        // With nothing chosen, a double-click only reminds the user to choose the category first
        // and then the item.
        page_->onScoreEntryGridDoubleClicked();
        QCOMPARE(script_->lastMessage(), QStringLiteral("请选择模型类别！"));
        choose("模型类别_成绩录入_超级列表框2", QStringLiteral("A"));
        page_->onScoreEntryGridDoubleClicked();
        QCOMPARE(script_->lastMessage(), QStringLiteral("请选择模型项目！"));
        script_->clear();
        // Item 01 is entered by hand. Its 竞赛 button stays disabled, and a double-click on a row
        // shows no message at all.
        chooseItem("01");  // manual entry: nothing at all
        QVERIFY(!child<QPushButton>("竞赛_按钮34")->isEnabled());
        selectAthlete("A001");
        page_->onScoreEntryGridDoubleClicked();
        QVERIFY(script_->messages().isEmpty());
        chooseItem("13");
        page_->onScoreEntryGridDoubleClicked();
        QCOMPARE(script_->lastMessage(), QStringLiteral("当前项目无人员参赛！"));

        // 竞赛 needs an athlete row of the grid as it is now.
        chooseItem("02");
        // gridRow is the page's record of the chosen athlete row. It is 0 after an item change
        // until a row is picked.
        QCOMPARE(page_->filters().gridRow, 0);
        QVERIFY(!withTimingWindow([](TimingWindow*) {}));
        QCOMPARE(script_->lastMessage(), QStringLiteral("请选择运动员！"));
        selectAthlete("A002");
        // Refilling the grid resets gridRow to 0, so a screen cannot open on a row that may now
        // hold a different athlete.
        page_->fillScoreEntryGrid();  // a rebuild forgets the row
        QCOMPARE(page_->filters().gridRow, 0);
        QVERIFY(!withTimingWindow([](TimingWindow*) {}));
        QCOMPARE(script_->lastMessage(), QStringLiteral("请选择运动员！"));

        // Rules that give no whole rounds, and an item without rounds.
        chooseItem("10");
        selectAthlete("A001");
        // Item 10 is refused with kBadItemRules before any screen opens.
        QVERIFY(!withTimingWindow([](TimingWindow*) {}));
        QCOMPARE(script_->lastMessage(), scoring::kBadItemRules);
        chooseItem("11");
        selectAthlete("A001");
        // Item 11 has no rounds, so it is reported as if every round were already done.
        QVERIFY(!withTimingWindow([](TimingWindow*) {}));
        QCOMPARE(script_->lastMessage(), scoring::kAllRoundsDone);

        // The double-click opens on the current row.
        chooseItem("02");
        selectAthlete("A002");
        QString seen;
        // The screen must show the double-clicked row's athlete, 李四, not the first row.
        QVERIFY(withTimingWindow([&](TimingWindow* w) { seen = on<QLabel>(w, "姓名_透明标签3")->text(); },
                                 [&] { page_->onScoreEntryGridDoubleClicked(); }));
        QCOMPARE(seen, QStringLiteral("李四"));
    }

    void screenLayout()
    {
        chooseItem("02");
        selectAthlete("A001");
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            // The screen uses a fixed size, and its title is the category name.
            QCOMPARE(w->size(), QSize(692, 375));
            QCOMPARE(w->windowTitle(), QStringLiteral("航空模型"));
            QCOMPARE(on<QLabel>(w, "竞赛项目_透明标签2")->text(), QStringLiteral("02.竞时赛"));
            QCOMPARE(on<QLabel>(w, "参赛编号_透明标签1")->text(), QStringLiteral("A001"));
            QCOMPARE(on<QLabel>(w, "性别_透明标签4")->text(), QStringLiteral("男"));
            QCOMPARE(on<QLabel>(w, "组别_透明标签5")->text(), QStringLiteral("小学"));
            QCOMPARE(on<QLabel>(w, "学校_透明标签1")->text(), QStringLiteral("实验小学"));
            // The first round with an empty score column is shown, so a new athlete starts at
            // round 1.
            QCOMPARE(on<QLabel>(w, "透明标签7")->text(), QStringLiteral("第1轮"));
            QCOMPARE(on<QTabWidget>(w, "高级选择夹1")->tabText(0), QStringLiteral("第1轮"));
            QCOMPARE(on<QLabel>(w, "标签1")->text(), QStringLiteral("00:00:00"));
            QCOMPARE(on<QLabel>(w, "标签2")->text(), QStringLiteral("00"));
            ui::CellGrid* g = w->roundGrid();
            // Four columns: entry number and name, then this round's two titles from the item
            // rules, 成绩1 and 时间1.
            QCOMPARE(g->gridColumns(), 4);
            QCOMPARE(g->gridRows(), 2);
            QCOMPARE((QStringList{g->cellText(0, 0), g->cellText(0, 1), g->cellText(0, 2), g->cellText(0, 3)}),
                     (QStringList{"参赛编号", "姓名", "成绩1", "时间1"}));
            QCOMPARE((QList<int>{g->columnWidth(0), g->columnWidth(1), g->columnWidth(2)}), (QList<int>{150, 120, 120}));
            QCOMPARE(g->cellText(1, 0), QStringLiteral("A001"));
            QCOMPARE(g->cellText(1, 1), QStringLiteral("张三"));
            // The timed column is the one whose title contains 时. Here it is 时间1 at index 3. It is
            // locked so only the stopwatch fills it, while the score cell next to it stays
            // editable.
            QCOMPARE(w->timedColumn(), 3);
            QVERIFY(g->isCellLocked(1, 3));
            QVERIFY(!g->isCellLocked(1, 2));
            QVERIFY(g->isCellLocked(1, 0));
            QCOMPARE(g->item(0, 2)->font().pixelSize(), 20);
        }));
        // Two titles with 时: both locked, the right-most is timed.
        chooseItem("14");
        selectAthlete("A001");
        // In item 14 both 计时甲 and 用时乙 contain 时. Both cells are locked, and the right-most one,
        // index 3, receives the stopwatch reading.
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            QCOMPARE(w->timedColumn(), 3);
            QVERIFY(w->roundGrid()->isCellLocked(1, 2));
            QVERIFY(w->roundGrid()->isCellLocked(1, 3));
        }));
    }

    void stopwatch()
    {
        chooseItem("02");
        selectAthlete("A001");
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            // Observed buttons: 超级按钮1 starts, 超级按钮2 stops and writes the reading, 超级按钮3 clears,
            // and 按钮1 submits. 标签1 shows hh:mm:ss and 标签2 shows hundredths.
            auto* submit = on<QPushButton>(w, "按钮1");
            auto* clock = on<QLabel>(w, "标签1");
            auto* centi = on<QLabel>(w, "标签2");
            // Stop on a new screen writes the idle reading.
            click(w, "超级按钮2");
            QCOMPARE(w->roundGrid()->cellText(1, 3), QStringLiteral("0.00"));
            click(w, "超级按钮3");
            QVERIFY(w->roundGrid()->cellText(1, 3).isEmpty());

            // The run starts 500 ms before the signed maximum, so the later 75230 ms advance
            // crosses the wrap. The elapsed time must still come out as 75230 ms.
            uptime_ = std::numeric_limits<qint32>::max() - 500;  // the counter wraps during the run
            click(w, "超级按钮1");
            // Submitting is disabled while the clock runs, so a half-timed round cannot be stored.
            QVERIFY(!submit->isEnabled());
            advance(95);
            w->onTimingClockTick();
            QCOMPARE(clock->text(), QStringLiteral("00:00:00"));
            // 95 ms is 0 whole seconds plus 9 hundredths. The leftover 5 ms is dropped, not
            // rounded up.
            QCOMPARE(centi->text(), QStringLiteral("09"));
            advance(75230 - 95);
            w->onTimingClockTick();
            // 75230 ms is 75 s, shown as 00:01:15, plus 23 hundredths. Stopping writes 75.23 into
            // the timed cell.
            QCOMPARE(clock->text(), QStringLiteral("00:01:15"));
            QCOMPARE(centi->text(), QStringLiteral("23"));
            click(w, "超级按钮2");
            QCOMPARE(w->roundGrid()->cellText(1, 3), QStringLiteral("75.23"));
            QVERIFY(submit->isEnabled());
            QCOMPARE(clock->text(), QStringLiteral("00:01:15"));
            // A second stop after the clock has stopped writes the same frozen reading again, not
            // a larger one.
            click(w, "超级按钮2");  // twice: the same reading
            QCOMPARE(w->roundGrid()->cellText(1, 3), QStringLiteral("75.23"));

            // Start while the timed cell holds a time is refused.
            click(w, "超级按钮1");
            QCOMPARE(script_->lastMessage(), QStringLiteral("当前竞赛已存在成绩数据,请先清空成绩!"));
            QVERIFY(submit->isEnabled());
            // Clearing must also empty the typed score cell, not only the timed cell and the
            // clock.
            typeScore(w, 2, QStringLiteral("12"));
            click(w, "超级按钮3");
            QCOMPARE(clock->text(), QStringLiteral("00:00:00"));
            QVERIFY(w->roundGrid()->cellText(1, 2).isEmpty());

            // Keys 1 and 2 on the start button; the reading is taken when 2 is pressed.
            auto* start = on<QPushButton>(w, "超级按钮1");
            uptime_ = 5000;
            QTest::keyClick(start, Qt::Key_1);
            QVERIFY(!submit->isEnabled());
            // 3723450 ms is 1 h 2 min 3 s plus 45 hundredths. Key 2 will write 3723.45 and show
            // 01:02:03.
            uptime_ = 5000 + 3723450;
            QTest::keyClick(start, Qt::Key_3);  // nothing
            QVERIFY(!submit->isEnabled());
            // Clearing while it runs leaves the clock running.
            click(w, "超级按钮3");
            QTest::keyClick(start, Qt::Key_2);
            QCOMPARE(w->roundGrid()->cellText(1, 3), QStringLiteral("3723.45"));
            QCOMPARE(clock->text(), QStringLiteral("01:02:03"));
            QVERIFY(submit->isEnabled());

            // A press on the clock gives the start button the keys back.
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            on<QPushButton>(w, "超级按钮3")->setFocus();
            QVERIFY(!start->hasFocus());
            QTest::mouseClick(clock, Qt::LeftButton);
            QVERIFY(start->hasFocus());
        }));
        // A new screen starts from zero.
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            QCOMPARE(on<QLabel>(w, "标签1")->text(), QStringLiteral("00:00:00"));
            uptime_ = 100;
            click(w, "超级按钮1");
            uptime_ = 1100;
            click(w, "超级按钮2");
            QCOMPARE(w->roundGrid()->cellText(1, 3), QStringLiteral("1.00"));
        }));
    }

    void twoRoundsWithNotes()
    {
        printer_->setPdfFolder(pdfs_.path());
        chooseItem("02");
        selectAthlete("A001");
        const int row = rowOf("A001");
        // Database time just before the submission, with the space turned into 'T' so Qt can parse
        // it as ISO. The stored scrq is checked against it below.
        const QDateTime before = QDateTime::fromString(scalar(QStringLiteral("select now()")).replace(' ', 'T'), Qt::ISODate);
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            // The surrounding spaces must be trimmed, because the stored cj1 is 12.
            typeScore(w, 2, QStringLiteral(" 12 "));
            uptime_ = 0;
            click(w, "超级按钮1");
            uptime_ = 75230;
            click(w, "超级按钮2");
            click(w, "按钮1");
            QVERIFY(!w->isVisible());
        }));
        QCOMPARE(script_->messages(), (QStringList{"上传成功"}));
        // record joins the columns with '/' and shows NULL as '-'. Round 1 fills only cj1 and cj2,
        // and scyh is the submitting account.
        QCOMPARE(record("s1", "02", "A001", "cj1, cj2, cj3, cj4, scyh, sfyx"), QStringLiteral("12/75.23/-/-/hu1/Y"));
        const QString firstStored = scalar(QStringLiteral("select scrq from zvk_cjb where sfzh='A001'"));
        // One second of slack allows for the server truncating to whole seconds.
        QVERIFY(QDateTime::fromString(QString(firstStored).replace(' ', 'T'), Qt::ISODate) >= before.addSecs(-1));
        QCOMPARE(grid()->scoreTexts(row), (QStringList{"12", "75.23", "", ""}));
        // Stored round cells in the page grid are locked. Column 8, the next round's first cell,
        // stays open.
        QVERIFY(grid()->isCellLocked(row, 6) && grid()->isCellLocked(row, 7));
        QVERIFY(!grid()->isCellLocked(row, 8));
        QCOMPARE(grid()->cellBackground(row, 7), kGrey);

        QCOMPARE(printer_->texts().size(), 1);
        QCOMPARE(printer_->fonts().first(), scoring::scoreNoteFont());
        // The note is split on CRLF. The asserted lines are fixed positions: 3 is the entry
        // number, 8 and 9 are this round's titles with values, and 13 is the print time.
        const QStringList note = printer_->texts().first().split(QStringLiteral("\r\n"));
        QCOMPARE(note.at(3), QStringLiteral("参赛编号：A001"));
        QCOMPARE(note.at(8), QStringLiteral("成绩1： 12"));
        QCOMPARE(note.at(9), QStringLiteral("时间1： 75.23"));
        const QDateTime printed = app::loginState().serverNow;
        // The print time uses the login state's server time, with unpadded month, day and time
        // fields.
        QCOMPARE(note.at(13), QStringLiteral("打印时间：%1/%2/%3 %4:%5:%6")
                                  .arg(printed.date().year()).arg(printed.date().month()).arg(printed.date().day())
                                  .arg(printed.time().hour()).arg(printed.time().minute()).arg(printed.time().second()));
        // The PDF read back line by line.
        QCOMPARE(printer_->pdfFiles().size(), 1);
        QStringList lines = testpdf::foldedLines(printer_->pdfFiles().first());
        // Both the PDF text and the printed text are folded the same way, so layout line breaks do
        // not cause a mismatch.
        QStringList expected = testpdf::foldLines(printer_->texts().first());
        QCOMPARE(lines, expected);

        // Round 2 by another account: scrq and scyh stay, the note has the new time.
        testdb::setLoggedIn(QStringLiteral("root1"), db::UserRole::Super, QString(), QString());
        // The server time is set back on purpose. The check after submission shows that it was
        // refreshed from the server before the note was printed.
        app::loginState().serverNow = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
        grid()->setCurrentGridCell(row, 1);
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            QCOMPARE(on<QLabel>(w, "透明标签7")->text(), QStringLiteral("第2轮"));
            QCOMPARE(w->roundGrid()->cellText(0, 2), QStringLiteral("成绩2"));
            QCOMPARE(w->roundGrid()->cellText(0, 3), QStringLiteral("时间2"));
            typeScore(w, 2, QStringLiteral("0"));
            click(w, "超级按钮1");
            // Advancing from the 1000 ms that init left gives 3723450 ms, read as 3723.45.
            advance(3723450);
            click(w, "超级按钮2");
            click(w, "按钮1");
        }));
        // Filling an existing record reports 成功, while the first upload of a new record reports
        // 上传成功.
        QCOMPARE(script_->lastMessage(), QStringLiteral("成功"));
        QCOMPARE(record("s1", "02", "A001", "cj1, cj2, cj3, cj4, scyh, sfyx"), QStringLiteral("12/75.23/0/3723.45/hu1/Y"));
        QCOMPARE(scalar(QStringLiteral("select scrq from zvk_cjb where sfzh='A001'")), firstStored);
        QVERIFY(app::loginState().serverNow.date().year() > 2001);
        QCOMPARE(grid()->scoreTexts(row), (QStringList{"12", "75.23", "0", "3723.45"}));
        QCOMPARE(printer_->pdfFiles().size(), 2);
        QCOMPARE(testpdf::foldedLines(printer_->pdfFiles().at(1)), testpdf::foldLines(printer_->texts().at(1)));
        QVERIFY(printer_->texts().at(1).contains(QStringLiteral("时间2： 3723.45")));

        // Every round done.
        QVERIFY(!withTimingWindow([](TimingWindow*) {}));
        QCOMPARE(script_->lastMessage(), scoring::kAllRoundsDone);
    }

    void singleScoreRound()
    {
        chooseItem("12");
        selectAthlete("A002");
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            click(w, "超级按钮1");
            // 9 ms is under one hundredth, so the reading is zero. Both the stored cj1 and the
            // note show it as 0.
            advance(9);
            click(w, "超级按钮2");
            click(w, "按钮1");
        }));
        QCOMPARE(record("s1", "12", "A002", "cj1, sfyx"), QStringLiteral("0/Y"));
        const QStringList lines = printer_->texts().first().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines.at(8), QStringLiteral("时间： 0"));
        QCOMPARE(lines.at(9), QString());
    }

    void refusals()
    {
        chooseItem("02");
        selectAthlete("A001");
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            typeScore(w, 2, QStringLiteral("12"));
            // Only the score cell is filled. The empty timed cell blocks the submission before any
            // other check.
            click(w, "按钮1");  // the timed cell is empty
            QCOMPARE(script_->lastMessage(), QStringLiteral("当前竞赛成绩有空值,不得上传!"));
            click(w, "超级按钮2");
            // A score with a non-numeric suffix is refused, and the screen stays open so it can be
            // corrected.
            typeScore(w, 2, QStringLiteral("3分"));
            click(w, "按钮1");
            QCOMPARE(script_->lastMessage(), scoring::kScoreNotNumber);
            QVERIFY(w->isVisible());
            // A unit that runs no host unit stores nothing.
            testdb::setLoggedIn(QStringLiteral("s9"), db::UserRole::Unit, QString(), QString());
            typeScore(w, 2, QStringLiteral("3"));
            click(w, "按钮1");
            QCOMPARE(script_->lastMessage(), scoring::kScoreEntryRefused);
            // A judge the entry is not in scope for.
            testdb::setLoggedIn(QStringLiteral("cp1"), db::UserRole::Judge, QString(), QString());
            // A judge without an assignment reaches the database and is refused there, shown as an
            // error rather than a notice.
            click(w, "按钮1");
            QCOMPARE(script_->lastMessage(), scoring::kSubmitFailed);
            QCOMPARE(script_->lastShown().kind, ui::MessageKind::Error);
            QVERIFY(w->isVisible());
        }));
        // None of the refused attempts left a row or printed a note.
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
        QVERIFY(printer_->texts().isEmpty());

        // A judge assigned to the venue stores it.
        assignJudge(QStringLiteral("cp1"), QStringLiteral("A"), kHost);
        page_->load();
        chooseItem("02");
        selectAthlete("A001");
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            typeScore(w, 2, QStringLiteral("3"));
            // Stopping a clock that never ran writes the idle reading 0.00, stored as 0 in cj2.
            click(w, "超级按钮2");
            click(w, "按钮1");
        }));
        QCOMPARE(record("s1", "02", "A001", "cj1, cj2, scyh, sfyx"), QStringLiteral("3/0/cp1/Y"));
    }

    void printerFailureKeepsTheScores()
    {
        // Printing fails after the database write, so the scores must remain stored and both
        // messages must be shown in order.
        printer_->setFailing(true);
        chooseItem("02");
        selectAthlete("A002");
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            typeScore(w, 2, QStringLiteral("5"));
            click(w, "超级按钮2");
            click(w, "按钮1");
            QVERIFY(!w->isVisible());
        }));
        QCOMPARE(script_->messages(), (QStringList{"上传成功", scoring::kPrintFailed}));
        QCOMPARE(record("s1", "02", "A002", "cj1, cj2, sfyx"), QStringLiteral("5/0/Y"));
    }

    void gridRebuiltUnderTheScreen()
    {
        chooseItem("02");
        selectAthlete("A001");  // row 1 in mode 1 (A001, A002)
        const int row = rowOf("A001");
        QCOMPARE(row, 1);
        QVERIFY(withTimingWindow([&](TimingWindow* w) {
            typeScore(w, 2, QStringLiteral("8"));
            click(w, "超级按钮2");
            // The grid is rebuilt in another order meanwhile: row 1 holds A002.
            exec(QStringLiteral("update zvk_xsbm set sfzh='A000' where sfzh='A002' and mxxm='02'"));
            auto* sorts = child<QComboBox>("排序_成绩录入_组合框1");
            sorts->setCurrentIndex(4);  // by entry number
            emit sorts->activated(4);
            QCOMPARE(grid()->entryNumber(1), QStringLiteral("A000"));
            click(w, "按钮1");
        }));
        // The screen keeps its own entry number, so the round is stored for A001 and not for
        // whatever row 1 now holds.
        QCOMPARE(record("s1", "02", "A001", "cj1, cj2, sfyx"), QStringLiteral("8/0/Y"));
        // The result is not written into the rebuilt grid at all: neither row 1, now A000, nor
        // A001's new row shows it.
        QCOMPARE(grid()->scoreTexts(1), (QStringList{"", "", "", ""}));
        QVERIFY(!grid()->isCellLocked(1, 6));
        QCOMPARE(grid()->scoreTexts(rowOf("A001")), (QStringList{"", "", "", ""}));
    }

    void twoJudgesOneRound()
    {
        // The race is repeated three times so that more than one interleaving of the two threads
        // is exercised.
        for (int attempt = 0; attempt < 3; ++attempt) {
            exec(QStringLiteral("delete from zvk_cjb"));
            db::ConnectionPtr c1 = app::openDatabaseConnection();
            // Each thread needs its own connection, so the two submissions run as separate
            // database sessions.
            db::ConnectionPtr c2 = app::openDatabaseConnection();
            scoring::SubmitOutcome o1, o2;
            std::thread t1([&] { o1 = scoring::submitTimedRound(c1.get(), roundOf("A001", 1, {"1", "11.1"})); });
            std::thread t2([&] { o2 = scoring::submitTimedRound(c2.get(), roundOf("A001", 1, {"2", "22.2"})); });
            t1.join();
            t2.join();
            const QList<scoring::SubmitResult> results = {o1.result, o2.result};
            // Exactly one submitter wins with Created, and the other is told AlreadyTaken instead
            // of overwriting.
            QVERIFY(results.contains(scoring::SubmitResult::Created));
            QVERIFY(results.contains(scoring::SubmitResult::AlreadyTaken));
            const QString stored = record("s1", "02", "A001", "cj1, cj2, sfyx");
            // The stored values must belong to whichever thread won. A single row in zvk_cjb rules
            // out a duplicate record.
            QCOMPARE(stored, o1.result == scoring::SubmitResult::Created ? QStringLiteral("1/11.1/Y")
                                                                         : QStringLiteral("2/22.2/Y"));
            QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 1);
        }
    }

    void uploadAndSubmissionOnOneEntry()
    {
        db::ConnectionPtr own = app::openDatabaseConnection();
        scoring::UploadJob job;
        job.categoryCode = QStringLiteral("A");
        job.itemCode = QStringLiteral("02");
        job.userName = QStringLiteral("hu1");
        job.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
        job.rows = {{QStringLiteral("s1"), QStringLiteral("A001"), {"1", "2", "3", "4"}}};
        // Uploaded first: the timed round finds its columns filled.
        QCOMPARE(scoring::uploadScores(own.get(), job).stored, 1);
        QCOMPARE(scoring::submitTimedRound(conn(), roundOf("A001", 1, {"9", "9"})).result,
                 scoring::SubmitResult::AlreadyTaken);
        QCOMPARE(record("s1", "02", "A001", "cj1, cj2, cj3, cj4"), QStringLiteral("1/2/3/4"));
        // Timed first: the upload is refused and counted.
        QCOMPARE(scoring::submitTimedRound(conn(), roundOf("A002", 1, {"5", "6"})).result, scoring::SubmitResult::Created);
        job.rows = {{QStringLiteral("s1"), QStringLiteral("A002"), {"1", "2", "3", "4"}}};
        const scoring::UploadOutcome outcome = scoring::uploadScores(own.get(), job);
        QCOMPARE(outcome.stored, 0);
        QCOMPARE(outcome.refused.size(), size_t(1));
        QCOMPARE(record("s1", "02", "A002", "cj1, cj2, cj3, sfyx"), QStringLiteral("5/6/-/Y"));
        // A record left 'N' takes the round: "成功".
        addRecord("s3", "A", "02", "A004", {QVariant()}, QStringLiteral("N"));
        scoring::TimedRound r = roundOf("A004", 1, {"7", "8"});
        r.account = QStringLiteral("s3");
        r.scope = scoring::entryScopeOf(db::UserRole::Super, QStringLiteral("root1"), QString());
        QCOMPARE(scoring::submitTimedRound(conn(), r).result, scoring::SubmitResult::Updated);
        QCOMPARE(record("s3", "02", "A004", "cj1, cj2, scyh, sfyx"), QStringLiteral("7/8/old/Y"));
        // Out of scope for the host unit: nothing stored.
        r.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
        r.firstScore = 3;
        QCOMPARE(scoring::submitTimedRound(conn(), r).result, scoring::SubmitResult::Failed);
        QCOMPARE(record("s3", "02", "A004", "cj3"), QStringLiteral("-"));
    }

    void lostConnectionStoresNothing()
    {
        db::ConnectionPtr own = app::openDatabaseConnection();
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // Server thread id of this connection, so the root connection can kill exactly this
        // session.
        const unsigned long id = own->threadId();
        const scoring::SubmitOutcome outcome = scoring::submitTimedRound(
            own.get(), roundOf("A001", 1, {"1", "2"}), [&] { root->exec(QStringLiteral("KILL %1").arg(id)); });
        // A killed session must give Failed with the error kept.
        QCOMPARE(outcome.result, scoring::SubmitResult::Failed);
        QVERIFY(outcome.error.isSet());
        // The failure text puts kSubmitFailed first, followed by a newline and then the error
        // details.
        QVERIFY(ui::writeFailureText(outcome.error, scoring::kSubmitFailed).startsWith(scoring::kSubmitFailed + '\n'));
        // Nothing was stored, so no part of the submission outlived the lost connection.
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
        // The connection serves again afterwards.
        QCOMPARE(scoring::submitTimedRound(own.get(), roundOf("A001", 1, {"1", "2"})).result,
                 scoring::SubmitResult::Created);
    }
};

// Creates the QApplication the widgets need, then runs every private slot above as a test.
QTEST_MAIN(TimingTest)
#include "timing_test.moc"
