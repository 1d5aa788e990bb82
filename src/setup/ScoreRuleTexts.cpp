/*
 * Checks and parses the three texts of a scoring rule: the score titles, the composite formulas
 * and the ranking order. Score titles are raw titles, then optionally a bar and composite titles,
 * all separated by commas. Each bar-separated formula part goes through its own FormulaParser,
 * which tokenizes the part and builds a FormulaNode tree by recursive descent. formulaText turns a
 * tree back into SQL expression text. Every error is a RuleTextError holding a 1-based part number
 * (0 for the whole text) and an offset into the whole text (-1 where no position applies). Each
 * part's offset is the sum of the earlier parts' lengths plus one per separator.
 */
#include "setup/ScoreRuleTexts.h"

#include <optional>

namespace setup {

namespace {

const QChar kBar = QLatin1Char('|');
const QChar kComma = QLatin1Char(',');

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

RuleTextError makeError(int part, int position, const QString& message)
{
    return RuleTextError{part, position, message};
}

// "cj<n>" in any letter case with n in [low, high] written without leading
// zeros; the number, or nothing.
std::optional<int> scoreColumn(const QString& word, int low, int high)
{
    // Requiring three characters guarantees at least one digit after the prefix, so "cj" alone is
    // rejected. "CJ12" with range 11 to 16 gives 12, while "cj012" and "cj1a" give nothing.
    if (word.size() < 3 || word.left(2).compare(QLatin1String("cj"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString digits = word.mid(2);
    if (digits.startsWith(QLatin1Char('0')))
        return std::nullopt;
    for (QChar c : digits)
        if (!isAsciiDigit(c))
            return std::nullopt;
    // Every character is an ASCII digit here, so toInt fails only on overflow and then returns 0,
    // which lies below both ranges used in this file (1 to 10 and 11 to 16).
    const int n = digits.toInt();
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

// ---------------------------------------------------------------- formula tokens

struct Token {
    // tokenize always appends exactly one End token last. No rule consumes End, so current() never
    // reads past the vector.
    enum class Kind { Number, Word, Symbol, End };
    Kind kind = Kind::End;
    QString text;
    int position = 0;  // offset in the whole formula text
};

// Parses one bar-separated part of the formula text. It is built per part and used for one parse
// call. Positions are reported in whole-text offsets through offset_, and the first failure found
// is kept in error_.
class FormulaParser {
public:
    FormulaParser(const QString& text, int offset, int part) : text_(text), offset_(offset), part_(part) {}

    std::optional<FormulaNode> parse(RuleTextError* error)
    {
        if (!tokenize(error))
            return std::nullopt;
        // Only the End token means the part was empty or held only blanks. For example, the second
        // part of "cj1||cj2" fails here at offset 4.
        if (tokens_.size() == 1) {
            *error = makeError(part_, offset_, QStringLiteral("第%1个公式为空").arg(part_));
            return std::nullopt;
        }
        std::optional<FormulaNode> node = parseSum(0);
        if (!node) {
            *error = error_;
            return std::nullopt;
        }
        // A complete sum that leaves tokens over is an error at the first leftover token. For "cj1
        // cj2" that is "cj2".
        if (current().kind != Token::Kind::End) {
            *error = unexpected();
            return std::nullopt;
        }
        return node;
    }

private:
    // Parentheses and function arguments each add one level. Checking the depth in parseSum bounds
    // the recursion for deeply nested input.
    static constexpr int kMaxDepth = 32;

    bool tokenize(RuleTextError* error)
    {
        int i = 0;
        const int n = static_cast<int>(text_.size());
        while (i < n) {
            const QChar c = text_.at(i);
            // at is the position in the whole formula text, which error messages point to.
            const int at = offset_ + i;
            if (isBlank(c)) {
                ++i;
            } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isAsciiDigit(text_.at(i + 1)))) {
                int j = i;
                while (j < n && isAsciiDigit(text_.at(j)))
                    ++j;
                if (j < n && text_.at(j) == QLatin1Char('.')) {
                    ++j;
                    while (j < n && isAsciiDigit(text_.at(j)))
                        ++j;
                }
                tokens_.push_back({Token::Kind::Number, text_.mid(i, j - i), at});
                i = j;
            } else if (isAsciiLetter(c)) {
                int j = i;
                // A word starts with a letter and may go on with letters, digits and underscores.
                // Whether it is a column or a function is decided later in parsePrimary.
                while (j < n && (isAsciiLetter(text_.at(j)) || isAsciiDigit(text_.at(j)) || text_.at(j) == QLatin1Char('_')))
                    ++j;
                tokens_.push_back({Token::Kind::Word, text_.mid(i, j - i), at});
                i = j;
            } else if (QStringLiteral("+-*/(),").contains(c)) {
                // "--" opens a comment in SQL; such a text is never stored.
                if (c == QLatin1Char('-') && i + 1 < n && text_.at(i + 1) == QLatin1Char('-')) {
                    *error = makeError(part_, at, QStringLiteral("第%1个公式中不能连写“--”").arg(part_));
                    return false;
                }
                tokens_.push_back({Token::Kind::Symbol, QString(c), at});
                ++i;
            } else {
                *error = makeError(part_, at, QStringLiteral("第%1个公式中不能使用字符“%2”").arg(part_).arg(c));
                return false;
            }
        }
        // The End token sits just past the part, so an "incomplete" error points at the part's
        // end.
        tokens_.push_back({Token::Kind::End, QString(), offset_ + n});
        return true;
    }

    const Token& current() const { return tokens_.at(pos_); }
    bool atSymbol(const char* s) const
    {
        return current().kind == Token::Kind::Symbol && current().text == QLatin1String(s);
    }

    RuleTextError unexpected() const
    {
        const Token& t = current();
        if (t.kind == Token::Kind::End)
            return makeError(part_, t.position, QStringLiteral("第%1个公式不完整").arg(part_));
        return makeError(part_, t.position, QStringLiteral("第%1个公式中“%2”的位置不对").arg(part_).arg(t.text));
    }

    // Keeps only the first error. Callers higher up return nullopt without calling fail again, so
    // the innermost message survives.
    std::optional<FormulaNode> fail(const RuleTextError& e)
    {
        if (!error_.isSet())
            error_ = e;
        return std::nullopt;
    }

    // Builds a left-associative chain: "cj1-cj2-cj3" becomes Subtract(Subtract(cj1, cj2), cj3).
    // This is the only place the depth limit is checked.
    std::optional<FormulaNode> parseSum(int depth)
    {
        if (depth > kMaxDepth)
            return fail(makeError(part_, current().position, QStringLiteral("第%1个公式括号太深").arg(part_)));
        std::optional<FormulaNode> left = parseProduct(depth);
        while (left && (atSymbol("+") || atSymbol("-"))) {
            const auto kind = atSymbol("+") ? FormulaNode::Kind::Add : FormulaNode::Kind::Subtract;
            ++pos_;
            std::optional<FormulaNode> right = parseProduct(depth);
            if (!right)
                return std::nullopt;
            left = binary(kind, std::move(*left), std::move(*right));
        }
        return left;
    }

    // Binds tighter than parseSum, so "cj1+cj2*2" becomes Add(cj1, Multiply(cj2, 2)).
    std::optional<FormulaNode> parseProduct(int depth)
    {
        std::optional<FormulaNode> left = parseSigned(depth);
        while (left && (atSymbol("*") || atSymbol("/"))) {
            const auto kind = atSymbol("*") ? FormulaNode::Kind::Multiply : FormulaNode::Kind::Divide;
            ++pos_;
            std::optional<FormulaNode> right = parseSigned(depth);
            if (!right)
                return std::nullopt;
            left = binary(kind, std::move(*left), std::move(*right));
        }
        return left;
    }

    // At most one sign before an operand; "-(-cj1)" needs its parentheses.
    std::optional<FormulaNode> parseSigned(int depth)
    {
        // The sign covers only the primary after it: "-cj1*2" is Multiply(Negate(cj1), 2).
        // "cj1*-cj2" is accepted because each right operand goes through this function. "+-cj1"
        // fails because "-" is not a primary.
        if (atSymbol("+") || atSymbol("-")) {
            FormulaNode node;
            node.kind = atSymbol("-") ? FormulaNode::Kind::Negate : FormulaNode::Kind::Plus;
            ++pos_;
            std::optional<FormulaNode> operand = parsePrimary(depth);
            if (!operand)
                return std::nullopt;
            node.operands.push_back(std::move(*operand));
            return node;
        }
        return parsePrimary(depth);
    }

    std::optional<FormulaNode> parsePrimary(int depth)
    {
        const Token t = current();
        if (t.kind == Token::Kind::Number) {
            ++pos_;
            FormulaNode node;
            node.kind = FormulaNode::Kind::Number;
            node.number = t.text;
            return node;
        }
        // Parentheses leave no node of their own. formulaText adds parentheses around every
        // operation anyway.
        if (atSymbol("(")) {
            ++pos_;
            std::optional<FormulaNode> inner = parseSum(depth + 1);
            if (!inner)
                return std::nullopt;
            if (!atSymbol(")"))
                return fail(unexpected());
            ++pos_;
            return inner;
        }
        if (t.kind != Token::Kind::Word)
            return fail(unexpected());
        ++pos_;
        // Only the raw score columns cj1 to cj10 may appear in a formula. The ranking order uses
        // cj11 to cj16 instead.
        if (std::optional<int> col = scoreColumn(t.text, 1, 10)) {
            FormulaNode node;
            node.kind = FormulaNode::Kind::Column;
            node.column = *col;
            return node;
        }
        // Function names match in any letter case. They are stored as the enum and written back in
        // upper case.
        const QString upper = t.text.toUpper();
        FormulaFunction fn;
        int minArgs = 1, maxArgs = 1;
        if (upper == QLatin1String("ABS")) {
            fn = FormulaFunction::Abs;
        } else if (upper == QLatin1String("ROUND")) {
            fn = FormulaFunction::Round;
            maxArgs = 2;
        } else if (upper == QLatin1String("GREATEST") || upper == QLatin1String("LEAST")) {
            fn = upper == QLatin1String("GREATEST") ? FormulaFunction::Greatest : FormulaFunction::Least;
            minArgs = 2;
            // GREATEST and LEAST need at least two arguments. 1000 is the upper bound checked
            // below.
            maxArgs = 1000;
        } else {
            return fail(makeError(part_, t.position,
                                  QStringLiteral("第%1个公式中“%2”不是成绩列cj1～cj10，也不是可用的函数").arg(part_).arg(t.text)));
        }
        if (!atSymbol("("))
            return fail(makeError(part_, current().position,
                                  QStringLiteral("第%1个公式中函数%2后缺少“(”").arg(part_).arg(upper)));
        ++pos_;
        FormulaNode node;
        node.kind = FormulaNode::Kind::Call;
        node.function = fn;
        // Each argument is a full sum one level deeper. "ABS()" fails on ")" as a misplaced token,
        // because an argument cannot be empty.
        for (;;) {
            std::optional<FormulaNode> arg = parseSum(depth + 1);
            if (!arg)
                return std::nullopt;
            node.operands.push_back(std::move(*arg));
            if (atSymbol(",")) {
                ++pos_;
                continue;
            }
            if (!atSymbol(")"))
                return fail(unexpected());
            break;
        }
        const int count = static_cast<int>(node.operands.size());
        // The count is checked once the closing ")" is seen, and the error points at the function
        // name. "ROUND(cj1,2,3)" and "ABS(cj1,cj2)" both fail here.
        if (count < minArgs || count > maxArgs)
            return fail(makeError(part_, t.position,
                                  QStringLiteral("第%1个公式中函数%2的参数个数不对").arg(part_).arg(upper)));
        ++pos_;
        return node;
    }

    static FormulaNode binary(FormulaNode::Kind kind, FormulaNode left, FormulaNode right)
    {
        FormulaNode node;
        node.kind = kind;
        node.operands.push_back(std::move(left));
        node.operands.push_back(std::move(right));
        return node;
    }

    QString text_;
    int offset_;
    int part_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    RuleTextError error_;
};

QString functionName(FormulaFunction f)
{
    switch (f) {
    case FormulaFunction::Abs:
        return QStringLiteral("ABS");
    case FormulaFunction::Round:
        return QStringLiteral("ROUND");
    case FormulaFunction::Greatest:
        return QStringLiteral("GREATEST");
    case FormulaFunction::Least:
        return QStringLiteral("LEAST");
    }
    return QString();
}

}  // namespace

// ---------------------------------------------------------------- score titles

ScoreTitles splitScoreTitles(const QString& text)
{
    // Only the first bar splits the text. For "a,b|c", the raw titles are [a, b], the composite
    // titles are [c] and hasSeparator is true. Any later bar stays inside a composite title.
    // Without a bar the composite list stays empty.
    ScoreTitles t;
    const qsizetype bar = text.indexOf(kBar);
    t.hasSeparator = bar >= 0;
    t.rawTitles = (bar >= 0 ? text.left(bar) : text).split(kComma);
    if (bar >= 0)
        t.compositeTitles = text.mid(bar + 1).split(kComma);
    return t;
}

// Titles are numbered across both lists. In "a,b|c,d|e", title 4 is "d|e" and is reported for its
// extra bar. Blank and bar checks on every title come before the two count checks. A default
// RuleTextError means the text passed.
RuleTextError checkScoreTitles(const QString& text, int scoreCount, int formulaCount)
{
    if (text.isEmpty())
        return makeError(0, -1, QStringLiteral("成绩标题为空"));
    const ScoreTitles t = splitScoreTitles(text);
    const QStringList all = t.rawTitles + t.compositeTitles;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).trimmed().isEmpty())
            return makeError(i + 1, -1, QStringLiteral("第%1个成绩标题为空").arg(i + 1));
        if (all.at(i).contains(kBar))
            return makeError(i + 1, -1, QStringLiteral("第%1个成绩标题中多了“|”").arg(i + 1));
    }
    if (t.rawTitles.size() != scoreCount)
        return makeError(0, -1, QStringLiteral("成绩标题有%1个成绩，成绩数为%2").arg(t.rawTitles.size()).arg(scoreCount));
    if (t.compositeTitles.size() != formulaCount)
        return makeError(0, -1, QStringLiteral("成绩标题有%1个综合成绩，成绩公式有%2个")
                                    .arg(t.compositeTitles.size())
                                    .arg(formulaCount));
    return {};
}

