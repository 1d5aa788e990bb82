// The printed result and team award lists read back from their PDF files,
// and the results exports read back by an independent .xls reader.
#include "app/Session.h"
#include "db/Codes.h"
#include "app/WorkerJob.h"
#include "exchange/Templates.h"
#include "exchange/IndependentReader.h"
#include "resultlists/ListLayouts.h"
#include "resultlists/ResultListsPanel.h"
#include "resultlists/ResultsPage.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/PrintCapture.h"
#include "ui/ReportList.h"

#include "results/ResultsTestData.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace resultsdata;
using resultlists::GridCopy;
using resultlists::ListHeading;
using resultlists::ResultsPage;

namespace {
// Every database helper in these tests goes through this connection, which initTestCase opens once
// and init resets the tables of before each test.
db::Connection* conn() { return app::loginConnection(); }

// A fixed print time, so that the footers can be compared as exact strings. The layout functions
// take it through heading(); the panel prints use the server's clock instead.
const QDateTime kPrinted(QDate(2024, 5, 6), QTime(9, 5, 7));

// An individual grid of n athletes with two score columns.
GridCopy individualGrid(int n)
{
    // Each row i holds entry number "N" plus i padded to three digits, and scores i*1.5 and i*2.5,
    // so i = 31 gives "31 N031 选手31 … 46.5 77.5 31". The last two columns, 奖级 and 用户名, are
    // expected to be left off the printed list.
    GridCopy g;
    g.titles = QStringList{"序号", "参赛编号", "姓名", "性别", "单位", "组别", "第一轮", "综合", "名次", "奖级", "用户名"};
    for (int i = 1; i <= n; ++i)
        g.rows << QStringList{QString::number(i), QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')),
                              QStringLiteral("选手%1").arg(i), QStringLiteral("男"), QStringLiteral("实验中学"),
                              QStringLiteral("初中"), QString::number(i * 1.5), QString::number(i * 2.5),
                              QString::number(i), QStringLiteral("一等奖"), QStringLiteral("u1")};
    return g;
}

// Team grid rows: sizes gives each team's member count; units u1, u2, ...
GridCopy teamGrid(const QList<int>& sizes, const QString& numberStem = QStringLiteral("3301022010050612"))
{
    // Athletes are numbered across all teams, not per team, so each entry number is unique. Sizes
    // {3, 5} give rows 1–3 for 学校1 with rank sum 10, and rows 4–8 for 学校2 with rank sum 11. The
    // 16-character stem plus two digits makes 18-character numbers, such as "330102201005061201".
    GridCopy g;
    g.titles = QStringList{"参赛编号", "姓名", "性别", "单位", "组别", "名次", "名次和", "团体名次", "团体奖级", "用户名", "组别码"};
    int athlete = 0;
    for (int t = 0; t < sizes.size(); ++t)
        for (int m = 0; m < sizes.at(t); ++m) {
            ++athlete;
            g.rows << QStringList{numberStem + QStringLiteral("%1").arg(athlete, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("队员%1").arg(athlete), QStringLiteral("女"),
                                  QStringLiteral("学校%1").arg(t + 1), QStringLiteral("高中"), QString::number(m + 1),
                                  QString::number(10 + t), QString::number(t + 1), QStringLiteral("一等奖"),
                                  QStringLiteral("u%1").arg(t + 1), QStringLiteral("4")};
        }
    return g;
}

// The fields are title, item, group, sex, mask flag and print time. Empty group and sex leave the
// item line padded with trailing spaces instead of a 组别 part.
ListHeading heading(const QString& group = {}, const QString& sex = {}, const QString& mask = {})
{
    return {QStringLiteral("2024年航空模型锦标赛"), QStringLiteral("101.橡筋动力飞机"), group, sex, mask, kPrinted};
}

// row.value(i) yields an empty string past the end, so a short row still gives count entries
// instead of failing.
QStringList fields(const QStringList& row, int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << row.value(i);
    return out;
}

// PrintCapture keeps every PDF it wrote; the newest one belongs to the print just made. An empty
// path means nothing was printed.
QString printedPdf(ui::PrintCapture& capture)
{
    return capture.pdfFiles().isEmpty() ? QString() : capture.pdfFiles().last();
}
}  // namespace

// QtTest runs every private slot as a test function. The temporary directory is shared by all
// tests, so exports reuse file names such as 成绩.xls and overwrite the earlier file.
class ResultListsTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    QTemporaryDir dir_;

private slots:
    // Runs once per test run: builds a fresh database and opens the login connection that conn()
    // returns.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    // Runs before every test, so each one starts with empty tables and a super-user login. Tests
    // that need data seed it themselves.
    void init()
    {
        testdb::resetTables(config_);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    // ------------------------------------------------------------ 竞赛成绩单

    void resultListPages_data()
    {
        // rows counts printed rows: each page adds four heading rows and one footer row to its
        // athletes.
        QTest::addColumn<int>("athletes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // With no athletes there is still one page of headings, but it holds no text.
        QTest::newRow("none") << 0 << 5 << 1;
        QTest::newRow("29") << 29 << 34 << 1;
        // 30 athletes plus five fill exactly the 35 rows of one page.
        QTest::newRow("30") << 30 << 35 << 1;
        // The 31st athlete starts page 2: 35 rows on page 1, then 4 headings + 1 athlete + 1
        // footer, giving 41.
        QTest::newRow("31") << 31 << 41 << 2;
        // 60 athletes fill two pages: 2 × (30 + 5) = 70.
        QTest::newRow("60") << 60 << 70 << 2;
    }
    void resultListPages()
    {
        QFETCH(int, athletes);
        QFETCH(int, rows);
        QFETCH(int, pages);
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource source;
        resultlists::layOutResultList(source, individualGrid(athletes), heading(QStringLiteral("初中"), QStringLiteral("男")));
        QCOMPARE(ui::printRowCount(source), rows);
        // Nine printed columns, matching the nine titles that the heading line of each page shows.
        QCOMPARE(ui::printColumnCount(source), 2 + 7);
        QCOMPARE(source.pageSettings().rowsPerPage(), 35);
        // Columns are numbered from 1 here, so column 7 is 第一轮.
        QCOMPARE(source.columnWidth(7), 375);
        // printTable has no parent widget here. The capture installed above turns the print into a
        // PDF in dir_ instead of sending it to a printer.
        ui::printTable(source, nullptr, QStringLiteral("竞赛成绩单"));
        const QString pdf = printedPdf(capture);
        QCOMPARE(testpdf::pageCount(pdf), pages);
        if (athletes == 0) {
            QVERIFY(testpdf::foldedLines(pdf).isEmpty());
            return;
        }
        // Each page repeats all four heading lines and the footer. foldedLines collapses the
        // footer's runs of spaces to single spaces.
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = testpdf::foldedLines(pdf, page);
            QCOMPARE(lines.value(0), QStringLiteral("2024年航空模型锦标赛"));
            QCOMPARE(lines.value(1), QStringLiteral("竞赛成绩单"));
            QCOMPARE(lines.value(2), QStringLiteral("项目：101.橡筋动力飞机 组别：初中男子组"));
            QCOMPARE(lines.value(3), QStringLiteral("序号 参赛编号 姓名 性别 单位 组别 第一轮 综合 名次"));
            // 30 athletes fit on a page, so page 2 starts at athlete 31 and its first line reads
            // "31 N031 选手31 男 实验中学 初中 46.5 77.5 31".
            const int first = 30 * (page - 1) + 1;
            QCOMPARE(lines.value(4), QStringLiteral("%1 N%2 选手%1 男 实验中学 初中 %3 %4 %1")
                                         .arg(first)
                                         .arg(first, 3, 10, QLatin1Char('0'))
                                         .arg(first * 1.5)
                                         .arg(first * 2.5));
            QCOMPARE(lines.last(), QStringLiteral("裁判长： 成统裁判： 打印日期：2024年5月6日 09:05:07"));
            // Four heading lines, that page's athletes and one footer. With 31 athletes, page 2
            // has 4 + 1 + 1 = 6 lines.
            QCOMPARE(lines.size(), 4 + qMin(30, athletes - first + 1) + 1);
        }
        // The award and the account are not printed.
        QVERIFY(!testpdf::layoutText(pdf).contains(QStringLiteral("一等奖")));
    }

    // With 31 athletes, rows 1–4 are page 1's headings, rows 5–34 its athletes and row 35 its
    // footer. Page 2 starts again at row 36, so its first athlete, N031, sits in row 40.
    void resultListLayoutDetails()
    {
        ui::PrintDataSource source;
        resultlists::layOutResultList(source, individualGrid(31), heading());
        // No group or sex was given, so the item cell keeps only its trailing padding.
        QCOMPARE(source.cellText(3, 1), QStringLiteral("项目：101.橡筋动力飞机    "));
        QCOMPARE(source.cellText(35, 1), resultlists::resultListFooter(kPrinted));
        QCOMPARE(source.cellText(36, 1), QStringLiteral("2024年航空模型锦标赛"));
        QCOMPARE(source.cellText(40, 2), QStringLiteral("N031"));
        QCOMPARE(source.cellFormat(5, 8).fontSize, 40);   // first row of a full page: 1..6 only
        QCOMPARE(source.cellFormat(6, 8).fontSize, 41);
        QCOMPARE(source.cellFormat(40, 7).fontSize, 41);
        // The name column of an athlete row is set bold.
        QVERIFY(source.cellFormat(5, 3).bold);
        // The result list rules all four sides of its title cell; the team award list leaves
        // titles unruled.
        QCOMPARE(source.cellLines(1, 1), ui::print_border::Left | ui::print_border::Top | ui::print_border::Right |
                                             ui::print_border::Bottom);
        // The padding inside the footer is part of the expected text. The team award footer spaces
        // its parts differently.
        QCOMPARE(resultlists::resultListFooter(kPrinted),
                 QStringLiteral("裁判长：                          成统裁判：                             打印日期：2024年5月6日 09:05:07"));
    }

    // ------------------------------------------------------------ 获奖成绩

    void teamAwardListMergesEachTeam()
    {
        // Eight athletes plus four headings and a footer give 13 rows. The team list fits 33 rows
        // per page, two fewer than the result list.
        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        ui::PrintDataSource source;
        resultlists::layOutTeamAwardList(source, teamGrid({3, 5}), heading(QStringLiteral("高中"), QStringLiteral("女"), QStringLiteral("Y")));
        QCOMPARE(ui::printRowCount(source), 13);
        QCOMPARE(source.pageSettings().rowsPerPage(), 33);
        QList<ui::PrintBlock> teamBlocks;
        // Columns 7 to 9 hold the per-team values (名次和, 团体名次, 团体奖级). Each of the two teams gets
        // one block in each of them, six in all.
        for (const ui::PrintBlock& b : source.mergedBlocks())
            if (b.column >= 7)
                teamBlocks << b;
        QCOMPARE(teamBlocks.size(), 6);
        // PrintBlock lists row, column, row span and column span: team 1 spans rows 5–7, and team
        // 2 spans rows 8–12.
        QVERIFY(teamBlocks.contains(ui::PrintBlock{5, 7, 3, 1}));
        QVERIFY(teamBlocks.contains(ui::PrintBlock{8, 9, 5, 1}));
        ui::printTable(source, nullptr, QStringLiteral("获奖成绩"));
        const QStringList lines = testpdf::foldedLines(printedPdf(capture));
        QCOMPARE(lines.value(1), QStringLiteral("获奖成绩"));
        // The heading for group 高中 with mask Y reads "高中组团体"; the sex passed in does not appear in
        // it.
        QCOMPARE(lines.value(2), QStringLiteral("项目：101.橡筋动力飞机 组别：高中组团体"));
        const QString all = lines.join(QLatin1Char('\n'));
        // With mask Y, the six characters after the first ten of the entry number print as
        // asterisks, and the full number must appear nowhere.
        QVERIFY(all.contains(QStringLiteral("3301022010******01")));
        QVERIFY(!all.contains(QStringLiteral("330102201005061201")));
        // One rank sum per team, in its merged cell.
        for (const QString& sum : {QStringLiteral("10"), QStringLiteral("11")}) {
            int shown = 0;
            for (const QString& line : lines)
                shown += line.split(QLatin1Char(' ')).count(sum);
            QCOMPARE(shown, 1);
        }
        QCOMPARE(lines.last(), resultlists::teamAwardListFooter(kPrinted).simplified());
        QCOMPARE(resultlists::teamAwardListFooter(kPrinted),
                 QStringLiteral("裁判长：                       成统裁判：                       打印日期：2024年5月6日 09:05:07"));
    }

    void teamBlocksStopAtAPageEnd()
    {
        // 26 one-member teams fill data rows 5–30. Only rows 31 and 32 remain before page 1's
        // footer in row 33, so the five-member team splits 2 + 3.
        ui::PrintDataSource source;
        // 26 single members, then a team of five over the page end.
        QList<int> sizes(26, 1);
        sizes << 5;
        resultlists::layOutTeamAwardList(source, teamGrid(sizes), heading());
        // Page 1 has 33 rows; page 2 has 4 headings, the 3 remaining members and a footer, giving
        // 41.
        QCOMPARE(ui::printRowCount(source), 33 + 3 + 5);
        // Each part of the split team gets its own block: rows 31–32 on page 1, and rows 38–40
        // after page 2's headings in rows 34–37.
        QVERIFY(source.mergedBlockAt(31, 8).has_value());
        QCOMPARE(*source.mergedBlockAt(31, 8), (ui::PrintBlock{31, 8, 2, 1}));
        QCOMPARE(*source.mergedBlockAt(38, 9), (ui::PrintBlock{38, 9, 3, 1}));
        // A one-member team gets no merged block.
        QVERIFY(!source.mergedBlockAt(5, 7).has_value());
        QCOMPARE(source.rowHeight(5), 90);
        QCOMPARE(source.rowHeight(6), 92);
        QCOMPARE(source.rowHeight(39), 90);  // a short last page
        QCOMPARE(source.cellText(3, 1), QStringLiteral("项目：101.橡筋动力飞机    "));
        QCOMPARE(source.cellLines(1, 1), 0);  // titles are not ruled
    }

    // ------------------------------------------------------------ the page

    void pagePrintsAndExports()
    {
        // The script answers dialogs in advance and records every message the page shows.
        ui::DialogScript script;
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        // Two score columns (k = 2): one raw score and one composite.
        Item item;
        item.scores = 1;
        item.titles = QStringLiteral("成绩|综合成绩");
        item.formula = QStringLiteral("cj1*2");
        item.team = QStringLiteral("Y");
        item.mixed = 2;
        item.mask = QStringLiteral("Y");
        addItem(conn(), item);
        // The apostrophes in O'Neil学校 and D'Arcy must reach the printed list and the exported
        // files unchanged.
        addForm(conn(), QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("O'Neil学校"), QString(), 2);
        addForm(conn(), QStringLiteral("u2"), QStringLiteral("A"), QStringLiteral("二中"), QString(), 2);
        const struct {
            const char* account;
            const char* number;
            double a;
            const char* coach;
        } rows[] = {{"u1", "330102201005061234", 9.5, "D'Arcy"},
                    {"u1", "330102201005065678", 8, ""},
                    {"u2", "b1", 7, "王老师"},
                    {"u2", "b2", 6, "王老师"},
                    {"u2", "b3", 1, "王老师"}};
        for (const auto& r : rows) {
            // Each name ends with the last character of the entry number, so "330102201005061234"
            // becomes 选手4 and "b1" becomes 选手1.
            Athlete a{QString::fromLatin1(r.account), QString::fromLatin1(r.number),
                      QStringLiteral("选手") + QString::fromLatin1(r.number).right(1), QStringLiteral("女"), 2,
                      QString::fromUtf8(r.coach)};
            addEntry(conn(), a, QStringLiteral("A"), QStringLiteral("101"));
            addScore(conn(), a, QStringLiteral("A"), QStringLiteral("101"), {r.a});
        }
        ResultsPage page;
        page.load();
        auto* panel = page.listsPanel();
        auto* categories = testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"));
        categories->selectRow(0);
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型项目_成绩统计_超级列表框1"))->selectRow(0);
        // Each of these buttons first asks for confirmation, so an answer is queued before each
        // click. They compute the composites, the individual ranks and the team values, in that
        // order.
        for (const char* b : {"统计综合成绩_超级按钮5", "成绩排名_超级按钮6", "统计团体_超级按钮15"}) {
            script.answerConfirm(true);
            testui::findNamed<QPushButton>(&page, QString::fromUtf8(b))->click();
        }
        testui::findNamed<QPushButton>(&page, QStringLiteral("超级按钮17"))->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("团体排名成功"));
        // A record that vanishes after the grid was filled.
        exec(conn(), QStringLiteral("DELETE FROM zvk_cjb WHERE sfzh='b3'"));

        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        // The panel prints whatever the page's grid and selection hold.
        panel->onPrintResultListClicked();
        QCOMPARE(capture.documentNames().last(), QStringLiteral("竞赛成绩单"));
        const QStringList lines = testpdf::foldedLines(printedPdf(capture));
        // Nothing narrows the selection by group or sex here, so the item line has no 组别 part.
        QCOMPARE(lines.value(2), QStringLiteral("项目：101.橡筋动力飞机"));
        // Entry numbers print in full on the result list; scores as stored.
        QVERIFY(lines.join('\n').contains(QStringLiteral("1 330102201005061234 选手4 女 O'Neil学校 初中 9.5 19 1")));
        // Page prints take the date from the server's clock, so only the start of the footer and
        // the year are compared.
        QVERIFY(lines.last().startsWith(QStringLiteral("裁判长： 成统裁判： 打印日期：") +
                                        QString::number(app::loginState().serverNow.date().year()) +
                                        QStringLiteral("年")));

        // Showing the team tab fills the team grid, which the team award print then uses. Item 101
        // has mask Y, so the number prints masked.
        testui::findNamed<QTabWidget>(&page, QStringLiteral("高级选择夹5"))->setCurrentIndex(1);
        panel->onPrintTeamAwardListClicked();
        QCOMPARE(capture.documentNames().last(), QStringLiteral("获奖成绩"));
        const QString teams = testpdf::foldedLines(printedPdf(capture)).join('\n');
        QVERIFY2(teams.contains(QStringLiteral("3301022010******34 选手4")), qPrintable(teams));

        // Individual export: the two score columns, then 名次 and 奖级.
        const QString plain = dir_.filePath(QStringLiteral("成绩.xls"));
        // The queued file name answers the save dialog. Export runs in a WorkerJob, and its
        // messages arrive through the event loop, so QTRY_* polls for them after wait().
        script.answerSaveFile(plain);
        app::WorkerJob* job = panel->onExportResultsClicked();
        QVERIFY(job);
        QVERIFY(job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        // Five rows are exported even though b3's record was deleted, because the export follows
        // the grid, which still lists b3.
        QTRY_COMPARE(testui::findNamed<QLabel>(&page, QStringLiteral("透明标签101"))->text(), QStringLiteral("导出成功，已导出5条!"));
        const auto rowsBack = independent::csvRows(plain);
        QVERIFY(rowsBack);
        // A title row plus the five athletes.
        QCOMPARE(rowsBack->size(), 6);
        QCOMPARE(rowsBack->at(0).mid(0, 11), (QStringList{"序号", "参赛编号", "姓名", "性别", "学校", "组别", "模型类别", "项目", "项目名称", "辅导员", "成绩1"}));
        // In the individual export the 辅导员 column is expected empty even for D'Arcy. The coach
        // appears only in the team export, checked below.
        QCOMPARE(fields(rowsBack->at(1), 0, 15), (QStringList{"1", "330102201005061234", "选手4", "女", "O'Neil学校",
                                                              "初中", "A", "101", "橡筋动力飞机", "", "9.5", "19", "1",
                                                              "一等奖", ""}));

        // Team export: coach and team values after 奖级; b3 is gone.
        const QString withTeams = dir_.filePath(QStringLiteral("团体成绩.xls"));
        script.answerSaveFile(withTeams);
        job = panel->onExportTeamResultsClicked();
        QVERIFY(job && job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        const auto teamRows = independent::csvRows(withTeams);
        QVERIFY(teamRows);
        QCOMPARE(fields(teamRows->at(1), 9, 12),
                 (QStringList{"D'Arcy", "9.5", "19", "1", "一等奖", "1", "35", "0", "3", "1", "一等奖", ""}));
        // vanished stays -1 unless b3's row is found, so the check that follows fails when the
        // export drops the row.
        int vanished = -1;
        for (int r = 1; r < teamRows->size(); ++r)
            if (teamRows->at(r).value(1) == QLatin1String("b3"))
                vanished = r;
        QVERIFY(vanished > 0);
        // Empty texts and zeros, not the row before's coach and values.
        QCOMPARE(fields(teamRows->at(vanished), 9, 1), QStringList{QString()});
        QCOMPARE(fields(teamRows->at(vanished), 14, 6), (QStringList{"0", "0", "0", "0", "0", ""}));
    }

    // Items 101 (masks entry numbers) and 102 (does not) with a complete team
    // of two in each, and 103 without teams; the page on category A.
    void twoItemsWithTeams()
    {
        // Seeds data only; it checks nothing on its own. plain copies masked, so 102 keeps the
        // team settings and changes only code, name and mask; none copies plain the same way.
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item masked;
        masked.team = QStringLiteral("Y");
        masked.mixed = 2;
        masked.mask = QStringLiteral("Y");
        addItem(conn(), masked);
        Item plain = masked;
        plain.code = QStringLiteral("102");
        plain.name = QStringLiteral("手掷飞机");
        plain.mask = QStringLiteral("N");
        addItem(conn(), plain);
        Item none = plain;
        none.code = QStringLiteral("103");
        none.name = QStringLiteral("弹射滑翔");
        addItem(conn(), none);
        addForm(conn(), QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("一中"), QString(), 2);
        const struct {
            const char* number;
            const char* item;
        } rows[] = {{"330102201005061234", "101"}, {"330102201005065678", "101"},
                    {"440102201106061111", "102"}, {"440102201106062222", "102"},
                    {"550102201207073333", "103"}};
        for (const auto& r : rows) {
            Athlete a{QStringLiteral("u1"), QString::fromLatin1(r.number),
                      QStringLiteral("选手") + QString::fromLatin1(r.number).right(1), QStringLiteral("女"), 2};
            // Item 103 gets a single entrant, so it cannot form a team of two.
            addEntrant(conn(), a, QStringLiteral("A"), QString::fromLatin1(r.item), {9});
        }
        // Writes ranks and team values directly instead of clicking the ranking buttons, giving
        // 101 and 102 one complete team each and leaving 103 without team values.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET pm=1, ttpm=1, ttmch=3, ttmc=1, ttjj='一等奖' WHERE mxxm<>'103'"));
    }

    // The team award list is of the item chosen, read when the team grid
    // holds another item's teams or was never shown, and masked as that item
    // asks.
    void teamAwardListPrintsTheChosenItem()
    {
        ui::DialogScript script;
        twoItemsWithTeams();
        QTemporaryDir dir;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir.path());
        // Prints the team award list and returns the text of the PDF just written.
        const auto printedTeams = [&](ResultsPage& page) {
            page.listsPanel()->onPrintTeamAwardListClicked();
            return testpdf::foldedLines(printedPdf(capture)).join('\n');
        };
        // Item rows follow the order in which items were added: 0 is 101, 1 is 102, 2 is 103.
        const auto chooseItem = [](ResultsPage& page, int row) {
            testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型项目_成绩统计_超级列表框1"))->selectRow(row);
        };

        {
            // Never shown: the teams are read for the print.
            ResultsPage page;
            page.load();
            testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"))->selectRow(0);
            chooseItem(page, 1);
            const QString text = printedTeams(page);
            QVERIFY2(text.contains(QStringLiteral("项目：102.手掷飞机")), qPrintable(text));
            // 102 has mask N, so its numbers print in full.
            QVERIFY2(text.contains(QStringLiteral("440102201106061111 选手1")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("440102201106062222 选手2")), qPrintable(text));
        }

        ResultsPage page;
        page.load();
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"))->selectRow(0);
        chooseItem(page, 0);
        auto* tabs = testui::findNamed<QTabWidget>(&page, QStringLiteral("高级选择夹5"));
        tabs->setCurrentIndex(1);  // the team grid now holds item 101
        // Showing the team tab also takes over the item's masking flag into the page context.
        QCOMPARE(page.context().maskEntryNumbers, QStringLiteral("Y"));
        chooseItem(page, 1);
        // Choosing another item switches back to the individual tab, leaving the team grid holding
        // 101's teams.
        QCOMPARE(tabs->currentIndex(), 0);
        QString text = printedTeams(page);
        QVERIFY2(text.contains(QStringLiteral("项目：102.手掷飞机")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("440102201106061111 选手1")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("330102201005")), qPrintable(text));

        // Back to 101: its teams again, with its numbers masked.
        chooseItem(page, 0);
        text = printedTeams(page);
        QVERIFY2(text.contains(QStringLiteral("项目：101.橡筋动力飞机")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("3301022010******34 选手4")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("3301022010******78 选手8")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("330102201005061234")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("4401022011")), qPrintable(text));
        // Three prints, all named 获奖成绩, and none of them raised a message.
        QCOMPARE(capture.documentNames(), QStringList(3, QStringLiteral("获奖成绩")));
        QCOMPARE(script.messages(), QStringList());
    }

    // An item without a complete team prints nothing and says so, whatever
    // the team grid last held.
    void teamAwardListWithoutTeamsSaysSo()
    {
        ui::DialogScript script;
        twoItemsWithTeams();
        // No PDF folder is set; the test only counts the prints made.
        ui::PrintCapture capture;
        ResultsPage page;
        page.load();
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"))->selectRow(0);
        auto* items = testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型项目_成绩统计_超级列表框1"));
        items->selectRow(0);
        testui::findNamed<QTabWidget>(&page, QStringLiteral("高级选择夹5"))->setCurrentIndex(1);
        // 103 has no complete team, even though the team grid last held 101's teams.
        items->selectRow(2);
        page.listsPanel()->onPrintTeamAwardListClicked();
        QCOMPARE(script.messages(), QStringList{resultlists::kNoTeamsToPrint});
        QCOMPARE(capture.printed().size(), 0);
    }

    // Composites and team totals are computed into 4-byte reals (40.42+39.01
    // is stored as 79.42999267578125): grid, paper and files show them as
    // the server does, and raw scores as they were typed.
    void scoresReadAsTheServerShowsThem()
    {
        ui::DialogScript script;
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item item;
        item.team = QStringLiteral("Y");
        item.mixed = 2;
        addItem(conn(), item);
        addForm(conn(), QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("一中"), QString(), 2);
        Athlete first{QStringLiteral("u1"), QStringLiteral("a1"), QStringLiteral("张一"), QStringLiteral("男"), 2, QString()};
        Athlete second{QStringLiteral("u1"), QStringLiteral("a2"), QStringLiteral("张二"), QStringLiteral("男"), 2, QString()};
        // No formula is set; the composites checked below equal the sum of the two raw scores:
        // 79.43 and 113.33.
        addEntry(conn(), first, QStringLiteral("A"), QStringLiteral("101"));
        addEntry(conn(), second, QStringLiteral("A"), QStringLiteral("101"));
        addScore(conn(), first, QStringLiteral("A"), QStringLiteral("101"), {40.42, 39.01});
        addScore(conn(), second, QStringLiteral("A"), QStringLiteral("101"), {100, 13.33});
        ResultsPage page;
        page.load();
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"))->selectRow(0);
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型项目_成绩统计_超级列表框1"))->selectRow(0);
        for (const char* b : {"统计综合成绩_超级按钮5", "成绩排名_超级按钮6", "统计团体_超级按钮15"}) {
            script.answerConfirm(true);
            testui::findNamed<QPushButton>(&page, QString::fromUtf8(b))->click();
        }
        // What the database holds is not what anyone typed.
        QCOMPARE(scalar(conn(), QStringLiteral("SELECT cj11+0e0 FROM zvk_cjb WHERE sfzh='a1'")).toDouble(),
                 79.42999267578125);
        // The team total is 79.43 + 113.33 = 192.76, stored as a 4-byte real like the composites.
        QCOMPARE(scalar(conn(), QStringLiteral("SELECT DISTINCT ttcj1+0e0 FROM zvk_cjb")).toDouble(), 192.75999450683594);

        auto* grid = testui::findNamed<ui::CellGrid>(&page, QStringLiteral("成绩统计__高级表格1"));
        // The higher total ranks first, so a1 sits in the grid's second row and a2's 113.33 in its
        // first.
        QCOMPARE(grid->cellText(2, 1), QStringLiteral("a1"));
        QCOMPARE((QStringList{grid->cellText(2, 6), grid->cellText(2, 7), grid->cellText(2, 8)}),
                 (QStringList{"40.42", "39.01", "79.43"}));
        QCOMPARE(grid->cellText(1, 8), QStringLiteral("113.33"));

        ui::PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        page.listsPanel()->onPrintResultListClicked();
        const QString printed = testpdf::foldedLines(printedPdf(capture)).join('\n');
        // The line ends with rank 2, and the composite reads 79.43 rather than the stored digits.
        QVERIFY2(printed.contains(QStringLiteral("a1 张一 男 一中 初中 40.42 39.01 79.43 2")), qPrintable(printed));

        const QString individual = dir_.filePath(QStringLiteral("成绩.xls"));
        script.answerSaveFile(individual);
        app::WorkerJob* job = page.listsPanel()->onExportResultsClicked();
        QVERIFY(job && job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        const auto rows = independent::csvRows(individual);
        QVERIFY(rows);
        // The export's row 2 is a1 as well, since rows follow the grid's rank order.
        QCOMPARE(fields(rows->at(2), 1, 1), QStringList{"a1"});
        QCOMPARE(fields(rows->at(2), 10, 3), (QStringList{"40.42", "39.01", "79.43"}));

        const QString teams = dir_.filePath(QStringLiteral("团体成绩.xls"));
        script.answerSaveFile(teams);
        job = page.listsPanel()->onExportTeamResultsClicked();
        QVERIFY(job && job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        const auto teamRows = independent::csvRows(teams);
        QVERIFY(teamRows);
        // After 奖级: coach, team position, then the two team totals.
        QCOMPARE(fields(teamRows->at(1), 16, 2), (QStringList{"192.76", "0"}));
    }

    // Eleven score columns: the team values reach 成绩19, which the file's
    // title row gains for this export.
    void teamExportPastTheTemplate()
    {
        ui::DialogScript script;
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item item;
        // Ten raw scores plus the composite make eleven score columns.
        item.scores = 10;
        item.titles = QStringLiteral("1,2,3,4,5,6,7,8,9,10|总分");
        item.formula = QStringLiteral("cj1+cj10");
        addItem(conn(), item);
        addForm(conn(), QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("一中"), QString(), 2);
        Athlete a{QStringLiteral("u1"), QStringLiteral("x1"), QStringLiteral("某甲"), QStringLiteral("男"), 2, QStringLiteral("李老师")};
        addEntry(conn(), a, QStringLiteral("A"), QStringLiteral("101"));
        // The composite 11 is passed in directly, the same value that cj1+cj10 gives.
        addScore(conn(), a, QStringLiteral("A"), QStringLiteral("101"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11});
        // Individual and team values are written directly, so no ranking buttons need clicking.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET pm=1, jjm='一等奖', ttpm=1, ttcj1=11, ttcj2=0, ttmch=1, ttmc=1, ttjj='二等奖'"));
        ResultsPage page;
        page.load();
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"))->selectRow(0);
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型项目_成绩统计_超级列表框1"))->selectRow(0);
        const QString path = dir_.filePath(QStringLiteral("宽.xls"));
        script.answerSaveFile(path);
        app::WorkerJob* job = page.listsPanel()->onExportTeamResultsClicked();
        QVERIFY(job && job->wait(60000));
        QTRY_COMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        const auto rows = independent::csvRows(path);
        QVERIFY(rows);
        // The title row widens to 29 columns so the team values have titles, even though the
        // template stops at 成绩18.
        QCOMPARE(rows->at(0).size(), 29);
        QCOMPARE(rows->at(0).last(), QStringLiteral("成绩19"));
        QCOMPARE(rows->at(1).value(9), QStringLiteral("李老师"));
        // Ten raw scores, composite 11, then rank 1 and the individual award. The row's last cell
        // holds the team award, 二等奖.
        QCOMPARE(rows->at(1).mid(10, 13), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "1", "一等奖"}));
        QCOMPARE(rows->at(1).last(), QStringLiteral("二等奖"));
        // The template itself still ends at 成绩18.
        QCOMPARE(exchange::templateTitles(exchange::TemplateId::ResultsExport).last(), QStringLiteral("成绩18"));
    }

    void cancelledSaveStartsNothing()
    {
        ui::DialogScript script;
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        addItem(conn(), Item());
        ResultsPage page;
        page.load();
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型类别_成绩统计_超级列表框1"))->selectRow(0);
        testui::findNamed<ui::ReportList>(&page, QStringLiteral("模型项目_成绩统计_超级列表框1"))->selectRow(0);
        // An empty answer means the save dialog was cancelled: no job is returned and none runs.
        script.answerSaveFile(QString());
        QCOMPARE(page.listsPanel()->onExportResultsClicked(), nullptr);
        QCOMPARE(app::runningWorkerJobCount(), 0);
        // An unwritable path: the template write fails, with the reason.
        script.answerSaveFile(QStringLiteral("/nonexistent-dir/x.xls"));
        app::WorkerJob* job = page.listsPanel()->onExportResultsClicked();
        QVERIFY(job && job->wait(60000));
        QTRY_VERIFY(script.lastMessage().startsWith(QStringLiteral("导出数据失败！\n")));
    }
};

// Creates the application object that the widgets need, then runs every private slot with init
// before each.
QTEST_MAIN(ResultListsTest)
#include "result_lists_test.moc"
