// Page 参赛报名 driven as a unit user would: choosing a category, saving,
// changing and deleting the form, the period checks of every operation, the
// athlete limit, paging, deleting athletes, and the import, export and print
// of the unit's entries.
#include "exchange/BiffWriter.h"
#include "exchange/ExternalDb.h"
#include "exchange/IndependentReader.h"
#include "exchange/XlsFixtures.h"
#include "exchange/Templates.h"
#include "exchange/Workbook.h"
#include "registration/AthleteEntryDialog.h"
#include "registration/EntryFormSave.h"
#include "registration/EntryFormStore.h"
#include "registration/EntryImport.h"
#include "registration/EntryImportDialog.h"
#include "registration/HostUnitAnnouncementWindow.h"
#include "registration/RegistrationFormPanel.h"
#include "members/MemberFeeDialog.h"
#include "registration/RegistrationPage.h"
#include "app/AccountWriteCheck.h"
#include "app/AppSetup.h"
#include "app/WorkerJob.h"
#include "db/StatementSize.h"
#include "support/NumberBoxCases.h"
#include "support/PdfText.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/PrintCapture.h"
#include "ui/ReportList.h"

#include "RegistrationTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <QThread>

#include <memory>
#include <optional>
#include <thread>

using namespace registration;
using namespace regtest;

namespace {
// kCat is the category most tests open the page on; init gives it the four items A01 to A04 and
// six venues, and its Y here goes with the member button that is shown for it and hidden for
// kUpper.
const QString kCat = QStringLiteral("C1");    // school groups, membership
const QString kUpper = QStringLiteral("C2");  // upper groups
// kU1 is the account that init logs in with, and also the yhm that the assertions filter the
// tables by.
const QString kU1 = QStringLiteral("u1");
// kHost is the host unit that fillForm chooses; init links it to u1's account, gives it the C1
// announcement and passes it to setLoggedIn as the unit's own host unit.
const QString kHost = QStringLiteral("一中");

// The year and the minutes are fixed: day(3, 9, 10) is the ninth of month 3 at hour 10, which is
// the server moment init sets, and day(3, 1) is hour 0 of the first of month 3.
QDateTime day(int month, int d, int hour = 0) { return QDateTime(QDate(2026, month, d), QTime(hour, 0)); }

// An import sheet: the titles, then one row per athlete-item.
void writeImportSheet(const QString& path, const QList<QStringList>& rows, bool numberedEntries = false)
{
    // Three sheets are made and only the first is filled, so the reader meets a workbook whose
    // other sheets are empty.
    exchange::Workbook wb;
    for (const char* name : {"Sheet1", "Sheet2", "Sheet3"}) {
        exchange::Sheet s;
        s.name = QString::fromLatin1(name);
        wb.sheets.push_back(s);
    }
    exchange::Sheet& sheet = wb.sheets.front();
    // Row 0 holds the titles, 序号 followed by importTitles(), so each cell of a data row sits one
    // column to the right of its place in the row list.
    const QStringList titles = QStringList{QStringLiteral("序号")} + importTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles.at(c));
    // Data row r goes to sheet row r + 1 with the number r + 1 in column 0; the refusals below
    // call the first data row 第2行 and the third 第4行.
    for (int r = 0; r < rows.size(); ++r) {
        sheet.setNumber(r + 1, 0, r + 1);
        for (int c = 0; c < rows.at(r).size(); ++c) {
            // With numberedEntries the first cell, the entry number, is written as a number cell
            // (the text 3101 becomes 3101.0), so the import has to turn the number back into its
            // digits, as importAGoodSheet checks.
            if (c == 0 && numberedEntries)
                sheet.setNumber(r + 1, 1, rows.at(r).at(0).toDouble());
            else
                sheet.setText(r + 1, c + 1, rows.at(r).at(c));
        }
    }
    // The whole file is the output of buildXlsFile; if the file cannot be opened, the QVERIFY
    // fails the test and nothing is written.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(exchange::buildXlsFile(wb));
}

// Writes the rows into an import sheet, reads it back as the dialog does and
// imports it for u1 in C1; a sheet that cannot be read fails the import.
ImportOutcome importSheetRows(const QList<QStringList>& rows)
{
    // The temporary folder lasts until the function returns, and the sheet has been read by then;
    // only the parsed rows are passed on.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导入.xls"));
    writeImportSheet(path, rows);
    const ImportSheet sheet = readImportSheet(path);
    // A sheet that cannot be read becomes an outcome that carries the reader's failure text as its
    // message, and its other fields keep their defaults, so callers compare the message and the
    // status just as they do for a refused import.
    if (!sheet.ok) {
        ImportOutcome unread;
        unread.message = sheet.failure;
        return unread;
    }
    // The rows go through conn() straight to importEntries, without the page or the import dialog,
    // which is why these import tests need no page.
    return importEntries(conn(), kU1, kCat, sheet.rows);
}
}  // namespace

// Each test slot works on tables that init fills anew and, where it needs one, on a page that
// openPageOn builds; the helpers reach widgets by their object names, and cleanup tears the page
// down before the next slot.
class RegistrationPageTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // openPageOn replaces page_ and cleanup resets it, so no page outlives its test and no old
    // page is still alive when init refills the tables.
    std::unique_ptr<RegistrationPage> page_;

    // Finds a widget below the page by its object name through testui::findNamed; the names are
    // the page's own, used as they stand.
    template <typename T>
    T* child(const char* name)
    {
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    // In the athlete grid, row 0 is the title row for cellText, so pagingOf45 reads N001, the
    // first athlete, from row 1.
    ui::CellGrid* grid() { return child<ui::CellGrid>("高级表格1"); }
    // Column 0 of the category list holds the code that selectCategory matches, and column 2 shows
    // the category's period.
    ui::ReportList* categories() { return child<ui::ReportList>("模型类别_超级列表框2"); }
    QComboBox* hostUnits() { return child<QComboBox>("组合框1"); }
    QRadioButton* radio(const char* name) { return child<QRadioButton>(name); }

    // Selects the first row whose code matches; when no row has the code the test fails through
    // QFAIL, which reports that the category is not listed.
    void selectCategory(const QString& code)
    {
        for (int r = 0; r < categories()->rowCount(); ++r)
            if (categories()->text(r, 0) == code) {
                categories()->selectRow(r);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("category %1 not listed").arg(code)));
    }

    // Puts text in every box the save checks but sets no group radio; insertThenUpdateTheForm
    // relies on that gap for its first refusal.
    void fillForm()
    {
        box("编辑框8")->setText(QStringLiteral("第一中学"));
        box("编辑框10")->setText(QStringLiteral("人民路1号"));
        box("编辑框12")->setText(QStringLiteral("310000"));
        box("编辑框14")->setText(QStringLiteral("0571-1"));
        box("预计参赛人数_编辑框")->setText(QStringLiteral("30"));
        box("编辑框16")->setText(QStringLiteral("王领队"));
        box("编辑框18")->setText(QStringLiteral("139"));
        box("编辑框20")->setText(QStringLiteral("李教练"));
        box("编辑框22")->setText(QStringLiteral("138"));
        // The eight lodging boxes get 1 to 8 in their order, so a stored value shows which box it
        // came from: the inserted row reads 1 from 编辑框58 and 8 from 编辑框75.
        const char* lodging[] = {"编辑框58", "编辑框61", "编辑框63", "编辑框65", "编辑框68", "编辑框70", "编辑框73", "编辑框75"};
        for (int i = 0; i < 8; ++i)
            box(lodging[i])->setText(QString::number(i + 1));
        // Chooses 一中 by its text; if the page does not offer it, findText gives -1 and the combo
        // is left with nothing chosen.
        hostUnits()->setCurrentIndex(hostUnits()->findText(kHost));
    }

    // n athletes of u1 in C1, one item each, sequences 0..n-1.
    void addAthletes(int n, int from = 1)
    {
        // A worked case: addAthletes(3) adds N001 选手1 in A01 with sequence 0, N002 选手2 in A02 with
        // sequence 1, and N003 选手3 in A01 with sequence 2; from shifts both the numbers and the
        // sequences.
        for (int i = from; i < from + n; ++i)
            addEntry(kU1, kCat, QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("选手%1").arg(i),
                     i % 2 ? QStringLiteral("A01") : QStringLiteral("A02"), i - 1);
        // recount runs once after the direct inserts; the count box 编辑框52 then reads, for example,
        // 21人（共21项） for 21 athletes with one item each.
        recount(kU1, kCat);
    }

    // Each call builds a new page, so no selection or context from an earlier page carries over;
    // load fills the lists before a category can be selected.
    void openPageOn(const QString& category)
    {
        page_ = std::make_unique<RegistrationPage>();
        page_->load();
        selectCategory(category);
    }

    // The page context holds two parallel lists: the position of the code in itemColumnCodes picks
    // the grid column from itemColumnIndexes.
    int gridColumn(const QString& item) const
    {
        return page_->context().itemColumnIndexes.at(page_->context().itemColumnCodes.indexOf(item));
    }

