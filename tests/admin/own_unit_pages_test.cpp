// Page 个人信息, its lower part: the host unit the account runs (contacts,
// and per category whether it holds the competition, its announcement and
// dates, the forms registered there) and where the account itself competes.
#include "admin/CheckedWrite.h"
#include "admin/OwnUnitStore.h"
#include "admin/PersonalInfoPage.h"
#include "app/AccountWriteCheck.h"
#include "registration/EntryFormSave.h"
#include "setup/HostUnitRecords.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include "registration/RegistrationTestSupport.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <atomic>
#include <latch>
#include <thread>

using namespace regtest;
using admin::PersonalInfoPage;

namespace {
const QString kHost = QStringLiteral("一中");
}

// Tests PersonalInfoPage by finding its widgets by object name and checking what reached the
// tables with direct queries. Each test slot starts from the rows init() writes. openAs builds the
// page that the slot drives, and cleanup destroys it.
class OwnUnitPagesTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // Owns the page under test. Each openAs call replaces it, so the page shown before is
    // destroyed, and cleanup resets it after every slot.
    std::unique_ptr<PersonalInfoPage> page_;

    // Looks up a descendant of the current page by its object name, given as a UTF-8 C string, so
    // page_ must already be open. Every widget helper below goes through here.
    template <typename T>
    T* child(const char* name)
    {
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    // The two radio buttons stand for taking part and not taking part in the selected host
    // category. Tests read both their checked state and whether the page lets the user change
    // them.
    QRadioButton* takePart() { return child<QRadioButton>("单选框5"); }
    QRadioButton* decline() { return child<QRadioButton>("单选框6"); }
    // The label's text depends on how the selected category is held at this unit. Tests compare it
    // verbatim, so any change to the page's wording must be matched here.
    QString note() { return child<QLabel>("标签37")->text(); }

    // The logged-in state is set before the page is built, because load() reads it to decide which
    // tabs and lists to fill. An empty hostUnit, as used for u1, means the account runs no host
    // unit.
    void openAs(const QString& account, const QString& unit, const QString& hostUnit)
    {
        testdb::setLoggedIn(account, db::UserRole::Unit, unit, hostUnit);
        page_ = std::make_unique<PersonalInfoPage>();
        page_->load();
    }
    // Scans the named list for the first row whose column 0 equals code, and selects it, which
    // drives the page's selection handling. QFAIL marks the test failed but returns only from this
    // helper.
    void select(const char* listName, const QString& code)
    {
        auto* list = child<ui::ReportList>(listName);
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->text(r, 0) == code) {
                list->selectRow(r);
                return;
            }
        QFAIL(qPrintable(code + QStringLiteral(" not listed")));
    }
    void selectHostCategory(const QString& code) { select("个人信息_模型类别_超级列表框4", code); }
    void selectEntrantCategory(const QString& code) { select("个人信息_模型类别_超级列表框1", code); }

    // Row 0 is skipped as the header. Each remaining row is joined with '|', and empty cells stay
    // as empty fields. The totals row thus reads "合计||||||||2|2", with ten fields for the ten
    // columns.
    static QStringList gridRows(ui::CellGrid* grid)
    {
        QStringList out;
        for (int r = 1; r < grid->gridRows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->gridColumns(); ++c)
                cells << grid->cellText(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Returns the venue of category at kHost as one '|'-joined row in the order of the select.
    // value(0) yields an empty string when no row matches. coalesce turns a NULL xxcjlr into the
    // text NULL, so it differs from an empty value.
    QString venueOf(const QString& category)
    {
        return rows(QStringLiteral("select jsgg, sfcy, jsrq, jsbmjz, coalesce(xxcjlr, 'NULL') from zvk_mxjsdw "
                                   "where mxlb=? and dddw=?"),
                    {category, kHost})
            .value(0);
    }
    // The six contact columns of kHost, in this order, are the ones the page's save writes. szqy
    // is not among them, so region changes are never checked through this helper.
    QString contacts()
    {
        return rows(QStringLiteral("select dwdz, xxfz, xxdh, jsfz, jsdh, xxjj from zvk_dddw where dwmc=?"), {kHost}).value(0);
    }

    // A connection of another client logged in as account, which checks the
    // account before it writes as a logged-in session does.
    db::ConnectionPtr clientOf(const QString& account, const QString& hostUnit)
    {
        // May be null when the connection fails, so the write check is attached only to a live
        // connection. Callers QVERIFY the pointer before using it.
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        app::LoginState state;
        state.currentUserName = account;
        state.currentUserRole = db::UserRole::Unit;
        state.hostUnitName = hostUnit;
        if (c) {
            // The account as a login reads it: its work unit and when it was made.
            state.loggedInAccount = app::accountIdentityOfRow(
                c->query(QStringLiteral("select gzdw, sqrq from zvk_yhb where yhm=?"), {account}));
            // From here on, every write made over this connection is checked against the account
            // identity just read from zvk_yhb.
            c->setWriteCheck(app::accountWriteCheck(state));
        }
        return c;
    }
    // Transactions the session has started (each attempt of a save is one).
    static qint64 transactionsBegun(db::Connection* c)
    {
        // Com_begin is MySQL's per-session count of transaction starts. Comparing it before and
        // after a save gives the number of attempts the save made, so a retried save shows up as
        // more than one.
        return c->query(QStringLiteral("show session status like 'Com_begin'")).readInt(QStringLiteral("Value"));
    }
    // The host unit's own page saves a competition telephone and C1's
    // announcement over the host unit and venue as it reads them now.
    static admin::ownunit::OwnHostSave saveHostPage(db::Connection* c, const QString& phone)
    {
        using namespace admin::ownunit;
        // An empty optional, a failed read or a missing C1 venue all return Failed without any
        // write. The caller counts that the same as a refused save.
        const std::optional<setup::hostunits::HostUnitRecord> u = setup::hostunits::readHostUnit(c, kHost);
        const VenueRead v = readVenue(c, QStringLiteral("C1"), kHost);
        if (!u || !v.ok || !v.exists)
            return OwnHostSave::Failed;
        // The base passed to the save is the row as read just now, so no other writer can have
        // changed it in between. Only the competition telephone differs in the changed copy.
        const HostUnitContacts read{u->address, u->unitHead, u->unitPhone, u->competitionHead, u->competitionPhone,
                                    u->profile};
        HostUnitContacts changed = read;
        changed.competitionPhone = phone;
        // The announcement becomes the telephone with a prefix, so after concurrent rounds the
        // test can tell whose save landed last. The competition and deadline times are carried
        // over as read.
        const VenueChange venue{QStringLiteral("C1"), v.venue, QStringLiteral("公告") + phone, QStringLiteral("Y"),
                                v.venue.competitionAt, v.venue.deadlineAt};
        return saveOwnHostUnit(c, kHost, read, changed, venue).outcome;
    }
    // A unit saves its C1 form, held at the host unit, with a new telephone.
    static registration::FormSave saveUnitForm(db::Connection* c, const QString& account, const QString& phone)
    {
        // The form as read is passed as the base, and a copy differing only in phone is passed as
        // the change. A failed read or a missing C1 form returns Failed without writing.
        const registration::FormRead shown = registration::readEntryForm(c, account, QStringLiteral("C1"));
        if (!shown.ok || !shown.exists)
            return registration::FormSave::Failed;
        registration::EntryFormRecord changed = shown.form;
        changed.phone = phone;
        return registration::updateOwnEntryForm(c, account, QStringLiteral("C1"), shown.form, changed).outcome;
    }

private slots:
    void initTestCase()
    {
        // The database is created once for the whole run. Per-test state comes from init()
        // resetting the tables, not from rebuilding the schema.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        // Every slot starts from the same rows: units h1, u1 and u2, the host units kHost and 二中,
        // four enabled categories and one disabled one.
        testdb::resetTables(config_);
        addUnit(QStringLiteral("h1"), QStringLiteral("一中学校"));
        addUnit(QStringLiteral("u1"), QStringLiteral("第一小学"));
        addUnit(QStringLiteral("u2"), QStringLiteral("第二小学"));
        addHostUnit(kHost, QStringLiteral("一中学校|h1"));
        addHostUnit(QStringLiteral("二中"), QStringLiteral("x|h2"));
        // These are the contact values the host tab and the entrant tab are expected to show. The
        // save tests compare against them through contacts().
        exec(QStringLiteral("update zvk_dddw set dwdz='解放路8号', szqy='西湖区', xxfz='赵校长', xxdh='0571-8', "
                            "jsfz='钱老师', jsdh='139', xxjj='地铁1号线' where dwmc='一中'"));
        addCategory(QStringLiteral("C1"), QStringLiteral("航空模型"));
        addCategory(QStringLiteral("C2"), QStringLiteral("车辆模型"));
        addCategory(QStringLiteral("C3"), QStringLiteral("航海模型"));
        addCategory(QStringLiteral("C4"), QStringLiteral("建筑模型"));
        // C9 has sfqy 'N'. Every category list on the page must leave it out: the host list holds
        // 4 rows, and u1's entrant list holds 2 rather than 3.
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('C9', '停用类别', 'N')"));
        // C1 at kHost is the venue that cannot be cancelled, as aForcedVenueWithItsRegistrations
        // expects, and its announcement is set here. C2 takes part by choice, C3 is held at the
        // other host unit, and C4 has an empty sfcy.
        addVenue(QStringLiteral("C1"), kHost, QStringLiteral("Y"), QString(), QStringLiteral("八点检录"));
        // Gives C1 stored competition and deadline times, so the date boxes show real dates,
        // unlike the placeholder shown for C2.
        exec(QStringLiteral("update zvk_mxjsdw set jsrq='2026-05-01 00:00:00', jsbmjz='2026-04-20 00:00:00', "
                            "xxcjlr='Y' where mxlb='C1'"));
        addVenue(QStringLiteral("C2"), kHost, QStringLiteral("N"), QStringLiteral("Y"));
        addVenue(QStringLiteral("C3"), QStringLiteral("二中"), QStringLiteral("Y"), QString());
        addVenue(QStringLiteral("C4"), kHost, QStringLiteral("N"), QVariant());
        // u1 and u2 both register for C1 at kHost. u1's C3 form names no host unit, and its C9
        // form is in the disabled category.
        addForm(QStringLiteral("u1"), QStringLiteral("C1"), 1, QStringLiteral("第一小学"), kHost);
        addForm(QStringLiteral("u2"), QStringLiteral("C1"), 2, QStringLiteral("第二小学"), kHost);
        addForm(QStringLiteral("u1"), QStringLiteral("C3"), 1, QStringLiteral("第一小学"), QString());
        addForm(QStringLiteral("u1"), QStringLiteral("C9"), 1, QStringLiteral("第一小学"), kHost);
        // u1: two entries in its group and one that is not; u2: none in its own group.
        addEntry(QStringLiteral("u1"), QStringLiteral("C1"), QStringLiteral("N1"), QStringLiteral("甲"), QStringLiteral("A01"), 1);
        addEntry(QStringLiteral("u1"), QStringLiteral("C1"), QStringLiteral("N1"), QStringLiteral("甲"), QStringLiteral("A02"), 1);
        addEntry(QStringLiteral("u1"), QStringLiteral("C1"), QStringLiteral("N2"), QStringLiteral("乙"), QStringLiteral("A01"), 2, 2);
        addEntry(QStringLiteral("u2"), QStringLiteral("C1"), QStringLiteral("M1"), QStringLiteral("丙"), QStringLiteral("A01"), 1, 1);
        // Recomputes the stored counts from the entries just added, so the last two grid columns
        // agree with them. For u1 in C1 that gives 2|2.
        recount(QStringLiteral("u1"), QStringLiteral("C1"));
        recount(QStringLiteral("u2"), QStringLiteral("C1"));
    }

    // Dropping the page here keeps a page from one slot from still being open when init() resets
    // the tables for the next.
    void cleanup() { page_.reset(); }

    void theHostTabOnlyForAHostUnit()
    {
        // u1 runs no host unit: the group title says so, tab 0 (host settings) is hidden and tab 1
        // (where it competes) is shown.
        openAs(QStringLiteral("u1"), QStringLiteral("第一小学"), QString());
        QCOMPARE(child<QGroupBox>("分组框2")->title(), QStringLiteral("定点单位设置（你校为参赛单位）"));
        QVERIFY(!child<QTabWidget>("高级选择夹3")->isTabVisible(0));
        QVERIFY(child<QTabWidget>("高级选择夹3")->isTabVisible(1));
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        QCOMPARE(child<QGroupBox>("分组框2")->title(), QStringLiteral("定点单位设置（你校为定点单位）"));
        QVERIFY(child<QTabWidget>("高级选择夹3")->isTabVisible(0));
        QCOMPARE(box("单位名称_编辑框2")->text(), kHost);
        // The host unit's name is shown but cannot be edited, so no save can change which row it
        // writes.
        QVERIFY(box("单位名称_编辑框2")->isReadOnly());
        QCOMPARE(box("单位地址_编辑框1")->text(), QStringLiteral("解放路8号"));
        QCOMPARE(box("所在区域_编辑框2")->text(), QStringLiteral("西湖区"));
        QCOMPARE(child<QPlainTextEdit>("学校简介_编辑框1")->toPlainText(), QStringLiteral("地铁1号线"));
        QCOMPARE(child<ui::ReportList>("个人信息_模型类别_超级列表框4")->rowCount(), 4);  // C9 is disabled
    }

    // C1's venue cannot be cancelled: both radio buttons are disabled, and taking part stays
    // checked. Its announcement and dates come from the rows set up in init().
    void aForcedVenueWithItsRegistrations()
    {
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        selectHostCategory(QStringLiteral("C1"));
        QCOMPARE(note(), QStringLiteral("你校被强制为定点单位，不可作取消！"));
        QVERIFY(takePart()->isChecked());
        QVERIFY(!takePart()->isEnabled());
        QVERIFY(!decline()->isEnabled());
        QCOMPARE(child<QPlainTextEdit>("竞赛公告_编辑框2")->toPlainText(), QStringLiteral("八点检录"));
        QCOMPARE(child<QDateEdit>("竞赛时间_日期框1")->date(), QDate(2026, 5, 1));
        QCOMPARE(child<QDateEdit>("竞赛截止_日期框2")->date(), QDate(2026, 4, 20));
        // u2 has no entry in its own group and is not listed; u1's entry in
        // another group does not count.
        auto* grid = child<ui::CellGrid>("高级表格2");
        // The grid lists only units with entries in their own group. u1 appears with counts 2|2,
        // u2 with no such entry is left out, and a totals row follows.
        QCOMPARE(grid->gridColumns(), 10);
        QCOMPARE(gridRows(grid), (QStringList{QStringLiteral("1|第一小学|小学|0571-1|王领队|139|李教练|138|2|2"),
                                              QStringLiteral("合计||||||||2|2")}));
    }

    // C2 takes part by choice, so the radio buttons stay enabled. With no stored times the date
    // box shows the page's placeholder date. The save writes both the edited contacts and the
    // venue.
    void saveAnOptedInVenue()
    {
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        selectHostCategory(QStringLiteral("C2"));
        QCOMPARE(note(), QStringLiteral("你校为定点单位，请设置参与（请填写竞赛公告）或不参与竞赛！"));
        QVERIFY(takePart()->isChecked());
        QVERIFY(takePart()->isEnabled());
        QCOMPARE(child<QDateEdit>("竞赛时间_日期框1")->date(), QDate(1900, 12, 31));
        box("学校负责_编辑框1")->setText(QStringLiteral("孙校长"));
        child<QPlainTextEdit>("竞赛公告_编辑框2")->setPlainText(QStringLiteral("体育馆二楼"));
        child<QDateEdit>("竞赛时间_日期框1")->setDate(QDate(2026, 6, 1));
        child<QDateEdit>("竞赛截止_日期框2")->setDate(QDate(2026, 5, 20));
        // Records every confirmation question and message the page raises. answerConfirm(true)
        // makes the one confirmation answer yes, so the click goes on to the save.
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>("修改个人信息_按钮1")->click();
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否要修改定点单位信息？")});
        QCOMPARE(script.messages(), QStringList{QStringLiteral("成功")});
        // Only xxfz changed among the contacts, and the venue now holds the announcement and the
        // dates. Its trailing empty field is xxcjlr.
        QCOMPARE(contacts(), QStringLiteral("解放路8号|孙校长|0571-8|钱老师|139|地铁1号线"));
        QCOMPARE(venueOf(QStringLiteral("C2")),
                 QStringLiteral("体育馆二楼|Y|2026-06-01 00:00:00|2026-05-20 00:00:00|"));
    }

    void withdrawing_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("refused while a unit is registered") << true;
        QTest::newRow("allowed without registrations") << false;
    }

    // A u2 form at kHost for C2 counts as a registration at the venue. With it, declining must be
    // refused, the buttons must return to taking part, and the changed phone must not be stored
    // either.
    void withdrawing()
    {
        QFETCH(bool, registered);
        if (registered)
            addForm(QStringLiteral("u2"), QStringLiteral("C2"), 1, QStringLiteral("第二小学"), kHost);
        const QString venueBefore = venueOf(QStringLiteral("C2"));
        const QString contactsBefore = contacts();
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        selectHostCategory(QStringLiteral("C2"));
        decline()->setChecked(true);
        box("竞赛电话_编辑框1")->setText(QStringLiteral("137"));
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>("修改个人信息_按钮1")->click();
        if (registered) {
            QCOMPARE(script.messages(), QStringList{QStringLiteral("该模型类别已有单位在你处报名，不得关闭报名！！！")});
            QVERIFY(takePart()->isChecked());
            QVERIFY(!decline()->isChecked());
            // Nothing at all was stored, the contacts neither.
            QCOMPARE(venueOf(QStringLiteral("C2")), venueBefore);
            QCOMPARE(contacts(), contactsBefore);
        } else {
            QCOMPARE(script.messages(), QStringList{QStringLiteral("成功")});
            // "|N|" at the start means an empty announcement followed by sfcy N. The contacts
            // changed in the same save show that both were written.
            QVERIFY(venueOf(QStringLiteral("C2")).startsWith(QStringLiteral("|N|")));
            QVERIFY(contacts().contains(QStringLiteral("|137|")));
        }
    }

    // A NULL sfcy in C4's venue must read as not taking part, not as an unset choice.
    void anEmptySfcyShowsNotTakingPart()
    {
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        selectHostCategory(QStringLiteral("C4"));
        QVERIFY(decline()->isChecked());
        QVERIFY(!takePart()->isChecked());
    }

    // C3 is held at the other host unit. Every venue widget is disabled, and the grid keeps only
    // its header row. A save still writes the contacts, but never creates a C3 venue row for
    // kHost.
    void aCategoryNotHeldHere()
    {
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        selectHostCategory(QStringLiteral("C3"));
        QCOMPARE(note(), QStringLiteral("你校不是定点参赛单位，不可作修改！"));
        for (QWidget* w : std::initializer_list<QWidget*>{child<QPlainTextEdit>("竞赛公告_编辑框2"), takePart(), decline(),
                                                          child<QDateEdit>("竞赛时间_日期框1")})
            QVERIFY(!w->isEnabled());
        QCOMPARE(child<ui::CellGrid>("高级表格2")->gridRows(), 1);
        box("单位地址_编辑框1")->setText(QStringLiteral("新地址"));
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>("修改个人信息_按钮1")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("成功")});
        QVERIFY(contacts().startsWith(QStringLiteral("新地址|")));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxjsdw where mxlb='C3' and dddw='一中'")), qint64(0));
    }

    // The venue the page showed is gone by the time of the save. The whole save is refused with
    // the changed-by-another-user message, the contacts stay as before, and the page then reloads
    // the category.
    void bothStoredOrNeither()
    {
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        selectHostCategory(QStringLiteral("C2"));
        // The venue is removed by a super user while the page is open.
        exec(QStringLiteral("delete from zvk_mxjsdw where mxlb='C2'"));
        const QString before = contacts();
        box("单位地址_编辑框1")->setText(QStringLiteral("新地址"));
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>("修改个人信息_按钮1")->click();
        QVERIFY(!script.messages().contains(QStringLiteral("成功")));
        QCOMPARE(script.lastMessage(), ui::kChangedByAnotherUser);
        QCOMPARE(contacts(), before);
        // The page shows the category as it is now: not held here.
        QCOMPARE(note(), QStringLiteral("你校不是定点参赛单位，不可作修改！"));
    }

    // A box the page could not read (the host unit's contacts or the
    // category's venue; the read cut off or refused) is not saved: nothing
    // of the host unit or its venue changes.
    void saveWaitsForTheReadsOfItsBoxes_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("contacts cut off") << "contacts cut";
        QTest::newRow("contacts refused") << "contacts refused";
        QTest::newRow("venue refused") << "venue refused";
    }
    // Each case spoils a different read. The contacts read is either cut by the proxy or fails
    // against the renamed table. The venue read fails because the venue table is renamed between
    // opening the page and selecting C2.
    void saveWaitsForTheReadsOfItsBoxes()
    {
        QFETCH(QString, read);
        const QString contactsBefore = contacts();
        const QString venueBefore = venueOf(QStringLiteral("C2"));
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        ui::DialogScript script;
        {
            testdb::LoginThroughProxy through(config_);
            if (read == QLatin1String("contacts cut")) {
                // Two cuts are queued for statements starting with that text, so both of the next
                // matching statements are lost before the server receives them.
                for (int i = 0; i < 2; ++i)
                    through.proxy().cutNext(QStringLiteral("select dwmc, dwdz"),
                                            testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt);
                openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
                QVERIFY(through.proxy().hasCut());
            } else if (read == QLatin1String("contacts refused")) {
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_dddw TO zvk_dddw_away")).ok);
                openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
                // The table is renamed back right after loading, so only the read failed and a
                // later save would find the table again.
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_dddw_away TO zvk_dddw")).ok);
            } else {
                openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_mxjsdw TO zvk_mxjsdw_away")).ok);
            }
            selectHostCategory(QStringLiteral("C2"));
            // Renamed back after the selection, so the venue read has already failed but the
            // save's own statements would succeed.
            if (read == QLatin1String("venue refused"))
                QVERIFY(root->exec(QStringLiteral("RENAME TABLE zvk_mxjsdw_away TO zvk_mxjsdw")).ok);
            // Every contact box and the announcement are changed, so a write from any of them
            // would show up in contacts() or venueOf().
            const char* boxes[] = {"单位地址_编辑框1", "学校负责_编辑框1", "学校电话_编辑框1", "竞赛负责_编辑框1",
                                   "竞赛电话_编辑框1"};
            for (const char* name : boxes)
                box(name)->setText(QStringLiteral("新的"));
            child<QPlainTextEdit>("竞赛公告_编辑框2")->setPlainText(QStringLiteral("新公告"));
            script.answerConfirm(true);
            child<QPushButton>("修改个人信息_按钮1")->click();
            // (A read cut off has said so as the page loaded.)
            QCOMPARE(script.lastMessage(), ui::kFormNotRead);
            QVERIFY(!script.messages().contains(QStringLiteral("成功")));
            QCOMPARE(contacts(), contactsBefore);
            QCOMPARE(venueOf(QStringLiteral("C2")), venueBefore);
        }
    }

    // A super user changed the host unit or its venue while the page showed
    // them: the page's save writes neither, says so and shows both as they
    // are now; saved again from there, and once more, it goes through.
    void changesMadeMeanwhileAreNotOverwritten_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shown");
        QTest::newRow("contacts") << "update zvk_dddw set xxfz='钱校长' where dwmc='一中'"
                                  << "学校负责_编辑框1" << "钱校长";
        QTest::newRow("venue") << "update zvk_mxjsdw set jsgg='改在体育馆' where mxlb='C2' and dddw='一中'"
                               << "竞赛公告_编辑框2" << "改在体育馆";
        QTest::newRow("venue forced") << "update zvk_mxjsdw set qzcs='Y' where mxlb='C2' and dddw='一中'"
                                      << "标签37" << "你校被强制为定点单位，不可作取消！";
    }
    // The change is made over a separate connection after the page has shown C2. The first save
    // must fail with only the conflict message and leave both tables as the other writer left
    // them.
    void changesMadeMeanwhileAreNotOverwritten()
    {
        QFETCH(QString, change);
        QFETCH(QString, box);
        QFETCH(QString, shown);
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        selectHostCategory(QStringLiteral("C2"));
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        QVERIFY(other->exec(change).ok);
        const QString contactsTheirs = contacts();
        const QString venueTheirs = venueOf(QStringLiteral("C2"));
        this->box("竞赛电话_编辑框1")->setText(QStringLiteral("137"));
        child<QDateEdit>("竞赛时间_日期框1")->setDate(QDate(2026, 6, 1));
        ui::DialogScript script;
        script.answerConfirm(true);
        child<QPushButton>("修改个人信息_按钮1")->click();
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(contacts(), contactsTheirs);
        QCOMPARE(venueOf(QStringLiteral("C2")), venueTheirs);
        // The value shows up in a different widget kind per case: a line edit for contacts, plain
        // text for the announcement, and the note label when the venue became forced.
        QWidget* showing = testui::findNamed<QWidget>(page_.get(), box);
        if (auto* line = qobject_cast<QLineEdit*>(showing))
            QCOMPARE(line->text(), shown);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(showing))
            QCOMPARE(text->toPlainText(), shown);
        else
            QCOMPARE(qobject_cast<QLabel*>(showing)->text(), shown);
        // After the refusal the page shows the stored competition phone again. The 137 typed
        // before the click is discarded.
        QCOMPARE(this->box("竞赛电话_编辑框1")->text(), QStringLiteral("139"));

        // Two saves in a row must both succeed. The second passes only if the page took the first
        // save's result as its new base.
        for (const QString& phone : {QStringLiteral("137"), QStringLiteral("136")}) {
            this->box("竞赛电话_编辑框1")->setText(phone);
            child<QDateEdit>("竞赛时间_日期框1")->setDate(QDate(2026, 6, 1));
            script.answerConfirm(true);
            child<QPushButton>("修改个人信息_按钮1")->click();
            QCOMPARE(script.lastMessage(), QStringLiteral("成功"));
            QVERIFY(contacts().contains(QLatin1Char('|') + phone + QLatin1Char('|')));
            QVERIFY(venueOf(QStringLiteral("C2")).contains(QStringLiteral("2026-06-01 00:00:00")));
        }
    }

    // With no category selected, the save stops with a prompt. With the competition head cleared,
    // it stops without any new message or question. When the confirmation is answered no, it
    // writes nothing.
    void checksBeforeSaving()
    {
        openAs(QStringLiteral("h1"), QStringLiteral("一中学校"), kHost);
        ui::DialogScript script;
        child<QPushButton>("修改个人信息_按钮1")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("请选择需要修改的模型类别！")});
        selectHostCategory(QStringLiteral("C2"));
        box("竞赛负责_编辑框1")->clear();
        child<QPushButton>("修改个人信息_按钮1")->click();
        // The count is still 1 from the first click, which shows the empty-box check raised
        // nothing.
        QCOMPARE(script.messages().size(), 1);  // stops without a word
        QVERIFY(script.questions().isEmpty());
        box("竞赛负责_编辑框1")->setText(QStringLiteral("李"));
        script.answerConfirm(false);
        const QString before = contacts();
        child<QPushButton>("修改个人信息_按钮1")->click();
        QCOMPARE(contacts(), before);
    }

    // An entrant account sees, for each of its forms, the venue's host unit details, times and
    // registration grid. Selecting a form whose host unit is empty must clear every field and
    // leave only a zero totals row.
    void whereTheEntrantCompetes()
    {
        openAs(QStringLiteral("u1"), QStringLiteral("第一小学"), QString());
        auto* list = child<ui::ReportList>("个人信息_模型类别_超级列表框1");
        QCOMPARE(list->rowCount(), 2);  // C1 and C3; C9 is disabled
        selectEntrantCategory(QStringLiteral("C1"));
        QCOMPARE(box("单位名称_编辑框3")->text(), kHost);
        QCOMPARE(box("单位地址_编辑框2")->text(), QStringLiteral("解放路8号"));
        QCOMPARE(box("学校负责_编辑框2")->text(), QStringLiteral("赵校长"));
        QCOMPARE(box("竞赛电话_编辑框2")->text(), QStringLiteral("139"));
        QCOMPARE(box("所在区域_编辑框1")->text(), QStringLiteral("西湖区"));
        QCOMPARE(child<QPlainTextEdit>("竞赛公告_编辑框1")->toPlainText(), QStringLiteral("八点检录"));
        QCOMPARE(child<QDateEdit>("竞赛时间_日期框2")->date(), QDate(2026, 5, 1));
        QCOMPARE(child<QDateEdit>("竞赛截止_日期框1")->date(), QDate(2026, 4, 20));
        auto* grid = child<ui::CellGrid>("高级表格7");
        QCOMPARE(gridRows(grid), (QStringList{QStringLiteral("1|第一小学|小学|0571-1|王领队|139|李教练|138|2|2"),
                                              QStringLiteral("合计||||||||2|2")}));
        // A form that names no host unit: nothing of the previous venue stays.
        selectEntrantCategory(QStringLiteral("C3"));
        QCOMPARE(box("单位名称_编辑框3")->text(), QString());
        QCOMPARE(child<QPlainTextEdit>("竞赛公告_编辑框1")->toPlainText(), QString());
        QCOMPARE(child<QDateEdit>("竞赛时间_日期框2")->date(), QDate(1900, 12, 31));
        QCOMPARE(gridRows(grid), QStringList{QStringLiteral("合计||||||||0|0")});
    }

    // A unit saves its form at the venue while the host unit's own page saves
    // the host unit and that venue, in the interleaving that deadlocked: the
    // page's save waits for the host unit's row (another client holds it),
    // the form save starts meanwhile and waits too, then the row is let go.
    // Both go through, each at its first attempt.
    void formAndHostSavesOfOneVenueWaitForEachOther()
    {
        // holder takes kHost's row with FOR UPDATE, so the host save blocks on it. school and host
        // go through the write check as clients logged in as u1 and h1.
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        db::ConnectionPtr holder = db::connectDatabase(config_.connectionParams());
        db::ConnectionPtr school = clientOf(QStringLiteral("u1"), QString());
        db::ConnectionPtr host = clientOf(QStringLiteral("h1"), kHost);
        QVERIFY(root && holder && school && host);
        // The server session ids let waitsForRowLock, run on root, find each session in the
        // server's lock waits.
        const unsigned long schoolSession = school->threadId();
        const unsigned long hostSession = host->threadId();
        // Baselines of Com_begin, so the later differences count only the saves below.
        const qint64 schoolBegun = transactionsBegun(school.get());
        const qint64 hostBegun = transactionsBegun(host.get());
        QVERIFY(holder->beginTransaction());
        QVERIFY(holder->query(QStringLiteral("select dwmc from zvk_dddw where dwmc=? for update"), {kHost}).isValid());
        auto hostSaved = admin::ownunit::OwnHostSave::Failed;
        auto formSaved = registration::FormSave::Failed;
        std::thread hostPage([&] { hostSaved = saveHostPage(host.get(), QStringLiteral("131")); });
        // The form save starts only once the host save is known to be waiting on the row. This
        // fixes the order in which both queue up behind holder.
        const bool hostWaited = testdb::waitsForRowLock(root.get(), hostSession);
        std::thread unitPage([&] { formSaved = saveUnitForm(school.get(), QStringLiteral("u1"), QStringLiteral("132")); });
        const bool formWaited = testdb::waitsForRowLock(root.get(), schoolSession);
        // The rollback releases the row lock. Both threads then proceed, and the joins wait for
        // their outcomes.
        holder->rollback();
        hostPage.join();
        unitPage.join();
        QVERIFY(hostWaited);
        QVERIFY(formWaited);
        QCOMPARE(int(hostSaved), int(admin::ownunit::OwnHostSave::Saved));
        QCOMPARE(int(formSaved), int(registration::FormSave::Saved));
        // Exactly one transaction start per session means neither save was retried after being
        // chosen as a deadlock victim.
        QCOMPARE(transactionsBegun(host.get()) - hostBegun, qint64(1));
        QCOMPARE(transactionsBegun(school.get()) - schoolBegun, qint64(1));
        QVERIFY(contacts().contains(QStringLiteral("|131|")));
        // Field 0 of venueOf is jsgg, which saveHostPage set to the prefix followed by 131.
        QCOMPARE(venueOf(QStringLiteral("C1")).section(QLatin1Char('|'), 0, 0), QStringLiteral("公告131"));
        QCOMPARE(scalar(QStringLiteral("select lxdh from zvk_bmxxb where yhm='u1' and mxlb='C1'")), QStringLiteral("132"));
    }

    // Two units save their forms at the venue while the host unit's page
    // saves its contacts and the venue, over and over at once: no save fails,
    // and none had to run again as a deadlock victim.
    void formAndHostSavesAtOnce()
    {
        // All three threads wait at the latch, which releases them together once each has arrived.
        // Each thread then saves 25 times on its own connection, and failed counts unsaved
        // outcomes from every thread.
        constexpr int kRounds = 25;
        db::ConnectionPtr first = clientOf(QStringLiteral("u1"), QString());
        db::ConnectionPtr second = clientOf(QStringLiteral("u2"), QString());
        db::ConnectionPtr host = clientOf(QStringLiteral("h1"), kHost);
        QVERIFY(first && second && host);
        const qint64 begun[] = {transactionsBegun(first.get()), transactionsBegun(second.get()),
                                transactionsBegun(host.get())};
        std::atomic<int> failed{0};
        std::latch start(3);
        auto schoolSaves = [&](db::Connection* c, const QString& account) {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i)
                if (saveUnitForm(c, account, QString::number(1000 + i)) != registration::FormSave::Saved)
                    ++failed;
        };
        std::thread a([&] { schoolSaves(first.get(), QStringLiteral("u1")); });
        std::thread b([&] { schoolSaves(second.get(), QStringLiteral("u2")); });
        std::thread h([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i)
                if (saveHostPage(host.get(), QString::number(2000 + i)) != admin::ownunit::OwnHostSave::Saved)
                    ++failed;
        });
        a.join();
        b.join();
        h.join();
        QCOMPARE(failed.load(), 0);
        // A transaction count equal to kRounds on each session means every save went through at
        // its first attempt.
        QCOMPARE(transactionsBegun(first.get()) - begun[0], qint64(kRounds));
        QCOMPARE(transactionsBegun(second.get()) - begun[1], qint64(kRounds));
        QCOMPARE(transactionsBegun(host.get()) - begun[2], qint64(kRounds));
        // The host page's last round writes 2000 + 25 - 1 = 2024, and that value must be the
        // stored competition phone.
        QVERIFY(contacts().contains(QStringLiteral("|%1|").arg(2000 + kRounds - 1)));
    }
};

// Creates the application object the widgets need and runs every private slot, with init and
// cleanup around each. The moc include supplies the Q_OBJECT code for this class.
QTEST_MAIN(OwnUnitPagesTest)
#include "own_unit_pages_test.moc"
