// Two clients writing set-up rows at the same moment, each on its own
// connection: no item is left under a category code that no longer exists,
// a save made from what another client has changed meanwhile writes nothing,
// a delete waits for the registration being saved under it, the client that
// loses is told so, and deadlock victims are run again instead of failing.
#include "setup/CategoryStore.h"
#include "setup/HostUnitLink.h"
#include "setup/HostUnitRecords.h"
#include "setup/ItemStore.h"
#include "setup/JudgeAssignmentRows.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

namespace {

// Each race is repeated this many times, so that either side has a chance to win and both outcomes
// are exercised.
constexpr int kTrials = 30;

// Runs both at once, each on its own thread, released together.
void race(const std::function<void()>& left, const std::function<void()>& right)
{
    // Each thread arrives at the latch and waits for the other, so neither body starts until both
    // threads exist.
    std::latch start(2);
    // The lambdas capture left and right by reference; this works because both threads are joined
    // before race returns.
    std::thread a([&] {
        start.arrive_and_wait();
        left();
    });
    std::thread b([&] {
        start.arrive_and_wait();
        right();
    });
    a.join();
    b.join();
}

// The name is derived from the code, so C3 becomes 类别C3; the dates and maximum are fixed.
setup::CategoryRecord category(const QString& code)
{
    setup::CategoryRecord c;
    c.code = code;
    c.name = QStringLiteral("类别") + code;
    c.enabled = true;
    c.opensAt = QDate(2026, 1, 1);
    c.closesAt = QDate(2026, 12, 31);
    c.maxCountedItems = 2;
    return c;
}

// The item code is always 01, so each category gets at most one such item in these tests.
setup::ModelItemRecord item(const QString& categoryCode)
{
    setup::ModelItemRecord m;
    m.categoryCode = categoryCode;
    m.categoryName = QStringLiteral("类别") + categoryCode;
    m.code = QStringLiteral("01");
    m.name = QStringLiteral("项目");
    m.groupSet = 7;
    m.scoreCount = 1;
    return m;
}

}  // namespace

