// Award levels, ranks with ties, team members and places, the grid's
// columns and the texts of the printed lists: plain functions, no database.
#include "resultlists/ListTexts.h"
#include "results/AwardLevels.h"
#include "results/IndividualGridLayout.h"
#include "results/Ranking.h"
#include "results/ResultEdits.h"
#include "results/TeamMembers.h"
#include "results/TeamResults.h"

#include <QtTest>

using namespace results;

// Registered so the data tables can carry award limits and schemes in their columns and QFETCH can
// read them back.
Q_DECLARE_METATYPE(results::AwardLimits)
Q_DECLARE_METATYPE(results::AwardScheme)

namespace {
// Turns each rank into the name of its award level under the given limits and joins the names with
// single blanks, writing "-" where a rank gets no award, so one row compares a whole field at
// once; ranks {1, 2, 3} under limits {0, 1, 2} give the second-level name, the third-level name
// and "-".
QString levels(const AwardLimits& limits, const QList<int>& ranks)
{
    QStringList names;
    for (int r : ranks) {
        const QString n = awardName(awardLevelForRank(r, limits));
        names << (n.isEmpty() ? QStringLiteral("-") : n);
    }
    return names.join(QLatin1Char(' '));
}

// Fills only the first two composite slots, the ones the orders over cj11 and cj12 read in these
// tables; other slots keep the default of CompositeValues.
CompositeValues values(std::optional<float> a, std::optional<float> b = std::nullopt)
{
    CompositeValues v;
    v[0] = a;
    v[1] = b;
    return v;
}
}  // namespace

class ResultsRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Halves go up, never to the nearest even: 2.5 gives 3, not 2, and 8/6 ≈ 1.333 gives 1.
    void roundingHalvesUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("0.5") << 0.5 << 1;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 3;
        QTest::newRow("2.49") << 2.49 << 2;
        QTest::newRow("4/3") << 8.0 / 6.0 << 1;
        QTest::newRow("0") << 0.0 << 0;
    }
    void roundingHalvesUp()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(roundToWhole(value), rounded);
    }

    // The worked examples of the award rule, and its edges.
    void awardSchemes_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<float>>("ratios");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("partition");
        QTest::addColumn<results::AwardScheme>("scheme");
        QTest::addColumn<results::AwardLimits>("limits");
        const QList<float> none = {0, 0, 0};
        // Forty records at 10, 30 and 60 per cent give 4, 12 and 24 exactly, so this row checks
        // the ratio scheme without any rounding.
        QTest::newRow("40 by ratio") << 40 << QList<float>{10, 30, 60} << "A" << 1 << 1 << AwardScheme::ByRatio
                                     << AwardLimits{4, 12, 24};
        // With 20 records and a third ratio of 30 per cent the scheme falls to fixed limits, which
        // come out as 1, 4 and 8 whatever the ratios, as the 14-record row also expects.
        QTest::newRow("20 fixed") << 20 << QList<float>{10, 20, 30} << "A" << 1 << 1 << AwardScheme::FixedLimits
                                  << AwardLimits{1, 4, 8};
        // Small fields ignore the ratios, all zero here; the rows expect 7 records to give 1, 3,
        // 6, 5 to give 1, 2, 4 and 3 to give no first level at all.
        QTest::newRow("7 small") << 7 << none << "A" << 1 << 1 << AwardScheme::SmallField << AwardLimits{1, 3, 6};
        QTest::newRow("5 small") << 5 << none << "A" << 1 << 1 << AwardScheme::SmallField << AwardLimits{1, 2, 4};
        QTest::newRow("3 small") << 3 << none << "A" << 1 << 1 << AwardScheme::SmallField << AwardLimits{0, 1, 2};
        // Category R under scope 1 and partition 1 is ratio-exempt, so even three records use the
        // ratios: 30, 60 and 90 per cent of 3 are 0.9, 1.8 and 2.7, which round to 1, 2 and 3.
        QTest::newRow("3 exempt") << 3 << QList<float>{30, 60, 90} << "R" << 1 << 1 << AwardScheme::ByRatio
                                  << AwardLimits{1, 2, 3};
        QTest::newRow("1 record") << 1 << none << "A" << 1 << 2 << AwardScheme::SmallField << AwardLimits{0, 0, 0};
        // The expected limits {0, 1, 1} leave the first record at the second level and the other
        // without an award.
        QTest::newRow("2 records, half up") << 2 << none << "A" << 1 << 2 << AwardScheme::SmallField
                                            << AwardLimits{0, 1, 1};
        // 16 records at 50 per cent give P = 8 and the ratio scheme, with 1.6 rounding to 2; 14
        // records give P = 7 and the next row expects fixed limits, so the two rows bound where
        // the choice changes.
        QTest::newRow("P = 8 by ratio") << 16 << QList<float>{10, 25, 50} << "A" << 1 << 1 << AwardScheme::ByRatio
                                        << AwardLimits{2, 4, 8};
        QTest::newRow("P = 7 fixed") << 14 << QList<float>{10, 25, 50} << "A" << 1 << 1 << AwardScheme::FixedLimits
                                     << AwardLimits{1, 4, 8};
        // 15 records at 10, 30 and 50 per cent give 1.5, 4.5 and 7.5, each rounded half up to 2, 5
        // and 8, and P = 7.5 still picks the ratio scheme.
        QTest::newRow("P = 7.5 rounds to 8") << 15 << QList<float>{10, 30, 50} << "A" << 1 << 1
                                             << AwardScheme::ByRatio << AwardLimits{2, 5, 8};
        // U is exempt under scope 2 and partition 2, so the ratio scheme is kept even with all
        // ratios zero, and every limit is 0.
        QTest::newRow("ratios 0, exempt") << 10 << none << "U" << 2 << 2 << AwardScheme::ByRatio
                                          << AwardLimits{0, 0, 0};
        // Ratios above 100 per cent are not capped: 4 records at 100, 150 and 200 per cent give
        // limits 4, 6 and 8, past the record count.
        QTest::newRow("ratios over 100") << 4 << QList<float>{100, 150, 200} << "R" << 1 << 3
                                         << AwardScheme::ByRatio << AwardLimits{4, 6, 8};
    }
    void awardSchemes()
    {
        QFETCH(int, records);
        QFETCH(QList<float>, ratios);
        QFETCH(QString, category);
        QFETCH(int, scope);
        QFETCH(int, partition);
        QFETCH(results::AwardScheme, scheme);
        QFETCH(results::AwardLimits, limits);
        // Each row supplies exactly three ratios, read in order as first, second and third.
        const AwardRatios r{ratios[0], ratios[1], ratios[2]};
        const auto s = static_cast<RankScope>(scope);
        const auto p = static_cast<RankPartition>(partition);
        // The chooser receives only the third ratio; the three calls must agree, awardLimitsFor
        // giving the same limits as choosing and then computing.
        QCOMPARE(chooseAwardScheme(records, r.third, category, s, p), scheme);
        QCOMPARE(computeAwardLimits(scheme, records, r), limits);
        QCOMPARE(awardLimitsFor(records, r, category, s, p), limits);
    }

    void levelsByRank_data()
    {
        QTest::addColumn<results::AwardLimits>("limits");
        QTest::addColumn<QList<int>>("ranks");
        QTest::addColumn<QString>("expected");
        // Tied records keep their shared rank: both rank-2 records fall within the second limit 3,
        // and ranks 4, 5, 6 and 6 all fall within the third limit 6.
        QTest::newRow("7, ties") << AwardLimits{1, 3, 6} << QList<int>{1, 2, 2, 4, 5, 6, 6}
                                 << "一等奖 二等奖 二等奖 三等奖 三等奖 三等奖 三等奖";
        QTest::newRow("3 small") << AwardLimits{0, 1, 2} << QList<int>{1, 2, 3} << "二等奖 三等奖 -";
        // Both rank-1 records get the first level though the first limit is 1, since the level
        // depends on the rank, not on how many records hold it.
        QTest::newRow("tie on a limit") << AwardLimits{1, 4, 8} << QList<int>{1, 1, 3} << "一等奖 一等奖 二等奖";
        // Ranks are compared with the limits inclusively: 4 is still second, 8 still third, 9 and
        // 20 get nothing.
        QTest::newRow("20 fixed") << AwardLimits{1, 4, 8} << QList<int>{1, 4, 5, 8, 9, 20}
                                  << "一等奖 二等奖 三等奖 三等奖 - -";
        // When the second limit equals the first, no rank can reach the second level and rank 3
        // goes straight to the third.
        QTest::newRow("no second") << AwardLimits{2, 2, 3} << QList<int>{1, 2, 3} << "一等奖 一等奖 三等奖";
    }
    void levelsByRank()
    {
        QFETCH(results::AwardLimits, limits);
        QFETCH(QList<int>, ranks);
        QFETCH(QString, expected);
        QCOMPARE(levels(limits, ranks), expected);
    }

    // Which category codes always award by ratio, per scope and partition kind.
    void exemptCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("exemptUnder");  // scope.partition pairs, 1..3 each
        QTest::newRow("R") << "R" << "11 12 13 21 22";
        QTest::newRow("U") << "U" << "11 12 13 21 22";
        QTest::newRow("BB") << "BB" << "23 31";
        QTest::newRow("BE") << "BE" << "23 31";
        QTest::newRow("BP only by school") << "BP" << "31 32 33";
        QTest::newRow("AI") << "AI" << "32 33";
        QTest::newRow("AH") << "AH" << "32 33";
        QTest::newRow("lower case r never") << "r" << "";
        QTest::newRow("R with a blank") << "R " << "";
        QTest::newRow("other") << "A" << "";
    }
    void exemptCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, exemptUnder);
        QStringList found;
        // Each code is tried under all nine pairs of scope and partition, and the pairs where it
        // is exempt are written as two digits; codes match exactly, so letter case and a trailing
        // blank both count.
        for (int scope = 1; scope <= 3; ++scope)
            for (int partition = 1; partition <= 3; ++partition)
                if (isRatioExemptCategory(code, static_cast<RankScope>(scope), static_cast<RankPartition>(partition)))
                    found << QStringLiteral("%1%2").arg(scope).arg(partition);
        QCOMPARE(found.join(QLatin1Char(' ')), exemptUnder);
    }

    void teamLevels_data()
    {
        QTest::addColumn<int>("teams");
        QTest::addColumn<QString>("levels");  // by position 1..teams
        // Each digit is the level of the team at that position, the AwardLevel cast to int: 1
        // first, 2 second, 3 third.
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("2") << 2 << "12";
        QTest::newRow("3: 0.5 rounds up") << 3 << "123";
        QTest::newRow("4") << 4 << "1233";
        QTest::newRow("5: 2.5 rounds up") << 5 << "12233";
        QTest::newRow("6") << 6 << "122333";
        // Ten teams split 2, 3 and 5 over the levels; twelve split 2, 4 and 6.
        QTest::newRow("10") << 10 << "1122233333";
        QTest::newRow("12") << 12 << "112222333333";
    }
    void teamLevels()
    {
        QFETCH(int, teams);
        QFETCH(QString, levels);
        QString got;
        for (int m = 1; m <= teams; ++m)
            got += QString::number(static_cast<int>(teamAwardLevel(m, teams)));
        QCOMPARE(got, levels);
    }

    void teamPlacesPerGroup()
    {
        // Teams are placed within each group key: the three "1" teams get positions 1 to 3, the
        // last at the third level, while the "2" team and the last key each start again at
        // position 1.
        const std::vector<TeamPlace> places = placeTeams({"1", "1", "1", "2", "\x01"});
        QCOMPARE(places.size(), size_t(5));
        QCOMPARE(places[0].position, 1);
        QCOMPARE(places[2].position, 3);
        QCOMPARE(places[2].level, AwardLevel::Third);
        QCOMPARE(places[3].position, 1);
        QCOMPARE(places[3].level, AwardLevel::First);
        QCOMPARE(places[4].position, 1);
    }

    void ranksWithTies_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<QList<float>>>("rows");  // cj11, cj12; NaN stands for NULL
        QTest::addColumn<QList<int>>("ranks");
        // NaN in the table marks a missing value; the lambda in ranksWithTies turns it into an
        // empty optional before ranking.
        const float null = std::nanf("");
        // Competition ranking: tied records share a rank and the next rank skips past them, so
        // 9.5, 9.5, 10.2 rank 1, 1, 3.
        QTest::newRow("9.5 9.5 10.2") << "cj11 ASC" << QList<QList<float>>{{9.5f, 0}, {9.5f, 0}, {10.2f, 0}}
                                      << QList<int>{1, 1, 3};
        QTest::newRow("9.5 10.2 10.2 10.2") << "cj11 ASC"
                                            << QList<QList<float>>{{9.5f, 0}, {10.2f, 0}, {10.2f, 0}, {10.2f, 0}}
                                            << QList<int>{1, 2, 2, 2};
        // Equal on cj11, the second term decides: cj12 DESC puts 3 first, and the two records with
        // 2 stay tied at rank 2.
        QTest::newRow("second term breaks") << "cj11 ASC,cj12 DESC"
                                            << QList<QList<float>>{{5, 3}, {5, 2}, {5, 2}} << QList<int>{1, 2, 2};
        // The columns the order names decide a tie, not the first ones.
        QTest::newRow("cj12 DESC ties on cj12") << "cj12 DESC" << QList<QList<float>>{{1, 7}, {2, 7}, {2, 6}}
                                                << QList<int>{1, 1, 3};
        // Missing values come after present ones under DESC and tie only with each other.
        QTest::newRow("NULLs tie with NULLs only") << "cj11 DESC"
                                                   << QList<QList<float>>{{3, 0}, {null, 0}, {null, 0}}
                                                   << QList<int>{1, 2, 2};
        // A missing value is not taken as 0: the 0 ranks first and the missing one second.
        QTest::newRow("NULL is not 0") << "cj11 DESC" << QList<QList<float>>{{0, 0}, {null, 0}} << QList<int>{1, 2};
        QTest::newRow("all 0") << "cj11 ASC" << QList<QList<float>>{{0, 0}, {0, 0}, {0, 0}} << QList<int>{1, 1, 1};
        // 9.5 and 9.5000001 are one 4-byte value; 9.5 and 9.500001 are not.
        QTest::newRow("single precision") << "cj11 ASC"
                                          << QList<QList<float>>{{9.5f, 0}, {float(9.5000001), 0}, {9.500001f, 0}}
                                          << QList<int>{1, 1, 3};
    }
    void ranksWithTies()
    {
        QFETCH(QString, order);
        QFETCH(QList<QList<float>>, rows);
        QFETCH(QList<int>, ranks);
        // The order comes from the same parser the item rules use, and ranking compares only the
        // columns it names.
        const rules::RankingOrder parsed = rules::parseRankingOrder(order);
        QVERIFY(parsed.isValid());
        std::vector<CompositeValues> v;
        for (const QList<float>& r : rows) {
            const auto f = [](float x) { return std::isnan(x) ? std::optional<float>() : std::optional<float>(x); };
            v.push_back(values(f(r[0]), f(r[1])));
        }
        // competitionRanks returns one rank per row, in the order the rows were given.
        const std::vector<int> got = competitionRanks(parsed, v);
        QCOMPARE(QList<int>(got.begin(), got.end()), ranks);
    }

    void orderPutsNullsLast()
    {
        // A lower-case direction and a capital column name are accepted; a term without a
        // direction is ascending.
        const rules::RankingOrder parsed = rules::parseRankingOrder(QStringLiteral("cj12 desc, CJ11"));
        // Each column is preceded by an IS NULL term, which sorts false before true and so puts
        // records without a value last in either direction; the prefix goes before every column
        // name.
        QCOMPARE(orderByTerms(parsed, QStringLiteral("c.")),
                 QStringLiteral("c.cj12 IS NULL, c.cj12 DESC, c.cj11 IS NULL, c.cj11 ASC"));
        // The columns are listed in the order's own order and in lower case.
        QCOMPARE(orderColumns(parsed), (QStringList{"cj12", "cj11"}));
    }

    void teamMembers_data()
    {
        QTest::addColumn<QString>("candidates");  // sex letter and rank: "m1 f2 m0 ..." in the order given
        QTest::addColumn<int>("mixed");
        QTest::addColumn<int>("boys");
        QTest::addColumn<int>("girls");
        QTest::addColumn<QString>("positions");
        QTest::addColumn<bool>("complete");
        // Positions count separately per sex and follow the order given, not the rank: m1, m2, m4
        // fill the three boy places and f3, f5 the two girl places, so m6 and f7 get 0.
        QTest::newRow("3+2 of 4 boys, 3 girls") << "m1 m2 f3 m4 f5 m6 f7" << 0 << 3 << 2 << "1 2 1 3 2 0 0" << true;
        // With one girl available the team is incomplete, yet the members found still get
        // positions.
        QTest::newRow("3+2 with one girl") << "m1 m2 f3 m4 m6" << 0 << 3 << 2 << "1 2 1 3 0" << false;
        // Rank 0 marks an unranked candidate, who gets 0 and is skipped without using a place.
        QTest::newRow("unranked boy never picked") << "m0 m2 m3 m4 f5 f6" << 0 << 3 << 2 << "0 1 2 3 1 2" << true;
        // A mixed team takes the first ranked candidates of either sex in the order given: f4, m1
        // and f2 fill it, so m3 stays out despite its better rank.
        QTest::newRow("mixed 3 of 5") << "f4 m1 m0 f2 m9 m3" << 3 << 0 << 0 << "1 2 0 3 0 0" << true;
        // Fewer candidates than the mixed size make the team incomplete.
        QTest::newRow("mixed 3 of 2") << "f4 m1" << 3 << 0 << 0 << "1 2" << false;
        // A candidate whose sex is neither of the two strings is never picked.
        QTest::newRow("other sex never picked") << "x1 m2" << 0 << 1 << 0 << "0 1" << true;
        // With every size zero nothing is picked and the team counts as incomplete.
        QTest::newRow("size 0") << "m1 f2" << 0 << 0 << 0 << "0 0" << false;
    }
    void teamMembers()
    {
        QFETCH(QString, candidates);
        QFETCH(int, mixed);
        QFETCH(int, boys);
        QFETCH(int, girls);
        QFETCH(QString, positions);
        QFETCH(bool, complete);
        std::vector<TeamCandidate> list;
        for (const QString& c : candidates.split(QLatin1Char(' '))) {
            const QChar s = c.at(0);
            // The letter m maps to the male string, f to the female one, anything else to "?"; the
            // rest of the token is the rank.
            list.push_back({s == QLatin1Char('m') ? QStringLiteral("男") : s == QLatin1Char('f') ? QStringLiteral("女") : QStringLiteral("?"),
                            c.mid(1).toInt()});
        }
        // The sizes are passed as mixed, boys and girls, in that order.
        const TeamPick pick = pickTeamMembers(list, {mixed, boys, girls});
        QStringList got;
        for (int p : pick.positions)
            got << QString::number(p);
        QCOMPARE(got.join(QLatin1Char(' ')), positions);
        QCOMPARE(pick.complete, complete);
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("scores");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("composites");
        QTest::addColumn<int>("compositesRead");
        QTest::newRow("4 + 2") << 4 << "成绩1,时间1,成绩2,时间2|综合成绩,综合时间" << 15 << 2 << 2;
        QTest::newRow("bar at the end") << 2 << "a,b|" << 12 << 1 << 1;
        QTest::newRow("fewer titles padded") << 3 << "a|" << 12 << 0 << 0;
        // Seven composite titles are counted, but compositesRead is expected to be 0 for them.
        QTest::newRow("seven composites") << 1 << "a|1,2,3,4,5,6,7" << 17 << 7 << 0;
        // Without a bar, raw titles beyond the score count are counted as composites: the two
        // extra give 2.
        QTest::newRow("surplus raw titles") << 1 << "a,b,c" << 12 << 2 << 2;
    }
    void gridColumns()
    {
        QFETCH(int, scores);
        QFETCH(QString, titles);
        QFETCH(int, columns);
        QFETCH(int, composites);
        QFETCH(int, compositesRead);
        const IndividualGridLayout layout = individualGridLayout(scores, titles);
        QCOMPARE(layout.columnCount(), columns);
        QCOMPARE(layout.composites, composites);
        QCOMPARE(layout.compositesRead(), compositesRead);
        // Whatever the counts, the account column is expected to be the last one.
        QCOMPARE(layout.accountColumn(), columns - 1);
    }

    void correctionCells_data()
    {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<QString>("award");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("accepted");
        // The score must parse as a plain decimal without exponent that fits a 4-byte float; rank
        // and number must be whole numbers within 32 bits.
        QTest::newRow("fine") << "12.5" << "3" << "二等奖" << "2" << true;
        QTest::newRow("empty score") << "" << "3" << "二等奖" << "2" << false;
        QTest::newRow("abc") << "abc" << "3" << "" << "0" << false;
        QTest::newRow("exponent") << "1e3" << "3" << "" << "0" << false;
        // Fifty nines exceed the single-precision range, so the score is refused.
        QTest::newRow("too large for 4 bytes") << QString(50, QLatin1Char('9')) << "3" << "" << "0" << false;
        QTest::newRow("fractional rank") << "1" << "2.5" << "" << "0" << false;
        // A leading point is a valid score, a negative rank is accepted and the award may be
        // empty.
        QTest::newRow("empty award allowed") << ".5" << "-1" << "" << "1" << true;
        // An award of twenty-one characters is refused as too long.
        QTest::newRow("award too long") << "1" << "1" << QString(21, QChar(0x5956)) << "1" << false;
        // The award must be encodable in GBK; a character outside it is refused.
        QTest::newRow("award not GBK") << "1" << "1" << QStringLiteral("一等奖😀") << "1" << false;
        QTest::newRow("number not whole") << "1" << "1" << "" << "x" << false;
        QTest::newRow("rank past 32 bits") << "1" << "3000000000" << "" << "1" << false;
    }
    void correctionCells()
    {
        QFETCH(QString, score);
        QFETCH(QString, rank);
        QFETCH(QString, award);
        QFETCH(QString, number);
        QFETCH(bool, accepted);
        ScoreCorrection out;
        // One round title and one score; the problem text is empty on success, and out is checked
        // only then.
        const QString problem = checkScoreCorrection({QStringLiteral("第一轮")}, {score}, rank, award, number, &out);
        QCOMPARE(problem.isEmpty(), accepted);
        if (accepted) {
            QCOMPARE(out.scores.size(), size_t(1));
            QCOMPARE(out.rank, rank.toInt());
            QCOMPARE(out.awardName, award);
        }
        TeamCorrection team;
        // The team check has no score, so it accepts exactly when both whole cells parse and the
        // award has no problem, whatever the score cell holds.
        QCOMPARE(checkTeamCorrection(rank, number, award, &team).isEmpty(),
                 parseWholeCell(rank).has_value() && parseWholeCell(number).has_value() && awardTextProblem(award).isEmpty());
    }

    void listTexts()
    {
        using namespace resultlists;
        // Month and day are not padded, while hours, minutes and seconds always have two digits.
        QCOMPARE(footerDateText(QDateTime(QDate(2024, 5, 6), QTime(9, 5, 0))), QStringLiteral("2024年5月6日 09:05:00"));
        QCOMPARE(footerDateText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 7))),
                 QStringLiteral("2024年12月31日 23:59:07"));
        QCOMPARE(groupLineText(QStringLiteral("初中"), QStringLiteral("男")), QStringLiteral("组别：初中男子组"));
        // Either half of the group may be empty; with both empty the whole line is empty.
        QCOMPARE(groupLineText(QStringLiteral("初中"), QString()), QStringLiteral("组别：初中组"));
        QCOMPARE(groupLineText(QString(), QStringLiteral("女")), QStringLiteral("组别：女子组"));
        QCOMPARE(groupLineText(QString(), QString()), QString());
        QCOMPARE(teamGroupLineText(QStringLiteral("高中")), QStringLiteral("组别：高中组团体"));
        // With an empty second part the item line still ends in four blanks.
        QCOMPARE(itemLineText(QStringLiteral("101.橡筋"), QString()), QStringLiteral("项目：101.橡筋    "));
    }

    void masking_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("printed");
        // With flag Y the first 10 characters stay, up to six after them become stars, and
        // anything past 16 stays: 18 digits keep their last two.
        QTest::newRow("18 digits") << "330102201005061234" << "Y" << "3301022010******34";
        QTest::newRow("16 digits") << "3301022010050612" << "Y" << "3301022010******";
        QTest::newRow("13 digits") << "3301022010050" << "Y" << "3301022010***";
        // Ten characters or fewer are printed as they are.
        QTest::newRow("10 digits") << "3301022010" << "Y" << "3301022010";
        QTest::newRow("flag N") << "330102201005061234" << "N" << "330102201005061234";
        // Only an upper-case Y masks; y, N and empty print the number unchanged.
        QTest::newRow("flag y") << "330102201005061234" << "y" << "330102201005061234";
        QTest::newRow("flag empty") << "330102201005061234" << "" << "330102201005061234";
    }
    void masking()
    {
        QFETCH(QString, number);
        QFETCH(QString, flag);
        QFETCH(QString, printed);
        QCOMPARE(resultlists::maskEntryNumber(number, flag), printed);
    }
};

// The runner creates no application object, since nothing here needs events or a database.
QTEST_APPLESS_MAIN(ResultsRulesTest)
#include "results_rules_test.moc"
