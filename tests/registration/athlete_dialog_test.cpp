// The athlete entry dialog: its opening in the four modes, every check of
// the add and modify saves, the writes and what they leave in the opener's
// grid, two clients saving one entry number at once, the enrolment of
// entrants as members, and the member picker.
#include "registration/AthleteEntryDialog.h"
#include "registration/AthleteGrid.h"
#include "registration/AthleteSave.h"
#include "members/MemberEnrolment.h"
#include "registration/MemberPickerDialog.h"
#include "setup/ItemStore.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"

#include "RegistrationTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace registration;
using namespace regtest;
using members::EnrolmentResult;
using members::enrolEntrantsAsMembers;

namespace {
// The period init gives this category runs through 2026, which is why the enrolment checks below
// expect fee accounts for the year 2026 and ages counted in that year.
const QString kCat = QStringLiteral("C1");        // uses membership, at most 2 counted items
const QString kPlainCat = QStringLiteral("C2");   // no membership
const QString kU1 = QStringLiteral("u1");
const QString kU2 = QStringLiteral("u2");
const QString kHost = QStringLiteral("一中");
// Eighteen characters long: the "member number too short" row cuts it to seventeen to draw the
// member-number message, so the full form is the one that passes the check.
const QString kKid = QStringLiteral("320102201601011234");    // born 2016
const QString kKid2 = QStringLiteral("320102201505051111");   // born 2015

// A fault in a save or in what follows its commit, laid in the test database
// for as long as it lives: "recount refused" and "enrolment refused" make
// the server refuse the recount of the form or the new member row; "recount
// cut off" holds the recount until the session is killed, as a lost
// connection would end it. An empty kind lays nothing.
class SaveFault {
public:
    // Lays the trigger for the kind at once. session is the server thread id of the connection
    // whose save is to be cut; saveMessages passes the login connection's id.
    SaveFault(const QString& database, const QString& kind, unsigned long session)
        : trigger_(database, triggerBody(kind)), kind_(kind)
    {
        // Only the cut-off kind needs a second thread: its trigger sleeps for a minute inside the
        // recount, and the thread turns that sleep into a killed session, as a dropped connection
        // would end it.
        if (kind == QStringLiteral("recount cut off"))
            killer_ = std::thread([this, session] {
                // A connection of its own, made inside the thread so no other thread touches it;
                // the watched session is blocked in the statement the trigger holds and could not
                // be used for the check.
                db::ConnectionPtr watch = testdb::rootConnection();
                // Polls every 10 ms until it kills the session or stop_ is set by struck() or the
                // destructor; nothing else bounds the loop.
                while (!stop_) {
                    // The recount's trigger sleeps in the session.
                    const bool waiting =
                        watch->query(QStringLiteral("select count(*) from information_schema.processlist "
                                                    "where id=? and state='User sleep'"),
                                     {qulonglong(session)})
                            .readText(0)
                            .toInt() > 0;
                    // The session shows 'User sleep' only while the trigger's sleep runs, that is
                    // once the save has reached the form update; killing it earlier would cut some
                    // other statement of the save.
                    if (waiting) {
                        // Records whether the kill went through; struck() reads it only after
                        // joining, and the atomic makes the write visible across the two threads.
                        killed_ = watch->exec(QStringLiteral("kill connection %1").arg(session)).ok;
                        return;
                    }
                    // Waits between polls so the processlist query does not run in a tight loop.
                    QThread::msleep(10);
                }
            });
    }
    // Stops and joins the watcher before the members it reads go away; destroying a std::thread
    // that is still joinable would call std::terminate.
    ~SaveFault()
    {
        stop_ = true;
        if (killer_.joinable())
            killer_.join();
    }
    // The fault was laid and, for a cut-off, the session was killed.
    bool struck()
    {
        // Setting stop_ first lets a watcher that never saw the sleep leave its loop, and joining
        // makes killed_ final before it is read. A second call finds the thread no longer joinable
        // and only reads the flags.
        stop_ = true;
        if (killer_.joinable())
            killer_.join();
        // "recount refused" gives true once the trigger is laid; "recount cut off" also needs the
        // kill, so a save that never reached the recount gives false. An empty kind lays nothing
        // and laid() is then true, so struck() is true as well.
        return trigger_.laid() && (kind_ != QStringLiteral("recount cut off") || killed_);
    }

private:
    // Maps a kind to what follows "create trigger t_fault "; any other text, the empty kind
    // included, gives an empty body, which TriggerWhileAlive takes as nothing to lay.
    static QString triggerBody(const QString& kind)
    {
        if (kind == QStringLiteral("recount refused"))
            return kFormUpdatesRefused;
        if (kind == QStringLiteral("recount cut off"))
            return QStringLiteral("before update on zvk_bmxxb for each row set @t_fault = sleep(60)");
        if (kind == QStringLiteral("enrolment refused"))
            return QStringLiteral("before insert on zvk_hyb for each row signal sqlstate '45000'");
        return {};
    }

    // Declared first, so it is built before the thread starts and destroyed after the destructor
    // body has joined the thread, which drops the trigger last.
    TriggerWhileAlive trigger_;
    QString kind_;
    // Started only for the cut-off kind; for the others it stays empty and never joinable.
    std::thread killer_;
    // Written by the test thread and read by the watcher, hence atomic.
    std::atomic<bool> stop_{false};
    std::atomic<bool> killed_{false};
};
}  // namespace

