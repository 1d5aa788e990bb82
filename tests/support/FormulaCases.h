/*
 * Builds one Qt data-driven table of composite formulas: a test's _data slot calls
 * addFormulaCases, which declares five columns and then adds one row per case, and the matching
 * test slot reads them back with QFETCH. Two lambdas fill the rows. The same lambda gives every
 * accepted formula one fixed expectation, and the refused lambda passes each column through as
 * given. The Server enum is stored as a plain int, so readers compare against int(SameValues) and
 * the other values. Rows are grouped by outcome: accepted, refused by both the parse and the
 * server, and refused by the parse but not run.
 */
#pragma once
// Composite formulas with what their parse must give and what the server
// does with their text: the one table that both the parser's test and the
// comparison with the server read.
#include <QString>
#include <QtTest>

namespace formulacases {

// What the server does with the formula text, run as it stands.
enum Server {
    SameValues,  // accepted by the parse; the built statement stores what the text stores
    Refuses,     // refused by the parse, and the server refuses the text too
    NotRun,      // refused by the parse; the text is not run (the server might take it, or it is an attack)
};

// The columns formula, server, part (the expression blamed, 0: the whole
// text), position (offset of the place blamed, -1: none, -2: not compared)
// and token (what the refusal names in quotes; empty: nothing to name),
// and one row per case.
inline void addFormulaCases()
{
    // QTest::newRow fills columns by position, so this order must match the order of the << chains
    // in both lambdas below.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("token");
    // Part 0, position -1 and an empty token together say that nothing is blamed.
    const auto same = [](const char* name, const QString& formula) {
        QTest::newRow(name) << formula << int(SameValues) << 0 << -1 << QString();
    };
    // The arguments run in column order after the row name, so each call reads like the row it
    // adds.
    const auto refused = [](const char* name, const QString& formula, Server server, int part, int position,
                            const QString& token) {
        QTest::newRow(name) << formula << int(server) << part << position << token;
    };

    // What stored formulas use.
    same("if", "IF(cj1>cj2, cj1, cj2)");
    same("ifnull", "IFNULL(cj1, 999)");
    same("best of two runs, one missing", "LEAST(IFNULL(cj1, 999), IFNULL(cj2, 999))");
    same("coalesce", "COALESCE(cj3, cj1, 0)");
    same("nullif", "NULLIF(cj1, 0)");
    same("null", "NULL");
    same("floor", "FLOOR(cj1/cj2)");
    same("ceil and ceiling", "CEIL(cj4)+CEILING(-cj4)");
    same("truncate", "TRUNCATE(cj10/7, 3)");
    same("round to places", "ROUND(cj1/3, 2)");
    same("round to tens", "round(cj10, -1)");
    // -30 and 30 are the outer places accepted; the rows for 31 and -31 further down are refused
    // with NotRun.
    same("places at the limits", "ROUND(cj10, -30)+TRUNCATE(cj4, 30)");
    same("abs and sign", "ABS(cj1-cj2)+SIGN(cj1)*cj4");
    same("mod function", "MOD(cj1, cj2)");
    same("percent", "cj1 % 2");
    same("mod operator", "cj10 MOD 3");
    same("div", "cj10 DIV cj4");
    same("sqrt", "SQRT(cj4)");
    same("pow and power", "POW(cj1, 2) + POWER(cj2, 0.5)");
    same("exp", "EXP(cj4)");
    same("ln and log10", "LN(cj1) + LOG10(cj2)");
    same("greatest and least", "GREATEST(cj1, cj2, cj3) - LEAST(cj1, cj2)");
    same("comparisons",
         "(cj1 = cj2) + (cj1 <> cj3) + (cj1 != cj4) + (cj1 < cj2) + (cj1 <= cj2) + (cj1 > cj2) + (cj1 >= cj2)");
    same("and, or, not", "IF(cj1 > 0 AND cj2 > 0 OR NOT cj3, 1, 0)");
    same("not binds below a comparison", "NOT cj1 > 2");
    same("not binds below a sum", "NOT cj1 + 1");
    same("chained comparison", "cj1 > 2 > 0");
    same("case", "CASE WHEN cj1 >= 10 THEN cj1 WHEN cj2 THEN cj2 ELSE 0 END");
    same("case without else", "case when cj1 > 2 then 1 end");
    same("exponent", "1.5e1*cj1");
    same("exponent forms", "cj1*1E-1 + .5e1 + 5.E+1");
    // Two glued minus signs followed by a column parse as a minus before a negated column, while
    // cj1-- with nothing after it is refused as a comment.
    same("glued minus", "cj1--cj2");
    same("two signs", "- -cj1+cj2");
    same("run of signs", "cj1 * - + - 2");
    same("negated comparison", "- (cj1 > 2)");
    same("blanks, tabs and line breaks", "cj1\n+\tcj2\r\n*\v2\f");
    same("letter case", "If(Cj1>cj2,CJ1,Round(cj2))");
    same("blank before parenthesis", "abs (cj1)");
    same("exact division", "2/3");
    same("whole division", "7 DIV 2");
    // 10^18 is the largest number accepted; 1e19 is refused with NotRun.
    same("numbers up to 10^18", "cj1 * 1000000000000000000 / 1e18");
    // Six bar-separated expressions are accepted, but seven are refused with part 0 and position
    // -1, which blames the whole text.
    same("six expressions", "cj1+cj3|cj2*2|cj1/cj4|cj10|IFNULL(cj3,0)|-cj1");
    same("divisor below 0.00005", "cj1/(1/100000)");
    same("rounded divisor below 0.00005", "cj1/ROUND(cj2/100000, 6)");
    same("whole division by a small divisor", "cj1 DIV (1/100000)");
    same("remainder of a small divisor", "cj10 % (1/100000) + MOD(cj1, 3/100000)");
    same("small divisor of the remainder", "cj1 MOD (1/300000)");
    same("divisors of every kind", "cj2/cj4 + cj1 DIV cj2 + cj10 % cj4");
    // 64 copies of +1 give 64 operators, the longest run accepted; 65 copies are refused further
    // down.
    same("a run of 64 operators", QStringLiteral("cj1") + QStringLiteral("+1").repeated(64));
    // Seven nested NULLIFs are accepted; eight are refused, blamed on the outer NULLIF at offset
    // 0.
    same("seven NULLIFs in one another", QStringLiteral("NULLIF(").repeated(7) + "cj1" + QStringLiteral(", 1)").repeated(7));
    // The blank between a keyword and a point number keeps them as two tokens; the glued forms
    // later in the table are refused as one.
    same("blank before a point number", "NOT .5 + (cj1 AND .5) + (cj2 DIV .5)");

    // Refused here, and the server would refuse the text as well.
    refused("huge places", "round(cj1, 99999999999999999999)", Refuses, 1, 11, "99999999999999999999");
    refused("56-digit number", "cj1*12345678901234567890123456789012345678901234567890123456", Refuses, 1, 4,
            "12345678901234567890123456789012345678901234567890123456");
    refused("number past a double", "1e400", Refuses, 1, 0, "1e400");
    refused("whole number past 2^63", "9223372036854775807+1", Refuses, 1, 0, "9223372036854775807");
    // cj1+ takes offsets 0 to 3 and the first ten-digit number 4 to 13, so the product's * at 14
    // is blamed.
    refused("whole number product", "cj1+9999999999*9999999999", Refuses, 1, 14, "*");
    refused("exp overflow", "exp(1000)", Refuses, 1, 0, "exp");
    refused("zero to a negative power", "cj1+pow(0, -1)", Refuses, 1, 4, "pow");
    refused("root of a negative number", "POWER(-8, 1/3)", Refuses, 1, 0, "POWER");
    // The > sits at 4 and the lone = at 6, so it is the = that is blamed.
    refused("split comparison", "cj1 > = 2", Refuses, 1, 6, "=");
    refused("greatest of one", "greatest(cj1)", Refuses, 1, 0, "greatest");
    refused("truncate without places", "truncate(cj1)", Refuses, 1, 0, "truncate");
    refused("if of two", "if(cj1, 2)", Refuses, 1, 0, "if");
    refused("abs of two", "abs(cj1,cj2)", Refuses, 1, 0, "abs");
    refused("round of three", "round(cj1,2,3)", Refuses, 1, 0, "round");
    refused("not after a comparison", "cj1 = NOT cj2", Refuses, 1, 6, "NOT");
    refused("sign before not", "- NOT 1", Refuses, 1, 2, "NOT");
    refused("letter after a number", "1e", Refuses, 1, 0, "1e");
    refused("number glued to a column", "2cj1", Refuses, 1, 0, "2cj1");
    // An empty token with the position at the end of the text means the text ran out; cj1+ is four
    // characters long.
    refused("incomplete", "cj1+", Refuses, 1, 4, "");
    refused("missing operator", "cj1 cj2", Refuses, 1, 4, "cj2");
    refused("open parenthesis", "(cj1", Refuses, 1, 4, "");
    refused("close parenthesis", "cj1)", Refuses, 1, 3, ")");
    refused("empty argument", "least(cj1,)", Refuses, 1, 10, ")");
    refused("function without parenthesis", "abs cj1", Refuses, 1, 4, "cj1");
    // Empty text has no expression to blame, so part is 0 and position is -1.
    refused("empty", "", Refuses, 0, -1, "");
    // Part counts expressions from 1 across the bars, so the empty expression after the trailing
    // bar is part 2, blamed at offset 4.
    refused("trailing bar", "cj1|", Refuses, 2, 4, "");
    refused("leading bar", "|cj1", Refuses, 1, 0, "");
    refused("two bars", "cj1||cj2", Refuses, 2, 4, "");
    refused("blank expression", "cj1| |cj2", Refuses, 2, 4, "");
    // cj0 and cj01 are refused by both; cj11 is refused only by the parse, with NotRun.
    refused("cj0", "cj0+1", Refuses, 1, 0, "cj0");
    refused("leading zero", "cj01", Refuses, 1, 0, "cj01");
    refused("glued letters", "cj1x", Refuses, 1, 0, "cj1x");
    refused("other column", "pm+1", Refuses, 1, 0, "pm");
    refused("NOT glued to a point number", "NOT.5", Refuses, 1, 0, "NOT.5");
    refused("AND glued to a point number", "cj1 AND.5", Refuses, 1, 4, "AND.5");
    refused("OR glued to a point number", "cj1 OR.5", Refuses, 1, 4, "OR.5");
    refused("DIV glued to a point number", "cj1 DIV.5e1", Refuses, 1, 4, "DIV.5e1");
    refused("MOD glued to a point number", "cj1 MOD.5", Refuses, 1, 4, "MOD.5");
    refused("CASE glued to a point number", "CASE.5", Refuses, 1, 0, "CASE.5");
    refused("WHEN glued to a point number", "CASE WHEN.5 THEN 1 END", Refuses, 1, 5, "WHEN.5");
    refused("THEN glued to a point number", "CASE WHEN cj1 THEN.5 END", Refuses, 1, 14, "THEN.5");
    refused("ELSE glued to a point number", "CASE WHEN cj1 THEN 1 ELSE.5 END", Refuses, 1, 21, "ELSE.5");
    refused("END glued to a point number", "CASE WHEN cj1 THEN 1 END.5", Refuses, 1, 21, "END.5");
    refused("function name glued to a point number", "ABS.5", Refuses, 1, 0, "ABS.5");
    refused("column glued to a point number", "cj2+cj1.5", Refuses, 1, 4, "cj1.5");

    // Refused here; not run on the server, which might take it.
    refused("seven expressions", "cj1|cj2|cj3|cj4|cj5|cj6|cj1", NotRun, 0, -1, "");
    refused("composite column", "cj11", NotRun, 1, 0, "cj11");
    refused("places past 30", "round(cj1, 31)", NotRun, 1, 11, "31");
    refused("places below -30", "truncate(cj1, -31)", NotRun, 1, 14, "-31");
    refused("places from a column", "round(cj1, cj2)", NotRun, 1, 11, "cj2");
    refused("places with a fraction", "round(cj1, 2.5)", NotRun, 1, 11, "2.5");
    refused("number past 10^18", "cj1/1e19", NotRun, 1, 4, "1e19");
    refused("is null", "IF(cj1 IS NULL, 0, cj1)", NotRun, 1, 7, "IS");
    // Offset 6 is the >, after <= at 4 and 5 has been read as a comparison.
    refused("null-safe comparison", "cj1 <=> cj2", NotRun, 1, 6, ">");
    refused("xor", "cj1 XOR cj2", NotRun, 1, 4, "XOR");
    refused("ampersands", "cj1 && cj2", NotRun, 1, 4, "&");
    refused("exclamation mark", "!cj1", NotRun, 1, 0, "!");
    refused("simple case", "CASE cj1 WHEN 1 THEN 2 END", NotRun, 1, 5, "cj1");
    refused("case without end", "CASE WHEN cj1 THEN 2", NotRun, 1, 20, "");
    refused("log with a base", "log(2, cj1)", NotRun, 1, 0, "log");
    refused("sleep", "sleep(5)", NotRun, 1, 0, "sleep");
    refused("assignment injection", "0,pm=1", NotRun, 1, 1, ",");
    refused("second assignment", "cj1,cj12=cj2", NotRun, 1, 3, ",");
    refused("sub-select", "(select max(cj1) from zvk_cjb)", NotRun, 1, 1, "select");
    refused("statement end", "cj1;drop table zvk_cjb", NotRun, 1, 3, ";");
    // The position counts through the whole text, not the expression: cj1+cj2 takes offsets 0 to
    // 6, the bar is at 7 and cj3 takes 8 to 10, so the ; is at 11 while the part is 2.
    refused("statement end in the second expression", "cj1+cj2|cj3;", NotRun, 2, 11, ";");
    refused("line comment", "cj1 -- x", NotRun, 1, 4, "--");
    refused("comment at the end", "cj1--", NotRun, 1, 3, "--");
    refused("block comment", "cj1/*x*/", NotRun, 1, 4, "*");
    refused("hash comment", "cj1#", NotRun, 1, 3, "#");
    refused("quote", "'1'", NotRun, 1, 0, "'");
    refused("variable", "cj1+@@version", NotRun, 1, 4, "@");
    // Full-width characters are blamed as themselves; in cj１ the full-width digit sits at offset
    // 2.
    refused("full-width plus", "cj1＋cj2", NotRun, 1, 3, "＋");
    refused("full-width bar", "cj1｜cj2", NotRun, 1, 3, "｜");
    refused("full-width digit", "cj１", NotRun, 1, 2, "１");
    // Position -2 tells the reader not to compare offsets for the two depth rows, 40 parentheses
    // and 40 signs.
    refused("too deep", QString(40, QLatin1Char('(')) + "cj1" + QString(40, QLatin1Char(')')), NotRun, 1, -2, "");
    refused("too many signs", QString(40, QLatin1Char('-')) + "cj1", NotRun, 1, -2, "-");
    // Statements the server might not survive: it crashes computing a run of
    // some 435 operators.
    refused("a run of 65 operators", QStringLiteral("cj1") + QStringLiteral("+1").repeated(65), NotRun, 1, 131, "+");
    // After the leading 1 each /1 starts at 1+2k, so the 65th / (k=64) lies at 129, matching the
    // 64-operator limit above.
    refused("a run of 435 divisions", QStringLiteral("1") + QStringLiteral("/1").repeated(434), NotRun, 1, 129, "/");
    // A run hidden inside nested functions is blamed on the outer ABS at offset 0, not on an
    // operator.
    refused("a run within functions", QStringLiteral("ABS(").repeated(20) + "cj1" + QStringLiteral("+1").repeated(45) +
                                          QString(20, QLatin1Char(')')),
            NotRun, 1, 0, "ABS");
    refused("eight NULLIFs in one another",
            QStringLiteral("NULLIF(").repeated(8) + "cj1" + QStringLiteral(", 1)").repeated(8), NotRun, 1, 0, "NULLIF");
    // 67 groups of cj1+1+1+1 hold three additions each, 201 in all, so the whole call is blamed on
    // GREATEST at offset 0.
    refused("over 200 operations", "GREATEST(" + QStringList(67, QStringLiteral("cj1+1+1+1")).join(", ") + ")", NotRun,
            1, 0, "GREATEST");
}

}  // namespace formulacases
