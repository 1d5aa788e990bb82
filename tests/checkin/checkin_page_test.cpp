// Page 报到审核 driven as a host unit and a super user would: the three lists
// by role, the unit's form and its check-in flag, the athletes changed on the
// unit's behalf, deleting, paging, the check-in sheet, and the refusals when
// a form has moved out of the reviewer's reach.
#include "checkin/CheckInPage.h"
#include "checkin/CheckInRules.h"
#include "members/MemberFeeDialog.h"
#include "registration/AthleteEntryDialog.h"
#include "registration/AthleteGrid.h"
#include "registration/AthleteStore.h"
#include "registration/EntryFormStore.h"
#include "app/AccountWriteCheck.h"
#include "app/AppSetup.h"
#include "support/PdfText.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/PrintCapture.h"
#include "ui/ReportList.h"

#include "registration/RegistrationTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using namespace registration;
using namespace regtest;

namespace {
const QString kCat = QStringLiteral("C1");    // held at 一中 (forced) and 二中
const QString kCars = QStringLiteral("C2");   // held at 二中 only, no membership
// The host unit that account h1 is linked to in init, through the value 一中学校|h1; a host-unit
// reviewer reaches only forms naming it.
const QString kHost = QStringLiteral("一中");
const QString kOther = QStringLiteral("二中");
// Unit accounts registered in init: u1 and u2 have C1 forms at 一中, and u3 has its C1 form at 二中.
const QString kU1 = QStringLiteral("u1");
const QString kU2 = QStringLiteral("u2");
const QString kU3 = QStringLiteral("u3");

// Builds a time at the given month, day and hour in a fixed year, for the settings period and the
// server's "now".
QDateTime day(int month, int d, int hour = 0) { return QDateTime(QDate(2026, month, d), QTime(hour, 0)); }
}  // namespace

class CheckInPageTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    // Recreated by open and destroyed in cleanup, so each test works on a page of its own.
    std::unique_ptr<checkin::CheckInPage> page_;

    // The page's widgets are found by object name; the accessors below give the names the tests
    // use most a readable one.
    template <typename T>
    T* child(const char* name)
    {
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    void click(const char* name) { button(name)->click(); }
    ui::CellGrid* grid() { return child<ui::CellGrid>("高级表格5"); }
    QComboBox* competitions() { return child<QComboBox>("组合框4"); }
    QComboBox* units() { return child<QComboBox>("组合框3"); }
    ui::ReportList* categories() { return child<ui::ReportList>("模型类别_超级列表框5"); }
    QCheckBox* checkedIn() { return child<QCheckBox>("选择框10"); }

    static QStringList texts(QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    QStringList categoryCodes()
    {
        QStringList out;
        for (int r = 0; r < categories()->rowCount(); ++r)
            out << categories()->text(r, 0);
        return out;
    }

    // MatchStartsWith lets "C1." match the entry C1.航空模型, and the first match wins. activated is
    // emitted by hand because setCurrentIndex alone never emits it, and it is the signal a user's
    // choice sends.
    void pick(QComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text, Qt::MatchStartsWith);
        // A text that is not found fails the test here instead of choosing index -1.
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // Rows are looked up by the code in column 0; an unlisted code fails the test.
    void selectCategory(const QString& code)
    {
        for (int r = 0; r < categories()->rowCount(); ++r)
            if (categories()->text(r, 0) == code) {
                categories()->selectRow(r);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("category %1 not listed").arg(code)));
    }
    // Opens the page and chooses competition, unit and category.
    void open(const QString& competition, const QString& unit, const QString& category)
    {
        // The choices are made top down, because each choice empties the levels below it; loading
        // the page fills only the competition list.
        page_ = std::make_unique<checkin::CheckInPage>();
        page_->load();
        pick(competitions(), competition + QLatin1Char('.'));
        pick(units(), unit);
        selectCategory(category);
    }

    // Adds n athletes numbered account-001 upward, odd ones entered for A01 and even ones for A02,
    // then recounts once so the form's totals match. For n=3: u1-001 A01, u1-002 A02, u1-003 A01.
    void addAthletes(const QString& account, int n)
    {
        for (int i = 1; i <= n; ++i)
            addEntry(account, kCat, account + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("选手%1").arg(i), i % 2 ? QStringLiteral("A01") : QStringLiteral("A02"), i - 1);
        recount(account, kCat);
    }

    // The column is put into the statement text, so callers may pass an expression such as
    // concat_ws(...) as well as a column name.
    QString formColumn(const QString& column, const QString& account, const QString& category = kCat)
    {
        return scalar(QStringLiteral("select %1 from zvk_bmxxb where yhm=? and mxlb=?").arg(column), {account, category});
    }
    // The page keeps item codes and their grid column indexes in two parallel lists; the code's
    // position in one list picks its column from the other.
    int gridColumn(const QString& item) const
    {
        return page_->context().itemColumnIndexes.at(page_->context().itemColumnCodes.indexOf(item));
    }

    // h1 is a unit account whose host unit is 一中, which makes it a host-unit reviewer.
    void logInAsHost() { testdb::setLoggedIn(QStringLiteral("h1"), db::UserRole::Unit, QStringLiteral("一中学校"), kHost); }
    void logInAsSuper() { testdb::setLoggedIn(QStringLiteral("admin1"), db::UserRole::Super); }

private slots:
    void initTestCase()
    {
        // Application setup is done once before any page is built; each test gets fresh tables in
        // init.
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Tables are emptied before every test, then refilled: four units, three host units (三中
        // linked to no account), categories C1 to C4 plus the disabled C9, items for C1 and C2,
        // venues, and five forms.
        testdb::resetTables(config_);
        resetServerNow();
        addUnit(QStringLiteral("h1"), QStringLiteral("一中学校"));
        addUnit(kU1, QStringLiteral("第一小学"));
        addUnit(kU2, QStringLiteral("第二小学"));
        addUnit(kU3, QStringLiteral("第三小学"));
        addHostUnit(kHost, QStringLiteral("一中学校|h1"));
        addHostUnit(kOther, QStringLiteral("x|h2"));
        addHostUnit(QStringLiteral("三中"), QStringLiteral("无"));
        addCategory(kCat, QStringLiteral("航空模型"), QStringLiteral("Y"), 3);
        addCategory(kCars, QStringLiteral("车辆模型"), QStringLiteral("N"), 3);
        addCategory(QStringLiteral("C3"), QStringLiteral("航海模型"), QStringLiteral("N"), 3);
        addCategory(QStringLiteral("C4"), QStringLiteral("建筑模型"), QStringLiteral("N"), 3);
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('C9', '停用类别', 'N')"));
        Item a02{QStringLiteral("A02"), QStringLiteral("定点着陆"), 3};
        a02.remark = QStringLiteral("Y");
        Item a03{QStringLiteral("A03"), QStringLiteral("手掷留空"), 5};
        a03.remark = a03.teammates = QStringLiteral("Y");
        addItem(kCat, {QStringLiteral("A01"), QStringLiteral("直线竞速"), 1});
        addItem(kCat, a02);
        addItem(kCat, a03);
        addItem(kCat, {QStringLiteral("A04"), QStringLiteral("仿真外观"), 7});
        addItem(kCat, {QStringLiteral("A05"), QStringLiteral("公开赛"), 64});
        addItem(kCars, {QStringLiteral("B01"), QStringLiteral("四驱"), 1});
        addVenue(kCat, kHost, QStringLiteral("Y"), QString());
        addVenue(kCat, kOther, QStringLiteral("N"), QStringLiteral("Y"));
        addVenue(kCars, kOther, QStringLiteral("N"), QStringLiteral("Y"));
        addVenue(QStringLiteral("C3"), QStringLiteral("三中"), QStringLiteral("Y"), QString());   // linked to none
        addVenue(QStringLiteral("C4"), kHost, QStringLiteral("N"), QStringLiteral("N"));         // declined
        addVenue(QStringLiteral("C9"), kHost, QStringLiteral("Y"), QString());                    // disabled
        // The C1 forms of u1 and u2 name 一中 and can be reviewed by h1; u3's names 二中 and must stay
        // out of its reach.
        addForm(kU1, kCat, 1, QStringLiteral("第一小学"), kHost);
        addForm(kU2, kCat, 2, QStringLiteral("第二小学"), kHost);
        addForm(kU3, kCat, 1, QStringLiteral("第三小学"), kOther);
        addForm(kU1, kCars, 1, QStringLiteral("第一小学"), kOther);
        addForm(kU1, QStringLiteral("C9"), 1, QStringLiteral("第一小学"), kHost);
        setSettingsPeriod(day(1, 1), day(1, 2), 30);  // closed: the page makes no period check
        // Every test starts as the host-unit reviewer; serverNow is the time the page and the
        // printed sheet take as now.
        logInAsHost();
        app::loginState().serverNow = day(3, 9, 10);
    }

    // Destroys the page before init empties the tables for the next test.
    void cleanup() { page_.reset(); }

    // ---------------------------------------------------------------- roles

    void reviewers_data()
    {
        // Roles are passed as the codes "1", "2" and "3". The rows show that only a super user is
        // free of a venue, whether or not a host unit is set, and that a judge with a host unit
        // still reviews nothing.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("hostUnit");
        QTest::addColumn<int>("reviewer");
        QTest::addColumn<bool>("heldToVenue");
        QTest::newRow("unit running a host unit") << "1" << "一中" << int(checkin::Reviewer::HostUnit) << true;
        QTest::newRow("unit running none") << "1" << "" << int(checkin::Reviewer::None) << true;
        QTest::newRow("super user") << "3" << "" << int(checkin::Reviewer::Super) << false;
        QTest::newRow("super user running a host unit") << "3" << "一中" << int(checkin::Reviewer::Super) << false;
        QTest::newRow("judge running a host unit") << "2" << "一中" << int(checkin::Reviewer::None) << true;
    }

    void reviewers()
    {
        QFETCH(QString, role);
        QFETCH(QString, hostUnit);
        QFETCH(int, reviewer);
        QFETCH(bool, heldToVenue);
        QCOMPARE(int(checkin::reviewerOf(role, hostUnit)), reviewer);
        QCOMPARE(checkin::reviewerVenue(role, hostUnit).has_value(), heldToVenue);
    }

    void listsByRole()
    {
        // A host unit: the competitions held at its venue, the units
        // registered there, and only their forms that name it.
        page_ = std::make_unique<checkin::CheckInPage>();
        // Only C1 is listed for 一中: C4 is declined there and C9 is disabled, though both have
        // venues at 一中.
        page_->load();
        QCOMPARE(texts(competitions()), QStringList{QStringLiteral("C1.航空模型")});
        pick(competitions(), QStringLiteral("C1."));
        // By name in the server's GBK order (二 before 三 before 一).
        QCOMPARE(texts(units()), (QStringList{QStringLiteral("第二小学"), QStringLiteral("第一小学")}));
        pick(units(), QStringLiteral("第一小学"));
        // u1 also has C2 and C9 forms, but C2's names 二中 and C9 is disabled, so the host unit sees
        // C1 only.
        QCOMPARE(categoryCodes(), QStringList{kCat});

        // A super user: every competition once, every unit, every form.
        logInAsSuper();
        // The same page is loaded again after the login changes, so load rereads the lists for the
        // new role.
        page_->load();
        // C4 stays out even for the super user, while C3 is listed although its host unit links no
        // account.
        QCOMPARE(texts(competitions()), (QStringList{QStringLiteral("C1.航空模型"), QStringLiteral("C2.车辆模型"),
                                                     QStringLiteral("C3.航海模型")}));
        pick(competitions(), QStringLiteral("C1."));
        QCOMPARE(texts(units()), (QStringList{QStringLiteral("第二小学"), QStringLiteral("第三小学"),
                                              QStringLiteral("第一小学")}));
        pick(units(), QStringLiteral("第一小学"));
        // For the super user, u1 shows both its C1 and C2 forms, but not the disabled C9.
        QCOMPARE(categoryCodes(), (QStringList{kCat, kCars}));

        // Neither: nothing at all.
        testdb::setLoggedIn(QStringLiteral("u1"), db::UserRole::Unit, QStringLiteral("第一小学"));
        page_->load();
        QCOMPARE(competitions()->count(), 0);
        testdb::setLoggedIn(QStringLiteral("j1"), db::UserRole::Judge, QString(), kHost);
        page_->load();
        QCOMPARE(competitions()->count(), 0);
    }

    void unitsWithOneNameKeepTheirAccounts()
    {
        // u4 has the same name as u1; the unit list keeps one entry per account, three in all.
        addUnit(QStringLiteral("u4"), QStringLiteral("第一小学"));
        addForm(QStringLiteral("u4"), kCat, 4, QStringLiteral("第一小学"), kHost);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        QCOMPARE(units()->count(), 3);
        // findText returns the first 第一小学, so the next index is the other account with that name,
        // which the comparison checks.
        const int second = units()->findText(QStringLiteral("第一小学")) + 1;
        QCOMPARE(units()->itemText(second), QStringLiteral("第一小学"));
        units()->setCurrentIndex(second);
        emit units()->activated(second);
        selectCategory(kCat);
        // The chosen form belongs to u4, proving that the page keeps the account behind each entry
        // and does not go by the name.
        QCOMPARE(page_->chosen()->account, QStringLiteral("u4"));
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("0人（共0项）"));
        QVERIFY(child<QRadioButton>("单选框11")->isChecked());  // 高中
    }

    void eachChoiceEmptiesTheLevelsBelow()
    {
        addAthletes(kU1, 3);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        // The grid counts a heading row, so three athletes make four rows and an empty grid has
        // one.
        QCOMPARE(grid()->gridRows(), 4);
        QVERIFY(button("按钮21")->isEnabled());
        // Changing the unit clears the category selection, the form's boxes and the grid, and
        // disables every action button and the check-in box.
        pick(units(), QStringLiteral("第二小学"));
        QCOMPARE(categories()->selectedRow(), -1);
        QCOMPARE(box("编辑框46")->text(), QString());
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("0人（共0项）"));
        QCOMPARE(grid()->gridRows(), 1);
        for (const char* name : {"按钮21", "按钮20", "按钮18", "按钮17", "按钮23", "按钮22", "按钮7", "参赛学校_按钮1"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QVERIFY(!checkedIn()->isEnabled());
        // Choosing the competition again empties the category list and leaves no unit chosen.
        pick(competitions(), QStringLiteral("C1."));
        QCOMPARE(categories()->rowCount(), 0);
        QCOMPARE(units()->currentIndex(), -1);
    }

    void theFormOfTheChosenUnit()
    {
        // The flag is set before the page opens, so the check-in box must come up ticked and the
        // sheet button enabled.
        exec(QStringLiteral("update zvk_bmxxb set user5='Y' where yhm='u1' and mxlb='C1'"));
        addAthletes(kU1, 21);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        QCOMPARE(box("编辑框46")->text(), QStringLiteral("第一小学"));
        // These boxes show the values stored with u1's form by addForm.
        QCOMPARE(box("编辑框39")->text(), QStringLiteral("139"));
        QCOMPARE(box("预计参赛人数_编辑框1")->text(), QStringLiteral("30"));
        QCOMPARE(box("编辑框89")->text(), QStringLiteral("10"));
        // Twenty-one athletes, each entered for one item.
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("21人（共21项）"));
        QCOMPARE(child<QComboBox>("组合框2")->currentText(), kHost);
        // 二中 is offered too; 三中 links no account and does not hold C1.
        QCOMPARE(texts(child<QComboBox>("组合框2")), (QStringList{kOther, kHost}));
        QVERIFY(child<QRadioButton>("单选框13")->isChecked());
        QVERIFY(!child<QRadioButton>("单选框13")->isEnabled());
        QVERIFY(child<QRadioButton>("单选框2")->isHidden());
        QVERIFY(checkedIn()->isChecked());
        QVERIFY(button("参赛学校_按钮1")->isEnabled());
        QCOMPARE(button("按钮23")->text(), QStringLiteral("修改"));
        QVERIFY(!child<QPushButton>("上传会员信息_超级按钮18")->isHidden());
        QVERIFY(!button("按钮7")->isEnabled());
        // With twenty athletes per page, as paging also shows, 21 athletes make two pages. The
        // grid holds 20 athlete rows and its heading, 21 rows.
        QCOMPARE(box("总页数_编辑框1")->text(), QStringLiteral("2"));
        QCOMPARE(grid()->gridRows(), 21);
        QCOMPARE(grid()->cellText(1, 4), QStringLiteral("第一小学"));
        // The second athlete is even-numbered and so entered for A02, marked √ in that item's
        // column.
        QCOMPARE(grid()->cellText(2, gridColumn(QStringLiteral("A02"))), QStringLiteral("√"));
        // 公开 items have no column for a 小学 form.
        QVERIFY(!page_->context().itemColumnCodes.contains(QStringLiteral("A05")));
    }

    // 上传会员信息 opens the member fee dialog of the chosen unit; the payment
    // controls are a super user's only.
    void memberButtonOpensTheUnitsFeeDialog_data()
    {
        QTest::addColumn<bool>("super");
        QTest::newRow("host unit") << false;
        QTest::newRow("super user") << true;
    }

    void memberButtonOpensTheUnitsFeeDialog()
    {
        QFETCH(bool, super);
        if (super)
            logInAsSuper();
        addAthletes(kU2, 2);
        open(QStringLiteral("C1"), QStringLiteral("第二小学"), kCat);
        QString unitLine;
        bool paymentsShown = false;
        // The watcher runs when the dialog opens modally. It reads the label naming the unit and
        // whether 按钮1, a payment control, is visible.
        ModalWatcher<members::MemberFeeDialog> watcher([&](members::MemberFeeDialog* d) {
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->text().endsWith(QStringLiteral("——会员信息")))
                    unitLine = l->text();
            paymentsShown = !d->findChild<QPushButton*>(QStringLiteral("按钮1"))->isHidden();
        });
        click("上传会员信息_超级按钮18");
        QVERIFY(watcher.opened());
        QCOMPARE(unitLine, QStringLiteral("第二小学——会员信息"));
        // The payment controls appear for the super user only.
        QCOMPARE(paymentsShown, super);
    }

    void aFormThatMovedIsOutOfReach()
    {
        addAthletes(kU2, 2);
        open(QStringLiteral("C1"), QStringLiteral("第二小学"), kCat);
        // Another client moves the unit to 二中 while the form is on screen.
        exec(QStringLiteral("update zvk_bmxxb set dddw='二中' where yhm='u2' and mxlb='C1'"));
        // Snapshots of the form and of all u2's entries, compared at the end to show that none of
        // the refused actions wrote anything.
        const QStringList before = rows(QStringLiteral("select * from zvk_bmxxb where yhm='u2' and mxlb='C1'"));
        const QStringList entries = rows(QStringLiteral("select * from zvk_xsbm where yhm='u2' order by sfzh, mxxm"));
        // Every refused write shows this text: the fixed failure line followed by the out-of-reach
        // reason.
        const QString refusal = QStringLiteral("操作失败！\n") + checkin::formOutOfReachMessage();

        ui::DialogScript script;
        box("编辑框43")->setText(QStringLiteral("0571-999"));
        // Ticking the box gives 确定 a change to write.
        checkedIn()->click();
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(script.lastMessage(), refusal);
        QVERIFY(!script.messages().contains(QStringLiteral("修改成功")));

        // Selects the first athlete so that the single delete has a target.
        grid()->setCurrentGridCell(1, 1);
        script.answerConfirm(true);
        click("按钮20");
        QCOMPARE(script.lastMessage(), refusal);
        script.answerConfirm(true);
        click("按钮17");
        QCOMPARE(script.lastMessage(), refusal);
        bool dialogOpened = false;
        // Add and modify are refused before their dialog opens, so the watcher never fires.
        ModalWatcher<AthleteEntryDialog> watch([&](AthleteEntryDialog*) { dialogOpened = true; });
        click("按钮21");
        click("按钮18");
        QVERIFY(!dialogOpened);
        QCOMPARE(script.lastMessage(), refusal);
        click("按钮22");
        QCOMPARE(script.lastMessage(), refusal);

        QCOMPARE(rows(QStringLiteral("select * from zvk_bmxxb where yhm='u2' and mxlb='C1'")), before);
        QCOMPARE(rows(QStringLiteral("select * from zvk_xsbm where yhm='u2' order by sfzh, mxxm")), entries);

        // Choosing the category again finds no form within reach.
        selectCategory(kCat);
        categories()->clearSelection();
        selectCategory(kCat);
        QCOMPARE(box("编辑框46")->text(), QString());
        QCOMPARE(grid()->gridRows(), 1);
        QVERIFY(!button("按钮23")->isEnabled());
        QVERIFY(!button("按钮21")->isEnabled());
    }

    void theStoresHoldToTheVenue()
    {
        // u3's form names 二中: out of reach for 一中, whatever the page shows.
        addAthletes(kU3, 2);
        // VenueScope limits each store call to forms naming that host unit; calls made without it
        // reach any form.
        const VenueScope mine = kHost;
        const QString formSql = QStringLiteral("select * from zvk_bmxxb where yhm='u3'");
        const QString entrySql = QStringLiteral("select * from zvk_xsbm where yhm='u3' order by sfzh, mxxm");
        const QStringList form = rows(formSql);
        const QStringList entries = rows(entrySql);
        // With the 一中 scope, u3's form and athletes are not found; without a scope they are.
        QVERIFY(!readEntryForm(conn(), kU3, kCat, mine).exists);
        QVERIFY(readEntryForm(conn(), kU3, kCat).exists);
        QCOMPARE(readAthletePage(conn(), kU3, kCat, 1, mine)->size(), size_t(0));
        QCOMPARE(readAthletePage(conn(), kU3, kCat, 1)->size(), size_t(2));
        FormRead read = readEntryForm(conn(), kU3, kCat);
        read.form.phone = QStringLiteral("0571-999");
        // The scoped update matches no row, and both deletes report Missing; the table snapshots
        // below show that nothing changed.
        QCOMPARE(updateEntryForm(conn(), kU3, kCat, read.form, false, mine, QStringLiteral("Y")).rows, qint64(0));
        QVERIFY(deleteAthlete(conn(), kU3, kCat, QStringLiteral("u3-001"), mine).outcome ==
                AthleteDeleteOutcome::Missing);
        QVERIFY(deleteAllAthletes(conn(), kU3, kCat, mine).outcome == AthleteDeleteOutcome::Missing);
        QCOMPARE(rows(formSql), form);
        QCOMPARE(rows(entrySql), entries);
        // The athletes are removed first, so the form delete below can fail only because of the
        // venue.
        exec(QStringLiteral("delete from zvk_xsbm where yhm='u3'"));
        QVERIFY(deleteEntryForm(conn(), kU3, kCat, nullptr, mine) == FormDeleteOutcome::Missing);
        QCOMPARE(rows(formSql), form);
        // Its own venue reaches it.
        QCOMPARE(updateEntryForm(conn(), kU3, kCat, read.form, false, kOther, QStringLiteral("Y")).rows, qint64(1));
        QCOMPARE(formColumn(QStringLiteral("user5"), kU3), QStringLiteral("Y"));
        QCOMPARE(formColumn(QStringLiteral("dddw"), kU3), kOther);
        QVERIFY(deleteEntryForm(conn(), kU3, kCat, nullptr, kOther) == FormDeleteOutcome::Deleted);
    }

    // ----------------------------------------------------- confirmation

    void confirmWithAndWithoutTheTick()
    {
        addAthletes(kU1, 2);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        // The sheet button stays disabled until the check-in is stored, not merely ticked.
        QVERIFY(!button("参赛学校_按钮1")->isEnabled());
        ui::DialogScript script;
        checkedIn()->click();
        // Changing the unit's name writes xx and shows in the unit column of every grid row.
        box("编辑框46")->setText(QStringLiteral("第一实验小学"));
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QStringLiteral("Y"));
        QCOMPARE(formColumn(QStringLiteral("xx"), kU1), QStringLiteral("第一实验小学"));
        QVERIFY(button("参赛学校_按钮1")->isEnabled());
        QCOMPARE(grid()->cellText(1, 4), QStringLiteral("第一实验小学"));
        QCOMPARE(grid()->cellText(2, 4), QStringLiteral("第一实验小学"));
        // The host unit is shown, never written by this page.
        QCOMPARE(formColumn(QStringLiteral("dddw"), kU1), kHost);

        // Read back on a fresh visit.
        open(QStringLiteral("C1"), QStringLiteral("第一实验小学"), kCat);
        QVERIFY(checkedIn()->isChecked());
        QVERIFY(button("参赛学校_按钮1")->isEnabled());
        // A correction without touching the box keeps the flag.
        box("编辑框41")->setText(QStringLiteral("310001"));
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QStringLiteral("Y"));
        // Unticking withdraws the check-in.
        checkedIn()->click();
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QString());
        QVERIFY(!button("参赛学校_按钮1")->isEnabled());
        // Ticking without 确定 stores nothing.
        checkedIn()->click();
        // Switching unit drops the unsaved tick.
        pick(units(), QStringLiteral("第二小学"));
        QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QString());
        // Cancelling the question changes nothing either.
        pick(units(), QStringLiteral("第一实验小学"));
        selectCategory(kCat);
        checkedIn()->click();
        script.answerConfirm(false);
        click("按钮23");
        QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QString());
    }

    void confirmChecksTheBoxes_data()
    {
        // A row with an empty message must store; otherwise exactly that message is shown and the
        // form row stays as it was. stored is the column's value afterwards either way.
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // empty: stored
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        const QString missing = QStringLiteral("框中各项都须填写！");
        QTest::newRow("empty unit") << "编辑框46" << "" << missing << "xx" << "第一小学";
        QTest::newRow("empty coach phone") << "编辑框35" << "" << missing << "jldh" << "138";
        // Blanks are not trimmed here: a box of spaces counts as filled and is stored as typed.
        QTest::newRow("blanks count as filled") << "编辑框37" << "  " << "" << "ldxm" << "  ";
        QTest::newRow("expected not a number") << "预计参赛人数_编辑框1" << "三十" << "预计参赛人数须填写整数！"
                                               << "yjcsrs" << "30";
        QTest::newRow("expected with a fraction") << "预计参赛人数_编辑框1" << "2.5" << "预计参赛人数须填写整数！"
                                                  << "yjcsrs" << "30";
        // A number too large for the column is refused like any other non-integer.
        QTest::newRow("expected beyond the column") << "预计参赛人数_编辑框1" << "99999999999"
                                                    << "预计参赛人数须填写整数！" << "yjcsrs" << "30";
        QTest::newRow("expected empty") << "预计参赛人数_编辑框1" << "" << missing << "yjcsrs" << "30";
        QTest::newRow("lodging not a number") << "编辑框96" << "3天" << "住宿人数和天数须填写整数！" << "xsgzsts" << "3";
        QTest::newRow("lodging negative") << "编辑框78" << "-1" << "住宿人数和天数须填写整数！" << "ldbzsrs" << "2";
        // An empty lodging box is stored as 0, and blanks around a number are trimmed, so " 4 "
        // stores 4.
        QTest::newRow("lodging empty is 0") << "编辑框78" << "" << "" << "ldbzsrs" << "0";
        QTest::newRow("lodging with blanks") << "编辑框80" << " 4 " << "" << "ldbzsts" << "4";
    }

    void confirmChecksTheBoxes()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        const QStringList before = rows(QStringLiteral("select * from zvk_bmxxb where yhm='u1' and mxlb='C1'"));
        // The box name from the data row is turned into UTF-8 for the const char* lookup.
        box(boxName.toUtf8().constData())->setText(typed);
        // The tick is set in every row, so in the rows that store, the flag is Y as well.
        checkedIn()->click();
        ui::DialogScript script;
        script.answerConfirm(true);
        click("按钮23");
        // The question comes once, before the boxes are checked, in failing rows as well.
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否要修改当前报名信息表")});
        if (message.isEmpty()) {
            QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
            QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QStringLiteral("Y"));
        } else {
            QCOMPARE(script.messages(), QStringList{message});
            QCOMPARE(rows(QStringLiteral("select * from zvk_bmxxb where yhm='u1' and mxlb='C1'")), before);
        }
        QCOMPARE(formColumn(column, kU1), stored);
    }

    // The unit (another client) saves its form while the reviewer has it on
    // screen: 确定 writes only the boxes the reviewer changed, each over what
    // the page showed, so the unit's change stays; a changed box whose column
    // the other client changed too stops the whole confirmation.
    void confirmWritesOnlyTheChangedBoxes()
    {
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        // The other client changes three columns the reviewer has not touched.
        QVERIFY(other->exec(QStringLiteral("update zvk_bmxxb set lxdh='0571-777', ldxm='赵领队', xsbzsrs=12 "
                                           "where yhm='u1' and mxlb='C1'")).ok);
        ui::DialogScript script;
        // The reviewer only ticks 是否已报到.
        checkedIn()->click();
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QStringLiteral("Y"));
        // All three changes of the other client survive the confirmation.
        QCOMPARE(formColumn(QStringLiteral("concat_ws('/', lxdh, ldxm, xsbzsrs)"), kU1),
                 QStringLiteral("0571-777/赵领队/12"));
        // The page shows the form as stored now.
        QCOMPARE(box("编辑框43")->text(), QStringLiteral("0571-777"));
        QCOMPARE(box("编辑框37")->text(), QStringLiteral("赵领队"));
        QCOMPARE(box("编辑框89")->text(), QStringLiteral("12"));

        // Another reviewer withdraws the check-in; this one corrects only the
        // postcode: the withdrawal stays.
        QVERIFY(other->exec(QStringLiteral("update zvk_bmxxb set user5='' where yhm='u1' and mxlb='C1'")).ok);
        box("编辑框41")->setText(QStringLiteral("310009"));
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        // The joined value 310009/ shows the new postcode and an empty flag.
        QCOMPARE(formColumn(QStringLiteral("concat_ws('/', yb, user5)"), kU1), QStringLiteral("310009/"));
        QVERIFY(!checkedIn()->isChecked());

        // Both change the address: nothing of this confirmation is written,
        // the reviewer is told, and the page shows the form anew.
        QVERIFY(other->exec(QStringLiteral("update zvk_bmxxb set xxdz='新路2号' where yhm='u1' and mxlb='C1'")).ok);
        // Snapshot after the other client's address change, which the refused confirmation must
        // leave exactly as it is.
        const QStringList before = rows(QStringLiteral("select * from zvk_bmxxb where yhm='u1' and mxlb='C1'"));
        box("编辑框44")->setText(QStringLiteral("西路3号"));
        box("编辑框46")->setText(QStringLiteral("第一实验小学"));
        checkedIn()->click();
        script.answerConfirm(true);
        click("按钮23");
        // The unit name box changed too but is not written either: one conflicting column stops
        // the whole confirmation.
        QCOMPARE(script.lastMessage(), ui::kChangedByAnotherUser);
        QCOMPARE(rows(QStringLiteral("select * from zvk_bmxxb where yhm='u1' and mxlb='C1'")), before);
        // After the refusal the page shows the stored address, the stored name and an unticked
        // box, dropping the reviewer's edits.
        QCOMPARE(box("编辑框44")->text(), QStringLiteral("新路2号"));
        QCOMPARE(box("编辑框46")->text(), QStringLiteral("第一小学"));
        QVERIFY(!checkedIn()->isChecked());
        // Confirmed again over what is shown now, it is stored.
        box("编辑框44")->setText(QStringLiteral("西路3号"));
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(formColumn(QStringLiteral("xxdz"), kU1), QStringLiteral("西路3号"));
    }

    // ------------------------------------------------------- deleting a form

    void deleteTheForm()
    {
        addAthletes(kU1, 1);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        ui::DialogScript script;
        // Pressed while an athlete is entered, the delete is refused at once, without a question.
        click("按钮22");
        QCOMPARE(script.lastMessage(),
                 QStringLiteral("当前航空模型报名中，存在学生报名，请删除学生报名后，再删除报名信息表。"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb where yhm='u1' and mxlb='C1'")), qint64(1));
        QVERIFY(script.questions().isEmpty());

        exec(QStringLiteral("delete from zvk_xsbm"));
        click("按钮22");
        QCOMPARE(script.lastMessage(), QStringLiteral("删除报名信息表成功！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_bmxxb where yhm='u1'")), qint64(2));  // C2, C9 stay
        QCOMPARE(box("编辑框46")->text(), QString());
        // With the form gone, the count box reads plain 0, not the persons-and-items text.
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLabel>("标签40")->text(), QStringLiteral("* 当前项目还未进行报名"));
        QCOMPARE(button("按钮23")->text(), QStringLiteral("报名"));
        // entryFormState 1 and the 报名 caption show that the category has no form for this unit.
        QCOMPARE(page_->context().entryFormState, 1);
        // Nothing is left to confirm, delete or change.
        for (const char* name : {"按钮23", "按钮22", "按钮21", "按钮20", "按钮18", "按钮17", "参赛学校_按钮1"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QCOMPARE(child<QComboBox>("组合框2")->currentText(), QString());
    }

    void aCategoryWithoutAFormDisablesItsButtons()
    {
        // A super user is used because 一中 does not reach u1's C2 form.
        logInAsSuper();
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        QVERIFY(button("按钮21")->isEnabled());
        // The C2 form is removed behind the page's back, so choosing C2 finds no form.
        exec(QStringLiteral("delete from zvk_bmxxb where yhm='u1' and mxlb='C2'"));
        selectCategory(kCars);
        QCOMPARE(box("编辑框46")->text(), QString());
        QCOMPARE(grid()->gridRows(), 1);
        for (const char* name : {"按钮21", "按钮20", "按钮18", "按钮17", "按钮22", "按钮23", "参赛学校_按钮1"})
            QVERIFY2(!button(name)->isEnabled(), name);
        // The check-in box is disabled along with the buttons.
        QVERIFY(!checkedIn()->isEnabled());
        // The category's own part is still shown.
        QVERIFY(child<QPushButton>("上传会员信息_超级按钮18")->isHidden());
        QCOMPARE(child<ui::ReportList>("模型类别_超级列表框4")->rowCount(), 1);
    }

    // ------------------------------------------------------------ athletes

    void addModifyAndDeleteOnTheUnitsBehalf()
    {
        addAthletes(kU1, 2);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        ui::DialogScript script;
        // mode mirrors the title: a dialog titled ...运动员报名 is the add mode, 3; the modify dialog
        // checked below is titled ...运动员修改.
        int mode = 0;
        QString unitOfDialog;
        ModalWatcher<AthleteEntryDialog> add([&](AthleteEntryDialog* d) {
            // The dialog is opened for the chosen unit's account, not for the reviewer's.
            unitOfDialog = d->unitAccount();
            mode = d->windowTitle().endsWith(QStringLiteral("运动员报名")) ? 3 : 0;
            testui::findNamed<QLineEdit>(d, QStringLiteral("参赛者号_编辑框1"))->setText(QStringLiteral("Z9"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("姓名_编辑框2"))->setText(QStringLiteral("代报选手"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("会员编号_编辑框1"))->setText(QStringLiteral("320102201601011234"));
            // item() leaves out the grid's heading row, so row 0 is the first item, A01, and
            // column 4 is its tick.
            testui::findNamed<ui::CellGrid>(d, QStringLiteral("高级表格1"))->item(0, 4)->setCheckState(Qt::Checked);
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        click("按钮21");
        QVERIFY(add.opened());
        QCOMPARE(mode, 3);
        QCOMPARE(unitOfDialog, kU1);
        QCOMPARE(script.lastMessage(), QStringLiteral("报名成功"));
        QCOMPARE(rows(QStringLiteral("select yhm, xsxm, mxxm, zb from zvk_xsbm where sfzh='Z9'")),
                 QStringList{QStringLiteral("u1|代报选手|A01|1")});
        // Two athletes plus Z9, each with one item.
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("3人（共3项）"));
        QCOMPARE(grid()->cellText(3, 1), QStringLiteral("Z9"));
        // Enrolled as a member of the unit, not of the reviewer.
        QCOMPARE(scalar(QStringLiteral("select user3 from zvk_hyb where hyh='320102201601011234'")), kU1);

        // Modify (mode 4): the athlete of the selected row, by button.
        grid()->setCurrentGridCell(3, 1);
        ModalWatcher<AthleteEntryDialog> modify([&](AthleteEntryDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("航空模型运动员修改"));
            QCOMPARE(d->state().storedEntryNumber, QStringLiteral("Z9"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("姓名_编辑框2"))->setText(QStringLiteral("改名选手"));
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        click("按钮18");
        QVERIFY(modify.opened());
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(scalar(QStringLiteral("select xsxm from zvk_xsbm where sfzh='Z9'")), QStringLiteral("改名选手"));
        QCOMPARE(grid()->cellText(3, 2), QStringLiteral("改名选手"));

        // Delete one athlete: asks first, refused while he has scores.
        addScore(kU1, kCat, QStringLiteral("Z9"), QStringLiteral("A01"));
        script.answerConfirm(true);
        click("按钮20");
        QCOMPARE(script.questions().last(), QStringLiteral("是否删除航空模型中，身份证号为：Z9的所有项目报名吗？"));
        QCOMPARE(script.lastMessage(), QStringLiteral("此运动员报名信息中已存在成绩数据,不得删除!"));
        exec(QStringLiteral("delete from zvk_cjb"));
        script.answerConfirm(true);
        click("按钮20");
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='Z9'")), qint64(0));
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("2人（共2项）"));
        // Back to two athletes: a heading row and two rows.
        QCOMPARE(grid()->gridRows(), 3);
    }

    // The reviewer's dialog is open when a super user deletes an item that
    // has no entries yet; the item ticked is refused by name, the dialog
    // lists the items anew and the athlete is entered for what remains.
    void anItemDeletedWhileTheDialogIsOpen()
    {
        addAthletes(kU1, 2);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        ui::DialogScript script;
        db::ConnectionPtr other = app::openDatabaseConnection();
        QVERIFY(other);
        QStringList codesAfter;
        ModalWatcher<AthleteEntryDialog> add([&](AthleteEntryDialog* d) {
            auto* itemGrid = testui::findNamed<ui::CellGrid>(d, QStringLiteral("高级表格1"));
            // Returns the grid row of an item code, counted with the heading, or -1; item() takes
            // that row minus one.
            const auto rowOf = [itemGrid](const QString& code) {
                for (int r = 1; r < itemGrid->gridRows(); ++r)
                    if (itemGrid->cellText(r, 0) == code)
                        return r;
                return -1;
            };
            testui::findNamed<QLineEdit>(d, QStringLiteral("参赛者号_编辑框1"))->setText(QStringLiteral("Z9"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("姓名_编辑框2"))->setText(QStringLiteral("代报选手"));
            testui::findNamed<QLineEdit>(d, QStringLiteral("会员编号_编辑框1"))->setText(QStringLiteral("320102201601011234"));
            QVERIFY(rowOf(QStringLiteral("A04")) > 0);
            // The other connection deletes A04 while the dialog still lists it; then A04 is ticked
            // and saved.
            QVERIFY(other->exec(QStringLiteral("delete from zvk_mxxm where lbdm='C1' and mxxm='A04'")).ok);
            itemGrid->item(rowOf(QStringLiteral("A04")) - 1, 4)->setCheckState(Qt::Checked);
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
            // The refusal names the deleted item by code and name, and no entry is written.
            QCOMPARE(script.lastMessage(), itemGoneMessage(QStringLiteral("A04"), QStringLiteral("仿真外观")));
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where sfzh='Z9'")), qint64(0));
            // After the refusal the dialog lists A01 to A03: A04 is gone, and A05 is not open to a
            // 小学 form.
            for (int r = 1; r < itemGrid->gridRows(); ++r)
                codesAfter << itemGrid->cellText(r, 0);
            // Ticking A01 on the reread list then enters the athlete.
            itemGrid->item(rowOf(QStringLiteral("A01")) - 1, 4)->setCheckState(Qt::Checked);
            testui::findNamed<QPushButton>(d, QStringLiteral("按钮1"))->click();
        });
        click("按钮21");
        QVERIFY(add.opened());
        QCOMPARE(codesAfter, (QStringList{QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03")}));
        QCOMPARE(script.lastMessage(), QStringLiteral("报名成功"));
        QCOMPARE(rows(QStringLiteral("select yhm, mxxm from zvk_xsbm where sfzh='Z9'")),
                 QStringList{QStringLiteral("u1|A01")});
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("3人（共3项）"));
    }

    void doubleClickOpensModifyMode()
    {
        addAthletes(kU1, 2);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        grid()->setCurrentGridCell(2, 1);
        QString opened;
        ModalWatcher<AthleteEntryDialog> watch([&](AthleteEntryDialog* d) { opened = d->state().storedEntryNumber; });
        // The signal is emitted directly instead of simulating a mouse double click.
        emit grid()->gridCellDoubleClicked(2, 1);
        QVERIFY(watch.opened());
        QCOMPARE(opened, QStringLiteral("u1-002"));
        // The page records the double-clicked row as the athlete being modified, here u1-002.
        QCOMPARE(page_->context().checkInGridRow, 2);
    }

    void theAthleteLimitAndDeleteAll()
    {
        // The third argument caps athletes per category: 3 here against 30 in init. With three
        // athletes already entered, the add is refused before the dialog opens.
        setSettingsPeriod(day(1, 1), day(1, 2), 3);
        addAthletes(kU1, 3);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        ui::DialogScript script;
        bool dialogOpened = false;
        ModalWatcher<AthleteEntryDialog> watch([&](AthleteEntryDialog*) { dialogOpened = true; });
        click("按钮21");
        QCOMPARE(script.lastMessage(), QStringLiteral("单个类别最多报名人数为3,不能再继续报名。"));
        QVERIFY(!dialogOpened);

        // 删除全部 is refused while any athlete of the unit has a score.
        addScore(kU1, kCat, QStringLiteral("u1-002"), QStringLiteral("A02"));
        script.answerConfirm(true);
        click("按钮17");
        QCOMPARE(script.questions().last(), QStringLiteral("是否删除航空模型的所有学生报名吗？"));
        QCOMPARE(script.lastMessage(), QStringLiteral("此单位报名信息中已存在成绩数据,不得删除!"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where yhm='u1'")), qint64(3));
        exec(QStringLiteral("delete from zvk_cjb"));
        // Answering no leaves all three athletes.
        script.answerConfirm(false);
        click("按钮17");
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where yhm='u1'")), qint64(3));
        script.answerConfirm(true);
        click("按钮17");
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功！"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where yhm='u1'")), qint64(0));
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("0人（共0项）"));
        // The form's csrs total is recounted to 0 together with the rows.
        QCOMPARE(formColumn(QStringLiteral("csrs"), kU1), QStringLiteral("0"));
    }

    // Deleting on the unit's behalf stores the totals with the rows, or
    // neither: a refused recount leaves both as they were, a delete whose
    // commit reply is lost leaves them agreeing whatever the server kept.
    void deleteKeepsTheTotalsWithTheRows_data()
    {
        QTest::addColumn<QString>("pressed");  // 按钮20 one athlete, 按钮17 all
        QTest::addColumn<bool>("commitLost");  // else the recount is refused
        QTest::addColumn<QString>("totals");   // stored, against the entries stored
        QTest::addColumn<QString>("message");
        const QString lost = QStringLiteral("操作失败！\n与数据库服务器的连接在服务器保存数据时断开，"
                                            "数据可能已经保存，请在服务器恢复应答后重新查看。");
        QTest::newRow("one, recount refused")
            << QStringLiteral("按钮20") << false << QStringLiteral("3|4 against 3|4") << QStringLiteral("操作失败！");
        QTest::newRow("all, recount refused")
            << QStringLiteral("按钮17") << false << QStringLiteral("3|4 against 3|4") << QStringLiteral("操作失败！");
        // Worked: deleting u1-001 removes its two entries, so 3|4 becomes 2|2; deleting all makes
        // 0|0.
        QTest::newRow("one, commit reply lost") << QStringLiteral("按钮20") << true << QStringLiteral("2|2 against 2|2")
                                                << lost;
        QTest::newRow("all, commit reply lost") << QStringLiteral("按钮17") << true << QStringLiteral("0|0 against 0|0")
                                                << lost;
    }
    void deleteKeepsTheTotalsWithTheRows()
    {
        QFETCH(QString, pressed);
        QFETCH(bool, commitLost);
        QFETCH(QString, totals);
        QFETCH(QString, message);
        // u1-001 is also entered for A02, so the form counts 3 athletes and 4 entries.
        addAthletes(kU1, 3);
        addEntry(kU1, kCat, QStringLiteral("u1-001"), QStringLiteral("选手1"), QStringLiteral("A02"), 0);
        recount(kU1, kCat);
        // TotalsFault makes the recount of this delete fail, either as a refusal or as a lost
        // commit reply. It is armed only just before the click, so opening the page is not
        // affected.
        TotalsFault fault(config_, commitLost);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        QCOMPARE(box("编辑框31")->text(), QStringLiteral("3人（共4项）"));
        ui::DialogScript script;
        grid()->setCurrentGridCell(1, 1);
        fault.arm();
        script.answerConfirm(true);
        click(pressed.toUtf8().constData());
        // struck shows that the fault really hit this delete.
        QVERIFY(fault.struck());
        QCOMPARE(script.messages(), QStringList{message});
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Error);
        QCOMPARE(totalsAgainstEntries(kU1, kCat), totals);
        // After a lost commit reply the page is left waiting to reread, since it cannot know what
        // the server kept.
        if (commitLost)
            QVERIFY(ui::waitsForReread(page_.get()));
    }

    // A host unit whose link an administrator removed while it is logged in
    // changes nothing more at its venue: forms and athletes stay, and each
    // write says to log in again.
    void anUnlinkedHostUnitChangesNothing_data()
    {
        QTest::addColumn<QString>("change");  // run by another client after the login
        QTest::newRow("link removed") << QStringLiteral("update zvk_dddw set user2='无' where dwmc='一中'");
        QTest::newRow("linked to another account")
            << QStringLiteral("update zvk_dddw set user2='第一小学|u1' where dwmc='一中'");
        QTest::newRow("account's work unit changed")
            << QStringLiteral("update zvk_yhb set gzdw='一中学校（新）' where yhm='h1'");
        QTest::newRow("host unit deleted") << QStringLiteral("delete from zvk_dddw where dwmc='一中'");
    }
    void anUnlinkedHostUnitChangesNothing()
    {
        QFETCH(QString, change);
        addAthletes(kU1, 2);
        // Called before the page opens; from then on each write is expected to be refused once the
        // account's link changes.
        app::checkWritesOfLoggedInAccount();
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        ui::DialogScript script;
        // Still linked: the review goes through.
        checkedIn()->click();
        script.answerConfirm(true);
        click("按钮23");
        // Before the change, the confirmation is stored.
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(formColumn(QStringLiteral("user5"), kU1), QStringLiteral("Y"));

        QVERIFY(testdb::rootConnection(config_.databaseName)->exec(change).ok);
        const QString refused = QStringLiteral("操作失败！\n") +
                                QStringLiteral("当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。");
        const QStringList form = rows(QStringLiteral("select * from zvk_bmxxb where yhm='u1' and mxlb='C1'"));
        checkedIn()->click();
        box("编辑框46")->setText(QStringLiteral("改名小学"));
        script.answerConfirm(true);
        click("按钮23");
        QCOMPARE(script.lastMessage(), refused);
        grid()->setCurrentGridCell(1, 1);
        script.answerConfirm(true);
        click("按钮20");
        QCOMPARE(script.lastMessage(), refused);
        script.answerConfirm(true);
        click("按钮17");
        QCOMPARE(script.lastMessage(), refused);
        // Neither the form nor u1's two athletes changed.
        QCOMPARE(rows(QStringLiteral("select * from zvk_bmxxb where yhm='u1' and mxlb='C1'")), form);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm where yhm='u1'")), qint64(2));
    }

    void paging()
    {
        // 41 athletes at twenty per page make three pages, the last holding only the 41st.
        addAthletes(kU1, 41);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        QCOMPARE(box("总页数_编辑框1")->text(), QStringLiteral("3"));
        // 上页 on the first page stays on page 1.
        click("上页_按钮1");
        QCOMPARE(box("页数_编辑框1")->text(), QStringLiteral("1"));
        click("下页_按钮1");
        click("下页_按钮1");
        QCOMPARE(grid()->gridRows(), 2);
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("41"));
        // 下页 on the last page stays there.
        click("下页_按钮1");
        QCOMPARE(box("页数_编辑框1")->text(), QStringLiteral("3"));
        // A fractional page number is cut to its whole part: 2.9 gives page 2, whose first row is
        // athlete 21.
        box("页数_编辑框1")->setText(QStringLiteral("2.9"));
        emit box("页数_编辑框1")->returnPressed();
        QCOMPARE(box("页数_编辑框1")->text(), QStringLiteral("2"));
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("21"));
        // A page past the last is held to the last.
        box("页数_编辑框1")->setText(QStringLiteral("9"));
        emit box("页数_编辑框1")->returnPressed();
        QCOMPARE(box("页数_编辑框1")->text(), QStringLiteral("3"));
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("41"));
    }

    // ------------------------------------------------------------- the sheet

    void theCheckInSheet()
    {
        // All forms are marked checked in, so the sheet button is enabled.
        exec(QStringLiteral("update zvk_bmxxb set user5='Y'"));
        addAthletes(kU1, 25);
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        box("编辑框43")->setText(QStringLiteral("0571-777"));  // unconfirmed: printed as shown
        QTemporaryDir dir;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir.path());
        // Each press prints the page the grid shows: page 1, then page 2 after 下页.
        click("参赛学校_按钮1");
        click("下页_按钮1");
        click("参赛学校_按钮1");
        QCOMPARE(capture.printed().size(), 2);
        const ui::PrintDataSource& first = capture.printed().at(0);
        const ui::PrintDataSource& last = capture.printed().at(1);
        // 小学: A01, A02 (备注), A03 (备注, 同组), A04: C = 13.
        QCOMPARE(ui::printColumnCount(first), 13);
        // 29 rows: the 8 rows of the form block, the heading row and 20 athletes.
        QCOMPARE(ui::printRowCount(first), 21 + 8);
        // The legend: its heading, four items and the steps line, a row each.
        QCOMPARE(ui::printRowCount(last), 6 + 8 + 6);
        QCOMPARE(first.cellText(1, 1), QStringLiteral("航空模型——报到审核"));
        // The print date is the server time set in init, not the machine's clock.
        QCOMPARE(first.cellText(2, 1), QStringLiteral("打印日期：2026年3月9日"));
        QCOMPARE(first.cellText(2, 4), QStringLiteral("页 数：1 / 2"));
        QCOMPARE(first.cellText(3, 3), QStringLiteral("第一小学"));
        QCOMPARE(first.cellText(4, 9), QStringLiteral("0571-777"));
        QCOMPARE(first.cellText(5, 9), QStringLiteral("30       |实际参赛人数|25人（共25项）"));
        QCOMPARE(first.cellText(8, 3), kHost);
        QCOMPARE(first.cellText(9, 2), QStringLiteral("参赛证号"));
        QCOMPARE(first.cellText(10, 2), QStringLiteral("u1-001"));
        // Row numbers continue across pages: the first athlete on the second sheet is numbered 21.
        QCOMPARE(last.cellText(10, 1), QStringLiteral("21"));
        QCOMPARE(last.cellText(15, 1), QStringLiteral("项目说明： "));
        // The items open to 小学 (not A05), in code order.
        QCOMPARE((QStringList{last.cellText(16, 1), last.cellText(17, 1), last.cellText(18, 1), last.cellText(19, 1)}),
                 (QStringList{QStringLiteral("A01：直线竞速"), QStringLiteral("A02：定点着陆"),
                              QStringLiteral("A03：手掷留空"), QStringLiteral("A04：仿真外观")}));
        QVERIFY(last.cellText(20, 1).startsWith(QStringLiteral("报到流程：1、人员核准：")));
        QVERIFY(last.cellText(20, 1).endsWith(QStringLiteral("→5、完成： ")));
        // The legend rows are 50 high and drawn without cell lines, unlike the last athlete row
        // above them.
        for (int r = 15; r <= 20; ++r) {
            QCOMPARE(last.rowHeight(r), 50);
            QCOMPARE(last.cellLines(r, 1), 0);
        }
        QVERIFY(last.cellLines(14, 1) != 0);

        QCOMPARE(capture.pdfFiles().size(), 2);
        // The first PDF carries the heading but not the legend, which is printed on the last page
        // only.
        const QString firstText = testpdf::foldedLines(capture.pdfFiles().at(0)).join(QLatin1Char('\n'));
        QVERIFY(firstText.contains(QStringLiteral("航空模型——报到审核")));
        QVERIFY(!firstText.contains(QStringLiteral("报到流程")));
        const QString lastText = testpdf::foldedLines(capture.pdfFiles().at(1)).join(QLatin1Char('\n'));
        for (const QString& word : {QStringLiteral("参赛单位"), QStringLiteral("第一小学"), QStringLiteral("选手25"),
                                    QStringLiteral("A04：仿真外观"), QStringLiteral("报到流程：1、人员核准："),
                                    QStringLiteral("页 数：2 / 2")})
            QVERIFY2(lastText.contains(word), qPrintable(word));
    }

    void aSheetWithoutItemColumns()
    {
        // A 幼儿 form: no item of C1 is open to it, the grid has six columns.
        exec(QStringLiteral("update zvk_bmxxb set user5='Y', zb=16 where yhm='u1' and mxlb='C1'"));
        open(QStringLiteral("C1"), QStringLiteral("第一小学"), kCat);
        // Six columns, none of them for an item.
        QCOMPARE(grid()->gridColumns(), 6);
        QTemporaryDir dir;
        ui::PrintCapture capture;
        capture.setPdfFolder(dir.path());
        click("参赛学校_按钮1");
        QCOMPARE(capture.printed().size(), 1);
        const ui::PrintDataSource& sheet = capture.printed().at(0);
        QCOMPARE(ui::printColumnCount(sheet), 6);
        // No athletes: page 1 of 0 is the only sheet and carries the legend.
        QCOMPARE(ui::printRowCount(sheet), 1 + 8 + 2);
        QCOMPARE(sheet.cellText(10, 1), QStringLiteral("项目说明： "));
        QVERIFY(sheet.cellText(11, 1).startsWith(QStringLiteral("报到流程")));
        QCOMPARE(sheet.rowHeight(10), 50);
        QCOMPARE(sheet.rowHeight(11), 50);
        // Every PDF copy was written.
        QCOMPARE(capture.failedPdfCount(), 0);
        QVERIFY(testpdf::foldedLines(capture.pdfFiles().at(0)).join(QLatin1Char('\n')).contains(QStringLiteral("通讯地址")));
    }
};

QTEST_MAIN(CheckInPageTest)
#include "checkin_page_test.moc"