// Runs two set-up writes at once on separate connections and checks, trial after trial, that
// exactly one wins and the other gets an outcome it can report.
class ConcurrentWritesTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // main_ seeds and checks. left_ and right_ are each used by one racing thread, so the two
    // writes never share a connection.
    db::ConnectionPtr main_, left_, right_;

    // The left join keeps items whose lbdm matches no category row, so a nonzero count means an
    // item outlived its category.
    qint64 orphanItems()
    {
        return main_
            ->query(QStringLiteral("select count(*) as n from zvk_mxxm m left join zvk_mxlb c on c.lbdm=m.lbdm "
                                   "where c.lbdm is null"))
            .readInt(QStringLiteral("n"));
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        main_ = db::connectDatabase(config_.connectionParams());
        left_ = db::connectDatabase(config_.connectionParams());
        right_ = db::connectDatabase(config_.connectionParams());
        QVERIFY(main_ && left_ && right_);
    }
    // Tables are reset per test only; the connections stay open for the whole run.
    void init() { testdb::resetTables(config_); }

    // An item added while its category's code changes or the category goes:
    // whichever commits first wins, and the other is refused for a reason it
    // can tell the user.
    void categoryChangedWhileAnItemIsAdded_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("code changed") << false;
        QTest::newRow("category deleted") << true;
    }
    void categoryChangedWhileAnItemIsAdded()
    {
        QFETCH(bool, deleting);
        int itemsAdded = 0, categoriesChanged = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            // A fresh code per trial, C0 to C29, so no trial meets rows left by an earlier one.
            const QString code = QStringLiteral("C%1").arg(trial);
            QCOMPARE(setup::addCategory(main_.get(), category(code), {}, QDate(2026, 1, 1), false).outcome,
                     setup::CategoryOutcome::Done);
            // right_ reads the category before the race, so its delete or rename works from this
            // snapshot whatever the item add does.
            const std::optional<setup::StoredCategory> seen = setup::readCategory(right_.get(), code);
            QVERIFY(seen);
            setup::ItemResult added;
            setup::CategoryResult changed;
            race([&] { added = setup::addModelItem(left_.get(), item(code)); },
                 [&] {
                     changed = deleting ? setup::deleteCategory(right_.get(), *seen, false)
                                        : setup::modifyCategory(right_.get(), *seen,
                                                                category(QStringLiteral("R%1").arg(trial)), {}, false);
                 });
            const bool itemWon = added.outcome == setup::ItemOutcome::Done;
            const bool categoryWon = changed.outcome == setup::CategoryOutcome::Done;
            // Exactly one side must be Done. The message names the trial and both outcomes as
            // integers.
            QVERIFY2(itemWon != categoryWon, qPrintable(QStringLiteral("trial %1: item %2, category %3")
                                                            .arg(trial)
                                                            .arg(int(added.outcome))
                                                            .arg(int(changed.outcome))));
            // If the item won, the category side reports HasItems for a delete or CodeInUse for a
            // rename. If the category won, the item add reports CategoryGone.
            if (itemWon)
                QCOMPARE(changed.outcome,
                         deleting ? setup::CategoryOutcome::HasItems : setup::CategoryOutcome::CodeInUse);
            else
                QCOMPARE(added.outcome, setup::ItemOutcome::CategoryGone);
            itemsAdded += itemWon;
            categoriesChanged += categoryWon;
        }
        QCOMPARE(orphanItems(), 0);
        // Every trial has exactly one winner, so the two tallies add up to kTrials.
        QCOMPARE(itemsAdded + categoriesChanged, kTrials);
    }

    // A screen that still shows a category another client has deleted.
    void itemUnderAVanishedCategoryIsRefused()
    {
        QCOMPARE(setup::addCategory(main_.get(), category(QStringLiteral("OLD")), {}, QDate(2026, 1, 1), false).outcome,
                 setup::CategoryOutcome::Done);
        QCOMPARE(setup::addModelItem(main_.get(), item(QStringLiteral("OLD"))).outcome, setup::ItemOutcome::Done);
        // left_ holds an item read from before the category is deleted, like a screen still
        // showing it.
        const std::optional<setup::ModelItemRecord> seenItem =
            setup::readModelItem(left_.get(), QStringLiteral("OLD"), QStringLiteral("01"));
        QVERIFY(seenItem);
        // The item is removed directly, so the category delete below is not refused for having
        // items.
        QVERIFY(main_->exec(QStringLiteral("delete from zvk_mxxm")).ok);
        const std::optional<setup::StoredCategory> seenCategory = setup::readCategory(right_.get(), QStringLiteral("OLD"));
        QVERIFY(seenCategory);
        QCOMPARE(setup::deleteCategory(right_.get(), *seenCategory, false).outcome, setup::CategoryOutcome::Done);

        // Both a new add and a modify made from the stale read are refused with CategoryGone, and
        // no item comes back.
        QCOMPARE(setup::addModelItem(left_.get(), item(QStringLiteral("OLD"))).outcome,
                 setup::ItemOutcome::CategoryGone);
        QCOMPARE(setup::modifyModelItem(left_.get(), *seenItem, item(QStringLiteral("OLD"))).outcome,
                 setup::ItemOutcome::CategoryGone);
        QCOMPARE(orphanItems(), 0);
    }

    // Two host units given the same account at once: one gets it, the other
    // is told the account is taken; neither fails as a deadlock victim.
    void twoUnitsLinkedToOneAccountAtOnce()
    {
        for (const QString& name : {QStringLiteral("甲校"), QStringLiteral("乙校")}) {
            QVERIFY(main_->exec(QStringLiteral("insert into zvk_dddw (dwmc, dwdz, szqy, xxfz, xxdh, jsfz, jsdh, xxjj, "
                                               "user2) values (?, '路', '区', '张', '1', '李', '2', '简介', '无')"),
                                {name})
                        .ok);
        }
        for (int trial = 0; trial < kTrials; ++trial) {
            // Each client starts from the unit as it reads it now.
            const std::optional<setup::hostunits::HostUnitRecord> seenFirst =
                setup::hostunits::readHostUnit(left_.get(), QStringLiteral("甲校"));
            const std::optional<setup::hostunits::HostUnitRecord> seenSecond =
                setup::hostunits::readHostUnit(right_.get(), QStringLiteral("乙校"));
            QVERIFY(seenFirst && seenSecond);
            // A new account name per trial, u0 to u29, so each trial starts with the link held by
            // no unit.
            const QString link =
                setup::hostunits::accountLinkText(QStringLiteral("实验学校"), QStringLiteral("u%1").arg(trial));
            setup::hostunits::HostUnitRecord first = *seenFirst, second = *seenSecond;
            first.accountLink = link;
            second.accountLink = link;
            setup::hostunits::SaveOutcome a, b;
            race([&] { a = setup::hostunits::modifyHostUnit(left_.get(), *seenFirst, first); },
                 [&] { b = setup::hostunits::modifyHostUnit(right_.get(), *seenSecond, second); });
            // Neither side may end as Failed; a deadlock victim must be run again and then end as
            // Saved or refused.
            QVERIFY2(a.result != setup::hostunits::SaveResult::Failed, qPrintable(a.error.message));
            QVERIFY2(b.result != setup::hostunits::SaveResult::Failed, qPrintable(b.error.message));
            QVERIFY((a.result == setup::hostunits::SaveResult::Saved) !=
                    (b.result == setup::hostunits::SaveResult::Saved));
            // Exactly one unit holds the link afterwards.
            QCOMPARE(main_->query(QStringLiteral("select count(*) as n from zvk_dddw where user2=?"), {link})
                         .readInt(QStringLiteral("n")),
                     1);
        }
    }

    // Two super users execute for the same judge and category at once, each
    // from the same read, each adding another venue: one is written, the
    // other is refused and writes nothing, so no assignment is lost unseen.
    void twoExecutesForOneJudgeAtOnce()
    {
        QVERIFY(main_->exec(QStringLiteral("insert into zvk_yhb (yhm, yhlx, sfsh, xm, gzdw, lxdh) "
                                           "values ('cp1', '2', 'Y', '王裁判', '协会', '139')")).ok);
        QCOMPARE(setup::addCategory(main_.get(), category(QStringLiteral("A")), {}, QDate(2026, 1, 1), false).outcome,
                 setup::CategoryOutcome::Done);
        const setup::judging::JudgeDetails judge{QStringLiteral("王裁判"), QStringLiteral("协会"), QStringLiteral("139")};
        const auto assignAt = [](const QString& unit) {
            setup::judging::AssignmentRow row;
            row.chosen = true;
            row.hostUnit = unit;
            return QList<setup::judging::AssignmentRow>{row};
        };
        for (int trial = 0; trial < kTrials; ++trial) {
            // Assignments are cleared before each trial, so both writers start from the same empty
            // read.
            QVERIFY(main_->exec(QStringLiteral("delete from zvk_cpzc")).ok);
            const std::optional<QStringList> seen =
                setup::judging::readStoredAssignments(main_.get(), QStringLiteral("cp1"), QStringLiteral("A"));
            QVERIFY(seen);
            setup::judging::WriteOutcome a, b;
            race([&] {
                // Each writer passes the judge details with the assignments it read as the state
                // it expects to find, so the one that commits second sees a change and writes
                // nothing.
                a = setup::judging::writeAssignments(left_.get(), QStringLiteral("cp1"), {judge, *seen}, judge,
                                                     QStringLiteral("A"), assignAt(QStringLiteral("甲校")));
            },
                 [&] {
                     b = setup::judging::writeAssignments(right_.get(), QStringLiteral("cp1"), {judge, *seen}, judge,
                                                          QStringLiteral("A"), assignAt(QStringLiteral("乙校")));
                 });
            QVERIFY2(a.result != setup::judging::WriteResult::Failed, qPrintable(a.error.message));
            QVERIFY2(b.result != setup::judging::WriteResult::Failed, qPrintable(b.error.message));
            QVERIFY((a.result == setup::judging::WriteResult::Written) !=
                    (b.result == setup::judging::WriteResult::Written));
            const QString winner = a.result == setup::judging::WriteResult::Written ? QStringLiteral("甲校")
                                                                                     : QStringLiteral("乙校");
            // Only the winner's venue row is present; the loser added nothing.
            db::ResultSet r = main_->query(QStringLiteral("select zcdw from zvk_cpzc"));
            QCOMPARE(r.rowCount(), 1);
            QCOMPARE(r.readText(QStringLiteral("zcdw")), winner);
        }
    }

    // Two super users change the same item at once from the same read: one
    // change is stored, the other is refused and undoes nothing.
    void twoItemChangesAtOnce()
    {
        QCOMPARE(setup::addCategory(main_.get(), category(QStringLiteral("A")), {}, QDate(2026, 1, 1), false).outcome,
                 setup::CategoryOutcome::Done);
        QCOMPARE(setup::addModelItem(main_.get(), item(QStringLiteral("A"))).outcome, setup::ItemOutcome::Done);
        for (int trial = 0; trial < kTrials; ++trial) {
            // The item is read again each trial, since the previous winner changed it.
            const std::optional<setup::ModelItemRecord> seen =
                setup::readModelItem(main_.get(), QStringLiteral("A"), QStringLiteral("01"));
            QVERIFY(seen);
            setup::ModelItemRecord left = *seen, right = *seen;
            // Each side makes a distinct change, and right also changes the ranking order, so the
            // stored row shows which side was written.
            left.formula = QStringLiteral("cj1+%1").arg(trial);
            right.rankingOrder = QStringLiteral("cj11 ASC");
            right.formula = QStringLiteral("cj1-%1").arg(trial);
            setup::ItemResult a, b;
            race([&] { a = setup::modifyModelItem(left_.get(), *seen, left); },
                 [&] { b = setup::modifyModelItem(right_.get(), *seen, right); });
            QVERIFY((a.outcome == setup::ItemOutcome::Done) != (b.outcome == setup::ItemOutcome::Done));
            // The side that is not Done must report Changed: it was refused because the row no
            // longer matched its read.
            QVERIFY(a.outcome == setup::ItemOutcome::Changed || b.outcome == setup::ItemOutcome::Changed);
            const setup::ModelItemRecord& winner = a.outcome == setup::ItemOutcome::Done ? left : right;
            const std::optional<setup::ModelItemRecord> stored =
                setup::readModelItem(main_.get(), QStringLiteral("A"), QStringLiteral("01"));
            QVERIFY(stored);
            // The stored formula and ranking order are the winner's, so the loser undid nothing.
            QCOMPARE(stored->formula, winner.formula);
            QCOMPARE(stored->rankingOrder, winner.rankingOrder);
        }
    }

    // A registration being saved while its category or item is deleted: the
    // delete waits for it, finds it, and is refused, so nothing is left
    // naming a category or item that is gone.
    void deleteWaitsForARegistrationBeingSaved_data()
    {
        QTest::addColumn<bool>("item");
        QTest::addColumn<QString>("registration");
        QTest::newRow("form, category deleted")
            << false << "insert into zvk_bmxxb (yhm, mxlb, xx) values ('u1', 'A', '实验小学')";
        QTest::newRow("entry, item deleted")
            << true << "insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm) values ('u1', 'A', '0001', '01')";
    }
    void deleteWaitsForARegistrationBeingSaved()
    {
        QFETCH(bool, item);
        QFETCH(QString, registration);
        QCOMPARE(setup::addCategory(main_.get(), category(QStringLiteral("A")), {}, QDate(2026, 1, 1), false).outcome,
                 setup::CategoryOutcome::Done);
        if (item)
            QCOMPARE(setup::addModelItem(main_.get(), ::item(QStringLiteral("A"))).outcome, setup::ItemOutcome::Done);
        const std::optional<setup::StoredCategory> seenCategory = setup::readCategory(left_.get(), QStringLiteral("A"));
        const std::optional<setup::ModelItemRecord> seenItem =
            setup::readModelItem(left_.get(), QStringLiteral("A"), QStringLiteral("01"));
        QVERIFY(seenCategory && (!item || seenItem));

        // right_ inserts the registration inside an open transaction, so the row is not yet
        // committed when the delete starts.
        QVERIFY(right_->beginTransaction());
        QVERIFY(right_->exec(registration).ok);
        // The commit comes about 300 ms later on another thread, while the delete below runs on
        // this thread against the uncommitted row.
        std::thread saver([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            right_->commit();
        });
        // The delete waits for the registration's commit and then finds it, so it is refused as
        // InUse rather than removing the category or item.
        const bool refused = item ? setup::deleteModelItem(left_.get(), *seenItem).outcome == setup::ItemOutcome::InUse
                                  : setup::deleteCategory(left_.get(), *seenCategory, false).outcome ==
                                        setup::CategoryOutcome::InUse;
        // The commit thread is joined before the result is checked.
        saver.join();
        QVERIFY(refused);
        // The category remains, and the item remains only in the item case, because only then was
        // one added.
        QCOMPARE(main_->query(QStringLiteral("select count(*) as n from zvk_mxlb")).readInt(QStringLiteral("n")), 1);
        QCOMPARE(main_->query(QStringLiteral("select count(*) as n from zvk_mxxm")).readInt(QStringLiteral("n")),
                 item ? 1 : 0);
    }
};

// No application window is needed, since these tests call the stores directly.
QTEST_GUILESS_MAIN(ConcurrentWritesTest)
#include "concurrent_writes_test.moc"
