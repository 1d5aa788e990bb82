#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The three small languages of an item's score rules: the score titles
// (zvk_mxxm.cjbt), the composite formulas (cjgs) and the ranking order (pmfs).
// The item editor checks them before it stores a text; score entry and the
// result computations read them through the same functions and build their
// statements from the parse, never from the stored text.
namespace rules {

// What is wrong with a text. part is the 1-based expression, term or title
// concerned (0: the text as a whole); position the 0-based character offset
// in the whole text (-1 when no single place is to blame).
struct RuleTextError {
    int part = 0;
    int position = -1;
    QString message;

    bool isSet() const { return !message.isEmpty(); }
};

// ---------------------------------------------------------------- score titles

// "成绩1,时间1,成绩2,时间2|综合成绩,综合时间": the text before the first ASCII
// "|" split at every ASCII "," gives the raw-score titles, the text after it
// split the same way the composite titles. Without a bar every title is a raw
// title. Full-width "｜" and "，" are ordinary title characters.
struct ScoreTitles {
    QStringList rawTitles;        // title i names cj<i>
    QStringList compositeTitles;  // title j names cj<10+j>
    bool hasSeparator = false;    // the text holds an ASCII "|"
};

ScoreTitles splitScoreTitles(const QString& text);

// The titles must name exactly scoreCount raw scores and formulaCount
// composite scores, and no title may be empty or hold a second "|".
RuleTextError checkScoreTitles(const QString& text, int scoreCount, int formulaCount);

// ---------------------------------------------------------------- composite formulas

enum class FormulaFunction {
    Abs, Round, Greatest, Least,
    If, IfNull, Coalesce, NullIf,
    Floor, Ceiling, Truncate, Sign,
    Sqrt, Power, Exp, Ln, Log10,
};

// One node of a formula's syntax tree.
struct FormulaNode {
    enum class Kind {
        Number,    // number: the digits as typed ("2", "0.5", ".5", "1.5e1")
        Null,      // NULL
        Column,    // column: 1..10 for cj1..cj10
        Negate,    // unary "-", one operand
        Plus,      // unary "+", one operand
        Add,       // two operands
        Subtract,
        Multiply,
        Divide,
        IntegerDivide,  // DIV
        Modulo,         // "%", MOD and MOD(a, b)
        Equal,          // "="
        NotEqual,       // "<>" and "!="
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Not,       // one operand
        And,       // two operands
        Or,
        Case,      // WHEN and THEN operands in pairs, then the ELSE operand when there is one
        Call,      // function with its arguments as operands
    };
    Kind kind = Kind::Number;
    QString number;
    int column = 0;
    FormulaFunction function = FormulaFunction::Abs;
    std::vector<FormulaNode> operands;
    int position = -1;  // offset of the node's token (operator, name, number) in the whole text
};

// "cj1+cj3|cj2+cj4": one to six expressions separated by the ASCII "|";
// expression j gives the composite score cj<10+j>. An expression is SQL
// arithmetic as MariaDB and MySQL both evaluate it: cj1..cj10, numbers (with
// an exponent too), NULL, + - * / % DIV MOD, any run of unary signs,
// parentheses, the comparisons = <> != < <= > >=, NOT, AND, OR,
// CASE WHEN .. THEN .. [ELSE ..] END and the functions IF, IFNULL, COALESCE,
// NULLIF, FLOOR, CEIL, CEILING, TRUNCATE, ROUND, ABS, SIGN, MOD, SQRT, POW,
// POWER, EXP, LN, LOG10, GREATEST and LEAST. Words in any letter case; blanks,
// tabs and line breaks between tokens. What the server would refuse is
// refused here: the digits of ROUND and TRUNCATE must be a whole number from
// -30 to 30, no number, nor any part without a score column, may pass
// 10^18 in size or be out of a function's range (EXP(1000), POW(0, -1)),
// and no word may be glued to a number that starts with a point ("NOT.5").
// So is what the server might not survive: an expression whose statement
// nests more than 64 operations (each operator of a run "1/1/1" holding the
// ones before it) or computes more than 200 (the first argument of NULLIF
// twice), and parentheses, calls, CASE, signs and NOT nested over 32 deep.
struct CompositeFormula {
    std::vector<FormulaNode> expressions;  // empty when error is set
    RuleTextError error;

    bool isValid() const { return !error.isSet(); }
};

inline constexpr int kMaxCompositeScores = 6;

CompositeFormula parseCompositeFormula(const QString& text);

// The expression written out from its tree: every operation in parentheses,
// columns as "cj1", words in capitals, "!=" as "<>", CEIL as CEILING, POW as
// POWER and MOD as "%"; divisors as they stand, since the session's
// sql_mode gives NULL (no value) for a zero divisor of "/", DIV and "%". It
// holds nothing but tokens of the grammar, whatever the stored text looked
// like.
QString formulaText(const FormulaNode& node);

// ---------------------------------------------------------------- ranking order

// One ORDER BY term: a composite-score column cj11..cj16.
struct RankTerm {
    int column = 11;
    bool ascending = true;
};

// "cj11 ASC,cj12 DESC": one to six terms separated by ASCII ","; each is
// cj11..cj16 (any letter case), optionally followed by blanks and ASC or DESC
// (any letter case; no direction means ASC).
struct RankingOrder {
    std::vector<RankTerm> terms;  // empty when error is set
    RuleTextError error;

    bool isValid() const { return !error.isSet(); }
};

inline constexpr int kMaxRankTerms = 6;

RankingOrder parseRankingOrder(const QString& text);

// "cj11 ASC,cj12 DESC" built from the terms.
QString rankingText(const RankingOrder& order);

}  // namespace rules