private slots:
    // Runs once for the whole class: it sets up the QApplication that QTEST_MAIN made in the same
    // way the program does, creates a new database and keeps config_ for the root and proxy
    // connections that later tests open.
    void initTestCase()
    {
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    // Runs before each slot: it empties and refills the tables and resets the server clock
    // override, so the rows and clock of one test never reach the next.
    void init()
    {
        testdb::resetTables(config_);
        resetServerNow();
        addUnit(kU1, QStringLiteral("第一中学"));
        addUnit(QStringLiteral("u2"), QStringLiteral("第二中学"));
        // A host unit is linked to an account by its second argument: 一中 to u1, 二中 to u2, 三中 to 无,
        // 四中 to NULL, and 五中 and 六中 to u5 and u6, which init never adds.
        addHostUnit(kHost, QStringLiteral("第一中学|u1"));
        addHostUnit(QStringLiteral("二中"), QStringLiteral("第二中学|u2"));
        addHostUnit(QStringLiteral("三中"), QStringLiteral("无"));
        addHostUnit(QStringLiteral("四中"), QVariant());
        addHostUnit(QStringLiteral("五中"), QStringLiteral("x|u5"));
        addHostUnit(QStringLiteral("六中"), QStringLiteral("x|u6"));
        // The Y of C1 and the N of C2 go with the 会员信息 button, which upperGroupCategory finds
        // hidden for C2; whether a category is listed depends on sfqy.
        addCategory(kCat, QStringLiteral("航空模型"), QStringLiteral("Y"), 3);
        addCategory(kUpper, QStringLiteral("车辆模型"), QStringLiteral("N"), 3);
        // C9 is inserted with sfqy N; categoryListAndEmptyForm counts two listed categories, so C9
        // is left out.
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('C9', '停用类别', 'N')"));
        // Each item carries a group number: A01 1, A02 3, A03 5, A04 7. Taking the radio suffixes
        // 1, 2 and 4 as parts, 3 opens A02 to 小学 and 初中, and 5 opens A03 to 小学 and 高中; this is why
        // the 初中 grid holds only A02 and A04.
        Item a02{QStringLiteral("A02"), QStringLiteral("定点着陆"), 3};
        // An item whose remark is Y gets a 备注 column. A03, which also has teammates Y, takes two
        // more print columns, so 小学 prints 4 items + 3 = 7 item columns, the 6 + 7 = 13 of
        // printTheFormPageByPage.
        a02.remark = QStringLiteral("Y");
        Item a03{QStringLiteral("A03"), QStringLiteral("手掷留空"), 5};
        a03.remark = a03.teammates = QStringLiteral("Y");
        addItem(kCat, {QStringLiteral("A01"), QStringLiteral("直线竞速"), 1});
        addItem(kCat, a02);
        addItem(kCat, a03);
        addItem(kCat, {QStringLiteral("A04"), QStringLiteral("仿真外观"), 7});
        // C2's items use the group numbers 96, 128 and 160; upperGroupCategory shows which upper
        // radios these numbers enable and which they leave disabled.
        addItem(kUpper, {QStringLiteral("B01"), QStringLiteral("公开组"), 96});
        addItem(kUpper, {QStringLiteral("B02"), QStringLiteral("少年组"), 128});
        addItem(kUpper, {QStringLiteral("B03"), QStringLiteral("混合"), 160});
        // The venue arguments are the category, the host unit, qzcs, sfcy and an announcement. The
        // test that later closes 二中 sets sfcy to N, matching the fourth argument given here; of
        // the six venues, only 一中 and 二中 end up in C1's host list.
        addVenue(kCat, kHost, QStringLiteral("Y"), QString(), QStringLiteral("本校体育馆，早八点检录。"));
        addVenue(kCat, QStringLiteral("二中"), QStringLiteral("N"), QStringLiteral("Y"));
        addVenue(kCat, QStringLiteral("三中"), QStringLiteral("Y"), QStringLiteral("Y"));   // linked to none
        addVenue(kCat, QStringLiteral("四中"), QStringLiteral("Y"), QStringLiteral("Y"));   // linked to none
        addVenue(kCat, QStringLiteral("五中"), QVariant(), QStringLiteral("Y"));           // qzcs NULL
        addVenue(kCat, QStringLiteral("六中"), QStringLiteral("N"), QStringLiteral("N"));  // declined
        addVenue(kUpper, kHost, QStringLiteral("Y"), QString());
        // The settings period spans the whole year with a per-category maximum of 30 athletes, so
        // the period and limit checks pass unless a test narrows them.
        setSettingsPeriod(day(1, 1), day(12, 31), 30);
        // The unit logs in as u1 with 一中 as its host unit; the login's notion of now and the
        // server clock are then set to the same moment, and the print date reads that moment.
        testdb::setLoggedIn(kU1, db::UserRole::Unit, QStringLiteral("第一中学"), kHost);
        app::loginState().serverNow = day(3, 9, 10);
        setServerNow(day(3, 9, 10));
    }

    // The page goes first, then the clock override, and last the wait for worker jobs such as an
    // export that the page started, so that no job runs on into the next init.
    void cleanup()
    {
        page_.reset();
        resetServerNow();
        app::waitForAllWorkerJobs();
    }

    // ------------------------------------------------------- the category

    void categoryListAndEmptyForm()
    {
        openPageOn(kCat);
        // Two rows are listed: C1 and C2, but not the disabled C9.
        QCOMPARE(categories()->rowCount(), 2);  // the disabled one is not offered
        QCOMPARE(categories()->text(0, 2), QStringLiteral("2000年1月1日-2099年12月31日"));
        QCOMPARE(child<ui::ReportList>("模型类别_超级列表框3")->rowCount(), 4);
        // entryFormState 1 means no form is stored; a successful insert turns it to 2, and
        // deleting the form returns it to 1, as the later tests show.
        QCOMPARE(page_->context().entryFormState, 1);
        QCOMPARE(child<QPushButton>("按钮8")->text(), QStringLiteral("报名"));
        QVERIFY(!child<QPushButton>("按钮10")->isEnabled());
        QCOMPARE(child<QLabel>("标签22")->text(), QStringLiteral("* 当前项目还未进行报名"));
        // Every button that works on a stored form or its athletes stays disabled while no form
        // exists.
        for (const char* b : {"按钮11", "按钮12", "按钮13", "按钮14", "按钮19", "按钮41", "参赛学校_按钮23"})
            QVERIFY2(!child<QPushButton>(b)->isEnabled(), b);
        QVERIFY(!child<QPushButton>("会员信息_超级按钮1")->isHidden());
        // Sets 1, 3, 5, 7: 小学, 初中 and 高中 may be chosen, nothing else.
        QVERIFY(!radio("单选框1_1")->isHidden());
        QVERIFY(radio("单选框19_1")->isHidden());
        // Radio names end in the group number they stand for: clicking 单选框2_2 stores zb 2, and a
        // form with group 4 checks 单选框3_4. The 8 and 16 radios stay disabled because no C1 item's
        // number contains them.
        QVERIFY(radio("单选框1_1")->isEnabled() && radio("单选框2_2")->isEnabled() && radio("单选框3_4")->isEnabled());
        QVERIFY(!radio("单选框4_8")->isEnabled() && !radio("单选框19_16")->isEnabled());
        // Host units: forced or opted in, and linked to an account.
        QStringList offered;
        // The combo's order is not what is tested, so both lists are sorted; 三中, 四中, 五中 and 六中
        // must all be missing, and no unit is chosen yet.
        for (int i = 0; i < hostUnits()->count(); ++i)
            offered << hostUnits()->itemText(i);
        offered.sort();
        QStringList expected{kHost, QStringLiteral("二中")};
        expected.sort();
        QCOMPARE(offered, expected);
        QCOMPARE(hostUnits()->currentIndex(), -1);
        // With no form, the count box shows zero athletes and zero entries, and the first lodging
        // box shows 0.
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("0人（共0项）"));
        QCOMPARE(box("编辑框58")->text(), QStringLiteral("0"));
    }

    void upperGroupCategory()
    {
        openPageOn(kUpper);
        // Choosing C2 swaps the radio sets: the school radios such as 单选框1_1 are hidden and the
        // upper 单选框19_* set is shown.
        QVERIFY(radio("单选框1_1")->isHidden());
        QVERIFY(!radio("单选框19_2")->isHidden());
        QVERIFY(radio("单选框19_1")->isEnabled());   // 青少年 by 96
        QVERIFY(radio("单选框19_2")->isEnabled());   // 公开 by 96
        QVERIFY(radio("单选框19_3")->isEnabled());   // 少年 by 128
        QVERIFY(!radio("单选框19_4")->isEnabled());  // 160 is not handled
        QVERIFY(child<QPushButton>("会员信息_超级按钮1")->isHidden());
        // A second load shows the school set again, so load resets the radios before any category
        // is chosen.
        page_->load();
        QVERIFY(!radio("单选框1_1")->isHidden());
        QVERIFY(radio("单选框19_2")->isHidden());
    }

    // 会员信息 opens the member fee dialog for the logged-in unit and the
    // chosen category, showing and printing only.
    void memberButtonOpensTheFeeDialog()
    {
        openPageOn(kCat);
        // A fee row for C1 is stored before the click, so the dialog has a row to show for the
        // chosen category.
        exec(QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfxm, sfje) values (?, 1, '', 40)"), {kCat});
        // The watcher's callback checks the dialog while it is open: the label joins code and name
        // with a dot, and the hidden 按钮1 leaves showing and printing only.
        ModalWatcher<members::MemberFeeDialog> watcher([](members::MemberFeeDialog* d) {
            QCOMPARE(d->findChild<QLabel*>(QStringLiteral("透明标签1"))->text(), QStringLiteral("C1.航空模型"));
            QVERIFY(d->findChild<QPushButton*>(QStringLiteral("按钮1"))->isHidden());
        });
        click("会员信息_超级按钮1");
        QVERIFY(watcher.opened());
    }

    // ----------------------------------------------------------- the form

    void insertThenUpdateTheForm()
    {
        openPageOn(kCat);
        ui::DialogScript script;
        fillForm();
        // No group radio is checked yet, so this save is refused. The next save, with a group but
        // an empty 编辑框18, is refused with the same text, which gives two equal messages.
        click("按钮8");  // no group chosen
        radio("单选框2_2")->click();
        box("编辑框18")->clear();
        click("按钮8");
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("各项目都须填写完整!!!"), QStringLiteral("各项目都须填写完整!!!")}));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb")), qint64(0));

        box("编辑框18")->setText(QStringLiteral("139"));
        click("按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("报名信息添加成功"));
        // Reading the row: zb 2 comes from 单选框2_2, yjcsrs 30 from the expected-count box, csrs and
        // user6 start at 0, the 1 and 8 come from the first and last lodging boxes, and dddw 一中
        // comes from the combo.
        QCOMPARE(rows(QStringLiteral("select yhm, mxlb, xx, zb, yjcsrs, csrs, user6, ldbzsrs, xsgzsts, dddw, user5 from zvk_bmxxb")),
                 QStringList{QStringLiteral("u1|C1|第一中学|2|30|0|0|1|8|一中|")});
        QCOMPARE(child<QPushButton>("按钮8")->text(), QStringLiteral("修改"));
        QVERIFY(child<QPushButton>("按钮10")->isEnabled());
        QVERIFY(child<QPushButton>("按钮11")->isEnabled());
        QCOMPARE(page_->context().entryFormState, 2);
        QCOMPARE(page_->context().entryFormGroupCode, 2);
        // The grid laid out for 初中: A02 (备注), A04; A01 (小学 only) and A03 (小学, 高中) left out.
        QCOMPARE(page_->context().itemColumnCodes, (QStringList{QStringLiteral("A02"), QStringLiteral("A04")}));
        QCOMPARE(grid()->gridColumns(), 9);
        QCOMPARE(grid()->cellText(0, 7), QStringLiteral("备注"));

        // The second save asks first, then updates (the group stays).
        radio("单选框1_1")->click();
        box("编辑框8")->setText(QStringLiteral("第一中学（新）"));
        script.answerConfirm(false);
        click("按钮8");
        QCOMPARE(scalar(QStringLiteral("select xx from zvk_bmxxb")), QStringLiteral("第一中学"));
        // An empty address on an update gives the update's own refusal text, not the insert's
        // 各项目都须填写完整.
        box("编辑框10")->clear();
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改中的信息，必须填写完整！"));
        box("编辑框10")->setText(QStringLiteral("新路2号"));
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        // zb stays 2 although 单选框1_1 was clicked before the update.
        QCOMPARE(rows(QStringLiteral("select xx, xxdz, zb from zvk_bmxxb")),
                 QStringList{QStringLiteral("第一中学（新）|新路2号|2")});
        // The context takes the new name too, so later operations use it without a reload.
        QCOMPARE(page_->context().entryFormUnitName, QStringLiteral("第一中学（新）"));
    }

    // A number box of the form is stored as the number it shows, or the save
    // is refused, names the box and stores nothing. "typed" goes through the
    // keyboard; "set" puts the text in the box as code would, past the
    // box's own check, which the save must not trust.
    void numberBoxesStoreWhatTheyShow_data()
    {
        QTest::addColumn<bool>("update");    // 修改 of a stored form, else 报名
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");     // the box afterwards
        QTest::addColumn<QString>("stored");    // empty: refused
        QTest::addColumn<QString>("refusal");
        const struct {
            const char* name;
            const char* box;
            const char* column;
            const char* refusal;
        } boxes[] = {{"expected", "预计参赛人数_编辑框", "yjcsrs", "预计参赛人数须填写整数！"},
                     {"athletes' lodging", "编辑框68", "xsbzsrs", "住宿人数和天数须填写整数！"}};
        // The shared cases, plus one where seven digits are typed: the box keeps five, shows
        // 12345, and 12345 is stored.
        std::vector<testui::NumberBoxCase> cases = testui::wholeNumberBoxCases();
        cases.push_back({"past the box", true, "1234567", "12345", "12345"});
        // There are 2 save modes × 2 boxes × the cases rows, named for example 修改, expected, typed
        // past the box.
        for (const bool update : {false, true})
            for (const auto& b : boxes)
                for (const auto& c : cases) {
                    // A box the keyboard left empty fails the form's own test.
                    const QString incomplete = update ? QStringLiteral("修改中的信息，必须填写完整！")
                                                      : QStringLiteral("各项目都须填写完整!!!");
                    // When the box ends up empty, the completeness check refuses before the number
                    // check does, with the 报名 or 修改 wording; any other refusal is the box's own
                    // message.
                    const QString refusal = QString::fromUtf8(c.shown).isEmpty() ? incomplete : QString::fromUtf8(b.refusal);
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3 %4")
                                                 .arg(update ? QStringLiteral("修改") : QStringLiteral("报名"),
                                                      QString::fromUtf8(b.name),
                                                      c.typed ? QStringLiteral("typed") : QStringLiteral("set"),
                                                      QString::fromUtf8(c.name))))
                        << update << QString::fromUtf8(b.box) << QString::fromUtf8(b.column) << c.typed
                        << QString::fromUtf8(c.text) << QString::fromUtf8(c.shown) << QString::fromUtf8(c.stored)
                        << refusal;
                }
    }

    void numberBoxesStoreWhatTheyShow()
    {
        QFETCH(bool, update);
        QFETCH(QString, boxName);
        QFETCH(QString, column);
        QFETCH(bool, typed);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        // For 修改 the form is stored first so that the page opens on it; for 报名 the form is filled
        // and a group chosen, so that only the number box can fail the save.
        if (update)
            addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        openPageOn(kCat);
        if (!update) {
            fillForm();
            radio("单选框1_1")->click();
        }
        const QString form = QStringLiteral("select * from zvk_bmxxb");
        // The whole table is kept, so a refused save can be shown to change nothing at all, not
        // just the one column.
        const QStringList before = rows(form);
        QLineEdit* numberBox = box(boxName.toUtf8().constData());
        // The box is cleared first, so typed text does not join what fillForm or the stored form
        // put there.
        numberBox->clear();
        if (typed)
            testui::typeText(numberBox, text);
        else
            numberBox->setText(text);
        // What the box shows is checked before the save: typed text passes the box's own check,
        // while text set directly does not.
        QCOMPARE(numberBox->text(), shown);
        ui::DialogScript script;
        // Only the update asks for confirmation; the insert saves without a question.
        if (update)
            script.answerConfirm(true);
        click("按钮8");
        // An empty stored value means a refusal: exactly one message, the table as it was, and the
        // state unchanged (2 for a stored form, 1 otherwise).
        if (stored.isEmpty()) {
            QCOMPARE(script.messages(), QStringList{refusal});
            QCOMPARE(rows(form), before);
            QCOMPARE(page_->context().entryFormState, update ? 2 : 1);
        } else {
            QCOMPARE(script.messages(),
                     QStringList{update ? QStringLiteral("修改成功") : QStringLiteral("报名信息添加成功")});
            // On success the column is read by the unit and category keys and compared as text
            // with the expected number.
            QCOMPARE(scalar(QStringLiteral("select %1 from zvk_bmxxb where yhm=? and mxlb=?").arg(column), {kU1, kCat}),
                     stored);
        }
        // Saved or refused, the save leaves the box showing the same text.
        QCOMPARE(numberBox->text(), shown);
    }

    // 打印 prints the numbers the form holds in the database: not one a
    // refused save left in its box, nor one not saved yet.
    void printShowsTheStoredNumbers()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        openPageOn(kCat);
        ui::PrintCapture capture;
        // printed clicks 打印, takes the last sheet captured and joins cells 1 up to the print
        // column count of one row with '|', so contains() can match neighbouring cells: row 5
        // holds the expected count and row 7 the lodging text.
        auto printed = [&](int row) {
            click("参赛学校_按钮23");
            const ui::PrintDataSource sheet = capture.printed().last();
            QStringList cells;
            for (int c = 1; c <= ui::printColumnCount(sheet); ++c)
                cells << sheet.cellText(row, c);
            return cells.join(QLatin1Char('|'));
        };
        // The 30, and the 10, 8 and 3 of the lodging line, come from the form that addForm stored.
        QVERIFY(printed(5).contains(QStringLiteral("|30       |实际参赛人数|")));
        QVERIFY(printed(7).contains(QStringLiteral("|男（10）人（3）天  女（8）人（3）天")));

        // A 40 that is typed but not saved leaves the print at the stored 30.
        box("预计参赛人数_编辑框")->clear();
        testui::typeText(box("预计参赛人数_编辑框"), QStringLiteral("40"));
        QVERIFY(printed(5).contains(QStringLiteral("|30       |实际参赛人数|")));

        ui::DialogScript script;
        // 1,000 set directly into the box is refused, and neither it nor the unsaved 40 reaches
        // the print.
        box("编辑框68")->setText(QStringLiteral("1,000"));
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("住宿人数和天数须填写整数！")});
        QVERIFY(printed(5).contains(QStringLiteral("|30       |实际参赛人数|")));
        QVERIFY(printed(7).contains(QStringLiteral("|男（10）人（3）天  女（8）人（3）天")));

        // The same 1,000 typed through the keyboard is saved as 1000, together with the 40 still
        // in its box, and both then print, the lodging value as the 男 figure.
        box("编辑框68")->clear();
        testui::typeText(box("编辑框68"), QStringLiteral("1,000"));
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(scalar(QStringLiteral("select concat(yjcsrs, '|', xsbzsrs) from zvk_bmxxb")), QStringLiteral("40|1000"));
        QVERIFY(printed(5).contains(QStringLiteral("|40       |实际参赛人数|")));
        QVERIFY(printed(7).contains(QStringLiteral("|男（1000）人（3）天  女（8）人（3）天")));
    }

    void storedFormLoadsAndNeedsAnOfferedHostUnit()
    {
        // The form is stored with group 4 and host 六中, and 21 athletes fill two pages at 20 a
        // page.
        addForm(kU1, kCat, 4, QStringLiteral("第一中学"), QStringLiteral("六中"));
        addAthletes(21);
        openPageOn(kCat);
        QCOMPARE(page_->context().entryFormState, 2);
        // A stored form checks its group and disables the group radios, so 修改 cannot change the
        // group.
        QVERIFY(radio("单选框3_4")->isChecked());
        for (const char* r : {"单选框1_1", "单选框2_2", "单选框3_4", "单选框19_2"})
            QVERIFY2(!radio(r)->isEnabled(), r);
        QCOMPARE(box("编辑框8")->text(), QStringLiteral("第一中学"));
        QCOMPARE(box("编辑框58")->text(), QStringLiteral("2"));
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("21人（共21项）"));
        QCOMPARE(box("页数_编辑框23")->text(), QStringLiteral("1"));
        QCOMPARE(box("总页数_编辑框24")->text(), QStringLiteral("2"));
        // Once a form exists, the "not yet registered" label is empty.
        QCOMPARE(child<QLabel>("标签22")->text(), QString());
        // 六中 declined the category: no host unit is chosen, and the form is
        // not changed until one of the offered units is.
        QCOMPARE(hostUnits()->currentIndex(), -1);
        QCOMPARE(hostUnits()->findText(QStringLiteral("六中")), -1);
        box("编辑框10")->setText(QStringLiteral("新路2号"));
        ui::DialogScript script;
        script.answerConfirm(true);
        click("按钮8");
        // The save is refused because no host unit is chosen, and the stored address 路1号 and 六中
        // both stay.
        QCOMPARE(script.lastMessage(), QStringLiteral("修改中的信息，必须填写完整！"));
        QCOMPARE(rows(QStringLiteral("select xxdz, dddw from zvk_bmxxb")), QStringList{QStringLiteral("路1号|六中")});
        hostUnits()->setCurrentIndex(hostUnits()->findText(QStringLiteral("二中")));
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(rows(QStringLiteral("select xxdz, dddw from zvk_bmxxb")), QStringList{QStringLiteral("新路2号|二中")});
    }

    // The host unit withdraws from the category (its own page, another
    // client) after the unit's page listed it: the form is not saved there,
    // neither new nor changed, and the unit chooses among the units offered now.
    void aHostUnitThatNoLongerOffersTheCategoryIsRefused()
    {
        // A second connection stands for the host unit's own client, whose writes reach the tables
        // behind the page's back.
        db::ConnectionPtr host = app::openDatabaseConnection();
        QVERIFY(host);
        openPageOn(kCat);
        ui::DialogScript script;
        fillForm();
        hostUnits()->setCurrentIndex(hostUnits()->findText(QStringLiteral("二中")));
        radio("单选框1_1")->click();
        // The page listed 二中 and 二中 is chosen; the host closes the category only after that.
        QVERIFY(host->exec(QStringLiteral("update zvk_mxjsdw set sfcy='N' where mxlb='C1' and dddw='二中'")).ok);
        click("按钮8");
        QCOMPARE(script.lastMessage(), hostUnitNotOfferedMessage());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb")), qint64(0));
        // Nothing was stored, so the page stays in state 1.
        QCOMPARE(page_->context().entryFormState, 1);
        // The typed boxes stay; the list holds the units offered now, none chosen.
        QCOMPARE(box("编辑框8")->text(), QStringLiteral("第一中学"));
        QCOMPARE(hostUnits()->findText(QStringLiteral("二中")), -1);
        QCOMPARE(hostUnits()->currentIndex(), -1);
        // Choosing an offered unit is all the next insert needs, because the typed boxes and the
        // group radio are still set.
        hostUnits()->setCurrentIndex(hostUnits()->findText(kHost));
        click("按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("报名信息添加成功"));
        QCOMPARE(scalar(QStringLiteral("select dddw from zvk_bmxxb")), kHost);

        // A change to a host unit that has just been unlinked from its account.
        QVERIFY(host->exec(QStringLiteral("update zvk_mxjsdw set sfcy='Y' where mxlb='C1' and dddw='二中'")).ok);
        openPageOn(kCat);
        hostUnits()->setCurrentIndex(hostUnits()->findText(QStringLiteral("二中")));
        // Setting user2 to 无 unlinks 二中 as 三中 is unlinked in init, so the change is refused and
        // the row keeps the values of the first save.
        QVERIFY(host->exec(QStringLiteral("update zvk_dddw set user2='无' where dwmc='二中'")).ok);
        box("编辑框10")->setText(QStringLiteral("新路2号"));
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.lastMessage(), hostUnitNotOfferedMessage());
        QCOMPARE(rows(QStringLiteral("select xxdz, dddw from zvk_bmxxb")), QStringList{QStringLiteral("人民路1号|一中")});
    }

    // The host unit's own page withdraws while it holds the venue row: the
    // unit's save waits for it and then sees the withdrawal, so no form is
    // ever stored at a venue that has just closed.
    void aSaveWaitsForTheHostUnitsWithdrawal()
    {
        db::ConnectionPtr host = app::openDatabaseConnection();
        QVERIFY(host);
        openPageOn(kCat);
        ui::DialogScript script;
        fillForm();
        hostUnits()->setCurrentIndex(hostUnits()->findText(QStringLiteral("二中")));
        radio("单选框1_1")->click();
        // Inside one open transaction, the host locks its venue row with FOR UPDATE, finds no
        // forms stored at it and closes it, without committing yet.
        QVERIFY(host->beginTransaction());
        QVERIFY(host->query(QStringLiteral("select qzcs from zvk_mxjsdw where mxlb='C1' and dddw='二中' for update")).isValid());
        QCOMPARE(host->query(QStringLiteral("select count(*) from zvk_bmxxb where dddw='二中' and mxlb='C1'")).readText(0),
                 QStringLiteral("0"));
        QVERIFY(host->exec(QStringLiteral("update zvk_mxjsdw set sfcy='N' where mxlb='C1' and dddw='二中'")).ok);
        // The commit runs on another thread after 300 ms, while click blocks the main thread
        // inside the save; the save has to wait on the locked row and then read the committed sfcy
        // N.
        std::thread commitLater([&] {
            QThread::msleep(300);
            host->commit();
        });
        click("按钮8");
        // join comes before the asserts, so host is no longer in use on the other thread when they
        // run.
        commitLater.join();
        QCOMPARE(script.lastMessage(), hostUnitNotOfferedMessage());
        // No form is stored at 二中 whichever statement the server saw first.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb where dddw='二中'")), qint64(0));
    }

    // Another client changes or deletes the unit's form while the page shows
    // it: the page's save writes nothing, says so, and shows the form anew.
    void aFormChangedElsewhereIsNotOverwritten_data()
    {
        QTest::addColumn<QString>("change");  // by the other client
        QTest::addColumn<QString>("shownAfter");  // 编辑框18 after the page read again
        QTest::addColumn<int>("stateAfter");
        // A corrected phone shows on the reread; a change of host unit alone also counts as a
        // change; and a deleted form puts the page back in state 1 with empty boxes.
        QTest::newRow("leader phone corrected") << "update zvk_bmxxb set lddh='137' where yhm='u1'" << "137" << 2;
        QTest::newRow("host unit chosen") << "update zvk_bmxxb set dddw='二中' where yhm='u1'" << "139" << 2;
        QTest::newRow("form deleted") << "delete from zvk_bmxxb where yhm='u1'" << "" << 1;
    }
    void aFormChangedElsewhereIsNotOverwritten()
    {
        QFETCH(QString, change);
        QFETCH(QString, shownAfter);
        QFETCH(int, stateAfter);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        openPageOn(kCat);
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        QVERIFY(other->exec(change).ok);
        // stored is taken after the other client's change, so the refused save must leave exactly
        // that table.
        const QStringList stored = rows(QStringLiteral("select * from zvk_bmxxb"));
        box("编辑框10")->setText(QStringLiteral("新路2号"));
        ui::DialogScript script;
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(rows(QStringLiteral("select * from zvk_bmxxb")), stored);
        QCOMPARE(page_->context().entryFormState, stateAfter);
        QCOMPARE(box("编辑框18")->text(), shownAfter);
        // 路1号 is the address addForm stored, shown again on the reread; with the form deleted, the
        // box is emptied.
        QCOMPARE(box("编辑框10")->text(), stateAfter == 2 ? QStringLiteral("路1号") : QString());
    }

    // A second window of the same unit made the form first: the first
    // window's insert writes nothing and shows the stored form.
    void aFormMadeElsewhereIsNotMadeTwice()
    {
        openPageOn(kCat);
        fillForm();
        radio("单选框1_1")->click();
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        // The other window stores group 2 while this page chose 1; after the refusal the page
        // shows the stored group with 单选框2_2 checked.
        QVERIFY(other->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, zb, dddw) "
                                           "values ('u1', 'C1', '第一中学（另）', 2, '一中')")).ok);
        ui::DialogScript script;
        click("按钮8");
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(rows(QStringLiteral("select xx, zb from zvk_bmxxb")), QStringList{QStringLiteral("第一中学（另）|2")});
        QCOMPARE(page_->context().entryFormState, 2);
        QCOMPARE(box("编辑框8")->text(), QStringLiteral("第一中学（另）"));
        QVERIFY(radio("单选框2_2")->isChecked());
    }

    void formUpdateForTheCheckInPageKeepsTheHostUnit()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"), QStringLiteral("二中"));
        // This goes through readEntryForm and updateEntryForm directly, without any page.
        FormRead read = readEntryForm(conn(), kU1, kCat);
        QVERIFY(read.ok && read.exists);
        read.form.unitName = QStringLiteral("第一中学（改）");
        read.form.hostUnit = kHost;
        // With false as the last argument, the form is written but dddw keeps its stored value: 二中
        // stays although hostUnit is 一中.
        QVERIFY(updateEntryForm(conn(), kU1, kCat, read.form, false).ok);
        QCOMPARE(rows(QStringLiteral("select xx, dddw from zvk_bmxxb")), QStringList{QStringLiteral("第一中学（改）|二中")});
        // With the default last argument, the host unit is written too.
        QVERIFY(updateEntryForm(conn(), kU1, kCat, read.form).ok);
        QCOMPARE(scalar(QStringLiteral("select dddw from zvk_bmxxb")), kHost);
        // u2 has no form, so the update matches 0 rows.
        QCOMPARE(updateEntryForm(conn(), QStringLiteral("u2"), kCat, read.form).rows, qint64(0));
    }

    void deletingTheForm()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(1);
        openPageOn(kCat);
        ui::DialogScript script;
        // With an athlete still entered, the form is not deleted and the message names the
        // category, 航空模型.
        click("按钮10");
        QCOMPARE(script.lastMessage(),
                 QStringLiteral("当前航空模型报名中，存在学生报名，请删除学生报名后，再删除报名信息表。"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb")), qint64(1));
        // With no category selected, the missing category is reported.
        categories()->clearSelection();
        click("按钮10");
        QCOMPARE(script.lastMessage(), QStringLiteral("请选择模型类别！"));

        // The athletes are removed directly, and the category is selected again because
        // clearSelection left none.
        exec(QStringLiteral("delete from zvk_xsbm"));
        selectCategory(kCat);
        click("按钮10");
        QCOMPARE(script.lastMessage(), QStringLiteral("删除报名信息表成功！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb")), qint64(0));
        QCOMPARE(page_->context().entryFormState, 1);
        QCOMPARE(child<QPushButton>("按钮8")->text(), QStringLiteral("报名"));
        QVERIFY(!child<QPushButton>("按钮10")->isEnabled());
        QVERIFY(!child<QPushButton>("按钮11")->isEnabled());
        QCOMPARE(box("编辑框8")->text(), QString());
        // After a delete the count box reads a plain 0, unlike the 0人（共0项） that load shows.
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("0"));
        QVERIFY(!radio("单选框1_1")->isChecked());
        QCOMPARE(page_->context().chosenGroupCode, 0);
        QCOMPARE(hostUnits()->currentIndex(), -1);
    }

    void defaultsHintsAndAnnouncement()
    {
        openPageOn(kCat);
        box("编辑框8")->setText(QStringLiteral("乱写"));
        // The three buttons fill name, address and phone from the logged-in unit's data,
        // overwriting the typed 乱写.
        click("超级按钮1");
        click("超级按钮2");
        click("超级按钮4");
        QCOMPARE(box("编辑框8")->text(), QStringLiteral("第一中学"));
        QCOMPARE(box("编辑框10")->text(), QStringLiteral("第一中学路1号"));
        QCOMPARE(box("编辑框14")->text(), QStringLiteral("0571-88"));
        auto* form = qobject_cast<RegistrationFormPanel*>(box("编辑框16")->parentWidget());
        QVERIFY(form);
        // A focus-in event sent straight to 编辑框20 makes the panel set its hint, without the window
        // needing real focus.
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(box("编辑框20"), &focus);
        QCOMPARE(form->lastHint(), QStringLiteral("有多人名字时，请用顿号（、）格开"));

        hostUnits()->setCurrentIndex(hostUnits()->findText(kHost));
        // The announcement window is titled with the chosen host unit and shows the text given to
        // addVenue; clicking 按钮1 closes it.
        ModalWatcher<HostUnitAnnouncementWindow> watch([](HostUnitAnnouncementWindow* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("一中--定点单位公告"));
            QCOMPARE(w->announcementText(), QStringLiteral("本校体育馆，早八点检录。"));
            testui::findNamed<QPushButton>(w, QStringLiteral("按钮1"))->click();
        });
        click("超级按钮3");
        QVERIFY(watch.opened());
    }

    void onlyRegisteringRolesWrite()
    {
        openPageOn(kCat);
        // The role changes after the page has opened, so the check must happen at save time and
        // not at load.
        testdb::setLoggedIn(QStringLiteral("judge"), db::UserRole::Judge);
        ui::DialogScript script;
        fillForm();
        radio("单选框1_1")->click();
        click("按钮8");
        QCOMPARE(script.lastMessage(), QStringLiteral("只有单位用户和超级用户才能进行此操作！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb")), qint64(0));
    }

    // ------------------------------------------------------------ periods

    void periodMatrix_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QDateTime>("today");
        QTest::addColumn<QString>("outcome");  // "settings", "category" or "passes"
        // Settings 1 to 31 March, category 10 to 20 March (bounds at 00:00).
        const struct {
            const char* name;
            QDateTime today;
            const char* whenCategoryClosed;  // what the operations that test it see
            const char* settings;            // what deleting the form sees
        } days[] = {
            {"28 Feb", day(2, 28, 23), "settings", "settings"},
            {"1 Mar", day(3, 1, 0), "category", "passes"},
            {"10 Mar", day(3, 10, 9), "passes", "passes"},
            {"20 Mar late", day(3, 20, 23), "passes", "passes"},
            {"21 Mar", day(3, 21, 0), "category", "passes"},
            {"1 Apr", day(4, 1, 8), "settings", "settings"},
        };
        // There are 7 operations × 6 days = 42 rows; only delete form takes the settings column.
        for (const char* op : {"save form", "delete form", "add", "modify", "double click", "delete athlete", "delete all"})
            for (const auto& d : days)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(op), QLatin1String(d.name))))
                    << QString::fromLatin1(op) << d.today
                    << QString::fromLatin1(QLatin1String(op) == QLatin1String("delete form") ? d.settings : d.whenCategoryClosed);
    }
    void periodMatrix()
    {
        QFETCH(QString, operation);
        QFETCH(QDateTime, today);
        QFETCH(QString, outcome);
        // C1's own period lies inside the settings period.
        exec(QStringLiteral("update zvk_mxlb set qsrq='2026-03-10', jsrq='2026-03-20' where lbdm=?"), {kCat});
        setSettingsPeriod(day(3, 1), day(3, 31), 0);  // a maximum of 0 stops 添加 after the periods
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(2);
        openPageOn(kCat);
        // A current cell is set so that modify and delete athlete get past their row check and
        // reach the period check.
        grid()->setCurrentCell(0, 1);
        // The server's clock, read at the check, not the login's date.
        app::loginState().serverNow = day(3, 15);
        setServerNow(today);
        ui::DialogScript script;
        bool dialogOpened = false;
        // The entry dialog opening counts as passing the periods.
        ModalWatcher<AthleteEntryDialog> watch([&](AthleteEntryDialog*) { dialogOpened = true; });
        if (operation == QLatin1String("save form")) {
            // The questions are answered no, so a passing operation stores and deletes nothing,
            // and the counts at the end hold for every row.
            script.answerConfirm(false);
            click("按钮8");
        } else if (operation == QLatin1String("delete form")) {
            click("按钮10");
        } else if (operation == QLatin1String("add")) {
            click("按钮11");
        } else if (operation == QLatin1String("modify")) {
            click("按钮13");
        } else if (operation == QLatin1String("double click")) {
            // The double click is emitted straight on grid row 1, the first athlete row.
            emit grid()->gridCellDoubleClicked(1, 1);
        } else if (operation == QLatin1String("delete athlete")) {
            script.answerConfirm(false);
            click("按钮12");
        } else {
            script.answerConfirm(false);
            click("按钮14");
        }
        // Waits up to 2 s until the dialog, a message or a question shows.
        QTRY_VERIFY_WITH_TIMEOUT(dialogOpened || !script.messages().isEmpty() || !script.questions().isEmpty(), 2000);
        const QString settingsText = QStringLiteral("请在2026年3月1日至2026年3月31日间报名或修改！");
        const QString categoryText = QStringLiteral("该模型类别报名日期：2026年3月10日—2026年3月20日，请在该时段报名或修改！");
        // A period refusal must be the only message shown.
        if (outcome == QLatin1String("settings")) {
            QCOMPARE(script.messages(), QStringList{settingsText});
        } else if (outcome == QLatin1String("category")) {
            QCOMPARE(script.messages(), QStringList{categoryText});
        } else {
            QVERIFY(!script.messages().contains(settingsText));
            QVERIFY(!script.messages().contains(categoryText));
            QVERIFY(dialogOpened || !script.questions().isEmpty() || !script.messages().isEmpty());
        }
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(2));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb")), qint64(1));
    }

    void checksComeInTheirOrder()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        openPageOn(kCat);
        ui::DialogScript script;
        categories()->clearSelection();
        // A narrow settings period, so 添加 fails on the period although no category is selected.
        setSettingsPeriod(day(3, 1), day(3, 2));
        click("按钮11");  // the settings period comes before the missing category
        setSettingsPeriod(day(1, 1), day(12, 31));
        click("按钮13");  // no athlete row, before the category test
        click("按钮12");  // no category, before the row test
        click("按钮14");
        click("按钮41");
        click("按钮19");
        click("参赛学校_按钮23");
        // The order in which messages show proves the order of the checks: the period, the modify
        // row, then the missing category for delete athlete, delete all, import, export and print.
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("请在2026年3月1日至2026年3月2日间报名或修改！"),
                                                 QStringLiteral("请选择需要修改的运动员！"),
                                                 QStringLiteral("请选择模型类别！"), QStringLiteral("请选择模型类别！"),
                                                 QStringLiteral("请选择模型类别！"), QStringLiteral("请选择模型类别！"),
                                                 QStringLiteral("请选择模型类别！")}));
        // Now a category is selected but no row, so delete athlete reaches its row check.
        selectCategory(kCat);
        click("按钮12");
        QCOMPARE(script.lastMessage(), QStringLiteral("请选择要删除的运动员信息！"));
    }

    // -------------------------------------------------------- the limit

    void athleteLimit_data()
    {
        QTest::addColumn<int>("athletes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("one below") << 2 << true;
        QTest::newRow("at the maximum") << 3 << false;
        QTest::newRow("above it") << 4 << false;
    }
    void athleteLimit()
    {
        QFETCH(int, athletes);
        QFETCH(bool, opens);
        // With a maximum of 3, two athletes let the dialog open, while three or four are refused:
        // the limit is reached at equality.
        setSettingsPeriod(day(1, 1), day(12, 31), 3);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(athletes);
        openPageOn(kCat);
        ui::DialogScript script;
        ModalWatcher<AthleteEntryDialog> watch([](AthleteEntryDialog*) {});
        click("按钮11");
        QCOMPARE(watch.opened(), opens);
        QCOMPARE(script.messages(), opens ? QStringList{} : QStringList{QStringLiteral("单个类别最多报名人数为3,不能再继续报名。")});
    }

    void athleteLimitRefusesWhenTheCountCannotBeRead()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        openPageOn(kCat);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // Renaming zvk_bmxxb makes reading the count fail; the name is put back right after the
        // click, before any assert can stop the test.
        QVERIFY(root->exec(QStringLiteral("rename table zvk_bmxxb to zvk_bmxxb_away")).ok);
        ui::DialogScript script;
        ModalWatcher<AthleteEntryDialog> watch([](AthleteEntryDialog*) {});
        click("按钮11");
        QVERIFY(root->exec(QStringLiteral("rename table zvk_bmxxb_away to zvk_bmxxb")).ok);
        QVERIFY(!watch.opened());
        // A failed read refuses the add with an error message instead of opening the dialog.
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        QVERIFY(script.lastMessage().startsWith(QStringLiteral("读取报名人数失败")));
    }

    // ---------------------------------------------------- paging, adding

    void pagingOf45()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(45);
        openPageOn(kCat);
        // 45 athletes at 20 a page give 3 pages, and the grid has 21 rows: the title and 20
        // athletes.
        QCOMPARE(box("总页数_编辑框24")->text(), QStringLiteral("3"));
        QCOMPARE(grid()->gridRows(), 21);
        QCOMPARE(grid()->cellText(1, 1), QStringLiteral("N001"));
        // N001 is odd and so entered in A01; N002 is in A02.
        QCOMPARE(grid()->cellText(1, gridColumn(QStringLiteral("A01"))), QStringLiteral("√"));
        QCOMPARE(grid()->cellText(2, gridColumn(QStringLiteral("A02"))), QStringLiteral("√"));
        // 上页 on page 1 stays on page 1.
        click("上页_按钮7");
        QCOMPARE(page_->context().athletePage, 1);
        click("下页_按钮17");
        click("下页_按钮17");
        QCOMPARE(box("页数_编辑框23")->text(), QStringLiteral("3"));
        QCOMPARE(grid()->gridRows(), 6);
        // The numbers in column 0 run on across pages: page 3 holds 41 to 45 in 6 rows.
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("41"));
        QCOMPARE(grid()->cellText(5, 0), QStringLiteral("45"));
        QCOMPARE(grid()->cellText(5, 2), QStringLiteral("选手45"));
        // 下页 on the last page stays on the last page.
        click("下页_按钮17");
        QCOMPARE(page_->context().athletePage, 3);

        // 2.7 goes to page 2 and is shown as 2, so the number is cut down, not rounded.
        box("页数_编辑框23")->setText(QStringLiteral("2.7"));
        QTest::keyClick(box("页数_编辑框23"), Qt::Key_Return);
        QCOMPARE(box("页数_编辑框23")->text(), QStringLiteral("2"));
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("21"));
        // 9 is above the page count and is clamped to the last page, 3.
        box("页数_编辑框23")->setText(QStringLiteral("9"));
        QTest::keyClick(box("页数_编辑框23"), Qt::Key_Return);
        QCOMPARE(box("页数_编辑框23")->text(), QStringLiteral("3"));
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("41"));
        // Text that is no number is ignored: the page stays at 3 and the box keeps abc.
        box("页数_编辑框23")->setText(QStringLiteral("abc"));
        QTest::keyClick(box("页数_编辑框23"), Qt::Key_Return);
        QCOMPARE(page_->context().athletePage, 3);
        QCOMPARE(box("页数_编辑框23")->text(), QStringLiteral("abc"));
    }

    void athleteOfSeveralImportedSequencesShowsOnce()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        // Z1 has one row with sequence 5, and Z2 has two rows with sequences 2 and 7.
        addEntry(kU1, kCat, QStringLiteral("Z1"), QStringLiteral("后来者"), QStringLiteral("A01"), 5);
        addEntry(kU1, kCat, QStringLiteral("Z2"), QStringLiteral("多项"), QStringLiteral("A01"), 2);
        addEntry(kU1, kCat, QStringLiteral("Z2"), QStringLiteral("多项"), QStringLiteral("A02"), 7);
        recount(kU1, kCat);
        openPageOn(kCat);
        // Three rows, the title and two athletes: Z2 shows once with A02 ticked, before Z1, since
        // its lowest sequence 2 is below 5 while its 7 would have put it after.
        QCOMPARE(grid()->gridRows(), 3);
        QCOMPARE(grid()->cellText(1, 1), QStringLiteral("Z2"));
        QCOMPARE(grid()->cellText(1, gridColumn(QStringLiteral("A02"))), QStringLiteral("√"));
        QCOMPARE(grid()->cellText(2, 1), QStringLiteral("Z1"));
    }

    void addingThroughThePageRecountsPages()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(20);
        openPageOn(kCat);
        QCOMPARE(box("总页数_编辑框24")->text(), QStringLiteral("1"));
        ui::DialogScript script;
        // The callback fills the number, name and member number, checks column 4 of the item
        // grid's row 0 and saves with 按钮1.
        ModalWatcher<AthleteEntryDialog> watch([](AthleteEntryDialog* d) {
            testui::findNamed<QLineEdit>(d, QStringLiteral("参赛者号_编辑框1"))->setText(QStringLiteral("N021"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("姓名_编辑框2"))->setText(QStringLiteral("第二十一"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("会员编号_编辑框1"))->setText(QStringLiteral("320102201601011234"));
            auto* items = testui::findNamed<ui::CellGrid>(d, QStringLiteral("高级表格1"));
            items->item(0, 4)->setCheckState(Qt::Checked);
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        click("按钮11");
        QVERIFY(watch.opened());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("报名成功")});
        // The count box and the page count follow the add at once: 21 athletes need a second page.
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("21人（共21项）"));
        QCOMPARE(box("总页数_编辑框24")->text(), QStringLiteral("2"));
        QCOMPARE(grid()->cellText(21, 1), QStringLiteral("N021"));
        // The member number leaves one row in zvk_hyb.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), qint64(1));
    }

    // The connection is lost after the save's COMMIT reached the server and
    // before its reply: the dialog says the athlete may have been stored, the
    // save is not run again, and the next action on the page shows the list
    // as stored.
    void saveWhoseCommitReplyIsLost()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(2);
        // The login goes through a proxy, so the reply to one statement can be cut.
        testdb::LoginThroughProxy login(config_);
        openPageOn(kCat);
        QCOMPARE(grid()->gridRows(), 3);
        ui::DialogScript script;
        bool stayedOpen = false;
        ModalWatcher<AthleteEntryDialog> watch([&](AthleteEntryDialog* d) {
            testui::findNamed<QLineEdit>(d, QStringLiteral("参赛者号_编辑框1"))->setText(QStringLiteral("N021"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("姓名_编辑框2"))->setText(QStringLiteral("第二十一"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("会员编号_编辑框1"))->setText(QStringLiteral("320102201601011234"));
            testui::findNamed<ui::CellGrid>(d, QStringLiteral("高级表格1"))->item(0, 4)->setCheckState(Qt::Checked);
            // The cut is armed inside the dialog just before the save, so the page's reads and the
            // dialog's checks pass untouched.
            login.proxy().cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
            // stayedOpen is read right after the click, while the dialog is still up, showing that
            // the failed save does not close it.
            stayedOpen = d->isVisible();
        });
        click("按钮11");
        QVERIFY(watch.opened());
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("报名失败！\n与数据库服务器的连接在服务器保存数据时断开，"
                                                               "数据可能已经保存，请在服务器恢复应答后重新查看。")});
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        QVERIFY(stayedOpen);
        // The row is stored once, and the insert and the COMMIT ran once each, so the save is not
        // retried after the lost reply.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='N021'")), qint64(1));
        QCOMPARE(login.proxy().timesRun(QStringLiteral("insert into zvk_xsbm")), 1);
        QCOMPARE(login.proxy().timesRun(QStringLiteral("COMMIT")), 1);

        // Until the next action the page shows the list as read before.
        QCOMPARE(grid()->gridRows(), 3);
        QVERIFY(ui::waitsForReread(page_.get()));
        // A click on the grid is the next action: it rereads and shows 4 rows with N021.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton);
        QVERIFY(!ui::waitsForReread(page_.get()));
        QCOMPARE(grid()->gridRows(), 4);
        QCOMPARE(grid()->cellText(3, 1), QStringLiteral("N021"));
        // The reread shows no message of its own.
        QCOMPARE(script.messages().size(), 1);
    }

    // A unit account deleted or blocked while it is logged in writes nothing
    // more under its name: each write says to log in again.
    void aRemovedOrBlockedAccountWritesNothing_data()
    {
        QTest::addColumn<QString>("change");  // run by another client after the login
        QTest::addColumn<bool>("writes");
        QTest::newRow("account as it logged in") << QString() << true;
        QTest::newRow("account deleted") << QStringLiteral("delete from zvk_yhb where yhm='u1'") << false;
        QTest::newRow("approval cancelled") << QStringLiteral("update zvk_yhb set sfsh='N' where yhm='u1'") << false;
    }
    void aRemovedOrBlockedAccountWritesNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, writes);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(2);
        // The account check is turned on before the page opens, and the changes run on a root
        // connection afterwards.
        app::checkWritesOfLoggedInAccount();
        openPageOn(kCat);
        if (!change.isEmpty())
            QVERIFY(testdb::rootConnection(config_.databaseName)->exec(change).ok);
        const QString refused = QStringLiteral("操作失败！\n") +
                                QStringLiteral("当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。");
        ui::DialogScript script;
        box("编辑框16")->setText(QStringLiteral("新领队"));
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.lastMessage(), writes ? QStringLiteral("修改成功") : refused);
        QCOMPARE(scalar(QStringLiteral("select ldxm from zvk_bmxxb where yhm='u1'")),
                 writes ? QStringLiteral("新领队") : QStringLiteral("王领队"));

        // With the account refused, deleting the first athlete is refused too, and both athletes
        // stay.
        grid()->setCurrentCell(0, 1);
        script.answerConfirm(true);
        click("按钮12");
        QCOMPARE(script.lastMessage(), writes ? QStringLiteral("删除成功！") : refused);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where yhm='u1'")), writes ? qint64(1) : qint64(2));
    }

    // An account deleted while it is logged in and made again under its
    // name (by another school or the same one, in any letter case) is another
    // account: the old session writes nothing into its forms. A telephone or
    // password that a super user changed leaves the account the same.
    void anAccountMadeAgainUnderItsNameIsAnother_data()
    {
        QTest::addColumn<QStringList>("changes");  // run by other clients after the login
        QTest::addColumn<bool>("writes");
        const QString deleted = QStringLiteral("delete from zvk_yhb where yhm='u1'");
        // Builds the insert that makes an account again under a given name and unit.
        const auto madeAgain = [](const char* name, const char* unit) {
            return QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, sfsh, sqrq) values "
                                  "('%1', 'x', '1', '新', '%2', 'Y', '2026-03-09 11:00:00')")
                .arg(QString::fromUtf8(name), QString::fromUtf8(unit));
        };
        QTest::newRow("made again by another school") << QStringList{deleted, madeAgain("u1", "丙中学")} << false;
        // U1 in capitals counts as the same name as u1, and the old session still writes nothing.
        QTest::newRow("made again by another school in other letters")
            << QStringList{deleted, madeAgain("U1", "丙中学")} << false;
        QTest::newRow("made again by the same school") << QStringList{deleted, madeAgain("u1", "第一中学")} << false;
        // A changed telephone or password keeps the account the session logged in with, so the
        // update goes through.
        QTest::newRow("telephones changed")
            << QStringList{QStringLiteral("update zvk_yhb set lxdh='13911112222', dwdh='0571-99' where yhm='u1'")}
            << true;
        QTest::newRow("password changed") << QStringList{QStringLiteral("update zvk_yhb set mm='new' where yhm='u1'")}
                                          << true;
    }
    void anAccountMadeAgainUnderItsNameIsAnother()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, writes);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(2);
        // A unit that runs no host unit: only the account itself stands for it.
        testdb::setLoggedIn(kU1, db::UserRole::Unit, QStringLiteral("第一中学"));
        app::checkWritesOfLoggedInAccount();
        openPageOn(kCat);
        const db::ConnectionPtr other = testdb::rootConnection(config_.databaseName);
        // The changes run in order: the delete, then the insert that makes the account again.
        for (const QString& change : changes)
            QVERIFY(other->exec(change).ok);
        ui::DialogScript script;
        box("编辑框16")->setText(QStringLiteral("新领队"));
        script.answerConfirm(true);
        click("按钮8");
        QCOMPARE(script.lastMessage(),
                 writes ? QStringLiteral("修改成功")
                        : QStringLiteral("操作失败！\n当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。"));
        QCOMPARE(scalar(QStringLiteral("select ldxm from zvk_bmxxb where yhm='u1'")),
                 writes ? QStringLiteral("新领队") : QStringLiteral("王领队"));
    }

    // ------------------------------------------------------------ deleting

    void deleteOneAthlete()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(21);
        // A score for N001 in A01 blocks deleting him.
        addScore(kU1, kCat, QStringLiteral("N001"), QStringLiteral("A01"));
        openPageOn(kCat);
        ui::DialogScript script;
        grid()->setCurrentCell(0, 1);
        script.answerConfirm(true);
        click("按钮12");
        // The question names the entry number before the score check refuses.
        QCOMPARE(script.questions().last(), QStringLiteral("是否删除航空模型中，身份证号为：N001的所有项目报名吗？"));
        QCOMPARE(script.lastMessage(), QStringLiteral("此运动员报名信息中已存在成绩数据,不得删除!"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='N001'")), qint64(1));

        // The only athlete of page 2 goes: one page is left and it is shown.
        click("下页_按钮17");
        grid()->setCurrentCell(0, 1);
        script.answerConfirm(true);
        click("按钮12");
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='N021'")), qint64(0));
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("20人（共20项）"));
        // After the last athlete of page 2 goes, the page moves back to page 1, the only one left,
        // with its 21 rows.
        QCOMPARE(box("总页数_编辑框24")->text(), QStringLiteral("1"));
        QCOMPARE(box("页数_编辑框23")->text(), QStringLiteral("1"));
        QCOMPARE(grid()->gridRows(), 21);
    }

    void deleteAllAthletes()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(3);
        // One score, for N002, refuses the whole delete.
        addScore(kU1, kCat, QStringLiteral("N002"), QStringLiteral("A02"));
        openPageOn(kCat);
        ui::DialogScript script;
        script.answerConfirm(true);
        click("按钮14");
        QCOMPARE(script.questions().last(), QStringLiteral("是否删除航空模型的所有学生报名吗？"));
        QCOMPARE(script.lastMessage(), QStringLiteral("此单位报名信息中已存在成绩数据,不得删除!"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(3));

        // With the scores removed, the second try deletes all three.
        exec(QStringLiteral("delete from zvk_cjb"));
        script.answerConfirm(true);
        click("按钮14");
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(0));
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("0人（共0项）"));
        // No athletes gives 0 pages and a grid holding only its title row; the form itself stays.
        QCOMPARE(box("总页数_编辑框24")->text(), QStringLiteral("0"));
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb")), qint64(1));
    }

    void deleteAllStopsWhenScoresCannotBeCounted()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(2);
        openPageOn(kCat);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // Renaming zvk_cjb makes counting the scores fail; the error stops the delete, and both
        // athletes stay.
        QVERIFY(root->exec(QStringLiteral("rename table zvk_cjb to zvk_cjb_away")).ok);
        ui::DialogScript script;
        script.answerConfirm(true);
        click("按钮14");
        QVERIFY(root->exec(QStringLiteral("rename table zvk_cjb_away to zvk_cjb")).ok);
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(2));
    }

    // A delete and the recount of the form's totals are stored together or
    // not at all: a recount the server refuses leaves the athletes and their
    // totals as they were; a delete whose commit reply is lost may have been
    // stored, and then with its totals, which the page shows once it has
    // read the form again.
    void deleteKeepsTheTotalsWithTheRows_data()
    {
        QTest::addColumn<QString>("button");   // 按钮12 one athlete, 按钮14 all
        QTest::addColumn<bool>("commitLost");  // else the recount is refused
        QTest::addColumn<QString>("totals");   // stored, against the entries stored
        QTest::addColumn<QString>("shown");    // the count box at the end
        QTest::addColumn<QString>("message");
        const QString lost = QStringLiteral("操作失败！\n与数据库服务器的连接在服务器保存数据时断开，"
                                            "数据可能已经保存，请在服务器恢复应答后重新查看。");
        // Traced: N001 has A01 and A02, N002 has A02 and N003 has A01, which is 3 athletes and 4
        // entries. Deleting N001 leaves 2|2 and deleting all leaves 0|0, while a refused recount
        // keeps 3|4.
        QTest::newRow("one, recount refused") << QStringLiteral("按钮12") << false << QStringLiteral("3|4 against 3|4")
                                              << QStringLiteral("3人（共4项）") << QStringLiteral("操作失败！");
        QTest::newRow("all, recount refused") << QStringLiteral("按钮14") << false << QStringLiteral("3|4 against 3|4")
                                              << QStringLiteral("3人（共4项）") << QStringLiteral("操作失败！");
        QTest::newRow("one, commit reply lost") << QStringLiteral("按钮12") << true << QStringLiteral("2|2 against 2|2")
                                                << QStringLiteral("2人（共2项）") << lost;
        QTest::newRow("all, commit reply lost") << QStringLiteral("按钮14") << true << QStringLiteral("0|0 against 0|0")
                                                << QStringLiteral("0人（共0项）") << lost;
    }
    void deleteKeepsTheTotalsWithTheRows()
    {
        QFETCH(QString, button);
        QFETCH(bool, commitLost);
        QFETCH(QString, totals);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(3);
        addEntry(kU1, kCat, QStringLiteral("N001"), QStringLiteral("选手1"), QStringLiteral("A02"), 0);
        recount(kU1, kCat);
        // The fault is set up before the page opens and armed only after the row is chosen, so the
        // page's reads pass and the delete meets it.
        TotalsFault fault(config_, commitLost);
        openPageOn(kCat);
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("3人（共4项）"));
        ui::DialogScript script;
        grid()->setCurrentCell(0, 1);
        fault.arm();
        script.answerConfirm(true);
        child<QPushButton>(button.toUtf8().constData())->click();
        QVERIFY(fault.struck());
        QCOMPARE(script.messages(), QStringList{message});
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        // totalsAgainstEntries puts the stored totals beside the entries counted, so a mismatch
        // between them would show here.
        QCOMPARE(totalsAgainstEntries(kU1, kCat), totals);
        // Only after a lost commit is the page marked to read again; the click then brings in the
        // stored counts.
        if (commitLost) {
            QVERIFY(ui::waitsForReread(page_.get()));
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton);
            QVERIFY(!ui::waitsForReread(page_.get()));
        }
        QCOMPARE(box("编辑框52")->text(), shown);
    }

    // -------------------------------------------------------------- import

    void importTemplateRoundTrips()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        openPageOn(kCat);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("模板.xls"));
        ui::DialogScript script;
        // The save dialog is answered with path, and 按钮1 in the import dialog saves the template
        // there.
        script.answerSaveFile(path);
        ModalWatcher<EntryImportDialog> watch([](EntryImportDialog* d) {
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        click("按钮41");
        QVERIFY(watch.opened());
        QCOMPARE(script.lastMessage(), QStringLiteral("保存成功！"));
        const ImportSheet sheet = readImportSheet(path);
        QVERIFY(sheet.ok);
        QVERIFY(sheet.rows.size() >= 5);
        // The first row holds the hints, such as 必填.
        QCOMPARE(sheet.rows.at(0).entryNumber, QStringLiteral("必填"));
        bool example = false;
        for (const ImportRow& r : sheet.rows)
            example = example || (r.entryNumber == QStringLiteral("2026010001") && r.idNumber == QStringLiteral("123456201001011234"));
        QVERIFY(example);
        // Imported as it stands, the red hints are refused by their row.
        const ImportOutcome outcome = importEntries(conn(), kU1, kCat, sheet.rows);
        QCOMPARE(outcome.status, ImportStatus::Refused);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("导入失败\n第2行：")), qPrintable(outcome.message));
    }

    void importAGoodSheet()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(2);
        openPageOn(kCat);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报名.xls"));
        // The entry numbers go in as number cells.
        writeImportSheet(path,
                         {{QStringLiteral("3101"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("320102201601011234"),
                           QStringLiteral("王老师"), QStringLiteral("A01"), QString(), QString()},
                          {QStringLiteral("3101"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("320102201601011234"),
                           QStringLiteral("王老师"), QStringLiteral("A02"), QStringLiteral("3次"), QString()},
                          {QStringLiteral("3102"), QStringLiteral("李四"), QStringLiteral("女"), QString(), QString(),
                           QStringLiteral("A03"), QString(), QStringLiteral("王五")},
                          {QStringLiteral("3101"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("320102201601011234"),
                           QStringLiteral("王老师"), QStringLiteral("A04"), QString(), QString()}},
                         true);
        ui::DialogScript script;
        // The open dialog is answered with path, and 按钮2 imports it.
        script.answerOpenFile(path);
        ModalWatcher<EntryImportDialog> watch([](EntryImportDialog* d) {
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮2"))->click();
        });
        click("按钮41");
        QVERIFY(watch.opened());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("导入成功")});
        // Numbers typed as numbers come back as their digits; all rows of one
        // number share the athlete's sequence; the group is the form's.
        QCOMPARE(rows(QStringLiteral("select sfzh, xsxm, xb, hyh, zb, mxxm, xmpl, tzbz, fdy, user3 from zvk_xsbm "
                                     "where sfzh like '31%' order by user3, mxxm")),
                 (QStringList{QStringLiteral("3101|张三|男|320102201601011234|1|A01|||王老师|2"),
                              QStringLiteral("3101|张三|男|320102201601011234|1|A02|3次||王老师|2"),
                              QStringLiteral("3101|张三|男|320102201601011234|1|A04|||王老师|2"),
                              QStringLiteral("3102|李四|女||1|A03||王五||3")}));
        // 2 athletes + 2 new ones make 4, and 2 entries + 4 make 6.
        QCOMPARE(rows(QStringLiteral("select csrs, user6 from zvk_bmxxb")), QStringList{QStringLiteral("4|6")});
        QCOMPARE(box("编辑框52")->text(), QStringLiteral("4人（共6项）"));
        QCOMPARE(grid()->gridRows(), 5);
    }

    void importWorkbooksOtherProgramsWrote_data()
    {
        // Rich-text 同组备注 cells (gnumeric writes them as RSTRING records),
        // and a workbook whose structure is protected without a password
        // (LibreOffice saves it encrypted under the default password).
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("entries");  // sfzh|xsxm|mxxm|tzbz, by entry number
        QStringList gnumeric;
        // For i = 3: number 2026060003, 选手3, A04 because 3 divides by 3, and a remark ending in 30
        // copies of one character; i = 1 gives A01 and 10 copies.
        for (int i = 1; i <= 20; ++i)
            gnumeric << QStringLiteral("20260600%1|选手%2|%3|第%2组：张%2 and Li %2，备注文字%4")
                            .arg(i, 2, 10, QLatin1Char('0'))
                            .arg(i)
                            .arg(i % 3 ? QStringLiteral("A01") : QStringLiteral("A04"))
                            .arg(QString(i * 10, QChar(0x957F)));
        QTest::newRow("rich text, gnumeric") << QStringLiteral("rich_text_gnumeric.xls") << gnumeric;
        QTest::newRow("structure protected, LibreOffice")
            << QStringLiteral("protected_structure_libreoffice.xls")
            << QStringList{QStringLiteral("2026050001|张三|A01|与李四同组，Li Si 负责遥控"),
                           QStringLiteral("2026050002|李四|A03|Team 红队，编号 7"),
                           QStringLiteral("2026050003|Wang Wu|A04|"),
                           QStringLiteral("2026050004|赵六|A01|同组：赵六、钱八"),
                           QStringLiteral("2026050005|孙七|A03|Mixed 中文 and English 粗体 red end")};
    }
    void importWorkbooksOtherProgramsWrote()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, entries);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        // The kept files are read straight with readImportSheet, as the dialog reads them.
        const ImportSheet sheet = readImportSheet(fixtures::keptFilePath(file));
        QVERIFY2(sheet.ok, qPrintable(sheet.failure));
        QCOMPARE(int(sheet.rows.size()), entries.size());
        const ImportOutcome outcome = importEntries(conn(), kU1, kCat, sheet.rows);
        QCOMPARE(outcome.status, ImportStatus::Imported);
        QCOMPARE(outcome.rows, entries.size());
        QCOMPARE(rows(QStringLiteral("select sfzh, xsxm, mxxm, tzbz from zvk_xsbm order by sfzh")), entries);
    }

    void importThousandsOfRichTextRemarks()
    {
        // Every 同组备注 of a sheet of 3000 rich-text cells arrives whole.
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        QList<QStringList> data;
        QStringList expected;
        for (int i = 1; i <= 3000; ++i) {
            // The numbers run from 700001 to 703000, zero-padded, so the order by sfzh is the
            // order of i.
            const QString number = QStringLiteral("7%1").arg(i, 5, 10, QLatin1Char('0'));
            const QString remark = fixtures::richRemark(i);
            // Each data row carries its own serial first, because 序号 is among the titles passed; 8
            // names the remark's index in the row.
            data << QStringList{QString::number(i), number, QStringLiteral("选手%1").arg(i), QStringLiteral("男"), QString(),
                                QString(), QStringLiteral("A01"), QString(), remark};
            // The stored remark is expected as the remark with its '|' characters removed.
            expected << number + QLatin1Char('|') + QString(remark).remove(QLatin1Char('|'));
        }
        const std::optional<QByteArray> book = fixtures::gnumericWorkbook(
            {QStringLiteral("Sheet1")},
            {fixtures::gnumericRichSheet(QStringLiteral("Sheet1"), QStringList{QStringLiteral("序号")} + importTitles(), data, 8)});
        // An empty optional means the workbook could not be built.
        QVERIFY(book);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("备注.xls"));
        QVERIFY(biff::writeFile(path, *book));
        const ImportSheet sheet = readImportSheet(path);
        QVERIFY2(sheet.ok, qPrintable(sheet.failure));
        const ImportOutcome outcome = importEntries(conn(), kU1, kCat, sheet.rows);
        QCOMPARE(outcome.status, ImportStatus::Imported);
        QCOMPARE(outcome.rows, 3000);
        QCOMPARE(rows(QStringLiteral("select sfzh, tzbz from zvk_xsbm order by sfzh")), expected);
    }

    // Rows with long remarks, as many as a large school sends, go in as
    // inserts that each stay within the size of a statement on the link,
    // the values of their execution and the answer to their preparation
    // too: every row stored whole.
    void largeImportInStatementsOfBoundedSize()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        std::vector<ImportRow> sheetRows;
        for (int i = 1; i <= 400; ++i) {
            ImportRow row;
            // sheetRow is i + 1, so the first row stands where a read sheet's first data row
            // stands.
            row.sheetRow = i + 1;
            row.entryNumber = QStringLiteral("8%1").arg(i, 5, 10, QLatin1Char('0'));
            row.name = QStringLiteral("选手%1").arg(i);
            row.sex = QStringLiteral("男");
            row.idNumber = QStringLiteral("3201022016%1").arg(i, 8, 10, QLatin1Char('0'));
            row.instructor = QString(50, QChar(0x5e08));
            row.item = QStringLiteral("A03");
            // 254 characters plus one digit make 255, the limit the 频率 refusal cites; teammates
            // are also 255 long and the instructor 50.
            row.remark = QString(254, QChar(0x9891)) + QString::number(i % 10);
            row.teammates = QString(254, QChar(0x540c)) + QString::number(i % 7);
            sheetRows.push_back(row);
        }
        testdb::LoginThroughProxy login(config_);
        // The largest sizes seen so far are forgotten, so the login traffic does not count.
        login.proxy().forgetLargest();
        const ImportOutcome outcome = importEntries(conn(), kU1, kCat, sheetRows);
        QCOMPARE(outcome.status, ImportStatus::Imported);
        QCOMPARE(outcome.rows, 400);
        const testdb::StatementBreakingProxy::Largest largest = login.proxy().largest();
        // Each command and each answer to a preparation must fit in kMostStatementBytes; the
        // message gives both sizes.
        QVERIFY2(largest.command <= db::kMostStatementBytes && largest.prepareAnswer <= db::kMostStatementBytes,
                 qPrintable(QStringLiteral("command %1 bytes, answer %2 bytes").arg(largest.command).arg(largest.prepareAnswer)));
        // The sum counts the rows at full length, so 400|400 means no value was cut.
        QCOMPARE(rows(QStringLiteral("select count(*), sum(char_length(xmpl)=255 and char_length(tzbz)=255 and "
                                     "char_length(fdy)=50) from zvk_xsbm where sfzh like '8%'")),
                 QStringList{QStringLiteral("400|400")});
    }

    void importRefusesABadSheetWhole_data()
    {
        QTest::addColumn<QStringList>("badRow");
        QTest::addColumn<QString>("reason");
        QTest::newRow("item of another category") << QStringList{QStringLiteral("3109"), QStringLiteral("赵六"), QStringLiteral("男"), QString(), QString(), QStringLiteral("B01"), QString(), QString()}
                                                  << QStringLiteral("项目“B01”不是本模型类别的项目");
        QTest::newRow("item not open to the group") << QStringList{QStringLiteral("3109"), QStringLiteral("赵六"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A02"), QString(), QString()}
                                                    << QStringLiteral("项目“A02”不对本单位的参赛组别（小学）开放");
        QTest::newRow("number of another unit") << QStringList{QStringLiteral("Z001"), QStringLiteral("赵六"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(), QString()}
                                                << QStringLiteral("参赛编号“Z001”在本模型类别中已被其他单位使用");
        QTest::newRow("own athlete under another name") << QStringList{QStringLiteral("N001"), QStringLiteral("赵六"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A04"), QString(), QString()}
                                                        << QStringLiteral("参赛编号“N001”已报名的运动员姓名为“选手1”，与本行的“赵六”不同");
        QTest::newRow("own athlete of the other sex") << QStringList{QStringLiteral("N001"), QStringLiteral("选手1"), QStringLiteral("女"), QString(), QString(), QStringLiteral("A04"), QString(), QString()}
                                                      << QStringLiteral("参赛编号“N001”已报名的运动员性别为“男”，与本行的“女”不同");
        QTest::newRow("own athlete's item again") << QStringList{QStringLiteral("N001"), QStringLiteral("选手1"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(), QString()}
                                                  << QStringLiteral("参赛编号“N001”的运动员已报名项目“A01”");
        QTest::newRow("no name") << QStringList{QStringLiteral("3109"), QString(), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(), QString()}
                                 << QStringLiteral("姓名未填写");
        QTest::newRow("athlete and item twice") << QStringList{QStringLiteral("3101"), QStringLiteral("张三"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(), QString()}
                                                << QStringLiteral("参赛编号“3101”的项目“A01”重复");
        QTest::newRow("text too long") << QStringList{QStringLiteral("3109"), QStringLiteral("赵六"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(300, QLatin1Char('x')), QString()}
                                       << QStringLiteral("“频率”超过255个字");
        // Characters GBK cannot hold, also those the codec puts in bytes the
        // server refuses.
        QTest::newRow("euro sign in a name") << QStringList{QStringLiteral("3109"), QStringLiteral("赵€"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(), QString()}
                                             << QStringLiteral("“姓名”含有无法保存的字符“€”");
        QTest::newRow("U+F8F5 in a name") << QStringList{QStringLiteral("3109"), QStringLiteral("赵") + QChar(0xF8F5), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(), QString()}
                                          << QStringLiteral("“姓名”含有无法保存的字符“%1”").arg(QChar(0xF8F5));
        QTest::newRow("U+F8F5 in a remark") << QStringList{QStringLiteral("3109"), QStringLiteral("赵六"), QStringLiteral("男"), QString(), QString(), QStringLiteral("A01"), QString(QChar(0xF8F5)), QString()}
                                            << QStringLiteral("“频率”含有无法保存的字符“%1”").arg(QChar(0xF8F5));
    }
    void importRefusesABadSheetWhole()
    {
        QFETCH(QStringList, badRow);
        QFETCH(QString, reason);
        // A02 is set to 2, which closes it to group 1 of the form.
        exec(QStringLiteral("update zvk_mxxm set xmdyzb=2 where mxxm='A02'"));  // 初中 only: closed to 小学
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(1);
        // u2 holds Z001 in the same category.
        addForm(QStringLiteral("u2"), kCat, 1, QStringLiteral("第二中学"));
        addEntry(QStringLiteral("u2"), kCat, QStringLiteral("Z001"), QStringLiteral("赵六"), QStringLiteral("A01"), 0);
        const QStringList good{QStringLiteral("3101"), QStringLiteral("张三"), QStringLiteral("男"), QString(), QString(),
                               QStringLiteral("A01"), QString(), QString()};
        const QStringList good2{QStringLiteral("3102"), QStringLiteral("李四"), QStringLiteral("女"), QString(), QString(),
                                QStringLiteral("A04"), QString(), QString()};
        // The bad row is the third data row, hence 第4行; the good row at the end repeats the first,
        // so in the athlete-and-item-twice case the bad row is already the second 3101 A01.
        const ImportOutcome outcome = importSheetRows({good, good2, badRow, good});
        QCOMPARE(outcome.status, ImportStatus::Refused);
        QCOMPARE(outcome.message, QStringLiteral("导入失败\n第4行：") + reason);
        // 2 is N001 and Z001: none of the good rows is stored.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(2));
    }

    void importAddsItemsToTheUnitsOwnAthletes()
    {
        // N001 (A01) and N002 (A02) are entered; the sheet gives N001 two more
        // items, one of them written with a blank in his name, and enters N003.
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addAthletes(2);
        // N001's stored hyh is given here; the sheet rows leave it empty, and his new rows take
        // it.
        exec(QStringLiteral("update zvk_xsbm set hyh=? where sfzh='N001'"), {QStringLiteral("320102201601011234")});
        const ImportOutcome outcome =
            importSheetRows({{QStringLiteral("N001"), QStringLiteral("选手1"), QStringLiteral("男"), QString(), QStringLiteral("张老师"),
                              QStringLiteral("A04"), QString(), QString()},
                             {QStringLiteral("N003"), QStringLiteral("新人"), QStringLiteral("女"), QString(), QString(),
                              QStringLiteral("A01"), QString(), QString()},
                             {QStringLiteral("N001"), QStringLiteral("选手 1"), QStringLiteral("男"), QString(), QString(),
                              QStringLiteral("A03"), QStringLiteral("2次"), QStringLiteral("李四")}});
        // The message is compared before the status, so a failed import shows its reason.
        QCOMPARE(outcome.message, QString());
        QCOMPARE(outcome.status, ImportStatus::Imported);
        // His new rows carry his sequence and his stored values, so all his
        // rows stay alike; the new athlete follows the last sequence.
        QCOMPARE(rows(QStringLiteral("select sfzh, xsxm, xb, hyh, fdy, mxxm, xmpl, tzbz, user3 from zvk_xsbm "
                                     "order by user3, mxxm")),
                 (QStringList{QStringLiteral("N001|选手1|男|320102201601011234|张老师|A01|||0"),
                              QStringLiteral("N001|选手1|男|320102201601011234|张老师|A03|2次|李四|0"),
                              QStringLiteral("N001|选手1|男|320102201601011234|张老师|A04|||0"),
                              QStringLiteral("N002|选手2|男||张老师|A02|||1"),
                              QStringLiteral("N003|新人|女|||A01|||2")}));
        QCOMPARE(outcome.athletes, 3);
        QCOMPARE(outcome.entries, 5);
    }

    // Entry numbers and item codes match as the server matches them: u1
    // has one athlete (选手1, 男, sequence 0), u2 holds another number.
    void importMatchesEntryNumbersAsTheServerDoes_data()
    {
        QTest::addColumn<QString>("ownNumber");
        QTest::addColumn<QString>("ownItem");
        QTest::addColumn<QString>("otherNumber");
        QTest::addColumn<QStringList>("sheet");    // number|name|sex|item
        QTest::addColumn<QString>("refusal");      // empty: imported
        QTest::addColumn<QStringList>("entries");  // u1's sfzh|xsxm|mxxm|user3 after an import
        const QString n001 = QStringLiteral("N001");
        const QString a01 = QStringLiteral("A01");
        const QString z001 = QStringLiteral("Z001");
        // z001 matches the stored Z001, so letter case does not separate numbers.
        QTest::newRow("another unit's Z001 typed z001")
            << n001 << a01 << z001 << QStringList{QStringLiteral("z001|赵六|男|A01")}
            << QStringLiteral("参赛编号“z001”在本模型类别中已被其他单位使用") << QStringList();
        // The stored number 'z001 ' with its trailing blank matches Z001 too.
        QTest::newRow("another unit's stored 'z001 ' typed Z001")
            << n001 << a01 << QStringLiteral("z001 ") << QStringList{QStringLiteral("Z001|赵六|男|A01")}
            << QStringLiteral("参赛编号“Z001”在本模型类别中已被其他单位使用") << QStringList();
        QTest::newRow("another unit's Z00Y typed z00~")
            << n001 << a01 << QStringLiteral("Z00Y") << QStringList{QStringLiteral("z00~|赵六|男|A01")}
            << QStringLiteral("参赛编号“z00~”在本模型类别中已被其他单位使用") << QStringList();
        // Full-width letters match nothing stored, so ｚ001 is a new athlete with sequence 1.
        QTest::newRow("full-width letters are a number of its own")
            << n001 << a01 << QStringLiteral("Ｚ001") << QStringList{QStringLiteral("ｚ001|赵六|男|A01")} << QString()
            << QStringList{QStringLiteral("N001|选手1|A01|0"), QStringLiteral("ｚ001|赵六|A01|1")};
        QTest::newRow("own N001 typed n001 under another name")
            << n001 << a01 << z001 << QStringList{QStringLiteral("n001|赵六|男|A04")}
            << QStringLiteral("参赛编号“n001”已报名的运动员姓名为“选手1”，与本行的“赵六”不同") << QStringList();
        QTest::newRow("own N001 typed n001 of the other sex")
            << n001 << a01 << z001 << QStringList{QStringLiteral("n001|选手1|女|A04")}
            << QStringLiteral("参赛编号“n001”已报名的运动员性别为“男”，与本行的“女”不同") << QStringList();
        QTest::newRow("own N001 typed n001 with his item")
            << n001 << a01 << z001 << QStringList{QStringLiteral("n001|选手1|男|A01")}
            << QStringLiteral("参赛编号“n001”的运动员已报名项目“A01”") << QStringList();
        QTest::newRow("own N001 typed n001 with a new item")
            << n001 << a01 << z001 << QStringList{QStringLiteral("n001|选手1|男|A04")} << QString()
            << QStringList{QStringLiteral("N001|选手1|A01|0"), QStringLiteral("N001|选手1|A04|0")};
        // The stored spelling, with its blank, is kept on the new row.
        QTest::newRow("own stored 'n001 ' typed N001 with a new item")
            << QStringLiteral("n001 ") << a01 << z001 << QStringList{QStringLiteral("N001|选手1|男|A04")} << QString()
            << QStringList{QStringLiteral("n001 |选手1|A01|0"), QStringLiteral("n001 |选手1|A04|0")};
        // Both rows are stored as x1, the first spelling, with sequence 1.
        QTest::newRow("a new athlete typed x1 and X1")
            << n001 << a01 << z001 << QStringList{QStringLiteral("x1|新人|女|A01"), QStringLiteral("X1|新人|女|A04")} << QString()
            << QStringList{QStringLiteral("N001|选手1|A01|0"), QStringLiteral("x1|新人|A01|1"), QStringLiteral("x1|新人|A04|1")};
        QTest::newRow("a new athlete typed x1 and X1, one name with a blank")
            << n001 << a01 << z001 << QStringList{QStringLiteral("x1|新人|女|A01"), QStringLiteral("X1|新 人|女|A04")} << QString()
            << QStringList{QStringLiteral("N001|选手1|A01|0"), QStringLiteral("x1|新人|A01|1"), QStringLiteral("x1|新人|A04|1")};
        QTest::newRow("a new athlete x1 twice under another name")
            << n001 << a01 << z001 << QStringList{QStringLiteral("x1|新人|女|A01"), QStringLiteral("x1|别人|女|A04")}
            << QStringLiteral("第3行：参赛编号“x1”已报名的运动员姓名为“新人”，与本行的“别人”不同") << QStringList();
        QTest::newRow("a new athlete typed x1 and X1 under another name and sex")
            << n001 << a01 << z001 << QStringList{QStringLiteral("x1|新人|女|A01"), QStringLiteral("X1|别人|男|A04")}
            << QStringLiteral("第3行：参赛编号“X1”已报名的运动员姓名为“新人”，与本行的“别人”不同") << QStringList();
        QTest::newRow("a new athlete typed x1 and X1 of the other sex")
            << n001 << a01 << z001 << QStringList{QStringLiteral("x1|新人|女|A01"), QStringLiteral("X1|新人|男|A04")}
            << QStringLiteral("第3行：参赛编号“X1”已报名的运动员性别为“女”，与本行的“男”不同") << QStringList();
        // The third x1 row is sheet row 4, where the difference shows.
        QTest::newRow("a new athlete differing only on his third row")
            << n001 << a01 << z001
            << QStringList{QStringLiteral("x1|新人|女|A01"), QStringLiteral("X1|新人|女|A03"), QStringLiteral("x1|新人|男|A04")}
            << QStringLiteral("第4行：参赛编号“x1”已报名的运动员性别为“女”，与本行的“男”不同") << QStringList();
        QTest::newRow("a new athlete's item twice as x1 and X1")
            << n001 << a01 << z001 << QStringList{QStringLiteral("x1|新人|女|A01"), QStringLiteral("X1|新人|女|A01")}
            << QStringLiteral("第3行：参赛编号“X1”的项目“A01”重复") << QStringList();
        QTest::newRow("item typed a04")
            << n001 << a01 << z001 << QStringList{QStringLiteral("N001|选手1|男|a04")} << QString()
            << QStringList{QStringLiteral("N001|选手1|A01|0"), QStringLiteral("N001|选手1|A04|0")};
        QTest::newRow("his item typed a01")
            << n001 << a01 << z001 << QStringList{QStringLiteral("N001|选手1|男|a01")}
            << QStringLiteral("参赛编号“N001”的运动员已报名项目“a01”") << QStringList();
        QTest::newRow("his item stored as a01, typed A01")
            << n001 << QStringLiteral("a01") << z001 << QStringList{QStringLiteral("N001|选手1|男|A01")}
            << QStringLiteral("参赛编号“N001”的运动员已报名项目“A01”") << QStringList();
    }
    void importMatchesEntryNumbersAsTheServerDoes()
    {
        QFETCH(QString, ownNumber);
        QFETCH(QString, ownItem);
        QFETCH(QString, otherNumber);
        QFETCH(QStringList, sheet);
        QFETCH(QString, refusal);
        QFETCH(QStringList, entries);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addEntry(kU1, kCat, ownNumber, QStringLiteral("选手1"), ownItem, 0);
        addForm(QStringLiteral("u2"), kCat, 1, QStringLiteral("第二中学"));
        addEntry(QStringLiteral("u2"), kCat, otherNumber, QStringLiteral("赵六"), QStringLiteral("A01"), 0);
        // Each sheet row is spread into the eight import cells, with the member number,
        // instructor, 频率 and teammates empty.
        QList<QStringList> data;
        for (const QString& row : sheet) {
            const QStringList f = row.split(QLatin1Char('|'));
            data << QStringList{f.at(0), f.at(1), f.at(2), QString(), QString(), f.at(3), QString(), QString()};
        }
        const ImportOutcome outcome = importSheetRows(data);
        const QString u1Entries = QStringLiteral("select sfzh, xsxm, mxxm, user3 from zvk_xsbm where yhm='u1' order by user3, mxxm");
        if (refusal.isEmpty()) {
            QCOMPARE(outcome.message, QString());
            QCOMPARE(outcome.status, ImportStatus::Imported);
            QCOMPARE(rows(u1Entries), entries);
        } else {
            QCOMPARE(outcome.status, ImportStatus::Refused);
            QCOMPARE(outcome.message,
                     QStringLiteral("导入失败\n") + (refusal.startsWith(QStringLiteral("第")) ? refusal : QStringLiteral("第2行：") + refusal));
            // After a refusal, u1 keeps only its own row.
            QCOMPARE(rows(u1Entries), QStringList{ownNumber + QStringLiteral("|选手1|") + ownItem + QStringLiteral("|0")});
        }
    }

    // A row for the unit's own athlete N001 (选手1, 男, 张老师) gives his member
    // number and instructor or leaves them empty; what it gives must be his.
    void importRefusesOtherValuesOfTheUnitsOwnAthlete_data()
    {
        QTest::addColumn<QString>("storedMember");
        QTest::addColumn<QString>("memberCell");
        QTest::addColumn<QString>("instructorCell");
        QTest::addColumn<QString>("refusal");  // empty: imported
        // The stored member number ends in a capital X.
        const QString stored = QStringLiteral("32010220160101123X");
        QTest::newRow("both empty") << stored << QString() << QString() << QString();
        QTest::newRow("both as stored") << stored << stored << QStringLiteral("张老师") << QString();
        // A small x, blanks in the member number and blanks in the instructor's name all count as
        // the stored values.
        QTest::newRow("member number with a small x") << stored << QStringLiteral("32010220160101123x") << QString() << QString();
        QTest::newRow("member number with blanks") << stored << QStringLiteral(" 320102 20160101123X ") << QString() << QString();
        QTest::newRow("instructor with blanks") << stored << QString() << QStringLiteral(" 张 老师") << QString();
        QTest::newRow("another member number")
            << stored << QStringLiteral("320102201601019999") << QStringLiteral("张老师")
            << QStringLiteral("参赛编号“N001”已报名的运动员身份证号为“32010220160101123X”，与本行的“320102201601019999”不同");
        QTest::newRow("another instructor")
            << stored << stored << QStringLiteral("王老师")
            << QStringLiteral("参赛编号“N001”已报名的运动员辅导教师为“张老师”，与本行的“王老师”不同");
        // A member number given where none is stored is refused, and the stored value shows as
        // empty.
        QTest::newRow("a member number where none is stored")
            << QString() << stored << QString()
            << QStringLiteral("参赛编号“N001”已报名的运动员身份证号为“”，与本行的“32010220160101123X”不同");
    }
    void importRefusesOtherValuesOfTheUnitsOwnAthlete()
    {
        QFETCH(QString, storedMember);
        QFETCH(QString, memberCell);
        QFETCH(QString, instructorCell);
        QFETCH(QString, refusal);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addEntry(kU1, kCat, QStringLiteral("N001"), QStringLiteral("选手1"), QStringLiteral("A01"), 0, 1, storedMember);
        const ImportOutcome outcome = importSheetRows({{QStringLiteral("N001"), QStringLiteral("选手1"), QStringLiteral("男"), memberCell,
                                                        instructorCell, QStringLiteral("A04"), QString(), QString()}});
        if (refusal.isEmpty()) {
            QCOMPARE(outcome.message, QString());
            QCOMPARE(outcome.status, ImportStatus::Imported);
            // His new row carries his stored values.
            QCOMPARE(rows(QStringLiteral("select mxxm, hyh, fdy from zvk_xsbm order by mxxm")),
                     (QStringList{QStringLiteral("A01|") + storedMember + QStringLiteral("|张老师"),
                                  QStringLiteral("A04|") + storedMember + QStringLiteral("|张老师")}));
        } else {
            QCOMPARE(outcome.status, ImportStatus::Refused);
            QCOMPARE(outcome.message, QStringLiteral("导入失败\n第2行：") + refusal);
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(1));
        }
    }

    // The rows of an athlete new to the unit give his member number and
    // instructor or leave them empty; what they give must agree, and all his
    // rows are stored with the first spelling given. The sheet enters y1
    // first, then x1 (新人, 女) in A01, A03 and A04.
    void importKeepsTheRowsOfANewAthleteAlike_data()
    {
        QTest::addColumn<QStringList>("cells");  // number|member number|instructor of each of x1's rows
        QTest::addColumn<QString>("refusal");    // empty: imported
        QTest::addColumn<QString>("member");     // stored on all x1's rows
        QTest::addColumn<QString>("instructor");
        const QString m = QStringLiteral("32010220160101123X");
        const QString m2 = QStringLiteral("320102201601019999");
        QTest::newRow("both given alike on every row")
            << QStringList{QStringLiteral("x1|%1|张老师").arg(m), QStringLiteral("X1|%1|张老师").arg(m)} << QString() << m
            << QStringLiteral("张老师");
        // x1's spelling on the first row, m, is the one stored on all his rows.
        QTest::newRow("alike as the server compares them")
            << QStringList{QStringLiteral("x1|%1|张老师").arg(m), QStringLiteral("X1|32010220160101123x|张 老师"),
                           QStringLiteral("x1| 320102 20160101123X |张老师")}
            << QString() << m << QStringLiteral("张老师");
        QTest::newRow("member number on the first row only")
            << QStringList{QStringLiteral("x1|%1|张老师").arg(m), QStringLiteral("x1||"), QStringLiteral("X1||张老师")} << QString()
            << m << QStringLiteral("张老师");
        QTest::newRow("member number and instructor on a later row only")
            << QStringList{QStringLiteral("x1||"), QStringLiteral("X1|%1|张老师").arg(m), QStringLiteral("x1||")} << QString() << m
            << QStringLiteral("张老师");
        // The member number from one row and the instructor from another are joined on all his
        // rows.
        QTest::newRow("member number on one row, instructor on another")
            << QStringList{QStringLiteral("x1||王老师"), QStringLiteral("X1|%1|").arg(m)} << QString() << m << QStringLiteral("王老师");
        QTest::newRow("neither given") << QStringList{QStringLiteral("x1||"), QStringLiteral("X1||")} << QString() << QString()
                                       << QString();
        QTest::newRow("another member number")
            << QStringList{QStringLiteral("x1|%1|").arg(m), QStringLiteral("X1|%1|").arg(m2)}
            << QStringLiteral("第4行：参赛编号“X1”已报名的运动员身份证号为“%1”，与本行的“%2”不同").arg(m, m2) << QString() << QString();
        QTest::newRow("another instructor")
            << QStringList{QStringLiteral("x1||张老师"), QStringLiteral("x1||王老师")}
            << QStringLiteral("第4行：参赛编号“x1”已报名的运动员辅导教师为“张老师”，与本行的“王老师”不同") << QString() << QString();
        // The second x1 row, sheet row 4, gives m and the third, row 5, gives m2, so the refusal
        // falls on row 5.
        QTest::newRow("another member number than a later row gave")
            << QStringList{QStringLiteral("x1||"), QStringLiteral("X1|%1|").arg(m), QStringLiteral("x1|%1|").arg(m2)}
            << QStringLiteral("第5行：参赛编号“x1”已报名的运动员身份证号为“%1”，与本行的“%2”不同").arg(m, m2) << QString() << QString();
        QTest::newRow("another instructor than a later row gave")
            << QStringList{QStringLiteral("x1||"), QStringLiteral("X1||张老师"), QStringLiteral("x1||王老师")}
            << QStringLiteral("第5行：参赛编号“x1”已报名的运动员辅导教师为“张老师”，与本行的“王老师”不同") << QString() << QString();
    }
    void importKeepsTheRowsOfANewAthleteAlike()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, refusal);
        QFETCH(QString, member);
        QFETCH(QString, instructor);
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        // y1 comes first, at sheet row 2 with sequence 0; x1's rows follow from sheet row 3 with
        // items A01, A03 and A04 and sequence 1.
        QList<QStringList> data{{QStringLiteral("y1"), QStringLiteral("老王"), QStringLiteral("男"), QString(), QString(),
                                 QStringLiteral("A01"), QString(), QString()}};
        const QStringList items{QStringLiteral("A01"), QStringLiteral("A03"), QStringLiteral("A04")};
        QStringList expected;
        for (int i = 0; i < cells.size(); ++i) {
            const QStringList f = cells.at(i).split(QLatin1Char('|'));
            data << QStringList{f.at(0), QStringLiteral("新人"), QStringLiteral("女"), f.at(1), f.at(2), items.at(i), QString(), QString()};
            // Every x1 row is expected with the same member number and instructor.
            expected << QStringLiteral("x1|新人|女|%1|%2|%3|1").arg(member, instructor, items.at(i));
        }
        const ImportOutcome outcome = importSheetRows(data);
        if (refusal.isEmpty()) {
            QCOMPARE(outcome.message, QString());
            QCOMPARE(outcome.status, ImportStatus::Imported);
            QCOMPARE(rows(QStringLiteral("select sfzh, xsxm, xb, hyh, fdy, mxxm, user3 from zvk_xsbm where sfzh<>'y1' order by mxxm")),
                     expected);
            QCOMPARE(outcome.athletes, 2);
        } else {
            QCOMPARE(outcome.status, ImportStatus::Refused);
            QCOMPARE(outcome.message, QStringLiteral("导入失败\n") + refusal);
            // A refusal stores nothing, not even y1.
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(0));
        }
    }

    void importNeedsCategoryFormAndSheet()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("空.xls"));
        // The empty sheet is written now and read only after a form exists.
        writeImportSheet(path, {});
        // Without a form, the import is refused, as it is without a category.
        const ImportOutcome noForm = importEntries(conn(), kU1, kCat, {});
        QCOMPARE(noForm.status, ImportStatus::Refused);
        QCOMPARE(noForm.message, QStringLiteral("当前项目还未进行报名，不能导入！"));
        QCOMPARE(importEntries(conn(), kU1, QString(), {}).status, ImportStatus::Refused);
        // A file that is no workbook, and a sheet without the columns.
        QFile junk(dir.filePath(QStringLiteral("junk.xls")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a workbook");
        junk.close();
        const ImportSheet bad = readImportSheet(junk.fileName());
        QVERIFY(!bad.ok);
        // A file that is no workbook fails with the reader's 数据库连接失败 text.
        QVERIFY(bad.failure.startsWith(QStringLiteral("数据库连接失败！")));
        // The export template lacks the import columns, which gives a query failure.
        QVERIFY(exchange::writeTemplateFile(exchange::TemplateId::EntriesExport, dir.filePath(QStringLiteral("x.xls"))));
        const ImportSheet wrong = readImportSheet(dir.filePath(QStringLiteral("x.xls")));
        QVERIFY(!wrong.ok);
        QVERIFY(wrong.failure.startsWith(QStringLiteral("查询失败!\n")));
        // An empty sheet imports nothing and succeeds.
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        const ImportSheet empty = readImportSheet(path);
        QVERIFY(empty.ok);
        // An empty sheet imports nothing and still succeeds.
        QCOMPARE(importEntries(conn(), kU1, kCat, empty.rows).status, ImportStatus::Imported);
    }

    // -------------------------------------------------------------- export

    void exportReadBackIndependently()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        addEntry(kU1, kCat, QStringLiteral("0012"), QStringLiteral("张三"), QStringLiteral("A02"), 0);
        addEntry(kU1, kCat, QStringLiteral("0012"), QStringLiteral("张三"), QStringLiteral("A01"), 0);
        addEntry(kU1, kCat, QStringLiteral("0013"), QStringLiteral("李四"), QStringLiteral("A01"), 1, 1, QString(),
                 QStringLiteral("女"));
        // The quote is doubled in the SQL literal; the export must give back O'Neil.
        exec(QStringLiteral("update zvk_xsbm set xmpl='O''Neil' where mxxm='A02'"));
        recount(kU1, kCat);
        openPageOn(kCat);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("导出.xls"));
        ui::DialogScript script;
        script.answerSaveFile(path);
        click("按钮19");
        // The export runs as a worker job, so the test waits up to 30 s for its message.
        QTRY_VERIFY_WITH_TIMEOUT(!script.messages().isEmpty(), 30000);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("恭喜您，导出成功！")});
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Information);
        const auto csv = independent::csvRows(path);
        QVERIFY(csv);
        // The sheet has the titles and three entries.
        QCOMPARE(csv->size(), 4);
        QCOMPARE(csv->at(0), exchange::templateTitles(exchange::TemplateId::EntriesExport));
        // The group 小学 comes from zb 1 and the host unit is 一中.
        QCOMPARE(csv->at(1), (QStringList{QStringLiteral("1"), QStringLiteral("0012"), QStringLiteral("张三"), QStringLiteral("男"),
                                          QStringLiteral("第一中学"), QStringLiteral("小学"), QStringLiteral("张老师"),
                                          QStringLiteral("一中"), QStringLiteral("C1"), QStringLiteral("A01"),
                                          QStringLiteral("直线竞速"), QString(), QString()}));
        // The order is 0012 in A01, 0013 in A01, then 0012 in A02, so the rows are not grouped by
        // athlete.
        QCOMPARE(csv->at(2).at(1), QStringLiteral("0013"));
        QCOMPARE(csv->at(3).at(9), QStringLiteral("A02"));
        QCOMPARE(csv->at(3).at(11), QStringLiteral("O'Neil"));
        const auto book = independent::read(path);
        QVERIFY(book);
        // The serial is a number cell and the entry number a string cell, so 0012 keeps its
        // leading zeros.
        QVERIFY(book->sheets.first().cell(1, 0)->isNumber());
        QVERIFY(book->sheets.first().cell(1, 1)->isString());
    }

    void exportTellsWhyItFailed()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        openPageOn(kCat);
        QTemporaryDir dir;
        ui::DialogScript script;
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // Renaming zvk_mxxm makes the export query fail, and the name is put back once the message
        // arrives.
        QVERIFY(root->exec(QStringLiteral("rename table zvk_mxxm to zvk_mxxm_away")).ok);
        script.answerSaveFile(dir.filePath(QStringLiteral("a.xls")));
        click("按钮19");
        QTRY_VERIFY_WITH_TIMEOUT(!script.messages().isEmpty(), 30000);
        QVERIFY(root->exec(QStringLiteral("rename table zvk_mxxm_away to zvk_mxxm")).ok);
        QVERIFY2(script.lastMessage().startsWith(QStringLiteral("导出数据失败！\n")), qPrintable(script.lastMessage()));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);

        // The recorded messages are cleared before the second failure.
        script.clear();
        // A folder that does not exist makes the file impossible to write.
        script.answerSaveFile(dir.filePath(QStringLiteral("no/such/folder/b.xls")));
        click("按钮19");
        QTRY_VERIFY_WITH_TIMEOUT(!script.messages().isEmpty(), 30000);
        // A file that cannot be written is an export failure, with its reason.
        QVERIFY2(script.lastMessage().startsWith(QStringLiteral("导出数据失败！\n")), qPrintable(script.lastMessage()));
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
    }

    // --------------------------------------------------------------- print

    void printTheFormPageByPage()
    {
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
        // 25 athletes make two pages, with 5 on page 2.
        addAthletes(25);
        exec(QStringLiteral("update zvk_xsbm set xmpl='2次' where mxxm='A02'"));
        openPageOn(kCat);
        QTemporaryDir dir;
        ui::PrintCapture capture;
        // PDF copies go into the temporary folder.
        capture.setPdfFolder(dir.path());
        click("参赛学校_按钮23");
        click("下页_按钮17");
        click("参赛学校_按钮23");
        QCOMPARE(capture.printed().size(), 2);
        const ui::PrintDataSource& first = capture.printed().at(0);
        const ui::PrintDataSource& last = capture.printed().at(1);
        // 小学 gets A01, A02 (备注), A03 (备注, 同组), A04: C = 6 + 7.
        QCOMPARE(ui::printColumnCount(first), 13);
        // Eight rows come above the 21 grid rows, so the first athlete lands on row 10.
        QCOMPARE(ui::printRowCount(first), 21 + 8);
        // The legend: the stamp line and the four items, a row each.
        QCOMPARE(ui::printRowCount(last), 6 + 8 + 5);
        QCOMPARE(first.cellText(1, 1), QStringLiteral("航空模型——报名表"));
        QCOMPARE(first.cellText(2, 1), QStringLiteral("打印日期：2026年3月9日"));
        QCOMPARE(first.cellText(10, 2), QStringLiteral("N001"));
        // The numbers run on, so page 2 starts at 21.
        QCOMPARE(last.cellText(10, 1), QStringLiteral("21"));
        // The legend names the items the group item table pairs with 小学.
        QVERIFY(last.cellText(15, 1).startsWith(QStringLiteral("项目说明：")));
        const QStringList items = {QStringLiteral("A01：直线竞速"), QStringLiteral("A02：定点着陆"),
                                   QStringLiteral("A03：手掷留空"), QStringLiteral("A04：仿真外观")};
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(last.cellText(16 + i, 1), items.at(i));
        // The legend rows are 50 high.
        for (int r = 15; r <= 19; ++r)
            QCOMPARE(last.rowHeight(r), 50);
        QCOMPARE(capture.pdfFiles().size(), 2);
        // The text of the second PDF holds the stamp line and the last athlete.
        const QString text = testpdf::foldedLines(capture.pdfFiles().at(1)).join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("上级部门盖章处")));
        QVERIFY(text.contains(QStringLiteral("选手25")));
    }
};

// QTEST_MAIN creates the QApplication that initTestCase casts to, and the .moc include builds what
// Q_OBJECT needs for a class declared in this .cpp file.
QTEST_MAIN(RegistrationPageTest)
#include "registration_page_test.moc"
