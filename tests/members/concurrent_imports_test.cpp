// Member imports of overlapping sheets at once, each on its own connection:
// a transaction of members that another client deadlocks on every attempt
// goes again in smaller ones, so that both imports finish with every member
// stored once and their counts exact; an import that ends inside such a
// transaction's parts (a lost connection, a removed account, a member that
// cannot get through even alone) ends as exactly as anywhere else.
#include "app/AccountWriteCheck.h"
#include "members/MemberExchange.h"

#include "MembersTestSupport.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace members;
using namespace memtest;

namespace {

// The member at place i of the sheets (from 0).
QString memberAt(int i) { return memberBorn(2011, i); }
const QString kSheetMembers = QStringLiteral("3201022011%");

// A sheet of the members at those places, of the unit.
void writeMembers(const QString& path, const QList<int>& places, const QString& unit)
{
    QList<QVariantList> records;
    for (int i : places)
        records.append(QVariantList{QStringLiteral("会员%1").arg(i), memberAt(i), i % 2 ? "女" : "男", "", unit});
    writeSheet(path, kMemberTitles, records);
}

// A sheet of count new members of the unit, from the first up or from the
// last down.
void writeMembers(const QString& path, int count, bool downwards, const QString& unit)
{
    QList<int> places;
    for (int k = 0; k < count; ++k)
        places << (downwards ? count - 1 - k : k);
    writeMembers(path, places, unit);
}

// Rows of a client's own that its transaction adds before it takes part in
// a case: where two transactions wait for each other, the server rolls back
// the one that has written less, the import's.
bool addRowsOfItsOwn(db::Connection* connection, int year)
{
    QStringList values;
    QVariantList numbers;
    for (int i = 0; i < 1000; ++i) {
        values << QStringLiteral("(?, '别人')");
        numbers << memberBorn(year, i);
    }
    return connection->exec(QStringLiteral("insert into zvk_hyb (hyh, xm) values ") + values.join(QLatin1Char(',')),
                            numbers)
        .ok;
}

// Another session as the server shows it to its owner, asked again and again
// until what is asked for holds (true), the import has ended or about a
// minute has passed.
class SessionWatch {
public:
    explicit SessionWatch(const std::atomic<bool>& importEnded)
        : root_(testdb::rootConnection()), importEnded_(importEnded)
    {
    }

    // The session's transaction waits for a row lock. The list of
    // transactions is refreshed only when it has not been read for a tenth
    // of a second: it may still show a wait that has ended.
    bool waitsForRowLock(unsigned long session)
    {
        return until(150, [&] {
            return root_
                       ->query(QStringLiteral("select count(*) from information_schema.innodb_trx "
                                              "where trx_mysql_thread_id=? and trx_state='LOCK WAIT'"),
                               {qulonglong(session)})
                       .readText(0) == QLatin1String("1");
        });
    }
    // The session runs an insert and has for at least milliseconds (the list
    // of sessions is never out of date).
    bool runsAnInsert(unsigned long session, int milliseconds = 0)
    {
        return until(10, [&] {
            const db::ResultSet r = root_->query(
                QStringLiteral("select info, time_ms from information_schema.processlist where id=?"),
                {qulonglong(session)});
            return r.readText(QStringLiteral("info")).startsWith(QLatin1String("insert"), Qt::CaseInsensitive) &&
                   r.readReal(QStringLiteral("time_ms")) >= milliseconds;
        });
    }

private:
    bool until(int pauseMs, const std::function<bool()>& holds)
    {
        for (int waited = 0; waited < 60000 && !importEnded_; waited += pauseMs) {
            QThread::msleep(pauseMs);
            if (holds())
                return true;
        }
        return false;
    }

