// The member fee figures, the member fee dialog opened from the registration
// and check-in pages, the booking of its payments (also by two clients at
// once and over a connection killed midway) and its print.
#include "members/FeeEntrants.h"
#include "members/FeeFigures.h"
#include "members/FeeQueryPage.h"
#include "members/MemberFeeDialog.h"
#include "members/Money.h"
#include "members/PaymentBooking.h"
#include "members/MemberEnrolment.h"
#include "support/PdfText.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/PrintCapture.h"
#include "ui/ReportList.h"

#include "MembersTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <thread>

using namespace members;
using namespace memtest;

namespace {
// The two category codes, the unit account and the three member numbers are shared by every test.
// init gives both categories the same three items and the same season, so only the fees a test
// adds tell them apart.
const QString kCat = QStringLiteral("C1");
const QString kCat2 = QStringLiteral("C2");
const QString kU1 = QStringLiteral("u1");
const QString kA = memberBorn(2016, 1);  // 10 in 2026
// kA and kB share a birth year and so an age, which gives them the same standard. kC is a year
// older and falls under another age in the standards some tests add.
const QString kB = memberBorn(2016, 2);
const QString kC = memberBorn(2015, 3);  // 11 in 2026

Cents cents(const char* text) { return centsFromDecimal(QString::fromLatin1(text)); }
}  // namespace

