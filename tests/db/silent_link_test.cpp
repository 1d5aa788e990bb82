// A client whose network goes silent in the middle of a save (no close
// reaches the server: Wi-Fi lost, a NAT that dropped the flow, a cable
// pulled): the session it leaves behind lets go of its locks within the
// session's idle bound, or at once when the client connects again, so that
// another school's save of the same rows goes through; and a save that
// waits for a row another user holds is told as such, not as a lost
// connection, and is not sent again over a new connection.
#include "admin/SettingsRow.h"
#include "registration/AthleteSave.h"
#include "registration/RegistrationTestSupport.h"
#include "support/StatementBreakingProxy.h"
#include "ui/Dialogs.h"

#include <QElapsedTimer>
#include <QtTest>
#include <thread>

using namespace regtest;
using registration::AthleteSaveInput;
using registration::AthleteSaveResult;
using registration::SaveStatus;
using Cut = testdb::StatementBreakingProxy::Cut;

namespace {

const QString kCat = QStringLiteral("TK");
const QString kSchool1 = QStringLiteral("school1");
const QString kSchool2 = QStringLiteral("school2");
const QString kCategoryLock = QStringLiteral("select lbdm from zvk_mxlb where lbdm=? for update");

// Well inside the fifteen seconds a row lock is waited for on the pages'
// connections: a save that got through by then did not wait out a lock
// wait, let alone a read timeout.
constexpr qint64 kWithinTheBoundMs = 12000;

// An add of one athlete with item TK01, as a school's dialog hands it over.
AthleteSaveInput addOf(const QString& account, const QString& number, const QString& name)
{
    AthleteSaveInput in;
    in.mode = 1;
    in.account = account;
    in.category = kCat;
    in.group = 1;
    in.usesMembership = QStringLiteral("N");
    in.maxItemsPerAthlete = 2;
    in.maxAthletesPerForm = 30;
    in.currentYear = 2026;
    in.actor = {account, db::UserRole::Unit, QString()};
    in.entryNumber = number;
    in.name = name;
    in.unitText = QStringLiteral("校");
    in.groupText = QStringLiteral("小学");
    in.sex = QStringLiteral("男");
    registration::AthleteItemRow row;
    row.code = QStringLiteral("TK01");
    row.name = QStringLiteral("手掷飞机");
    row.ticked = true;
    in.rows << row;
    return in;
}

}  // namespace

class SilentLinkTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;

    // A client of the program reaching the server through proxy, with the
    // read timeout and idle bound given (the pages' own otherwise).
    db::ConnectionPtr through(const testdb::StatementBreakingProxy& proxy, int readTimeoutSeconds,
                              int idleTransactionSeconds)
    {
        db::ConnectionParams params = config_.connectionParams();
        params.host = QStringLiteral("127.0.0.1");
        params.port = proxy.port();
        params.readTimeoutSeconds = params.writeTimeoutSeconds = readTimeoutSeconds;
        params.idleTransactionSeconds = idleTransactionSeconds;
        db::ConnectionPtr c = db::connectDatabase(params);
        if (c)
            c->exec(QStringLiteral("set names 'GBK' "));
        return c;
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        testdb::resetTables(config_);
        addUnit(kSchool1, QStringLiteral("杭州市第一中学"));
        addUnit(kSchool2, QStringLiteral("杭州市第二中学"));
        addCategory(kCat, QStringLiteral("弹射模型"), QStringLiteral("N"));
        addItem(kCat, {QStringLiteral("TK01"), QStringLiteral("手掷飞机")});
        addForm(kSchool1, kCat, 1, QStringLiteral("杭州市第一中学"));
        addForm(kSchool2, kCat, 1, QStringLiteral("杭州市第二中学"));
    }

    // school1's link goes silent right after its save locked the category.
    // Its client either never speaks again (a program that hangs, a laptop
    // closed: the server's idle bound ends the session) or gives the
    // statement up and connects again (it ends its own earlier session at
    // once). school2, on a healthy link and with the pages' own limits,
    // saves into the same category meanwhile; school1's repeat then stores
    // its athlete once.
    void aSilentSessionLetsGoOfItsLocks_data()
    {
        QTest::addColumn<int>("readTimeout");
        QTest::addColumn<int>("idleBound");
        QTest::newRow("its client gone") << 120 << 3;
        QTest::newRow("its client comes back") << 3 << 600;
    }
    void aSilentSessionLetsGoOfItsLocks()
    {
        QFETCH(int, readTimeout);
        QFETCH(int, idleBound);
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionPtr school1 = through(proxy, readTimeout, idleBound);
        QVERIFY(school1);
        proxy.cutNext(kCategoryLock, Cut::SilentAfterTheAnswer);
        AthleteSaveResult first;
        std::thread save1([&] { first = registration::saveAthlete(school1.get(), addOf(kSchool1, QStringLiteral("A001"), QStringLiteral("张三"))); });
        QTRY_VERIFY_WITH_TIMEOUT(proxy.hasCut(), 10000);

        db::ConnectionPtr school2 = app::openDatabaseConnection();
        QVERIFY(school2);
        QElapsedTimer clock;
        clock.start();
        const AthleteSaveResult second =
            registration::saveAthlete(school2.get(), addOf(kSchool2, QStringLiteral("B001"), QStringLiteral("李四")));
        const qint64 waited = clock.elapsed();

        // The network finally reports the route lost to a client still waiting.
        proxy.closeSilentLinks();
        save1.join();
        QVERIFY2(second.status == SaveStatus::Saved, qPrintable(second.error.message));
        QVERIFY2(waited < kWithinTheBoundMs, qPrintable(QString::number(waited)));
        QCOMPARE(first.status, SaveStatus::Failed);
        QVERIFY2(db::isConnectionLost(first.error), qPrintable(first.error.message));

        // school1 presses 报名 again.
        const AthleteSaveResult again =
            registration::saveAthlete(school1.get(), addOf(kSchool1, QStringLiteral("A001"), QStringLiteral("张三")));
        QVERIFY2(again.status == SaveStatus::Saved, qPrintable(again.error.message));
        QCOMPARE(rows(QStringLiteral("select yhm, sfzh, mxxm from zvk_xsbm order by yhm")),
                 (QStringList{QStringLiteral("school1|A001|TK01"), QStringLiteral("school2|B001|TK01")}));
        QCOMPARE(totalsAgainstEntries(kSchool1, kCat), QStringLiteral("1|1 against 1|1"));
        QCOMPARE(totalsAgainstEntries(kSchool2, kCat), QStringLiteral("1|1 against 1|1"));
    }

    // A single write of a logged-in session runs in a transaction of its
    // own with the session's check: a link that goes silent before its
    // COMMIT leaves the settings row locked. Another client's save of the
    // row goes through within the idle bound; the first, whose COMMIT never
    // reached the server, is told of the lost connection, and its change is
    // not stored.
    void aSilentSingleWriteLetsGoOfItsLock()
    {
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionPtr first = through(proxy, 120, 3);
        QVERIFY(first);
        first->setWriteCheck({QStringLiteral("select 1"), {}});
        std::optional<app::SystemSettings> read = admin::settingsrow::readSettingsRow(conn());
        QVERIFY(read);
        app::SystemSettings mine = *read, theirs = *read;
        mine.titlePrefix = QStringLiteral("第一个客户端");
        theirs.titlePrefix = QStringLiteral("第二个客户端");

        proxy.cutNext(QStringLiteral("update zvk_qxsz"), Cut::SilentAfterTheAnswer);
        db::SqlStatus firstWrite;
        std::thread write1([&] { firstWrite = admin::settingsrow::writeSettingsRow(first.get(), mine); });
        QTRY_VERIFY_WITH_TIMEOUT(proxy.hasCut(), 10000);

        db::ConnectionPtr second = app::openDatabaseConnection();
        QVERIFY(second);
        QElapsedTimer clock;
        clock.start();
        const db::SqlStatus secondWrite = admin::settingsrow::writeSettingsRow(second.get(), theirs);
        const qint64 waited = clock.elapsed();
        proxy.closeSilentLinks();
        write1.join();

        QVERIFY2(secondWrite.ok, qPrintable(secondWrite.error.message));
        QVERIFY2(waited < kWithinTheBoundMs, qPrintable(QString::number(waited)));
        QCOMPARE(firstWrite.error.kind, db::ErrorKind::ConnectionLost);
        QCOMPARE(scalar(QStringLiteral("select ckbt from zvk_qxsz")), theirs.titlePrefix);
    }

    // Another user holds the category in a transaction that is alive: the
    // save waits for it as long as it may, and once more, then says that
    // the record is being changed by another user. It keeps its connection:
    // the wait is not taken for a lost one and not sent again over a new
    // connection.
    void aRowHeldByAnotherUserIsToldAsSuch()
    {
        db::ConnectionPtr holder = testdb::rootConnection(config_.databaseName);
        QVERIFY(holder->beginTransaction());
        QCOMPARE(holder->query(kCategoryLock, {kCat}).rowCount(), 1);

        testdb::StatementBreakingProxy proxy(config_.databasePort);
        // A read timeout of 12 s: the row lock is waited for 9 s, twice. The
        // 3 s between the wait and the read timeout are what a loaded machine
        // needs to bring the server's answer through the proxy in time.
        db::ConnectionPtr school2 = through(proxy, 12, 30);
        QVERIFY(school2);
        const unsigned long session = school2->threadId();
        const AthleteSaveResult saved =
            registration::saveAthlete(school2.get(), addOf(kSchool2, QStringLiteral("B001"), QStringLiteral("李四")));
        holder->rollback();

        QCOMPARE(saved.status, SaveStatus::Failed);
        QCOMPARE(saved.error.kind, db::ErrorKind::Statement);
        QCOMPARE(saved.error.code, 1205u);
        QCOMPARE(school2->threadId(), session);
        QCOMPARE(proxy.connectionCount(), 1);
        // Waited for once more after the first wait, and no further.
        QCOMPARE(proxy.timesRun(kCategoryLock), 2);
        QCOMPARE(ui::writeFailureText(saved.error, QStringLiteral("报名失败！")),
                 QStringLiteral("报名失败！\n该记录正在被其他用户修改，本次操作未执行，请稍后再试。"));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_xsbm")), qint64(0));
    }
};

QTEST_MAIN(SilentLinkTest)
#include "silent_link_test.moc"
