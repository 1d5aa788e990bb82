// Raw scores to and from .xls: the export read back by an independent
// reader, the import's rules for numbers, texts, foreign records and locked
// rows, damaged files, and the road export → fill in → import → upload.
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "exchange/BiffWriter.h"
#include "exchange/IndependentReader.h"
#include "exchange/SheetExport.h"
#include "exchange/XlsReader.h"
#include "scoring/RawScoreImport.h"
#include "scoring/ScoreEntryGrid.h"
#include "scoring/ScoreEntryPage.h"
#include "scoring/ScoreUpload.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"
#include "ScoringFixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace scoringtest;
using scoring::ScoreEntryGrid;
using scoring::ScoreEntryPage;

// One sheet cell as a user's spreadsheet holds it.
struct SheetCell {
    bool number = false;
    QString text;
    double value = 0;
};
// Registering SheetCell as a metatype lets QTest::addColumn hold QList<QList<SheetCell>> in
// importRecords_data.
Q_DECLARE_METATYPE(SheetCell)

namespace {
// The unit name used both for each form in addCompetition and for the login set in init.
const QString kHost = QStringLiteral("一中");
// The export's title row: nine fixed columns, then 成绩1 to 成绩10 from index 9 on. exportReadBack
// compares the exported first row against it, and writeSheet uses it as the header of every
// workbook the import tests build.
const QStringList kTitles = {"序号", "参赛编号", "姓名", "性别", "学校", "组别", "模型类别", "项目", "项目名称",
                             "成绩1", "成绩2", "成绩3", "成绩4", "成绩5", "成绩6", "成绩7", "成绩8", "成绩9", "成绩10"};

// Item A/01 takes three scores and A/02 ten. Five entries belong to A/01, spread over forms s1 and
// s2, and one of them has the all-digit number 1001. A001 is also entered in A/02. The zvk_dddw
// row names user hu1, the login that init sets.
void addCompetition()
{
    addCategory(QStringLiteral("A"), QStringLiteral("航空模型"));
    addItem("A", "01", QStringLiteral("橡筋动力"), 3, 1, 1, QStringLiteral("成绩1,成绩2,成绩3|综合成绩"));
    addItem("A", "02", QStringLiteral("十个成绩"), 10, 1, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    exec(QStringLiteral("insert into zvk_dddw (dwmc, user2) values ('一中', '一中|hu1')"));
    addForm("s1", "A", QStringLiteral("实验小学"), kHost, 1);
    addForm("s2", "A", QStringLiteral("第二中学"), kHost, 2);
    addEntry("s1", "A", "01", "A001", QStringLiteral("张三"), QStringLiteral("男"), 1);
    addEntry("s1", "A", "01", "A002", QStringLiteral("李四"), QStringLiteral("女"), 1);
    addEntry("s2", "A", "01", "A003", QStringLiteral("王五"), QStringLiteral("男"), 2);
    addEntry("s2", "A", "01", "1001", QStringLiteral("赵六"), QStringLiteral("女"), 2);
    addEntry("s2", "A", "01", "A005", QStringLiteral("孙七"), QStringLiteral("男"), 2);
    addEntry("s1", "A", "02", "A001", QStringLiteral("张三"), QStringLiteral("男"), 1);
}

// Shorthands for a text cell and a number cell. An empty text() makes writeSheet leave the cell
// out.
SheetCell text(const QString& t) { return {false, t, 0}; }
SheetCell number(double v) { return {true, {}, v}; }

// A workbook whose first sheet holds titles and rows (an empty text: no cell).
void writeSheet(const QString& path, const QStringList& titles, const QList<QList<SheetCell>>& rows)
{
    // Titles go to sheet row 0, so record r lands on sheet row r + 1. An empty text is skipped
    // rather than written, so the import sees an absent cell, while a number 0 is still written.
    exchange::Workbook book;
    exchange::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles.at(c));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const SheetCell& cell = rows.at(r).at(c);
            if (cell.number)
                sheet.setNumber(r + 1, c, cell.value);
            else if (!cell.text.isEmpty())
                sheet.setText(r + 1, c, cell.text);
        }
    book.sheets.push_back(sheet);
    // The QFile is closed, and so flushed, when it goes out of scope, before any import opens the
    // path. A failed open returns early through QVERIFY.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(exchange::buildXlsFile(book));
}

