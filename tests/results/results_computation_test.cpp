// Composite scores, ranks and awards, team members, totals and ranks on the
// real server: what the records hold afterwards, refusals that write
// nothing, and runs that meet another client or lose their connection.
#include "app/Session.h"
#include "db/Codes.h"
#include "results/CompositeScores.h"
#include "results/IndividualRanking.h"
#include "results/CorrectionSave.h"
#include "results/ResultEdits.h"
#include "results/TeamResults.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"

#include "ResultsTestData.h"

#include <QThread>
#include <QtTest>
#include <thread>

using namespace resultsdata;

namespace {
// Every helper and test step shares the app's login connection, which init resets through testdb
// before each test.
db::Connection* conn() { return app::loginConnection(); }

QString text(const QString& sql, const QVariantList& values = {}) { return scalar(conn(), sql, values); }

// "a3 b1 ..." for the records of the item, by entry number.
QString columnOf(const QString& column, const QString& item = QStringLiteral("101"))
{
    // column is spliced into the SQL so callers can pass expressions such as CONCAT_WS(...); only
    // category A is read, sorted by entry number, so "a3" means entry a, value 3.
    db::ResultSet r = conn()->query(
        QStringLiteral("SELECT sfzh, %1 AS v FROM zvk_cjb WHERE lbdm='A' AND mxxm=? ORDER BY sfzh").arg(column), {item});
    QStringList out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out << r.readText(QStringLiteral("sfzh")) + r.readText(QStringLiteral("v"));
    return out.join(QLatin1Char(' '));
}

// Scope 1..3 is all, host unit or school, and partition 1..3 is group then sex, group, or sex, as
// the data rows of nineRankingVariants name them.
void setRules(const QString& order, int scope, int partition, const QString& item = QStringLiteral("101"))
{
    exec(conn(), QStringLiteral("UPDATE zvk_mxxm SET pmfs=?, pmfs1=?, pmfs2=? WHERE lbdm='A' AND mxxm=?"),
         {order, scope, partition, item});
}
}  // namespace

class ResultsComputationTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;

    // Three units with forms (two schools at host unit 甲, one at 乙), one
    // unit without a form, athletes a..i in two groups, and n not valid.
    void rankingFixture()
    {
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item item;
        addItem(conn(), item);
        // u1 and u2 share host unit 甲 and u3 has 乙; u4 gets no form, so its athlete h is ranked
        // only when the scope is all records.
        addForm(conn(), QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("一中"), QStringLiteral("甲"));
        addForm(conn(), QStringLiteral("u2"), QStringLiteral("A"), QStringLiteral("二中"), QStringLiteral("甲"));
        addForm(conn(), QStringLiteral("u3"), QStringLiteral("A"), QStringLiteral("三中"), QStringLiteral("乙"));
        struct Row {
            const char* number;
            const char* account;
            int group;
            const char* sex;
            double value;
        };
        // Each value is stored both as raw cj1 and as composite cj11, the column every ranking
        // order here uses.
        const Row rows[] = {{"a", "u1", 1, "男", 90}, {"b", "u1", 1, "女", 80}, {"c", "u2", 1, "男", 85},
                            {"d", "u2", 2, "男", 70}, {"e", "u3", 1, "男", 95}, {"f", "u3", 2, "女", 60},
                            {"g", "u1", 2, "女", 75}, {"h", "u4", 1, "男", 99}, {"i", "u2", 1, "男", 85}};
        for (const Row& r : rows) {
            Athlete a{QString::fromUtf8(r.account), QString::fromUtf8(r.number), QStringLiteral("某") + r.number,
                      QString::fromUtf8(r.sex), r.group};
            addEntrant(conn(), a, QStringLiteral("A"), QStringLiteral("101"), {r.value, 0}, {r.value});
        }
        // n is invalid (N) with the best value, 100; it and h are given a stale rank 7 and award,
        // so a run must clear what it does not rank.
        Athlete n{QStringLiteral("u1"), QStringLiteral("n"), QStringLiteral("无效"), QStringLiteral("男"), 1};
        addScore(conn(), n, QStringLiteral("A"), QStringLiteral("101"), {100, 0}, {100}, QStringLiteral("N"));
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET pm=7, jjh=1, jjm='一等奖' WHERE sfzh IN ('n','h')"));
    }

