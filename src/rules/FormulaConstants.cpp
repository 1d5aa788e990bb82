/*
 * Works out, for every part of a parsed formula that reads no score column, the value it would
 * have, so that an out-of-range constant is refused before any score is read. ConstantCheck::value
 * walks the tree depth first, operands left to right. It reads each Number with strtod and folds
 * known operands through compute and call. A Column node, and any node above one, stays unknown.
 * The first error is kept in error_ and stops all further work, and checkFormulaConstants returns
 * that error, or an unset one.
 */
#include "rules/FormulaGrammar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rules {

namespace {

// The value of a part of a formula as far as it is known before any score is
// read: a part without score columns has one value (NULL: nothing), any
// other part depends on the scores.
struct ConstantValue {
    bool known = false;
    std::optional<double> value;
};

// Every path taken after an error also returns this, so a caller checks error_ rather than known.
ConstantValue unknownConstant() { return {}; }
ConstantValue knownConstant(std::optional<double> v) { return {true, v}; }

// The truth test used by OR, CASE and IF: NULL and 0 count as false, and any other number counts
// as true.
bool isTrueConstant(const std::optional<double>& v) { return v && *v != 0; }

// Half away from zero, as the server rounds exact numbers; the size is all
// that matters here.
double roundConstant(double x, int places, bool truncate)
{
    // Example: x = 1.25, places 1: scaled 12.5, rounded 13, result 1.3, or 1.2 when truncating.
    // With places -1, 1234 scales to about 123.4, gives 123 and returns about 1230.
    const double scale = std::pow(10.0, places);
    const double scaled = x * scale;
    const double whole = truncate ? std::trunc(scaled) : std::round(scaled);
    return whole / scale;
}

class ConstantCheck {
public:
    ConstantCheck(const QString& text, int offset, int part) : text_(text), offset_(offset), part_(part) {}

    const RuleTextError& error() const { return error_; }

    ConstantValue value(const FormulaNode& node)
    {
        // Once an error is set, every call returns at once, so only the first error found
        // survives.
        if (error_.isSet())
            return unknownConstant();
        if (node.kind == FormulaNode::Kind::Number)
            return number(node);
        std::vector<ConstantValue> args;
        bool allKnown = true;
        for (const FormulaNode& operand : node.operands) {
            args.push_back(value(operand));
            if (error_.isSet())
                return unknownConstant();
            allKnown = allKnown && args.back().known;
        }
        // All operands were visited before this check, so an out-of-range constant in a part that
        // also reads a column is still reported, as 1e19 in cj1 + 1e19; the part itself stays
        // unknown.
        if (node.kind == FormulaNode::Kind::Column || !allKnown)
            return unknownConstant();
        std::vector<std::optional<double>> v;
        for (const ConstantValue& a : args)
            v.push_back(a.value);
        const std::optional<double> result = compute(node, v);
        // A NULL result passes. A result that is infinite, not a number or over 10^18 in size is
        // refused, e.g. POW(10, 19) gives 1e19 and EXP(1000) gives infinity.
        if (result && !(std::isfinite(*result) && std::fabs(*result) <= kFormulaConstantLimit)) {
            error_ = RuleTextError{part_, node.position,
                                   QStringLiteral("第%1个公式中“%2”处不含成绩列的部分算出的值超出范围，"
                                                  "这样的值的绝对值不能超过10的18次方")
                                       .arg(part_)
                                       .arg(token(node))};
            return unknownConstant();
        }
        return knownConstant(result);
    }

private:
    ConstantValue number(const FormulaNode& node)
    {
        const QByteArray digits = node.number.toLatin1();
        // The text is the token as typed, e.g. ".5", "2." or "1.5e-3". A number too large for a
        // double, such as 1e400, comes back infinite and is refused below.
        const double v = std::strtod(digits.constData(), nullptr);
        if (!std::isfinite(v) || std::fabs(v) > kFormulaConstantLimit) {
            error_ = RuleTextError{part_, node.position,
                                   QStringLiteral("第%1个公式中的数“%2”太大，数的绝对值不能超过10的18次方")
                                       .arg(part_)
                                       .arg(node.number)};
            return unknownConstant();
        }
        return knownConstant(v);
    }

    // The operator or name of a node as typed: a word, or one character.
    QString token(const FormulaNode& node) const
    {
        // position counts from the start of the whole formula text, while text_ holds only this
        // expression, so offset_ is subtracted. On a word character the whole word is taken, e.g.
        // "POWER" in "POWER(10,19)"; otherwise it takes one character, such as "*".
        const int start = node.position - offset_;
        int end = start + 1;
        const auto wordCharacter = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
        if (start >= 0 && start < text_.size() && wordCharacter(text_.at(start)))
            while (end < text_.size() && wordCharacter(text_.at(end)))
                ++end;
        return text_.mid(start, end - start);
    }

