// The score-entry page: which forms each account sees, lists and filters,
// the six sort orders and the custom-order check, entry modes, the grid's
// layout and locks, the search, the progress window and the upload.
#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "db/StatementSize.h"
#include "scoring/EntryScope.h"
#include "scoring/EntrySelection.h"
#include "scoring/ScoreEntryGrid.h"
#include "scoring/ScoreEntryPage.h"
#include "scoring/ScoreEntryProgressWindow.h"
#include "scoring/ScoreUpload.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/ReportList.h"
#include "ScoringFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <thread>

using namespace scoringtest;
using scoring::ScoreEntryFilters;
using scoring::ScoreEntryGrid;
using scoring::ScoreEntryPage;
using scoring::ScoreEntryProgressWindow;

namespace {
// kHost is the host unit of the default hu1 login. kOtherHost is where judge assignments are made
// in these tests.
const QString kHost = QStringLiteral("一中");
const QString kOtherHost = QStringLiteral("二中");
// kGrey is the background the tests expect on locked score cells.
const QColor kGrey(230, 230, 230);

// Categories, items, host units, forms and entries every case starts from.
// Item A/01 has entries at 一中 (s1, s2, s5), 二中 (s3) and at no host unit (s4).
void addCompetition()
{
    // C is created disabled, so the category list shows only A and B.
    addCategory(QStringLiteral("A"), QStringLiteral("航空模型"), true, 1);
    addCategory(QStringLiteral("B"), QStringLiteral("车辆模型"), true, 2);
    addCategory(QStringLiteral("C"), QStringLiteral("停用类别"), false, 3);
    // The fourth argument is the score count and the sixth is the entry mode that the entryModes
    // rows expect: 1 manual, 2 on site, 3 both, 7 unknown. A/01 has three scores.
    addItem("A", "01", QStringLiteral("橡筋动力"), 3, 1, 1, QStringLiteral("成绩1,成绩2,成绩3|综合成绩"));
    addItem("A", "02", QStringLiteral("竞时赛"), 4, 2, 2, QStringLiteral("成绩1,时间1,成绩2,时间2|总"));
    addItem("A", "03", QStringLiteral("两种方式"), 2, 1, 3, QStringLiteral("A,B|C"));
    // Eleven scores is more than the grid lays out: entryModes and gridLayout expect no score
    // columns for A/04, the same as for zero.
    addItem("A", "04", QStringLiteral("十一个成绩"), 11, 1, 1, QStringLiteral("a,b,c,d,e,f,g,h,i,j,k"));
    addItem("A", "05", QStringLiteral("方式七"), 2, 1, 7, QStringLiteral("x,y"));
    addItem("A", "06", QStringLiteral("十个成绩"), 10, 5, 3, QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    addItem("A", "07", QStringLiteral("一个成绩"), 1, 1, 1, QStringLiteral("单项|"));
    // Three scores but one title before the '|': gridLayout expects the missing titles to be
    // blank.
    addItem("A", "08", QStringLiteral("标题不足"), 3, 1, 1, QStringLiteral("甲|乙"));
    addItem("A", "09", QStringLiteral("没有成绩"), 0, 1, 1, QString());
    addItem("B", "01", QStringLiteral("遥控车"), 1, 1, 1, QStringLiteral("时间"));
    // user2 links each host unit to its account. uploadOfAnUnlinkedHostUnitStoresNothing
    // overwrites it to unlink 一中 from hu1.
    exec(QStringLiteral("insert into zvk_dddw (dwmc, user2) values ('一中', '一中|hu1'), ('二中', '二中|hu2')"));
    // Both host units hold category A: a judge assigned at either scores there.
    exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values ('A', '一中', 'Y'), ('A', '二中', 'Y')"));
    // Group 1 and group 2 are listed as 小学 and 初中. s1 and s5 share a school name, so the school
    // list shows 实验小学 once for two forms. s4 has no host unit.
    addForm("s1", "A", QStringLiteral("实验小学"), kHost, 1, 2, 2);
    addForm("s2", "A", QStringLiteral("第二小学"), kHost, 2, 2, 2);
    addForm("s3", "A", QStringLiteral("城东中学"), kOtherHost, 2, 1, 1);
    addForm("s4", "A", QStringLiteral("无名学校"), QString(), 1, 1, 1);
    addForm("s5", "A", QStringLiteral("实验小学"), kHost, 1, 1, 1);
    // A000 belongs to s2 yet has the lowest entry number, which makes the sort-by-number order
    // differ from the form order.
    addEntry("s1", "A", "01", "A001", QStringLiteral("张三"), QStringLiteral("男"), 1);
    addEntry("s1", "A", "01", "A002", QStringLiteral("李四"), QStringLiteral("女"), 1);
    addEntry("s2", "A", "01", "A003", QStringLiteral("王五"), QStringLiteral("男"), 2);
    addEntry("s2", "A", "01", "A000", QStringLiteral("钱九"), QStringLiteral("女"), 2);
    addEntry("s3", "A", "01", "A004", QStringLiteral("赵六"), QStringLiteral("女"), 2);
    addEntry("s4", "A", "01", "A005", QStringLiteral("孙七"), QStringLiteral("男"), 1);
    addEntry("s5", "A", "01", "A006", QStringLiteral("周八"), QStringLiteral("女"), 1);
}

// ISO date days away from today. It is used to place judge assignment windows around the current
// date.
QString today(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }
}  // namespace

// Each test function starts in the same state, set by init: freshly reset tables, the competition,
// a new dialog script and the hu1 login at 一中. cleanup waits for worker jobs before it drops the
// page. It then records a failure if the script met any dialog it was not told to expect.
class ScoreEntryTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // page_ is replaced by each openPage and dropped in cleanup, after all worker jobs have
    // finished.
    std::unique_ptr<ScoreEntryPage> page_;
    // script_ gives prepared answers to confirmations and records every message shown. A new
    // script is created for each test.
    std::unique_ptr<ui::DialogScript> script_;

