/*
 * Keeps the table of formula functions with their names and argument bounds, and turns a parsed
 * formula tree back into expression text. Lookups walk the table in row order. A name matches any
 * row regardless of letter case, while a function is written with the name of its first row, so
 * CEIL comes out as CEILING and POW as POWER. formulaText recurses through the tree and wraps
 * every operation in parentheses, so the written text never depends on operator precedence;
 * formulaOperatorText supplies the sign or word of each two-operand kind.
 */
#include "rules/FormulaGrammar.h"

#include <QStringList>

namespace rules {

namespace {

// Upper bound for functions that take any number of arguments; the last two fields of a row are
// the fewest and most arguments a call may have.
constexpr int kManyArgs = 1000;

// Every function a formula may call, each under every name it has; the
// first row of a function gives the name it is written with.
const FormulaFunctionSpec kFormulaFunctions[] = {
    {FormulaFunction::If, "IF", 3, 3},
    {FormulaFunction::IfNull, "IFNULL", 2, 2},
    {FormulaFunction::Coalesce, "COALESCE", 1, kManyArgs},
    {FormulaFunction::NullIf, "NULLIF", 2, 2},
    {FormulaFunction::Floor, "FLOOR", 1, 1},
    {FormulaFunction::Ceiling, "CEILING", 1, 1},
    {FormulaFunction::Ceiling, "CEIL", 1, 1},
    {FormulaFunction::Truncate, "TRUNCATE", 2, 2},
    {FormulaFunction::Round, "ROUND", 1, 2},
    {FormulaFunction::Abs, "ABS", 1, 1},
    {FormulaFunction::Sign, "SIGN", 1, 1},
    {FormulaFunction::Sqrt, "SQRT", 1, 1},
    {FormulaFunction::Power, "POWER", 2, 2},
    {FormulaFunction::Power, "POW", 2, 2},
    {FormulaFunction::Exp, "EXP", 1, 1},
    {FormulaFunction::Ln, "LN", 1, 1},
    {FormulaFunction::Log10, "LOG10", 1, 1},
    {FormulaFunction::Greatest, "GREATEST", 2, kManyArgs},
    {FormulaFunction::Least, "LEAST", 2, kManyArgs},
};

QString formulaOperatorText(FormulaNode::Kind kind)
{
    using K = FormulaNode::Kind;
    switch (kind) {
    case K::Add: return QStringLiteral("+");
    case K::Subtract: return QStringLiteral("-");
    case K::Multiply: return QStringLiteral("*");
    case K::Equal: return QStringLiteral("=");
    case K::NotEqual: return QStringLiteral("<>");
    case K::Less: return QStringLiteral("<");
    case K::LessOrEqual: return QStringLiteral("<=");
    case K::Greater: return QStringLiteral(">");
    case K::GreaterOrEqual: return QStringLiteral(">=");
    case K::And: return QStringLiteral("AND");
    case K::Or: return QStringLiteral("OR");
    // Every kind that reaches formulaText's default case has a case here; any other kind gives an
    // empty string.
    default: return QString();
    }
}

}  // namespace

// Compares against every row without regard to case, so "ceil" finds the CEIL row and "ceiling"
// the CEILING row; unknown names give null.
const FormulaFunctionSpec* findFormulaFunction(const QString& name)
{
    for (const FormulaFunctionSpec& f : kFormulaFunctions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString formulaFunctionName(FormulaFunction function)
{
    for (const FormulaFunctionSpec& f : kFormulaFunctions)
        if (f.function == function)
            return QString::fromLatin1(f.name);
    return QString();
}

// MOD has no row of its own, so it is put in after TRUNCATE to appear in the list; CEIL and POW
// appear through their own rows.
QString formulaFunctionList()
{
    QStringList names;
    for (const FormulaFunctionSpec& f : kFormulaFunctions) {
        names << QString::fromLatin1(f.name);
        if (f.function == FormulaFunction::Truncate)
            names << QStringLiteral("MOD");
    }
    return names.join(QStringLiteral("、"));
}

QString formulaText(const FormulaNode& node)
{
    using K = FormulaNode::Kind;
    // Renders operand i recursively; at() throws on a missing operand instead of reading past the
    // vector.
    const auto operand = [&](size_t i) { return formulaText(node.operands.at(i)); };
    switch (node.kind) {
    case K::Number:
        return node.number;
    case K::Null:
        return QStringLiteral("NULL");
    case K::Column:
        return QStringLiteral("cj%1").arg(node.column);
    case K::Negate:
        return QStringLiteral("(-%1)").arg(operand(0));
    case K::Plus:
        return QStringLiteral("(+%1)").arg(operand(0));
    case K::Not:
        return QStringLiteral("(NOT %1)").arg(operand(0));
    // A divisor is written as it stands: every connection's sql_mode leaves
    // out ERROR_FOR_DIVISION_BY_ZERO, so a zero divisor gives NULL (nothing
    // computed) and any other divisor, however small, divides. NULLIF(b, 0)
    // took a divisor such as 1/100000 for zero (the server compares it at
    // the four decimals it shows) and made the server compute b twice.
    case K::Divide:
        return QStringLiteral("(%1 / %2)").arg(operand(0), operand(1));
    case K::IntegerDivide:
        return QStringLiteral("(%1 DIV %2)").arg(operand(0), operand(1));
    case K::Modulo:
        return QStringLiteral("(%1 % %2)").arg(operand(0), operand(1));
    case K::Case: {
        QString text = QStringLiteral("(CASE");
        size_t i = 0;
        // Pairs are taken while two operands remain, and an odd one left over is the ELSE: with
        // operands w1, t1, w2, t2, e the loop stops at i = 4 and e becomes the ELSE.
        for (; i + 1 < node.operands.size(); i += 2)
            text += QStringLiteral(" WHEN %1 THEN %2").arg(operand(i), operand(i + 1));
        if (i < node.operands.size())
            text += QStringLiteral(" ELSE %1").arg(operand(i));
        return text + QStringLiteral(" END)");
    }
    case K::Call: {
        QStringList args;
        for (size_t i = 0; i < node.operands.size(); ++i)
            args << operand(i);
        return formulaFunctionName(node.function) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    default:
        // Every remaining kind is a two-operand operator: Less over cj1 and 2 gives "(cj1 < 2)".
        return QStringLiteral("(%1 %2 %3)").arg(operand(0), formulaOperatorText(node.kind), operand(1));
    }
}

}  // namespace rules