    db::ConnectionPtr root_;
    const std::atomic<bool>& importEnded_;
};

// Another client in the middle of a transaction that has added one member of
// an import's sheet and many rows of its own. Each time the import waits for
// that member, the client asks for the sheet's first member: while the
// import's transaction holds that one too, each waits for the other, and the
// server rolls the import's back. Once the first member is stored, the
// import waits in a transaction without it (or is about to): the client
// stops asking and keeps the member until it lets go.
class DeadlockingClient {
public:
    DeadlockingClient(const app::ClientConfiguration& config, const QString& held, const QString& first)
        : connection_(db::connectDatabase(config.connectionParams())), first_(first)
    {
        // Its locking read of a member that the import's rollback removes
        // then leaves no gap lock that would stop the import's next attempt
        // before it reaches the held member.
        ok_ = connection_ &&
              connection_->exec(QStringLiteral("set session transaction isolation level read committed")).ok &&
              connection_->beginTransaction() && addRowsOfItsOwn(connection_.get(), 1990) &&
              connection_->exec(QStringLiteral("insert into zvk_hyb (hyh, xm) values (?, '别人')"), {held}).ok;
    }
    ~DeadlockingClient() { letGo(); }

    bool ok() const { return ok_; }
    // True once the import adds members in a transaction without the first
    // one, past its account check; false when the import ends first.
    bool deadlockWhileTheFirstIsHeld(unsigned long importSession, SessionWatch& watch)
    {
        while (watch.waitsForRowLock(importSession)) {
            const db::ResultSet first =
                connection_->query(QStringLiteral("select hyh from zvk_hyb where hyh=? for update"), {first_});
            if (!first.isValid()) {
                victimError_ = first.error();
                return false;
            }
            // The list of transactions may have shown a wait that has ended:
            // the running insert tells that the import is past its check.
            if (first.rowCount() == 1)
                return watch.runsAnInsert(importSession);
            ++deadlocks_;  // the import's transaction was rolled back, the first member with it
        }
        return false;
    }
    int deadlocks() const { return deadlocks_; }
    // Set when the server chose this client's transaction instead.
    const db::DbError& victimError() const { return victimError_; }
    void letGo()
    {
        if (connection_)
            connection_->rollback();
    }

private:
    db::ConnectionPtr connection_;
    QString first_;
    bool ok_ = false;
    int deadlocks_ = 0;
    db::DbError victimError_;
};

}  // namespace

class ConcurrentImportsTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

    // A client logged in as the super user, its writes checked as after a
    // real login.
    db::ConnectionPtr superUser(const QString& account)
    {
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        if (!c)
            return c;
        app::LoginState state;
        state.currentUserName = account;
        state.currentUserRole = db::UserRole::Super;
        state.loggedInAccount = app::accountIdentityOfRow(
            c->query(QStringLiteral("select gzdw, sqrq from zvk_yhb where yhm=?"), {account}));
        c->setWriteCheck(app::accountWriteCheck(state));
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
        for (const QString& account : {QStringLiteral("boss"), QStringLiteral("boss2")})
            testdb::addAccount(conn(), account, QStringLiteral("bosspw"), db::UserRole::Super, true,
                               QStringLiteral("协会"));
    }

    // Another client holds a member of a transaction of the import and asks
    // for the transaction's first member each time the import waits: the
    // server rolls the import's transaction back on every attempt. Its parts
    // go in transactions of their own; the part that holds the first member
    // is stored, and the import then waits in the part with the held member,
    // where the case lets the other client go, cuts the import's connection,
    // or removes its account.
    void transactionDeadlockedOnEveryAttempt_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("perTransaction");
        QTest::addColumn<int>("held");  // the place of the member the other client holds
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<QString>("message");
        QTest::newRow("the other client lets go")
            << 400 << kMembersPerTransaction << 150 << "let go" << 400 << int(db::ErrorKind::None)
            << QStringLiteral("导入成功400条");
        // Its members 0 and 1 are stored; 2 is undone with the connection.
        QTest::newRow("connection lost as the later part waits")
            << 12 << 8 << 3 << "kill" << 2 << int(db::ErrorKind::ConnectionLost)
            << QStringLiteral("导入成功2条\n导入在第4行中止，其余10条记录未导入。");
        // The part that waits holds the account as checked: the removal
        // waits for it, and the next transaction is refused.
        QTest::newRow("account removed as the later part waits")
            << 12 << 8 << 3 << "remove" << 4 << int(db::ErrorKind::AccountRevoked)
            << QStringLiteral("导入成功4条\n导入在第6行中止，其余8条记录未导入。");
    }
    void transactionDeadlockedOnEveryAttempt()
    {
        QFETCH(int, members);
        QFETCH(int, perTransaction);
        QFETCH(int, held);
        QFETCH(QString, then);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        writeMembers(path, members, false, QStringLiteral("甲"));
        db::ConnectionPtr importer = superUser(QStringLiteral("boss"));
        db::ConnectionPtr remover = db::connectDatabase(config_.connectionParams());
        db::ConnectionPtr root = testdb::rootConnection();
        DeadlockingClient other(config_, memberAt(held), memberAt(0));
        QVERIFY(importer && remover && other.ok());
        const unsigned long session = importer->threadId();
        const unsigned long removerSession = remover->threadId();

        MemberImportOutcome o;
        std::atomic<bool> importEnded{false};
        SessionWatch watch(importEnded);
        std::thread import([&] {
            o = importMembers(importer.get(), path, perTransaction);
            importEnded = true;
        });
        const bool waitedWithoutTheFirst = other.deadlockWhileTheFirstIsHeld(session, watch);
        bool removed = false, removeWaited = false;
        std::thread remove;
        if (waitedWithoutTheFirst && then == QLatin1String("kill")) {
            root->exec(QStringLiteral("kill %1").arg(session));
            import.join();
        } else if (waitedWithoutTheFirst && then == QLatin1String("remove")) {
            remove = std::thread(
                [&] { removed = remover->exec(QStringLiteral("delete from zvk_yhb where yhm='boss'")).rows == 1; });
            removeWaited = testdb::waitsForRowLock(root.get(), removerSession);
        }
        other.letGo();
        if (import.joinable())
            import.join();
        if (remove.joinable())
            remove.join();

        QVERIFY2(!other.victimError().isSet(), qPrintable(other.victimError().message));
        QVERIFY2(other.deadlocks() > 0, "the import's transaction never held the first member as it waited");
        QVERIFY2(waitedWithoutTheFirst, qPrintable(importMessage(o)));
        QFETCH(int, imported);
        QFETCH(int, errorKind);
        QFETCH(QString, message);
        QCOMPARE(importMessage(o), message);
        QCOMPARE(o.imported, imported);
        QCOMPARE(o.present + o.failed, 0);
        QCOMPARE(int(o.error.kind), errorKind);
        if (then == QLatin1String("remove")) {
            QVERIFY(removeWaited);
            QVERIFY(removed);
        }
        // Exactly the members counted as imported are stored, each once.
        QStringList expected;
        for (int i = 0; i < imported; ++i)
            expected << memberAt(i);
        QCOMPARE(rows(QStringLiteral("select hyh from zvk_hyb where hyh like ? order by hyh"), {kSheetMembers}),
                 expected);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb")), qint64(imported));
    }

    // A member that other clients deadlock on every attempt, even in a
    // transaction of its own: one holds it and, each time the import waits
    // for it, asks for the import's account row for update, which the
    // import's transaction holds as checked; before it lets go, the other
    // queues for the member, and then does the same. The member before it
    // is stored, and the import ends at this one as at a lost connection:
    // it and the members after it are not taken.
    void memberDeadlockedEvenInATransactionOfItsOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xls"));
        writeMembers(path, {0, 2, 4, 6}, QStringLiteral("甲"));
        // Members stored before, on either side of the held one: a client
        // that queues for it keeps the gap it leaves as the other lets go,
        // and that gap then holds no member of the sheet but the held one.
        addMember(memberAt(1), QStringLiteral("已有"));
        addMember(memberAt(3), QStringLiteral("已有"));
        const QString held = memberAt(2);
        const QString addHeld = QStringLiteral("insert into zvk_hyb (hyh, xm) values (?, '别人')");
        db::ConnectionPtr importer = superUser(QStringLiteral("boss"));
        db::ConnectionPtr holders[] = {db::connectDatabase(config_.connectionParams()),
                                       db::connectDatabase(config_.connectionParams())};
        QVERIFY(importer && holders[0] && holders[1]);
        QVERIFY(holders[0]->beginTransaction() && addRowsOfItsOwn(holders[0].get(), 1990) &&
                holders[0]->exec(addHeld, {held}).ok);
        const unsigned long session = importer->threadId();

        MemberImportOutcome o;
        std::atomic<bool> importEnded{false};
        SessionWatch watch(importEnded);
        std::thread import([&] {
            o = importMembers(importer.get(), path, 2);
            importEnded = true;
        });
        int current = 0;
        db::DbError victimError;
        // The import waits for the member, past its account check.
        while (watch.waitsForRowLock(session) && watch.runsAnInsert(session, 150)) {
            db::Connection* holder = holders[current].get();
            db::Connection* next = holders[1 - current].get();
            const db::ResultSet account =
                holder->query(QStringLiteral("select yhm from zvk_yhb where yhm='boss' for update"));
            if (!account.isValid()) {
                victimError = account.error();
                break;
            }
            // The other client queues for the member before this one lets go.
            bool nextHolds = false;
            std::thread queue;
            if (next->beginTransaction() && addRowsOfItsOwn(next, 1991 - current))
                queue = std::thread([&] { nextHolds = next->exec(addHeld, {held}).ok; });
            watch.runsAnInsert(next->threadId(), 150);
            holder->rollback();
            if (queue.joinable())
                queue.join();
            if (!nextHolds)
                break;
            current = 1 - current;
        }
        for (db::ConnectionPtr& holder : holders)
            holder->rollback();
        import.join();

        QVERIFY2(!victimError.isSet(), qPrintable(victimError.message));
        QCOMPARE(o.error.code, 1213u);
        QCOMPARE(importMessage(o), QStringLiteral("导入成功1条\n导入在第3行中止，其余3条记录未导入。"));
        QCOMPARE(o.imported, 1);
        QCOMPARE(o.present + o.failed, 0);
        QCOMPARE(int(o.error.kind), int(db::ErrorKind::Statement));
        QCOMPARE(rows(QStringLiteral("select hyh from zvk_hyb order by hyh")),
                 (QStringList{memberAt(0), memberAt(1), memberAt(3)}));
    }

    // Two super users import the same members at once, one sheet from the
    // first member up, the other from the last down: their transactions
    // take the same members in opposite orders and deadlock. Both imports
    // finish, every member is stored once, and each import counts as
    // imported exactly the members stored from its own sheet and the others
    // as already members.
    void twoImportsOfTheSameMembersInOppositeOrders()
    {
        constexpr int kMembers = 600;
        constexpr int kRounds = 6;
        QTemporaryDir dir;
        const QString upwards = dir.filePath(QStringLiteral("up.xls"));
        const QString downwards = dir.filePath(QStringLiteral("down.xls"));
        writeMembers(upwards, kMembers, false, QStringLiteral("甲"));
        writeMembers(downwards, kMembers, true, QStringLiteral("乙"));
        db::ConnectionPtr first = superUser(QStringLiteral("boss"));
        db::ConnectionPtr second = superUser(QStringLiteral("boss2"));
        QVERIFY(first && second);
        for (int round = 0; round < kRounds; ++round) {
            exec(QStringLiteral("delete from zvk_hyb where hyh like ?"), {kSheetMembers});
            MemberImportOutcome a, b;
            std::latch start(2);
            std::thread left([&] {
                start.arrive_and_wait();
                a = importMembers(first.get(), upwards);
            });
            std::thread right([&] {
                start.arrive_and_wait();
                b = importMembers(second.get(), downwards);
            });
            left.join();
            right.join();
            const QString told = QStringLiteral("round %1: %2 | %3").arg(round).arg(importMessage(a), importMessage(b));
            QVERIFY2(a.stoppedAtRow == 0 && b.stoppedAtRow == 0, qPrintable(told));
            QVERIFY2(!importMessage(a).contains(QStringLiteral("中止")), qPrintable(told));
            QVERIFY2(!importMessage(b).contains(QStringLiteral("中止")), qPrintable(told));
            QCOMPARE(a.failed + b.failed, 0);
            QCOMPARE(a.imported + a.present, kMembers);
            QCOMPARE(b.imported + b.present, kMembers);
            QCOMPARE(a.imported + b.imported, kMembers);
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where hyh like ?"), {kSheetMembers}),
                     qint64(kMembers));
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where dw='甲'")), qint64(a.imported));
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_hyb where dw='乙'")), qint64(b.imported));
        }
    }
};

QTEST_MAIN(ConcurrentImportsTest)
#include "concurrent_imports_test.moc"