// One database configuration is made in initTestCase and kept in config_. Every test opens a login
// connection from it, so a test that drops or proxies the connection does not spoil the next one.
class FeeDialogTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;

    // Looks a widget up under root by its object name, converting the name from UTF-8 because the
    // dialog's widgets carry Chinese names.
    template <typename T>
    static T* child(QWidget* root, const char* name)
    {
        return testui::findNamed<T>(root, QString::fromUtf8(name));
    }
    static ui::CellGrid* grid(QWidget* d) { return child<ui::CellGrid>(d, "高级表格1"); }

    // Builds the dialog the way a page would: caller 1 stands for the registration page and 2 for
    // check-in (see callerAndRole). The category name is picked to match the one init stored for
    // that code, so the printed title agrees with the tables.
    static std::unique_ptr<MemberFeeDialog> open(int caller, const QString& category = kCat)
    {
        MemberFeeDialogParams p;
        p.memberFeeDialogCaller = caller;
        p.categoryCode = category;
        p.categoryName = category == kCat ? QStringLiteral("航空模型") : QStringLiteral("车辆模型");
        p.unitAccount = kU1;
        p.unitName = QStringLiteral("第一中学");
        return std::make_unique<MemberFeeDialog>(p);
    }

    // The grid's rows as "member|items|S|P|D|Y|T".
    static QStringList shownRows(QWidget* d)
    {
        // Row 0 of the grid is its header and is skipped. The last row read is the total row,
        // which fills only the T column, hence strings such as "||||||40.00".
        QStringList out;
        ui::CellGrid* g = grid(d);
        for (int r = 1; r < g->gridRows(); ++r) {
            QStringList cells;
            // Column 3 holds the member number, and 7 to 12 hold the items and the five figures.
            // Columns 0 to 2 (total label, year, entrant number) are checked one by one where a
            // test needs them.
            for (int c : {3, 7, 8, 9, 10, 11, 12})
                cells << g->cellText(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Drives an upload as a user would. method is the combo index (0 cash, 1 card, 2 transfer, 3
    // alipay, as methodChecks and storedAccount use them), account goes into the line edit, and
    // the upload button is clicked. The confirmation and result boxes are answered by the
    // DialogScript the caller set up.
    static void upload(QWidget* d, int method, const QString& account = {})
    {
        auto* box = child<QComboBox>(d, "组合框1");
        box->setCurrentIndex(method);
        auto* edit = child<QLineEdit>(d, "编辑框1");
        // The edit is enabled by hand so text can be put in even for cash, which lets
        // storedAccount check what becomes of text left in a locked box.
        edit->setEnabled(true);
        edit->setText(account);
        if (method == 0)
            box->setCurrentIndex(0);  // locks the box again, the text stays
        child<QPushButton>(d, "按钮1")->click();
    }

    // An entrant is one entry row per item, all with the same entrant number, name, sequence and
    // member number; this is how one person entered for several items is set up.
    void entrant(const QString& number, const QString& member, const QString& name, const QStringList& items,
                 int sequence, const QString& category = kCat)
    {
        for (const QString& item : items)
            addEntry(kU1, category, number, name, item, sequence, 1, member);
    }

private slots:
    void initTestCase()
    {
        // The fresh database is built once; init below only resets its tables for each test.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Opened again for each test because some tests reset or replace the login connection.
        testdb::openLoginConnection(config_);
        testdb::resetTables(config_);
        addUnit(kU1, QStringLiteral("第一中学"));
        // Both categories share the season 2026-01-01 to 2026-06-30, so their fee year reads 2026
        // unless a test moves the dates.
        for (const QString& c : {kCat, kCat2}) {
            addCategory(c, c == kCat ? QStringLiteral("航空模型") : QStringLiteral("车辆模型"), QStringLiteral("Y"), 3,
                        QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-06-30 00:00:00"));
            for (const char* item : {"A01", "B02", "C03"})
                addItem(c, Item{QString::fromLatin1(item), QStringLiteral("项目") + QString::fromLatin1(item)});
            addForm(kU1, c, 1, QStringLiteral("第一中学"));
        }
        // The one standard every test starts with: 100.00 for ages 9, 10 and 11. It covers kA, kB
        // and kC, so S reads 100.00 unless a test adds or deletes standards.
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100.00"),
                    QStringLiteral("/9/10/11/"));
        // A super user is logged in by default, since at check-in only that role books
        // (callerAndRole).
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    // ------------------------------------------------------------ figures

    void figures_data()
    {
        // The inputs come in the order the MemberFeeFigures constructor takes them (s, p, f, y),
        // followed by the expected headroom, due-this-time and to-pay texts.
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("h");
        QTest::addColumn<QString>("d");
        QTest::addColumn<QString>("t");
        // Every row fits headroom = s − (p − y), due = min(f, headroom) and toPay = due − y. For
        // "standard not yet reached": headroom = 300 − (120 − 0) = 180, due = min(100, 180) = 100,
        // toPay = 100 − 0 = 100.
        QTest::newRow("first category, fee above the standard") << "100" << "0" << "150" << "0" << "100.00"
                                                               << "100.00" << "100.00";
        // Booking the 100 raises p and y alike, so headroom stays 100 − (100 − 100) = 100 and
        // toPay drops to 100 − 100 = 0.
        QTest::newRow("the same after the 100 was booked") << "100" << "100" << "150" << "100" << "100.00" << "100.00"
                                                           << "0.00";
        // The 100 was paid in the other category, so y is 0 and headroom is 100 − (100 − 0) = 0,
        // which caps due at 0 though the fee is 50.
        QTest::newRow("a second category in the same year") << "100" << "100" << "50" << "0" << "0.00" << "0.00"
                                                             << "0.00";
        QTest::newRow("standard not yet reached") << "300" << "120" << "100" << "0" << "180.00" << "100.00"
                                                  << "100.00";
        QTest::newRow("no account") << "0" << "0" << "80" << "0" << "0.00" << "0.00" << "0.00";
        // More was paid in this category than the present fee: due is min(30, 100) = 30 and toPay
        // is 30 − 50 = −20. The dialog shows that negative figure but does not book it
        // (negativeAmountIsShownAndNotBooked).
        QTest::newRow("paid more than the present fee") << "100" << "50" << "30" << "50" << "100.00" << "30.00"
                                                        << "-20.00";
        QTest::newRow("cents") << "100" << "12.5" << "12.5" << "12.5" << "100.00" << "12.50" << "0.00";
    }
    void figures()
    {
        QFETCH(QString, s);
        QFETCH(QString, p);
        QFETCH(QString, f);
        QFETCH(QString, y);
        QFETCH(QString, h);
        QFETCH(QString, d);
        QFETCH(QString, t);
        // Amounts go in as decimal text and come back through amountText, so the comparisons also
        // pin the two-decimal form, e.g. 12.5 shown as 12.50.
        MemberFeeFigures m{centsFromDecimal(s), centsFromDecimal(p), centsFromDecimal(f), centsFromDecimal(y)};
        QCOMPARE(amountText(m.headroom()), h);
        QCOMPARE(amountText(m.dueThisTime()), d);
        QCOMPARE(amountText(m.toPay()), t);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty expected text means parseAmount returns no value; otherwise the amount is
        // compared after formatting.
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("negative") << "-1" << "";
        QTest::newRow("three decimals") << "1.234" << "";
        QTest::newRow("exponent") << "1e3" << "";
        // DECIMAL(10,2) holds at most eight digits before the point, so 100000000 is one too many
        // and 99999999.99 is the largest accepted.
        QTest::newRow("past DECIMAL(10,2)") << "100000000" << "";
        QTest::newRow("largest") << "99999999.99" << "99999999.99";
        QTest::newRow("whole") << "35" << "35.00";
        QTest::newRow("one decimal") << "12.5" << "12.50";
        // A trailing point and surrounding blanks are accepted, while a leading minus, a third
        // decimal or an exponent is refused.
        QTest::newRow("point only") << "7." << "7.00";
        QTest::newRow("blanks around") << " 8.25 " << "8.25";
        QTest::newRow("zero") << "0" << "0.00";
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const std::optional<Cents> c = parseAmount(typed);
        // has_value must agree with the row's expectation both ways, so a value accepted where a
        // refusal was expected fails as much as the reverse.
        QCOMPARE(c.has_value(), !stored.isEmpty());
        if (c)
            QCOMPARE(amountText(*c), stored);
    }

    // ------------------------------------------------------------ listing

    void perCategoryChargesOnceForThreeItems()
    {
        // A per-category fee of 40 with three items entered yields one row with the items joined
        // by commas and D of 40, not 3 × 40 = 120.
        addCategoryFee(kCat, QStringLiteral("40"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01", "B02", "C03"}, 1);
        auto d = open(2);
        QCOMPARE(shownRows(d.get()), QStringList({kA + "|A01,B02,C03|100.00|0.00|40.00|0.00|40.00", "||||||40.00"}));
        // The label shows the same total as the grid's last row, after its caption.
        QCOMPARE(child<QLabel>(d.get(), "标签2")->text(), QStringLiteral("合计：40.00"));
        QCOMPARE(grid(d.get())->cellText(2, 0), QStringLiteral("合计"));
        // Row 2 is the total row here because the one entrant fills row 1; its column 5 is painted
        // yellow (255, 255, 0).
        QCOMPARE(grid(d.get())->cellBackground(2, 5), QColor(255, 255, 0));
        QCOMPARE(grid(d.get())->cellText(1, 1), QStringLiteral("2026"));
        QCOMPARE(grid(d.get())->cellText(1, 2), QStringLiteral("001"));
    }

    void perItemLeavesOutItemsWithoutFee()
    {
        // Only A01 carries a fee, so kA's B02 is left out of the items column and D is 30. kB,
        // entered for B02 alone, owes nothing and gets no row.
        addItemFee(kCat, QStringLiteral("A01"), QStringLiteral("30"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01", "B02"}, 1);
        entrant(QStringLiteral("002"), kB, QStringLiteral("乙"), {"B02"}, 2);  // nothing charged: not listed
        auto d = open(1);
        QCOMPARE(shownRows(d.get()), QStringList({kA + "|A01|100.00|0.00|30.00|0.00|30.00", "||||||30.00"}));
        // Both were enrolled all the same.
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjf where jfnd=2026")), 2);
    }

    void paymentsAndItemsAreNotMultiplied()
    {
        // Item fees 20 + 30 + 10 = 60. With an account of 500 and payments 10 + 15 = 25 in this
        // category, headroom is 500 − (25 − 25) = 500, D = 60 and T = 60 − 25 = 35. A P of 75 or a
        // D of 120 would show each payment counted per item or each item counted per payment.
        addItemFee(kCat, QStringLiteral("A01"), QStringLiteral("20"));
        addItemFee(kCat, QStringLiteral("B02"), QStringLiteral("30"));
        addItemFee(kCat, QStringLiteral("C03"), QStringLiteral("10"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01", "B02", "C03"}, 1);
        addMember(kA, QStringLiteral("甲"), kU1);
        // The account makes S 500 for this member in 2026 instead of the 100 from the standard.
        addAccount(kA, 2026, QStringLiteral("500"));
        addPayment(kA, 2026, kCat, QStringLiteral("10"));
        addPayment(kA, 2026, kCat, QStringLiteral("15"));
        auto d = open(2);
        QCOMPARE(shownRows(d.get()).first(), kA + "|A01,B02,C03|500.00|25.00|60.00|25.00|35.00");
    }

    void secondCategoryOfTheYearIsCapped()
    {
        // kA is enrolled through C2 first and pays 100 there, using up the 100 standard for 2026.
        // In C1 headroom is 100 − (100 − 0) = 0, so D and T are 0 though C1's fee is 80.
        addCategoryFee(kCat, QStringLiteral("80"));
        addCategoryFee(kCat2, QStringLiteral("120"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1, kCat2);
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1, kCat);
        enrolEntrantsAsMembers(conn(), kU1, kCat2);
        addPayment(kA, 2026, kCat2, QStringLiteral("100"));
        auto d = open(2);
        QCOMPARE(shownRows(d.get()).first(), kA + "|A01|100.00|100.00|0.00|0.00|0.00");
    }

    void negativeAmountIsShownAndNotBooked()
    {
        // kA already paid 50 in C1 against a fee of 30, so its T is −20, while kB owes 30; the
        // total row adds them to 10.
        addCategoryFee(kCat, QStringLiteral("30"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        entrant(QStringLiteral("002"), kB, QStringLiteral("乙"), {"A01"}, 2);
        enrolEntrantsAsMembers(conn(), kU1, kCat);
        addPayment(kA, 2026, kCat, QStringLiteral("50"));
        auto d = open(2);
        QCOMPARE(shownRows(d.get()), QStringList({kA + "|A01|100.00|50.00|30.00|50.00|-20.00",
                                                  kB + "|A01|100.00|0.00|30.00|0.00|30.00", "||||||10.00"}));
        ui::DialogScript script;
        script.answerConfirm(true);
        // After the upload only kB's 30 is new in the payment table. kA's row of 50 is the payment
        // added above, so the negative figure was not booked.
        upload(d.get(), 0);
        QCOMPARE(script.lastMessage(), QStringLiteral("上传成功！"));
        QCOMPARE(rows(QStringLiteral("select hyh, jfje from zvk_hyjfmx order by id")),
                 QStringList({kA + "|50.00", kB + "|30.00"}));
        // An empty text from accountMismatches is taken throughout as every account agreeing with
        // its payments.
        QCOMPARE(accountMismatches(), QString());
    }

    void categoryWithoutFeesListsNobody()
    {
        // No fee is set for C1, so nobody is charged: the grid keeps only its header row and the
        // label stays empty.
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        auto d = open(2);
        QCOMPARE(grid(d.get())->gridRows(), 1);
        QCOMPARE(child<QLabel>(d.get(), "标签2")->text(), QString());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), 1);  // enrolled all the same
    }

    void lowestStandardWhenSeveralListTheAge()
    {
        // Age 10 is now listed by three standards: 100.00, 60.50 and 200. kA gets 60.50, and kC,
        // listed only by the 100.00 one, keeps 100.00.
        addStandard(QStringLiteral("个人会员"), QStringLiteral("成人会员"), QStringLiteral("60.50"),
                    QStringLiteral("/10/"));
        addStandard(QStringLiteral("单位会员"), QString(), QStringLiteral("200"), QStringLiteral("/10/"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        entrant(QStringLiteral("002"), kC, QStringLiteral("丙"), {"A01"}, 2);
        // Enrolment is called directly here, so the standard stored in the account table is read
        // without opening the dialog.
        enrolEntrantsAsMembers(conn(), kU1, kCat);
        QCOMPARE(rows(QStringLiteral("select hyh, jfnd, jfbz from zvk_hyjf order by hyh")),
                 QStringList({kC + "|2026|100.00", kA + "|2026|60.50"}));
    }

    // ------------------------------------------------------------ booking

    void bookingTwoMembers()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        addStandard(QStringLiteral("个人会员"), QStringLiteral("成人会员"), QStringLiteral("30"), QStringLiteral("/11/"));
        // Removes init's 100 standard before adding a 100 for age 10 alone, so kC (11) is only
        // under the 30 standard. kA's D is min(50, 100) = 50 and kC's is min(50, 30) = 30, a total
        // of 80.
        exec(QStringLiteral("delete from zvk_hysfbz where hfbz=100"));
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100"), QStringLiteral("/10/"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01", "B02"}, 1);
        entrant(QStringLiteral("003"), kC, QStringLiteral("丙"), {"A01"}, 2);
        auto d = open(2);
        QCOMPARE(child<QLabel>(d.get(), "标签2")->text(), QStringLiteral("合计：80.00"));
        ui::DialogScript script;
        script.answerConfirm(true);
        // Card with a 16-digit number: the booked rows keep only its last four digits, 1234, in
        // user1.
        upload(d.get(), 1, QStringLiteral("6222020200001234"));
        // Exactly one confirmation is asked and one result message shown for the whole upload, not
        // one per member.
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否上传本次收费信息！")});
        QCOMPARE(script.messages(), QStringList{QStringLiteral("上传成功！")});
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(rows(QStringLiteral("select hyh, jfnd, jfje, jfyhm, jflb, jfxm, jfbz, user1 from zvk_hyjfmx order by id")),
                 QStringList({kA + "|2026|50.00|u1|C1|A01,B02|刷卡|1234", kC + "|2026|30.00|u1|C1|A01|刷卡|1234"}));
        // Both payments carry the same booking time.
        QCOMPARE(intOf(QStringLiteral("select count(distinct jfrq) from zvk_hyjfmx")), 1);
        // Each account row counts one payment and sums the amount just booked.
        QCOMPARE(rows(QStringLiteral("select hyh, jfcs, jfje from zvk_hyjf order by hyh")),
                 QStringList({kC + "|1|30.00", kA + "|1|50.00"}));
        QCOMPARE(accountMismatches(), QString());

        // Opened again, nothing is left to pay and nothing more is booked.
        auto again = open(2);
        // With both T at 0 the total is 0.00. The upload then shows no message, leaves the dialog
        // rejected and adds no rows.
        QCOMPARE(child<QLabel>(again.get(), "标签2")->text(), QStringLiteral("合计：0.00"));
        script.clear();
        script.answerConfirm(true);
        upload(again.get(), 0);
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(again->result(), int(QDialog::Rejected));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 2);
    }

    void callerAndRole_data()
    {
        // caller is the opening page and role the login role. controls says whether the upload
        // widgets are visible, and books whether an upload stores a payment.
        QTest::addColumn<int>("caller");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("books");
        QTest::newRow("registration, unit") << 1 << db::UserRole::Unit << false << false;
        QTest::newRow("registration, super") << 1 << db::UserRole::Super << false << false;
        QTest::newRow("check-in, unit") << 2 << db::UserRole::Unit << false << false;
        QTest::newRow("check-in, judge") << 2 << db::UserRole::Judge << true << false;
        // Only a super user at check-in books; a judge at check-in sees the controls but is
        // refused on upload.
        QTest::newRow("check-in, super") << 2 << db::UserRole::Super << true << true;
    }
    void callerAndRole()
    {
        QFETCH(int, caller);
        QFETCH(QString, role);
        QFETCH(bool, controls);
        QFETCH(bool, books);
        testdb::setLoggedIn(QStringLiteral("someone"), role);
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        auto d = open(caller);
        // Shown so that isVisible reflects the layout; while the dialog itself is hidden, every
        // child reads as invisible.
        d->show();
        for (const char* name : {"标签1", "组合框1", "编辑框1", "按钮1", "按钮2"})
            QCOMPARE(child<QWidget>(d.get(), name)->isVisible(), controls);
        // With the controls hidden, the print button and the total label move right, to x 500 and
        // 600 instead of 408 and 472.
        QCOMPARE(child<QPushButton>(d.get(), "按钮3")->x(), controls ? 408 : 500);
        QCOMPARE(child<QLabel>(d.get(), "标签2")->x(), controls ? 472 : 600);
        // The handler checks for itself, whatever the dialog shows.
        ui::DialogScript script;
        script.answerConfirm(true);
        // click() does not need the button to be visible, so the upload handler is reached in
        // every row.
        upload(d.get(), 0);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), books ? 1 : 0);
        // A refused upload must still tell the user something.
        if (!books)
            QVERIFY(!script.messages().isEmpty());
        QCOMPARE(accountMismatches(), QString());
    }

    void methodChecks_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("message");
        // Index −1 means no method is chosen. Card, transfer and alipay each need an account, and
        // the empty edit brings up their message before any confirmation is asked.
        QTest::newRow("none") << -1 << "请选择缴费方式！";
        QTest::newRow("card") << 1 << "请输入刷卡卡号！";
        QTest::newRow("transfer") << 2 << "请输入汇款银行帐号！";
        QTest::newRow("alipay") << 3 << "请输入支付宝帐号！";
    }
    void methodChecks()
    {
        QFETCH(int, method);
        QFETCH(QString, message);
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        auto d = open(2);
        ui::DialogScript script;
        // The combo is set without filling the edit, unlike upload(), so each method meets an
        // empty account.
        child<QComboBox>(d.get(), "组合框1")->setCurrentIndex(method);
        child<QPushButton>(d.get(), "按钮1")->click();
        QCOMPARE(script.messages(), QStringList{message});
        QCOMPARE(script.questions(), QStringList());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 0);
    }

    void accountBoxFollowsTheMethod()
    {
        auto d = open(2);
        auto* box = child<QComboBox>(d.get(), "组合框1");
        auto* edit = child<QLineEdit>(d.get(), "编辑框1");
        QCOMPARE(box->currentIndex(), -1);
        QVERIFY(!edit->isEnabled());
        // The edit's base colour follows its state: grey 200,200,200 while locked and white while
        // open.
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(200, 200, 200));
        box->setCurrentIndex(1);
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::white));
        edit->setText(QStringLiteral("123456"));
        box->setCurrentIndex(0);
        QVERIFY(!edit->isEnabled());
        // Locking the edit on cash keeps its text, which is why storedAccount has a case for cash
        // with text left in.
        QCOMPARE(edit->text(), QStringLiteral("123456"));
    }

    void storedAccount_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A card number is stored as its last four digits, e.g. 6222020200009876 as 9876; one
        // shorter than four is kept whole.
        QTest::newRow("card") << 1 << "6222020200009876" << "9876";
        QTest::newRow("card, short") << 1 << "12" << "12";
        // Cash still stores the last four digits of text left in the locked box, and an empty text
        // as empty.
        QTest::newRow("cash, text left in the box") << 0 << "6222020200005555" << "5555";
        QTest::newRow("cash, empty box") << 0 << "" << "";
        // Transfer and alipay accounts are stored as typed, without cutting.
        QTest::newRow("transfer") << 2 << "95588-0001" << "95588-0001";
        QTest::newRow("alipay") << 3 << "a@b.cn" << "a@b.cn";
    }
    void storedAccount()
    {
        QFETCH(int, method);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        auto d = open(2);
        ui::DialogScript script;
        script.answerConfirm(true);
        upload(d.get(), method, typed);
        QCOMPARE(script.lastMessage(), QStringLiteral("上传成功！"));
        // Only one entrant is charged, so the payment table holds one row and the value read is
        // this upload's.
        QCOMPARE(scalar(QStringLiteral("select user1 from zvk_hyjfmx")), stored);
    }

    void cancelledConfirmationBooksNothing()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        auto d = open(2);
        ui::DialogScript script;
        // Answering no to the confirmation ends the upload with no further message and no row.
        script.answerConfirm(false);
        upload(d.get(), 0);
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 0);
    }

    void changedFigureIsNotBooked()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        entrant(QStringLiteral("002"), kB, QStringLiteral("乙"), {"A01"}, 2);
        // The dialog reads its figures at opening. The payment below changes kB's figures after
        // that read, so the dialog's T of 50 for kB no longer fits the tables.
        auto d = open(2);
        // Meanwhile another client books 20 for the second member.
        addPayment(kB, 2026, kCat, QStringLiteral("20"));
        ui::DialogScript script;
        script.answerConfirm(true);
        upload(d.get(), 0);
        // kA is booked and kB is refused because its figures changed. The message counts 1 booked
        // and 1 not, and the dialog ends rejected.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("上传未全部完成：已上传1人，未上传1人！")});
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // Ordered by id, kB's 20 comes first because the other client wrote it before the upload.
        QCOMPARE(rows(QStringLiteral("select hyh, jfje from zvk_hyjfmx order by id")),
                 QStringList({kB + "|20.00", kA + "|50.00"}));
        // Refilled with what the tables hold now.
        QCOMPARE(shownRows(d.get()).at(1), kB + "|A01|100.00|20.00|50.00|20.00|30.00");
        QCOMPARE(accountMismatches(), QString());
    }

    // The connection is lost after a member's COMMIT reached the server and
    // before its reply: the counts say why, that member's booking may have
    // been stored and is not booked again, and the next action in the dialog
    // shows the figures as stored.
    void bookingWhoseCommitReplyIsLost()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        // Routes the login connection through a StatementBreakingProxy. Its cutNext breaks a
        // chosen statement, timesRun counts how often a statement text ran, and hasCut reports
        // whether a cut happened.
        testdb::LoginThroughProxy login(config_);
        auto d = open(2);
        QVERIFY(shownRows(d.get()).at(0).endsWith(QStringLiteral("|50.00")));  // T
        ui::DialogScript script;
        script.answerConfirm(true);
        // Counted first because opening the dialog already commits the enrolment. The check below
        // then expects exactly one more COMMIT, for kA's booking, with no retry.
        const int commitsBefore = login.proxy().timesRun(QStringLiteral("COMMIT"));  // of the enrolment
        // The cut falls after the server answered, so the commit is stored though the client never
        // hears back. The message therefore reports 0 booked and says the data may have been
        // saved.
        login.proxy().cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
        upload(d.get(), 0);
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(script.messages(),
                 QStringList{QStringLiteral("上传未全部完成：已上传0人，未上传1人！\n与数据库服务器的连接在服务器保存数据时"
                                            "断开，数据可能已经保存，请在服务器恢复应答后重新查看。")});
        // The payment is in the table once: the insert ran once and was not sent again after the
        // lost reply.
        QCOMPARE(rows(QStringLiteral("select hyh, jfje from zvk_hyjfmx")), QStringList{kA + "|50.00"});
        QCOMPARE(accountMismatches(), QString());
        QCOMPARE(login.proxy().timesRun(QStringLiteral("insert into zvk_hyjfmx")), 1);
        QCOMPARE(login.proxy().timesRun(QStringLiteral("COMMIT")), commitsBefore + 1);

        // Until the next action the dialog shows the figures as it read them.
        QVERIFY(shownRows(d.get()).at(0).endsWith(QStringLiteral("|50.00")));
        // The failure marks the dialog to read its figures again at the next user action, not at
        // once, so the old figures stay on view until then.
        QVERIFY(ui::waitsForReread(d.get()));
        // A click in the grid counts as that action. Afterwards kA's T reads 0.00, with the stored
        // payment now counted, and no new message was added.
        QTest::mouseClick(grid(d.get())->viewport(), Qt::LeftButton);
        QVERIFY(!ui::waitsForReread(d.get()));
        QVERIFY2(shownRows(d.get()).at(0).endsWith(QStringLiteral("|0.00")), qPrintable(shownRows(d.get()).at(0)));
        QCOMPARE(script.messages().size(), 1);
    }

    // The connection is lost while a member is booked: the upload ends
    // there, without trying the members after it (each would wait through
    // the reconnect timeouts), and says how many were booked and why the
    // rest were not.
    void bookingCutOffEndsTheUpload()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        entrant(QStringLiteral("002"), kB, QStringLiteral("乙"), {"A01"}, 2);
        entrant(QStringLiteral("003"), kC, QStringLiteral("丙"), {"A01"}, 3);
        // Three entrants each owe 50; the cut drops the first insert before the server gets it.
        testdb::LoginThroughProxy login(config_);
        auto d = open(2);
        ui::DialogScript script;
        script.answerConfirm(true);
        // The first member's payment is cut off on its way to the server.
        login.proxy().cutNext(QStringLiteral("insert into zvk_hyjfmx"),
                              testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
        upload(d.get(), 0);
        QVERIFY(login.proxy().hasCut());
        // All three are reported not booked: the first failed, and the other two were not tried.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("上传未全部完成：已上传0人，未上传3人！\n"
                                                               "与数据库服务器的连接已断开，请稍后再试。")});
        // One read of the account amount shows the upload stopped after the first member.
        QCOMPARE(login.proxy().timesRun(QStringLiteral("select jfje from zvk_hyjf")), 1);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 0);
        QCOMPARE(accountMismatches(), QString());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // The figures are read again at the next action in the dialog.
        QVERIFY(ui::waitsForReread(d.get()));
        QTest::mouseClick(grid(d.get())->viewport(), Qt::LeftButton);
        QVERIFY(!ui::waitsForReread(d.get()));
        // After the reread, three rows plus the total row are back, the total being 3 × 50 = 150,
        // since nothing was booked.
        QCOMPARE(shownRows(d.get()).size(), 4);
        QCOMPARE(shownRows(d.get()).last(), QStringLiteral("||||||150.00"));
        // A second upload, the server answering, books all three.
        script.clear();
        script.answerConfirm(true);
        // cutNext was set for one statement only, so this second upload reaches the server and
        // books all three.
        upload(d.get(), 0);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("上传成功！")});
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 3);
        QCOMPARE(accountMismatches(), QString());
    }

    // A payment booked for the category in an earlier fee year counts in
    // that year only: after the association sets the category up again for
    // a new season (its payments kept), or moves its end date into the next
    // year, the dialog shows what the fee query shows and books the new
    // year's fee.
    void paymentOfAnotherFeeYear_data()
    {
        QTest::addColumn<bool>("setUpAgain");
        QTest::newRow("category set up again for a new season") << true;
        QTest::newRow("end date moved into the next year") << false;
    }
    void paymentOfAnotherFeeYear()
    {
        QFETCH(bool, setUpAgain);
        // Moving C1's season into 2025 makes the first booking land in fee year 2025.
        exec(QStringLiteral("update zvk_mxlb set qsrq='2025-01-01 00:00:00', jsrq='2025-06-30 00:00:00' where lbdm=?"),
             {kCat});
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        const QStringList owing = {kA + "|A01|100.00|0.00|50.00|0.00|50.00", "||||||50.00"};
        {
            auto d = open(2);
            QCOMPARE(shownRows(d.get()), owing);
            ui::DialogScript script;
            script.answerConfirm(true);
            upload(d.get(), 0);
            QCOMPARE(script.messages(), QStringList{QStringLiteral("上传成功！")});
        }
        QCOMPARE(rows(QStringLiteral("select hyh, jfnd, jflb, jfje from zvk_hyjfmx")), QStringList{kA + "|2025|C1|50.00"});

        // Either the category is deleted and set up again for 2026 under the same code, or only
        // its end date moves to 2026-06-30 with the start left in 2025. In both cases the 2025
        // payment must not lower the new figures.
        if (setUpAgain) {
            // The season's set-up is cleared and made anew with the same
            // codes; members, accounts and payments stay.
            for (const char* table : {"zvk_xsbm where lbdm=?", "zvk_bmxxb where mxlb=?", "zvk_hyxmsf where sflb=?",
                                      "zvk_mxxm where lbdm=?", "zvk_mxlb where lbdm=?"})
                exec(QStringLiteral("delete from ") + QString::fromUtf8(table), {kCat});
            // Only A01 is added back, the one item kA is entered for.
            addCategory(kCat, QStringLiteral("航空模型"), QStringLiteral("Y"), 3, QStringLiteral("2026-01-01 00:00:00"),
                        QStringLiteral("2026-06-30 00:00:00"));
            addItem(kCat, Item{QStringLiteral("A01"), QStringLiteral("项目A01")});
            addForm(kU1, kCat, 1, QStringLiteral("第一中学"));
            addCategoryFee(kCat, QStringLiteral("50"));
            entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        } else {
            exec(QStringLiteral("update zvk_mxlb set jsrq='2026-06-30 00:00:00' where lbdm=?"), {kCat});
        }

        auto d = open(2);
        // The figures match those owed before the 2025 payment: P, Y and T leave out that payment
        // because it belongs to another fee year.
        QCOMPARE(shownRows(d.get()), owing);
        // The fee query page is loaded and C1 selected in its category list, so its grid can be
        // compared with the dialog's row.
        FeeQueryPage query;
        query.load();
        auto* categories = child<ui::ReportList>(&query, "模型类别_超级列表框7");
        for (int r = 0; r < categories->rowCount(); ++r)
            if (categories->text(r, 0) == kCat)
                categories->selectRow(r);
        auto* queried = child<ui::CellGrid>(&query, "高级表格9");
        // The query grid holds a header row, kA's row and a total row.
        QCOMPARE(queried->gridRows(), 3);
        QStringList cells;
        // The query grid keeps the member number in column 1 and the items and figures in 8 to 13,
        // so the joined cells read like a row of shownRows.
        for (int c : {1, 8, 9, 10, 11, 12, 13})
            cells << queried->cellText(1, c);
        QCOMPARE(cells.join(QLatin1Char('|')), owing.first());

        ui::DialogScript script;
        script.answerConfirm(true);
        upload(d.get(), 0);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("上传成功！")});
        // The second payment for C1 lands in 2026 beside the 2025 one, and each fee year's account
        // counts one payment of 50.
        QCOMPARE(rows(QStringLiteral("select hyh, jfnd, jflb, jfje from zvk_hyjfmx order by jfnd")),
                 QStringList({kA + "|2025|C1|50.00", kA + "|2026|C1|50.00"}));
        QCOMPARE(rows(QStringLiteral("select jfnd, jfcs, jfje from zvk_hyjf where hyh=? order by jfnd"), {kA}),
                 QStringList({"2025|1|50.00", "2026|1|50.00"}));
        QCOMPARE(accountMismatches(), QString());
    }

    // The dialog's figures are read again and that read fails for want of
    // the server (the read and its retry cut off): the grid no longer shows
    // the figures read before, and once the server answers an upload books
    // nothing it did not read.
    void uploadAfterAFailedReadBooksNothing()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        testdb::LoginThroughProxy login(config_);
        auto d = open(2);
        QCOMPARE(shownRows(d.get()).size(), 2);
        // Marks the dialog to read again at the next action, as a failed booking does.
        ui::rereadOnNextAction(d.get());
        // Two cuts, because the read is retried once; both must fail for the read to fail.
        for (int i = 0; i < 2; ++i)
            login.proxy().cutNext(QStringLiteral("select e.yhm"), testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
        ui::DialogScript script;
        QTest::mouseClick(grid(d.get())->viewport(), Qt::LeftButton);
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("与数据库服务器的连接已断开，请稍后再试。")});
        // The failed read empties both the grid and the dialog's entrants instead of leaving the
        // earlier figures on view.
        QCOMPARE(shownRows(d.get()), QStringList());
        QVERIFY(d->entrants().empty());
        QTest::qWait(20);  // a new user action
        script.clear();
        script.answerConfirm(true);
        // With no entrants read, the upload sends no insert at all to the proxy.
        upload(d.get(), 0);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 0);
        QCOMPARE(login.proxy().timesRun(QStringLiteral("insert into zvk_hyjfmx")), 0);
    }

    void failedClockReadBooksNothing()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        auto d = open(2);
        // Dropping the login connection makes the upload fail before any payment, and the user
        // sees only the general failure message.
        app::loginState().dbConnection.reset();
        ui::DialogScript script;
        script.answerConfirm(true);
        upload(d.get(), 0);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("操作失败！")});
        // The login connection is opened again before the database is queried.
        testdb::openLoginConnection(config_);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 0);
    }

    // The server clock cannot be read for want of the server (the read and
    // its retry on a new connection both cut off): the failure says why, and
    // nothing is booked.
    void clockReadWithoutTheServerSaysWhy()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("甲"), {"A01"}, 1);
        testdb::LoginThroughProxy login(config_);
        auto d = open(2);
        ui::DialogScript script;
        script.answerConfirm(true);
        for (int i = 0; i < 2; ++i)
            login.proxy().cutNext(QStringLiteral("select now()"), testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
        upload(d.get(), 0);
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("操作失败！\n与数据库服务器的连接已断开，请稍后再试。")});
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(login.proxy().timesRun(QStringLiteral("insert into zvk_hyjfmx")), 0);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 0);
    }

    // Two clients upload the same dialog at the same moment: each member is
    // booked once.
    void twoClientsBookOnce()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        // Ten entrants with numbers 000 to 009 and ten distinct members, each owing 50.
        for (int i = 0; i < 10; ++i)
            entrant(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), memberBorn(2016, 10 + i),
                    QStringLiteral("生%1").arg(i), {"A01"}, i + 1);
        auto d = open(2);
        // The request is built from the dialog's entrants but booked directly through
        // bookPayments, so two clients can run it at the same moment.
        BookingRequest request;
        request.category = kCat;
        request.unitAccount = kU1;
        request.mode = FeeMode::PerCategory;
        request.method = payment_method::Cash;
        request.bookedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        for (const FeeEntrant& e : d->entrants())
            request.rows.push_back({e.memberNumber, e.feeYear, e.items, e.figures.toPay()});
        QCOMPARE(request.rows.size(), size_t(10));
        // Each thread opens its own connection and books the same ten rows. Each thread writes its
        // outcome to its own index.
        BookingOutcome outcomes[2];
        std::thread clients[2];
        for (int k = 0; k < 2; ++k)
            clients[k] = std::thread([&, k] {
                db::ConnectionPtr c = db::Connection::open(config_.connectionParams());
                outcomes[k] = bookPayments(c.get(), request);
            });
        for (auto& t : clients)
            t.join();
        // Between them the clients book 10 and refuse 10, so each member is booked by one client
        // only.
        QCOMPARE(outcomes[0].booked + outcomes[1].booked, 10);
        QCOMPARE(outcomes[0].notBooked + outcomes[1].notBooked, 10);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), 10);
        QCOMPARE(intOf(QStringLiteral("select count(distinct hyh) from zvk_hyjfmx")), 10);
        QCOMPARE(accountMismatches(), QString());
    }

    // The booking connection is killed while it waits for a member's lock:
    // that member is left as it was, and no account disagrees with its payments.
    void killedConnectionMidUpload()
    {
        addCategoryFee(kCat, QStringLiteral("50"));
        // Three entrants; the second, memberBorn(2016, 21), is the one whose account row gets
        // locked.
        for (int i = 0; i < 3; ++i)
            entrant(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), memberBorn(2016, 20 + i),
                    QStringLiteral("生%1").arg(i), {"A01"}, i + 1);
        auto d = open(2);
        BookingRequest request;
        request.category = kCat;
        request.unitAccount = kU1;
        request.mode = FeeMode::PerCategory;
        request.method = payment_method::Cash;
        request.bookedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        for (const FeeEntrant& e : d->entrants())
            request.rows.push_back({e.memberNumber, e.feeYear, e.items, e.figures.toPay()});

        // A client that holds the row for as long as the test takes.
        db::ConnectionParams alive = config_.connectionParams();
        // A long idle-transaction allowance keeps the holder's open transaction from being ended
        // while it sits idle.
        alive.idleTransactionSeconds = 3600;
        db::ConnectionPtr holder = db::Connection::open(alive);
        QVERIFY(holder->beginTransaction());
        // The FOR UPDATE lock on the second member's account row makes the booking connection wait
        // when it reaches that member.
        QVERIFY(holder->query(QStringLiteral("select * from zvk_hyjf where hyh=? for update"), {memberBorn(2016, 21)})
                    .isValid());
        db::ConnectionPtr booker = db::Connection::open(config_.connectionParams());
        // The server thread id of the booking connection, needed to find it in the process list
        // and to kill it.
        const unsigned long victim = booker->threadId();
        BookingOutcome outcome;
        std::thread client([&] { outcome = bookPayments(booker.get(), request); });
        // Wait until the booking waits for the held lock, then kill it.
        db::ConnectionPtr root = testdb::rootConnection();
        bool waiting = false;
        // Polls every 20 ms for up to 500 tries, about 10 seconds, until the booker's running
        // statement contains "for update", the sign that it waits on the held lock.
        for (int i = 0; i < 500 && !waiting; ++i) {
            waiting = root->query(QStringLiteral("select count(*) from information_schema.processlist "
                                                 "where id=%1 and info like '%for update%'")
                                      .arg(victim))
                          .readText(0)
                          .toInt() > 0;
            if (!waiting)
                QThread::msleep(20);
        }
        // Killed from a separate root connection; join then waits for bookPayments to return on
        // the broken connection.
        root->exec(QStringLiteral("kill %1").arg(victim));
        client.join();
        // Released only after the client ended, so the booking could not get past the lock before
        // the kill.
        holder->rollback();
        QVERIFY(waiting);
        // Every row ends up booked or not booked. At least the locked member is not booked, and
        // the payment count equals the booked count.
        QCOMPARE(outcome.booked + outcome.notBooked, 3);
        QVERIFY(outcome.notBooked >= 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from zvk_hyjfmx where hyh=?"), {memberBorn(2016, 21)}),
                 QStringLiteral("0"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyjfmx")), outcome.booked);
        QCOMPARE(accountMismatches(), QString());
    }

    // ------------------------------------------------------------ print

    void printsTheGridWithItsTitle()
    {
        // Two entrants each owe 50, so the print should list both with a total of 100.00.
        addCategoryFee(kCat, QStringLiteral("50"));
        entrant(QStringLiteral("001"), kA, QStringLiteral("张三"), {"A01"}, 1);
        entrant(QStringLiteral("002"), kB, QStringLiteral("李四"), {"A01", "B02"}, 2);
        auto d = open(2);
        QTemporaryDir dir;
        // The print goes to PDF files in the temporary folder, and exactly one file is expected.
        ui::PrintCapture capture;
        capture.setPdfFolder(dir.path());
        child<QPushButton>(d.get(), "按钮3")->click();
        QCOMPARE(capture.pdfFiles().size(), 1);
        // foldedLines reads the PDF back as text lines. The first line carries the title, with the
        // category code and name and the unit name.
        const QStringList lines = testpdf::foldedLines(capture.pdfFiles().first());
        QVERIFY2(lines.value(0).contains(QStringLiteral("C1.航空模型（第一中学——会员信息）")), qPrintable(lines.join('\n')));
        const QString text = lines.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("序号 年度 参赛编号 会员号 姓名 性别 参赛项目 年度标准 已缴会费 本期应缴 本期已缴 本期需缴")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1 2026 001 ") + kA + QStringLiteral(" 张三 男 A01 100.00 0.00 50.00 0.00 50.00")));
        QVERIFY(text.contains(QStringLiteral("2 2026 002 ") + kB + QStringLiteral(" 李四 男 A01,B02 100.00 0.00 50.00 0.00 50.00")));
        QVERIFY(text.contains(QStringLiteral("合计 100.00")));
        // No category column heading appears in the print.
        QVERIFY(!text.contains(QStringLiteral("参赛类别")));
    }
};

// QTEST_MAIN supplies the test's main function. The included moc file is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(FeeDialogTest)
#include "fee_dialog_test.moc"