// Each slot runs after init(), which rebuilds the tables, so no test sees rows left by another.
// ctx_, pageGrid_ and countBox_ play the opener's page: dialogs read ctx_ and write into the grid
// and the box.
class AthleteDialogTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // Reset by openForm; tests change fields in it between dialogs (membership, chosen check-in
    // unit, grid rows) and those changes reach dialogs made afterwards.
    EntryFormContext ctx_;
    // Row 0 holds the headings, so an empty page has gridRows() == 1 and the first athlete sits in
    // row 1.
    std::unique_ptr<ui::CellGrid> pageGrid_;
    // Gets the totals text such as "1人（共3项）" after a save that stored them, and stays empty when
    // none did.
    std::unique_ptr<QLineEdit> countBox_;

    // Looks a widget up by its object name; the dialogs name their widgets in Chinese, so the
    // names are passed as UTF-8 and converted here.
    template <typename T>
    static T* child(QWidget* root, const char* name)
    {
        return testui::findNamed<T>(root, QString::fromUtf8(name));
    }
    // The item list of an entry dialog; its row 0 is the heading, so item rows start at 1.
    static ui::CellGrid* items(QWidget* d) { return child<ui::CellGrid>(d, "高级表格1"); }
    // Scans column 0 for the item code and returns the grid row, or -1 when the dialog does not
    // list that item; the tests use -1 to show an item is no longer offered.
    static int itemRow(QWidget* d, const QString& code)
    {
        for (int r = 1; r < items(d)->gridRows(); ++r)
            if (items(d)->cellText(r, 0) == code)
                return r;
        return -1;
    }
    // As a user ticks and types in the item grid (the grid's change signals run).
    static void tick(QWidget* d, const QString& code, bool on = true)
    {
        // The grid's cell items are indexed one below its rows, so A01 in grid row 1 is item(0,
        // ...) here.
        const int r = itemRow(d, code);
        // QVERIFY2 returns from this helper only; the calling test goes on, but the failure is
        // already recorded.
        QVERIFY2(r > 0, qPrintable(code));
        // Column 4 holds the tick; changing the check state fires the grid's change signals, so
        // the dialog reacts as it would to a click.
        items(d)->item(r - 1, 4)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static void typeCell(QWidget* d, const QString& code, int column, const QString& text)
    {
        const int r = itemRow(d, code);
        QVERIFY2(r > 0, qPrintable(code));
        // Column 2 is the 备注 cell and column 3 the 同组 cell, as in saveMessages_data.
        items(d)->item(r - 1, column)->setText(text);
    }
    // A null member leaves the member box as it was; the empty but non-null text of some rows
    // would clear it.
    static void fill(QWidget* d, const QString& number, const QString& name, const QString& member = {})
    {
        child<QLineEdit>(d, "参赛者号_编辑框1")->setText(number);
        child<QLineEdit>(d, "姓名_编辑框2")->setText(name);
        if (!member.isNull())
            child<QLineEdit>(d, "会员编号_编辑框1")->setText(member);
    }
    // 按钮1 is the save button, captioned 报名 in add mode and 修改 in modify mode.
    static void save(QWidget* d) { child<QPushButton>(d, "按钮1")->click(); }

    // Gives every test the same starting page: form state 2, group code 1, the unit 第一中学, and a
    // page grid laid out for the category. Tests on kPlainCat call it again to switch categories.
    void openForm(const QString& category, const QString& membership, int maxItems)
    {
        ctx_ = EntryFormContext{};
        ctx_.entryFormState = 2;
        ctx_.entryFormGroupCode = 1;
        ctx_.entryFormUnitName = QStringLiteral("第一中学");
        ctx_.entryCategoryUsesMembership = membership;
        ctx_.entryCategoryMaxItemsPerAthlete = maxItems;
        pageGrid_ = std::make_unique<ui::CellGrid>();
        // After this, ctx_.itemColumnCodes and itemColumnIndexes map item codes to page grid
        // columns, which the tests read to find the tick and remark cells.
        QVERIFY(layoutAthleteGrid(conn(), pageGrid_.get(), category, 1, ctx_));
        countBox_ = std::make_unique<QLineEdit>();
    }

    // Mode 1 adds and 2 modifies on the registration page; 3 and 4 are the check-in page's add and
    // modify, working on the unit chosen in ctx_. The title is the category name with 运动员报名 or
    // 运动员修改.
    std::unique_ptr<AthleteEntryDialog> dialog(int mode, const QString& category = kCat,
                                               const QString& name = QStringLiteral("航空模型"))
    {
        AthleteDialogParams p;
        p.athleteDialogMode = mode;
        p.athleteDialogCategoryName = name;
        p.athleteDialogCategoryCode = category;
        return std::make_unique<AthleteEntryDialog>(ctx_, p, pageGrid_.get(), countBox_.get());
    }

    // An add dialog filled for a new athlete F1 in item A01, not yet saved.
    std::unique_ptr<AthleteEntryDialog> newAthleteF1()
    {
        // F1 has no entries yet; kKid2 is a well-formed member number, so the checks before the
        // write pass.
        auto d = dialog(1);
        fill(d.get(), QStringLiteral("F1"), QStringLiteral("孙九"), kKid2);
        // A01 is counted and needs no remark or teammates, so this tick alone makes a valid add.
        tick(d.get(), QStringLiteral("A01"));
        return d;
    }

    // The page grid shows the athlete in row 1, as the page loader puts him.
    void showAthleteInPage(const QString& account, const QString& category)
    {
        // Reads page 1 of the unit's athletes in the category as the page loader would.
        const auto page = readAthletePage(conn(), account, category, 1);
        QVERIFY(page);
        // Fills pageGrid_ from that page.
        fillAthleteGrid(pageGrid_.get(), ctx_, 1, *page);
        // A modify dialog takes its athlete from this page grid row.
        ctx_.registrationGridRow = 1;
    }

    // Ordered by account, sequence and item so each comparison does not depend on the order the
    // rows were written.
    QStringList entryRows(const QString& category = kCat)
    {
        return rows(QStringLiteral("select yhm, sfzh, xsxm, xb, hyh, zb, mxxm, xmpl, tzbz, fdy, user3 from zvk_xsbm "
                                   "where lbdm=? order by yhm, user3, mxxm"),
                    {category});
    }

private slots:
    // Runs once: a fresh database, and the login connection that conn() returns from here on.
    void initTestCase()
    {
        // Kept in config_ because later steps need the database name and the connection settings.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    // Runs before each test, so every test starts from this data alone.
    void init()
    {
        // Empties the tables before the rows below are laid again.
        testdb::resetTables(config_);
        addUnit(kU1, QStringLiteral("第一中学"));
        addUnit(kU2, QStringLiteral("第二中学"));
        addUnit(QStringLiteral("u3"), QStringLiteral("第三中学"));
        // The host unit's link is "unit name|account"; mode 3 and 4 rights are judged from the
        // host unit named on each form.
        addHostUnit(kHost, QStringLiteral("第一中学|u1"));
        addHostUnit(QStringLiteral("二中"), QStringLiteral("第二中学|u2"));
        // kCat: membership, at most two counted items, open through 2026. kPlainCat below uses the
        // default period, no membership and three items.
        addCategory(kCat, QStringLiteral("航空模型"), QStringLiteral("Y"), 2, QStringLiteral("2026-01-01 00:00:00"),
                    QStringLiteral("2026-12-31 00:00:00"));
        addCategory(kPlainCat, QStringLiteral("车辆模型"), QStringLiteral("N"), 3);
        // Both categories get the same seven items, so a test can switch category and keep the
        // codes.
        for (const QString& c : {kCat, kPlainCat}) {
            // A01 keeps the Item defaults: group set 31, counted, no remark, no teammates.
            addItem(c, {QStringLiteral("A01"), QStringLiteral("直线竞速")});
            // A02's remark is required; its hint shows in the balloon and is appended to the
            // message when the remark is left empty.
            Item remark{QStringLiteral("A02"), QStringLiteral("定点着陆")};
            remark.remark = remark.remarkRequired = QStringLiteral("Y");
            remark.remarkHint = QStringLiteral("（填写频率）");
            addItem(c, remark);
            // A03 requires teammates, with its own hint.
            Item team{QStringLiteral("A03"), QStringLiteral("手掷留空")};
            team.teammates = team.teammatesRequired = QStringLiteral("Y");
            team.teammatesHint = QStringLiteral("（填写队友）");
            addItem(c, team);
            // A04 is not counted against the item limit and has an optional remark;
            // addWithUncountedItemsAndTheLimit relies on that.
            Item free{QStringLiteral("A04"), QStringLiteral("仿真外观")};
            free.counted = QStringLiteral("N");
            free.remark = QStringLiteral("Y");
            addItem(c, free);
            // A05 in set 3 is listed for group 1, while A06 in set 64 and A07 in set 33 are not,
            // as openingAddMode expects.
            addItem(c, {QStringLiteral("A05"), QStringLiteral("遥控绕标"), 3});
            addItem(c, {QStringLiteral("A06"), QStringLiteral("公开组竞速"), 64});
            addItem(c, {QStringLiteral("A07"), QStringLiteral("混合组"), 33});
        }
        // u1's form names 一中 as its host unit and u2's names 二中; u3 has no form until a test adds
        // one.
        addForm(kU1, kCat, 1, QStringLiteral("第一中学"), kHost);
        addForm(kU2, kCat, 1, QStringLiteral("第二中学"), QStringLiteral("二中"));
        addForm(kU1, kPlainCat, 1, QStringLiteral("第一中学"), kHost);
        // Fee standards: the enrolment checks expect a member aged 10 in 2026, whom two standards
        // list, to get the lower fee of 80, one aged 11 to get 100, and none where no standard
        // lists the age.
        exec(QStringLiteral("insert into zvk_hysfbz (hyxz, hylx, hfbz, bztj) values "
                            "('个人会员', '学生会员', 100, '/9/10/11/'), ('个人会员', '成人会员', 80, '/10/12/'), "
                            "('单位会员', '', 500, '/30/')"));
        // A unit user at host unit 一中: the check-in tests rely on that host unit to decide whose
        // forms may be written.
        testdb::setLoggedIn(kU1, db::UserRole::Unit, QStringLiteral("第一中学"), kHost);
        // Set again each time because concurrentAddsStopAtTheLimit lowers it to 3.
        app::systemSettings().maxEntrantsPerCategory = 30;
        // The default page is kCat with membership and a limit of two counted items.
        openForm(kCat, QStringLiteral("Y"), 2);
    }

    // ---------------------------------------------------------------- opening

    void openingAddMode()
    {
        // Add mode with the default category name and code.
        auto d = dialog(1);
        QCOMPARE(d->windowTitle(), QStringLiteral("航空模型运动员报名"));
        QCOMPARE(child<QPushButton>(d.get(), "按钮1")->text(), QStringLiteral("报名"));
        QCOMPARE(child<QLineEdit>(d.get(), "学校_编辑框4")->text(), QStringLiteral("第一中学"));
        // Group code 1 shows as 小学.
        QCOMPARE(child<QLineEdit>(d.get(), "组别_编辑框5")->text(), QStringLiteral("小学"));
        // The first radio button is 男 and is preselected, which the sex stored in the state
        // matches.
        QVERIFY(child<QRadioButton>(d.get(), "单选框1")->isChecked());
        QCOMPARE(d->state().athleteSexText, QStringLiteral("男"));
        // The full height, with the member row shown.
        QCOMPARE(d->size(), QSize(538, 585));
        QVERIFY(!child<QLineEdit>(d.get(), "会员编号_编辑框1")->isHidden());
        // Items of sets holding 小学, by code; not the set 64 or the unhandled 33.
        QStringList codes;
        // Starts at 1 to skip the heading row.
        for (int r = 1; r < items(d.get())->gridRows(); ++r)
            codes << items(d.get())->cellText(r, 0);
        QCOMPARE(codes, (QStringList{QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03"),
                                     QStringLiteral("A04"), QStringLiteral("A05")}));
        // 备注 open only where the item asks for one; 同组 likewise.
        QVERIFY(items(d.get())->isCellLocked(1, 2));
        // Locked cells are drawn in a grey of 240, 240, 240.
        QCOMPARE(items(d.get())->cellBackground(1, 2), QColor(240, 240, 240));
        // Rows 1 to 3 are A01, A02 and A03 in listing order: only A02 opens its 备注 cell and only
        // A03 its 同组 cell.
        QVERIFY(!items(d.get())->isCellLocked(2, 2));
        QVERIFY(items(d.get())->isCellLocked(2, 3));
        QVERIFY(!items(d.get())->isCellLocked(3, 3));
        // The code column is never editable.
        QVERIFY(items(d.get())->isCellLocked(1, 0));
        QVERIFY(!items(d.get())->isChecked(1, 4));
        // One flag per listed item in listing order: only A02 is Y, so the save checks the remark
        // of that item alone.
        QCOMPARE(d->state().itemRemarkRequired,
                 (QStringList{QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("N"),
                              QStringLiteral("N")}));
        // In add mode on the registration page the dialog writes for the logged-in unit.
        QCOMPARE(d->unitAccount(), kU1);
    }

    void openingWithoutMembership()
    {
        // Reopens the page for the category without membership.
        openForm(kPlainCat, QStringLiteral("N"), 3);
        auto d = dialog(1, kPlainCat, QStringLiteral("车辆模型"));
        // All five member-related widgets are hidden when the category says N.
        for (const char* hidden : {"会员编号_编辑框1", "透明标签8", "透明标签9", "超级按钮1", "超级按钮2"})
            QVERIFY2(child<QWidget>(d.get(), hidden)->isHidden(), hidden);
        // The entry number box widens from 383 to 440 once the member widgets are gone.
        QCOMPARE(child<QLineEdit>(d.get(), "参赛者号_编辑框1")->width(), 440);
        // The dialog loses the 28 pixels of the member row.
        QCOMPARE(d->height(), 585 - 28);
        // Changing ctx_ now affects only dialogs made afterwards; d keeps the layout it was built
        // with, so the two can be compared.
        ctx_.entryCategoryUsesMembership = QStringLiteral("Y");
        auto withMembers = dialog(1, kPlainCat);
        // The item grid moves up by the same 28 pixels.
        QCOMPARE(items(d.get())->y(), items(withMembers.get())->y() - 28);
        QCOMPARE(child<QLineEdit>(withMembers.get(), "参赛者号_编辑框1")->width(), 383);
        // Only N hides the member row; an empty value keeps it.
        ctx_.entryCategoryUsesMembership.clear();  // empty keeps the member row
        auto empty = dialog(1, kPlainCat);
        QVERIFY(!child<QLineEdit>(empty.get(), "会员编号_编辑框1")->isHidden());
    }

    void balloonOnMandatoryCells()
    {
        // Moving to A02's remark cell shows the prompt "请在备注上填写" with the item's hint.
        auto d = dialog(1);
        items(d.get())->setCurrentCell(itemRow(d.get(), QStringLiteral("A02")) - 1, 2);
        QCOMPARE(d->lastBalloonText(), QStringLiteral("请在备注上填写（填写频率）"));
        // A03's teammates cell gives "请在同组上填写" with its own hint.
        items(d.get())->setCurrentCell(itemRow(d.get(), QStringLiteral("A03")) - 1, 3);
        QCOMPARE(d->lastBalloonText(), QStringLiteral("请在同组上填写（填写队友）"));
    }

    // ---------------------------------------------------------------- adding

    void addChecks_data()
    {
        // One row per way an add can be refused, each with the single message expected; addChecks
        // then shows that nothing was written.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("message");
        const QString number = QStringLiteral("2026001");
        const QString name = QStringLiteral("张小明");
        // An empty entry number gives the general "incomplete" message.
        QTest::newRow("no entry number") << QString() << name << kKid << QStringList{QStringLiteral("A01")}
                                         << QStringLiteral("请输入完整信息！");
        // Two blanks count as no number, so the number is trimmed before it is checked.
        QTest::newRow("entry number of blanks") << QStringLiteral("  ") << name << kKid << QStringList{QStringLiteral("A01")}
                                                << QStringLiteral("请输入完整信息！");
        QTest::newRow("no name") << number << QString() << kKid << QStringList{QStringLiteral("A01")}
                                 << QStringLiteral("请输入完整信息！");
        // Seventeen characters fail the member-number check.
        QTest::newRow("member number too short") << number << name << kKid.left(17) << QStringList{QStringLiteral("A01")}
                                                 << QStringLiteral("会员编号（身份证号）输入有误，请查看！");
        // A member number built around the current year fails the same check.
        QTest::newRow("member number born this year")
            << number << name << QStringLiteral("320102%101011234").arg(QDate::currentDate().year())
            << QStringList{QStringLiteral("A01")}
            << QStringLiteral("会员编号（身份证号）输入有误，请查看！");
        // The remark is required and left empty: the message names the item code and name, and
        // ends with its hint.
        QTest::newRow("mandatory remark empty") << number << name << kKid << QStringList{QStringLiteral("A02")}
                                                << QStringLiteral("A02.定点着陆 的备注信息必须填写（填写频率）");
        QTest::newRow("mandatory teammates empty") << number << name << kKid << QStringList{QStringLiteral("A03")}
                                                   << QStringLiteral("A03.手掷留空 的同组信息必须填写（填写队友）");
        // No item ticked at all.
        QTest::newRow("nothing ticked") << number << name << kKid << QStringList{} << QStringLiteral("请至少选择一个项目！");
        // addChecks lays U2-7 for u2 first, so a number taken by another unit in the same category
        // is refused.
        QTest::newRow("number used by another unit")
            << QStringLiteral("U2-7") << name << kKid << QStringList{QStringLiteral("A01")}
            << QStringLiteral("该参赛者编号已存在！");
        // "A02+" types A02's remark before ticking it, so that check passes; A01, A05 and A02 are
        // all counted, three against the limit of two.
        QTest::newRow("three counted items")
            << number << name << kKid << QStringList{QStringLiteral("A01"), QStringLiteral("A05"), QStringLiteral("A02+")}
            << QStringLiteral("该模型类别最多可参加2个项目！");
    }
    void addChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, member);
        QFETCH(QStringList, ticked);
        QFETCH(QString, message);
        // Laid for every row so the "number used by another unit" row has something to collide
        // with.
        addEntry(kU2, kCat, QStringLiteral("U2-7"), QStringLiteral("他校选手"), QStringLiteral("A01"), 0);
        // Collects the messages shown while it lives; each row expects exactly one.
        ui::DialogScript script;
        auto d = dialog(1);
        fill(d.get(), number, name, member);
        // Taken by value so chop() changes the copy, not the fetched list.
        for (QString code : ticked) {
            if (code.endsWith(QLatin1Char('+'))) {  // ticked with its remark filled
                code.chop(1);
                typeCell(d.get(), code, 2, QStringLiteral("3次"));
            }
            tick(d.get(), code);
        }
        save(d.get());
        // The check stops at its first failure: one message, no later check shows its own.
        QCOMPARE(script.messages(), QStringList{message});
        // A refused save leaves the dialog open, so its result stays Rejected.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // No row for u1 reached the table.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where yhm=?"), {kU1}), qint64(0));
        // Only the heading row: the opener's grid is untouched.
        QCOMPARE(pageGrid_->gridRows(), 1);
    }

    void addWithUncountedItemsAndTheLimit()
    {
        // Two counted items and an uncounted one pass a limit of 2.
        ui::DialogScript script;
        auto d = dialog(1);
        // Blanks inside and around the number, name and member number; the member box is then set
        // to the plain number.
        fill(d.get(), QStringLiteral(" 2026 001 "), QStringLiteral("张 小明"), QStringLiteral(" ") + kKid);
        child<QLineEdit>(d.get(), "会员编号_编辑框1")->setText(kKid);
        child<QLineEdit>(d.get(), "辅导员_编辑框3")->setText(QStringLiteral("王 老师"));
        // The second radio button is 女.
        child<QRadioButton>(d.get(), "单选框2")->click();
        tick(d.get(), QStringLiteral("A01"));
        // The remark is typed before the tick so A02's required remark is present when the box is
        // ticked.
        typeCell(d.get(), QStringLiteral("A02"), 2, QStringLiteral("3 次"));
        tick(d.get(), QStringLiteral("A02"));
        typeCell(d.get(), QStringLiteral("A04"), 2, QStringLiteral("红色"));
        tick(d.get(), QStringLiteral("A04"));
        save(d.get());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("报名成功")});
        // A successful add closes the dialog as Accepted.
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // Blanks gone from number, name, member number and instructor; the
        // remark kept as typed; the sequence 0 for the unit's first athlete.
        QCOMPARE(entryRows(), (QStringList{
                                  QStringLiteral("u1|2026001|张小明|女|%1|1|A01|||王老师|0").arg(kKid),
                                  QStringLiteral("u1|2026001|张小明|女|%1|1|A02|3 次||王老师|0").arg(kKid),
                                  QStringLiteral("u1|2026001|张小明|女|%1|1|A04|红色||王老师|0").arg(kKid)}));
        // csrs counts athletes and user6 entries: one athlete in three items gives 1|3.
        QCOMPARE(rows(QStringLiteral("select csrs, user6 from zvk_bmxxb where yhm=? and mxlb=?"), {kU1, kCat}),
                 QStringList{QStringLiteral("1|3")});
        // The count box reads "<athletes>人（共<entries>项）", here one athlete and three items.
        QCOMPARE(countBox_->text(), QStringLiteral("1人（共3项）"));
        // savedTotals() carries what was stored, for the opener to read.
        QCOMPARE(d->savedTotals()->athletes, 1);
        // The opener's grid got the athlete with his marks.
        QCOMPARE(pageGrid_->gridRows(), 2);
        QCOMPARE(pageGrid_->cellText(1, 0), QStringLiteral("1"));
        // The grid shows the name as typed, blank included, while the stored rows have it without
        // blanks.
        QCOMPARE(pageGrid_->cellText(1, 2), QStringLiteral("张 小明"));
        QCOMPARE(pageGrid_->cellText(1, 3), QStringLiteral("女"));
        QCOMPARE(pageGrid_->cellText(1, 5), QStringLiteral("小学"));
        // The position of the code in itemColumnCodes picks that item's page column from
        // itemColumnIndexes.
        const int a01 = ctx_.itemColumnIndexes.at(ctx_.itemColumnCodes.indexOf(QStringLiteral("A01")));
        const int a02 = ctx_.itemColumnIndexes.at(ctx_.itemColumnCodes.indexOf(QStringLiteral("A02")));
        // A ticked item shows √ in its column.
        QCOMPARE(pageGrid_->cellText(1, a01), QStringLiteral("√"));
        // The remark shows in the column right after the item's tick column.
        QCOMPARE(pageGrid_->cellText(1, a02 + 1), QStringLiteral("3 次"));
        // Enrolled at once, with a fee account of the category's year.
        QCOMPARE(rows(QStringLiteral("select hyh, hyxz, xm, xb, dw, user3 from zvk_hyb")),
                 QStringList{QStringLiteral("%1|个人会员|张小明|女|第一中学|u1").arg(kKid)});
        // kKid is 10 in 2026 and two standards list that age, so the fee is the lower one, 80; no
        // payment yet, so count and amount are 0.
        QCOMPARE(rows(QStringLiteral("select hyh, jfnd, jfbz, jfcs, jfje from zvk_hyjf")),
                 QStringList{QStringLiteral("%1|2026|80.00|0|0.00").arg(kKid)});

        // The next athlete of the unit gets the next sequence.
        auto next = dialog(1);
        // A second athlete of the same unit in one counted item.
        fill(next.get(), QStringLiteral("2026002"), QStringLiteral("李四"), kKid2);
        tick(next.get(), QStringLiteral("A05"));
        save(next.get());
        // The first athlete took sequence 0, so this one takes 1.
        QCOMPARE(intOf(QStringLiteral("select user3 from zvk_xsbm where sfzh='2026002'")), qint64(1));
        // Two athletes in four entries together.
        QCOMPARE(countBox_->text(), QStringLiteral("2人（共4项）"));
    }

    void numbersAcrossCategories()
    {
        // A number another unit uses in another category is free here; one the
        // unit itself used is a duplicate (a second add never extends an athlete).
        addEntry(kU2, kPlainCat, QStringLiteral("X1"), QStringLiteral("他人"), QStringLiteral("A01"), 0);
        // u1 already has X2 in this category, with kKid as member number.
        addEntry(kU1, kCat, QStringLiteral("X2"), QStringLiteral("本校"), QStringLiteral("A01"), 0, 1, kKid);
        ui::DialogScript script;
        auto d = dialog(1);
        fill(d.get(), QStringLiteral("X1"), QStringLiteral("新人"), kKid2);
        tick(d.get(), QStringLiteral("A01"));
        // X1 belongs to u2 in kPlainCat only, so it is free in kCat and the add passes.
        save(d.get());
        auto again = dialog(1);
        fill(again.get(), QStringLiteral("X2"), QStringLiteral("本校"), kKid);
        tick(again.get(), QStringLiteral("A05"));
        // X2 is u1's own athlete: a second add with that number is refused, not merged into the
        // existing athlete.
        save(again.get());
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("报名成功"), QStringLiteral("该参赛者编号已存在！")}));
    }

    void memberNumberNotTestedWithoutMembership()
    {
        // kPlainCat has no membership, so the member box is hidden.
        openForm(kPlainCat, QStringLiteral("N"), 3);
        ui::DialogScript script;
        auto d = dialog(1, kPlainCat);
        // "123" would fail the member-number check, but it sits in the hidden box and is not
        // checked.
        fill(d.get(), QStringLiteral("P1"), QStringLiteral("赵六"), QStringLiteral("123"));  // hidden box
        tick(d.get(), QStringLiteral("A01"));
        save(d.get());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("报名成功")});
        // The hidden box's text is not stored: hyh stays empty.
        QCOMPARE(scalar(QStringLiteral("select hyh from zvk_xsbm where sfzh='P1'")), QString());
        // No membership, no enrolment.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), qint64(0));
    }

    void modifyKeepsAHiddenMemberNumber()
    {
        // The import stores a member number whatever the category; the
        // dialog hides the box where the category has no members.
        openForm(kPlainCat, QStringLiteral("N"), 3);
        // Two entries of H1 carry kKid although the category has no membership, as an import can
        // leave them.
        addEntry(kU1, kPlainCat, QStringLiteral("H1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kPlainCat, QStringLiteral("H1"), QStringLiteral("王五"), QStringLiteral("A05"), 0, 1, kKid);
        showAthleteInPage(kU1, kPlainCat);
        ui::DialogScript script;
        // The modify dialog of the athlete in page row 1.
        auto d = dialog(2, kPlainCat);
        // Hidden as in add mode, yet the number is kept in the rows below.
        QVERIFY(child<QLineEdit>(d.get(), "会员编号_编辑框1")->isHidden());
        child<QLineEdit>(d.get(), "姓名_编辑框2")->setText(QStringLiteral("王六"));
        tick(d.get(), QStringLiteral("A04"));
        // Renames and adds A04 without touching the member number.
        save(d.get());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        // Every row, the new A04 included, keeps kKid.
        QCOMPARE(rows(QStringLiteral("select mxxm, xsxm, hyh from zvk_xsbm where sfzh='H1' order by mxxm")),
                 (QStringList{QStringLiteral("A01|王六|%1").arg(kKid), QStringLiteral("A04|王六|%1").arg(kKid),
                              QStringLiteral("A05|王六|%1").arg(kKid)}));
    }

    // -------------------------------------------------------------- modifying

    void modifyPrefillAndSave()
    {
        // M1 has two entries; the A02 one gets a remark afterwards.
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A02"), 0, 1, kKid);
        // The remark is set directly so the dialog's prefill can be checked against it.
        exec(QStringLiteral("update zvk_xsbm set xmpl='2次' where sfzh='M1' and mxxm='A02'"));
        // Brings the form's totals in line with the entries before the dialog reads them.
        recount(kU1, kCat);
        // The modify dialog reads its athlete from page row 1.
        showAthleteInPage(kU1, kCat);
        ui::DialogScript script;
        auto d = dialog(2);
        QCOMPARE(d->windowTitle(), QStringLiteral("航空模型运动员修改"));
        QCOMPARE(child<QPushButton>(d.get(), "按钮1")->text(), QStringLiteral("修改"));
        QCOMPARE(child<QLineEdit>(d.get(), "参赛者号_编辑框1")->text(), QStringLiteral("M1"));
        QCOMPARE(child<QLineEdit>(d.get(), "姓名_编辑框2")->text(), QStringLiteral("王五"));
        QCOMPARE(child<QLineEdit>(d.get(), "会员编号_编辑框1")->text(), kKid);
        QCOMPARE(child<QLineEdit>(d.get(), "辅导员_编辑框3")->text(), QStringLiteral("张老师"));
        // A01 comes up ticked.
        QVERIFY(items(d.get())->isChecked(itemRow(d.get(), QStringLiteral("A01")), 4));
        // A02's remark cell carries the stored remark.
        QCOMPARE(items(d.get())->cellText(itemRow(d.get(), QStringLiteral("A02")), 2), QStringLiteral("2次"));
        // One slot per listed item, in listing order: the stored item code where the athlete has
        // that item, empty otherwise.
        QCOMPARE(d->state().storedItemCodes,
                 (QStringList{QStringLiteral("A01"), QStringLiteral("A02"), QString(), QString(), QString()}));

        // Rename, untick A01, tick A05, change A02's remark.
        child<QLineEdit>(d.get(), "姓名_编辑框2")->setText(QStringLiteral("王 五一"));
        // Sex changed to 女.
        child<QRadioButton>(d.get(), "单选框2")->click();
        // A01 is unticked, so its row is deleted.
        tick(d.get(), QStringLiteral("A01"), false);
        // A05 is ticked, so a row is added.
        tick(d.get(), QStringLiteral("A05"));
        typeCell(d.get(), QStringLiteral("A02"), 2, QStringLiteral("4次"));
        save(d.get());
        // The modify success message.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        // Blanks removed from the name; A01 gone, A05 new; the sequence stays 0.
        QCOMPARE(entryRows(), (QStringList{QStringLiteral("u1|M1|王五一|女|%1|1|A02|4次||张老师|0").arg(kKid),
                                           QStringLiteral("u1|M1|王五一|女|%1|1|A05|||张老师|0").arg(kKid)}));
        // One athlete, two entries now.
        QCOMPARE(countBox_->text(), QStringLiteral("1人（共2项）"));
        // Maps an item code to its page grid column through ctx_.
        const auto col = [&](const char* code) {
            return ctx_.itemColumnIndexes.at(ctx_.itemColumnCodes.indexOf(QString::fromLatin1(code)));
        };
        // Unlike the add, the modify writes the stored form of the name back into the page.
        QCOMPARE(pageGrid_->cellText(1, 2), QStringLiteral("王五一"));
        QCOMPARE(pageGrid_->cellText(1, 3), QStringLiteral("女"));
        // The unticked item's cell is cleared.
        QCOMPARE(pageGrid_->cellText(1, col("A01")), QString());
        QCOMPARE(pageGrid_->cellText(1, col("A05")), QStringLiteral("√"));
        // The remark column right after A02's tick column shows the new remark.
        QCOMPARE(pageGrid_->cellText(1, col("A02") + 1), QStringLiteral("4次"));
    }

    void modifyRenumber()
    {
        // M1 at sequence 3.
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 3, 1, kKid);
        // u2 holds TAKEN in the same category.
        addEntry(kU2, kCat, QStringLiteral("TAKEN"), QStringLiteral("他人"), QStringLiteral("A01"), 0);
        showAthleteInPage(kU1, kCat);
        ui::DialogScript script;
        // A renumber to another unit's number is refused as in add mode.
        auto taken = dialog(2);
        child<QLineEdit>(taken.get(), "参赛者号_编辑框1")->setText(QStringLiteral("TAKEN"));
        save(taken.get());
        QCOMPARE(script.lastMessage(), QStringLiteral("该参赛者编号已存在！"));

        auto d = dialog(2);
        // Blanks are taken out of the new number too.
        child<QLineEdit>(d.get(), "参赛者号_编辑框1")->setText(QStringLiteral("M 9"));
        // A05 is added in the same save.
        tick(d.get(), QStringLiteral("A05"));
        save(d.get());
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        // Every row carries the new number; the new item has his sequence.
        QCOMPARE(rows(QStringLiteral("select sfzh, mxxm, user3 from zvk_xsbm where yhm='u1' order by mxxm")),
                 (QStringList{QStringLiteral("M9|A01|3"), QStringLiteral("M9|A05|3")}));
        // The page grid shows the new number in column 1.
        QCOMPARE(pageGrid_->cellText(1, 1), QStringLiteral("M9"));
        // The dialog's state holds the stored number M9 after the save.
        QCOMPARE(d->state().storedEntryNumber, QStringLiteral("M9"));
    }

    void modifyChecks()
    {
        // M1 has only A01.
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
        showAthleteInPage(kU1, kCat);
        ui::DialogScript script;
        // In modify mode a blank name gives "参赛证号及姓名必须填写！", not the add mode's general message.
        auto noName = dialog(2);
        child<QLineEdit>(noName.get(), "姓名_编辑框2")->setText(QStringLiteral("  "));
        save(noName.get());
        // Unticking the only item leaves none.
        auto none = dialog(2);
        tick(none.get(), QStringLiteral("A01"), false);
        save(none.get());
        // A01 stays ticked; A05 and A03 are added, three counted items against the limit of two.
        auto limit = dialog(2);
        tick(limit.get(), QStringLiteral("A05"));
        // A03's teammates cell is filled so its required-teammates check passes and the limit is
        // what refuses.
        typeCell(limit.get(), QStringLiteral("A03"), 3, QStringLiteral("李四"));
        tick(limit.get(), QStringLiteral("A03"));
        save(limit.get());
        // Three refusals, one message each, in order.
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("参赛证号及姓名必须填写！"),
                                                 QStringLiteral("请至少选择一个项目！"),
                                                 QStringLiteral("该模型类别最多可参加2个项目！")}));
        // The stored row is as before all three attempts.
        QCOMPARE(entryRows(), QStringList{QStringLiteral("u1|M1|王五|男|%1|1|A01|||张老师|0").arg(kKid)});
    }

    // Another client changes the athlete while his modify dialog is open:
    // the dialog's save writes nothing (the other's change stays), says so,
    // and the opener shows its athletes anew.
    void modifyOfAnAthleteChangedElsewhere_data()
    {
        // Each row is a statement run by another client between the dialog's opening and its save.
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed") << "update zvk_xsbm set xsxm='王六' where sfzh='M1'";
        QTest::newRow("sex changed") << "update zvk_xsbm set xb='女' where sfzh='M1'";
        QTest::newRow("instructor changed") << "update zvk_xsbm set fdy='赵老师' where sfzh='M1'";
        // Changes the member number to kKid2's value.
        QTest::newRow("member number changed") << "update zvk_xsbm set hyh='320102201505051111' where sfzh='M1'";
        QTest::newRow("remark changed") << "update zvk_xsbm set xmpl='3次' where sfzh='M1' and mxxm='A02'";
        // Adds an item to M1 that the dialog never read.
        QTest::newRow("item added") << "insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, xb, hyh, zb, mxxm, xmpl, tzbz, fdy, "
                                       "user3) values ('u1', 'C1', 'M1', '王五', '男', '320102201601011234', 1, "
                                       "'A05', '', '', '张老师', 0)";
        QTest::newRow("item taken away") << "delete from zvk_xsbm where sfzh='M1' and mxxm='A01'";
        // Moves every row of M1 to another number.
        QTest::newRow("renumbered") << "update zvk_xsbm set sfzh='M7' where sfzh='M1'";
        QTest::newRow("deleted") << "delete from zvk_xsbm where sfzh='M1'";
    }
    // The dialog is opened through openAthleteEntryDialog, as the page opens it, so the refusal's
    // effect on the opener can be seen.
    void modifyOfAnAthleteChangedElsewhere()
    {
        QFETCH(QString, change);
        // M1 has A01 and A02 with a remark, as in modifyPrefillAndSave.
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A02"), 0, 1, kKid);
        exec(QStringLiteral("update zvk_xsbm set xmpl='2次' where sfzh='M1' and mxxm='A02'"));
        recount(kU1, kCat);
        showAthleteInPage(kU1, kCat);
        // A connection of its own, as another client's would be.
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        ui::DialogScript script;
        // Set by the callback passed to openAthleteEntryDialog; the test expects it called after
        // the refusal.
        bool reread = false;
        AthleteDialogParams p;
        p.athleteDialogMode = 2;
        p.athleteDialogCategoryName = QStringLiteral("航空模型");
        p.athleteDialogCategoryCode = kCat;
        QStringList stored;
        // Made before the call below, which blocks in the dialog's modal loop until the dialog
        // closes; the watcher's timer runs the body from inside that loop.
        ModalWatcher<AthleteEntryDialog> watcher([&](AthleteEntryDialog* d) {
            // The user changes only the instructor; the other client saves first.
            child<QLineEdit>(d, "辅导员_编辑框3")->setText(QStringLiteral("钱老师"));
            // The other client's change goes in after the dialog has read the athlete.
            QVERIFY(other->exec(change).ok);
            // The rows as the other client left them, to compare after the save.
            stored = entryRows();
            save(d);
            // The dialog notices the athlete is no longer what it read.
            QVERIFY(d->changedElsewhere());
            // The refused dialog closes itself.
            QVERIFY(!d->isVisible());
        });
        // Returns the totals a save stored; none here because nothing was saved.
        const std::optional<FormTotals> totals =
            openAthleteEntryDialog(ctx_, p, pageGrid_.get(), countBox_.get(), nullptr, [&] { reread = true; });
        QVERIFY(watcher.opened());
        QVERIFY(!totals);
        // The single message is the common "changed by another user" text.
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        // The save wrote nothing over the other client's change.
        QCOMPARE(entryRows(), stored);
        // The opener is told to read its athletes again.
        QVERIFY(reread);
    }

    // Saved over what it read, the same change goes through.
    void modifyOverTheAthleteAsRead()
    {
        // M2 is another athlete of the same unit.
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("M2"), QStringLiteral("赵六"), QStringLiteral("A01"), 1, 1, kKid2);
        showAthleteInPage(kU1, kCat);
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        ui::DialogScript script;
        auto d = dialog(2);
        child<QLineEdit>(d.get(), "辅导员_编辑框3")->setText(QStringLiteral("钱老师"));
        // Another athlete's change is no change of this one.
        QVERIFY(other->exec(QStringLiteral("update zvk_xsbm set xsxm='赵七' where sfzh='M2'")).ok);
        // M1's save passes.
        save(d.get());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        // M1 gets the new instructor and M2 keeps the other client's name.
        QCOMPARE(rows(QStringLiteral("select sfzh, xsxm, fdy from zvk_xsbm order by sfzh")),
                 (QStringList{QStringLiteral("M1|王五|钱老师"), QStringLiteral("M2|赵七|张老师")}));
    }

    void scoresKeepNumberAndItems()
    {
        // S1 in A01 and A05; only A01 has a score.
        addEntry(kU1, kCat, QStringLiteral("S1"), QStringLiteral("钱七"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("S1"), QStringLiteral("钱七"), QStringLiteral("A05"), 0, 1, kKid);
        addScore(kU1, kCat, QStringLiteral("S1"), QStringLiteral("A01"));
        showAthleteInPage(kU1, kCat);
        ui::DialogScript script;
        // A new number for an athlete with scores is refused.
        auto renumber = dialog(2);
        child<QLineEdit>(renumber.get(), "参赛者号_编辑框1")->setText(QStringLiteral("S2"));
        save(renumber.get());
        // Unticking the scored item is refused with the same message.
        auto untickScored = dialog(2);
        tick(untickScored.get(), QStringLiteral("A01"), false);
        save(untickScored.get());
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("该运动员已有成绩，不能修改参赛编号或取消项目！"),
                                                 QStringLiteral("该运动员已有成绩，不能修改参赛编号或取消项目！")}));
        // Both of S1's entries are still there.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='S1'")), qint64(2));
        // An item without scores may go, and the name may change.
        auto untickOther = dialog(2);
        tick(untickOther.get(), QStringLiteral("A05"), false);
        child<QLineEdit>(untickOther.get(), "姓名_编辑框2")->setText(QStringLiteral("钱八"));
        save(untickOther.get());
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        // Only the scored A01 stays, under the new name.
        QCOMPARE(rows(QStringLiteral("select sfzh, xsxm, mxxm from zvk_xsbm where yhm='u1'")),
                 QStringList{QStringLiteral("S1|钱八|A01")});
    }

    // Score records keep a copy of the athlete's name and sex (ranking by
    // sex, teams by sex and the team lists read it): a correction made on the
    // registration page or on the check-in page reaches all of his records,
    // and no one else's.
    void correctionReachesTheScoreRecords_data()
    {
        // Mode 2 corrects on the registration page, mode 4 on the check-in page.
        QTest::addColumn<int>("mode");
        QTest::newRow("registration page") << 2;
        QTest::newRow("check-in page") << 4;
    }
    void correctionReachesTheScoreRecords()
    {
        QFETCH(int, mode);
        // S1 has two kCat entries; S2 is another athlete; S1 also has an entry in kPlainCat.
        addEntry(kU1, kCat, QStringLiteral("S1"), QStringLiteral("钱七"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("S1"), QStringLiteral("钱七"), QStringLiteral("A05"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("S2"), QStringLiteral("赵一"), QStringLiteral("A01"), 1, 1, kKid2);
        addEntry(kU1, kPlainCat, QStringLiteral("S1"), QStringLiteral("钱七"), QStringLiteral("A01"), 0);
        // A score record for each of those entries.
        addScore(kU1, kCat, QStringLiteral("S1"), QStringLiteral("A01"));
        addScore(kU1, kCat, QStringLiteral("S1"), QStringLiteral("A05"));
        addScore(kU1, kCat, QStringLiteral("S2"), QStringLiteral("A01"));
        addScore(kU1, kPlainCat, QStringLiteral("S1"), QStringLiteral("A01"));
        // As the score upload copies them.
        exec(QStringLiteral("update zvk_cjb c join zvk_xsbm x on x.yhm=c.yhm and x.lbdm=c.lbdm and x.sfzh=c.sfzh "
                            "and x.mxxm=c.mxxm set c.xsxm=x.xsxm, c.xb=x.xb"));
        recount(kU1, kCat);
        // checkInChosenUnit counts from 1 in checkInUnitAccounts, so 1 picks kU1; the check-in
        // modify then reads page row checkInGridRow.
        if (mode == 4) {
            ctx_.checkInUnitAccounts = {kU1};
            ctx_.checkInChosenUnit = 1;
            const auto page = readAthletePage(conn(), kU1, kCat, 1);
            QVERIFY(page);
            fillAthleteGrid(pageGrid_.get(), ctx_, 1, *page);
            ctx_.checkInGridRow = 1;
        } else {
            showAthleteInPage(kU1, kCat);
        }
        // Collects the single success message.
        ui::DialogScript script;
        auto d = dialog(mode);
        QCOMPARE(child<QLineEdit>(d.get(), "姓名_编辑框2")->text(), QStringLiteral("钱七"));
        // The blank is dropped when stored: 钱 八 becomes 钱八.
        child<QLineEdit>(d.get(), "姓名_编辑框2")->setText(QStringLiteral("钱 八"));
        child<QRadioButton>(d.get(), "单选框2")->click();
        save(d.get());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        // Both of S1's kCat records get 钱八 and 女; S2's record and S1's kPlainCat record keep their
        // values.
        QCOMPARE(rows(QStringLiteral("select lbdm, sfzh, mxxm, xsxm, xb from zvk_cjb order by lbdm, sfzh, mxxm")),
                 (QStringList{QStringLiteral("C1|S1|A01|钱八|女"), QStringLiteral("C1|S1|A05|钱八|女"),
                              QStringLiteral("C1|S2|A01|赵一|男"), QStringLiteral("C2|S1|A01|钱七|男")}));
        // The scores themselves stay.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_cjb where cj1=9.5")), qint64(4));
    }

    // A score record still stored under a number whose entry is gone is the
    // athlete's who takes that number again: it carries his name and sex.
    void addOverAScoreRecordWithoutItsEntry()
    {
        // A score record for F1, whose entry does not exist.
        addScore(kU1, kCat, QStringLiteral("F1"), QStringLiteral("A01"));
        // Old name and sex on the orphaned record.
        exec(QStringLiteral("update zvk_cjb set xsxm='旧名', xb='男' where sfzh='F1'"));
        ui::DialogScript script;
        // The add of F1 in A01.
        auto d = newAthleteF1();
        // Sex changed to 女 before the save.
        child<QRadioButton>(d.get(), "单选框2")->click();
        save(d.get());
        QCOMPARE(script.lastMessage(), QStringLiteral("报名成功"));
        // The record now carries the new athlete's name and sex.
        QCOMPARE(rows(QStringLiteral("select xsxm, xb from zvk_cjb where sfzh='F1'")),
                 QStringList{QStringLiteral("孙九|女")});
    }

    // What the user is told when a save fails, or when the athlete is saved
    // and what follows the commit fails: the failure text with its reason,
    // or the success with what was left undone. The totals are part of the
    // save: a recount that fails stores nothing.
    void saveMessages_data()
    {
        // Mode 1 adds F1; mode 2 modifies M1.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("item");    // ticked, its cell typed
        QTest::addColumn<int>("column");      // 2 备注, 3 同组
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");   // what the server refuses or cuts off
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        // The text appended when a value is longer than the column can hold.
        const QString tooLong = QStringLiteral("输入的内容过长，超出了可保存的长度，请缩短后再试。");
        // The text appended when the athlete commits but the enrolment after it fails.
        const QString members = QStringLiteral("运动员信息已保存，但会员登记未能完成，下次保存时将再次登记。");
        // 300 characters in the teammates cell are too long.
        QTest::newRow("teammates too long, add")
            << 1 << QStringLiteral("A03") << 3 << QString(300, QLatin1Char('x')) << QString()
            << QStringLiteral("报名失败！\n") + tooLong << false;
        // 256 characters in the remark cell, in modify mode.
        QTest::newRow("remark too long, modify")
            << 2 << QStringLiteral("A02") << 2 << QString(256, QChar(0x6B21)) << QString()
            << QStringLiteral("修改失败！\n") + tooLong << false;
        // A character GBK cannot hold is refused, and the message quotes it.
        QTest::newRow("teammates outside GBK, add")
            << 1 << QStringLiteral("A03") << 3 << QStringLiteral("李四") + QString::fromUtf8("\xF0\x9F\x98\x80")
            << QString()
            << QStringLiteral("报名失败！\n输入的内容含有无法保存的字符“%1”，请删除或改写后再试。")
                   .arg(QString::fromUtf8("\xF0\x9F\x98\x80"))
            << false;
        // No item typed: the add of F1 in A01 alone reaches the recount, which the trigger
        // refuses; the message has no reason after it.
        QTest::newRow("recount refused, add") << 1 << QString() << 0 << QString() << QStringLiteral("recount refused")
                                              << QStringLiteral("报名失败！") << false;
        QTest::newRow("recount refused, modify") << 2 << QString() << 0 << QString()
                                                 << QStringLiteral("recount refused") << QStringLiteral("修改失败！")
                                                 << false;
        // The connection goes before the commit: the server rolls it all back.
        QTest::newRow("recount loses the connection, add")
            << 1 << QString() << 0 << QString() << QStringLiteral("recount cut off")
            << QStringLiteral("报名失败！\n与数据库服务器的连接已断开，请稍后再试。") << false;
        // The athlete commits; the member insert is then refused, so the message is the success
        // text with the enrolment note, and the row counts as saved.
        QTest::newRow("enrolment refused, modify") << 2 << QString() << 0 << QString()
                                                   << QStringLiteral("enrolment refused")
                                                   << QStringLiteral("修改成功\n") + members << true;
    }
    void saveMessages()
    {
        QFETCH(int, mode);
        QFETCH(QString, item);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        // Mode 2 needs M1 in page row 1, with his totals stored.
        if (mode == 2) {
            addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
            recount(kU1, kCat);
            showAthleteInPage(kU1, kCat);
        }
        // The rows, totals and page grid size before the save, to show a failed save leaves them
        // alone.
        const QStringList before = entryRows();
        const QString totalsBefore = totalsAgainstEntries(kU1, kCat);
        const int pageRows = pageGrid_->gridRows();
        // The login connection's server session is the one whose recount a cut-off kills.
        SaveFault injected(config_.databaseName, fault, conn()->threadId());
        ui::DialogScript script;
        auto d = dialog(mode);
        if (mode == 1) {
            // F1 with kKid in A01, the same add the fault rows make.
            fill(d.get(), QStringLiteral("F1"), QStringLiteral("孙九"), kKid);
            tick(d.get(), QStringLiteral("A01"));
        } else {
            // Renaming is the change for modify mode.
            child<QLineEdit>(d.get(), "姓名_编辑框2")->setText(QStringLiteral("王六"));
        }
        if (!item.isEmpty()) {
            // The cell is typed before the tick, as in the other tests.
            typeCell(d.get(), item, column, text);
            tick(d.get(), item);
        }
        save(d.get());
        // The fault happened, so each row rests on the failure it names.
        QVERIFY(injected.struck());
        // Exactly one message, failure or success.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.lastMessage(), message);
        if (!saved) {
            // Nothing of the athlete stays; the dialog stays open as typed.
            QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
            // The dialog stays open for the user to try again.
            QCOMPARE(d->result(), int(QDialog::Rejected));
            QVERIFY(d->isEnabled());
            // Rows, totals, members and the page grid are as before.
            QCOMPARE(entryRows(), before);
            QCOMPARE(totalsAgainstEntries(kU1, kCat), totalsBefore);
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), qint64(0));
            QCOMPARE(pageGrid_->gridRows(), pageRows);
            // No totals handed back and the count box untouched.
            QVERIFY(!d->savedTotals());
            QVERIFY(countBox_->text().isEmpty());
            return;
        }
        // A save whose follow-up failed is a warning, not an error.
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Warning);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The athlete's rows changed.
        QVERIFY(entryRows() != before);
        // F1 has one entry after the add; M1 still has one after the rename.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh=?"), {mode == 1 ? QStringLiteral("F1") : QStringLiteral("M1")}),
                 qint64(1));
        // An add grows the page grid by one row; a modify keeps its size.
        QCOMPARE(pageGrid_->gridRows(), mode == 1 ? pageRows + 1 : pageRows);
        // The new athlete goes in row pageRows, the old row count: on an empty page pageRows is 1,
        // so he takes row 1.
        QCOMPARE(pageGrid_->cellText(mode == 1 ? pageRows : 1, 2), mode == 1 ? QStringLiteral("孙九") : QStringLiteral("王六"));
        // The totals were stored with the rows and the count box shows them.
        QCOMPARE(totalsAgainstEntries(kU1, kCat), QStringLiteral("1|1 against 1|1"));
        QVERIFY(d->savedTotals());
        // The count box shows the same totals.
        QCOMPARE(countBox_->text(), QStringLiteral("1人（共1项）"));
    }

    // A lost connection in the recount fails the whole save, which may then
    // simply be pressed again; one in the enrolment after the commit leaves
    // the athlete saved with his totals, and the box says what was left
    // undone and why.
    void lostConnectionInTheRecountOrTheEnrolment()
    {
        // E1 already stored with totals 1|1.
        addEntry(kU1, kCat, QStringLiteral("E1"), QStringLiteral("赵一"), QStringLiteral("A01"), 0, 1, kKid);
        recount(kU1, kCat);
        // From here the login connection goes through the proxy.
        testdb::LoginThroughProxy login(config_);
        ui::DialogScript script;
        auto d = newAthleteF1();
        using Cut = testdb::StatementBreakingProxy::Cut;
        // The form update is cut before the server gets it, so the transaction never commits.
        login.proxy().cutNext(QStringLiteral("update zvk_bmxxb"), Cut::BeforeTheServerHasIt);
        save(d.get());
        QVERIFY(login.proxy().hasCut());
        // The failure names the lost connection.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("报名失败！\n与数据库服务器的连接已断开，请稍后再试。")});
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // F1 was not stored and E1's totals are as they were.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='F1'")), qint64(0));
        QCOMPARE(totalsAgainstEntries(kU1, kCat), QStringLiteral("1|1 against 1|1"));

        // The member rows are the first statement of their transaction, which
        // starts again once on a new connection: both tries are cut.
        login.proxy().cutNext(QStringLiteral("insert into zvk_hyb"), Cut::BeforeTheServerHasIt);
        login.proxy().cutNext(QStringLiteral("insert into zvk_hyb"), Cut::BeforeTheServerHasIt);
        save(d.get());
        QVERIFY(login.proxy().hasCut());
        // The success text, the enrolment note, then the reason.
        QCOMPARE(script.lastMessage(), QStringLiteral("报名成功\n运动员信息已保存，但会员登记未能完成，下次保存时将再次登记。\n"
                                                      "与数据库服务器的连接已断开，请稍后再试。"));
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // F1 is stored and the totals count him: 2|2.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='F1'")), qint64(1));
        QCOMPARE(totalsAgainstEntries(kU1, kCat), QStringLiteral("2|2 against 2|2"));
        // The count box shows the stored totals.
        QCOMPARE(countBox_->text(), QStringLiteral("2人（共2项）"));
    }

    // The reply to the save's COMMIT is lost after the server had it: the
    // athlete may be stored, and if he is, his totals are too.
    void commitReplyLostKeepsTheTotalsWithTheRows()
    {
        // Three athletes with four entries, their totals as stored.
        addEntry(kU1, kCat, QStringLiteral("E1"), QStringLiteral("赵一"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("E1"), QStringLiteral("赵一"), QStringLiteral("A05"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("E2"), QStringLiteral("钱二"), QStringLiteral("A01"), 1, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("E3"), QStringLiteral("孙三"), QStringLiteral("A01"), 2, 1, kKid);
        // Totals 3|4 before the add.
        recount(kU1, kCat);
        testdb::LoginThroughProxy login(config_);
        ui::DialogScript script;
        auto d = newAthleteF1();
        // The server gets the COMMIT and answers, but the proxy drops the answer.
        login.proxy().cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
        save(d.get());
        QVERIFY(login.proxy().hasCut());
        // The client cannot tell whether the data were saved, and says so.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("报名失败！\n与数据库服务器的连接在服务器保存数据时断开，"
                                                               "数据可能已经保存，请在服务器恢复应答后重新查看。")});
        // The server committed, so F1 is there.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='F1'")), qint64(1));
        // Four athletes and five entries, stored totals included: the totals committed with the
        // rows.
        QCOMPARE(totalsAgainstEntries(kU1, kCat), QStringLiteral("4|5 against 4|5"));
    }

    void formGoneRefusesTheSave()
    {
        // u1 has no form in kCat now.
        exec(QStringLiteral("delete from zvk_bmxxb where yhm='u1' and mxlb=?"), {kCat});
        ui::DialogScript script;
        auto d = dialog(1);
        fill(d.get(), QStringLiteral("G1"), QStringLiteral("周十"), kKid);
        tick(d.get(), QStringLiteral("A01"));
        save(d.get());
        // The save is refused with the "not yet registered" reason.
        QCOMPARE(script.lastMessage(), QStringLiteral("报名失败！\n当前项目还未进行报名"));
        // Nothing was written.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(0));
    }

    // ------------------------------------------ an item gone since the opening

    // The dialog is open when another client deletes an item, or closes it
    // to the form's group; the user ticks it and saves. Nothing is written,
    // the message names the item, the dialog lists its items anew and saves
    // what is still there.
    void anItemGoneSinceTheDialogOpened_data()
    {
        // Every mode, with the item deleted or moved to set 64, which the dialog does not list for
        // group 1.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("change");
        const QString deleted = QStringLiteral("delete from zvk_mxxm where lbdm='C1' and mxxm='A05'");
        const QString closed = QStringLiteral("update zvk_mxxm set xmdyzb=64 where lbdm='C1' and mxxm='A05'");
        for (int mode : {1, 2, 3, 4}) {
            // addRow formats the row name from the mode.
            QTest::addRow("mode %d, item deleted", mode) << mode << deleted;
            QTest::addRow("mode %d, item closed to the group", mode) << mode << closed;
        }
    }
    void anItemGoneSinceTheDialogOpened()
    {
        QFETCH(int, mode);
        QFETCH(QString, change);
        // Modes 2 and 4 modify; 1 and 3 add.
        const bool modify = mode == 2 || mode == 4;
        QString account = kU1;
        // Check-in modes work on the chosen unit: u3, whose form names 一中, the host unit u1 runs.
        if (mode >= 3) {
            // u1 runs 一中, where u3's form is held.
            account = QStringLiteral("u3");
            addForm(account, kCat, 1, QStringLiteral("第三中学"), kHost);
            // checkInChosenUnit counts from 1, so 2 picks u3.
            ctx_.checkInUnitAccounts = {kU2, account};
            ctx_.entryFormUnitName = QStringLiteral("第三中学");
            ctx_.checkInChosenUnit = 2;
        }
        // Modify modes need M1 in page row 1; both row fields are set so either page's mode finds
        // him.
        if (modify) {
            addEntry(account, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
            recount(account, kCat);
            const auto page = readAthletePage(conn(), account, kCat, 1);
            QVERIFY(page);
            fillAthleteGrid(pageGrid_.get(), ctx_, 1, *page);
            ctx_.registrationGridRow = ctx_.checkInGridRow = 1;
        }
        ui::DialogScript script;
        auto d = dialog(mode);
        // The dialog writes for the chosen unit in modes 3 and 4 and for the logged-in one
        // otherwise.
        QCOMPARE(d->unitAccount(), account);
        if (!modify)
            fill(d.get(), QStringLiteral("F1"), QStringLiteral("孙九"), kKid2);
        // A05 is listed when the dialog opens.
        QVERIFY(itemRow(d.get(), QStringLiteral("A05")) > 0);
        db::ConnectionPtr other = app::openDatabaseConnection();
        // The other client's change lands after the dialog has read its items.
        QVERIFY(other->exec(change).ok);
        tick(d.get(), QStringLiteral("A05"));
        const QStringList before = entryRows();
        save(d.get());
        // The message names the item that went away.
        QCOMPARE(script.messages(), QStringList{itemGoneMessage(QStringLiteral("A05"), QStringLiteral("遥控绕标"))});
        // A warning, since the user may save again.
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Warning);
        // Nothing written, no totals.
        QCOMPARE(entryRows(), before);
        QVERIFY(!d->savedTotals());
        // Read anew: the item is no longer offered, the athlete's own item
        // stays ticked, and the save goes through.
        QCOMPARE(itemRow(d.get(), QStringLiteral("A05")), -1);
        // One remark flag per listed item row, the heading excluded.
        QCOMPARE(d->state().itemRemarkRequired.size(), items(d.get())->gridRows() - 1);
        if (modify) {
            // M1's own item stays ticked.
            QVERIFY(items(d.get())->isChecked(itemRow(d.get(), QStringLiteral("A01")), 4));
            // An item that is still offered.
            tick(d.get(), QStringLiteral("A04"));
        } else {
            tick(d.get(), QStringLiteral("A01"));
        }
        // The save of what is still listed goes through.
        save(d.get());
        QCOMPARE(script.lastMessage(), modify ? QStringLiteral("修改成功") : QStringLiteral("报名成功"));
        // M1's A01 and the new A04, or F1 in A01 for an add.
        const QStringList entered =
            modify ? QStringList{account + QStringLiteral("|M1|A01"), account + QStringLiteral("|M1|A04")}
                   : QStringList{account + QStringLiteral("|F1|A01")};
        QCOMPARE(rows(QStringLiteral("select yhm, sfzh, mxxm from zvk_xsbm order by mxxm")), entered);
    }

    // An item delete and an athlete save of that item, each by its own
    // client, overlapping. Save first: the delete waits for it, then finds
    // the entry and refuses. Delete first: the save waits for it, then finds
    // the item gone and writes nothing.
    void anItemDeleteAndASaveOfItsEntry_data()
    {
        QTest::addColumn<bool>("saveFirst");
        QTest::newRow("save first") << true;
        QTest::newRow("delete first") << false;
    }
    void anItemDeleteAndASaveOfItsEntry()
    {
        QFETCH(bool, saveFirst);
        // The item as the deleter would read it.
        const std::optional<setup::ModelItemRecord> item = setup::readModelItem(conn(), kCat, QStringLiteral("A05"));
        QVERIFY(item);
        // An add of F1 for u1, moved to A05.
        AthleteSaveInput input = clientAdd(kU1, QStringLiteral("F1"), QStringLiteral("孙九"));
        input.rows.first().code = QStringLiteral("A05");
        input.rows.first().name = QStringLiteral("遥控绕标");

        // The first of the two is held in its transaction by an uncommitted
        // score record: the save where it carries the athlete's name onto
        // his records, the delete where it looks for the item's records.
        db::ConnectionPtr holder = app::openDatabaseConnection();
        db::ConnectionPtr saver = app::openDatabaseConnection();
        db::ConnectionPtr deleter = app::openDatabaseConnection();
        QVERIFY(holder && saver && deleter);
        // The transaction stays open until the rollback below.
        QVERIFY(holder->beginTransaction());
        QVERIFY(holder->exec(QStringLiteral("insert into zvk_cjb (yhm, sfzh, lbdm, mxxm, xsxm) "
                                            "values (?, ?, ?, ?, '孙九')"),
                             {saveFirst ? kU1 : kU2, saveFirst ? QStringLiteral("F1") : QStringLiteral("Z9"), kCat,
                              saveFirst ? QStringLiteral("A01") : QStringLiteral("A05")})
                        .ok);
        // A client is held when the statement it runs is the one the other
        // transaction keeps waiting.
        db::ConnectionPtr root = testdb::rootConnection();
        // Polls up to 500 times, 10 ms apart, for the session running a statement that starts with
        // the given text; false if it never shows.
        const auto runs = [&root](db::Connection* c, const QString& statement) {
            for (int i = 0; i < 500; ++i) {
                if (root->query(QStringLiteral("select count(*) from information_schema.processlist "
                                               "where id=? and info like ?"),
                                {qulonglong(c->threadId()), statement + QLatin1Char('%')})
                        .readText(0)
                        .toInt() > 0)
                    return true;
                QThread::msleep(10);
            }
            return false;
        };
        // The save's update that carries the athlete's name onto his score records.
        const QString saveHeldAt = QStringLiteral("update zvk_cjb set xsxm");
        // The delete's lookup of the item's score records; the backslash keeps LIKE from taking
        // the underscore as a wildcard.
        const QString deleteHeldAt = QStringLiteral("select 1 as held from zvk\\_cjb");
        // The second client waits on the category row's lock.
        const QString categoryLock = QStringLiteral("select lbdm from zvk\\_mxlb where lbdm=? for update");
        AthleteSaveResult saved;
        setup::ItemResult deleted;
        // Both threads are joined before the captured locals go away.
        std::thread first, second;
        const auto startSave = [&] { return std::thread([&] { saved = saveAthlete(saver.get(), input); }); };
        const auto startDelete = [&] {
            return std::thread([&] { deleted = setup::deleteModelItem(deleter.get(), *item); });
        };
        first = saveFirst ? startSave() : startDelete();
        // The first client is held at its blocked statement.
        const bool firstHeld = saveFirst ? runs(saver.get(), saveHeldAt) : runs(deleter.get(), deleteHeldAt);
        // Only then does the second start, so the order is known.
        second = saveFirst ? startDelete() : startSave();
        // The second waits for the first's lock on the category.
        const bool secondWaited = runs(saveFirst ? deleter.get() : saver.get(), categoryLock);
        // Releasing the holder lets the first finish; its commit releases the category lock for
        // the second.
        holder->rollback();
        first.join();
        second.join();
        QVERIFY(firstHeld);
        QVERIFY(secondWaited);
        if (saveFirst) {
            // Save first: the save commits, and the delete finds the entry and refuses.
            QCOMPARE(saved.status, SaveStatus::Saved);
            QCOMPARE(deleted.outcome, setup::ItemOutcome::InUse);
            // The only holder named is the entries.
            QVERIFY(deleted.holders == QList<setup::Holder>{setup::Holder::Entries});
            QCOMPARE(rows(QStringLiteral("select mxxm from zvk_mxxm where lbdm=? and mxxm='A05'"), {kCat}),
                     QStringList{QStringLiteral("A05")});
            QCOMPARE(rows(QStringLiteral("select yhm, sfzh, mxxm from zvk_xsbm")),
                     QStringList{QStringLiteral("u1|F1|A05")});
        } else {
            // Delete first: the item is gone before the save reads it.
            QCOMPARE(deleted.outcome, setup::ItemOutcome::Done);
            // The save gives ItemGone with the item's message and writes nothing.
            QCOMPARE(saved.status, SaveStatus::ItemGone);
            QCOMPARE(saved.message, itemGoneMessage(QStringLiteral("A05"), QStringLiteral("遥控绕标")));
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxxm where lbdm=? and mxxm='A05'"), {kCat}),
                     qint64(0));
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(0));
            // The form's athlete total stays 0.
            QCOMPARE(scalar(QStringLiteral("select csrs from zvk_bmxxb where yhm='u1' and mxlb=?"), {kCat}).toInt(), 0);
        }
        // The holder's score row was rolled back, and neither client leaves one.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_cjb")), qint64(0));
    }

    // ------------------------------------------------- the check-in modes

    void mayWriteForUnit_data()
    {
        // Role "1" is a unit, "2" a judge and "3" a super user, as the row names say.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("actorHost");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("formHost");
        QTest::addColumn<bool>("allowed");
        // A unit may always write its own rows, whatever host unit its form names.
        QTest::newRow("own rows") << QStringLiteral("1") << kU1 << QString() << kU1 << QStringLiteral("二中") << true;
        // A unit may write another unit's rows when it runs the host unit that unit's form names.
        QTest::newRow("host unit of the form") << QStringLiteral("1") << kU1 << kHost << kU2 << kHost << true;
        // Not when the form names another host unit.
        QTest::newRow("another host unit") << QStringLiteral("1") << kU1 << kHost << kU2 << QStringLiteral("二中") << false;
        // Nor when neither side has a host unit.
        QTest::newRow("unit without host unit") << QStringLiteral("1") << kU1 << QString() << kU2 << QString() << false;
        // A super user may write any unit's rows.
        QTest::newRow("super user") << QStringLiteral("3") << QStringLiteral("admin") << QString() << kU2 << QString()
                                    << true;
        // A judge may not, even at the form's host unit.
        QTest::newRow("judge") << QStringLiteral("2") << QStringLiteral("j1") << kHost << kU2 << kHost << false;
        // A super user role with no account is refused.
        QTest::newRow("nobody") << QStringLiteral("3") << QString() << QString() << kU2 << QString() << false;
    }
    void mayWriteForUnit()
    {
        QFETCH(QString, role);
        QFETCH(QString, actor);
        QFETCH(QString, actorHost);
        QFETCH(QString, account);
        QFETCH(QString, formHost);
        QFETCH(bool, allowed);
        QCOMPARE(registration::mayWriteForUnit({actor, role, actorHost}, account, formHost), allowed);
    }

    void checkInModesWorkOnTheChosenUnit()
    {
        // u1 runs 一中; u2's form names 二中, u3's names 一中.
        addForm(QStringLiteral("u3"), kCat, 1, QStringLiteral("第三中学"), kHost);
        addEntry(QStringLiteral("u3"), kCat, QStringLiteral("T1"), QStringLiteral("吴一"), QStringLiteral("A01"), 0, 1, kKid);
        // checkInChosenUnit counts from 1 in this list: 2 picks u3, 1 picks u2.
        ctx_.checkInUnitAccounts = {kU2, QStringLiteral("u3")};
        ctx_.entryFormUnitName = QStringLiteral("第三中学");
        ctx_.checkInChosenUnit = 2;
        const auto page = readAthletePage(conn(), QStringLiteral("u3"), kCat, 1);
        fillAthleteGrid(pageGrid_.get(), ctx_, 1, *page);
        ctx_.checkInGridRow = 1;
        ui::DialogScript script;
        // Check-in modify of u3's athlete T1.
        auto modify = dialog(4);
        QCOMPARE(modify->unitAccount(), QStringLiteral("u3"));
        QCOMPARE(child<QLineEdit>(modify.get(), "姓名_编辑框2")->text(), QStringLiteral("吴一"));
        child<QLineEdit>(modify.get(), "姓名_编辑框2")->setText(QStringLiteral("吴二"));
        save(modify.get());
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(scalar(QStringLiteral("select xsxm from zvk_xsbm where sfzh='T1'")), QStringLiteral("吴二"));

        // The unit chosen is held at another host unit: refused, nothing written.
        ctx_.checkInChosenUnit = 1;
        auto add = dialog(3);
        QCOMPARE(add->unitAccount(), kU2);
        fill(add.get(), QStringLiteral("T2"), QStringLiteral("郑三"), kKid2);
        tick(add.get(), QStringLiteral("A01"));
        save(add.get());
        // The add is refused for want of rights, and nothing is written.
        QCOMPARE(script.lastMessage(), QStringLiteral("报名失败！\n无权修改该单位的报名信息"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='T2'")), qint64(0));
    }

    // ------------------------------------------------------- two clients

    // An add of one athlete with item A01, as a client's dialog hands it over.
    static AthleteSaveInput clientAdd(const QString& account, const QString& number, const QString& name,
                                      int maxAthletes = 30)
    {
        // Fills what a dialog's save passes to saveAthlete, so tests can save without one.
        AthleteSaveInput in;
        in.mode = 1;
        in.account = account;
        in.category = kCat;
        in.group = 1;
        in.usesMembership = QStringLiteral("Y");
        in.maxItemsPerAthlete = 2;
        // The athlete limit of the form; concurrentAddsStopAtTheLimit lowers it.
        in.maxAthletesPerForm = maxAthletes;
        // 2026, the category's year.
        in.currentYear = 2026;
        // A unit user with no host unit.
        in.actor = {account, db::UserRole::Unit, QString()};
        in.entryNumber = number;
        in.name = name;
        // All such adds share kKid as member number.
        in.memberNumber = kKid;
        in.unitText = QStringLiteral("校");
        in.groupText = QStringLiteral("小学");
        in.sex = QStringLiteral("男");
        // One ticked row, A01.
        AthleteItemRow row;
        row.code = QStringLiteral("A01");
        row.name = QStringLiteral("直线竞速");
        row.ticked = true;
        in.rows << row;
        return in;
    }

    // Holds the category's row while the clients start, and lets them race
    // once all of them wait for it (or after a while, if some never get there).
    static void raceBehindTheCategoryLock(const std::function<void(int)>& client, int clients)
    {
        // The holder takes the category row with FOR UPDATE and keeps its transaction open.
        db::ConnectionPtr holder = app::openDatabaseConnection();
        QVERIFY(holder->beginTransaction());
        QVERIFY(holder->query(QStringLiteral("select lbdm from zvk_mxlb where lbdm=? for update"), {kCat}).isValid());
        std::vector<std::thread> threads;
        // Each thread gets its own index by value; client is captured by reference and outlives
        // the threads because they are joined below.
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&client, i] { client(i); });
        db::ConnectionPtr root = testdb::rootConnection();
        // Polls up to 500 times, 10 ms apart, until every client is waiting on the same statement.
        for (int i = 0; i < 500; ++i) {
            // The holder's own session is left out of the count.
            const int waiting = root->query(QStringLiteral("select count(*) from information_schema.processlist "
                                                           "where info like 'select lbdm from zvk\\_mxlb where lbdm=%for update' "
                                                           "and id<>?"),
                                            {qulonglong(holder->threadId())})
                                    .readText(0)
                                    .toInt();
            // All clients are queued behind the lock.
            if (waiting >= clients)
                break;
            QThread::msleep(10);
        }
        // The commit releases the lock and the clients race.
        holder->commit();
        for (std::thread& t : threads)
            t.join();
    }

    // Three rounds, each from an empty table.
    void twoClientsSaveOneNumber()
    {
        // Both clients wait behind a third that holds the category's row,
        // then race; the lock lets exactly one of them have the number.
        for (int round = 0; round < 3; ++round) {
            // Clears the rows of the previous round.
            exec(QStringLiteral("delete from zvk_xsbm"));
            AthleteSaveResult results[2];
            // Both clients add RACE1, u1 and u2, each on its own connection.
            raceBehindTheCategoryLock(
                [&](int i) {
                    db::ConnectionPtr own = app::openDatabaseConnection();
                    results[i] = saveAthlete(own.get(), clientAdd(i == 0 ? kU1 : kU2, QStringLiteral("RACE1"),
                                                                  i == 0 ? QStringLiteral("甲") : QStringLiteral("乙")));
                },
                2);
            // Counts the saved results, true counting as 1.
            const int saved = (results[0].status == SaveStatus::Saved) + (results[1].status == SaveStatus::Saved);
            QCOMPARE(saved, 1);
            // The other result is the loser.
            const AthleteSaveResult& loser = results[0].status == SaveStatus::Saved ? results[1] : results[0];
            // The loser is refused with the duplicate-number message.
            QCOMPARE(loser.status, SaveStatus::Refused);
            QCOMPARE(loser.message, QStringLiteral("该参赛者编号已存在！"));
            // One row of RACE1.
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='RACE1'")), qint64(1));
        }
    }

    void concurrentAddsStopAtTheLimit()
    {
        // The form holds one athlete fewer than the limit, and every client's
        // dialog opened while there was room; each adds another athlete.
        const int limit = 3;
        const int clients = 8;
        addEntry(kU1, kCat, QStringLiteral("L1"), QStringLiteral("甲"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("L1"), QStringLiteral("甲"), QStringLiteral("A05"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("L2"), QStringLiteral("乙"), QStringLiteral("A01"), 1, 1, kKid2);
        recount(kU1, kCat);
        // One result slot per client, each written by its own thread.
        std::vector<AthleteSaveResult> results(clients);
        raceBehindTheCategoryLock(
            [&](int i) {
                db::ConnectionPtr own = app::openDatabaseConnection();
                // Each client adds its own number LIM0 to LIM7 under the same unit.
                results[i] = saveAthlete(own.get(), clientAdd(kU1, QStringLiteral("LIM%1").arg(i),
                                                              QStringLiteral("选手%1").arg(i), limit));
            },
            clients);
        int saved = 0;
        for (const AthleteSaveResult& r : results) {
            if (r.status == SaveStatus::Saved) {
                ++saved;
                continue;
            }
            QCOMPARE(r.status, SaveStatus::Refused);
            QCOMPARE(r.message, QStringLiteral("单个类别最多报名人数为3,不能再继续报名。"));
        }
        // Exactly one add gets through.
        QCOMPARE(saved, 1);
        // Three distinct athletes, the limit.
        QCOMPARE(intOf(QStringLiteral("select count(distinct sfzh) from zvk_xsbm where yhm=? and lbdm=?"), {kU1, kCat}),
                 qint64(limit));

        // Through the dialog: an add at the limit is refused with its text;
        // changing an athlete adds none and is saved.
        recount(kU1, kCat);
        // The dialog reads the limit from the settings.
        app::systemSettings().maxEntrantsPerCategory = limit;
        ui::DialogScript script;
        auto add = dialog(1);
        fill(add.get(), QStringLiteral("LIM-X"), QStringLiteral("丙"), kKid2);
        tick(add.get(), QStringLiteral("A01"));
        // An add at the limit is refused.
        save(add.get());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("单个类别最多报名人数为3,不能再继续报名。")});
        QCOMPARE(add->result(), int(QDialog::Rejected));
        // Reloads page row 1 for the modify dialog.
        showAthleteInPage(kU1, kCat);
        auto modify = dialog(2);
        child<QLineEdit>(modify.get(), "姓名_编辑框2")->setText(QStringLiteral("甲一"));
        // The athlete in page row 1 gets A04 and a new name; no new athlete.
        tick(modify.get(), QStringLiteral("A04"));
        save(modify.get());
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        // Still three athletes.
        QCOMPARE(intOf(QStringLiteral("select count(distinct sfzh) from zvk_xsbm where yhm=? and lbdm=?"), {kU1, kCat}),
                 qint64(limit));
    }

    // ------------------------------------------------------------ enrolment

    void enrolmentCreatesMembersAndAccountsOnce()
    {
        // E1 and E2 have kKid and kKid2; E3 has none; E4's member number has letters in its birth
        // year.
        addEntry(kU1, kCat, QStringLiteral("E1"), QStringLiteral("甲"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("E1"), QStringLiteral("甲"), QStringLiteral("A05"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("E2"), QStringLiteral("乙"), QStringLiteral("A01"), 1, 1, kKid2, QStringLiteral("女"));
        addEntry(kU1, kCat, QStringLiteral("E3"), QStringLiteral("无号"), QStringLiteral("A01"), 2, 1, QString());
        addEntry(kU1, kCat, QStringLiteral("E4"), QStringLiteral("坏号"), QStringLiteral("A01"), 3, 1,
                 QStringLiteral("320102abcd01011234"));
        // E5 is u2's; E6 is in the category without membership.
        addEntry(kU2, kCat, QStringLiteral("E5"), QStringLiteral("他校"), QStringLiteral("A01"), 0, 1,
                 QStringLiteral("320102201401019999"));
        addEntry(kU1, kPlainCat, QStringLiteral("E6"), QStringLiteral("非会员类别"), QStringLiteral("A01"), 0, 1,
                 QStringLiteral("320102201401018888"));
        // Enrols u1's entrants in kCat.
        const EnrolmentResult first = enrolEntrantsAsMembers(conn(), kU1, kCat);
        QVERIFY(first.membersOk && first.accountsOk);
        // Members for kKid, kKid2 and E4's number: E3 has none, E5 is another unit's, E6 is in
        // another category.
        QCOMPARE(first.membersAdded, qint64(3));
        // Ages in 2026: 10 (two standards list it: the lower fee), 11, none.
        QCOMPARE(rows(QStringLiteral("select hyh, sfzh, xm, xb, dw, user3, date(rhrq)=curdate() from zvk_hyb order by hyh")),
                 (QStringList{QStringLiteral("320102201505051111|320102201505051111|乙|女|第一中学|u1|1"),
                              QStringLiteral("320102201601011234|320102201601011234|甲|男|第一中学|u1|1"),
                              QStringLiteral("320102abcd01011234|320102abcd01011234|坏号|男|第一中学|u1|1")}));
        // kKid is 10 in 2026, listed by two standards, so 80; kKid2 is 11, so 100; E4's number
        // gives no age, so no fee account.
        QCOMPARE(rows(QStringLiteral("select hyh, jfnd, jfbz from zvk_hyjf order by hyh")),
                 (QStringList{QStringLiteral("320102201505051111|2026|100.00"),
                              QStringLiteral("320102201601011234|2026|80.00")}));
        // A second run adds neither members nor accounts.
        const EnrolmentResult second = enrolEntrantsAsMembers(conn(), kU1, kCat);
        QVERIFY(second.membersOk && second.accountsOk);
        QCOMPARE(second.membersAdded + second.accountsAdded, qint64(0));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), qint64(3));
    }

    void enrolmentLeavesExistingMembersAndAccounts()
    {
        // A member of another unit keeps his row; an account with payments
        // keeps its standard whatever the standards say now.
        exec(QStringLiteral("insert into zvk_hyb (hyh, hyxz, sfzh, xm, xb, dw, user3) values (?, '个人会员', ?, '原名', '女', "
                            "'第二中学', 'u2')"),
             {kKid, kKid});
        // kKid's 2026 account already has one payment of 55.
        exec(QStringLiteral("insert into zvk_hyjf (hyh, jfnd, jfbz, jfcs, jfje) values (?, 2026, 55, 1, 55)"), {kKid});
        addEntry(kU1, kCat, QStringLiteral("E1"), QStringLiteral("甲"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("E2"), QStringLiteral("乙"), QStringLiteral("A01"), 1, 1, kKid2);
        // kKid2 is a member of u2 without a fee account.
        exec(QStringLiteral("insert into zvk_hyb (hyh, hyxz, sfzh, xm, xb, dw, user3) values (?, '个人会员', ?, '乙', '男', "
                            "'第二中学', 'u2')"),
             {kKid2, kKid2});
        // Enrols u1's entrants over the existing rows.
        enrolEntrantsAsMembers(conn(), kU1, kCat);
        // Both members keep their rows, names and units.
        QCOMPARE(rows(QStringLiteral("select hyh, xm, dw, user3 from zvk_hyb order by hyh")),
                 (QStringList{QStringLiteral("%1|乙|第二中学|u2").arg(kKid2), QStringLiteral("%1|原名|第二中学|u2").arg(kKid)}));
        // kKid2 gets a 2026 account at 100 with no payments; kKid's account keeps 55 with its
        // payment.
        QCOMPARE(rows(QStringLiteral("select hyh, jfbz, jfcs, jfje from zvk_hyjf order by hyh")),
                 (QStringList{QStringLiteral("%1|100.00|0|0.00").arg(kKid2), QStringLiteral("%1|55.00|1|55.00").arg(kKid)}));
    }

    void enrolmentOneMemberPerNumber()
    {
        // Two athletes of the unit share a member number: one member, named
        // after the smallest entry number.
        addEntry(kU1, kCat, QStringLiteral("B2"), QStringLiteral("后者"), QStringLiteral("A01"), 0, 1, kKid);
        addEntry(kU1, kCat, QStringLiteral("B1"), QStringLiteral("前者"), QStringLiteral("A05"), 1, 1, kKid,
                 QStringLiteral("女"));
        // One member per member number.
        const EnrolmentResult r = enrolEntrantsAsMembers(conn(), kU1, kCat);
        QVERIFY(r.membersOk);
        // Named after B1, the smaller entry number, with B1's sex.
        QCOMPARE(rows(QStringLiteral("select xm, xb from zvk_hyb")), QStringList{QStringLiteral("前者|女")});
        // One fee account.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjf")), qint64(1));
    }

    void enrolmentOnlyForMembershipCategories()
    {
        // kPlainCat has no membership.
        addEntry(kU1, kPlainCat, QStringLiteral("N1"), QStringLiteral("甲"), QStringLiteral("A01"), 0, 1, kKid);
        // No members from it.
        enrolEntrantsAsMembers(conn(), kU1, kPlainCat);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), qint64(0));
        // Entries without a form of their unit give nobody.
        exec(QStringLiteral("delete from zvk_bmxxb where yhm='u2'"));
        addEntry(kU2, kCat, QStringLiteral("N2"), QStringLiteral("乙"), QStringLiteral("A01"), 0, 1, kKid2);
        // Entries with no form of their unit give no members.
        enrolEntrantsAsMembers(conn(), kU2, kCat);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), qint64(0));
    }

    // --------------------------------------------------------- member picker

    void pickerListsSearchesAndChooses()
    {
        // M-3's name holds LIKE's wildcard characters and a backslash; M-4 is u2's.
        exec(QStringLiteral("insert into zvk_hyb (hyh, xm, xb, dw, user3) values "
                            "('M-1', '张三丰', '男', '第一中学', 'u1'), ('M-2', '张无忌', '', '第一中学', 'u1'), "
                            "('M-3', '50%_\\\\张', '女', '第一中学', 'u1'), ('M-4', '外校', '男', '第二中学', 'u2')"));
        ui::DialogScript script;
        // Lists u1's members only.
        MemberPickerDialog picker(kU1);
        QCOMPARE(picker.windowTitle(), QStringLiteral("会员信息"));
        auto* grid = child<ui::CellGrid>(&picker, "高级表格1");
        // Heading plus u1's three members.
        QCOMPARE(grid->gridRows(), 4);
        // Column 4 is the tick column.
        QCOMPARE(grid->cellText(0, 4), QStringLiteral("选择"));
        // The blanks around the search text are trimmed.
        child<QLineEdit>(&picker, "编辑框1")->setText(QStringLiteral(" 无忌 "));
        child<QPushButton>(&picker, "按钮3")->click();
        // 张无忌 only.
        QCOMPARE(grid->gridRows(), 2);
        QCOMPARE(grid->cellText(1, 1), QStringLiteral("张无忌"));
        // Matched as plain text, so only M-3's name contains it.
        child<QLineEdit>(&picker, "编辑框1")->setText(QStringLiteral("%_\\"));  // matched as typed, not as a pattern
        child<QPushButton>(&picker, "按钮3")->click();
        QCOMPARE(grid->gridRows(), 2);
        QCOMPARE(grid->cellText(1, 0), QStringLiteral("M-3"));
        child<QLineEdit>(&picker, "编辑框1")->clear();
        // An empty search lists all three again.
        child<QPushButton>(&picker, "按钮3")->click();
        QCOMPARE(grid->gridRows(), 4);

        // Nothing ticked: "未选取人员!".
        child<QPushButton>(&picker, "按钮1")->click();
        grid->item(0, 4)->setCheckState(Qt::Checked);
        // Two ticked: "只能选取一人!".
        grid->item(1, 4)->setCheckState(Qt::Checked);
        child<QPushButton>(&picker, "按钮1")->click();
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("未选取人员!"), QStringLiteral("只能选取一人!")}));
        // Neither press picked anyone.
        QVERIFY(!picker.picked());
        // Leaves cell item row 1, which is grid row 2.
        grid->item(0, 4)->setCheckState(Qt::Unchecked);
        child<QPushButton>(&picker, "按钮1")->click();
        QVERIFY(picker.picked());
        // The pick carries that row's name.
        QCOMPARE(picker.picked()->name, grid->cellText(2, 1));
        // A pick accepts the dialog.
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }

    void pickerRefusesACharacterOutsideGbk()
    {
        exec(QStringLiteral("insert into zvk_hyb (hyh, xm, xb, dw, user3) values "
                            "('M-1', '张三丰', '男', '第一中学', 'u1'), ('M-2', '张无忌', '', '第一中学', 'u1')"));
        ui::DialogScript script;
        MemberPickerDialog picker(kU1);
        auto* grid = child<ui::CellGrid>(&picker, "高级表格1");
        // The same character outside GBK as in saveMessages.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The box refuses such a character as it is typed; one that reaches
        // it all the same is refused by the search.
        child<QLineEdit>(&picker, "编辑框1")->setText(QStringLiteral("张") + smile);
        child<QPushButton>(&picker, "按钮3")->click();
        // The search refuses it and quotes the character.
        QCOMPARE(script.messages(),
                 QStringList{QStringLiteral("输入的内容含有无法保存的字符“%1”，请删除或改写后再试。").arg(smile)});
        // Heading plus the two members, as listed before.
        QCOMPARE(grid->gridRows(), 3);  // the list as it was
        child<QLineEdit>(&picker, "编辑框1")->setText(QStringLiteral("三丰"));
        // A search that is fine runs.
        child<QPushButton>(&picker, "按钮3")->click();
        QCOMPARE(grid->gridRows(), 2);
        // No second message.
        QCOMPARE(script.messages().size(), 1);
    }

    void pickerAccountByModeAndRole()
    {
        // Mode 1 picks from the dialog's own unit.
        QCOMPARE(MemberPickerDialog::unitAccountFor(1, QStringLiteral("3"), QStringLiteral("me"), QStringLiteral("other")),
                 QStringLiteral("me"));
        // Mode 3 too.
        QCOMPARE(MemberPickerDialog::unitAccountFor(3, QStringLiteral("1"), QStringLiteral("me"), QStringLiteral("other")),
                 QStringLiteral("me"));
        // Mode 4 picks from the other unit, whether the role is 3 or 2.
        QCOMPARE(MemberPickerDialog::unitAccountFor(4, QStringLiteral("3"), QStringLiteral("me"), QStringLiteral("other")),
                 QStringLiteral("other"));
        QCOMPARE(MemberPickerDialog::unitAccountFor(4, QStringLiteral("2"), QStringLiteral("me"), QStringLiteral("other")),
                 QStringLiteral("other"));
    }

    void pickedMemberFillsTheDialog()
    {
        // M1 fills page row 1 for the modify dialog below.
        addEntry(kU1, kCat, QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("A01"), 0, 1, kKid);
        showAthleteInPage(kU1, kCat);
        auto add = dialog(1);
        // With an empty sex, the test expects the add dialog to choose 女 for kKid2.
        add->takeMember(kKid2, QStringLiteral("李娜"), QString());
        QCOMPARE(child<QLineEdit>(add.get(), "会员编号_编辑框1")->text(), kKid2);
        QCOMPARE(child<QLineEdit>(add.get(), "姓名_编辑框2")->text(), QStringLiteral("李娜"));
        // The second radio button, 女.
        QVERIFY(child<QRadioButton>(add.get(), "单选框2")->isChecked());
        QCOMPARE(add->state().athleteSexText, QStringLiteral("女"));
        auto modify = dialog(2);
        // The picked name and sex become the dialog's edited values.
        modify->takeMember(kKid2, QStringLiteral("李 刚"), QStringLiteral("男"));
        QCOMPARE(modify->state().editedMemberNumber, kKid2);
        // Blanks are removed from the name.
        QCOMPARE(modify->state().editedAthleteName, QStringLiteral("李刚"));
        QCOMPARE(modify->state().editedAthleteSex, QStringLiteral("男"));
        // The entry number stays M1.
        QCOMPARE(child<QLineEdit>(modify.get(), "参赛者号_编辑框1")->text(), QStringLiteral("M1"));
    }

    void sameNumberButton()
    {
        auto d = dialog(1);
        child<QLineEdit>(d.get(), "参赛者号_编辑框1")->setText(QStringLiteral("N1"));
        // 超级按钮1 copies the entry number into the empty member box.
        child<QPushButton>(d.get(), "超级按钮1")->click();
        QCOMPARE(child<QLineEdit>(d.get(), "会员编号_编辑框1")->text(), QStringLiteral("N1"));
        child<QLineEdit>(d.get(), "参赛者号_编辑框1")->clear();
        child<QLineEdit>(d.get(), "会员编号_编辑框1")->setText(kKid);
        // With the entry number empty, it copies the member number the other way.
        child<QPushButton>(d.get(), "超级按钮1")->click();
        QCOMPARE(child<QLineEdit>(d.get(), "参赛者号_编辑框1")->text(), kKid);
    }
};

// QTEST_MAIN makes the QApplication the widgets need and runs the slots; the .moc include is there
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(AthleteDialogTest)
#include "athlete_dialog_test.moc"
