// Score titles, composite formulas and ranking orders of an item.
#include "rules/ScoreRuleTexts.h"
#include "support/FormulaCases.h"

#include <QtTest>

using rules::FormulaNode;

// Runs without an application object; each parser is checked both on what it accepts, written back
// out, and on where it blames a refusal.
class ScoreRuleTextsTest : public QObject {
    Q_OBJECT
private slots:
    void validFormulas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expressions");  // as written out from the tree
        // Expressions are separated by the bar and written back fully parenthesized, one per part,
        // with column names in lower case.
        QTest::newRow("two sums") << "cj1+cj3|cj2+cj4" << QStringList{"(cj1 + cj3)", "(cj2 + cj4)"};
        QTest::newRow("one column") << "cj1" << QStringList{"cj1"};
        QTest::newRow("capitals") << "CJ10*2" << QStringList{"(cj10 * 2)"};
        QTest::newRow("precedence") << "cj1+cj2*cj3" << QStringList{"(cj1 + (cj2 * cj3))"};
        QTest::newRow("left to right") << "cj1-cj2-cj3" << QStringList{"((cj1 - cj2) - cj3)"};
        QTest::newRow("parentheses") << "(cj1+cj2)*cj3" << QStringList{"((cj1 + cj2) * cj3)"};
        // A leading sign binds tighter than addition: -cj1+3 negates cj1 before adding 3.
        QTest::newRow("unary minus") << "-cj1+3" << QStringList{"((-cj1) + 3)"};
        QTest::newRow("minus a negative") << "cj1 - -cj2" << QStringList{"(cj1 - (-cj2))"};
        QTest::newRow("nested sign") << "-(-cj1)" << QStringList{"(-(-cj1))"};
        QTest::newRow("unary plus") << "+cj1" << QStringList{"(+cj1)"};
        // Numbers keep their spelling, so .5 and 2. are written back as typed.
        QTest::newRow("decimals") << "0.5*cj1+.5*cj2+2." << QStringList{"(((0.5 * cj1) + (.5 * cj2)) + 2.)"};
        // Function names are written in capitals whatever their case in the text.
        QTest::newRow("abs") << "abs(cj1-cj2)" << QStringList{"ABS((cj1 - cj2))"};
        QTest::newRow("round with places") << "Round(cj1/3, 2)" << QStringList{"ROUND((cj1 / 3), 2)"};
        QTest::newRow("division") << "cj1/cj2/2" << QStringList{"((cj1 / cj2) / 2)"};
        QTest::newRow("round alone") << "ROUND(cj1)" << QStringList{"ROUND(cj1)"};
        QTest::newRow("greatest and least")
            << "greatest(cj1,cj2,cj3)-LEAST(cj1,cj2)" << QStringList{"(GREATEST(cj1, cj2, cj3) - LEAST(cj1, cj2))"};
        // A blank between a function name and its parenthesis is allowed.
        QTest::newRow("blank before parenthesis") << "abs (cj1)" << QStringList{"ABS(cj1)"};
        QTest::newRow("blanks and tabs") << " cj1 +\tcj2 | cj3 " << QStringList{"(cj1 + cj2)", "cj3"};
        QTest::newRow("six expressions")
            << "cj1|cj2|cj3|cj4|cj5|cj6" << QStringList{"cj1", "cj2", "cj3", "cj4", "cj5", "cj6"};
        QTest::newRow("if and comparison") << "if(cj1>=cj2,cj1,Null)" << QStringList{"IF((cj1 >= cj2), cj1, NULL)"};
        // ceil and Ceiling both become CEILING, pow becomes POWER.
        QTest::newRow("other names") << "ceil(cj1)+pow(cj2,2)+Ceiling(cj3)+POWER(cj4,.5)"
                                     << QStringList{"(((CEILING(cj1) + POWER(cj2, 2)) + CEILING(cj3)) + POWER(cj4, .5))"};
        // The % sign, the mod word and MOD() all become the % operator.
        QTest::newRow("modulo three ways") << "cj1%2+cj1 mod 3+MOD(cj1,4)"
                                           << QStringList{"(((cj1 % 2) + (cj1 % 3)) + (cj1 % 4))"};
        QTest::newRow("div") << "cj1 div cj2" << QStringList{"(cj1 DIV cj2)"};
        QTest::newRow("products before sums before comparisons")
            << "cj1+cj2*cj3<>cj4-cj5" << QStringList{"((cj1 + (cj2 * cj3)) <> (cj4 - cj5))"};
        // NOT binds tighter than AND, which binds tighter than OR; NOT wraps only the comparison
        // cj1=1.
        QTest::newRow("not, and, or") << "not cj1=1 and cj2 or cj3"
                                      << QStringList{"(((NOT (cj1 = 1)) AND cj2) OR cj3)"};
        QTest::newRow("case") << "case when cj1>0 then cj1 when cj2 then 0 else null end"
                              << QStringList{"(CASE WHEN (cj1 > 0) THEN cj1 WHEN cj2 THEN 0 ELSE NULL END)"};
        QTest::newRow("case without else") << "CASE WHEN cj1 THEN 1 END" << QStringList{"(CASE WHEN cj1 THEN 1 END)"};
        // Each sign in a run becomes its own unary node, the first minus being the subtraction.
        QTest::newRow("run of signs") << "cj1--+-cj2" << QStringList{"(cj1 - (-(+(-cj2))))"};
        QTest::newRow("exponents as typed") << "1.5e1+2E-3+.5e+2" << QStringList{"((1.5e1 + 2E-3) + .5e+2)"};
        // CR and LF count as blanks, also right after a bar.
        QTest::newRow("line breaks") << "cj1\r\n+\ncj2|\ncj3" << QStringList{"(cj1 + cj2)", "cj3"};
    }
    void validFormulas()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expressions);
        const rules::CompositeFormula f = rules::parseCompositeFormula(text);
        QVERIFY2(f.isValid(), qPrintable(f.error.message));
        QStringList written;
        for (const FormulaNode& e : f.expressions)
            written << rules::formulaText(e);
        QCOMPARE(written, expressions);
    }

    void formulaTree()
    {
        // The minus makes a Negate node over the number rather than a negative number, and the
        // number keeps its text.
        const rules::CompositeFormula f = rules::parseCompositeFormula(QStringLiteral("cj2*-3"));
        QVERIFY(f.isValid());
        const FormulaNode& top = f.expressions.at(0);
        QCOMPARE(top.kind, FormulaNode::Kind::Multiply);
        QCOMPARE(top.operands.at(0).kind, FormulaNode::Kind::Column);
        QCOMPARE(top.operands.at(0).column, 2);
        QCOMPARE(top.operands.at(1).kind, FormulaNode::Kind::Negate);
        QCOMPARE(top.operands.at(1).operands.at(0).number, QStringLiteral("3"));
        const rules::CompositeFormula g = rules::parseCompositeFormula(QStringLiteral("least(cj1,2)"));
        QCOMPARE(g.expressions.at(0).kind, FormulaNode::Kind::Call);
        QCOMPARE(g.expressions.at(0).function, rules::FormulaFunction::Least);
        QCOMPARE(g.expressions.at(0).operands.size(), size_t(2));
        const rules::CompositeFormula h = rules::parseCompositeFormula(QStringLiteral("case when cj1 then 2 end|cj1 % 2"));
        QCOMPARE(h.expressions.at(0).kind, FormulaNode::Kind::Case);
        // The two operands are the one WHEN condition and its result.
        QCOMPARE(h.expressions.at(0).operands.size(), size_t(2));  // no ELSE
        QCOMPARE(h.expressions.at(1).kind, FormulaNode::Kind::Modulo);
        // Positions count from 0 over the whole text, bars included: "case when cj1 then 2 end"
        // fills 0 to 23, the bar is 24, "cj1 " fills 25 to 28, so "%" is at 29.
        QCOMPARE(h.expressions.at(1).position, 29);  // the "%" in the whole text
    }

    // The verdict on each formula of the shared table; a refusal blames the
    // expression and the place, and names the token in quotes.
    void formulaVerdicts_data() { formulacases::addFormulaCases(); }
    void formulaVerdicts()
    {
        QFETCH(QString, formula);
        QFETCH(int, server);
        QFETCH(int, part);
        QFETCH(int, position);
        QFETCH(QString, token);
        const rules::CompositeFormula f = rules::parseCompositeFormula(formula);
        // Rows marked SameValues must parse into at least one expression; every other row must be
        // refused.
        if (server == formulacases::SameValues) {
            QVERIFY2(f.isValid(), qPrintable(f.error.message));
            QVERIFY(!f.expressions.empty());
            return;
        }
        QVERIFY(!f.isValid());
        // A refused formula keeps no expressions, so nothing half-parsed remains.
        QVERIFY(f.expressions.empty());
        QVERIFY(!f.error.message.isEmpty());
        QCOMPARE(f.error.part, part);
        // A position of -2 in the table skips the position check, an empty token the token check.
        if (position != -2)
            QCOMPARE(f.error.position, position);
        if (!token.isEmpty())
            QVERIFY2(f.error.message.contains(QStringLiteral("“%1”").arg(token)), qPrintable(f.error.message));
    }

    void validRankingOrders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // Text is written back with lower-case columns, upper-case directions, ASC where none was
        // given, and commas without blanks.
        QTest::newRow("two terms") << "cj11 ASC,cj12 DESC" << "cj11 ASC,cj12 DESC";
        QTest::newRow("no direction") << "cj11" << "cj11 ASC";
        QTest::newRow("letter case") << "CJ16 desc,Cj13 Asc" << "cj16 DESC,cj13 ASC";
        QTest::newRow("blanks") << " cj11  asc , cj12\tdesc " << "cj11 ASC,cj12 DESC";
        // Six terms are the most accepted; a seventh is refused and blamed on the whole text.
        QTest::newRow("six terms") << "cj11,cj12,cj13,cj14,cj15,cj16 desc"
                                   << "cj11 ASC,cj12 ASC,cj13 ASC,cj14 ASC,cj15 ASC,cj16 DESC";
    }
    void validRankingOrders()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const rules::RankingOrder order = rules::parseRankingOrder(text);
        QVERIFY2(order.isValid(), qPrintable(order.error.message));
        QCOMPARE(rules::rankingText(order), written);
    }

    void rankingTerms()
    {
        const rules::RankingOrder order = rules::parseRankingOrder(QStringLiteral("cj12 DESC,cj11"));
        // Terms keep their order, and column holds the number after cj.
        QCOMPARE(order.terms.size(), size_t(2));
        QCOMPARE(order.terms.at(0).column, 12);
        QVERIFY(!order.terms.at(0).ascending);
        QCOMPARE(order.terms.at(1).column, 11);
        QVERIFY(order.terms.at(1).ascending);
    }

    void invalidRankingOrders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("part");
        // Part 0 blames the whole text, otherwise the term counted from 1: the trailing comma
        // leaves an empty second term.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("trailing comma") << "cj11 ASC," << 2;
        // Only cj11 to cj16 may be ranked on, so cj10 and cj17 are refused.
        QTest::newRow("raw score") << "cj10 ASC" << 1;
        QTest::newRow("past cj16") << "cj17" << 1;
        QTest::newRow("glued direction") << "cj11DESC" << 1;
        QTest::newRow("other word") << "cj11 ASCENDING" << 1;
        QTest::newRow("seven terms") << "cj11,cj12,cj13,cj14,cj15,cj16,cj11" << 0;
        // Anything but a column and an optional ASC or DESC in a term is refused and blamed on
        // that term.
        QTest::newRow("assignment injection") << "cj11 DESC,pm=1" << 2;
        QTest::newRow("limit") << "cj11 DESC LIMIT 1" << 1;
        QTest::newRow("statement end") << "cj11 DESC;delete from zvk_cjb" << 1;
        QTest::newRow("sub-select") << "(select 1)" << 1;
        QTest::newRow("function") << "rand()" << 1;
        QTest::newRow("comment") << "cj11 DESC -- x" << 1;
        QTest::newRow("expression") << "cj11+cj12 DESC" << 1;
        // Only the ASCII comma separates terms; a full-width one leaves a single bad first term.
        QTest::newRow("full-width comma") << "cj11 asc，cj12 desc" << 1;
    }
    void invalidRankingOrders()
    {
        QFETCH(QString, text);
        QFETCH(int, part);
        const rules::RankingOrder order = rules::parseRankingOrder(text);
        QVERIFY(!order.isValid());
        QVERIFY(order.terms.empty());
        QCOMPARE(order.error.part, part);
    }

    void splitTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QStringList>("composite");
        QTest::addColumn<bool>("separated");
        QTest::newRow("raw and composite") << "成绩1,成绩2|总分" << QStringList{"成绩1", "成绩2"} << QStringList{"总分"} << true;
        // The text splits at the first ASCII bar, and ASCII commas separate the titles on each
        // side.
        QTest::newRow("tip example") << "成绩1,时间1,成绩2,时间2|综合成绩,综合时间"
                                     << QStringList{"成绩1", "时间1", "成绩2", "时间2"}
                                     << QStringList{"综合成绩", "综合时间"} << true;
        // A full-width bar is no separator, so it stays inside the second raw title and there are
        // no composite titles.
        QTest::newRow("full-width bar") << "成绩1,成绩2｜总分" << QStringList{"成绩1", "成绩2｜总分"} << QStringList{}
                                        << false;
        // A full-width comma does not split either, yet the bar still does.
        QTest::newRow("full-width comma") << "成绩1，成绩2|总分" << QStringList{"成绩1，成绩2"} << QStringList{"总分"}
                                          << true;
        // Only the first bar splits; a later one stays inside a composite title.
        QTest::newRow("second bar stays") << "a|b,c|d" << QStringList{"a"} << QStringList{"b", "c|d"} << true;
        QTest::newRow("raw only") << "成绩1" << QStringList{"成绩1"} << QStringList{} << false;
    }
    void splitTitles()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, raw);
        QFETCH(QStringList, composite);
        QFETCH(bool, separated);
        const rules::ScoreTitles t = rules::splitScoreTitles(text);
        QCOMPARE(t.rawTitles, raw);
        QCOMPARE(t.compositeTitles, composite);
        QCOMPARE(t.hasSeparator, separated);
    }

    void checkTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scoreCount");
        QTest::addColumn<int>("formulaCount");
        QTest::addColumn<bool>("valid");
        // The raw count must equal scoreCount and the composite count formulaCount exactly, and a
        // bar is required.
        QTest::newRow("fits") << "成绩1,成绩2|总分" << 2 << 1 << true;
        QTest::newRow("tip example") << "成绩1,时间1,成绩2,时间2|综合成绩,综合时间" << 4 << 2 << true;
        QTest::newRow("full-width bar") << "成绩1,成绩2｜总分" << 2 << 1 << false;
        QTest::newRow("too few raw") << "成绩1,成绩2|总分" << 3 << 1 << false;
        QTest::newRow("too many composite") << "成绩1,成绩2|总分,名次" << 2 << 1 << false;
        QTest::newRow("no composite") << "成绩1,成绩2" << 2 << 1 << false;
        // Empty or blank titles are refused.
        QTest::newRow("empty title") << "成绩1,,成绩3|总分" << 3 << 1 << false;
        QTest::newRow("blank title") << "成绩1, |总分" << 2 << 1 << false;
        // A second bar is refused here, though splitting alone keeps it inside a title.
        QTest::newRow("second bar") << "成绩1|总分|x" << 1 << 1 << false;
        QTest::newRow("empty text") << "" << 1 << 1 << false;
    }
    void checkTitles()
    {
        QFETCH(QString, text);
        QFETCH(int, scoreCount);
        QFETCH(int, formulaCount);
        QFETCH(bool, valid);
        // An unset error means the titles are accepted.
        const rules::RuleTextError e = rules::checkScoreTitles(text, scoreCount, formulaCount);
        QCOMPARE(!e.isSet(), valid);
    }
};

QTEST_APPLESS_MAIN(ScoreRuleTextsTest)
#include "score_rule_texts_test.moc"
