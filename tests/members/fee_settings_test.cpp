// Fee standards and competition fees on the fee settings page, and the fee
// query page with its unit fee export.
#include "exchange/ExternalDb.h"
#include "exchange/IndependentReader.h"
#include "members/CompetitionFeeDialog.h"
#include "members/FeeQueryPage.h"
#include "members/FeeSettingsPage.h"
#include "members/FeeSettingsStore.h"
#include "members/FeeStandardDialog.h"
#include "members/MemberEnrolment.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include "MembersTestSupport.h"

#include <QComboBox>
#include <QRadioButton>

#include <thread>

using namespace members;
using namespace memtest;

namespace {
const QString kCat = QStringLiteral("C1");
const QString kCat2 = QStringLiteral("C2");
}  // namespace

// Each test starts from tables reset by init, holding two categories with three items each and a
// super user logged in. The tests drive the pages and dialogs by finding child widgets by object
// name. Message boxes, questions and save-file prompts go through ui::DialogScript, so each test
// can check exactly which messages appeared.
class FeeSettingsTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;

    // Looks up a widget below root by its object name through testui::findNamed, converting the
    // UTF-8 literal to a QString first.
    template <typename T>
    static T* child(QWidget* root, const char* name)
    {
        return testui::findNamed<T>(root, QString::fromUtf8(name));
    }
    // Joins the first columns cells of each row with '|', giving one string per row. A whole list
    // can then be checked in one QCOMPARE; for example, a standard row becomes
    // "1|个人会员|学生会员|120.50|/7/8/".
    static QStringList listRows(ui::ReportList* l, int columns)
    {
        QStringList out;
        for (int r = 0; r < l->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << l->text(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Starts at grid row 1 because tick maps grid row r to item row r - 1, so row 0 holds no item.
    // Only the listed columns are joined, in the order given.
    static QStringList gridRows(ui::CellGrid* g, const QList<int>& columns)
    {
        QStringList out;
        for (int r = 1; r < g->gridRows(); ++r) {
            QStringList cells;
            for (int c : columns)
                cells << g->cellText(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Runs body on the next modal dialog of type T.
    template <typename T>
    static void onNextDialog(std::function<void(T*)> body)
    {
        // The zero-delay timer runs body on the next pass of the event loop, which is the modal
        // loop of the dialog the following click opens. So onNextDialog must be called before that
        // click. A dialog still visible after body is rejected so the click returns; otherwise the
        // test would wait forever.
        QTimer::singleShot(0, [body] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            QVERIFY(d);
            body(d);
            if (d->isVisible())
                d->reject();
        });
    }
    // Reads the competition fee rows as "category|mode|item|amount", ordered by category and item
    // so that expected lists do not depend on insertion order. Mode 1 is per category, with an
    // empty item; mode 2 is per item.
    static QStringList storedFees()
    {
        return rows(QStringLiteral("select sflb, sffs, sfxm, sfje from zvk_hyxmsf order by sflb, sfxm"));
    }
    // Units u1, u2, ... with a form of C1 at the given host units and one
    // member entrant each, under a fee of 50 and a standard of 100.
    static void addMemberEntrantsAt(const QStringList& hosts)
    {
        // For hosts {"一中", "二中", "一中"} this makes u1 and u3 hosted at 一中 and u2 at 二中. Each unit's
        // single entrant gets its own member number through memberBorn(2016, u) before enrolment.
        addCategoryFee(kCat, QStringLiteral("50"));
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100"), QStringLiteral("/10/"));
        for (int u = 1; u <= hosts.size(); ++u) {
            const QString account = QStringLiteral("u%1").arg(u);
            addUnit(account, QStringLiteral("学校%1").arg(u));
            addForm(account, kCat, 1, QStringLiteral("学校%1").arg(u), hosts.at(u - 1));
            addEntry(account, kCat, QStringLiteral("001"), QStringLiteral("生"), QStringLiteral("A01"), 1, 1,
                     memberBorn(2016, u));
            enrolEntrantsAsMembers(conn(), account, kCat);
        }
    }
    // As a user ticks a box in the item grid.
    static void tick(ui::CellGrid* g, int row, bool on)
    {
        // Grid row r is item row r - 1, and column 2 holds the tick box; setting the check state
        // stands in for the user's click.
        g->item(row - 1, 2)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

private slots:
    // The database is created once per run; init clears its tables before every test.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        testdb::resetTables(config_);
        // kCat is created with one category name and kCat2 with another; both get the same items
        // and dates.
        for (const QString& c : {kCat, kCat2}) {
            addCategory(c, c == kCat ? QStringLiteral("航空模型") : QStringLiteral("车辆模型"), QStringLiteral("Y"), 3,
                        QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-06-30 00:00:00"));
            // Items are inserted as B02, A01, C03. The A01, B02, C03 order the tests expect
            // therefore comes from the code under test, not from insertion order.
            for (const char* item : {"B02", "A01", "C03"})
                addItem(c, Item{QString::fromLatin1(item), QStringLiteral("项目") + QString::fromLatin1(item)});
        }
        // The super role is needed by the add, modify and delete buttons; standardsNeedASuperUser
        // switches it after the page is built.
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    // ------------------------------------------------------------ standards

    void standardAmounts_data()
    {
        // Each row pairs a typed amount with the single message expected. Only "good" passes, and
        // it is the only case where a row is stored.
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc" << "金额输入有误！";
        QTest::newRow("negative") << "-1" << "金额输入有误！";
        QTest::newRow("three decimals") << "1.234" << "金额输入有误！";
        QTest::newRow("exponent") << "1e3" << "金额输入有误！";
        // Nine digits before the point are refused, as are signs, exponents and more than two
        // decimals.
        QTest::newRow("too large") << "100000000" << "金额输入有误！";
        QTest::newRow("good") << "120.5" << "添加成功！";
    }
    void standardAmounts()
    {
        QFETCH(QString, fee);
        QFETCH(QString, message);
        FeeSettingsPage page;
        page.load();
        // Queued before the add click. The dialog must open in add mode, its button reading 增加,
        // and both combos take their first entry.
        onNextDialog<FeeStandardDialog>([&](FeeStandardDialog* d) {
            QCOMPARE(child<QPushButton>(d, "按钮1")->text(), QStringLiteral("增加"));
            child<QComboBox>(d, "组合框1")->setCurrentIndex(0);
            child<QComboBox>(d, "组合框2")->setCurrentIndex(0);
            child<QLineEdit>(d, "编辑框1")->setText(fee);
            child<QLineEdit>(d, "编辑框2")->setText(QStringLiteral("/7/8/"));
            child<QPushButton>(d, "按钮1")->click();
        });
        ui::DialogScript script;
        child<QPushButton>(&page, "会员收费增加_按钮40")->click();
        QCOMPARE(script.messages(), QStringList{message});
        // Only the success message means a row was written. The amount comes back with two
        // decimals: 120.5 is stored and shown as 120.50.
        const bool stored = message == QStringLiteral("添加成功！");
        QCOMPARE(rows(QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz")),
                 stored ? QStringList{"个人会员|学生会员|120.50|/7/8/"} : QStringList());
        // The page's list shows "1" in its first column for the single row, ahead of the four
        // stored fields.
        QCOMPARE(listRows(child<ui::ReportList>(&page, "超级列表框1"), 5),
                 stored ? QStringList{"1|个人会员|学生会员|120.50|/7/8/"} : QStringList());
    }

    void standardEmptyFeeDoesNothing()
    {
        // Built directly with 1 and empty keys. Choosing the second entry of the first combo
        // disables the second combo, and choosing the first entry enables it again.
        FeeStandardDialog d(1, {}, {});
        child<QComboBox>(&d, "组合框1")->setCurrentIndex(1);
        QVERIFY(!child<QComboBox>(&d, "组合框2")->isEnabled());
        child<QComboBox>(&d, "组合框1")->setCurrentIndex(0);
        QVERIFY(child<QComboBox>(&d, "组合框2")->isEnabled());
        ui::DialogScript script;
        // With no amount typed, 确定 shows no message and stores nothing.
        child<QPushButton>(&d, "按钮1")->click();
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hysfbz")), 0);
    }

    void standardModifyAndDelete()
    {
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100"), QStringLiteral("/7/"));
        addStandard(QStringLiteral("个人会员"), QStringLiteral("成人会员"), QStringLiteral("200"), QStringLiteral("/30/"));
        FeeSettingsPage page;
        page.load();
        auto* list = child<ui::ReportList>(&page, "超级列表框1");
        ui::DialogScript script;
        // With no row selected, both modify and delete return silently: no message and no
        // question.
        child<QPushButton>(&page, "会员收费标准修改_按钮41")->click();  // nothing chosen
        child<QPushButton>(&page, "会员收费删除按钮42")->click();
        QCOMPARE(script.messages() + script.questions(), QStringList());

        // The list's order is not fixed by the test, so the row holding 学生会员 is found from its
        // third column.
        const int row = list->text(0, 2) == QLatin1String("学生会员") ? 0 : 1;
        list->selectRow(row);
        // The dialog opens filled from the selected row, with the amount formatted as 100.00. It
        // then changes to the first combo's second entry, clears the second combo with index -1
        // and sets 150. The query below shows this is stored as 单位会员 with an empty hylx.
        onNextDialog<FeeStandardDialog>([](FeeStandardDialog* d) {
            QCOMPARE(child<QLineEdit>(d, "编辑框1")->text(), QStringLiteral("100.00"));
            QCOMPARE(child<QComboBox>(d, "组合框2")->currentText(), QStringLiteral("学生会员"));
            child<QComboBox>(d, "组合框1")->setCurrentIndex(1);
            child<QComboBox>(d, "组合框2")->setCurrentIndex(-1);
            child<QLineEdit>(d, "编辑框1")->setText(QStringLiteral("150"));
            child<QPushButton>(d, "按钮1")->click();
        });
        child<QPushButton>(&page, "会员收费标准修改_按钮41")->click();
        // The success message of a modify starts with a space and is compared exactly.
        QCOMPARE(script.messages(), QStringList{QStringLiteral(" 修改成功！")});
        QCOMPARE(list->text(row, 1) + list->text(row, 2) + list->text(row, 3), QStringLiteral("单位会员150.00"));
        QCOMPARE(scalar(QStringLiteral("select hfbz from zvk_hysfbz where hyxz='单位会员' and hylx=''")),
                 QStringLiteral("150.00"));

        // A modify onto a pair that exists fails visibly and stores nothing.
        onNextDialog<FeeStandardDialog>([](FeeStandardDialog* d) {
            child<QComboBox>(d, "组合框1")->setCurrentIndex(0);
            child<QComboBox>(d, "组合框2")->setCurrentIndex(1);
            child<QPushButton>(d, "按钮1")->click();
            QVERIFY(d->isVisible());
        });
        // Clearing the script before each step means each check sees only that step's messages.
        script.clear();
        child<QPushButton>(&page, "会员收费标准修改_按钮41")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("操作失败！")});

        script.clear();
        // Answers the delete confirmation with yes.
        script.answerConfirm(true);
        child<QPushButton>(&page, "会员收费删除按钮42")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("删除成功！")});
        QCOMPARE(list->rowCount(), 1);
        // After a delete, no standard row stays selected.
        QCOMPARE(page.selectedFeeStandardRow(), -1);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hysfbz")), 1);

        // A row another client deleted meanwhile: nothing is deleted, the
        // user hears that another user changed it, and the list is read again.
        list->selectRow(0);
        // The row is removed behind the page's back, after it was selected. The delete must then
        // report kChangedByAnotherUser, delete nothing and leave an empty, reread list.
        exec(QStringLiteral("delete from zvk_hysfbz"));
        script.clear();
        script.answerConfirm(true);
        child<QPushButton>(&page, "会员收费删除按钮42")->click();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(page.selectedFeeStandardRow(), -1);
    }

    void standardsNeedASuperUser()
    {
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100"), QStringLiteral("/7/"));
        FeeSettingsPage page;
        page.load();
        // The role changes after the page was loaded, so the check happens at click time. Three
        // messages come from three clicks. One of them is the competition delete, which has no row
        // chosen in its list, yet still answers the unit user.
        testdb::setLoggedIn(QStringLiteral("u1"), db::UserRole::Unit);
        child<ui::ReportList>(&page, "超级列表框1")->selectRow(0);
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>(&page, "会员收费删除按钮42")->click();
        child<QPushButton>(&page, "会员收费增加_按钮40")->click();
        child<QPushButton>(&page, "竞赛收费删除_按钮45")->click();
        QCOMPARE(script.messages().size(), 3);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hysfbz")), 1);
    }

    // The standard's read fails for want of the server (the read and its
    // retry cut off); once the server answers again, 确定 of what the user
    // then typed writes nothing over the standard.
    void standardModifyWithoutItsReadWritesNothing()
    {
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100"), QStringLiteral("/7/"));
        // The login connection runs through a proxy that can break chosen statements. The two cuts
        // take out the standard's read and its one retry before the server receives them.
        testdb::LoginThroughProxy login(config_);
        for (int i = 0; i < 2; ++i)
            login.proxy().cutNext(QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz where"),
                                  testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
        // In modify mode the dialog reads the standard while it is built. hasCut confirms the read
        // was cut; loaded() is false and the amount field stays empty.
        FeeStandardDialog d(2, QStringLiteral("个人会员"), QStringLiteral("学生会员"));
        QVERIFY(login.proxy().hasCut());
        QVERIFY(!d.loaded());
        QCOMPARE(child<QLineEdit>(&d, "编辑框1")->text(), QString());
        child<QComboBox>(&d, "组合框1")->setCurrentIndex(0);
        child<QComboBox>(&d, "组合框2")->setCurrentIndex(0);
        child<QLineEdit>(&d, "编辑框1")->setText(QStringLiteral("999"));
        ui::DialogScript script;
        // By now the server answers, so 确定 reaches the dialog's own check. It refuses with
        // kFormNotRead and leaves the stored 100.00 row as it was.
        child<QPushButton>(&d, "按钮1")->click();
        QCOMPARE(script.messages(), QStringList{ui::kFormNotRead});
        QCOMPARE(rows(QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz")),
                 QStringList{"个人会员|学生会员|100.00|/7/"});
    }

    // Another client changes or removes the standard between the page's
    // read and the save or delete: nothing is written, the user is told,
    // and the list is read again.
    void standardChangedByAnotherUser_data()
    {
        // Each row gives the page action, the statement another client runs, and the table
        // contents expected afterwards.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QStringList>("stored");
        const QStringList changed{"个人会员|学生会员|130.00|/7/8/"};
        QTest::newRow("modify, amount changed") << "modify" << "update zvk_hysfbz set hfbz=130, bztj='/7/8/'" << changed;
        // For "open", the row is deleted before the modify button is clicked, so the page finds it
        // gone before any dialog would show.
        QTest::newRow("modify, row removed before the dialog") << "open" << "delete from zvk_hysfbz" << QStringList();
        QTest::newRow("delete, amount changed") << "delete" << "update zvk_hysfbz set hfbz=130, bztj='/7/8/'" << changed;
        // Changing only the ages still counts as a change, so a delete of the read row is refused.
        QTest::newRow("delete, ages changed") << "delete" << "update zvk_hysfbz set bztj='/7/8/'"
                                              << QStringList{"个人会员|学生会员|100.00|/7/8/"};
    }
    void standardChangedByAnotherUser()
    {
        QFETCH(QString, action);
        QFETCH(QString, other);
        QFETCH(QStringList, stored);
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100"), QStringLiteral("/7/"));
        FeeSettingsPage page;
        page.load();
        auto* list = child<ui::ReportList>(&page, "超级列表框1");
        list->selectRow(0);
        // A second connection, separate from the login, makes the change as another client would.
        db::ConnectionPtr another = db::Connection::open(config_.connectionParams());
        QVERIFY(another);
        ui::DialogScript script;
        if (action == QLatin1String("modify")) {
            // For "modify", the change runs inside the dialog, after it read the row and before
            // 确定. The refused save still closes the dialog.
            onNextDialog<FeeStandardDialog>([&](FeeStandardDialog* d) {
                QVERIFY(another->exec(other).ok);
                child<QLineEdit>(d, "编辑框1")->setText(QStringLiteral("150"));
                child<QPushButton>(d, "按钮1")->click();
                QVERIFY(!d->isVisible());
            });
        } else if (action == QLatin1String("open")) {
            QVERIFY(another->exec(other).ok);
            // No dialog is to open; should one open, it is closed.
            QTimer::singleShot(0, [] {
                if (auto* d = qobject_cast<FeeStandardDialog*>(QApplication::activeModalWidget()))
                    d->reject();
            });
        } else {
            QVERIFY(another->exec(other).ok);
            script.answerConfirm(true);
        }
        // "open" and "modify" both use the modify button; only "delete" uses the delete button.
        child<QPushButton>(&page, action == QLatin1String("delete") ? "会员收费删除按钮42" : "会员收费标准修改_按钮41")
            ->click();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(rows(QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz")), stored);
        // The reread list shows each stored row prefixed by "1|". No row stays selected, which the
        // final check confirms.
        QStringList shown;
        for (const QString& row : stored)
            shown << "1|" + row;
        QCOMPARE(listRows(list, 5), shown);
        QCOMPARE(page.selectedFeeStandardRow(), -1);
    }

    // ------------------------------------------------------------ competition fees

    void listJoinsItemCodesAndTakesTheHighestFee()
    {
        // Per-item fees inserted as B02 then A01 are listed as "A01,B02". The list shows the
        // higher fee, 30.00. A per-category fee shows an empty item column.
        addItemFee(kCat, QStringLiteral("B02"), QStringLiteral("20"));
        addItemFee(kCat, QStringLiteral("A01"), QStringLiteral("30"));
        addCategoryFee(kCat2, QStringLiteral("45.5"));
        FeeSettingsPage page;
        page.load();
        QCOMPARE(listRows(child<ui::ReportList>(&page, "超级列表框2"), 5),
                 QStringList({"C1|航空模型|A01,B02|2.按项目收费|30.00", "C2|车辆模型||1.按类别收费|45.50"}));
    }

    void addPerItemWithTicksAndEnter()
    {
        addCategoryFee(kCat, QStringLiteral("99"));
        // Built with 1 and no category, with C1 already charged 99 per category. setCurrentIndex
        // alone does not emit QComboBox::activated, so the signal is emitted as a user's choice
        // would.
        CompetitionFeeDialog d(1, {});
        auto* box = child<QComboBox>(&d, "组合框1");
        box->setCurrentIndex(box->findData(kCat));
        emit box->activated(box->currentIndex());
        auto* g = child<ui::CellGrid>(&d, "高级表格1");
        QCOMPARE(gridRows(g, {0, 1, 3}), QStringList({"A01|项目A01|", "B02|项目B02|", "C03|项目C03|"}));
        // Choosing per item sets every fee cell to 0.
        child<QRadioButton>(&d, "单选框2")->click();
        QCOMPARE(gridRows(g, {3}), QStringList({"0", "0", "0"}));
        auto* itemFee = child<QLineEdit>(&d, "编辑框2");
        itemFee->setText(QStringLiteral("35"));
        // Enter in the item fee box spreads 35 over the item rows. Unticking B02 then sets its fee
        // to 0 and locks its cell.
        QTest::keyClick(itemFee, Qt::Key_Return);
        tick(g, 2, false);  // B02 off: its fee goes to 0 and locks
        QCOMPARE(gridRows(g, {3}), QStringList({"35", "0", "35"}));
        QVERIFY(g->isCellLocked(2, 3));
        // Clicking a cell of a ticked row keeps its fee.
        g->setCurrentGridCell(1, 1);
        QCOMPARE(g->cellText(1, 3), QStringLiteral("35"));
        ui::DialogScript script;
        // Saving replaces C1's per-category row with per-item rows for the ticked items only: A01
        // and C03 at 35.00, and nothing for B02.
        child<QPushButton>(&d, "按钮1")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加成功")});
        QCOMPARE(storedFees(), QStringList({"C1|2|A01|35.00", "C1|2|C03|35.00"}));
    }

    void oneBadFeeStoresNothing_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("negative") << "-1";
        QTest::newRow("three decimals") << "1.234";
        QTest::newRow("exponent") << "1e3";
        QTest::newRow("too large") << "100000000";
    }
    void oneBadFeeStoresNothing()
    {
        QFETCH(QString, fee);
        addCategoryFee(kCat, QStringLiteral("99"));
        // In mode 2, C1's stored per-category fee is loaded, then per item is chosen. Row 1 gets a
        // good 10 and row 2 the case's fee.
        CompetitionFeeDialog d(2, kCat);
        child<QRadioButton>(&d, "单选框2")->click();
        auto* g = child<ui::CellGrid>(&d, "高级表格1");
        g->setCellText(1, 3, QStringLiteral("10"));
        g->setCellText(2, 3, fee);
        ui::DialogScript script;
        child<QPushButton>(&d, "按钮1")->click();
        // One bad cell refuses the whole save, and C1 keeps its per-category 99.00. An empty cell
        // counts as a bad amount here, unlike the empty per-category fee in choiceChecks.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("金额输入有误！")});
        QCOMPARE(storedFees(), QStringList{"C1|1||99.00"});
    }

    void choiceChecks()
    {
        addItemFee(kCat, QStringLiteral("A01"), QStringLiteral("20"));
        // One script collects the messages of all three dialogs. Each scope destroys its dialog
        // before the next is built.
        ui::DialogScript script;
        {
            CompetitionFeeDialog d(1, {});
            child<QPushButton>(&d, "按钮1")->click();  // nothing chosen
        }
        {
            CompetitionFeeDialog d(2, kCat);
            // Per category with no amount typed asks for a choice rather than reporting a bad
            // amount.
            child<QRadioButton>(&d, "单选框1")->click();  // per category, empty fee
            child<QPushButton>(&d, "按钮1")->click();
        }
        {
            CompetitionFeeDialog d(2, kCat);
            auto* g = child<ui::CellGrid>(&d, "高级表格1");
            // Unticks every item row, leaving per item with nothing chosen.
            for (int r = 1; r < g->gridRows(); ++r)
                tick(g, r, false);
            child<QPushButton>(&d, "按钮1")->click();  // per item, nothing ticked
        }
        // Each of the three refusals shows 请选择 once, and the stored A01 fee is untouched.
        QCOMPARE(script.messages(), QStringList({"请选择", "请选择", "请选择"}));
        QCOMPARE(storedFees(), QStringList{"C1|2|A01|20.00"});
    }

    void modifyLoadsTheStoredFees()
    {
        addItemFee(kCat, QStringLiteral("A01"), QStringLiteral("20"));
        addItemFee(kCat, QStringLiteral("C03"), QStringLiteral("30"));
        addCategoryFee(kCat2, QStringLiteral("45"));
        CompetitionFeeDialog d(2, kCat);
        auto* g = child<ui::CellGrid>(&d, "高级表格1");
        // Loaded in modify mode, C1's stored per-item rows select the per-item button and fill the
        // item fee box with 30.00.
        QVERIFY(child<QRadioButton>(&d, "单选框2")->isChecked());
        QCOMPARE(child<QLineEdit>(&d, "编辑框2")->text(), QStringLiteral("30.00"));
        // B02 has no stored fee, so its row shows 0, is unticked, and has a locked fee cell greyed
        // to RGB 220, 220, 220.
        QCOMPARE(gridRows(g, {0, 3}), QStringList({"A01|20.00", "B02|0", "C03|30.00"}));
        QVERIFY(g->isChecked(1, 2));
        QVERIFY(!g->isChecked(2, 2));
        QVERIFY(g->isCellLocked(2, 3));
        QCOMPARE(g->cellBackground(2, 3), QColor(220, 220, 220));

        auto* box = child<QComboBox>(&d, "组合框1");
        // Switching to C2 loads its per-category 45.00 and locks the tick column of the first item
        // row.
        box->setCurrentIndex(box->findData(kCat2));
        emit box->activated(box->currentIndex());
        QVERIFY(child<QRadioButton>(&d, "单选框1")->isChecked());
        QCOMPARE(child<QLineEdit>(&d, "编辑框1")->text(), QStringLiteral("45.00"));
        QVERIFY(g->isCellLocked(1, 2));
        child<QLineEdit>(&d, "编辑框1")->setText(QStringLiteral("50"));
        ui::DialogScript script;
        // Saving in modify mode reports the same message as an add. C2's per-category fee becomes
        // 50.00, and C1's rows stay.
        child<QPushButton>(&d, "按钮1")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加成功")});
        QCOMPARE(storedFees(), QStringList({"C1|2|A01|20.00", "C1|2|C03|30.00", "C2|1||50.00"}));
    }

    void pageDeleteRemovesTheCategorysFees()
    {
        addItemFee(kCat, QStringLiteral("A01"), QStringLiteral("20"));
        addCategoryFee(kCat2, QStringLiteral("45"));
        FeeSettingsPage page;
        page.load();
        auto* list = child<ui::ReportList>(&page, "超级列表框2");
        list->selectRow(0);
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>(&page, "竞赛收费删除_按钮45")->click();
        // The delete asks exactly this question before removing the category's fees.
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否删除当刚模型类别？")});
        // Every fee row of C1 is gone, one list row stays, and the chosen category is cleared.
        QCOMPARE(storedFees(), QStringList{"C2|1||45.00"});
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(page.selectedFeeCategoryCode(), QString());
    }

    // In modify mode the stored fees of a newly chosen category cannot be
    // read (the read and its retry cut off): the choice and the fee of the
    // category shown before stay on the screen, and once the server answers
    // again 确定 writes nothing for the new category.
    void competitionFeeModifyWithoutItsReadWritesNothing()
    {
        addCategoryFee(kCat, QStringLiteral("45"));
        addItemFee(kCat2, QStringLiteral("A01"), QStringLiteral("20"));
        testdb::LoginThroughProxy login(config_);
        // C1's fees load normally before any cut. The cuts only hit "select sffs" statements
        // issued after this point.
        CompetitionFeeDialog d(2, kCat);
        QVERIFY(child<QRadioButton>(&d, "单选框1")->isChecked());
        ui::DialogScript script;
        for (int i = 0; i < 2; ++i)
            login.proxy().cutNext(QStringLiteral("select sffs"), testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
        auto* box = child<QComboBox>(&d, "组合框1");
        box->setCurrentIndex(box->findData(kCat2));
        // The first try and the retry of C2's read are both cut, so the connection-lost message
        // appears once.
        emit box->activated(box->currentIndex());
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("与数据库服务器的连接已断开，请稍后再试。")});
        // The pause separates the following click from the failed action, so it counts as a new
        // user action.
        QTest::qWait(20);  // a new user action
        script.clear();
        // 确定 is refused with kFormNotRead, and neither category's fees change.
        child<QPushButton>(&d, "按钮1")->click();
        QCOMPARE(script.messages(), QStringList{ui::kFormNotRead});
        QCOMPARE(storedFees(), QStringList({"C1|1||45.00", "C2|2|A01|20.00"}));
        // Chosen again, the category's fees are read and may be saved.
        emit box->activated(box->currentIndex());
        QVERIFY(child<QRadioButton>(&d, "单选框2")->isChecked());
        script.clear();
        child<QPushButton>(&d, "按钮1")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加成功")});
        QCOMPARE(storedFees(), QStringList({"C1|1||45.00", "C2|2|A01|20.00"}));
    }

    // Another client changes a category's fees between the page's read and
    // the modify's 确定 or the page's 删除: nothing is written, the user is
    // told, and the list is read again.
    void competitionFeesChangedByAnotherUser_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QStringList>("stored");
        // Changing one amount of the read set counts as a change.
        QTest::newRow("modify, a fee changed") << "modify" << "update zvk_hyxmsf set sfje=25 where sfxm='A01'"
                                               << QStringList({"C1|2|A01|25.00", "C1|2|C03|30.00"});
        QTest::newRow("modify, an item charged") << "modify" << "insert into zvk_hyxmsf values ('C1', 2, 'B02', 5)"
                                                 << QStringList({"C1|2|A01|20.00", "C1|2|B02|5.00", "C1|2|C03|30.00"});
        QTest::newRow("delete, an item charged") << "delete" << "insert into zvk_hyxmsf values ('C1', 2, 'B02', 5)"
                                                 << QStringList({"C1|2|A01|20.00", "C1|2|B02|5.00", "C1|2|C03|30.00"});
        // Two statements joined by "; " empty the table and then charge C1 per category;
        // otherClient runs them one by one.
        QTest::newRow("delete, charged per category") << "delete"
                                                      << "delete from zvk_hyxmsf; "
                                                         "insert into zvk_hyxmsf values ('C1', 1, '', 50)"
                                                      << QStringList{"C1|1||50.00"};
    }
    void competitionFeesChangedByAnotherUser()
    {
        QFETCH(QString, action);
        QFETCH(QString, other);
        QFETCH(QStringList, stored);
        addItemFee(kCat, QStringLiteral("A01"), QStringLiteral("20"));
        addItemFee(kCat, QStringLiteral("C03"), QStringLiteral("30"));
        FeeSettingsPage page;
        page.load();
        auto* list = child<ui::ReportList>(&page, "超级列表框2");
        QCOMPARE(listRows(list, 5), QStringList{"C1|航空模型|A01,C03|2.按项目收费|30.00"});
        list->selectRow(0);
        db::ConnectionPtr another = db::Connection::open(config_.connectionParams());
        QVERIFY(another);
        // Splits other on "; " and runs each part on the second connection, failing the test if
        // any part fails.
        auto otherClient = [&] {
            for (const QString& statement : other.split(QStringLiteral("; ")))
                QVERIFY(another->exec(statement).ok);
        };
        ui::DialogScript script;
        if (action == QLatin1String("modify")) {
            onNextDialog<CompetitionFeeDialog>([&](CompetitionFeeDialog* d) {
                otherClient();
                // Grid row 3 is C03, and column 3 is its fee. Only the refusal stops 35 from being
                // stored.
                child<ui::CellGrid>(d, "高级表格1")->setCellText(3, 3, QStringLiteral("35"));
                child<QPushButton>(d, "按钮1")->click();
                QVERIFY(!d->isVisible());
            });
            child<QPushButton>(&page, "竞赛收费修改_按钮44")->click();
        } else {
            otherClient();
            script.answerConfirm(true);
            child<QPushButton>(&page, "竞赛收费删除_按钮45")->click();
        }
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(storedFees(), stored);
        QCOMPARE(list->rowCount(), 1);
        // After the reread, the list shows 50.00 when only the per-category row is left. Otherwise
        // it shows 30.00, the highest fee, since 25 and 5 are lower.
        QCOMPARE(list->text(0, 4), stored.size() == 1 ? QStringLiteral("50.00") : QStringLiteral("30.00"));
        QCOMPARE(page.selectedFeeCategoryCode(), QString());
    }

    // Two clients replace one category's fees at once: one whole set stays.
    void twoClientsReplaceOneCategory()
    {
        // The race is run five times to raise the chance that the two replacements overlap.
        for (int round = 0; round < 5; ++round) {
            // Amounts here are in hundredths: 1000 is stored as 10.00 and 4500 as 45.00.
            CompetitionFeeSet perItem{kCat, FeeMode::PerItem, 0, {{"A01", 1000}, {"B02", 2000}, {"C03", 3000}}};
            CompetitionFeeSet perCategory{kCat, FeeMode::PerCategory, 4500, {}};
            SeenRowWrite results[2];
            std::thread clients[2];
            for (int k = 0; k < 2; ++k)
                clients[k] = std::thread([&, k] {
                    // Each thread opens its own connection, so the two replacements run as
                    // separate clients.
                    db::ConnectionPtr c = db::Connection::open(config_.connectionParams());
                    results[k] = replaceCompetitionFees(c.get(), k == 0 ? perItem : perCategory);
                });
            for (auto& t : clients)
                t.join();
            // Both replacements must report Done. The table must then hold one whole set, never a
            // mix of the two.
            QVERIFY(results[0].outcome == SeenRowOutcome::Done && results[1].outcome == SeenRowOutcome::Done);
            const QStringList fees = storedFees();
            QVERIFY2(fees == QStringList({"C1|2|A01|10.00", "C1|2|B02|20.00", "C1|2|C03|30.00"}) ||
                         fees == QStringList{"C1|1||45.00"},
                     qPrintable(fees.join(',')));
        }
    }

    void failedInsertKeepsTheOldFees()
    {
        addCategoryFee(kCat, QStringLiteral("99"));
        // An item code longer than the column: the second insert fails.
        CompetitionFeeSet set{kCat, FeeMode::PerItem, 0, {{"A01", 1000}, {QString(30, QLatin1Char('Z')), 2000}}};
        QVERIFY(replaceCompetitionFees(conn(), set).outcome == SeenRowOutcome::Failed);
        QCOMPARE(storedFees(), QStringList{"C1|1||99.00"});
    }

    // ------------------------------------------------------------ fee query

    void feeQueryByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("hostUnit");
        QTest::addColumn<QStringList>("units");
        // The super user sees all three units. A unit user sees only the units whose form names
        // its own host unit.
        QTest::newRow("super") << db::UserRole::Super << "" << QStringList({"u1", "u2", "u3"});
        QTest::newRow("unit running 一中") << db::UserRole::Unit << "一中" << QStringList({"u1", "u3"});
        QTest::newRow("unit running 二中") << db::UserRole::Unit << "二中" << QStringList({"u2"});
    }
    void feeQueryByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, hostUnit);
        QFETCH(QStringList, units);
        // u1 and u3 are hosted at 一中 and u2 at 二中. Column 16 of the summary list holds the unit
        // account.
        addMemberEntrantsAt({"一中", "二中", "一中"});
        testdb::setLoggedIn(QStringLiteral("u1"), role, QString(), hostUnit);
        FeeQueryPage page;
        page.load();
        child<ui::ReportList>(&page, "模型类别_超级列表框7")->selectRow(0);
        auto* summary = child<ui::ReportList>(&page, "超级列表框4");
        QStringList shown;
        for (int r = 0; r < summary->rowCount(); ++r)
            shown << summary->text(r, 16);
        QCOMPARE(shown, units);
        auto* combo = child<QComboBox>(&page, "定点单位_会员_组合框1");
        // The host unit combo is disabled for a unit user.
        QCOMPARE(combo->isEnabled(), role != db::UserRole::Unit);
        if (role == db::UserRole::Unit) {
            // Whatever the combo is made to show, the unit's own host unit holds.
            combo->setEnabled(true);
            combo->addItem(QStringLiteral("二中"));
            emit combo->activated(combo->count() - 1);
            QCOMPARE(summary->rowCount(), units.size());
        } else {
            // For the super user the first entry is 全部, and choosing 二中 narrows the summary to the
            // one unit hosted there.
            QCOMPARE(combo->itemText(0), QStringLiteral("全部"));
            combo->setCurrentIndex(combo->findText(QStringLiteral("二中")));
            emit combo->activated(combo->currentIndex());
            QCOMPARE(summary->rowCount(), 1);
        }
    }

    // Forms that name no host unit (empty or NULL) are offered as one empty
    // entry, and choosing it lists just them.
    void feeQueryOffersFormsWithoutHostUnit()
    {
        addMemberEntrantsAt({"一中", "", "一中", ""});
        // u2 keeps an empty host unit and u4 gets NULL. The combo shows both as one empty entry,
        // placed between 全部 and 一中.
        exec(QStringLiteral("update zvk_bmxxb set dddw=null where yhm='u4'"));
        FeeQueryPage page;
        page.load();
        child<ui::ReportList>(&page, "模型类别_超级列表框7")->selectRow(0);
        auto* combo = child<QComboBox>(&page, "定点单位_会员_组合框1");
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        QCOMPARE(entries, QStringList({"全部", "", "一中"}));
        auto* summary = child<ui::ReportList>(&page, "超级列表框4");
        auto accounts = [summary] {
            QStringList shown;
            for (int r = 0; r < summary->rowCount(); ++r)
                shown << summary->text(r, 16);
            return shown;
        };
        QCOMPARE(accounts(), QStringList({"u1", "u2", "u3", "u4"}));
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(accounts(), QStringList({"u2", "u4"}));
        // The summary's second row is u4. Its detail grid shows the entrant's member number, then
        // a total row with an empty number.
        summary->selectRow(1);
        QCOMPARE(gridRows(child<ui::CellGrid>(&page, "高级表格9"), {1}), QStringList({memberBorn(2016, 4), ""}));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(accounts(), QStringList({"u1", "u2", "u3", "u4"}));
    }

    void feeQuerySumsAndExport()
    {
        // C1 is charged 12.50 per category, and the student member standard is 100. The form's
        // unit name contains a quote, so the export must keep it.
        addCategoryFee(kCat, QStringLiteral("12.5"));
        addStandard(QStringLiteral("个人会员"), QStringLiteral("学生会员"), QStringLiteral("100"), QStringLiteral("/10/"));
        addUnit(QStringLiteral("u1"), QStringLiteral("第一中学"));
        addForm(QStringLiteral("u1"), kCat, 1, QStringLiteral("第一'中学"));
        for (int i = 1; i <= 2; ++i)
            addEntry(QStringLiteral("u1"), kCat, QStringLiteral("00%1").arg(i), QStringLiteral("生%1").arg(i),
                     QStringLiteral("A01"), i, 1, memberBorn(2016, i));
        // The third entrant has no member number and does not appear in the grid, which holds only
        // the two members and a total row.
        addEntry(QStringLiteral("u1"), kCat, QStringLiteral("003"), QStringLiteral("无号"), QStringLiteral("A01"), 3);
        enrolEntrantsAsMembers(conn(), QStringLiteral("u1"), kCat);
        for (int i = 1; i <= 2; ++i)
            addPayment(memberBorn(2016, i), 2026, kCat, QStringLiteral("12.5"));
        FeeQueryPage page;
        page.load();
        child<ui::ReportList>(&page, "模型类别_超级列表框7")->selectRow(0);
        auto* g = child<ui::CellGrid>(&page, "高级表格9");
        // Each member shows A01, the standard 100.00, and 12.50 in the next three columns with
        // 0.00 last. The total row sums these: 25.00, 25.00, 0.00.
        QCOMPARE(gridRows(g, {1, 8, 9, 10, 11, 12, 13}),
                 QStringList({memberBorn(2016, 1) + "|A01|100.00|12.50|12.50|12.50|0.00",
                              memberBorn(2016, 2) + "|A01|100.00|12.50|12.50|12.50|0.00", "||||25.00|25.00|0.00"}));
        QCOMPARE(g->cellText(3, 0), QStringLiteral("合计"));
        auto* summary = child<ui::ReportList>(&page, "超级列表框4");
        QCOMPARE(summary->rowCount(), 1);
        QCOMPARE(summary->text(0, 13) + "|" + summary->text(0, 14) + "|" + summary->text(0, 15),
                 QStringLiteral("25.00|25.00|0.00"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fees.xls"));
        ui::DialogScript script;
        // The save prompt is answered with a file in a temporary directory. The success message
        // counts the one unit exported.
        script.answerSaveFile(path);
        child<QPushButton>(&page, "按钮40_导出单位缴费")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功，已导出1条!！"));
        exchange::ExternalDbPtr file = exchange::openExternalDb(path);
        QVERIFY(file);
        exchange::ExternalRecordsPtr records = exchange::queryExternal(file.get(), exchange::selectStatement());
        QVERIFY(records);
        QCOMPARE(records->recordCount(), 1);
        exchange::firstRecord(records.get());
        const QStringList titles = exchange::templateTitles(exchange::TemplateId::UnitFeeExport);
        QCOMPARE(titles.size(), 16);
        // Each of the 16 template titles is read back and compared with the summary column of the
        // same index. Columns 13 to 15 are numbers, printed with two decimals; the rest are text.
        // Empty cells skip the kind check.
        for (int c = 0; c < 16; ++c) {
            const exchange::CellValue v = exchange::readExternalValue(records.get(), titles.at(c));
            const bool number = c >= 13;
            if (!summary->text(0, c).isEmpty())
                QCOMPARE(int(v.kind), int(number ? exchange::CellValue::Kind::Number : exchange::CellValue::Kind::Text));
            QCOMPARE(number ? QString::number(v.number, 'f', 2) : v.text, summary->text(0, c));
        }
        QCOMPARE(exchange::readExternalField(records.get(), QStringLiteral("单位")), QStringLiteral("第一'中学"));
        // Another reader shows the amounts as the page does.
        const auto shown = independent::csvRows(path, true);
        QVERIFY(shown);
        QCOMPARE(shown->at(1).mid(13, 3), QStringList({"25.00", "25.00", "0.00"}));
    }

    void feeQueryWithoutEntrantsOrFees()
    {
        addUnit(QStringLiteral("u1"), QStringLiteral("第一中学"));
        addForm(QStringLiteral("u1"), kCat2, 1, QStringLiteral("第一中学"));
        addEntry(QStringLiteral("u1"), kCat2, QStringLiteral("001"), QStringLiteral("生"), QStringLiteral("A01"), 1, 1,
                 memberBorn(2016, 1));
        FeeQueryPage page;
        page.load();
        auto* categories = child<ui::ReportList>(&page, "模型类别_超级列表框7");
        // Both categories are listed even though neither has a fee row.
        QCOMPARE(categories->rowCount(), 2);
        // C1: no entrants.
        categories->selectRow(0);
        auto* g = child<ui::CellGrid>(&page, "高级表格9");
        // C1 has no form, so the grid holds only the total row with zeros and the summary is
        // empty. Exporting it still succeeds and reports 0 rows.
        QCOMPARE(gridRows(g, {0, 11, 12, 13}), QStringList{"合计|0.00|0.00|0.00"});
        QCOMPARE(child<ui::ReportList>(&page, "超级列表框4")->rowCount(), 0);
        QTemporaryDir dir;
        ui::DialogScript script;
        script.answerSaveFile(dir.filePath(QStringLiteral("none.xls")));
        child<QPushButton>(&page, "按钮40_导出单位缴费")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("恭喜您，导出成功，已导出0条!！"));
        // C2: no fee rows: its entrant with zero fees.
        categories->selectRow(1);
        // C2 has an entrant but no fee row, so the entrant is listed with 0.00 fees. One unit
        // appears in the summary.
        QCOMPARE(gridRows(g, {1, 11, 13}), QStringList({memberBorn(2016, 1) + "|0.00|0.00", "|0.00|0.00"}));
        QCOMPARE(child<ui::ReportList>(&page, "超级列表框4")->rowCount(), 1);
    }
};

QTEST_MAIN(FeeSettingsTest)
#include "fee_settings_test.moc"
