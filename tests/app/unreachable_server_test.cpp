// Lists that cannot be read because the database server is down: the page
// says so with the lost-connection line, once for everything one user
// action reads, and keeps what it showed instead of showing empty lists.
// Runs on a server of its own, which it stops and starts again.
#include "admin/AdminTestSupport.h"
#include "admin/NoticeBoardPage.h"
#include "admin/PermissionsPage.h"
#include "admin/PersonalInfoPage.h"
#include "admin/UnitAccountsPage.h"
#include "app/PageAccess.h"
#include "app/Session.h"
#include "checkin/CheckInPage.h"
#include "members/FeeSettingsPage.h"
#include "members/MemberListPage.h"
#include "registration/RegistrationPage.h"
#include "registration/RegistrationTestSupport.h"
#include "reports/RollCallSheetPage.h"
#include "reports/StaffCardPage.h"
#include "resultlists/ResultsPage.h"
#include "results/ResultsTestData.h"
#include "scoring/ScoreEntryPage.h"
#include "setup/ItemManagementPage.h"
#include "support/PrivateServer.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageTabWidget.h"
#include "ui/ReportList.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using app::ClientConfiguration;

namespace {
// The line a page shows when it cannot read. The tests compare the recorded messages with exactly
// this line, or for dialogs require that a message end with it.
const QString kLostLine = QStringLiteral("与数据库服务器的连接已断开，请稍后再试。");

// The text of one column in every row, in row order.
QStringList column(const ui::ReportList* list, int column)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, column);
    return out;
}

// Short form of admintest::child, for the lambdas of the action tables.
template <typename T>
T* named(QWidget* page, const char* name)
{
    return admintest::child<T>(page, name);
}

