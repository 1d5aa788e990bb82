// What ranking an item and computing and ranking its teams cost the server.
// Over a long link every round trip counts: a statement costs two (its
// prepare and its execution; one where it runs again with the preparation
// of the one before), and a large read one more for each piece,
// sized by the widest row its columns can hold. So each read holds only
// columns whose declared width is what they need, and each run writes its
// records with as few statements as it can.
#include "results/IndividualRanking.h"
#include "results/TeamResults.h"
#include "support/SessionCounters.h"
#include "support/TestDatabase.h"

#include "ResultsTestData.h"

#include <QtTest>

using namespace resultsdata;

namespace {

enum class Run { Ranking, Teams, TeamPlaces };

constexpr int kUnits = 50;
constexpr int kRecords = 1000;

}  // namespace

Q_DECLARE_METATYPE(Run)

class ResultsReadCostsTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr c_;

    results::RunOutcome run(Run what)
    {
        const QString category = QStringLiteral("A"), item = QStringLiteral("101");
        switch (what) {
        case Run::Ranking: return results::rankItem(c_.get(), category, item);
        case Run::Teams: return results::computeTeamResults(c_.get(), category, item);
        case Run::TeamPlaces: return results::rankTeams(c_.get(), category, item);
        }
        return {};
    }

private slots:
    // An item ranked per school, group and sex, with teams of 3 boys and 2
    // girls: 50 units with a form each, 20 records of each in two groups.
    // Half of them are boys, but all records of the last ten units: 80
    // complete teams of 400 members and 20 incomplete ones of 3 boys each.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        addCategory(root.get(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item item;
        item.scope = 3;
        item.partition = 1;
        item.team = QStringLiteral("Y");
        item.boys = 3;
        item.girls = 2;
        addItem(root.get(), item);
        exec(root.get(), QStringLiteral("INSERT INTO zvk_bmxxb (yhm, mxlb, xx, dddw, zb) SELECT CONCAT('u', seq), 'A', "
                                        "CONCAT('第', seq, '中学'), CONCAT('承办单位', MOD(seq, 5)), 1 FROM seq_1_to_%1")
                             .arg(kUnits));
        // Record n belongs to unit n mod 50; the records of each unit come
        // in 20 rounds, alternating between the groups, two rounds of boys
        // and two of girls.
        exec(root.get(),
             QStringLiteral("INSERT INTO zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, sfyx, cj11) "
                            "SELECT CONCAT('u', 1 + MOD(seq, %1)), CONCAT('某', seq), "
                            "IF(MOD(seq, %1)>=40 OR MOD(seq DIV %1 DIV 2, 2)=0, '男', '女'), LPAD(seq, 18, '0'), 1 + MOD(seq DIV %1, 2), "
                            "'A', '101', 'Y', seq FROM seq_0_to_%2")
                 .arg(kUnits)
                 .arg(kRecords - 1));
        c_ = db::connectDatabase(config_.connectionParams());
        QVERIFY(c_);
    }

    // Each piece holds 65,536 bytes at the widest row; a record's account
    // takes 101 bytes at most (50 GBK characters and their length), its
    // entry number 61, a school 201, a sex 9, a number 4 or 8, a row 6 of
    // its own. A write carries as many records as the server's answer to
    // its preparation, which describes each bound value, keeps within 64
    // KB: 2,116 values. The ranking reads the rules, clears the item, reads
    // 390-byte rows, 168 a piece (6 pieces for 1,000 records), and writes the
    // ranks in three statements of up to 422 records (five values each), the
    // second of the same text as the first and prepared with it. The
    // teams: the rules, the reset, the members in 185-byte rows, 354 a piece
    // (3 pieces), one write of the 460 members' positions (four values
    // each), complete and incomplete teams alike, and one that sums the
    // complete teams' totals on the server. Their places need the teams
    // alone, 111-byte rows, and one write. Each transaction's start and
    // commit are two statements more.
    void largeReadsComeInFewPieces_data()
    {
        QTest::addColumn<Run>("run");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("statements");
        QTest::addColumn<int>("fetches");
        QTest::addColumn<int>("reused");  // statements run again without a preparation
        QTest::newRow("ranking") << Run::Ranking << kRecords << 8 << 6 << 1;
        QTest::newRow("team members and totals") << Run::Teams << 80 << 7 << 3 << 0;
        QTest::newRow("team places") << Run::TeamPlaces << 80 << 4 << 1 << 0;
    }

    void largeReadsComeInFewPieces()
    {
        QFETCH(Run, run);
        QFETCH(int, count);
        QFETCH(int, statements);
        QFETCH(int, fetches);
        QFETCH(int, reused);
        // What the run stands on.
        for (Run before : {Run::Ranking, Run::Teams}) {
            if (before == run)
                break;
            QVERIFY(this->run(before).done());
        }
        results::RunOutcome out;
        const std::optional<testdb::SessionCost> cost = testdb::sessionCostOf(c_.get(), [&] { out = this->run(run); });
        QVERIFY(cost);
        QVERIFY2(out.done(), qPrintable(out.reason + out.error.message));
        QCOMPARE(out.count, count);
        QVERIFY2(cost->executes == statements && cost->fetches == fetches &&
                     cost->roundTrips == 2 * statements - reused + fetches,
                 qPrintable(cost->describe()));
    }
};

QTEST_GUILESS_MAIN(ResultsReadCostsTest)
#include "results_read_costs_test.moc"