// ---------------------------------------------------------------- composite formulas

CompositeFormula parseCompositeFormula(const QString& text)
{
    // In "cj1+cj2|cj3*2", part 2 gets offset 8: the 7 characters of part 1 plus its bar. On the
    // first failing part the expressions are cleared, so a result never holds a partial list.
    CompositeFormula result;
    if (text.isEmpty()) {
        result.error = makeError(0, -1, QStringLiteral("成绩公式为空"));
        return result;
    }
    const QStringList parts = text.split(kBar);
    if (parts.size() > kMaxCompositeScores) {
        result.error = makeError(0, -1, QStringLiteral("成绩公式最多%1个").arg(kMaxCompositeScores));
        return result;
    }
    int offset = 0;
    for (int i = 0; i < parts.size(); ++i) {
        FormulaParser parser(parts.at(i), offset, i + 1);
        std::optional<FormulaNode> node = parser.parse(&result.error);
        if (!node) {
            result.expressions.clear();
            return result;
        }
        result.expressions.push_back(std::move(*node));
        offset += static_cast<int>(parts.at(i).size()) + 1;
    }
    return result;
}

// Every operation is wrapped in parentheses, so the SQL server's precedence never matters.
// "cj1+cj2*2" gives "(cj1 + (cj2 * 2))". Operand text never starts with "-", so the output never
// contains "--".
QString formulaText(const FormulaNode& node)
{
    using K = FormulaNode::Kind;
    const auto operand = [&](size_t i) { return formulaText(node.operands.at(i)); };
    switch (node.kind) {
    case K::Number:
        return node.number;
    case K::Column:
        return QStringLiteral("cj%1").arg(node.column);
    case K::Negate:
        return QStringLiteral("(-%1)").arg(operand(0));
    case K::Plus:
        return QStringLiteral("(+%1)").arg(operand(0));
    case K::Add:
        return QStringLiteral("(%1 + %2)").arg(operand(0), operand(1));
    case K::Subtract:
        return QStringLiteral("(%1 - %2)").arg(operand(0), operand(1));
    case K::Multiply:
        return QStringLiteral("(%1 * %2)").arg(operand(0), operand(1));
    case K::Divide:
        // A zero divisor gives NULL (nothing computed) instead of an error
        // that would stop the whole statement under a strict server mode.
        return QStringLiteral("(%1 / NULLIF(%2, 0))").arg(operand(0), operand(1));
    case K::Call: {
        QStringList args;
        for (size_t i = 0; i < node.operands.size(); ++i)
            args << operand(i);
        // Writes the function name in upper case, followed by the arguments joined by ", ".
        return functionName(node.function) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    }
    return QString();
}

// ---------------------------------------------------------------- ranking order

RankingOrder parseRankingOrder(const QString& text)
{
    // Terms are separated by commas, and each term is "cjN" with an optional ASC or DESC in any
    // case. In "cj11 desc, cj12", term 2 starts at offset 10, the 9 characters of "cj11 desc" plus
    // the comma. Its word "cj12" is at offset 11. Any error clears the terms already read.
    RankingOrder result;
    if (text.isEmpty()) {
        result.error = makeError(0, -1, QStringLiteral("排名方式为空"));
        return result;
    }
    const QStringList parts = text.split(kComma);
    if (parts.size() > kMaxRankTerms) {
        result.error = makeError(0, -1, QStringLiteral("排名方式最多%1项").arg(kMaxRankTerms));
        return result;
    }
    int offset = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const int n = static_cast<int>(part.size());
        // The term's words, split at blanks and tabs only.
        QStringList words;
        QList<int> at;
        for (int j = 0; j < n;) {
            if (isBlank(part.at(j))) {
                ++j;
                continue;
            }
            int k = j;
            while (k < n && !isBlank(part.at(k)))
                ++k;
            words << part.mid(j, k - j);
            at << offset + j;
            j = k;
        }
        const int termNo = i + 1;
        if (words.isEmpty()) {
            result.error = makeError(termNo, offset, QStringLiteral("第%1项排名方式为空").arg(termNo));
            result.terms.clear();
            return result;
        }
        RankTerm term;
        // Only the composite columns cj11 to cj16 can be ranked.
        const std::optional<int> column = scoreColumn(words.at(0), 11, 16);
        if (!column) {
            result.error = makeError(termNo, at.at(0),
                                     QStringLiteral("第%1项“%2”不是综合成绩列cj11～cj16").arg(termNo).arg(words.at(0)));
            result.terms.clear();
            return result;
        }
        term.column = *column;
        // Without a second word the term keeps RankTerm's default direction.
        if (words.size() >= 2) {
            const QString dir = words.at(1).toUpper();
            if (dir == QLatin1String("ASC") || dir == QLatin1String("DESC")) {
                term.ascending = dir == QLatin1String("ASC");
            } else {
                result.error = makeError(termNo, at.at(1),
                                         QStringLiteral("第%1项“%2”应为ASC或DESC").arg(termNo).arg(words.at(1)));
                result.terms.clear();
                return result;
            }
        }
        // A third word is rejected, and the error points at that word.
        if (words.size() > 2) {
            result.error = makeError(termNo, at.at(2),
                                     QStringLiteral("第%1项多了“%2”").arg(termNo).arg(words.at(2)));
            result.terms.clear();
            return result;
        }
        result.terms.push_back(term);
        offset += n + 1;
    }
    return result;
}

// The direction is always written out. Terms are joined by bare commas, for example "cj11
// DESC,cj12 ASC".
QString rankingText(const RankingOrder& order)
{
    QStringList terms;
    for (const RankTerm& t : order.terms)
        terms << QStringLiteral("cj%1 %2").arg(t.column).arg(t.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    return terms.join(QLatin1Char(','));
}

}  // namespace setup