// What a control or a grid shows, as texts to compare.
QStringList shownList(QWidget* page, const char* name)
{
    // The first entry records the selected row, so a list that kept its rows but lost or moved its
    // selection still compares unequal.
    const auto* list = named<ui::ReportList>(page, name);
    QStringList out{QStringLiteral("chosen %1").arg(list->selectedRow())};
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->rowTexts(r).join(QLatin1Char('|'));
    return out;
}
// One string per grid row, its cells joined by '|', so any changed or emptied cell shows in the
// comparison.
QStringList shownGrid(QWidget* page, const char* name)
{
    const auto* grid = named<ui::CellGrid>(page, name);
    QStringList out;
    for (int r = 0; r < grid->gridRows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->gridColumns(); ++c)
            cells << grid->cellText(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
// The current index comes first and then each item, so both a lost choice and a changed item list
// are seen.
QStringList shownCombo(QWidget* page, const char* name)
{
    const auto* box = named<QComboBox>(page, name);
    QStringList out{QStringLiteral("chosen %1").arg(box->currentIndex())};
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
// The button's name with " on" or " off", as a single entry.
QStringList shownRadio(QWidget* page, const char* name)
{
    return {QString::fromUtf8(name) + (named<QRadioButton>(page, name)->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off"))};
}

// The user's choices, as the controls deliver them.
void chooseRow(QWidget* page, const char* name, int row) { named<ui::ReportList>(page, name)->selectRow(row); }
// setCurrentIndex() alone does not emit activated(), which Qt emits only for a user's choice, so
// it is emitted here by hand to run the handlers connected to it.
void chooseEntry(QWidget* page, const char* name, int index)
{
    auto* box = named<QComboBox>(page, name);
    box->setCurrentIndex(index);
    emit box->activated(index);
}
// Finds a QAbstractButton, so it serves radio buttons as well as push buttons.
void click(QWidget* page, const char* name) { named<QAbstractButton>(page, name)->click(); }

// A page as the user left it while the server answered, what of it must
// stay, and the user's next action.
struct PageAction {
    // open builds and prepares the page, shown captures what must not change, and act is the
    // action taken while the server is down and again once it is back.
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<QStringList(QWidget*)> shown;
    std::function<void(QWidget*)> act;
};

// The page is shown before it is prepared, as a user would see it, and is handed back as an owning
// pointer for the test to keep.
template <typename Page>
std::unique_ptr<QWidget> opened(const std::function<void(Page*)>& prepare)
{
    auto page = std::make_unique<Page>();
    page->show();
    prepare(page.get());
    return page;
}

void logInAsUnit()
{
    // Logs in as the unit account u_a with role "1", and sets a registration period that spans the
    // test's run, so the registration pages stay open whatever the day.
    testdb::setLoggedIn(QStringLiteral("u_a"), QStringLiteral("1"), QStringLiteral("第一中学"));
    regtest::setSettingsPeriod(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2099, 12, 31), QTime(0, 0)));
}

// One action of each kind on every page folder's lists: a row, an entry or
// a radio button chosen, a button that lists again.
const QList<std::pair<const char*, PageAction>>& pageActions()
{
    // Built once on the first call. The data function and the test read the same list, so a row's
    // index picks its action.
    static const QList<std::pair<const char*, PageAction>> actions = {
        {"admin: another notice",
         {[] {
              return opened<admin::NoticeBoardPage>([](admin::NoticeBoardPage* p) {
                  p->load();
                  // The page starts on the first notice; act then picks row 1, the second of the
                  // two notices addCompetition() adds.
                  p->selectFirstNotice();
              });
          },
          [](QWidget* p) {
              return QStringList{named<QListWidget>(p, "通知_列表框1")->currentItem()->text(),
                                 named<QPlainTextEdit>(p, "通知_编辑框1")->toPlainText()};
          },
          [](QWidget* p) { named<QListWidget>(p, "通知_列表框1")->setCurrentRow(1); }}},
        {"setup: another category's items",
         {[] {
              return opened<setup::ItemManagementPage>([](setup::ItemManagementPage* p) {
                  p->load();
                  // Category row 0 is chosen, so the item list holds that category's items; act
                  // moves to row 1, the other category.
                  chooseRow(p, "模型类别_超级列表框1", 0);
              });
          },
          [](QWidget* p) {
              return shownList(p, "模型类别_超级列表框1") + shownList(p, "类别项目_超级列表框2") +
                     QStringList{named<QLineEdit>(p, "编辑框5")->text()};
          },
          [](QWidget* p) { chooseRow(p, "模型类别_超级列表框1", 1); }}},
        {"registration: another category's form and athletes",
         {[] {
              logInAsUnit();
              return opened<registration::RegistrationPage>([](registration::RegistrationPage* p) {
                  p->load();
                  // As a unit, the first category is chosen; shown covers both lists and the form
                  // grid, which a failed read must not empty.
                  chooseRow(p, "模型类别_超级列表框2", 0);
              });
          },
          [](QWidget* p) {
              return shownList(p, "模型类别_超级列表框2") + shownList(p, "模型类别_超级列表框3") +
                     shownGrid(p, "高级表格1");
          },
          [](QWidget* p) { chooseRow(p, "模型类别_超级列表框2", 1); }}},
        {"checkin: another competition's units",
         {[] {
              return opened<checkin::CheckInPage>([](checkin::CheckInPage* p) {
                  p->load();
                  // Both combos get entry 0 with activated() emitted, so the unit list is filled;
                  // act picks the second competition in the first combo.
                  chooseEntry(p, "组合框4", 0);
                  chooseEntry(p, "组合框3", 0);
              });
          },
          [](QWidget* p) {
              return shownCombo(p, "组合框4") + shownCombo(p, "组合框3") + shownList(p, "模型类别_超级列表框5");
          },
          [](QWidget* p) { chooseEntry(p, "组合框4", 1); }}},
        {"scoring: the boys only, a score typed",
         {[] {
              return opened<scoring::ScoreEntryPage>([](scoring::ScoreEntryPage* p) {
                  p->load();
                  chooseRow(p, "模型类别_成绩录入_超级列表框2", 0);
                  chooseRow(p, "模型项目_成绩录入_超级列表框2", 0);
                  // A score is typed into cell (1, 6) before the server stops; shown includes that
                  // grid, so a reload that lost the typed score would fail.
                  named<ui::CellGrid>(p, "成绩录入__高级表格2")->setCellText(1, 6, QStringLiteral("9.5"));
              });
          },
          [](QWidget* p) {
              return shownGrid(p, "成绩录入__高级表格2") + shownRadio(p, "成绩录入_单选框3") +
                     shownRadio(p, "成绩录入_单选框2");
          },
          [](QWidget* p) { click(p, "成绩录入_单选框2"); }}},
        {"resultlists: one school's results",
         {[] {
              return opened<resultlists::ResultsPage>([](resultlists::ResultsPage* p) {
                  p->load();
                  chooseRow(p, "模型类别_成绩统计_超级列表框1", 0);
                  // Category and item are chosen so the results grid and the school combo are
                  // filled; act picks the second school.
                  chooseRow(p, "模型项目_成绩统计_超级列表框1", 0);
              });
          },
          [](QWidget* p) { return shownGrid(p, "成绩统计__高级表格1") + shownCombo(p, "学校_成绩统计_组合框1"); },
          [](QWidget* p) { chooseEntry(p, "学校_成绩统计_组合框1", 1); }}},
        {"reports: one group's roll call, a running order typed",
         {[] {
              return opened<reports::RollCallSheetPage>([](reports::RollCallSheetPage* p) {
                  p->resetForShow();
                  p->loadRollCallSheetPage();
                  chooseRow(p, "模型类别_打印检录单超级列表框", 0);
                  chooseRow(p, "模型项目_超级列表框4", 0);
                  // A running order is typed into cell (1, 8); act then picks group row 1 of the
                  // group list.
                  named<ui::CellGrid>(p, "检录单_高级表格5")->setCellText(1, 8, QStringLiteral("30"));
              });
          },
          [](QWidget* p) { return shownGrid(p, "检录单_高级表格5") + shownList(p, "组别_超级列表框6"); },
          [](QWidget* p) { chooseRow(p, "组别_超级列表框6", 1); }}},
        {"reports: leaders and coaches of another category",
         {[] {
              return opened<reports::StaffCardPage>([](reports::StaffCardPage* p) {
                  p->loadStaffCardPage();
                  // Entry 0 of the category combo is chosen and the list generated. act sets the
                  // named category combo to entry 1 and generates again, so the button, not a
                  // choice, does the reading.
                  p->categoryCombo()->setCurrentIndex(0);
                  click(p, "生成领队_按钮6");
              });
          },
          [](QWidget* p) { return shownList(p, "领队教练_超级列表框1"); },
          [](QWidget* p) {
              named<QComboBox>(p, "模型类别_组合框2")->setCurrentIndex(1);
              click(p, "生成领队_按钮6");
          }}},
        {"members: another unit's members",
         {[] {
              return opened<members::MemberListPage>([](members::MemberListPage* p) {
                  p->load();
                  // act picks the second member unit, whose members differ from the first's.
                  chooseRow(p, "会员单位_超级列表框1", 0);
              });
          },
          [](QWidget* p) { return shownList(p, "会员单位_超级列表框1") + shownGrid(p, "会员表格_高级表格1"); },
          [](QWidget* p) { chooseRow(p, "会员单位_超级列表框1", 1); }}},
    };
    return actions;
}

// A dialog that reads what it shows as it opens, and the action that opens it.
struct DialogAction {
    // open builds the page the dialog opens from; act opens the dialog, which reads its data as it
    // opens.
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<void(QWidget*)> act;
};

const QList<std::pair<const char*, DialogAction>>& dialogActions()
{
    // Built once on the first call, like pageActions(); a row's index picks its action.
    static const QList<std::pair<const char*, DialogAction>> actions = {
        {"setup: venue picker",
         {[] {
              return opened<setup::ItemManagementPage>([](setup::ItemManagementPage* p) {
                  p->load();
                  chooseRow(p, "模型类别_超级列表框1", 0);
              });
          },
          [](QWidget* p) { click(p, "按钮6"); }}},
        {"registration: athlete entry dialog",
         {[] {
              logInAsUnit();
              return opened<registration::RegistrationPage>([](registration::RegistrationPage* p) {
                  p->load();
                  chooseRow(p, "模型类别_超级列表框2", 0);
              });
          },
          [](QWidget* p) { click(p, "按钮11"); }}},
        {"registration: member fee dialog",
         {[] {
              logInAsUnit();
              return opened<registration::RegistrationPage>([](registration::RegistrationPage* p) {
                  p->load();
                  chooseRow(p, "模型类别_超级列表框2", 0);
              });
          },
          [](QWidget* p) { click(p, "会员信息_超级按钮1"); }}},
        {"admin: judge assignment",
         {[] {
              return opened<admin::PermissionsPage>([](admin::PermissionsPage* p) {
                  p->load();
                  chooseRow(p, "用户管理_超级列表框2", 0);
              });
          },
          [](QWidget* p) { click(p, "按钮40"); }}},
        {"members: competition fee dialog",
         {[] { return opened<members::FeeSettingsPage>([](members::FeeSettingsPage* p) { p->load(); }); },
          [](QWidget* p) { click(p, "竞赛收费增加_按钮43"); }}},
        {"scoring: score entry progress",
         {[] {
              return opened<scoring::ScoreEntryPage>([](scoring::ScoreEntryPage* p) {
                  p->load();
                  chooseRow(p, "模型类别_成绩录入_超级列表框2", 0);
              });
          },
          [](QWidget* p) { click(p, "超级按钮12"); }}},
        {"results: score correction",
         {[] {
              return opened<resultlists::ResultsPage>([](resultlists::ResultsPage* p) {
                  p->load();
                  chooseRow(p, "模型类别_成绩统计_超级列表框1", 0);
                  chooseRow(p, "模型项目_成绩统计_超级列表框1", 0);
              });
          },
          [](QWidget* p) { emit named<ui::CellGrid>(p, "成绩统计__高级表格1")->gridCellDoubleClicked(1, 1); }}},
    };
    return actions;
}

// Closes the next modal dialog that opens while it lives, and tells which.
class DialogCloser {
public:
    // Every 5 ms, as long as an event loop runs (a modal dialog's exec() runs one), the active
    // modal QDialog has its class name recorded and is rejected. opened() stays empty if no dialog
    // was ever active. The connection's context is timer_, so it ends when the closer is
    // destroyed.
    DialogCloser()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened_ = QString::fromUtf8(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        timer_.start();
    }
    QString opened() const { return opened_; }

private:
    // Started in the constructor and stopped with the closer, so a closer acts only inside the
    // scope that holds it.
    QTimer timer_;
    QString opened_;
};

// Two categories with items, forms, athletes and results, notices and members.
void addCompetition()
{
    using regtest::Item;
    // Categories A and B, each with a venue at the one host unit, and items 01 and 02 in A and 01
    // in B.
    regtest::addCategory(QStringLiteral("A"), QStringLiteral("航空模型"));
    regtest::addCategory(QStringLiteral("B"), QStringLiteral("车辆模型"));
    regtest::addHostUnit(QStringLiteral("科技馆"), QVariant());
    for (const char* category : {"A", "B"})
        regtest::addVenue(QString::fromUtf8(category), QStringLiteral("科技馆"), QStringLiteral("Y"), QStringLiteral("Y"));
    regtest::addItem(QStringLiteral("A"), Item{QStringLiteral("01"), QStringLiteral("橡筋动力")});
    regtest::addItem(QStringLiteral("A"), Item{QStringLiteral("02"), QStringLiteral("弹射滑翔")});
    regtest::addItem(QStringLiteral("B"), Item{QStringLiteral("01"), QStringLiteral("遥控车")});
    regtest::addForm(QStringLiteral("u_a"), QStringLiteral("A"), 1, QStringLiteral("第一中学"), QString());
    regtest::addForm(QStringLiteral("u_b"), QStringLiteral("A"), 2, QStringLiteral("第二中学"), QString());
    regtest::addForm(QStringLiteral("u_a"), QStringLiteral("B"), 1, QStringLiteral("第一中学"), QString());
    // The client's own login connection, which the results helpers write through.
    db::Connection* c = app::loginConnection();
    const resultsdata::Athlete athletes[] = {
        {QStringLiteral("u_a"), QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("男"), 1, {}},
        {QStringLiteral("u_a"), QStringLiteral("A002"), QStringLiteral("李四"), QStringLiteral("女"), 1, {}},
        {QStringLiteral("u_b"), QStringLiteral("A003"), QStringLiteral("王五"), QStringLiteral("男"), 2, {}}};
    // Each of the three athletes is entered in A's item 01 with scores 9.5 and 8.5.
    for (const resultsdata::Athlete& a : athletes)
        resultsdata::addEntrant(c, a, QStringLiteral("A"), QStringLiteral("01"), {9.5, 8.5});
    // Ranked and awarded, with u_a's team in group 1 complete.
    regtest::exec(QStringLiteral("update zvk_cjb set pm=1, jjm='一等奖', jjh=1 where sfzh='A001'"));
    regtest::exec(QStringLiteral("update zvk_cjb set ttpm=1, ttmch=7, ttmc=2, ttjj='一等奖', ttjjh=1 "
                                 "where yhm='u_a' and lbdm='A'"));
    // B has one entry, by u_a, so the B category is not empty for the actions that switch to it.
    regtest::addEntry(QStringLiteral("u_a"), QStringLiteral("B"), QStringLiteral("B001"), QStringLiteral("赵六"),
                      QStringLiteral("01"), 1);
    // Four recounts, one for each pair of account and category.
    for (const char* account : {"u_a", "u_b"})
        for (const char* category : {"A", "B"})
            regtest::recount(QString::fromUtf8(account), QString::fromUtf8(category));
    // Two notices, so the notice action has a second row to move to.
    regtest::exec(QStringLiteral("insert into zvk_xxb (xh, bt, nr) values (1, '报名通知', '一号通知的正文'), "
                                 "(2, '竞赛通知', '二号通知的正文')"));
    // Two members at different units, so choosing the other unit shows other members.
    regtest::exec(QStringLiteral("insert into zvk_hyb (hyh, hyxz, xm, xb, dw, user3) values "
                                 "('M001', '个人会员', '张三', '男', '第一中学', 'u_a'), "
                                 "('M002', '个人会员', '王五', '男', '第二中学', 'u_b')"));
}
}  // namespace

// One private server for the whole test; tests stop and start it, and init() brings it back before
// each one.
class UnreachableServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::PrivateServer> server_;
    // The fresh database on the private server, used to reopen the login connection.
    ClientConfiguration config_;

    // The unit account list of the unit accounts page.
    static ui::ReportList* accountList(QWidget* page)
    {
        return admintest::child<ui::ReportList>(page, "用户管理_超级列表框5");
    }
    // The user names the account list shows.
    static QStringList listedUsers(QWidget* page) { return column(accountList(page), 1); }
    // What the event loop does between two user actions.
    static void nextUserAction() { QCoreApplication::processEvents(); }
    // Every result column the correction dialogs may write, per record.
    static QString storedResults()
    {
        // One string for category A: a record per row in sfzh order, its fields joined by '/', the
        // records by group_concat's separator. concat_ws skips NULL fields, so a result that is
        // cleared drops out of the string.
        return regtest::scalar(QStringLiteral(
            "select group_concat(concat_ws('/', sfzh, cj1, cj2, pm, jjm, jjh, ttmch, ttmc, ttjj) order by sfzh) "
            "from zvk_cjb where lbdm='A'"));
    }

private slots:
    void initTestCase()
    {
        // The test runs against a server of its own and stops if it cannot start one.
        server_ = std::make_unique<testdb::PrivateServer>();
        QVERIFY(server_->isRunning());
        config_ = server_->freshDatabase(QStringLiteral("t_unreachable_server"));
        QVERIFY(!config_.databaseName.isEmpty());
        testdb::openLoginConnection(config_);
        // An admin account with role "3", three approved unit accounts, and one judge with role
        // "2", so the unit list holds three users and the officials list only j_1.
        testdb::addAccount(app::loginConnection(), QStringLiteral("admin"), QStringLiteral("adminpw"),
                           QStringLiteral("3"), true);
        for (const auto& [user, unit] : {std::pair{"u_a", "第一中学"}, std::pair{"u_b", "第二中学"},
                                         std::pair{"u_c", "实验小学"}})
            admintest::insertAccount(app::loginConnection(), {QString::fromUtf8(user), QStringLiteral("老师"),
                                                         QString::fromUtf8(unit), QStringLiteral("Y")});
        admintest::UnitAccount judge{QStringLiteral("j_1"), QStringLiteral("裁判"), QStringLiteral("协会"),
                                     QStringLiteral("Y")};
        judge.role = QStringLiteral("2");
        admintest::insertAccount(app::loginConnection(), judge);
        // The competition data goes in over the login connection before the test logs in as admin.
        addCompetition();
        testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
    }
    void init()
    {
        // A failed test may have left the server stopped; it is started again, and a missing login
        // connection is reopened.
        QVERIFY(server_->isRunning() || server_->start());
        // A main window closes the login connection as it goes.
        if (!app::loginConnection())
            testdb::openLoginConnection(config_);
        testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
        // Events left over from the last test are run, so the test begins as a new user action.
        nextUserAction();
    }
    void cleanupTestCase()
    {
        // The login connection is dropped before the server it is connected to.
        app::loginState().dbConnection.reset();
        server_.reset();
    }

    void searchWhileTheServerIsDownKeepsTheList()
    {
        // The page lists the three unit accounts before the server stops.
        admin::UnitAccountsPage page;
        page.show();
        page.load();
        const QStringList shown = listedUsers(&page);
        QCOMPARE(shown.size(), 3);

        // The script exists before the server stops, so it records every line the page shows.
        ui::DialogScript script;
        QVERIFY(server_->stop());
        admintest::child<QLineEdit>(&page, "查找用户_编辑框4")->setText(QStringLiteral("第一"));
        admintest::child<QPushButton>(&page, "超级按钮13")->click();
        // One line, and the list still holds the same three users.
        QCOMPARE(script.messages(), QStringList{kLostLine});
        QCOMPARE(listedUsers(&page), shown);

        // A later action says it again.
        nextUserAction();
        // A click on header 5 reads the list again while the server is still down.
        page.onUnitAccountListHeaderClicked(5);
        QCOMPARE(script.messages(), QStringList({kLostLine, kLostLine}));
        QCOMPARE(listedUsers(&page), shown);

        // With the server back, the same search lists what it finds.
        QVERIFY(server_->start());
        nextUserAction();
        admintest::child<QPushButton>(&page, "超级按钮13")->click();
        // The search text matches only u_a's unit, so the list shrinks to that one user.
        QCOMPARE(listedUsers(&page), QStringList{QStringLiteral("u_a")});
        // The search with the server back adds no message: still two.
        QCOMPARE(script.messages().size(), 2);
    }

    void manyListsOfOneActionSayItOnce()
    {
        // Both pages read within one user action, with no events run between them, so the line
        // comes once for both.
        admin::UnitAccountsPage units;
        admin::PermissionsPage officials;
        units.load();
        officials.load();
        ui::DialogScript script;
        QVERIFY(server_->stop());
        units.reloadUnitAccountList();
        officials.load();
        QCOMPARE(script.messages(), QStringList{kLostLine});
        QCOMPARE(listedUsers(&units).size(), 3);
        // The officials page still lists j_1 after its failed reload.
        QCOMPARE(column(admintest::child<ui::ReportList>(&officials, "用户管理_超级列表框2"), 1),
                 QStringList{QStringLiteral("j_1")});
    }

    // The page opened blank, even the user name, and said nothing.
    void personalInfoWhileTheServerIsDownSaysSo()
    {
        // As u_a, the page loads that unit's details.
        testdb::setLoggedIn(QStringLiteral("u_a"), QStringLiteral("1"), QStringLiteral("第一中学"));
        admin::PersonalInfoPage page;
        page.show();
        ui::DialogScript script;
        QVERIFY(server_->stop());
        // Loaded with the server down, the page says so at once.
        page.load();
        QCOMPARE(script.messages(), QStringList{kLostLine});

        QVERIFY(server_->start());
        nextUserAction();
        page.load();
        // Once the server is back, the user name and school are filled, and no new line is shown.
        QCOMPARE(admintest::child<QLineEdit>(&page, "用户名_编辑框1")->text(), QStringLiteral("u_a"));
        QCOMPARE(admintest::child<QLineEdit>(&page, "学校_编辑框5")->text(), QStringLiteral("第一中学"));
        QCOMPARE(script.messages().size(), 1);

        QVERIFY(server_->stop());
        nextUserAction();
        // A reload with the server down again shows a second line and keeps the filled fields.
        page.load();
        QCOMPARE(script.messages().size(), 2);
        QCOMPARE(admintest::child<QLineEdit>(&page, "用户名_编辑框1")->text(), QStringLiteral("u_a"));
        QCOMPARE(admintest::child<QLineEdit>(&page, "学校_编辑框5")->text(), QStringLiteral("第一中学"));
        // Logs back in as admin, the state the other tests expect.
        testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
    }

    // The page dispatcher: a page shown while the server is down is not
    // emptied by its loader.
    void pageShownWhileTheServerIsDownStaysAsItWas()
    {
        window::MainWindow window;
        // The login runner logs in as admin without showing the login dialog, so
        // onMainWindowCreated() runs without a user.
        window.setLoginRunner([](QWidget*) {
            testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
            return true;
        });
        QVERIFY(window.onMainWindowCreated());
        // Opening the tab loads the unit accounts page, which lists the three users.
        window.tabs()->setCurrentIndex(app::UnitAccounts);
        QWidget* page = window.findChild<admin::UnitAccountsPage*>();
        QVERIFY(page);
        QCOMPARE(listedUsers(page).size(), 3);
        // Moving to another tab and back makes the dispatcher run the page's loader again.
        window.tabs()->setCurrentIndex(app::NoticeBoard);

        ui::DialogScript script;
        QVERIFY(server_->stop());
        nextUserAction();
        // The loader runs while the server is down: one line, and the list still holds three
        // users.
        window.tabs()->setCurrentIndex(app::UnitAccounts);
        QCOMPARE(script.messages(), QStringList{kLostLine});
        QCOMPARE(listedUsers(page).size(), 3);
    }

    // A choice, a filter or a button that lists again while the server is
    // down: the page and the control keep what they showed, the line comes
    // once. With the server back the same action shows the new lists.
    void actionWhileTheServerIsDownKeepsThePage_data()
    {
        QTest::addColumn<int>("action");
        // One row per action, named by the table's label.
        for (int i = 0; i < pageActions().size(); ++i)
            QTest::newRow(pageActions().at(i).first) << i;
    }
    void actionWhileTheServerIsDownKeepsThePage()
    {
        QFETCH(int, action);
        const PageAction& a = pageActions().at(action).second;
        const std::unique_ptr<QWidget> page = a.open();
        // What the page shows before the server stops, for the comparison after the failed action.
        const QStringList before = a.shown(page.get());

        ui::DialogScript script;
        QVERIFY(server_->stop());
        // Events are run so the action counts as a new user action after whatever open() did.
        nextUserAction();
        a.act(page.get());
        QCOMPARE(script.messages(), QStringList{kLostLine});
        QCOMPARE(a.shown(page.get()), before);

        QVERIFY(server_->start());
        nextUserAction();
        // The same action with the server back must change what shows; each act picks something
        // other than what open chose, so an unchanged page would mean nothing was read.
        a.act(page.get());
        const QStringList after = a.shown(page.get());
        QVERIFY2(after != before, qPrintable(after.join(QLatin1Char('/'))));
        // The successful action adds no line: still one.
        QCOMPARE(script.messages().size(), 1);
    }

    // A dialog that reads what it shows as it opens says so and stays shut;
    // with the server back it opens.
    void dialogWhileTheServerIsDownSaysSo_data()
    {
        QTest::addColumn<int>("action");
        for (int i = 0; i < dialogActions().size(); ++i)
            QTest::newRow(dialogActions().at(i).first) << i;
    }
    void dialogWhileTheServerIsDownSaysSo()
    {
        QFETCH(int, action);
        // Each row opens its page with the server up, then opens the dialog with it down.
        const DialogAction& a = dialogActions().at(action).second;
        const std::unique_ptr<QWidget> page = a.open();

        ui::DialogScript script;
        QVERIFY(server_->stop());
        nextUserAction();
        {
            // While this closer lives, any dialog that opened would be rejected and its class
            // recorded. The scope ends it before the second attempt.
            DialogCloser closer;
            a.act(page.get());
            // Once, alone or below the dialog's own refusal.
            QCOMPARE(script.messages().size(), 1);
            QVERIFY2(script.messages().first().endsWith(kLostLine), qPrintable(script.messages().first()));
            QCOMPARE(closer.opened(), QString());
        }

        QVERIFY(server_->start());
        nextUserAction();
        // With the server back, the dialog opens and the new closer records it, and no message is
        // added.
        DialogCloser closer;
        a.act(page.get());
        QVERIFY(!closer.opened().isEmpty());
        QCOMPARE(script.messages().size(), 1);
    }

    // A correction dialog whose record could not be read for want of the
    // server stays shut: once the server answers again, nothing it did not
    // read can have been saved over the stored result.
    void correctionWhileTheServerIsDownWritesNothing_data()
    {
        QTest::addColumn<bool>("team");
        QTest::addColumn<QStringList>("shownOnceBack");  // the dialog's data row, with the server back
        // The values the correction dialog must show for A001, as stored by addCompetition().
        QTest::newRow("individual result")
            << false << QStringList{QStringLiteral("A001"), QStringLiteral("1"), QStringLiteral("一等奖"), QStringLiteral("1")};
        QTest::newRow("team result")
            << true << QStringList{QStringLiteral("第一中学"), QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("一等奖")};
    }
    void correctionWhileTheServerIsDownWritesNothing()
    {
        QFETCH(bool, team);
        QFETCH(QStringList, shownOnceBack);
        const std::unique_ptr<QWidget> page = opened<resultlists::ResultsPage>([team](resultlists::ResultsPage* p) {
            p->load();
            chooseRow(p, "模型类别_成绩统计_超级列表框1", 0);
            chooseRow(p, "模型项目_成绩统计_超级列表框1", 0);
            // Tab 1 holds the team results grid.
            if (team)
                named<QTabWidget>(p, "高级选择夹5")->setCurrentIndex(1);
        });
        auto* grid = named<ui::CellGrid>(page.get(), team ? "成绩统计__高级表格2" : "成绩统计__高级表格1");
        // Row 0 is the header, so the grid must hold at least one data row.
        QVERIFY(grid->gridRows() > 1);
        const QString stored = storedResults();
        QVERIFY2(stored.contains(QStringLiteral("A001/9.5/8.5/1/一等奖/1/7/2/一等奖")), qPrintable(stored));
        // A001's row (the team grid lists its members under the entry number).
        const int entryColumn = team ? 0 : 1;
        // Starting below the header, the scan stops at A001's row, in column 0 for the team grid
        // and column 1 for the individual one.
        int row = 1;
        while (row < grid->gridRows() && grid->cellText(row, entryColumn) != QLatin1String("A001"))
            ++row;
        QVERIFY(row < grid->gridRows());
        // Captures grid and row by reference, so both attempts open the correction for the same
        // cell.
        const auto openCorrection = [&] { emit grid->gridCellDoubleClicked(row, 1); };

        ui::DialogScript script;
        QVERIFY(server_->stop());
        nextUserAction();
        bool openedWhileDown = false;
        {
            // Were it to open, the user waits for the server and saves what it shows.
            regtest::ModalWatcher<QDialog> watch([this](QDialog* d) {
                // Were the dialog to open while the server is down, the server is started and the
                // dialog's first button pressed, so whatever the dialog showed would be written.
                QVERIFY(server_->start());
                named<QAbstractButton>(d, "按钮1")->click();
            });
            openCorrection();
            // Whether a dialog opened; the check comes after the server is running again, so the
            // stored results can be compared first.
            openedWhileDown = watch.opened();
        }
        // The server is running unless the watcher never started it.
        QVERIFY(server_->isRunning() || server_->start());
        nextUserAction();
        // The stored results must equal those read before the server stopped.
        QCOMPARE(storedResults(), stored);
        QVERIFY(!openedWhileDown);
        QCOMPARE(script.messages(), QStringList{kLostLine});

        // With the server back it opens on the stored values.
        QStringList shown;
        // Reads the dialog's data row 1 at the columns of the chosen kind: 0, 2, 3, 4 for a team,
        // and 1, 8, 9, 10 for an individual.
        regtest::ModalWatcher<QDialog> watch([&](QDialog* d) {
            const auto* cells = named<ui::CellGrid>(d, "修改成绩_高级表格1");
            const QList<int> columns = team ? QList<int>{0, 2, 3, 4} : QList<int>{1, 8, 9, 10};
            for (int c : columns)
                shown << cells->cellText(1, c);
        });
        openCorrection();
        QVERIFY(watch.opened());
        // The dialog opens on the stored values, with no line added: still one.
        QCOMPARE(shown, shownOnceBack);
        QCOMPARE(script.messages().size(), 1);
    }
};

// QTEST_MAIN builds a full QApplication, which the pages, the main window and the dialogs need.
QTEST_MAIN(UnreachableServerTest)
#include "unreachable_server_test.moc"
