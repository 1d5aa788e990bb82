// The client's clock in a time zone whose clocks skip the midnight of a day
// (America/Havana goes from 23:59:59 on 13 March 2027 to 01:00 on the 14th),
// against a server that keeps its own clock: a day is stored, read, compared
// and exported as that day, and a date or time the program cannot give is
// refused, never stored as nothing.
#include "admin/LocalExport.h"
#include "admin/OwnUnitStore.h"
#include "admin/PermissionsPage.h"
#include "admin/PersonalInfoPage.h"
#include "admin/SettingsRow.h"
#include "app/AppSetup.h"
#include "app/Session.h"
#include "exchange/AccessDatabase.h"
#include "exchange/LocalExportTables.h"
#include "registration/RegistrationPage.h"
#include "setup/ItemManagementPage.h"
#include "support/MdbTools.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include "registration/RegistrationTestSupport.h"
#include "setup/SetupPageDriving.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <memory>

using regtest::exec;
using regtest::rows;

namespace {

// Havana's clocks go from 23:59:59 on the 13th to 01:00 on the 14th, so a local QDateTime at 00:00
// on kDay is invalid (checked in initTestCase); every test uses kDay to show that a day still
// reaches the store, the pickers and the file as 00:00:00 on the 14th.
const QDate kDay(2027, 3, 14);  // no local midnight in the zone
// The one host unit name shared by the venue, host-unit, login and venue-choice setup, so those
// rows all refer to the same unit.
const QString kHost = QStringLiteral("一中");

// Finds a descendant widget of type T by object name; the name is decoded from UTF-8 so the
// Chinese object names written in this source match.
template <typename T>
T* child(QWidget* root, const char* name)
{
    return testui::findNamed<T>(root, QString::fromUtf8(name));
}

// Dereferences the lookup at once, so the named button must exist under root; the click runs the
// page's handler before returning.
void click(QWidget* root, const char* name) { child<QPushButton>(root, name)->click(); }

// "2027年3月14日" for "2027-03-14".
QString shownDay(const QString& isoDay)
{
    const QDate d = QDate::fromString(isoDay, Qt::ISODate);
    // The numbers go in as ints without zero padding, so "2027-03-01" becomes "2027年3月1日"; the
    // expected refusal texts are built from this.
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

// The server's clock for the login connection's session, as its own text.
void setServerClock(const QString& text)
{
    // MySQL's unix_timestamp reads the text in the session's zone and "set timestamp" pins that
    // session's NOW() to it, so the server's clock reads back as the same text whatever the
    // client's zone is.
    exec(QStringLiteral("set timestamp = unix_timestamp(?)"), {text});
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The client's copy keeps the same wall time labelled UTC: for "2027-03-14 00:30:00" a local
    // QDateTime would be invalid, since that half hour is skipped in Havana, but a UTC one is
    // valid.
    app::loginState().serverNow = QDateTime(t.date(), t.time(), Qt::UTC);
}

}  // namespace

// Runs every slot under TZ=America/Havana; config_ holds the fresh database's configuration, which
// initTestCase fills and the later slots reuse.
class MidnightClockChangeTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

public:
    // Before Qt or the C library first read the zone.
    static void initMain()
    {
        qputenv("TZ", "America/Havana");
        // tzset makes the C library re-read TZ now, so localtime and Qt's local time both use
        // Havana from the start.
        tzset();
    }

private slots:
    // The zone is checked before anything else because, if TZ were not in force, kDay would have a
    // local midnight and every later test would pass without meeting the skipped hour.
    void initTestCase()
    {
        // The zone is in force: the day has no local midnight.
        QVERIFY(!QDateTime(kDay, QTime(0, 0)).isValid());
        // The day before still has its midnight, which shows that the invalid value above comes
        // from the skip and not from a zone that failed to load.
        QVERIFY(QDateTime(kDay.addDays(-1), QTime(0, 0)).isValid());
        // QTEST_MAIN builds a QApplication for this widget test, and the cast relies on that.
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        app::clientConfiguration() = config_;
    }

