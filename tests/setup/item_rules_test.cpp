// The item rules checked before a save, and the refusal that names the box
// to fix.
#include "setup/ItemRules.h"

#include <QtTest>

class ItemRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row lists field=value edits applied in itemRules to a baseline that passes, plus the
    // expected verdict and the box the refusal points at. Both are stored as int so the enums fit
    // QTest columns.
    void itemRules_data()
    {
        QTest::addColumn<QStringList>("changes");  // field=value over a valid item
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("box");  // the box the refusal names
        using V = setup::ItemRuleVerdict;
        using B = setup::ItemRuleBox;
        QTest::newRow("valid") << QStringList{} << int(V::Valid) << int(B::None);
        // An empty ranking order still passes. The ranking text is refused only for what it
        // contains, as in the last row.
        QTest::newRow("no ranking order yet") << QStringList{"pmfs="} << int(V::Valid) << int(B::None);
        // Four scores split over two rounds divide evenly (4 / 2 = 2). The titles give four score
        // titles before '|' and one composite title after it.
        QTest::newRow("rounds dividing") << QStringList{"cjs=4", "lc=2", "cjbt=a,b,c,d|s"} << int(V::Valid) << int(B::None);
        // Ten scores is accepted and eleven is refused with the ScoreCount box, so ten is the
        // largest count these rows allow.
        QTest::newRow("ten scores")
            << QStringList{"cjs=10", "lc=5", "cjbt=1,2,3,4,5,6,7,8,9,10|s"} << int(V::Valid) << int(B::None);
        // Ratios may be decimals, and 100 is accepted where 101 is refused.
        QTest::newRow("decimal ratio") << QStringList{"jjbl1=12.5", "jjbl3=100"} << int(V::Valid) << int(B::None);
        // For a team item, sizes of 0 and 2 are accepted. Compare the half, negative and empty
        // sizes refused further down.
        QTest::newRow("sizes of a team")
            << QStringList{"team=Y", "hhtt=0", "boytt=2", "girltt=2"} << int(V::Valid) << int(B::None);
        // With the team flag off, an empty mixed size passes; itemRuleValues shows it is read as
        // 0.
        QTest::newRow("no team, empty size") << QStringList{"hhtt="} << int(V::Valid) << int(B::None);
        QTest::newRow("no scores") << QStringList{"cjs=0"} << int(V::WrongRules) << int(B::ScoreCount);
        QTest::newRow("eleven scores")
            << QStringList{"cjs=11", "cjbt=1,2,3,4,5,6,7,8,9,10,11|s"} << int(V::WrongRules) << int(B::ScoreCount);
        QTest::newRow("no rounds") << QStringList{"lc=0"} << int(V::WrongRules) << int(B::Rounds);
        // The baseline has two scores, and 2 is not divisible by 3 rounds, so the Rounds box is
        // named.
        QTest::newRow("rounds not dividing") << QStringList{"lc=3"} << int(V::WrongRules) << int(B::Rounds);
        QTest::newRow("ratio not a number") << QStringList{"jjbl2=abc"} << int(V::WrongRules) << int(B::Ratio2);
        QTest::newRow("ratio past 100") << QStringList{"jjbl3=101"} << int(V::WrongRules) << int(B::Ratio3);
        // "inf" and a number followed by a newline are both refused as ratios, so a ratio must be
        // a finite number with nothing after it.
        QTest::newRow("ratio infinite") << QStringList{"jjbl1=inf"} << int(V::WrongRules) << int(B::Ratio1);
        QTest::newRow("ratio with a line break after it")
            << QStringList{"jjbl1=12\n"} << int(V::WrongRules) << int(B::Ratio1);
        QTest::newRow("half a member") << QStringList{"team=Y", "boytt=1.5"} << int(V::WrongRules) << int(B::BoysTeam);
        QTest::newRow("negative size") << QStringList{"team=Y", "girltt=-1"} << int(V::WrongRules) << int(B::GirlsTeam);
        QTest::newRow("team without size") << QStringList{"team=Y", "hhtt="} << int(V::WrongRules) << int(B::MixedTeam);
        // "成绩1|总分" has one score title while the baseline count is 2.
        QTest::newRow("titles miss a score") << QStringList{"cjbt=成绩1|总分"} << int(V::WrongRules) << int(B::Titles);
        // Two formulas separated by '|' need two composite titles, but the baseline titles give
        // one.
        QTest::newRow("titles miss the composite")
            << QStringList{"cjgs=cj1+cj2|cj1-cj2"} << int(V::WrongRules) << int(B::Titles);
        // Formula and ranking faults carry the second verdict, not WrongRules. Text outside the
        // allowed columns, numbers, operators and functions is refused, such as the trailing
        // ",pm=1" or a select.
        QTest::newRow("formula injection") << QStringList{"cjgs=0,pm=1"} << int(V::WrongFormulaOrRanking) << int(B::Formula);
        QTest::newRow("formula sub-select")
            << QStringList{"cjgs=(select max(cj1) from zvk_cjb)"} << int(V::WrongFormulaOrRanking) << int(B::Formula);
        // The ranking may list only composite columns, so ",pm=1" after a valid item is refused
        // with the RankingOrder box.
        QTest::newRow("ranking injection")
            << QStringList{"pmfs=cj11 DESC,pm=1"} << int(V::WrongFormulaOrRanking) << int(B::RankingOrder);
    }
    // Builds a baseline of two scores in one round, with titles for two scores and one composite,
    // one formula, and the team flag off with sizes "0". It then applies the row's edits and
    // checks the verdict and box.
    void itemRules()
    {
        QFETCH(QStringList, changes);
        QFETCH(int, verdict);
        QFETCH(int, box);
        setup::ItemRuleTexts t;
        t.scoreCount = "2";
        t.rounds = "1";
        t.titles = "成绩1,成绩2|总分";
        t.formula = "cj1+cj2";
        t.rankingOrder = "cj11 DESC";
        t.ratio1 = "10";
        t.ratio2 = "30";
        t.ratio3 = "60";
        t.mixedTeam = t.boysTeam = t.girlsTeam = "0";
        for (const QString& change : changes) {
            // The field is the text before the first '='. The value keeps everything after it,
            // later '=' signs included, so "cjgs=0,pm=1" sets the formula to "0,pm=1".
            const QString field = change.section('=', 0, 0);
            const QString value = change.section('=', 1);
            // Unknown field names map to nullptr and fail the row at the QVERIFY2 below, with the
            // field name in the message.
            QString* target = field == "cjs"      ? &t.scoreCount
                              : field == "lc"     ? &t.rounds
                              : field == "cjbt"   ? &t.titles
                              : field == "cjgs"   ? &t.formula
                              : field == "pmfs"   ? &t.rankingOrder
                              : field == "jjbl1"  ? &t.ratio1
                              : field == "jjbl2"  ? &t.ratio2
                              : field == "jjbl3"  ? &t.ratio3
                              : field == "hhtt"   ? &t.mixedTeam
                              : field == "boytt"  ? &t.boysTeam
                              : field == "girltt" ? &t.girlsTeam
                                                  : nullptr;
            // "team" sets a bool and has no text field, so it is handled before the null-target
            // check.
            if (field == "team") {
                t.teamEvent = value == "Y";
                continue;
            }
            QVERIFY2(target, qPrintable(field));
            *target = value;
        }
        const setup::ItemRuleCheck c = setup::checkItemRules(t);
        QCOMPARE(int(c.verdict), verdict);
        QCOMPARE(int(c.box), box);
        // Every refusal must carry a detail; itemRuleReasons checks its wording.
        if (c.verdict != setup::ItemRuleVerdict::Valid)
            QVERIFY(c.detail.isSet());
    }

    // The refusal's second line names the box, says what is wrong and, for
    // a text, where.
    void itemRuleReasons_data()
    {
        // Only titles, formula and ranking vary here. Score count, rounds and ratios are fixed in
        // itemRuleReasons.
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("ranking");
        QTest::addColumn<QString>("refusal");
        // The first line is the verdict's message and the second names the box and the fault. Here
        // "a,b,c" gives three score titles against a count of 2.
        QTest::newRow("three titles for two scores")
            << "a,b,c|s" << "cj1+cj2" << "cj11"
            << "项目规则不正确！\n请检查“成绩标题”：成绩标题有3个成绩，成绩数为2";
        QTest::newRow("two formulas, one composite title")
            << "a,b|s" << "cj1+cj2|cj1-cj2" << "cj11"
            << "项目规则不正确！\n请检查“成绩标题”：成绩标题有1个综合成绩，成绩公式有2个";
        // Positions count characters across the whole formula text, '|' included. In "cj1|cj2$2",
        // '$' is the 8th character even though it sits in the 2nd formula.
        QTest::newRow("character in the second formula")
            << "a,b|s,t" << "cj1|cj2$2" << "cj11"
            << "成绩公式或排名方式不正确！\n请检查“成绩公式”第8个字符：第2个公式中不能使用字符“$”；可用的有成绩列"
               "cj1～cj10、数、运算符+ - * / %、比较= <> != < <= > >=、括号、逗号和函数名";
        // Round's decimal places must be an integer from -30 to 30. The 20-digit value starts at
        // character 12 of "round(cj1, 9…".
        QTest::newRow("places past the server's")
            << "a,b|s" << "round(cj1, 99999999999999999999)" << "cj11"
            << "成绩公式或排名方式不正确！\n请检查“成绩公式”第12个字符：第1个公式中函数round的小数位数"
               "“99999999999999999999”不对，应为-30到30的整数";
        // Numbers may not exceed 10^18 in absolute value. The long number starts at character 5,
        // right after "cj1*".
        QTest::newRow("number past 10^18")
            << "a,b|s" << "cj1*12345678901234567890123456789012345678901234567890123456" << "cj11"
            << "成绩公式或排名方式不正确！\n请检查“成绩公式”第5个字符：第1个公式中的数"
               "“12345678901234567890123456789012345678901234567890123456”太大，数的绝对值不能超过10的18次方";
        // A word that is neither a score column nor one of the listed functions is refused. The
        // message lists every allowed function name.
        QTest::newRow("word that is no function")
            << "a,b|s" << "cj1+sum(cj2)" << "cj11"
            << "成绩公式或排名方式不正确！\n请检查“成绩公式”第5个字符：第1个公式中“sum”不是成绩列cj1～cj10，也不是可用的函数"
               "（IF、IFNULL、COALESCE、NULLIF、FLOOR、CEILING、CEIL、TRUNCATE、MOD、ROUND、ABS、SIGN、SQRT、POWER、POW、"
               "EXP、LN、LOG10、GREATEST、LEAST）";
        // In "cj11 DESC,cj2" the second item starts at character 11. Ranking items may only be
        // composite columns cj11 to cj16.
        QTest::newRow("raw score in the ranking")
            << "a,b|s" << "cj1+cj2" << "cj11 DESC,cj2"
            << "成绩公式或排名方式不正确！\n请检查“排序方式”第11个字符：第2项“cj2”不是综合成绩列cj11～cj16";
    }
    void itemRuleReasons()
    {
        QFETCH(QString, titles);
        QFETCH(QString, formula);
        QFETCH(QString, ranking);
        QFETCH(QString, refusal);
        setup::ItemRuleTexts t;
        t.scoreCount = "2";
        t.rounds = "1";
        t.titles = titles;
        t.formula = formula;
        t.rankingOrder = ranking;
        // Ratios are set to 10 each; the refusals these rows expect are about titles, formula and
        // ranking.
        t.ratio1 = t.ratio2 = t.ratio3 = "10";
        QCOMPARE(setup::itemRuleRefusal(setup::checkItemRules(t)), refusal);
    }

    // Checks the parsed values returned with a Valid verdict, and the first-line message for each
    // refusal verdict.
    void itemRuleValues()
    {
        setup::ItemRuleTexts t;
        // "04" is accepted and read as 4.
        t.scoreCount = "04";
        t.rounds = "2";
        t.titles = "a,b,c,d|s,t";
        t.formula = "cj1+cj2|cj3+cj4";
        t.ratio1 = "12.5";
        t.ratio2 = "30";
        t.ratio3 = "60";
        t.teamEvent = false;  // sizes left empty count as 0
        const setup::ItemRuleCheck c = setup::checkItemRules(t);
        QCOMPARE(c.verdict, setup::ItemRuleVerdict::Valid);
        QCOMPARE(c.values.scoreCount, 4);
        QCOMPARE(c.values.rounds, 2);
        QCOMPARE(c.values.ratio1, 12.5);
        QCOMPARE(c.values.mixedTeam, 0);
        QCOMPARE(setup::itemRuleMessage(setup::ItemRuleVerdict::WrongRules), QStringLiteral("项目规则不正确！"));
        QCOMPARE(setup::itemRuleMessage(setup::ItemRuleVerdict::WrongFormulaOrRanking),
                 QStringLiteral("成绩公式或排名方式不正确！"));
    }
};

// QTEST_APPLESS_MAIN creates no application object; these tests call only plain functions.
QTEST_APPLESS_MAIN(ItemRulesTest)
#include "item_rules_test.moc"
