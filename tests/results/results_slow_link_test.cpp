// The ranking and team results of a large item over a link that holds one
// packet at a time with a long delay: each statement and the answer to its
// preparation goes through within the read bound, so each run completes
// with what it gives on loopback instead of failing as a lost connection on
// every try.
#include "results/IndividualRanking.h"
#include "results/TeamResults.h"
#include "db/StatementSize.h"
#include "support/PrivateServer.h"
#include "support/StatementBreakingProxy.h"

#include "ResultsTestData.h"

#include <QtTest>

using namespace resultsdata;

namespace {

// 150 units with 10 records each in two groups, three boys and two girls a
// group: 300 complete teams of 3 boys and 2 girls, 1,500 members.
constexpr int kUnits = 150;
constexpr int kRecords = 1500;
constexpr int kTeams = 300;
// The link passes 4 KB every 100 ms, 40 KB a second; a statement's wait for
// its answer may last two seconds. Written a thousand records a statement,
// the team members took 2.6 s to pass; a statement of 64 KB takes 1.6 s.
constexpr int kLinkPacketBytes = 4096;
constexpr int kLinkPacketMs = 100;
constexpr int kReadBoundSeconds = 2;

const QString kCategory = QStringLiteral("A");
const QString kItem = QStringLiteral("101");

}  // namespace

// On a server of its own: the shared one is halted for seconds at a time by
// the tests that check what a silent server does, longer than this test's
// short read bound.
class ResultsSlowLinkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::PrivateServer> server_;
    app::ClientConfiguration config_;

    // The ranks and every team column of the item, record by record.
    QStringList resultColumns()
    {
        db::ConnectionPtr root = server_->rootConnection(config_.databaseName);
        db::ResultSet r = root->query(
            QStringLiteral("SELECT CONCAT_WS('|', yhm, sfzh, pm, jjh, jjm, ttpm, ttcj1, ttcj2, ttcj3, ttcj4, ttcj5, "
                           "ttcj6, ttmch, ttmc, ttjj, ttjjh) AS v FROM zvk_cjb WHERE lbdm=? AND mxxm=? "
                           "ORDER BY yhm, sfzh"),
            {kCategory, kItem});
        QStringList rows;
        for (r.seekRow(0); !r.atEnd(); r.nextRow())
            rows << r.readText("v");
        return rows;
    }

private slots:
    void initTestCase()
    {
        server_ = std::make_unique<testdb::PrivateServer>();
        QVERIFY(server_->isRunning());
        config_ = server_->freshDatabase(QStringLiteral("t_results_slow_link"));
        QVERIFY(!config_.databaseName.isEmpty());
        db::ConnectionPtr root = server_->rootConnection(config_.databaseName);
        addCategory(root.get(), kCategory, QStringLiteral("航空模型"));
        Item item;
        item.team = QStringLiteral("Y");
        item.boys = 3;
        item.girls = 2;
        addItem(root.get(), item);
        exec(root.get(), QStringLiteral("INSERT INTO zvk_bmxxb (yhm, mxlb, xx, dddw, zb) SELECT CONCAT('单位', seq), 'A', "
                                        "CONCAT('第', seq, '中学'), '承办单位', 1 FROM seq_1_to_%1")
                             .arg(kUnits));
        // Record n belongs to unit n mod 150, in round n div 150: the rounds
        // alternate between the groups, and three rounds of boys come before
        // two of girls.
        exec(root.get(),
             QStringLiteral("INSERT INTO zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, sfyx, cj11, cj12, cj13, pm) "
                            "SELECT CONCAT('单位', 1 + MOD(seq, %1)), CONCAT('某', seq), "
                            "IF(seq DIV %1 DIV 2 < 3, '男', '女'), LPAD(seq, 18, '0'), 1 + MOD(seq DIV %1, 2), "
                            "'A', '101', 'Y', seq / 7, 1000 - seq / 3, MOD(seq, 13) + 0.25, 0 FROM seq_0_to_%2")
                 .arg(kUnits)
                 .arg(kRecords - 1));
    }

    // Ranked, teams computed and placed, first on loopback, then over the
    // link: the same records.
    void resultsOfALargeItem()
    {
        const auto why = [](const results::RunOutcome& out) {
            return (out.reason + out.error.message + QStringLiteral(" in ") + out.error.statement.left(120)).toUtf8();
        };
        const auto runAll = [&why](db::Connection* c) {
            const results::RunOutcome ranks = results::rankItem(c, kCategory, kItem);
            QVERIFY2(ranks.done(), why(ranks).constData());
            QCOMPARE(ranks.count, kRecords);
            const results::RunOutcome teams = results::computeTeamResults(c, kCategory, kItem);
            QVERIFY2(teams.done(), why(teams).constData());
            QCOMPARE(teams.count, kTeams);
            const results::RunOutcome places = results::rankTeams(c, kCategory, kItem);
            QVERIFY2(places.done(), why(places).constData());
            QCOMPARE(places.count, kTeams);
        };
        db::ConnectionPtr direct = db::connectDatabase(config_.connectionParams());
        QVERIFY(direct);
        runAll(direct.get());
        if (QTest::currentTestFailed())
            return;
        const QStringList nearby = resultColumns();
        QVERIFY(results::clearTeamResults(direct.get(), kCategory, kItem).done());
        QVERIFY(results::clearRanking(direct.get(), kCategory, kItem).done());
        QVERIFY(resultColumns() != nearby);

        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionParams params = config_.connectionParams();
        params.host = QStringLiteral("127.0.0.1");
        params.port = proxy.port();
        params.readTimeoutSeconds = kReadBoundSeconds;
        params.writeTimeoutSeconds = kReadBoundSeconds;
        db::ConnectionPtr far = db::connectDatabase(params);
        QVERIFY(far);
        proxy.passOnePacketAtATime(kLinkPacketBytes, kLinkPacketMs);
        proxy.forgetLargest();
        runAll(far.get());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(resultColumns(), nearby);

        far.reset();
        const testdb::StatementBreakingProxy::Largest largest = proxy.largest();
        QVERIFY2(largest.command <= db::kMostStatementBytes,
                 qPrintable(QStringLiteral("%1 bytes: %2").arg(largest.command).arg(QString::fromLatin1(largest.commandText.left(200)))));
        QVERIFY2(largest.prepareAnswer <= db::kMostStatementBytes,
                 qPrintable(QStringLiteral("%1 bytes: %2").arg(largest.prepareAnswer).arg(QString::fromLatin1(largest.preparedText.left(200)))));
    }
};

QTEST_GUILESS_MAIN(ResultsSlowLinkTest)
#include "results_slow_link_test.moc"