    template <typename T>
    T* child(const char* name)
    {
        // Widgets are found by object name under the page, so each accessor below depends on the
        // page keeping those names.
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    ui::ReportList* categories() { return child<ui::ReportList>("模型类别_成绩录入_超级列表框2"); }
    ui::ReportList* items() { return child<ui::ReportList>("模型项目_成绩录入_超级列表框2"); }
    ui::ReportList* groups() { return child<ui::ReportList>("组别_成绩录入_超级列表框2"); }
    QComboBox* schools() { return child<QComboBox>("学校_成绩录入_组合框2"); }
    QComboBox* sorts() { return child<QComboBox>("排序_成绩录入_组合框1"); }
    ScoreEntryGrid* grid() { return child<ScoreEntryGrid>("成绩录入__高级表格2"); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }

    // The empty third argument is passed through to testdb::setLoggedIn unchanged.
    void login(const QString& user, const QString& role, const QString& hostUnit)
    {
        testdb::setLoggedIn(user, role, QString(), hostUnit);
    }

    void openPage()
    {
        // A new page is built and loaded on each call. Anything typed into the previous page's
        // grid is lost.
        page_ = std::make_unique<ScoreEntryPage>();
        page_->load();
    }

    void choose(ui::ReportList* list, const QString& code)
    {
        // The first row whose column 0 matches is selected. When none matches, QFAIL records a
        // failure and returns from this helper only.
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->text(i, 0) == code) {
                list->selectRow(i);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("%1 is not listed").arg(code)));
    }
    void chooseItem(const QString& category, const QString& item)
    {
        // The category must be chosen first: its item list is filled only after a category is
        // selected.
        choose(categories(), category);
        choose(items(), item);
    }
    void chooseSort(int index)
    {
        // setCurrentIndex alone does not emit activated, which QComboBox sends only for user
        // picks. Emitting it runs the page's sort handling. The index is zero-based, so index 4 is
        // sort mode 5.
        sorts()->setCurrentIndex(index);
        emit sorts()->activated(index);
    }
    void chooseSchool(const QString& school)
    {
        // A name that is not listed records a failure and leaves the selection as it was.
        const int i = schools()->findText(school);
        QVERIFY(i >= 0);
        schools()->setCurrentIndex(i);
        emit schools()->activated(i);
    }

    QStringList column(int c)
    {
        QStringList out;
        // Row 0 is the title row, so data starts at row 1.
        for (int r = 1; r < grid()->gridRows(); ++r)
            out << grid()->cellText(r, c);
        return out;
    }
    QStringList shownEntries() { return column(ScoreEntryGrid::kEntryNumberColumn); }
    int rowOf(const QString& entry)
    {
        for (int r = 1; r < grid()->gridRows(); ++r)
            if (grid()->entryNumber(r) == entry)
                return r;
        // 0 is the title row and never an entry, so callers check for a row above 0.
        return 0;
    }
    void type(const QString& entry, const QStringList& scores)
    {
        // An entry that is not shown records a failure with the entry number and types nothing.
        const int row = rowOf(entry);
        QVERIFY2(row > 0, qPrintable(entry));
        // Scores go into consecutive score columns. A shorter list leaves the remaining cells as
        // they were.
        for (int k = 0; k < scores.size(); ++k)
            grid()->setCellText(row, ScoreEntryGrid::kFirstScoreColumn + k, scores.at(k));
    }
    // count entries of s1 in item A/07 (one score), numbered M0000 on.
    QStringList manyEntries(int count)
    {
        QStringList numbers, tuples;
        QVariantList values;
        for (int i = 0; i < count; ++i) {
            // Numbers are padded to four digits (M0000, M0001, …), so text order matches creation
            // order.
            numbers << QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
            tuples << QStringLiteral("('s1', 'A', '07', ?, '甲', '男', 1, ?)");
            values << numbers.last() << i + 1;
        }
        // All entries go in one multi-row insert. The placeholders alternate between the entry
        // number and user3, which gets i + 1.
        exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, mxxm, sfzh, xsxm, xb, zb, user3) values ") +
                 tuples.join(','),
             values);
        return numbers;
    }
    // Those entries as the grid hands them over, entry i scored i + 0.5.
    scoring::UploadJob manyRowsJob(const QStringList& entries)
    {
        // The job has the shape the page hands to a worker: hu1 at 一中 with item A/07.
        scoring::UploadJob job;
        job.categoryCode = QStringLiteral("A");
        job.itemCode = QStringLiteral("07");
        job.userName = QStringLiteral("hu1");
        job.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
        for (int i = 0; i < entries.size(); ++i)
            job.rows.push_back({QStringLiteral("s1"), entries.at(i), {QString::number(i + 0.5)}});
        return job;
    }

    // Presses 上传成绩 (confirming) and waits until the job has reported.
    void upload()
    {
        // The spy exists before the click so that an upload finishing quickly is still caught. The
        // confirmation is answered yes beforehand, and the test waits up to 20 seconds for the
        // result.
        QSignalSpy done(page_.get(), &ScoreEntryPage::uploadFinished);
        script_->answerConfirm(true);
        button("按钮4")->click();
        QVERIFY(done.wait(20000));
    }