private slots:
    void initTestCase()
    {
        // The database is created once; init resets the tables before every test, so each fixture
        // starts from empty tables.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        testdb::resetTables(config_);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    // ------------------------------------------------------------ composites

    void compositesFromTheFormula()
    {
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        addCategory(conn(), QStringLiteral("B"), QStringLiteral("航海模型"));
        Item item;
        // Four raw scores; the formula's three expressions go to cj11, cj12 and cj13, and
        // cj14..cj16 are outside it.
        item.scores = 4;
        item.formula = QStringLiteral("cj1+cj3|cj2*2|cj1/cj4");
        addItem(conn(), item);
        Item other = item;
        other.category = QStringLiteral("B");
        addItem(conn(), other);
        Athlete x{QStringLiteral("u1"), QStringLiteral("x"), QStringLiteral("甲")};
        // x: 1.5+3=4.5, 2*2=4, and 1.5/0 is NULL on the server; the preset 44, 55 and 66 are not
        // overwritten.
        addScore(conn(), x, QStringLiteral("A"), QStringLiteral("101"), {1.5, 2, 3, 0}, {0, 0, 0, 44, 55, 66});
        Athlete y{QStringLiteral("u1"), QStringLiteral("y"), QStringLiteral("乙")};
        // y is invalid yet still computed: 1+3=4, 2*2=4, 1/4=0.25, so count 2 covers x and y.
        addScore(conn(), y, QStringLiteral("A"), QStringLiteral("101"), {1, 2, 3, 4}, {}, QStringLiteral("N"));
        Athlete z{QStringLiteral("u1"), QStringLiteral("z"), QStringLiteral("丙")};
        // z has the same item code in category B, with a preset cj11 of 9 that the run on A must
        // leave.
        addScore(conn(), z, QStringLiteral("B"), QStringLiteral("101"), {1, 2, 3, 4}, {9});

        const results::RunOutcome out = results::computeCompositeScores(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QVERIFY(out.done());
        QCOMPARE(out.count, 2);
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS(' ', cj11, cj12, IFNULL(cj13,'NULL'), cj14, cj15, cj16) FROM zvk_cjb WHERE sfzh='x'")),
                 QStringLiteral("4.5 4 NULL 44 55 66"));
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS(' ', cj11, cj12, cj13) FROM zvk_cjb WHERE sfzh='y'")),
                 QStringLiteral("4 4 0.25"));
        // The same item code in another category is not touched.
        QCOMPARE(text(QStringLiteral("SELECT cj11 FROM zvk_cjb WHERE sfzh='z'")), QStringLiteral("9"));

        // Clearing sets all six composites to 0, including cj14..cj16, which the formula never
        // wrote.
        QVERIFY(results::clearCompositeScores(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS(' ', cj11, cj12, cj13, cj14, cj15, cj16) FROM zvk_cjb WHERE sfzh='x'")),
                 QStringLiteral("0 0 0 0 0 0"));
    }

    // Formulas that associations' databases hold: the best run with one
    // missing, a choice, a default, rounding down and remainders.
    void storedWiderFormulasCompute()
    {
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item item;
        item.scores = 3;
        item.formula = QStringLiteral("IF(cj1>IFNULL(cj2, 0), cj1, cj2)|LEAST(IFNULL(cj1, 999), IFNULL(cj2, 999))|"
                                      "COALESCE(cj3, cj2, 0)|FLOOR(cj1 / 2)|MOD(cj1, 3)|cj2 % 0");
        addItem(conn(), item);
        Athlete x{QStringLiteral("u1"), QStringLiteral("x"), QStringLiteral("甲")};
        // x: IF picks cj2=9; LEAST gives 7.5; COALESCE gives cj3=4; FLOOR(3.75)=3; MOD(7.5,3)=1.5;
        // cj2 % 0 is NULL.
        addScore(conn(), x, QStringLiteral("A"), QStringLiteral("101"), {7.5, 9, 4});
        Athlete y{QStringLiteral("u1"), QStringLiteral("y"), QStringLiteral("乙")};
        // y has only cj1=11 and the rest read as NULL: IF gives 11, LEAST 11, COALESCE falls to 0,
        // FLOOR(5.5)=5, MOD gives 2, and % 0 gives NULL.
        addScore(conn(), y, QStringLiteral("A"), QStringLiteral("101"), {11});

        const results::RunOutcome out = results::computeCompositeScores(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QVERIFY2(out.done(), qPrintable(out.reason + out.error.message));
        QCOMPARE(out.count, 2);
        const QString row = QStringLiteral(
            "SELECT CONCAT_WS(' ', cj11, cj12, cj13, cj14, cj15, IFNULL(cj16, 'NULL')) FROM zvk_cjb WHERE sfzh=?");
        QCOMPARE(text(row, {QStringLiteral("x")}), QStringLiteral("9 7.5 4 3 1.5 NULL"));
        QCOMPARE(text(row, {QStringLiteral("y")}), QStringLiteral("11 11 0 5 2 NULL"));
    }

    // Texts put into the item table behind the editor's back never reach a statement.
    void storedFormulasRefused_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("empty") << "";
        QTest::newRow("trailing bar") << "cj1|";
        // Seven expressions, while only six composite columns cj11..cj16 exist.
        QTest::newRow("seven expressions") << "cj1|cj1|cj1|cj1|cj1|cj1|cj1";
        QTest::newRow("second statement") << "cj1; DELETE FROM zvk_cjb";
        QTest::newRow("extra assignment") << "cj1, cj12=99";
        QTest::newRow("subquery") << "(SELECT MAX(cj1) FROM zvk_cjb)";
        QTest::newRow("comment") << "cj1 -- x";
        QTest::newRow("other column") << "pm+1";
        QTest::newRow("quote") << "cj1+'1'";
    }
    void storedFormulasRefused()
    {
        QFETCH(QString, formula);
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item item;
        item.formula = formula;
        addItem(conn(), item);
        Athlete x{QStringLiteral("u1"), QStringLiteral("x"), QStringLiteral("甲")};
        // Preset composites 7 and 8 and a rank of 0 are read back unchanged, showing the refusal
        // wrote nothing.
        addScore(conn(), x, QStringLiteral("A"), QStringLiteral("101"), {1, 2}, {7, 8});
        const results::RunOutcome out = results::computeCompositeScores(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QCOMPARE(out.status, results::RunOutcome::Status::Refused);
        QVERIFY(!out.reason.isEmpty());
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS(' ', cj11, cj12, pm) FROM zvk_cjb")), QStringLiteral("7 8 0"));
    }

    // ------------------------------------------------------------ ranking

    void nineRankingVariants_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("partition");
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<int>("count");
        // Group 1 boys h99 e95 a90 c85 i85 get 1 2 3 4 4; equal values share a rank. Group 2 girls
        // g75 f60 get 1 2. b and d are alone in their partitions and get 1. Count 9 excludes n.
        QTest::newRow("all, group>sex") << 1 << 1 << "a3 b1 c4 d1 e2 f2 g1 h1 i4 n0" << 9;
        // Without the sex split, group 1 runs h99 e95 a90 c85 i85 b80, giving 1 2 3 4 4 6: after a
        // tie the next rank skips.
        QTest::newRow("all, group") << 1 << 2 << "a3 b6 c4 d2 e2 f3 g1 h1 i4 n0" << 9;
        QTest::newRow("all, sex") << 1 << 3 << "a3 b1 c4 d6 e2 f3 g2 h1 i4 n0" << 9;
        // 甲 group 1 boys a90 c85 i85 get 1 2 2, and 乙's e is alone with 1; h has no form, so it
        // stays 0 and the count drops to 8.
        QTest::newRow("host unit, group>sex") << 2 << 1 << "a1 b1 c2 d1 e1 f1 g1 h0 i2 n0" << 8;
        QTest::newRow("host unit, group") << 2 << 2 << "a1 b4 c2 d2 e1 f1 g1 h0 i2 n0" << 8;
        QTest::newRow("host unit, sex") << 2 << 3 << "a1 b1 c2 d4 e1 f1 g2 h0 i2 n0" << 8;
        QTest::newRow("school, group>sex") << 3 << 1 << "a1 b1 c1 d1 e1 f1 g1 h0 i1 n0" << 8;
        QTest::newRow("school, group") << 3 << 2 << "a1 b2 c1 d1 e1 f1 g1 h0 i1 n0" << 8;
        QTest::newRow("school, sex") << 3 << 3 << "a1 b1 c1 d3 e1 f1 g2 h0 i1 n0" << 8;
    }
    void nineRankingVariants()
    {
        QFETCH(int, scope);
        QFETCH(int, partition);
        QFETCH(QString, ranks);
        QFETCH(int, count);
        rankingFixture();
        setRules(QStringLiteral("cj11 DESC"), scope, partition);
        const results::RunOutcome out = results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QVERIFY(out.done());
        QCOMPARE(out.count, count);
        // n's stale 7 is replaced by 0 in every variant, and h's 7 is replaced by 0 where the
        // scope needs a form.
        QCOMPARE(columnOf(QStringLiteral("pm")), ranks);
        // Records left unranked carry no award either.
        QCOMPARE(text(QStringLiteral("SELECT CONCAT(jjh, '/', jjm) FROM zvk_cjb WHERE sfzh='n'")), QStringLiteral("0/"));
    }

    // Names the server's collation takes as equal (letter case, trailing
    // blanks) are one partition: u1's and u2's spelled so rank together, as
    // they do by their common host unit; sexes spelled so rank together as
    // 男 and 女 do.
    void partitionsJoinNamesEqualInTheCollation_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("partition");
        QTest::addColumn<QString>("respell");
        QTest::addColumn<QString>("ranks");
        // Tech and TECH join u1 and u2 into one school, so the ranks equal the 甲 host-unit row:
        // group 1 a90 c85 i85 b80 give 1 2 2 4.
        QTest::newRow("schools in two letter cases")
            << 3 << 2 << "UPDATE zvk_bmxxb SET xx=IF(yhm='u1', 'Tech', 'TECH') WHERE yhm IN ('u1','u2')"
            << "a1 b4 c2 d2 e1 f1 g1 h0 i2 n0";
        QTest::newRow("host units, one with a trailing blank")
            << 2 << 2 << "UPDATE zvk_bmxxb SET dddw=IF(yhm='u1', 'Jia', 'jIA  ') WHERE yhm IN ('u1','u2')"
            << "a1 b4 c2 d2 e1 f1 g1 h0 i2 n0";
        // Sexes respelled m, M, f and F with blanks must rank exactly as the all-records, by-sex
        // row does.
        QTest::newRow("sexes in two letter cases and with a trailing blank")
            << 1 << 3
            << "UPDATE zvk_cjb SET xb=CASE WHEN sfzh IN ('a','d','b') THEN IF(xb='男', 'm ', 'f') "
               "ELSE IF(xb='男', 'M', 'F ') END"
            << "a3 b1 c4 d6 e2 f3 g2 h1 i4 n0";
    }
    void partitionsJoinNamesEqualInTheCollation()
    {
        QFETCH(int, scope);
        QFETCH(int, partition);
        QFETCH(QString, respell);
        QFETCH(QString, ranks);
        rankingFixture();
        exec(conn(), respell);
        setRules(QStringLiteral("cj11 DESC"), scope, partition);
        QVERIFY(results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QCOMPARE(columnOf(QStringLiteral("pm")), ranks);
    }

    void awardsOfAPartition()
    {
        rankingFixture();
        setRules(QStringLiteral("cj11 DESC"), 1, 1);
        QVERIFY(results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        // Group 1 boys: h e a c i, five records, limits 1, 2, 4; group 2
        // girls: g f, limits 0, 1, 1; single records get nothing.
        QCOMPARE(columnOf(QStringLiteral("jjm")), QStringLiteral("a三等奖 b c三等奖 d e二等奖 f g二等奖 h一等奖 i三等奖 n"));
        // h ranks 1 within limit 1 and gets award 1, and e ranks 2 within 2 and gets 2. a, c and i
        // rank 3, 4 and 4 within 4, so all three get 3. Group 2 girls: g ranks 1 and, with a first
        // limit of 0, gets 2; f, at rank 2, is past 1.
        QCOMPARE(columnOf(QStringLiteral("jjh")), QStringLiteral("a3 b0 c3 d0 e2 f0 g2 h1 i3 n0"));
    }

    void nullCompositesRankLast()
    {
        rankingFixture();
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET cj11=NULL WHERE sfzh IN ('e','h')"));
        setRules(QStringLiteral("cj11 ASC"), 1, 2);
        QVERIFY(results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        // Group 1 ascending: b80 c85 i85 a90, then the two without a value, tied.
        QCOMPARE(columnOf(QStringLiteral("pm")), QStringLiteral("a4 b1 c2 d2 e5 f1 g3 h5 i2 n0"));
    }

    void rankingRefused_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("partition");
        QTest::newRow("empty order") << "" << 1 << 1;
        // Seven terms, one more than the six composite columns.
        QTest::newRow("seven terms") << "cj11,cj12,cj13,cj14,cj15,cj16,cj11" << 1 << 1;
        QTest::newRow("injected order") << "cj11 DESC; DELETE FROM zvk_cjb" << 1 << 1;
        // Scope and kind outside 1..3 are refused, like the malformed orders, before any rank is
        // written.
        QTest::newRow("scope 0") << "cj11 DESC" << 0 << 1;
        QTest::newRow("scope 4") << "cj11 DESC" << 4 << 1;
        QTest::newRow("kind 0") << "cj11 DESC" << 1 << 0;
        QTest::newRow("kind 4") << "cj11 DESC" << 1 << 4;
    }
    void rankingRefused()
    {
        QFETCH(QString, order);
        QFETCH(int, scope);
        QFETCH(int, partition);
        rankingFixture();
        setRules(order, scope, partition);
        const QString before = columnOf(QStringLiteral("pm"));
        const results::RunOutcome out = results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QCOMPARE(out.status, results::RunOutcome::Status::Refused);
        QCOMPARE(out.count, 0);
        QCOMPARE(columnOf(QStringLiteral("pm")), before);
        // An item code with no item row is refused as well.
        const results::RunOutcome missing = results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("999"));
        QCOMPARE(missing.status, results::RunOutcome::Status::Refused);
    }

    void clearingTheRankingKeepsTeams()
    {
        rankingFixture();
        // A team sum set before ranking must survive clearRanking, which resets pm, jjh and jjm
        // only.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET ttmch=12 WHERE sfzh='a'"));
        QVERIFY(results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QVERIFY(results::clearRanking(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE pm<>0 OR jjh<>0 OR jjm<>''")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral("SELECT ttmch FROM zvk_cjb WHERE sfzh='a'")), QStringLiteral("12"));
    }

    // ------------------------------------------------------------ teams

    // Unit u1 in groups 1 and 2, u2 in group 1: teams of 2 boys and 1 girl.
    void teamFixture(const QString& sizes = QStringLiteral("sex"))
    {
        addCategory(conn(), QStringLiteral("A"), QStringLiteral("航空模型"));
        Item item;
        item.team = QStringLiteral("Y");
        item.order = QStringLiteral("cj11 DESC");
        // mixed gives teams of three of any sex; otherwise teams need two boys and one girl.
        if (sizes == QLatin1String("mixed"))
            item.mixed = 3;
        else {
            item.boys = 2;
            item.girls = 1;
        }
        addItem(conn(), item);
        for (const char* u : {"u1", "u2"})
            addForm(conn(), QString::fromLatin1(u), QStringLiteral("A"), QStringLiteral("学校") + u);
        struct Row {
            const char* number;
            const char* account;
            int group;
            const char* sex;
            double value;
        };
        // Group 1 ranks by value q1 95, p1 90, q2 85, p2 80, q3 75, p3 70, p4 60, q4 10; group 2
        // has only u1's records.
        const Row rows[] = {
            {"p1", "u1", 1, "男", 90}, {"p2", "u1", 1, "男", 80}, {"p3", "u1", 1, "男", 70}, {"p4", "u1", 1, "女", 60},
            {"q1", "u2", 1, "男", 95}, {"q2", "u2", 1, "男", 85}, {"q3", "u2", 1, "女", 75}, {"q4", "u2", 1, "女", 10},
            {"r1", "u1", 2, "男", 50}, {"r2", "u1", 2, "男", 40}, {"r3", "u1", 2, "女", 30}, {"r4", "u1", 2, "女", 0},
        };
        for (const Row& r : rows) {
            Athlete a{QString::fromUtf8(r.account), QString::fromUtf8(r.number), QString::fromUtf8(r.number),
                      QString::fromUtf8(r.sex), r.group};
            // The second composite is half the value, so team score sums can be checked on cj12
            // too.
            addEntrant(conn(), a, QStringLiteral("A"), QStringLiteral("101"), {r.value, 0}, {r.value, r.value / 2});
        }
        // The fixture ranks by group with every scope, because team runs work from the individual
        // ranks in pm.
        setRules(QStringLiteral("cj11 DESC"), 1, 2);
        QVERIFY(results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
    }

    // Records of a unit whose account is spelled in another letter case or
    // with a trailing blank are members of its team, and get its place.
    void teamsMadeUpBySex_data()
    {
        QTest::addColumn<QString>("spelling");  // of u1 in some of its records
        QTest::newRow("as stored") << "u1";
        QTest::newRow("letter case") << "U1";
        QTest::newRow("trailing blank") << "u1 ";
    }
    void teamsMadeUpBySex()
    {
        QFETCH(QString, spelling);
        teamFixture();
        // p2, p4 and r2 are respelled so that members of u1's two teams appear under both
        // spellings.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET yhm=? WHERE sfzh IN ('p2','p4','r2')"), {spelling});
        // Group 1 ranks: q1 1, p1 2, q2 3, p2 4, q3 5, p3 6, p4 7, q4 8.
        QCOMPARE(columnOf(QStringLiteral("pm")), QStringLiteral("p12 p24 p36 p47 q11 q23 q35 q48 r11 r22 r33 r44"));
        const results::RunOutcome out = results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QVERIFY(out.done());
        QCOMPARE(out.count, 3);
        // ttpm numbers members by sex within a team: u1 group 1 boys p1, p2 get 1 and 2, and its
        // girl p4 gets 1. The third boy p3 and u2's second girl q4 get 0.
        QCOMPARE(columnOf(QStringLiteral("ttpm")), QStringLiteral("p11 p22 p30 p41 q11 q22 q31 q40 r11 r22 r31 r40"));
        // ttmch sums the members' ranks: u1 group 1 is 2+4+7=13, u2 is 1+3+5=9, u1 group 2 is
        // 1+2+3=6.
        QCOMPARE(columnOf(QStringLiteral("ttmch")), QStringLiteral("p113 p213 p30 p413 q19 q29 q39 q40 r16 r26 r36 r40"));
        // ttcj1 sums cj11 of p1, p2 and p4, 90+80+60=230; ttcj2 sums their halves, 45+40+30=115.
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS(' ', ttcj1, ttcj2) FROM zvk_cjb WHERE sfzh='p1'")), QStringLiteral("230 115"));

        const results::RunOutcome ranked = results::rankTeams(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QVERIFY(ranked.done());
        QCOMPARE(ranked.count, 3);
        // Group 1: u2 (9) before u1 (13); group 2: u1 alone.
        QCOMPARE(columnOf(QStringLiteral("ttmc")), QStringLiteral("p12 p22 p30 p42 q11 q21 q31 q40 r11 r21 r31 r40"));
        // Team awards follow team places: first place gets 一等奖, second 二等奖, and non-members get
        // none.
        QCOMPARE(columnOf(QStringLiteral("ttjj")), QStringLiteral("p1二等奖 p2二等奖 p3 p4二等奖 q1一等奖 q2一等奖 q3一等奖 q4 r1一等奖 r2一等奖 r3一等奖 r4"));
        QCOMPARE(text(QStringLiteral("SELECT ttjjh FROM zvk_cjb WHERE sfzh='p1'")), QStringLiteral("2"));
    }

    void mixedTeamsFollowTheOrder()
    {
        teamFixture(QStringLiteral("mixed"));
        QCOMPARE(results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101")).count, 3);
        // Three of any sex by rank: u1 takes p1, p2 and p3, and u2 takes q1, q2 and q3, so u2's
        // sum is 1+3+5=9.
        QCOMPARE(columnOf(QStringLiteral("ttpm")), QStringLiteral("p11 p22 p33 p40 q11 q22 q33 q40 r11 r22 r33 r40"));
        QCOMPARE(text(QStringLiteral("SELECT ttmch FROM zvk_cjb WHERE sfzh='q1'")), QStringLiteral("9"));
    }

    void incompleteTeamsAndRecomputing()
    {
        teamFixture();
        // u1 loses its only ranked girl in group 2: that team is incomplete.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET sfyx='N' WHERE sfzh IN ('r3','r4')"));
        QVERIFY(results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QCOMPARE(results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101")).count, 2);
        // r1 keeps member number 1, but its incomplete team gets no rank sum and no score sum.
        QCOMPARE(text(QStringLiteral("SELECT CONCAT_WS(' ', ttpm, ttmch, ttcj1) FROM zvk_cjb WHERE sfzh='r1'")),
                 QStringLiteral("1 0 0"));
        // New ranks, new members: nothing of the first run is left behind.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET cj11=100 WHERE sfzh='p3'"));
        QVERIFY(results::rankItem(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QVERIFY(results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QCOMPARE(columnOf(QStringLiteral("ttpm")), QStringLiteral("p12 p20 p31 p41 q11 q22 q31 q40 r11 r22 r30 r40"));
        QCOMPARE(text(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT ttmch) FROM zvk_cjb WHERE yhm='u1' AND zb=1 AND ttpm>0")),
                 QStringLiteral("11"));
        // p2 left u1's team, and no record that is no longer a member may keep a team sum.
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE ttpm=0 AND ttmch<>0")), QStringLiteral("0"));
    }

    void teamRefusals_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("mixed");
        QTest::addColumn<int>("boys");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no team results") << "N" << 0 << 2 << results::kNoTeamNeeded;
        QTest::newRow("team size 0") << "Y" << 0 << 0 << results::kNoTeamFormed;
        // An empty flag is not taken as N: with sizes 0 the reason given is the one for no team
        // formed.
        QTest::newRow("empty flag, size 0") << "" << 0 << 0 << results::kNoTeamFormed;
    }
    void teamRefusals()
    {
        QFETCH(QString, flag);
        QFETCH(int, mixed);
        QFETCH(int, boys);
        QFETCH(QString, reason);
        teamFixture();
        // Every record gets a marker pair, which a refused run must leave on all 12 records.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET ttpm=5, ttmch=3"));
        exec(conn(), QStringLiteral("UPDATE zvk_mxxm SET sftt=?, hhtt=?, boytt=?, girltt=0"), {flag, mixed, boys});
        const results::RunOutcome out = results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QCOMPARE(out.status, results::RunOutcome::Status::Refused);
        QCOMPARE(out.reason, reason);
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE ttpm=5 AND ttmch=3")), QStringLiteral("12"));
    }

    void noCompleteTeam()
    {
        teamFixture();
        // Five boys per team, while no unit has more than three in a group: computing succeeds
        // with no team, and ranking is refused.
        exec(conn(), QStringLiteral("UPDATE zvk_mxxm SET boytt=5"));
        const results::RunOutcome out = results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QVERIFY(out.done());
        QCOMPARE(out.count, 0);
        const results::RunOutcome ranked = results::rankTeams(conn(), QStringLiteral("A"), QStringLiteral("101"));
        QCOMPARE(ranked.status, results::RunOutcome::Status::Refused);
        QCOMPARE(ranked.reason, results::kNoTeamToRank);
    }

    void equalTeamSumsTakeConsecutivePlaces()
    {
        teamFixture();
        QVERIFY(results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        // Both group 1 teams are given an equal sum of 10; they must still take places 1 and 2, u1
        // before u2.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET ttmch=10 WHERE ttmch<>0 AND zb=1"));
        QVERIFY(results::rankTeams(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QCOMPARE(text(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT CONCAT(yhm, ttmc) ORDER BY yhm) FROM zvk_cjb WHERE zb=1 AND ttmch<>0")),
                 QStringLiteral("u11,u22"));
        QVERIFY(results::clearTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        // Clearing resets every team column, from member numbers and sums through places, awards
        // and scores.
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM zvk_cjb WHERE ttpm<>0 OR ttmch<>0 OR ttmc<>0 OR ttjj<>'' "
                                     "OR ttjjh<>0 OR ttcj1<>0 OR ttcj6<>0")),
                 QStringLiteral("0"));
    }

    // ------------------------------------------------------------ other clients

    // A second client starting the same run while the first holds the item
    // waits for it, then runs on what the first committed.
    void twoClientsRankAtOnce_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("spoil");  // what the run must write again
        QTest::newRow("ranking") << "rank" << "pm=pm+50, jjm='x'";
        QTest::newRow("teams") << "teams" << "ttpm=0, ttmch=0";
        QTest::newRow("team ranking") << "teamRanks" << "ttmc=0, ttjj=''";
    }
    void twoClientsRankAtOnce()
    {
        QFETCH(QString, run);
        QFETCH(QString, spoil);
        teamFixture();
        // once runs the chosen kind on a given connection with an optional hook, so the single run
        // and both concurrent runs go through the same call.
        const auto once = [run](db::Connection* c, const results::BeforeCommit& hook) {
            if (run == QLatin1String("rank"))
                return results::rankItem(c, QStringLiteral("A"), QStringLiteral("101"), hook);
            if (run == QLatin1String("teams"))
                return results::computeTeamResults(c, QStringLiteral("A"), QStringLiteral("101"), hook);
            return results::rankTeams(c, QStringLiteral("A"), QStringLiteral("101"), hook);
        };
        // Team members must exist before the team-ranking row has anything to rank.
        QVERIFY(results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        QVERIFY(once(conn(), {}).done());
        // The columns after one run alone are the reference that the two concurrent runs must
        // reproduce.
        const QString single = columnOf(QStringLiteral("CONCAT_WS('/', pm, jjm, ttpm, ttmch, ttmc, ttjj)"));
        // Spoiling the columns the run writes makes both concurrent runs rewrite them; matching
        // the reference shows that neither left a stale value.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET ") + spoil);

        db::ConnectionPtr first = app::openDatabaseConnection();
        db::ConnectionPtr second = app::openDatabaseConnection();
        results::RunOutcome secondOutcome;
        std::thread other;
        // The first run's hook starts the second run on its own connection and thread, then sleeps
        // 300 ms before returning, so the second starts while the first has not committed.
        const results::RunOutcome firstOutcome = once(first.get(), [&] {
            other = std::thread([&] { secondOutcome = once(second.get(), {}); });
            QThread::msleep(300);  // the second run now waits for the first's locks
        });
        // Joining after the first run returns makes secondOutcome, written on the other thread,
        // readable here.
        other.join();
        QVERIFY(firstOutcome.done());
        QVERIFY(secondOutcome.done());
        QCOMPARE(secondOutcome.count, firstOutcome.count);
        QCOMPARE(columnOf(QStringLiteral("CONCAT_WS('/', pm, jjm, ttpm, ttmch, ttmc, ttjj)")), single);
    }

    // A correction saved while a ranking run holds the item waits for the
    // run, and neither undoes the other: raw scores are the correction's,
    // ranks the run's. A correction of a rank the run has just changed
    // writes nothing.
    void correctionDuringARunSurvives_data()
    {
        QTest::addColumn<bool>("rankToo");
        QTest::newRow("raw scores") << false;
        QTest::newRow("raw scores and the rank the run changes") << true;
    }
    void correctionDuringARunSurvives()
    {
        QFETCH(bool, rankToo);
        teamFixture();
        // p1 as the dialog read it, before the run puts its rank right.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET pm=9 WHERE sfzh='p1'"));
        const QString key = QStringLiteral(
            "SELECT CONCAT_WS('/', cj1, cj2, pm, IFNULL(jjm, ''), IFNULL(jjh, '')) FROM zvk_cjb WHERE sfzh='p1'");
        // Cells are split on '/': cj1, cj2, pm, award name, award number; the IFNULLs keep all
        // five positions when an award is NULL.
        const QStringList before = text(key).split('/');
        results::ScoreCells read;
        read.scores = {before.value(0).toFloat(), before.value(1).toFloat()};
        read.rank = 9;
        read.awardName = before.value(3);
        read.awardNumber = before.value(4).toInt();
        results::ScoreCellEdits edits;
        // New raw scores 55 and 5; with rankToo, the correction also claims a rank of 77 over the
        // 9 it read.
        edits.scores = {55.0, 5.0};
        if (rankToo)
            edits.rank = 77;
        db::ConnectionPtr runner = app::openDatabaseConnection();
        db::ConnectionPtr corrector = app::openDatabaseConnection();
        results::ScoreCorrectionResult saved;
        std::thread other;
        // The correction starts from the run's hook on its own connection, so it meets the run
        // before the run commits.
        const results::RunOutcome run = results::rankItem(runner.get(), QStringLiteral("A"), QStringLiteral("101"), [&] {
            other = std::thread([&] {
                saved = results::saveScoreCorrection(corrector.get(), QStringLiteral("A"), QStringLiteral("101"),
                                                     {QStringLiteral("u1"), QStringLiteral("p1")}, read, edits);
            });
            QThread::msleep(300);
        });
        other.join();
        QVERIFY(run.done());
        // The run's rank of p1 (as teamsMadeUpBySex shows), its award as it was.
        const QString ranked = QStringLiteral("2/") + before.value(3) + QLatin1Char('/') + before.value(4);
        if (rankToo) {
            // The rank read as 9 is now 2, so the whole correction writes nothing: raw scores and
            // rank stay as the run left them.
            QCOMPARE(int(saved.outcome), int(results::CorrectionSave::ChangedElsewhere));
            QCOMPARE(text(key), before.value(0) + QLatin1Char('/') + before.value(1) + QLatin1Char('/') + ranked);
        } else {
            QCOMPARE(int(saved.outcome), int(results::CorrectionSave::Saved));
            // Only raw scores were edited, so they are saved alongside the run's rank 2, which the
            // stored cells report back.
            QCOMPARE(saved.stored.rank, 2);
            QCOMPARE(text(key), QStringLiteral("55/5/") + ranked);
        }
    }

    // A connection lost before the commit leaves the item as it was.
    void killedConnectionLeavesTheItem_data()
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("ranking") << "rank";
        QTest::newRow("teams") << "teams";
        QTest::newRow("team ranking") << "teamRanks";
    }
    void killedConnectionLeavesTheItem()
    {
        QFETCH(QString, run);
        teamFixture();
        QVERIFY(results::computeTeamResults(conn(), QStringLiteral("A"), QStringLiteral("101")).done());
        // Values that any committed run would overwrite, so equality afterwards shows that nothing
        // from the killed run stayed.
        exec(conn(), QStringLiteral("UPDATE zvk_cjb SET pm=pm+100, ttmc=9, ttjj='旧', ttpm=ttpm+10"));
        const QString before = columnOf(QStringLiteral("CONCAT_WS('/', pm, jjm, ttpm, ttmch, ttmc, ttjj)"));
        db::ConnectionPtr victim = app::openDatabaseConnection();
        // Its server thread id is read before the run, so the hook can kill the connection from a
        // separate root connection just before the commit.
        const unsigned long id = victim->threadId();
        const results::BeforeCommit kill = [id] {
            db::ConnectionPtr root = testdb::rootConnection();
            QVERIFY(root->exec(QStringLiteral("KILL %1").arg(id)).ok);
        };
        results::RunOutcome out;
        if (run == QLatin1String("rank"))
            out = results::rankItem(victim.get(), QStringLiteral("A"), QStringLiteral("101"), kill);
        else if (run == QLatin1String("teams"))
            out = results::computeTeamResults(victim.get(), QStringLiteral("A"), QStringLiteral("101"), kill);
        else
            out = results::rankTeams(victim.get(), QStringLiteral("A"), QStringLiteral("101"), kill);
        QCOMPARE(out.status, results::RunOutcome::Status::Failed);
        // Depending on when the client notices the kill, the error is either a lost connection or
        // no connection.
        QVERIFY(out.error.kind == db::ErrorKind::ConnectionLost || out.error.kind == db::ErrorKind::NotConnected);
        QCOMPARE(columnOf(QStringLiteral("CONCAT_WS('/', pm, jjm, ttpm, ttmch, ttmc, ttjj)")), before);
        // What the page shows: its failure text, then why.
        const QString shown = ui::writeFailureText(out.error, QStringLiteral("团体排名失败"));
        QVERIFY2(shown.startsWith(QStringLiteral("团体排名失败\n")) && shown.contains(QStringLiteral("连接")),
                 qPrintable(shown));
    }
};

QTEST_GUILESS_MAIN(ResultsComputationTest)
#include "results_computation_test.moc"