// A record of the export's columns for item A/01 with the given scores.
QList<SheetCell> scoreRow(const QString& entry, const QList<SheetCell>& scores, const QString& category = "A",
                          const QString& item = "01")
{
    // Columns 0 to 8 in kTitles order. The name, sex, school and group are filler that matches no
    // entry, yet imports still apply the scores. The tests therefore show the import matching on
    // entry number, category and item.
    QList<SheetCell> row = {number(1), text(entry), text("某"), text("男"), text("某校"), text("小学"),
                            text(category), text(item), text("橡筋动力")};
    row += scores;
    return row;
}
}  // namespace

class ScoreExchangeTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // Built fresh in init for each test and destroyed in cleanup once worker jobs are done.
    std::unique_ptr<ScoreEntryPage> page_;
    std::unique_ptr<ui::DialogScript> script_;
    QTemporaryDir dir_;

    template <typename T>
    T* child(const char* name)
    {
        // Widgets are found by their object names, which are the page's own Chinese names.
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    ScoreEntryGrid* grid() { return child<ScoreEntryGrid>("成绩录入__高级表格2"); }
    // Selects the first row whose column 0 equals the code. If no row matches, QFAIL ends the
    // calling test.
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
    void chooseItem(const QString& item)
    {
        // The category must be chosen before the item, because the item list is looked up only
        // afterwards.
        choose("模型类别_成绩录入_超级列表框2", QStringLiteral("A"));
        choose("模型项目_成绩录入_超级列表框2", item);
    }
    // Grid row 0 is skipped. An unknown entry gives 0. In exportReadBack the grid row also equals
    // the exported sheet row and its 序号.
    int rowOf(const QString& entry)
    {
        for (int r = 1; r < grid()->gridRows(); ++r)
            if (grid()->entryNumber(r) == entry)
                return r;
        return 0;
    }
    QString path(const QString& name) { return dir_.filePath(name); }

    // Presses 导出成绩 with the path and waits for the closing message.
    void exportTo(const QString& file)
    {
        // The save answer must be queued before the click. The export reports through a worker
        // job, so the wait is for a new message, then for all jobs to finish, then for queued
        // events so that the status label is updated.
        script_->answerSaveFile(file);
        const int before = script_->messages().size();
        child<QPushButton>("按钮5")->click();
        QTRY_VERIFY_WITH_TIMEOUT(script_->messages().size() > before, 20000);
        QVERIFY(app::waitForAllWorkerJobs(20000));
        QCoreApplication::processEvents();
    }
    // Unlike export, the import is checked right after the click, so the tests rely on it
    // finishing, messages included, before click returns.
    void importFrom(const QString& file)
    {
        script_->answerOpenFile(file);
        child<QPushButton>("按钮35")->click();
    }

private slots:
    // One database serves the whole run; init only empties and refills its tables.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    // The dialog script exists and the unit login is set before the page is built and loaded.
    // Every dialog the page raises while loading therefore goes through the script.
    void init()
    {
        testdb::resetTables(config_);
        addCompetition();
        script_ = std::make_unique<ui::DialogScript>();
        testdb::setLoggedIn(QStringLiteral("hu1"), db::UserRole::Unit, QString(), kHost);
        page_ = std::make_unique<ScoreEntryPage>();
        page_->load();
    }

    void cleanup()
    {
        // Jobs are drained before the page is destroyed, so none of them runs against a deleted
        // page. The test then fails if the script met a dialog it held no answer for.
        app::waitForAllWorkerJobs();
        QCoreApplication::processEvents();
        page_.reset();
        QVERIFY2(script_->unexpected().isEmpty(), qPrintable(script_->unexpected().join('|')));
        script_.reset();
    }

    void exportReadBack()
    {
        // A003's stored record holds 75.23, 0 and no third score. The export shows these as
        // "75.23", "0" and "".
        addRecord("s2", "A", "01", "A003", {75.23, 0, QVariant()});
        chooseItem("01");
        // A score typed in the grid but never uploaded still appears in the export, so the export
        // reads the grid rather than only zvk_cjb.
        grid()->setCellText(rowOf("A001"), 6, QStringLiteral("12.5"));  // typed, not uploaded
        const QString file = path(QStringLiteral("scores.xls"));
        exportTo(file);
        QCOMPARE(script_->lastShown().text, QStringLiteral("恭喜您，导出成功！"));
        QCOMPARE(script_->lastShown().kind, ui::MessageKind::Information);
        QCOMPARE(child<QLabel>("透明标签112")->text(), QStringLiteral("导出成功，已导出5条!"));

        const auto rows = independent::csvRows(file);
        QVERIFY(rows.has_value());
        // The title row plus the five A/01 entries.
        QCOMPARE(rows->size(), 6);
        QCOMPARE(rows->at(0), kTitles);
        QStringList expectedA001 = {"1", "A001", "张三", "男", "实验小学", "小学", "A", "01", "橡筋动力", "12.5"};
        QCOMPARE(rows->at(1).mid(0, 10), expectedA001);
        // Scores 2 to 10 of a row with one typed score stay empty.
        for (int c = 10; c < rows->at(1).size(); ++c)
            QVERIFY(rows->at(1).at(c).isEmpty());
        // The grid row doubles as the sheet row and as 序号, which shows the export keeps the grid's
        // order.
        const int a003 = rowOf("A003");
        QCOMPARE(rows->at(a003).mid(0, 12),
                 (QStringList{QString::number(a003), "A003", "王五", "男", "第二中学", "初中", "A", "01", "橡筋动力", "75.23",
                              "0", ""}));
        // Scores are written as texts, 序号 as a number.
        const auto book = independent::read(file);
        QVERIFY(book.has_value());
        // Column 9 is 成绩1, written as a string even though it holds a number. 序号 in column 0 is a
        // real number.
        QVERIFY(book->sheets.first().cell(a003, 9)->isString());
        QVERIFY(book->sheets.first().cell(1, 0)->isNumber());
        // Row 4 holds entry 1001. It stays a string cell, so a spreadsheet does not turn it into a
        // number.
        QVERIFY(book->sheets.first().cell(4, 1)->isString());  // 1001 stays text
    }

    void exportWithoutRows()
    {
        // With no item chosen the grid is empty, yet the export still succeeds and writes only the
        // title row.
        const QString file = path(QStringLiteral("empty.xls"));
        exportTo(file);
        QCOMPARE(child<QLabel>("透明标签112")->text(), QStringLiteral("导出成功，已导出0条!"));
        QCOMPARE(script_->lastMessage(), QStringLiteral("恭喜您，导出成功！"));
        const auto rows = independent::csvRows(file);
        QVERIFY(rows.has_value());
        QCOMPARE(rows->size(), 1);
        // A cancelled dialog does nothing.
        script_->clear();
        // An empty answer stands for a cancelled save dialog. No worker job starts and no message
        // is shown.
        script_->answerSaveFile(QString());
        child<QPushButton>("按钮5")->click();
        QCOMPARE(app::runningWorkerJobCount(), 0);
        QVERIFY(script_->messages().isEmpty());
    }

    void exportIntoAFolderThatCannotBeWritten()
    {
        chooseItem("01");
        // The parent folders do not exist, so writing fails and an error-kind message starting
        // with 导出数据失败！ follows.
        exportTo(path(QStringLiteral("missing/folder/scores.xls")));
        QVERIFY(script_->lastMessage().startsWith(QStringLiteral("导出数据失败！\n")));
        QCOMPARE(script_->lastShown().kind, ui::MessageKind::Error);
    }

    void exportFillInImportUpload()
    {
        // A002 already has a stored record, which counts as locked. The import must not overwrite
        // its scores.
        addRecord("s1", "A", "01", "A002", {1, 2, 3});  // locked
        chooseItem("01");
        const QString exported = path(QStringLiteral("round.xls"));
        exportTo(exported);

        // The user fills in the scores in the spreadsheet program.
        auto file = exchange::XlsFile::open(exported, nullptr);
        QVERIFY(file);
        auto sheet = file->readSheet(QStringLiteral("Sheet1"), nullptr);
        QVERIFY(sheet.has_value());
        QList<QList<SheetCell>> rows;
        // Row 0 holds the titles, so reading starts at row 1. Number cells stay numbers and every
        // other cell kind becomes text.
        for (size_t r = 1; r < sheet->rows.size(); ++r) {
            QList<SheetCell> row;
            for (const exchange::CellValue& v : sheet->rows[r])
                row << (v.kind == exchange::CellValue::Kind::Number ? number(v.number) : text(v.text));
            // Empty score cells can be missing from a read row. Padding to 12 columns (9 fixed
            // plus 3 scores) makes indices 9 to 11 safe to assign.
            while (row.size() < 12)
                row << text({});
            const QString entry = row.at(1).text;
            if (entry == QLatin1String("A001"))
                row[9] = number(8), row[10] = number(9.5), row[11] = text(QStringLiteral("10"));
            else if (entry == QLatin1String("A002"))
                row[9] = number(7), row[10] = number(7), row[11] = number(7);
            else if (entry == QLatin1String("1001"))
                row[9] = text(QStringLiteral("0")), row[10] = number(0), row[11] = number(75.23);
            else if (entry == QLatin1String("A003"))
                row[9] = number(1);  // incomplete
            rows << row;
        }
        const QString filled = path(QStringLiteral("filled.xls"));
        writeSheet(filled, kTitles, rows);

        importFrom(filled);
        // A002 keeps its stored 1, 2 and 3 in place of the file's 7s. zvk_cjb still has one row,
        // so the import changes only the grid.
        QCOMPARE(script_->lastMessage(), scoring::kImportDone);
        QCOMPARE(grid()->scoreTexts(rowOf("A001")), (QStringList{"8", "9.5", "10"}));
        QCOMPARE(grid()->scoreTexts(rowOf("A002")), (QStringList{"1", "2", "3"}));  // locked: the stored scores stay
        QCOMPARE(grid()->scoreTexts(rowOf("1001")), (QStringList{"0", "0", "75.23"}));
        QCOMPARE(grid()->scoreTexts(rowOf("A003")), (QStringList{"1", "", ""}));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 1);

        QSignalSpy done(page_.get(), &ScoreEntryPage::uploadFinished);
        script_->answerConfirm(true);
        child<QPushButton>("按钮4")->click();
        QVERIFY(done.wait(20000));
        // Two records are uploaded, A001 and 1001. The table grows from 1 to 3 rows, so A003 with
        // its single score is not uploaded, and A002's record stays as it was.
        QCOMPARE(script_->lastMessage(), scoring::uploadDoneText(2));
        QCOMPARE(record("s1", "01", "A001"), QStringLiteral("8/9.5/10/hu1/Y"));
        QCOMPARE(record("s2", "01", "1001"), QStringLiteral("0/0/75.23/hu1/Y"));
        QCOMPARE(record("s1", "01", "A002"), QStringLiteral("1/2/3/old/Y"));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 3);
    }

    void importRecords_data()
    {
        // Each case gives the sheet records, the messages expected in order, and the grid score
        // texts for A001, A002 and A005 afterwards.
        QTest::addColumn<QList<QList<SheetCell>>>("rows");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("a001");
        QTest::addColumn<QStringList>("a002");
        QTest::addColumn<QStringList>("a005");
        const QStringList none = {"", "", ""};
        // A number 0 stays "0". The text " 3 " is trimmed. 75.2300033569336 is shown at float
        // precision as 75.23. An absent cell leaves the score empty.
        QTest::newRow("zeros and numeric texts")
            << QList<QList<SheetCell>>{scoreRow("A001", {number(0), text("75.23"), text({})}),
                                       scoreRow("A002", {text(" 3 "), number(12.5), number(75.2300033569336)})}
            << QStringList{scoring::kImportDone} << QStringList{"0", "75.23", ""} << QStringList{"3", "12.5", "75.23"}
            << none;
        // Record 3 is on sheet row 4, counting the title row as row 1, and its 成绩2 is text.
        // Records 1 and 2 stay applied. Nothing from record 3 on is applied, so the second A001
        // record never replaces "1".
        QTest::newRow("a bad text on record 3")
            << QList<QList<SheetCell>>{scoreRow("A001", {number(1), number(1), number(1)}),
                                       scoreRow("A002", {number(2), number(2), number(2)}),
                                       scoreRow("A005", {number(5), text("缺考"), number(5)}),
                                       scoreRow("A001", {number(9), number(9), number(9)})}
            << QStringList{scoring::importNotNumberText(4, 2), scoring::kImportFailed} << QStringList{"1", "1", "1"}
            << QStringList{"2", "2", "2"} << none;
        // A record of category B stops the import with the mismatch message, which carries no row
        // number. The four records before it are kept and the later A002 record is not applied.
        QTest::newRow("a foreign category on record 5")
            << QList<QList<SheetCell>>{scoreRow("A001", {number(1), number(1), number(1)}),
                                       scoreRow("A002", {number(2), number(2), number(2)}),
                                       scoreRow("A003", {number(3), number(3), number(3)}),
                                       scoreRow("A005", {number(4), number(4), number(4)}),
                                       scoreRow("A001", {number(9), number(9), number(9)}, "B"),
                                       scoreRow("A002", {number(9), number(9), number(9)})}
            << QStringList{scoring::kImportMismatch, scoring::kImportFailed} << QStringList{"1", "1", "1"}
            << QStringList{"2", "2", "2"} << QStringList{"4", "4", "4"};
        // A record for item 02 while item 01 is chosen fails at once, so no score is applied.
        QTest::newRow("a foreign item first")
            << QList<QList<SheetCell>>{scoreRow("A001", {number(1), number(1), number(1)}, "A", "02")}
            << QStringList{scoring::kImportMismatch, scoring::kImportFailed} << none << none << none;
        // A001 first gets 1/1/1, then 2/empty/2, and an empty text clears score 2. X999 matches no
        // entry and is passed over without a message.
        QTest::newRow("the later of two records wins; unknown entries pass")
            << QList<QList<SheetCell>>{scoreRow("A001", {number(1), number(1), number(1)}),
                                       scoreRow("X999", {number(7), number(7), number(7)}),
                                       scoreRow("A001", {number(2), text({}), number(2)})}
            << QStringList{scoring::kImportDone} << QStringList{"2", "", "2"} << none << none;
        QTest::newRow("an entry number typed as digits")
            << QList<QList<SheetCell>>{[] {
                   QList<SheetCell> r = scoreRow("", {number(6), number(6), number(6)});
                   r[1] = number(1001);
                   return r;
               }()}
            << QStringList{scoring::kImportDone} << none << none << none;
    }
    void importRecords()
    {
        QFETCH(QList<QList<SheetCell>>, rows);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, a001);
        QFETCH(QStringList, a002);
        QFETCH(QStringList, a005);
        chooseItem("01");
        const QString file = path(QStringLiteral("import.xls"));
        writeSheet(file, kTitles, rows);
        importFrom(file);
        QCOMPARE(script_->messages(), messages);
        // Even a failed import shows only information-kind messages.
        for (const ui::ShownMessage& m : script_->shown())
            QCOMPARE(m.kind, ui::MessageKind::Information);
        QCOMPARE(grid()->scoreTexts(rowOf("A001")), a001);
        QCOMPARE(grid()->scoreTexts(rowOf("A002")), a002);
        QCOMPARE(grid()->scoreTexts(rowOf("A005")), a005);
        if (QTest::currentDataTag() == QLatin1String("an entry number typed as digits"))
            QCOMPARE(grid()->scoreTexts(rowOf("1001")), (QStringList{"6", "6", "6"}));
        // An import never writes zvk_cjb, whether it succeeds or fails.
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
    }

    void tenScores()
    {
        // Item A/02 takes ten scores, so the grid reads every column from 成绩1 to 成绩10 (indices 9
        // to 18).
        chooseItem("02");
        QList<SheetCell> scores;
        for (int k = 1; k <= 10; ++k)
            scores << number(k);
        writeSheet(path(QStringLiteral("ten.xls")), kTitles, {scoreRow("A001", scores, "A", "02")});
        importFrom(path(QStringLiteral("ten.xls")));
        QCOMPARE(script_->lastMessage(), scoring::kImportDone);
        QCOMPARE(grid()->scoreTexts(rowOf("A001")), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    }

    void badFiles()
    {
        chooseItem("01");
        // Not a workbook at all.
        const QString junk = path(QStringLiteral("junk.xls"));
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Bytes that form no workbook at all yield an error-kind message starting with
            // 数据库连接失败！.
            f.write(QByteArray(3000, 'x'));
        }
        importFrom(junk);
        QVERIFY(script_->lastMessage().startsWith(QStringLiteral("数据库连接失败！\n")));
        QCOMPARE(script_->lastShown().kind, ui::MessageKind::Error);
        // A workbook cut short.
        writeSheet(path(QStringLiteral("whole.xls")), kTitles, {scoreRow("A001", {number(1), number(1), number(1)})});
        QFile whole(path(QStringLiteral("whole.xls")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(path(QStringLiteral("cut.xls")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Keeping the first half of a valid file gives a workbook cut short. The test expects
        // exactly one failure message, not one per record.
        cut.write(bytes.left(bytes.size() / 2));
        cut.close();
        script_->clear();
        importFrom(path(QStringLiteral("cut.xls")));
        QCOMPARE(script_->messages().size(), 1);
        QVERIFY(script_->lastMessage().startsWith(QStringLiteral("数据库连接失败！")));
        // A sheet without 成绩3.
        writeSheet(path(QStringLiteral("short.xls")), kTitles.mid(0, 11), {scoreRow("A001", {number(1), number(1)})});
        script_->clear();
        importFrom(path(QStringLiteral("short.xls")));
        QVERIFY(script_->lastMessage().startsWith(QStringLiteral("查询失败!\n")));
        QVERIFY(script_->lastMessage().contains(QStringLiteral("成绩3")));
        QCOMPARE(script_->lastShown().kind, ui::MessageKind::Error);
        QCOMPARE(grid()->scoreTexts(rowOf("A001")), (QStringList{"", "", ""}));
        // A cancelled dialog does nothing.
        script_->clear();
        // An empty open answer stands for a cancelled open dialog, and nothing is shown.
        importFrom(QString());
        QVERIFY(script_->messages().isEmpty());
    }
};

// A full application object is needed because the page builds real widgets.
QTEST_MAIN(ScoreExchangeTest)
#include "score_exchange_test.moc"