private slots:
    void initTestCase()
    {
        // The database is built once for the whole run. The login connection it opens is the one
        // the fixture helpers use.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Tables are reset before the competition is added, so every test sees exactly the rows
        // from addCompetition.
        testdb::resetTables(config_);
        addCompetition();
        script_ = std::make_unique<ui::DialogScript>();
        login(QStringLiteral("hu1"), db::UserRole::Unit, kHost);
    }

    void cleanup()
    {
        // No worker job is still running when the page it reports to is destroyed.
        app::waitForAllWorkerJobs();
        page_.reset();
        // Any dialog the script was not prepared for fails the test here, with all such dialogs
        // joined by '|'.
        QVERIFY2(script_->unexpected().isEmpty(), qPrintable(script_->unexpected().join('|')));
        script_.reset();
    }

    // ---------------------------------------------------------------- scope

    void scope_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("hostUnit");
        QTest::addColumn<QString>("assignment");  // "": none; else "category|start|end|flag"
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("mayWrite");
        // The five 一中 entries of A/01, listed in entry-number order because scope sorts by mode 5.
        const QStringList atHost = {"A000", "A001", "A002", "A003", "A006"};
        QTest::newRow("host unit") << db::UserRole::Unit << "hu1" << kHost << "" << atHost << true;
        // Each judge row is assigned at 二中, so a judge whose assignment counts sees only A004.
        QTest::newRow("judge inside its dates") << db::UserRole::Judge << "cp1" << ""
                                                << ("A|" + today(-1) + "|" + today(1) + "|Y") << QStringList{"A004"} << true;
        // An end date of today still counts.
        QTest::newRow("judge on its last day") << db::UserRole::Judge << "cp1" << ""
                                               << ("A|" + today(-3) + "|" + today(0) + "|Y") << QStringList{"A004"} << true;
        QTest::newRow("judge before its dates") << db::UserRole::Judge << "cp1" << ""
                                                << ("A|" + today(1) + "|" + today(5) + "|Y") << QStringList() << true;
        QTest::newRow("judge after its dates") << db::UserRole::Judge << "cp1" << ""
                                               << ("A|" + today(-5) + "|" + today(-1) + "|Y") << QStringList() << true;
        QTest::newRow("judge without dates") << db::UserRole::Judge << "cp1" << "" << "A|||Y" << QStringList{"A004"} << true;
        // An all-zero date in both fields is treated like no dates at all.
        QTest::newRow("judge with the empty date") << db::UserRole::Judge << "cp1" << ""
                                                   << "A|0100-01-01|0100-01-01|Y" << QStringList{"A004"} << true;
        QTest::newRow("judge not in force") << db::UserRole::Judge << "cp1" << "" << "A|||N" << QStringList() << true;
        QTest::newRow("judge of another category") << db::UserRole::Judge << "cp1" << "" << "B|||Y" << QStringList() << true;
        QTest::newRow("judge unassigned") << db::UserRole::Judge << "cp1" << "" << "" << QStringList() << true;
        // A judge who also runs 一中 sees that host unit's entries plus those of its assignment at
        // 二中.
        QTest::newRow("judge running a host unit too")
            << db::UserRole::Judge << "cp1" << kHost << "A|||Y" << QStringList{"A000", "A001", "A002", "A003", "A004", "A006"}
            << true;
        // A super user sees every entry of the item, including A005, whose form has no host unit.
        QTest::newRow("super user") << db::UserRole::Super << "root1" << ""
                                    << "" << QStringList{"A000", "A001", "A002", "A003", "A004", "A005", "A006"} << true;
        // s9 has no host unit and sees only A005, whose form has none either. It is the only row
        // that may not write scores.
        QTest::newRow("unit without host unit") << db::UserRole::Unit << "s9" << "" << "" << QStringList{"A005"} << false;
    }
    void scope()
    {
        QFETCH(QString, role);
        QFETCH(QString, user);
        QFETCH(QString, hostUnit);
        QFETCH(QString, assignment);
        QFETCH(QStringList, entries);
        QFETCH(bool, mayWrite);
        // The assignment text splits into category, start, end and flag. An empty date becomes
        // NULL, as in assignJudge.
        if (!assignment.isEmpty()) {
            const QStringList a = assignment.split('|');
            const QVariant start = a.at(1).isEmpty() ? QVariant() : QVariant(a.at(1));
            const QVariant end = a.at(2).isEmpty() ? QVariant() : QVariant(a.at(2));
            assignJudge(user, a.at(0), kOtherHost, start, end, a.at(3));
        }
        login(user, role, hostUnit);
        openPage();
        chooseItem("A", "01");
        // Sorting by entry number makes the shown order match the expected list.
        chooseSort(4);  // by entry number
        QCOMPARE(shownEntries(), entries);
        // The group and school lists cover the same forms.
        QSet<QString> schoolsSeen;
        // Index 0 is 全部 and is skipped.
        for (int i = 1; i < schools()->count(); ++i)
            schoolsSeen << schools()->itemText(i);
        const QStringList rowSchools = column(ScoreEntryGrid::kSchoolColumn);
        QCOMPARE(schoolsSeen, QSet<QString>(rowSchools.begin(), rowSchools.end()));
        const QStringList rowGroups = column(ScoreEntryGrid::kGroupColumn);
        // The groups list has one 全部 row before the distinct groups of the shown entries.
        QCOMPARE(groups()->rowCount() - 1, QSet<QString>(rowGroups.begin(), rowGroups.end()).size());
        QCOMPARE(scoring::mayEnterScores(role, user, hostUnit), mayWrite);

        // The same scope counts entries without a custom order.
        const auto missing = scoring::countEntriesWithoutCustomOrder(conn(), page_->filters().entryFilters,
                                                                     scoring::currentEntryScope());
        QVERIFY(missing.has_value());
        QCOMPARE(*missing, entries.size());
    }

    // A judge's assignment counts only while its host unit is still a venue
    // of the category: taken out of it, the venue's entries are neither
    // listed nor stored for the judge.
    void judgeScopeEndsWithTheVenue()
    {
        // No dates and flag Y, so the assignment counts as long as 二中 remains a venue of A.
        assignJudge(QStringLiteral("cp1"), QStringLiteral("A"), kOtherHost);
        login(QStringLiteral("cp1"), db::UserRole::Judge, QString());
        openPage();
        chooseItem("A", "01");
        QCOMPARE(shownEntries(), QStringList{"A004"});

        // 二中 is removed as a venue of category A, and nothing else changes.
        exec(QStringLiteral("delete from zvk_mxjsdw where mxlb='A' and dddw=?"), {kOtherHost});
        // The page is built again so that the lists are read after the change.
        openPage();
        chooseItem("A", "01");
        QCOMPARE(shownEntries(), QStringList());
        scoring::UploadJob job;
        job.categoryCode = QStringLiteral("A");
        job.itemCode = QStringLiteral("01");
        job.userName = QStringLiteral("cp1");
        job.scope = scoring::currentEntryScope();
        // A row gives the form's account, the entry number and the score texts.
        job.rows = {{QStringLiteral("s3"), QStringLiteral("A004"), {"7", "8", "9"}}};
        // A separate connection, like the one a worker uses, runs the upload directly, with no
        // page involved.
        db::ConnectionPtr own = app::openDatabaseConnection();
        const scoring::UploadOutcome outcome = scoring::uploadScores(own.get(), job);
        QVERIFY(outcome.committed);
        // refused holds the indices of refused rows within job.rows. The upload still commits,
        // with nothing stored.
        QCOMPARE(outcome.refused, std::vector<int>{0});
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
    }

    // The upload runs on a worker's own connection, which confirms the
    // account as the login connection does: a host unit unlinked while it is
    // logged in stores no score.
    void uploadOfAnUnlinkedHostUnitStoresNothing()
    {
        // An approved account row for hu1 at 一中, so the write check has something to confirm.
        exec(QStringLiteral("insert into zvk_yhb (yhm, yhlx, gzdw, sfsh) values ('hu1', '1', '一中', 'Y')"));
        login(QStringLiteral("hu1"), db::UserRole::Unit, kHost);
        app::checkWritesOfLoggedInAccount();
        openPage();
        chooseItem("A", "01");
        type("A001", {"1", "2", "3"});
        upload();
        QCOMPARE(script_->messages(), QStringList{scoring::uploadDoneText(1)});

        // The change is made through the root connection, as another client would make it: 一中 no
        // longer names hu1 in user2.
        QVERIFY(testdb::rootConnection(config_.databaseName)
                    ->exec(QStringLiteral("update zvk_dddw set user2='无' where dwmc=?"), {kHost})
                    .ok);
        // Messages from the first upload are cleared, so only the second one's messages are
        // compared.
        script_->clear();
        type("A002", {"4", "5", "6"});
        upload();
        QCOMPARE(script_->messages(),
                 QStringList{scoring::kUploadFailed +
                             QStringLiteral("\n当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。")});
        // Only the first upload's record exists.
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb where sfzh='A002'")), 0);
    }

    void unitWithoutHostUnitCannotUpload()
    {
        login(QStringLiteral("s9"), db::UserRole::Unit, QString());
        openPage();
        chooseItem("A", "01");
        type("A005", {"1", "2", "3"});
        // No confirmation answer is prepared. An empty questions list shows that the refusal comes
        // before the confirmation question.
        button("按钮4")->click();
        QCOMPARE(script_->lastMessage(), scoring::kScoreEntryRefused);
        QVERIFY(script_->questions().isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
    }

    // ---------------------------------------------------------------- lists, filters and resets

    void listsAndFilters()
    {
        openPage();
        // Only the two enabled categories are listed, and nothing is selected at first.
        QCOMPARE(categories()->rowCount(), 2);  // the disabled category is not listed
        QCOMPARE(categories()->text(0, 0), QStringLiteral("A"));
        QCOMPARE(categories()->text(1, 1), QStringLiteral("车辆模型"));
        QCOMPARE(categories()->selectedRow(), -1);
        choose(categories(), "A");
        // Category A has nine items, 01 to 09. The grid keeps only its title row until an item is
        // chosen.
        QCOMPARE(items()->rowCount(), 9);
        QCOMPARE(items()->selectedRow(), -1);
        QCOMPARE(grid()->gridRows(), 1);
        choose(items(), "01");
        QCOMPARE(groups()->text(0, 1), QStringLiteral("全部"));
        // Choosing an item lists the groups and selects the 全部 row.
        QCOMPARE(groups()->selectedRow(), 0);
        QStringList groupNames;
        for (int i = 1; i < groups()->rowCount(); ++i)
            groupNames << groups()->text(i, 1);
        groupNames.sort();
        QCOMPARE(groupNames, (QStringList{"初中", "小学"}));
        QCOMPARE(schools()->itemText(0), QStringLiteral("全部"));
        QCOMPARE(schools()->count(), 3);  // 全部, 第二小学, 实验小学 (one name, two forms)
        QCOMPARE(sorts()->count(), 6);
        QCOMPARE(sorts()->currentIndex(), 0);
        // The title row plus the five A/01 entries at 一中.
        QCOMPARE(grid()->gridRows(), 6);

        // Group 初中 (form group 2).
        for (int i = 0; i < groups()->rowCount(); ++i)
            if (groups()->text(i, 1) == QStringLiteral("初中"))
                groups()->selectRow(i);
        // In the default order both 初中 entries belong to s2, and within it A003 (男) comes before
        // A000 (女).
        QCOMPARE(shownEntries(), (QStringList{"A003", "A000"}));
        QCOMPARE(page_->filters().entryFilters.group.value.toInt(), 2);
        groups()->selectRow(0);
        chooseSchool(QStringLiteral("实验小学"));
        // 实验小学 covers both s1 and s5, so A006 is shown with s1's entries.
        QCOMPARE(shownEntries(), (QStringList{"A001", "A002", "A006"}));
        child<QRadioButton>("成绩录入_单选框1")->click();  // 女
        QCOMPARE(shownEntries(), (QStringList{"A002", "A006"}));
        child<QRadioButton>("成绩录入_单选框2")->click();  // 男
        QCOMPARE(shownEntries(), (QStringList{"A001"}));
        child<QRadioButton>("成绩录入_单选框3")->click();  // 全部
        QCOMPARE(shownEntries().size(), 3);
        // 序号 numbers the rows in the order shown.
        QCOMPARE(column(0), (QStringList{"1", "2", "3"}));
    }

    void resets()
    {
        openPage();
        chooseItem("A", "01");
        chooseSchool(QStringLiteral("第二小学"));
        child<QRadioButton>("成绩录入_单选框1")->click();
        chooseSort(4);
        // A score is typed so the test can show later that rebuilding the grid discards it.
        type("A000", {"9", "9", ""});
        QVERIFY(page_->filters().entryFilters.school.isSet());
        QVERIFY(page_->filters().entryFilters.sex.isSet());

        // Another item: every filter back to 全部, sort mode 1.
        choose(items(), "03");
        const ScoreEntryFilters& f = page_->filters();
        QVERIFY(!f.entryFilters.group.isSet() && !f.entryFilters.school.isSet() && !f.entryFilters.sex.isSet());
        QCOMPARE(f.orderClause, scoring::entrySortOrderClause(1));
        QCOMPARE(sorts()->currentIndex(), 0);
        QCOMPARE(schools()->currentIndex(), 0);
        QVERIFY(child<QRadioButton>("成绩录入_单选框3")->isChecked());
        QCOMPARE(f.gridRow, 0);

        // The item again: typed scores are gone with the rebuild.
        choose(items(), "01");
        QCOMPARE(grid()->scoreTexts(rowOf("A000")), (QStringList{"", "", ""}));

        // Another category: the grid waits for an item.
        grid()->setCurrentGridCell(2, 1);
        QCOMPARE(page_->filters().gridRow, 2);
        // The grid falls back to its title row, and the groups and schools lists are emptied.
        choose(categories(), "B");
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(page_->filters().gridRow, 0);
        QCOMPARE(groups()->rowCount(), 0);
        QCOMPARE(schools()->count(), 0);
        QVERIFY(child<QRadioButton>("成绩录入_单选框3")->isChecked());

        // Showing the page again: only the categories are listed.
        chooseItem("A", "01");
        child<QRadioButton>("成绩录入_单选框2")->click();
        // Loading again clears everything but the category list: the sort list, the mode label and
        // the filters, which end up equal to a default EntryFilters.
        page_->load();
        QCOMPARE(categories()->rowCount(), 2);
        QCOMPARE(items()->rowCount(), 0);
        QCOMPARE(groups()->rowCount(), 0);
        QCOMPARE(schools()->count(), 0);
        QCOMPARE(sorts()->count(), 0);
        QCOMPARE(grid()->gridRows(), 1);
        QVERIFY(child<QLabel>("透明标签111")->text().isEmpty());
        QCOMPARE(page_->filters().entryFilters, scoring::EntryFilters());
        QCOMPARE(page_->filters().gridRow, 0);
    }

    // ---------------------------------------------------------------- sort orders

    void sortOrders_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("1 group/unit/sex/number") << 0 << QStringList{"A001", "A002", "A006", "A003", "A000"};
        QTest::newRow("2 unit/sex/number") << 1 << QStringList{"A003", "A000", "A001", "A002", "A006"};
        QTest::newRow("3 sex/unit/number") << 2 << QStringList{"A003", "A001", "A000", "A002", "A006"};
        QTest::newRow("4 unit/number") << 3 << QStringList{"A000", "A003", "A001", "A002", "A006"};
        QTest::newRow("5 number") << 4 << QStringList{"A000", "A001", "A002", "A003", "A006"};
        QTest::newRow("6 custom") << 5 << QStringList{"A006", "A003", "A000", "A002", "A001"};
    }
    void sortOrders()
    {
        QFETCH(int, index);
        QFETCH(QStringList, order);
        // Custom orders 10 to 50 are given in the order A006, A003, A000, A002, A001. Mode 6 must
        // return exactly that sequence.
        int custom = 10;
        for (const char* e : {"A006", "A003", "A000", "A002", "A001"}) {
            exec(QStringLiteral("update zvk_xsbm set user4=? where sfzh=?"), {custom, QString::fromLatin1(e)});
            custom += 10;
        }
        openPage();
        chooseItem("A", "01");
        chooseSort(index);
        QCOMPARE(shownEntries(), order);
        // The page's order clause is the one for mode index + 1.
        QCOMPARE(page_->filters().orderClause, scoring::entrySortOrderClause(index + 1));
        // Every 一中 entry has a custom order, so mode 6 is taken without a message.
        QVERIFY(script_->messages().isEmpty());
    }

    void customOrderRefusedWhileAnEntryHasNone()
    {
        // Four of the five 一中 entries get custom order 5, and A001 keeps 0.
        for (const char* e : {"A006", "A003", "A000", "A002"})
            exec(QStringLiteral("update zvk_xsbm set user4=5 where sfzh=?"), {QString::fromLatin1(e)});
        // Entries out of scope do not count.
        exec(QStringLiteral("update zvk_xsbm set user4=0 where sfzh in ('A004', 'A005')"));
        openPage();
        chooseItem("A", "01");
        chooseSort(4);
        // The entry-number order, which a refused custom sort must leave in place.
        const QStringList before = shownEntries();
        // A typed score shows that the refusal does not rebuild the grid.
        type("A001", {"1", "", ""});
        // Mode 6 is refused: the message is shown, but the combo still shows the sixth entry. The
        // clause stays at mode 5, and the rows and the typed score are unchanged.
        chooseSort(5);
        QCOMPARE(script_->lastMessage(), scoring::kCustomOrderMissing);
        QCOMPARE(sorts()->currentText(), QStringLiteral("6、自定义"));
        QCOMPARE(page_->filters().orderClause, scoring::entrySortOrderClause(5));
        QCOMPARE(shownEntries(), before);
        QCOMPARE(grid()->cellText(rowOf("A001"), ScoreEntryGrid::kFirstScoreColumn), QStringLiteral("1"));

        // Narrowed to a school whose entries all have an order, mode 6 is taken.
        chooseSchool(QStringLiteral("第二小学"));
        chooseSort(5);
        QCOMPARE(page_->filters().orderClause, scoring::entrySortOrderClause(6));
        QCOMPARE(script_->messages().size(), 1);
        // And an order of 0 saved as NULL counts as none.
        exec(QStringLiteral("update zvk_xsbm set user4=null where sfzh='A003'"));
        // The check runs again even though mode 6 is already current. A003's NULL brings the
        // refusal back as a second message.
        chooseSort(5);
        QCOMPARE(script_->messages().size(), 2);
    }

    // ---------------------------------------------------------------- entry modes

    void entryModes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("compete");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<int>("scoreCount");
        QTest::newRow("1 manual") << "01" << "（录入方式：手工录入<录入时可按TAB跳格>）" << true << false << true << 3;
        QTest::newRow("2 on site") << "02" << "（录入方式：竞赛录入）" << false << true << false << 4;
        QTest::newRow("3 both") << "03" << "（录入方式：手工及竞赛都可）" << true << true << true << 2;
        QTest::newRow("7 unknown") << "05" << "" << false << false << false << 2;
        QTest::newRow("11 scores") << "04" << "" << false << false << false << 0;
        QTest::newRow("0 scores") << "09" << "" << false << false << false << 0;
        QTest::newRow("item gone") << "gone" << "" << false << false << false << 0;
    }
    void entryModes()
    {
        QFETCH(QString, item);
        QFETCH(QString, label);
        QFETCH(bool, upload);
        QFETCH(bool, compete);
        QFETCH(bool, typing);
        QFETCH(int, scoreCount);
        // An item that is listed when the page loads and then deleted before it is chosen.
        addItem("A", "gone", QStringLiteral("已删"), 2, 1, 2, QStringLiteral("a,b"));
        openPage();
        // The previous item (timed, 4 scores in 2 rounds) must leave nothing behind.
        chooseItem("A", "02");
        // The row is deleted after the item list was filled. Choosing it then finds no item behind
        // the listed code.
        if (item == QLatin1String("gone"))
            exec(QStringLiteral("delete from zvk_mxxm where mxxm='gone'"));
        choose(items(), item);
        QCOMPARE(child<QLabel>("透明标签111")->text(), label);
        QCOMPARE(button("按钮4")->isEnabled(), upload);
        QCOMPARE(button("竞赛_按钮34")->isEnabled(), compete);
        QCOMPARE(grid()->typingAllowed(), typing);
        QCOMPARE(page_->filters().scoreCount, scoreCount);
        // With neither upload nor on-site entry allowed, the rounds and the entry mode are reset
        // to 0.
        if (!upload && !compete) {
            QCOMPARE(page_->filters().rounds, 0);
            QCOMPARE(page_->filters().entryMode, 0);
        }
        // Seven fixed columns: six identity columns and the hidden 用户名 column, plus one per score.
        // A/01 has 3 + 7 = 10.
        QCOMPARE(grid()->gridColumns(), scoreCount + 7);
        // With no score columns, no entry rows are laid out.
        if (scoreCount == 0)
            QCOMPARE(grid()->gridRows(), 1);
    }

    // ---------------------------------------------------------------- grid

    void gridLayout_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("titles");
        // Only the titles before the '|' become score columns. "单项|" gives one column, so there
        // are 8 in all.
        QTest::newRow("N = 1") << "07" << 8 << QStringList{"单项"};
        QTest::newRow("N = 2, A,B|C") << "03" << 9 << QStringList{"A", "B"};
        QTest::newRow("N = 10") << "06" << 17 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        QTest::newRow("N = 0") << "09" << 7 << QStringList();
        // Eleven scores give no score columns, the same as zero scores.
        QTest::newRow("N = 11") << "04" << 7 << QStringList();
        // Three score columns, but only one title given. The other two headers are blank.
        QTest::newRow("too few titles") << "08" << 10 << QStringList{"甲", "", ""};
    }
    void gridLayout()
    {
        QFETCH(QString, item);
        QFETCH(int, columns);
        QFETCH(QStringList, titles);
        // One s1 entry in each other item, so every item has a row to lay out when titles exist.
        for (const char* i : {"03", "04", "06", "07", "08", "09"})
            addEntry("s1", "A", QString::fromLatin1(i), QStringLiteral("B%1").arg(QString::fromLatin1(i)),
                     QStringLiteral("甲"), QStringLiteral("男"), 1);
        openPage();
        chooseItem("A", item);
        QCOMPARE(grid()->gridColumns(), columns);
        QStringList heads;
        for (int c = 0; c < columns; ++c)
            heads << grid()->cellText(0, c);
        QCOMPARE(heads.mid(0, 6), (QStringList{"序号", "参赛编号", "姓名", "性别", "单位", "组别"}));
        QCOMPARE(heads.mid(6, titles.size()), titles);
        QCOMPARE(heads.last(), QStringLiteral("用户名"));
        // The last column is 用户名, holding the form's account. It is hidden and locked.
        QVERIFY(grid()->isColumnHidden(columns - 1));
        QCOMPARE(page_->filters().scoreTitles, titles);
        // A/09 and A/04 each have an entry, yet show only the title row.
        QCOMPARE(grid()->gridRows(), titles.isEmpty() ? 1 : 2);
        if (!titles.isEmpty()) {
            QCOMPARE(grid()->account(1), QStringLiteral("s1"));
            QVERIFY(grid()->isCellLocked(1, columns - 1));
            // Score columns are 55 pixels wide.
            QCOMPARE(grid()->columnWidth(6), 55);
        }
    }

    // The identity columns stay in view while the scores scroll sideways,
    // through every rebuild of the grid for another item.
    void identityColumnsStayFrozen()
    {
        for (const char* i : {"06", "07", "09"})
            addEntry("s1", "A", QString::fromLatin1(i), QStringLiteral("B%1").arg(QString::fromLatin1(i)),
                     QStringLiteral("甲"), QStringLiteral("男"), 1);
        openPage();
        // The page is shown so that the frozen view has real geometry.
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        // 500 pixels is narrower than all the columns, so the grid scrolls sideways.
        grid()->resize(500, 200);
        // The frozen identity columns are drawn by a QTableView inside the grid.
        auto* frozen = grid()->findChild<QTableView*>();
        QVERIFY(frozen);
        // The loop returns to A/06, which shows that the frozen view survives several rebuilds,
        // including the A/09 grid with no score columns.
        for (const char* item : {"06", "07", "09", "06"}) {
            chooseItem("A", QString::fromLatin1(item));
            QCOMPARE(grid()->frozenColumns(), 6);
            QVERIFY(frozen->isVisible());
            // The frozen view is 455 pixels wide whichever item is shown.
            QCOMPARE(frozen->width(), 40 + 100 + 60 + 35 + 180 + 40);
            for (int c = 0; c < grid()->gridColumns(); ++c)
                QCOMPARE(frozen->isColumnHidden(c), c >= 6);
            grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum());
            // After scrolling fully right, the frozen view still sits at the grid's left frame
            // edge.
            QCOMPARE(frozen->x(), grid()->frameWidth());
            // The frozen view shows the same row data as the grid.
            if (grid()->gridRows() > 1)
                QCOMPARE(frozen->model()->index(0, ScoreEntryGrid::kNameColumn).data().toString(), QStringLiteral("甲"));
        }
        // The last scroll moved the grid sideways, which shows the grid really was wider than its
        // view.
        QVERIFY(grid()->horizontalScrollBar()->value() > 0);
    }

    void gridLocks_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariantList>("scores");  // empty: no record
        QTest::addColumn<QString>("valid");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("locked");
        // With no record, all three cells stay open.
        QTest::newRow("no record") << "A001" << QVariantList() << "Y" << QStringList{"", "", ""} << false;
        // A record with sfyx 'N' shows no scores and does not lock.
        QTest::newRow("'N' with scores") << "A002" << QVariantList{7, 8, 9} << "N" << QStringList{"", "", ""} << false;
        // One stored score in a valid record locks all three cells. The empty rounds show as
        // blanks.
        QTest::newRow("'Y' with round 1 only") << "A003" << QVariantList{5, QVariant(), QVariant()} << "Y"
                                               << QStringList{"5", "", ""} << true;
        // A valid record whose scores are all NULL leaves the row open.
        QTest::newRow("'Y' without scores") << "A000" << QVariantList{QVariant()} << "Y" << QStringList{"", "", ""} << false;
        // A stored 0 counts as a score and locks the row.
        QTest::newRow("a stored 0") << "A006" << QVariantList{0} << "Y" << QStringList{"0", "", ""} << true;
        // Decimals are shown without trailing zeros.
        QTest::newRow("75.23") << "A001" << QVariantList{75.23, 1.1, 3723.45} << "Y"
                               << QStringList{"75.23", "1.1", "3723.45"} << true;
    }
    void gridLocks()
    {
        QFETCH(QString, entry);
        QFETCH(QVariantList, scores);
        QFETCH(QString, valid);
        QFETCH(QStringList, shown);
        QFETCH(bool, locked);
        // The record must belong to the entry's own form, so the account is looked up from the
        // entry.
        const QString account = scalar(QStringLiteral("select yhm from zvk_xsbm where sfzh=?"), {entry});
        // An empty list means no record.
        if (!scores.isEmpty())
            addRecord(account, "A", "01", entry, scores, valid);
        openPage();
        chooseItem("A", "01");
        const int row = rowOf(entry);
        QVERIFY(row > 0);
        QCOMPARE(grid()->scoreTexts(row), shown);
        // Each of the three score cells is locked exactly when it is grey.
        for (int k = 0; k < 3; ++k) {
            const int c = ScoreEntryGrid::kFirstScoreColumn + k;
            QCOMPARE(grid()->isCellLocked(row, c), locked);
            QCOMPARE(grid()->cellBackground(row, c) == kGrey, locked);
        }
        // Identity cells never take typing.
        QVERIFY(grid()->isCellLocked(row, ScoreEntryGrid::kNameColumn));
    }

    void search()
    {
        openPage();
        chooseItem("A", "01");
        auto* box = child<QLineEdit>("编辑框98");
        // The text is typed key by key into the search box, as a user would type it.
        testui::typeText(box, QStringLiteral("李"));
        // The search matches 李四's name and moves to A002's row, with the current column on the
        // entry number.
        button("超级按钮14")->click();
        QCOMPARE(page_->filters().gridRow, rowOf("A002"));
        QCOMPARE(grid()->currentColumn(), ScoreEntryGrid::kEntryNumberColumn);
        grid()->setCurrentGridCell(1, 3);
        button("超级按钮14")->click();  // again from row 1: the same row
        QCOMPARE(page_->filters().gridRow, rowOf("A002"));
        box->setText(QStringLiteral("A00"));  // the first row in entry numbers
        button("超级按钮14")->click();
        QCOMPARE(page_->filters().gridRow, 1);
        box->setText(QStringLiteral("a00"));  // case-sensitive: no match, nothing moves
        button("超级按钮14")->click();
        QCOMPARE(page_->filters().gridRow, 1);
        box->setText(QStringLiteral("不存在"));
        // With no match, the current row stays at 3 and no message is shown.
        grid()->setCurrentGridCell(3, 1);
        button("超级按钮14")->click();
        QCOMPARE(page_->filters().gridRow, 3);
        QVERIFY(script_->messages().isEmpty());
    }

    // ---------------------------------------------------------------- progress

    void progress()
    {
        // s1: 2 entries, 2 records (black 0); s2: 2 entries, none (red 2);
        // s5 (实验小学 again): 1 entry, 2 records of two items (negative, black).
        addRecord("s1", "A", "01", "A001", {1});
        addRecord("s1", "A", "01", "A002", {2}, QStringLiteral("N"));
        addRecord("s5", "A", "01", "A006", {3});
        addRecord("s5", "A", "02", "A006", {4});
        addRecord("s3", "A", "01", "A004", {4});
        // Each row is read as its first five cells plus the colour of the fifth.
        auto rowsOf = [](ScoreEntryProgressWindow& w) {
            QStringList out;
            for (int r = 1; r < w.grid()->gridRows(); ++r) {
                QStringList cells;
                for (int c = 0; c < 5; ++c)
                    cells << w.grid()->cellText(r, c);
                const QColor colour = w.grid()->cellForeground(r, 4);
                cells << (colour == QColor(255, 0, 0) ? "red" : colour == QColor(0, 0, 0) ? "black" : "?");
                out << cells.join('/');
            }
            return out;
        };
        // The window is opened for category A at 一中.
        ScoreEntryProgressWindow atHost(QStringLiteral("A"), QStringLiteral("航空模型"), kHost);
        QCOMPARE(atHost.windowTitle(), QStringLiteral("航空模型——成绩录入情况！"));
        QCOMPARE(atHost.size(), QSize(618, 376));
        // The middle two columns are the form's counts given to addForm. Column 3 counts the
        // form's records of any item and any validity, and column 4 is column 2 minus column 3. s5
        // gives 1 − 2 = −1, and only the positive 2 is red.
        QCOMPARE(rowsOf(atHost), (QStringList{"第二小学/2/2/0/2/red", "实验小学/2/2/2/0/black", "实验小学/1/1/2/-1/black"}));
        // Without a host unit: every form of the category.
        ScoreEntryProgressWindow everyForm(QStringLiteral("A"), QStringLiteral("航空模型"), QString());
        // The title row plus all five forms of A, including s3 at 二中 and s4 with no host unit.
        QCOMPARE(everyForm.grid()->gridRows(), 6);
        // A category without forms: the title row alone.
        ScoreEntryProgressWindow empty(QStringLiteral("B"), QStringLiteral("车辆模型"), QString());
        QCOMPARE(empty.grid()->gridRows(), 1);
        // The title row is still laid out, with 已录成绩数 in column 3.
        QCOMPARE(empty.grid()->cellText(0, 3), QStringLiteral("已录成绩数"));

        // The button needs a category.
        openPage();
        button("超级按钮12")->click();
        QCOMPARE(script_->lastMessage(), QStringLiteral("请选择模型类别！"));
        choose(categories(), "A");
        QString seen;
        // The click blocks while the modal window is open. A zero-delay timer fires inside that
        // window's event loop, reads the first row and closes the window.
        QTimer answer;
        answer.setSingleShot(true);
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* w = qobject_cast<ScoreEntryProgressWindow*>(QApplication::activeModalWidget())) {
                seen = w->grid()->cellText(1, 0);
                w->reject();
            }
        });
        answer.start(0);
        button("超级按钮12")->click();
        // The window opened from the page uses the login's host unit, 一中, so its first form is
        // 第二小学.
        QCOMPARE(seen, QStringLiteral("第二小学"));
    }

    // ---------------------------------------------------------------- upload

    void uploadChecks()
    {
        openPage();
        // The checks come in order: category, then item, then entrants, and only then the
        // confirmation question.
        button("按钮4")->click();
        QCOMPARE(script_->lastMessage(), QStringLiteral("请先选择模型类别！"));
        choose(categories(), "A");
        button("按钮4")->click();
        QCOMPARE(script_->lastMessage(), QStringLiteral("请先选择模型项目！"));
        // A/07 has no entrants in the fixture.
        choose(items(), "07");  // no entrants
        button("按钮4")->click();
        QCOMPARE(script_->lastMessage(), QStringLiteral("当前项目无人员参赛，不能上传！"));
        choose(items(), "01");
        type("A001", {"1", "2", "3"});
        // Declining the confirmation stores nothing and leaves the button in its idle state.
        script_->answerConfirm(false);
        button("按钮4")->click();
        QCOMPARE(script_->questions().last(), QStringLiteral("是否将以上成绩进行上传！"));
        QCOMPARE(button("按钮4")->text(), QStringLiteral("上传成绩"));
        QVERIFY(button("按钮4")->isEnabled());
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
    }

    void uploadRows()
    {
        addRecord("s5", "A", "01", "A006", {4, 5, 6});                      // locked
        addRecord("s2", "A", "01", "A003", {QVariant()}, QStringLiteral("N"));  // a record exists, shown open
        // A server time far in the past, so that a stored time taken from it would fail the check
        // below.
        app::loginState().serverNow = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
        openPage();
        chooseItem("A", "01");
        type("A001", {"75.23", " 8 ", "1e1"});  // complete
        type("A002", {"1", "", "3"});           // incomplete
        type("A000", {"7,5", "1", "2"});        // no number
        type("A003", {"1", "2", "3"});          // record exists
        type("A006", {"9", "9", "9"});          // locked: never sent
        // Read from the server clock just before the upload.
        const QDateTime before = QDateTime::fromString(scalar(QStringLiteral("select now()")), Qt::ISODate);
        upload();
        // One row is stored (A001). A000 and A003 are refused, so two refusals. A002 is incomplete
        // and A006 locked, so neither is sent or counted.
        QCOMPARE(script_->messages(),
                 (QStringList{scoring::uploadDoneText(1), scoring::uploadRefusedText(2)}));
        QCOMPARE(script_->shown().last().kind, ui::MessageKind::Warning);
        // " 8 " is stored as 8 and "1e1" as 10. The unused score columns stay NULL, and scyh is
        // the uploading user.
        QCOMPARE(record("s1", "01", "A001", "cj1, cj2, cj3, cj4, cj10, scyh, sfyx"), QStringLiteral("75.23/8/10/-/-/hu1/Y"));
        // The name, sex and group come from the entry, not from the grid.
        QCOMPARE(record("s1", "01", "A001", "xsxm, xb, zb"), QStringLiteral("张三/男/1"));
        // A fresh server time, not the one read at login.
        const QDateTime stored = QDateTime::fromString(
            scalar(QStringLiteral("select scrq from zvk_cjb where sfzh='A001'")).replace(' ', 'T'), Qt::ISODate);
        // One second is allowed for the server's time resolution.
        QVERIFY2(stored >= before.addSecs(-1), qPrintable(stored.toString()));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 3);
        // Rows that already had a record keep it unchanged.
        QCOMPARE(record("s2", "01", "A003"), QStringLiteral("-/-/-/old/N"));
        QCOMPARE(record("s5", "01", "A006"), QStringLiteral("4/5/6/old/Y"));

        // Refilled: the stored row locked and grey, what was typed and not
        // stored still typed.
        const int a001 = rowOf("A001");
        QCOMPARE(grid()->scoreTexts(a001), (QStringList{"75.23", "8", "10"}));
        // Column 6 is A001's first score cell and column 8 its third.
        QVERIFY(grid()->isCellLocked(a001, 6) && grid()->cellBackground(a001, 8) == kGrey);
        QCOMPARE(grid()->scoreTexts(rowOf("A002")), (QStringList{"1", "", "3"}));
        QCOMPARE(grid()->scoreTexts(rowOf("A000")), (QStringList{"7,5", "1", "2"}));
        QCOMPARE(grid()->scoreTexts(rowOf("A003")), (QStringList{"1", "2", "3"}));
        QCOMPARE(grid()->scoreTexts(rowOf("A006")), (QStringList{"4", "5", "6"}));
        QCOMPARE(button("按钮4")->text(), QStringLiteral("上传成绩"));
        QVERIFY(button("按钮4")->isEnabled());

        // Uploading again stores nothing and shows nothing new but the refusals.
        script_->clear();
        upload();
        QCOMPARE(script_->messages(), (QStringList{scoring::uploadRefusedText(2)}));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 3);
    }

    void uploadTenScoresAndGroups()
    {
        // The entry and its form are both in group 32, which the grid shows as 青少年.
        addEntry("s2", "A", "06", "C001", QStringLiteral("青年"), QStringLiteral("男"), 32);
        exec(QStringLiteral("update zvk_bmxxb set zb=32 where yhm='s2'"));
        openPage();
        chooseItem("A", "06");
        type("C001", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        QCOMPARE(grid()->cellText(rowOf("C001"), ScoreEntryGrid::kGroupColumn), QStringLiteral("青少年"));
        upload();
        // All ten scores are stored, cj11 stays NULL, and the group is stored as 32.
        QCOMPARE(record("s2", "06", "C001", "cj1, cj5, cj10, cj11, zb"), QStringLiteral("1/5/10/-/32"));
    }

    void entryDeletedBeforeUpload()
    {
        openPage();
        chooseItem("A", "01");
        type("A001", {"1", "2", "3"});
        type("A002", {"4", "5", "6"});
        // Another client deletes the athlete while the grid still shows it.
        testdb::rootConnection(config_.databaseName)->exec(QStringLiteral("delete from zvk_xsbm where sfzh='A002'"));
        upload();
        // The deleted entry is refused, and the other row is still stored in the same upload.
        QCOMPARE(script_->messages(), (QStringList{scoring::uploadDoneText(1), scoring::uploadRefusedText(1)}));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb where sfzh='A002'")), 0);
    }

    void entryMovedOutOfScope()
    {
        scoring::UploadJob job;
        job.categoryCode = QStringLiteral("A");
        job.itemCode = QStringLiteral("01");
        job.userName = QStringLiteral("hu1");
        job.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
        // Row 1 belongs to 二中, outside hu1's scope. Row 2 has no entry. Both are refused by index,
        // and row 0 is stored.
        job.rows = {{QStringLiteral("s1"), QStringLiteral("A001"), {"1", "2", "3"}},
                    {QStringLiteral("s3"), QStringLiteral("A004"), {"1", "2", "3"}},    // at 二中
                    {QStringLiteral("s1"), QStringLiteral("nobody"), {"1", "2", "3"}}};  // no such entry
        db::ConnectionPtr own = app::openDatabaseConnection();
        const scoring::UploadOutcome outcome = scoring::uploadScores(own.get(), job);
        QVERIFY(outcome.committed);
        QCOMPARE(outcome.stored, 1);
        QCOMPARE(outcome.refused, (std::vector<int>{1, 2}));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 1);
    }

    // Rows meet their entries as the server matches entry numbers: letter
    // case and trailing blanks of ASCII letters aside, while full-width
    // letters of two cases are two entries.
    void uploadMatchesEntryNumbersAsTheServerDoes()
    {
        // Two entries whose numbers differ only in the case of a full-width letter.
        addEntry("s1", "A", "01", QStringLiteral("Ａ101"), QStringLiteral("全角大"), QStringLiteral("男"));
        addEntry("s1", "A", "01", QStringLiteral("ａ101"), QStringLiteral("全角小"), QStringLiteral("女"));
        scoring::UploadJob job;
        job.categoryCode = QStringLiteral("A");
        job.itemCode = QStringLiteral("01");
        job.userName = QStringLiteral("hu1");
        job.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
        job.rows = {{QStringLiteral("s1"), QStringLiteral("Ａ101"), {"1", "2", "3"}},
                    {QStringLiteral("s1"), QStringLiteral("ａ101"), {"4", "5", "6"}},
                    {QStringLiteral("s1"), QStringLiteral("a001 "), {"7", "8", "9"}}};
        db::ConnectionPtr own = app::openDatabaseConnection();
        const scoring::UploadOutcome outcome = scoring::uploadScores(own.get(), job);
        QVERIFY(outcome.committed);
        QCOMPARE(outcome.refused, std::vector<int>());
        QCOMPARE(outcome.stored, 3);
        QCOMPARE(record("s1", "01", QStringLiteral("Ａ101"), "cj1, xsxm"), QStringLiteral("1/全角大"));
        QCOMPARE(record("s1", "01", QStringLiteral("ａ101"), "cj1, xsxm"), QStringLiteral("4/全角小"));
        QCOMPARE(record("s1", "01", "A001", "cj1, xsxm"), QStringLiteral("7/张三"));
    }

    void lostConnectionStoresNothing()
    {
        scoring::UploadJob job;
        job.categoryCode = QStringLiteral("A");
        job.itemCode = QStringLiteral("01");
        job.userName = QStringLiteral("hu1");
        job.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
        for (const char* e : {"A001", "A002", "A006"})
            job.rows.push_back({e == QLatin1String("A006") ? "s5" : "s1", QString::fromLatin1(e), {"1", "2", "3"}});
        db::ConnectionPtr own = app::openDatabaseConnection();
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // The server thread of the upload's connection, so that root can kill it.
        const unsigned long id = own->threadId();
        // The callback receives each row's index. Killing the connection at row 1 breaks the
        // upload before it commits.
        const scoring::UploadOutcome outcome = scoring::uploadScores(own.get(), job, [&](int row) {
            if (row == 1)
                root->exec(QStringLiteral("KILL %1").arg(id));
        });
        QVERIFY(!outcome.committed);
        QCOMPARE(outcome.stored, 0);
        QVERIFY(outcome.error.isSet());
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
        // The failure text starts with kUploadFailed and puts the detail after a newline.
        QVERIFY(ui::writeFailureText(outcome.error, scoring::kUploadFailed).startsWith(scoring::kUploadFailed + '\n'));
    }

    void failureRollsBackAndKeepsTheGrid()
    {
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // A trigger on the server refuses A006's insert, so the upload fails after A001's row has
        // been sent.
        QVERIFY(root->exec(QStringLiteral(
                               "create trigger refuse_a006 before insert on zvk_cjb for each row "
                               "begin if new.sfzh='A006' then signal sqlstate '45000' set message_text='refused'; end if; end"))
                    .ok);
        openPage();
        chooseItem("A", "01");
        type("A001", {"1", "2", "3"});
        type("A006", {"4", "5", "6"});
        upload();
        // The trigger is dropped once the upload is done, before any check.
        root->exec(QStringLiteral("drop trigger refuse_a006"));
        // A failure shows only kUploadFailed, as an error. A001's row is rolled back along with
        // A006's.
        QCOMPARE(script_->messages(), (QStringList{scoring::kUploadFailed}));
        QCOMPARE(script_->lastShown().kind, ui::MessageKind::Error);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 0);
        // The grid keeps what was typed and does not lock the rows.
        QCOMPARE(grid()->scoreTexts(rowOf("A001")), (QStringList{"1", "2", "3"}));
        QCOMPARE(grid()->scoreTexts(rowOf("A006")), (QStringList{"4", "5", "6"}));
        QVERIFY(!grid()->isCellLocked(rowOf("A001"), 6));
    }

    // The connection is lost after the upload's COMMIT reached the server and
    // before its reply: the upload says the scores may have been stored, does
    // not run again, and the next action on the page shows the grid as stored,
    // what was typed and not stored still typed.
    void uploadWhoseCommitReplyIsLost()
    {
        // The login connection runs through a proxy that can cut the link after a chosen
        // statement.
        testdb::LoginThroughProxy login(config_);
        openPage();
        chooseItem("A", "01");
        type("A001", {"1", "2", "3"});
        type("A002", {"4", "5"});  // not complete: not uploaded
        // The next COMMIT reaches the server, and the link is cut after the server answers it.
        login.proxy().cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
        upload();
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(script_->messages(), QStringList{scoring::kUploadFailed + QStringLiteral(
                                                      "\n与数据库服务器的连接在服务器保存数据时断开，数据可能已经保存，"
                                                      "请在服务器恢复应答后重新查看。")});
        QCOMPARE(script_->lastShown().kind, ui::MessageKind::Error);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb where sfzh='A001' and cj1=1")), 1);
        // Neither the insert nor the COMMIT is sent a second time.
        QCOMPARE(login.proxy().timesRun(QStringLiteral("insert into zvk_cjb")), 1);
        QCOMPARE(login.proxy().timesRun(QStringLiteral("COMMIT")), 1);

        // Until the next action the grid is as it was.
        QVERIFY(!grid()->isCellLocked(rowOf("A001"), ScoreEntryGrid::kFirstScoreColumn));
        // The page waits for its next user action before it rereads the grid.
        QVERIFY(ui::waitsForReread(page_.get()));
        // A click on the grid counts as that action.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton);
        QVERIFY(!ui::waitsForReread(page_.get()));
        QVERIFY(grid()->isCellLocked(rowOf("A001"), ScoreEntryGrid::kFirstScoreColumn));
        // A002's incomplete scores, typed but never sent, survive the reread.
        QCOMPARE(grid()->scoreTexts(rowOf("A002")), (QStringList{"4", "5", ""}));
        // The reread adds no message of its own.
        QCOMPARE(script_->messages().size(), 1);
    }

    void twoConnectionsUploadTheSameRows()
    {
        scoring::UploadJob job;
        job.categoryCode = QStringLiteral("A");
        job.itemCode = QStringLiteral("01");
        job.userName = QStringLiteral("hu1");
        job.scope = scoring::entryScopeOf(db::UserRole::Unit, QStringLiteral("hu1"), kHost);
        // Four rows in all: two of s1 and two of s2.
        for (const char* e : {"A001", "A002"})
            job.rows.push_back({"s1", QString::fromLatin1(e), {"1", "2", "3"}});
        job.rows.push_back({"s2", "A003", {"1", "2", "3"}});
        job.rows.push_back({"s2", "A000", {"1", "2", "3"}});
        // Round 1 runs one job in reverse order, so the two connections take the rows in opposite
        // orders.
        scoring::UploadJob reversed = job;
        std::reverse(reversed.rows.begin(), reversed.rows.end());
        for (int round = 0; round < 3; ++round) {
            exec(QStringLiteral("delete from zvk_cjb"));
            db::ConnectionPtr c1 = app::openDatabaseConnection();
            db::ConnectionPtr c2 = app::openDatabaseConnection();
            scoring::UploadOutcome o1, o2;
            // Both threads upload the same rows at once, each on its own connection.
            std::thread t1([&] { o1 = scoring::uploadScores(c1.get(), job); });
            std::thread t2([&] { o2 = scoring::uploadScores(c2.get(), round == 1 ? reversed : job); });
            t1.join();
            t2.join();
            QVERIFY(o1.committed && o2.committed);
            // Each row is stored by exactly one connection. The four rows the other connection
            // also sent are refused.
            QCOMPARE(o1.stored + o2.stored, 4);
            QCOMPARE(static_cast<int>(o1.refused.size() + o2.refused.size()), 4);
            QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 4);
            // No pair of account and entry number appears twice.
            QCOMPARE(count(QStringLiteral("select count(distinct yhm, sfzh) from zvk_cjb")), 4);
        }
    }

    // More rows than one statement holds, with refusals in the middle of
    // each statement's rows. No statement passes the size of one on the
    // link, either way.
    void uploadSpanningStatements()
    {
        // 1205 one-score entries, more than one insert statement holds.
        const QStringList entries = manyEntries(1205);
        // Entry 1100 already has a record, so its row is refused.
        addRecord("s1", "A", "07", entries.at(1100), {QVariant()}, QStringLiteral("N"));
        scoring::UploadJob job = manyRowsJob(entries);
        // "3分" is not a number, so row 3 is refused.
        job.rows[3].scores = {QStringLiteral("3分")};
        // No entry has this number, so row 500 is refused.
        job.rows[500].entryNumber = QStringLiteral("nobody");
        // Row 1205 repeats row 7's entry, so the repeat is refused. 1206 rows minus 4 refusals
        // leaves 1202 stored.
        job.rows.push_back(job.rows[7]);  // the same entry twice
        testdb::LoginThroughProxy login(config_);
        db::ConnectionPtr own = app::openDatabaseConnection();
        // The proxy forgets sizes seen while the connection opened, so only the upload's
        // statements are measured.
        login.proxy().forgetLargest();
        const scoring::UploadOutcome outcome = scoring::uploadScores(own.get(), job);
        // The connection is closed before the largest sizes are read.
        own.reset();
        const testdb::StatementBreakingProxy::Largest largest = login.proxy().largest();
        // Both the largest command sent and the largest prepare answer received stay within
        // db::kMostStatementBytes.
        QVERIFY2(largest.command <= db::kMostStatementBytes && largest.prepareAnswer <= db::kMostStatementBytes,
                 qPrintable(QStringLiteral("command %1 bytes, answer %2 bytes").arg(largest.command).arg(largest.prepareAnswer)));
        // The rows were split across more than one insert.
        QVERIFY(login.proxy().timesRun(QStringLiteral("insert into zvk_cjb")) > 1);
        QVERIFY(outcome.committed);
        QCOMPARE(outcome.stored, 1202);
        QCOMPARE(outcome.refused, (std::vector<int>{3, 500, 1100, 1205}));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb where sfyx='Y'")), 1202);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb where sfzh in (?, ?)"), {entries.at(3), entries.at(500)}), 0);
        QCOMPARE(record("s1", "07", entries.at(1100)), QStringLiteral("-/-/-/old/N"));
        // The last entry is stored with 1204.5 from manyRowsJob, group 1 and the uploading user.
        QCOMPARE(record("s1", "07", entries.at(1204), "cj1, cj2, xsxm, zb, scyh, sfyx"), QStringLiteral("1204.5/-/甲/1/hu1/Y"));
    }

    // Two uploads whose rows overlap, each more than one statement holds:
    // the later insert finds some rows taken, refuses those and stores the rest.
    void overlappingUploadsAcrossStatements()
    {
        const QStringList entries = manyEntries(1205);
        const scoring::UploadJob all = manyRowsJob(entries);
        scoring::UploadJob part = all;
        // The first 600 rows in reverse order, so the two uploads meet from opposite ends.
        part.rows.resize(600);
        std::reverse(part.rows.begin(), part.rows.end());
        db::ConnectionPtr c1 = app::openDatabaseConnection();
        db::ConnectionPtr c2 = app::openDatabaseConnection();
        scoring::UploadOutcome o1, o2;
        std::thread t1([&] { o1 = scoring::uploadScores(c1.get(), part); });
        std::thread t2([&] { o2 = scoring::uploadScores(c2.get(), all); });
        t1.join();
        t2.join();
        QVERIFY(o1.committed && o2.committed);
        // Every entry is stored once. Whichever upload came second refuses the 600 overlapping
        // rows.
        QCOMPARE(o1.stored + o2.stored, 1205);
        QCOMPARE(static_cast<int>(o1.refused.size() + o2.refused.size()), 600);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_cjb")), 1205);
        QCOMPARE(count(QStringLiteral("select count(distinct sfzh) from zvk_cjb")), 1205);
    }

    // The button stays in its running state across item changes, and the
    // shutdown's cancel does not stop an upload short of its commit.
    void runningUploadKeepsItsButtonAndCommits()
    {
        openPage();
        chooseItem("A", "01");
        type("A001", {"1", "2", "3"});
        // A second client holds the entry: the upload waits for it.
        db::ConnectionPtr blocker = testdb::rootConnection(config_.databaseName);
        QVERIFY(blocker->beginTransaction());
        QVERIFY(blocker->query(QStringLiteral("select * from zvk_xsbm where sfzh='A001' and mxxm='01' for update")).isValid());
        script_->answerConfirm(true);
        button("按钮4")->click();
        QVERIFY(page_->isUploadRunning());
        QCOMPARE(button("按钮4")->text(), QStringLiteral("正在上传……"));
        QVERIFY(!button("按钮4")->isEnabled());
        // Changing to a manual item must not re-enable the button while the upload runs.
        choose(items(), "03");  // a manual item would enable the button
        QVERIFY(!button("按钮4")->isEnabled());
        QCOMPARE(button("按钮4")->text(), QStringLiteral("正在上传……"));

        // The upload is asked to cancel while it is still waiting on the lock.
        app::cancelAllWorkerJobs();
        // Rolling back after 300 ms releases the lock, so the waiting upload can go on.
        std::thread release([&] {
            QThread::msleep(300);
            blocker->rollback();
        });
        // The jobs are given up to 20 seconds to finish.
        QVERIFY(app::waitForAllWorkerJobs(20000));
        release.join();
        // The finished state reaches the page through its event loop, so the check is retried
        // until it holds.
        QTRY_VERIFY(!page_->isUploadRunning());
        QCOMPARE(script_->messages(), QStringList{scoring::uploadDoneText(1)});
        // The cancelled upload still stored A001 as hu1.
        QCOMPARE(record("s1", "01", "A001"), QStringLiteral("1/2/3/hu1/Y"));
        QVERIFY(button("按钮4")->isEnabled());
        QCOMPARE(button("按钮4")->text(), QStringLiteral("上传成绩"));
    }
};

QTEST_MAIN(ScoreEntryTest)
#include "score_entry_test.moc"