    // Each test starts from reset tables, the server's own clock and a super-admin login, so no
    // row, pinned clock or user carries over from the test before.
    void init()
    {
        testdb::resetTables(config_);
        exec(QStringLiteral("set timestamp = default"));
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    // Runs even when a QCOMPARE returns early, so a clock pinned by setServerClock never outlives
    // its test.
    void cleanup() { exec(QStringLiteral("set timestamp = default")); }

    // ------------------------------------------------ binding and reading

    void aValueIsStoredAndReadAsWritten_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        // A QDate is bound as its midnight text, although no local QDateTime can hold 00:00 on
        // this day.
        QTest::newRow("the day") << QVariant(kDay) << "2027-03-14 00:00:00";
        QTest::newRow("the day before") << QVariant(kDay.addDays(-1)) << "2027-03-13 00:00:00";
        // A UTC-labelled value is stored as its own wall time, 00:30:05, which the local clock
        // never shows on the 14th.
        QTest::newRow("a moment the local clock skips")
            << QVariant(QDateTime(kDay, QTime(0, 30, 5), Qt::UTC)) << "2027-03-14 00:30:05";
        // A null QVariant of the date type is the one way to ask for SQL NULL; the next test shows
        // that an invalid value is refused instead.
        QTest::newRow("no date, asked for") << QVariant(QMetaType::fromType<QDate>()) << "NULL";
        QTest::newRow("no date-time, asked for") << QVariant(QMetaType::fromType<QDateTime>()) << "NULL";
    }
    // Each value is bound in an update, read back as text through coalesce, and then read back
    // again through readDateTime, so both the stored form and the read form are checked.
    void aValueIsStoredAndReadAsWritten()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        const db::SqlStatus st = regtest::conn()->exec(
            QStringLiteral("update zvk_qxsz set bmkqsj=? where ID='347188'"), {value});
        QVERIFY2(st.ok, qPrintable(st.error.message));
        // coalesce turns NULL into the text 'NULL', so one string comparison covers the null rows
        // and the dated rows.
        QCOMPARE(regtest::scalar(QStringLiteral("select coalesce(bmkqsj, 'NULL') from zvk_qxsz")), stored);
        const QDateTime read = regtest::conn()->query(QStringLiteral("select bmkqsj from zvk_qxsz")).readDateTime(
            QStringLiteral("bmkqsj"));
        if (stored == QLatin1String("NULL")) {
            QVERIFY(!read.isValid());
            return;
        }
        // The read must be valid and give back the stored text, e.g. "2027-03-14 00:00:00", which
        // a local-time value for that midnight could not hold.
        QVERIFY(read.isValid());
        QCOMPARE(read.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), stored);
        QCOMPARE(read.date(), QDate::fromString(stored.left(10), Qt::ISODate));
    }

    // A date or date-time that holds no readable value fails the statement,
    // which changes nothing; only a null value asks for NULL.
    void anUnreadableValueFailsTheStatement_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("an invalid date") << QVariant(QDate());
        QTest::newRow("an invalid date-time") << QVariant(QDateTime());
        // Its date and time are both set, but as a local time it is invalid (see initTestCase); it
        // is not a null variant, so it must not be stored as NULL.
        QTest::newRow("a local midnight the clock skips") << QVariant(QDateTime(kDay, QTime(0, 0)));
    }
    void anUnreadableValueFailsTheStatement()
    {
        QFETCH(QVariant, value);
        // Known old values are written first, so the check after the failed update can show that
        // neither column changed.
        exec(QStringLiteral("update zvk_qxsz set bmkqsj='2026-03-01 00:00:00', ckbt='旧标题'"));
        const db::SqlStatus st = regtest::conn()->exec(
            QStringLiteral("update zvk_qxsz set ckbt='新标题', bmkqsj=? where ID='347188'"), {value});
        QVERIFY(!st.ok);
        QVERIFY(st.error.isSet());
        QCOMPARE(st.error.userMessage(), QStringLiteral("操作失败！"));
        QCOMPARE(rows(QStringLiteral("select ckbt, coalesce(bmkqsj, 'NULL') from zvk_qxsz")),
                 QStringList{QStringLiteral("旧标题|2026-03-01 00:00:00")});
    }

    // ------------------------------------------------ the saves

    void categorySaveKeepsTheDays_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("增加") << "模型类别增加_按钮8" << "添加成功!";
        QTest::newRow("修改") << "模型类别修改_按钮11" << "修改成功！";
    }
    // Each row starts from category AB with its venue at the host; the add row fills in a new
    // category CD, the edit row chooses AB.
    void categorySaveKeepsTheDays()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        setuptest::addHostUnits(regtest::conn());
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) "
                            "values ('AB', '航空模型', 'Y', '2026-03-01', '2026-04-30', 4, 'Y', '2026-01-02')"));
        exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values ('AB', '一中', 'Y')"));
        setup::ItemManagementPage page;
        page.load();
        auto* list = child<ui::ReportList>(&page, "模型类别_超级列表框1");
        const bool adding = button.contains(QStringLiteral("增加"));
        if (adding) {
            // The add path begins from the list's context-menu signal, emitted directly with an
            // empty point, and then fills in code, name, limit and venue.
            emit list->customContextMenuRequested(QPoint());
            child<QLineEdit>(&page, "编辑框5")->setText(QStringLiteral("CD"));
            child<QLineEdit>(&page, "编辑框6")->setText(QStringLiteral("车辆模型"));
            child<QLineEdit>(&page, "最大选择项目_编辑框4")->setText(QStringLiteral("3"));
            setuptest::chooseVenues(&page, {{kHost, false}});
        } else {
            setuptest::chooseRow(list, 0, QStringLiteral("AB"));
        }
        auto* opens = child<QDateEdit>(&page, "模型类别_起始日期框1");
        auto* closes = child<QDateEdit>(&page, "模型类别_结束日期框2");
        // The day before has a local midnight and kDay has none, so both kinds of day go through
        // the same save.
        opens->setDate(kDay.addDays(-1));
        closes->setDate(kDay);
        // The script records the dialog messages shown after it is created; clear() empties that
        // record before the second save.
        ui::DialogScript script;
        click(&page, button.toUtf8().constData());
        QCOMPARE(script.messages(), QStringList{message});
        const QString code = adding ? QStringLiteral("CD") : QStringLiteral("AB");
        // Binding the code reads the row that was just saved, CD when adding and AB when changing.
        QCOMPARE(rows(QStringLiteral("select coalesce(qsrq, 'NULL'), coalesce(jsrq, 'NULL') from zvk_mxlb where lbdm=?"),
                      {code}),
                 QStringList{QStringLiteral("2027-03-13 00:00:00|2027-03-14 00:00:00")});

        // Chosen again, the boxes show the days; saved again, nothing has changed.
        page.load();
        setuptest::chooseRow(list, 0, code);
        QCOMPARE(opens->date(), kDay.addDays(-1));
        QCOMPARE(closes->date(), kDay);
        script.clear();
        // The second save uses the modify button in both rows, so an added category must also
        // survive being edited and saved again without change.
        click(&page, "模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(rows(QStringLiteral("select qsrq, jsrq from zvk_mxlb where lbdm=?"), {code}),
                 QStringList{QStringLiteral("2027-03-13 00:00:00|2027-03-14 00:00:00")});
    }

    void settingsSaveKeepsTheDays()
    {
        admin::PermissionsPage page;
        page.load();
        child<QDateEdit>(&page, "日期框1")->setDate(kDay);
        child<QDateEdit>(&page, "日期框2")->setDate(kDay);
        ui::DialogScript script;
        click(&page, "按钮24");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        // concat joins both columns with '|' so one scalar compares both at once.
        const QString stored = QStringLiteral("select concat(coalesce(bmkqsj, 'NULL'), '|', coalesce(bmgbsj, 'NULL')) "
                                              "from zvk_qxsz");
        QCOMPARE(regtest::scalar(stored), QStringLiteral("2027-03-14 00:00:00|2027-03-14 00:00:00"));

        // Shown again and saved again, as the row holds them.
        page.load();
        QCOMPARE(child<QDateEdit>(&page, "日期框1")->date(), kDay);
        QCOMPARE(child<QDateEdit>(&page, "日期框2")->date(), kDay);
        script.clear();
        click(&page, "按钮24");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功")});
        QCOMPARE(regtest::scalar(stored), QStringLiteral("2027-03-14 00:00:00|2027-03-14 00:00:00"));

        // The next start reads them as they are.
        QVERIFY(app::loadSystemSettings(regtest::conn()));
        // Both bounds must be valid at 00:00 on kDay; by initTestCase a local-time value could not
        // be, so the loaded settings cannot hold them as plain local times.
        for (const QDateTime& bound : {app::systemSettings().registrationOpensAt,
                                       app::systemSettings().registrationClosesAt}) {
            QVERIFY(bound.isValid());
            QCOMPARE(bound.date(), kDay);
            QCOMPARE(bound.time(), QTime(0, 0));
        }
    }

    void ownHostUnitSaveKeepsTheDays()
    {
        regtest::addUnit(QStringLiteral("h1"), QStringLiteral("一中学校"));
        regtest::addHostUnit(kHost, QStringLiteral("一中学校|h1"));
        exec(QStringLiteral("update zvk_dddw set dwdz='解放路8号', xxfz='赵校长', xxdh='0571-8', jsfz='钱老师', "
                            "jsdh='139' where dwmc=?"),
             {kHost});
        regtest::addCategory(QStringLiteral("C1"), QStringLiteral("航空模型"));
        regtest::addVenue(QStringLiteral("C1"), kHost, QStringLiteral("N"), QStringLiteral("Y"));
        // The login switches to unit h1, which hosts kHost, as the page's own-unit save needs.
        testdb::setLoggedIn(QStringLiteral("h1"), db::UserRole::Unit, QStringLiteral("一中学校"), kHost);
        admin::PersonalInfoPage page;
        page.load();
        auto* categories = child<ui::ReportList>(&page, "个人信息_模型类别_超级列表框4");
        setuptest::chooseRow(categories, 0, QStringLiteral("C1"));
        child<QDateEdit>(&page, "竞赛时间_日期框1")->setDate(kDay);
        child<QDateEdit>(&page, "竞赛截止_日期框2")->setDate(kDay);
        ui::DialogScript script;
        // The save asks for confirmation first; the answer is queued before the click, and queued
        // again after clear() for the second save.
        script.answerConfirm(true);
        click(&page, "修改个人信息_按钮1");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("成功")});
        const QString stored = QStringLiteral("select concat(coalesce(jsrq, 'NULL'), '|', coalesce(jsbmjz, 'NULL')) "
                                              "from zvk_mxjsdw where mxlb='C1'");
        QCOMPARE(regtest::scalar(stored), QStringLiteral("2027-03-14 00:00:00|2027-03-14 00:00:00"));

        // Chosen again, the pickers show the day; saved again, nothing has changed.
        categories->clearSelection();
        setuptest::chooseRow(categories, 0, QStringLiteral("C1"));
        QCOMPARE(child<QDateEdit>(&page, "竞赛时间_日期框1")->date(), kDay);
        QCOMPARE(child<QDateEdit>(&page, "竞赛截止_日期框2")->date(), kDay);
        script.clear();
        script.answerConfirm(true);
        click(&page, "修改个人信息_按钮1");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("成功")});
        QCOMPARE(regtest::scalar(stored), QStringLiteral("2027-03-14 00:00:00|2027-03-14 00:00:00"));
    }

    // The stores refuse a date-time the program cannot give (here a local
    // midnight the clock skips) and write nothing, rather than store nothing.
    void storesRefuseADateTimeThatCannotBeGiven()
    {
        const QDateTime skipped(kDay, QTime(0, 0));
        exec(QStringLiteral("update zvk_qxsz set bmkqsj='2026-03-01 00:00:00', bmgbsj='2026-03-31 00:00:00', "
                            "ckbt='旧标题'"));
        const std::optional<app::SystemSettings> read = admin::settingsrow::readSettingsRow(regtest::conn());
        QVERIFY(read);
        app::SystemSettings changed = *read;
        changed.titlePrefix = QStringLiteral("新标题");
        changed.registrationClosesAt = skipped;
        // The write is given both the row as read and the wanted row; the Failed outcome must come
        // with the old title and close date still stored.
        const admin::CheckedWrite saved = admin::settingsrow::writeSettingsRowOver(regtest::conn(), *read, changed);
        QCOMPARE(saved.outcome, admin::CheckedOutcome::Failed);
        QCOMPARE(rows(QStringLiteral("select ckbt, coalesce(bmgbsj, 'NULL') from zvk_qxsz")),
                 QStringList{QStringLiteral("旧标题|2026-03-31 00:00:00")});

        regtest::addHostUnit(kHost, QStringLiteral("一中学校|h1"));
        exec(QStringLiteral("update zvk_dddw set dwdz='解放路8号' where dwmc=?"), {kHost});
        regtest::addCategory(QStringLiteral("C1"), QStringLiteral("航空模型"));
        regtest::addVenue(QStringLiteral("C1"), kHost, QStringLiteral("N"), QStringLiteral("Y"));
        exec(QStringLiteral("update zvk_mxjsdw set jsrq='2026-05-01 00:00:00', jsbmjz='2026-04-20 00:00:00'"));
        const admin::ownunit::VenueRead venue = admin::ownunit::readVenue(regtest::conn(), QStringLiteral("C1"), kHost);
        QVERIFY(venue.ok && venue.exists);
        admin::ownunit::HostUnitContacts contacts;
        contacts.address = QStringLiteral("解放路8号");
        // The old contacts match the stored address, and only the address changes, so finding
        // 解放路8号 still there shows that the contacts part was not written either.
        admin::ownunit::HostUnitContacts newContacts = contacts;
        newContacts.address = QStringLiteral("新地址");
        admin::ownunit::VenueChange change;
        change.category = QStringLiteral("C1");
        change.read = venue.venue;
        change.participation = QStringLiteral("Y");
        change.competitionAt = skipped;
        // The deadline's local midnight exists (see initTestCase), so only competitionAt is
        // unreadable in this save.
        change.deadlineAt = QDateTime(kDay.addDays(-1), QTime(0, 0));
        const admin::ownunit::OwnHostSaveResult result =
            admin::ownunit::saveOwnHostUnit(regtest::conn(), kHost, contacts, newContacts, change);
        QCOMPARE(result.outcome, admin::ownunit::OwnHostSave::Failed);
        QCOMPARE(rows(QStringLiteral("select dwdz from zvk_dddw where dwmc=?"), {kHost}),
                 QStringList{QStringLiteral("解放路8号")});
        QCOMPARE(rows(QStringLiteral("select jsrq, jsbmjz from zvk_mxjsdw")),
                 QStringList{QStringLiteral("2026-05-01 00:00:00|2026-04-20 00:00:00")});
    }

    // ------------------------------------------------ the period checks

    // 添加 on the registration page with an athlete limit of 0: a period
    // that refuses shows its message, one that admits lets the limit speak.
    void registrationPeriodsAreDays_data()
    {
        QTest::addColumn<QString>("period");  // whose bounds are tested: "settings" or "category"
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("closes");
        QTest::addColumn<QString>("now");     // the server's clock
        QTest::addColumn<bool>("admitted");
        const QString before = QStringLiteral("2027-03-01"), after = QStringLiteral("2027-03-31");
        const QString day = QStringLiteral("2027-03-14");
        for (const char* period : {"category", "settings"}) {
            // Row names read like "category closing on the day, on it"; the lambda also fills the
            // period column before the row's other values.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(period), QLatin1String(name))))
                       << QString::fromLatin1(period);
            };
            row("closing on the day, ten days before") << before << day << "2027-03-04 09:00:00" << true;
            row("closing on the day, the day before") << before << day << "2027-03-13 23:30:00" << true;
            // The close bound counts as the whole day: 00:30 on the 14th is admitted, while 08:00
            // on the 15th (next row) is refused. 00:30 is also inside the hour that Havana's clock
            // skips.
            row("closing on the day, on it") << before << day << "2027-03-14 00:30:00" << true;
            row("closing on the day, the day after") << before << day << "2027-03-15 08:00:00" << false;
            row("opening on the day, months early") << day << after << "2026-12-15 10:00:00" << false;
            // An opening day starts at its midnight on the server's clock: 23:30 on the 13th is
            // refused and 00:30 on the 14th is admitted.
            row("opening on the day, the day before") << day << after << "2027-03-13 23:30:00" << false;
            row("opening on the day, on it") << day << after << "2027-03-14 00:30:00" << true;
        }
    }
    void registrationPeriodsAreDays()
    {
        QFETCH(QString, period);
        QFETCH(QString, opens);
        QFETCH(QString, closes);
        QFETCH(QString, now);
        QFETCH(bool, admitted);
        const bool ofCategory = period == QLatin1String("category");
        // The period not under test gets bounds that cover every "now" in the data, so only the
        // tested period can refuse.
        const QString wideOpens = QStringLiteral("2026-01-01"), wideCloses = QStringLiteral("2027-12-31");
        regtest::addUnit(QStringLiteral("u1"), QStringLiteral("第一中学"));
        regtest::addHostUnit(kHost, QStringLiteral("第一中学|u1"));
        regtest::addCategory(QStringLiteral("C1"), QStringLiteral("航空模型"), QStringLiteral("N"), 3,
                             (ofCategory ? opens : wideOpens) + QStringLiteral(" 00:00:00"),
                             (ofCategory ? closes : wideCloses) + QStringLiteral(" 00:00:00"));
        regtest::addVenue(QStringLiteral("C1"), kHost, QStringLiteral("Y"), QString());
        regtest::addForm(QStringLiteral("u1"), QStringLiteral("C1"), 1, QStringLiteral("第一中学"));
        // mxbmrs=0 makes an admitted attempt end at the athlete limit message instead of saving.
        exec(QStringLiteral("update zvk_qxsz set bmkqsj=?, bmgbsj=?, mxbmrs=0"),
             {(ofCategory ? wideOpens : opens) + QStringLiteral(" 00:00:00"),
              (ofCategory ? wideCloses : closes) + QStringLiteral(" 00:00:00")});
        // This must follow the update so the loaded settings hold the bounds under test.
        QVERIFY(app::loadSystemSettings(regtest::conn()));  // as the login reads it
        testdb::setLoggedIn(QStringLiteral("u1"), db::UserRole::Unit, QStringLiteral("第一中学"), kHost);
        // Pins both the session's NOW() and loginState().serverNow to the row's moment before the
        // page loads.
        setServerClock(now);

        registration::RegistrationPage page;
        page.load();
        setuptest::chooseRow(child<ui::ReportList>(&page, "模型类别_超级列表框2"), 0, QStringLiteral("C1"));
        ui::DialogScript script;
        click(&page, "按钮11");
        const QString refusal =
            ofCategory ? QStringLiteral("该模型类别报名日期：%1—%2，请在该时段报名或修改！").arg(shownDay(opens), shownDay(closes))
                       : QStringLiteral("请在%1至%2间报名或修改！").arg(shownDay(opens), shownDay(closes));
        const QString limit = QStringLiteral("单个类别最多报名人数为0,不能再继续报名。");
        // Exactly one message is expected: the refusal when the period shuts, otherwise the limit
        // message.
        QCOMPARE(script.messages(), QStringList{admitted ? limit : refusal});
    }

    // ------------------------------------------------ the Access export

    void exportKeepsTheDays()
    {
        // sqrq falls in the skipped half hour and dlrq on the missing midnight, so the export is
        // checked on both kinds of value.
        exec(QStringLiteral("insert into zvk_yhb (yhm, yhlx, xm, sqrq, dlrq) values ('u1', '1', '王', "
                            "'2027-03-14 00:30:00', '2027-03-14 00:00:00')"));
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, scrq) values "
                            "('A1', '航空模型', 'Y', '2027-03-13 00:00:00', '2027-03-14 00:00:00', 3, "
                            "'2027-03-14 00:00:00')"));
        exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc) values ('A1', 'X1', '手掷')"));
        exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, zb, csrs) values ('u1', 'A1', '第一中学', 1, 1)"));
        exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, zb, mxxm) values ('u1', 'A1', '1', '甲', 1, "
                            "'X1')"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("本地.mdb"));
        // The export is given its own connection, built from config_, instead of the login
        // connection.
        db::ConnectionPtr worker = db::connectDatabase(config_.connectionParams());
        const admin::localexport::Outcome out = admin::localexport::exportToLocalDatabase(worker.get(), file, QString());
        // The whole message is compared, including the record count.
        QCOMPARE(out.message(), QStringLiteral("导出5记录成功！"));
        const testmdb::Table categories = testmdb::exportTable(file, QStringLiteral("bd_mxlb"));
        QVERIFY(categories.ok);
        QCOMPARE(categories.field(0, "qsrq"), QStringLiteral("2027-03-13 00:00:00"));
        QCOMPARE(categories.field(0, "jsrq"), QStringLiteral("2027-03-14 00:00:00"));
        const testmdb::Table users = testmdb::exportTable(file, QStringLiteral("bd_yhb"));
        QCOMPARE(users.field(0, "sqrq"), QStringLiteral("2027-03-14 00:30:00"));
        QCOMPARE(users.field(0, "dlrq"), QStringLiteral("2027-03-14 00:00:00"));

        // A day handed to the file as a date is its midnight, not the zone's first hour of it.
        const QString direct = dir.filePath(QStringLiteral("日期.mdb"));
        exchange::AccessDatabasePtr access = exchange::openAccessDatabase(direct, QString());
        QVERIFY(access);
        QVariantList row;
        // The row follows bd_mxlb's column order from localExportTables, with every column null
        // except jsrq, which gets kDay as a plain QDate.
        for (const auto& table : exchange::localExportTables())
            if (table.name == QLatin1String("bd_mxlb"))
                for (const auto& column : table.columns)
                    row << (column.name == QLatin1String("jsrq") ? QVariant(kDay) : QVariant());
        QVERIFY(exchange::executeAccessStatement(access.get(), QStringLiteral("bd_mxlb"), row));
        // The database is closed before the file is read back through testmdb.
        QVERIFY(exchange::closeAccessDatabase(access.get()));
        QCOMPARE(testmdb::exportTable(direct, QStringLiteral("bd_mxlb")).field(0, "jsrq"),
                 QStringLiteral("2027-03-14 00:00:00"));
    }
};

// QTEST_MAIN calls initMain before it builds the QApplication, which is what lets TZ take effect
// first.
QTEST_MAIN(MidnightClockChangeTest)
#include "midnight_clock_change_test.moc"