    // The server's result for known operands; NULL where it gives NULL (a
    // zero divisor, the root of a negative number), and a value out of range
    // (infinite, not a number) where it refuses the statement.
    static std::optional<double> compute(const FormulaNode& node, const std::vector<std::optional<double>>& v)
    {
        using K = FormulaNode::Kind;
        // Most operators give NULL when either operand is NULL.
        const auto both = [&]() { return v.at(0) && v.at(1); };
        switch (node.kind) {
        case K::Null: return std::nullopt;
        case K::Negate: return v.at(0) ? std::optional(-*v.at(0)) : std::nullopt;
        case K::Plus: return v.at(0);
        case K::Add: return both() ? std::optional(*v[0] + *v[1]) : std::nullopt;
        case K::Subtract: return both() ? std::optional(*v[0] - *v[1]) : std::nullopt;
        case K::Multiply: return both() ? std::optional(*v[0] * *v[1]) : std::nullopt;
        case K::Divide: return both() && *v[1] != 0 ? std::optional(*v[0] / *v[1]) : std::nullopt;
        // DIV truncates toward zero: 7 DIV -2 is trunc(-3.5) = -3.
        case K::IntegerDivide: return both() && *v[1] != 0 ? std::optional(std::trunc(*v[0] / *v[1])) : std::nullopt;
        // fmod keeps the sign of the dividend: -7 % 2 is -1.
        case K::Modulo: return both() && *v[1] != 0 ? std::optional(std::fmod(*v[0], *v[1])) : std::nullopt;
        case K::Equal: return both() ? std::optional(double(*v[0] == *v[1])) : std::nullopt;
        case K::NotEqual: return both() ? std::optional(double(*v[0] != *v[1])) : std::nullopt;
        case K::Less: return both() ? std::optional(double(*v[0] < *v[1])) : std::nullopt;
        case K::LessOrEqual: return both() ? std::optional(double(*v[0] <= *v[1])) : std::nullopt;
        case K::Greater: return both() ? std::optional(double(*v[0] > *v[1])) : std::nullopt;
        case K::GreaterOrEqual: return both() ? std::optional(double(*v[0] >= *v[1])) : std::nullopt;
        case K::Not: return v.at(0) ? std::optional(double(*v[0] == 0)) : std::nullopt;
        case K::And:
            // AND is false as soon as either side is known to be 0, even if the other is NULL:
            // NULL AND 0 is 0, but NULL AND 1 is NULL.
            if ((v[0] && *v[0] == 0) || (v[1] && *v[1] == 0))
                return 0.0;
            return both() ? std::optional(1.0) : std::nullopt;
        case K::Or:
            // OR mirrors AND: NULL OR 2 is 1, but NULL OR 0 is NULL.
            if (isTrueConstant(v[0]) || isTrueConstant(v[1]))
                return 1.0;
            return both() ? std::optional(0.0) : std::nullopt;
        case K::Case: {
            size_t i = 0;
            // Operands are WHEN/THEN pairs, then an optional ELSE. With 5 operands, pairs (0,1)
            // and (2,3) are tried and i ends at 4, the ELSE. With 4 operands, i ends at 4, equal
            // to the size, so the result is NULL.
            for (; i + 1 < v.size(); i += 2)
                if (isTrueConstant(v[i]))
                    return v[i + 1];
            return i < v.size() ? v[i] : std::nullopt;
        }
        case K::Call: return call(node.function, v);
        default: return std::nullopt;
        }
    }

    static std::optional<double> call(FormulaFunction f, const std::vector<std::optional<double>>& v)
    {
        using F = FormulaFunction;
        const std::optional<double>& x = v.at(0);
        switch (f) {
        case F::If: return isTrueConstant(x) ? v.at(1) : v.at(2);
        case F::IfNull: return x ? x : v.at(1);
        case F::Coalesce:
            for (const std::optional<double>& a : v)
                if (a)
                    return a;
            return std::nullopt;
        // NULLIF gives NULL when both arguments are known and equal; otherwise it gives its first
        // argument, NULL included.
        case F::NullIf: return x && v.at(1) && *x == *v.at(1) ? std::nullopt : x;
        case F::Greatest:
        case F::Least: {
            // Any NULL argument makes GREATEST and LEAST NULL. r starts at the first argument,
            // which the loop then compares with itself harmlessly.
            if (std::any_of(v.begin(), v.end(), [](const std::optional<double>& a) { return !a; }))
                return std::nullopt;
            double r = *x;
            for (const std::optional<double>& a : v)
                r = f == F::Greatest ? std::max(r, *a) : std::min(r, *a);
            return r;
        }
        default:
            break;
        }
        // For the remaining functions, a NULL first argument, or a NULL second argument where one
        // is given, makes the result NULL.
        if (!x || (v.size() > 1 && !v.at(1)))
            return std::nullopt;
        const double a = *x;
        switch (f) {
        case F::Abs: return std::fabs(a);
        case F::Sign: return double((a > 0) - (a < 0));
        case F::Floor: return std::floor(a);
        case F::Ceiling: return std::ceil(a);
        // Without a second argument, ROUND rounds to a whole number. The parser accepts digits
        // only as a whole number from -30 to 30.
        case F::Round: return roundConstant(a, v.size() > 1 ? int(*v[1]) : 0, false);
        case F::Truncate: return roundConstant(a, int(*v[1]), true);
        case F::Sqrt: return a < 0 ? std::nullopt : std::optional(std::sqrt(a));
        // POW(0, -1) comes back infinite here and is then refused by value, like an overflowing
        // POW or EXP.
        case F::Power: return std::pow(a, *v[1]);
        case F::Exp: return std::exp(a);
        case F::Ln: return a <= 0 ? std::nullopt : std::optional(std::log(a));
        case F::Log10: return a <= 0 ? std::nullopt : std::optional(std::log10(a));
        default: return std::nullopt;
        }
    }

    QString text_;
    int offset_;
    int part_;
    RuleTextError error_;
};

}  // namespace

RuleTextError checkFormulaConstants(const FormulaNode& expression, const QString& text, int offset, int part)
{
    // A fresh check is made for each expression, so no error carries over from another part. The
    // computed value itself is dropped.
    ConstantCheck check(text, offset, part);
    check.value(expression);
    return check.error();
}

}  // namespace rules
