/*
 * Turns one expression of the formula text into a FormulaNode tree, or refuses it with a message
 * that names a position in the whole text. parse first splits the text into tokens ending with an
 * End token. It then descends by precedence: OR, AND, NOT, comparisons, sums, products, signs and
 * primaries, with the binary levels chained through leftToRight. On the way down, tooDeep bounds
 * nesting, and every finished operation passes through made, which measures the subtree against
 * limits on levels and operations. Only the first error is kept in error_, and each failing call
 * returns nothing up the chain to parse.
 */
#include "rules/FormulaGrammar.h"

#include <algorithm>
#include <vector>

namespace rules {

namespace {

bool isFormulaDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isFormulaLetter(QChar c)
{
    // Only ASCII letters start a word; any other letter falls to the error for a character that
    // cannot be used.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isWordCharacter(QChar c) { return isFormulaLetter(c) || isFormulaDigit(c) || c == QLatin1Char('_'); }
// The blanks the server skips between tokens: space, tab, line feed, vertical
// tab, form feed and carriage return.
bool isFormulaSpace(QChar c)
{
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

struct FormulaToken {
    enum class Kind { Number, Word, Symbol, End };
    Kind kind = Kind::End;
    QString text;
    int position = 0;  // offset in the whole formula text

    // The comparison ignores case, so "and", "And" and "AND" all match "AND".
    bool isWord(const char* upper) const
    {
        return kind == Kind::Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* s) const { return kind == Kind::Symbol && text == QLatin1String(s); }
};

// Named in messages wherever an operand was expected but some other token stands.
const QString kFormulaOperand = QStringLiteral("成绩列、数、函数或“(”");

class FormulaParser {
public:
    FormulaParser(const QString& text, int offset, int part) : text_(text), offset_(offset), part_(part) {}

    std::optional<FormulaNode> parse(RuleTextError* error)
    {
        // tokenize writes its own error and stops at the first bad character.
        if (!tokenize(error))
            return std::nullopt;
        // Only the End token was made, so the text is empty or all blanks.
        if (tokens_.size() == 1) {
            *error = fault(offset_, QStringLiteral("第%1个公式为空").arg(part_));
            return std::nullopt;
        }
        std::optional<FormulaNode> node = parseExpression(0);
        // parseExpression stops at the first token it cannot use. Anything but End left over, such
        // as the second number in "1 2", is refused.
        if (node && current().kind != FormulaToken::Kind::End)
            node = expected(QStringLiteral("运算符或分隔公式的“|”"));
        if (!node) {
            *error = error_;
            return std::nullopt;
        }
        return node;
    }

private:
    // Parentheses, calls, CASE, unary signs and NOT nested in one another.
    static constexpr int kMaxDepth = 32;
    // Levels of the built statement, where each operator of a run like
    // "1/1/1" holds the ones before it: far below the few hundred at which
    // the server refuses a statement or, computing exact numbers, crashes.
    static constexpr int kMaxLevels = 64;
    // Operations the server computes for one record and expression; it
    // computes the first argument of NULLIF twice, so nested NULLIFs double
    // the work at every level.
    static constexpr int kMaxOperations = 200;

    RuleTextError fault(int position, const QString& message) const { return RuleTextError{part_, position, message}; }

    // Where a number that starts at i ends: digits, a point and digits, an
    // exponent ("1.5e-3", ".5", "2.").
    int numberEnd(int i) const
    {
        // An exponent is taken only when a digit follows the "e" and its optional sign, so "1e"
        // ends before the "e" and tokenize then refuses the letter. Example: in "1.5e-3x" the
        // number ends at index 6, before the "x".
        const int n = static_cast<int>(text_.size());
        const auto at = [&](int k) { return k < n ? text_.at(k) : QChar(); };
        int j = i;
        while (isFormulaDigit(at(j)))
            ++j;
        if (at(j) == QLatin1Char('.')) {
            ++j;
            while (isFormulaDigit(at(j)))
                ++j;
        }
        if (at(j) == QLatin1Char('e') || at(j) == QLatin1Char('E')) {
            const int sign = at(j + 1) == QLatin1Char('+') || at(j + 1) == QLatin1Char('-') ? 1 : 0;
            if (isFormulaDigit(at(j + 1 + sign))) {
                j += 1 + sign;
                while (isFormulaDigit(at(j)))
                    ++j;
            }
        }
        return j;
    }

    bool tokenize(RuleTextError* error)
    {
        int i = 0;
        const int n = static_cast<int>(text_.size());
        // Past the end, at gives a null QChar, so lookahead needs no bounds check.
        const auto at = [&](int k) { return k < n ? text_.at(k) : QChar(); };
        while (i < n) {
            const QChar c = text_.at(i);
            const int where = offset_ + i;
            if (isFormulaSpace(c)) {
                ++i;
            } else if (isFormulaDigit(c) || (c == QLatin1Char('.') && isFormulaDigit(at(i + 1)))) {
                const int j = numberEnd(i);
                // The server reads "1e", "2x" or "3cj1" as one name, not as a number.
                if (isWordCharacter(at(j))) {
                    int k = j;
                    while (isWordCharacter(at(k)))
                        ++k;
                    *error = fault(where, QStringLiteral("第%1个公式中“%2”不是正确的数，数的后面不能紧跟字母")
                                              .arg(part_)
                                              .arg(text_.mid(i, k - i)));
                    return false;
                }
                // A Number token keeps its text as typed; its value is read later by the constant
                // check.
                tokens_.push_back({FormulaToken::Kind::Number, text_.mid(i, j - i), where});
                i = j;
            } else if (isFormulaLetter(c)) {
                int j = i;
                while (isWordCharacter(at(j)))
                    ++j;
                // The server reads "NOT.5" or "cj1 AND.5" as a qualified name,
                // not as a word and a number.
                if (at(j) == QLatin1Char('.') && isFormulaDigit(at(j + 1))) {
                    *error = fault(where, QStringLiteral("第%1个公式中“%2”不能连写：以小数点开头的数"
                                                         "不能紧跟在词的后面，中间请加空格")
                                              .arg(part_)
                                              .arg(text_.mid(i, numberEnd(j) - i)));
                    return false;
                }
                tokens_.push_back({FormulaToken::Kind::Word, text_.mid(i, j - i), where});
                i = j;
            } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-') &&
                       (i + 2 >= n || isFormulaSpace(at(i + 2)) || at(i + 2) < QLatin1Char(' '))) {
                // "-- " opens a comment in SQL; such a text is never stored.
                *error = fault(where, QStringLiteral("第%1个公式中“--”后接空白是注释，不能使用；"
                                                     "两个减号之间请加括号，如“cj1-(-cj2)”")
                                          .arg(part_));
                return false;
            } else if (QStringLiteral("<>!").contains(c) && (at(i + 1) == QLatin1Char('=') ||
                                                            (c == QLatin1Char('<') && at(i + 1) == QLatin1Char('>')))) {
                tokens_.push_back({FormulaToken::Kind::Symbol, text_.mid(i, 2), where});
                i += 2;
            } else if (QStringLiteral("+-*/%(),=<>").contains(c)) {
                tokens_.push_back({FormulaToken::Kind::Symbol, QString(c), where});
                ++i;
            } else {
                *error = fault(where, QStringLiteral("第%1个公式中不能使用字符“%2”；可用的有成绩列cj1～cj10、数、"
                                                     "运算符+ - * / %、比较= <> != < <= > >=、括号、逗号和函数名")
                                          .arg(part_)
                                          .arg(c));
                return false;
            }
        }
        // The End token sits one past the text, so a message about a missing end points there.
        tokens_.push_back({FormulaToken::Kind::End, QString(), offset_ + n});
        return true;
    }

    const FormulaToken& current() const { return tokens_.at(pos_); }
    std::optional<FormulaNode> fail(const RuleTextError& e)
    {
        // Keeps only the first error, so later failures on the way back up do not replace the one
        // that caused them.
        if (!error_.isSet())
            error_ = e;
        return std::nullopt;
    }

    // The current token does not fit; what stands there instead.
    std::optional<FormulaNode> expected(const QString& what)
    {
        const FormulaToken& t = current();
        if (t.kind == FormulaToken::Kind::End)
            return fail(fault(t.position, QStringLiteral("第%1个公式不完整，末尾缺少%2").arg(part_).arg(what)));
        return fail(fault(t.position, QStringLiteral("第%1个公式中“%2”的位置不对，此处应为%3").arg(part_).arg(t.text, what)));
    }

    bool tooDeep(int depth)
    {
        // depth counts parentheses, call arguments, CASE parts, signs and NOT. An expression at
        // depth 33 is refused, naming the token where it stands.
        if (depth <= kMaxDepth)
            return false;
        fail(fault(current().position, QStringLiteral("第%1个公式在“%2”处嵌套太深：括号、函数、CASE、正负号和NOT"
                                                      "合计最多%3层")
                                           .arg(part_)
                                           .arg(current().text)
                                           .arg(kMaxDepth)));
        return true;
    }

    struct StatementSize {
        int levels = 0;
        int operations = 0;
    };

    // Numbers, columns and NULL count 0 levels and 0 operations. Each node with operands adds one
    // level to its deepest operand and one operation to the sum of theirs. Example: "1/1/1" is
    // (1/1)/1, 2 levels and 2 operations. NULLIF(cj1+1, 2) counts 1 + 1 + 0 + 1 = 3 operations.
    static StatementSize statementSize(const FormulaNode& n)
    {
        StatementSize size;
        if (n.operands.empty())
            return size;
        for (size_t i = 0; i < n.operands.size(); ++i) {
            const StatementSize operand = statementSize(n.operands[i]);
            size.levels = std::max(size.levels, operand.levels);
            size.operations += operand.operations;
            if (i == 0 && n.kind == FormulaNode::Kind::Call && n.function == FormulaFunction::NullIf)
                size.operations += operand.operations;
        }
        ++size.levels;
        ++size.operations;
        return size;
    }

    // A finished operation, written as token; refused when the statement
    // would nest too deep or compute too much.
    std::optional<FormulaNode> made(FormulaNode n, const QString& token)
    {
        // Each node is measured as soon as it is built, so a limit is caught at the operator that
        // first passes it, and that operator's token is named.
        const StatementSize size = statementSize(n);
        if (size.levels > kMaxLevels)
            return fail(fault(n.position, QStringLiteral("第%1个公式在“%2”处运算的层数太多：运算符、函数、CASE、正负号和NOT"
                                                         "层层相套最多%3层，一串运算中每个运算符算一层")
                                              .arg(part_)
                                              .arg(token)
                                              .arg(kMaxLevels)));
        if (size.operations > kMaxOperations)
            return fail(fault(n.position, QStringLiteral("第%1个公式在“%2”处运算太多：一个公式最多%3个运算，"
                                                         "NULLIF的第一个参数中的运算算两次")
                                              .arg(part_)
                                              .arg(token)
                                              .arg(kMaxOperations)));
        return n;
    }

    static FormulaNode node(FormulaNode::Kind kind, int position)
    {
        FormulaNode n;
        n.kind = kind;
        n.position = position;
        return n;
    }

    static FormulaNode binary(FormulaNode::Kind kind, int position, FormulaNode left, FormulaNode right)
    {
        FormulaNode n = node(kind, position);
        n.operands.push_back(std::move(left));
        n.operands.push_back(std::move(right));
        return n;
    }

    // Operators of one level, left to right: OR, AND, the comparisons, the sums, the products.
    template <typename Next, typename Match>
    std::optional<FormulaNode> leftToRight(int depth, Next next, Match match)
    {
        // next is the tighter level, called through a member pointer; match maps a token to an
        // operator kind, or to nothing to stop. Runs fold to the left: "a-b-c" gives (a-b)-c.
        // depth passes on unchanged, as a run of operators nests no deeper.
        std::optional<FormulaNode> left = (this->*next)(depth);
        while (left) {
            const std::optional<FormulaNode::Kind> kind = match(current());
            if (!kind)
                break;
            const FormulaToken op = current();
            ++pos_;
            std::optional<FormulaNode> right = (this->*next)(depth);
            if (!right)
                return std::nullopt;
            // made may refuse the node, leaving left empty; that ends the loop and returns
            // nothing.
            left = made(binary(*kind, op.position, std::move(*left), std::move(*right)), op.text);
        }
        return left;
    }

    std::optional<FormulaNode> parseExpression(int depth)
    {
        // Parentheses, CASE parts and call arguments enter here at depth + 1, so this check bounds
        // all of them.
        if (tooDeep(depth))
            return std::nullopt;
        return leftToRight(depth, &FormulaParser::parseAnd, [](const FormulaToken& t) {
            return t.isWord("OR") ? std::optional(FormulaNode::Kind::Or) : std::nullopt;
        });
    }

    std::optional<FormulaNode> parseAnd(int depth)
    {
        return leftToRight(depth, &FormulaParser::parseNot, [](const FormulaToken& t) {
            return t.isWord("AND") ? std::optional(FormulaNode::Kind::And) : std::nullopt;
        });
    }

    // NOT binds less tightly than a comparison: "NOT cj1 > 2" is NOT (cj1 > 2).
    std::optional<FormulaNode> parseNot(int depth)
    {
        if (!current().isWord("NOT"))
            return parseComparison(depth);
        const FormulaToken word = current();
        FormulaNode n = node(FormulaNode::Kind::Not, word.position);
        ++pos_;
        if (tooDeep(depth + 1))
            return std::nullopt;
        // Each NOT in "NOT NOT x" recurses one level deeper.
        std::optional<FormulaNode> operand = parseNot(depth + 1);
        if (!operand)
            return std::nullopt;
        n.operands.push_back(std::move(*operand));
        return made(std::move(n), word.text);
    }

    std::optional<FormulaNode> parseComparison(int depth)
    {
        // Comparisons chain too: "1 < 2 < 3" is (1 < 2) < 3.
        return leftToRight(depth, &FormulaParser::parseSum, [](const FormulaToken& t) -> std::optional<FormulaNode::Kind> {
            using K = FormulaNode::Kind;
            if (t.isSymbol("="))
                return K::Equal;
            if (t.isSymbol("<>") || t.isSymbol("!="))
                return K::NotEqual;
            if (t.isSymbol("<"))
                return K::Less;
            if (t.isSymbol("<="))
                return K::LessOrEqual;
            if (t.isSymbol(">"))
                return K::Greater;
            if (t.isSymbol(">="))
                return K::GreaterOrEqual;
            return std::nullopt;
        });
    }

    std::optional<FormulaNode> parseSum(int depth)
    {
        return leftToRight(depth, &FormulaParser::parseProduct, [](const FormulaToken& t) -> std::optional<FormulaNode::Kind> {
            if (t.isSymbol("+"))
                return FormulaNode::Kind::Add;
            if (t.isSymbol("-"))
                return FormulaNode::Kind::Subtract;
            return std::nullopt;
        });
    }

    std::optional<FormulaNode> parseProduct(int depth)
    {
        return leftToRight(depth, &FormulaParser::parseSigned, [](const FormulaToken& t) -> std::optional<FormulaNode::Kind> {
            using K = FormulaNode::Kind;
            if (t.isSymbol("*"))
                return K::Multiply;
            if (t.isSymbol("/"))
                return K::Divide;
            // MOD and DIV are words that act as operators here. In operand position, "MOD(" is
            // instead parsed as a call that builds the same Modulo node.
            if (t.isSymbol("%") || t.isWord("MOD"))
                return K::Modulo;
            if (t.isWord("DIV"))
                return K::IntegerDivide;
            return std::nullopt;
        });
    }

    // Any run of signs before an operand: "- -cj1", "cj1*-+2".
    std::optional<FormulaNode> parseSigned(int depth)
    {
        if (!current().isSymbol("+") && !current().isSymbol("-"))
            return parsePrimary(depth);
        const FormulaToken sign = current();
        // A "+" is kept as a Plus node, so signs are counted for depth, levels and operations.
        FormulaNode n = node(sign.isSymbol("-") ? FormulaNode::Kind::Negate : FormulaNode::Kind::Plus, sign.position);
        ++pos_;
        if (tooDeep(depth + 1))
            return std::nullopt;
        std::optional<FormulaNode> operand = parseSigned(depth + 1);
        if (!operand)
            return std::nullopt;
        n.operands.push_back(std::move(*operand));
        return made(std::move(n), sign.text);
    }

    std::optional<FormulaNode> parsePrimary(int depth)
    {
        // This is a copy, because pos_ moves on before the token is used.
        const FormulaToken t = current();
        if (t.kind == FormulaToken::Kind::Number) {
            ++pos_;
            FormulaNode n = node(FormulaNode::Kind::Number, t.position);
            n.number = t.text;
            return n;
        }
        if (t.isSymbol("(")) {
            ++pos_;
            std::optional<FormulaNode> inner = parseExpression(depth + 1);
            if (!inner)
                return std::nullopt;
            if (!current().isSymbol(")"))
                return expected(QStringLiteral("运算符或“)”"));
            ++pos_;
            // Parentheses leave no node of their own, so "(1)" builds the same tree as "1".
            return inner;
        }
        if (t.kind != FormulaToken::Kind::Word)
            return expected(kFormulaOperand);
        // A column is tried first among words, so cj1 to cj10 are never taken for functions.
        if (std::optional<int> col = scoreColumnNumber(t.text, 1, 10)) {
            ++pos_;
            FormulaNode n = node(FormulaNode::Kind::Column, t.position);
            n.column = *col;
            return n;
        }
        if (t.isWord("NULL")) {
            ++pos_;
            return node(FormulaNode::Kind::Null, t.position);
        }
        if (t.isWord("CASE"))
            return parseCase(depth);
        if (t.isWord("MOD") || findFormulaFunction(t.text))
            return parseCall(depth);
        // A keyword where an operand should be, as in "1 + AND", is reported as a misplaced token
        // rather than an unknown name.
        static const char* const keywords[] = {"NOT", "AND", "OR", "DIV", "WHEN", "THEN", "ELSE", "END"};
        for (const char* k : keywords)
            if (t.isWord(k))
                return expected(kFormulaOperand);
        return fail(fault(t.position, QStringLiteral("第%1个公式中“%2”不是成绩列cj1～cj10，也不是可用的函数（%3）")
                                          .arg(part_)
                                          .arg(t.text, formulaFunctionList())));
    }

    // CASE WHEN c THEN v [WHEN c THEN v ...] [ELSE v] END
    std::optional<FormulaNode> parseCase(int depth)
    {
        const FormulaToken word = current();
        // Operands go in as condition, value pairs, with the ELSE value last if given; the
        // constant check reads CASE by this layout.
        FormulaNode n = node(FormulaNode::Kind::Case, word.position);
        ++pos_;
        // At least one WHEN is required.
        if (!current().isWord("WHEN"))
            return expected(QStringLiteral("WHEN"));
        while (current().isWord("WHEN")) {
            ++pos_;
            std::optional<FormulaNode> condition = parseExpression(depth + 1);
            if (!condition)
                return std::nullopt;
            if (!current().isWord("THEN"))
                return expected(QStringLiteral("运算符或THEN"));
            ++pos_;
            std::optional<FormulaNode> value = parseExpression(depth + 1);
            if (!value)
                return std::nullopt;
            n.operands.push_back(std::move(*condition));
            n.operands.push_back(std::move(*value));
        }
        if (current().isWord("ELSE")) {
            ++pos_;
            std::optional<FormulaNode> otherwise = parseExpression(depth + 1);
            if (!otherwise)
                return std::nullopt;
            n.operands.push_back(std::move(*otherwise));
        }
        if (!current().isWord("END"))
            return expected(QStringLiteral("运算符、WHEN、ELSE或END"));
        ++pos_;
        return made(std::move(n), word.text);
    }

    std::optional<FormulaNode> parseCall(int depth)
    {
        const FormulaToken name = current();
        ++pos_;
        // Only MOD reaches here without a spec, so an empty callee makes the Modulo operator with
        // exactly two arguments.
        const FormulaFunctionSpec* callee = findFormulaFunction(name.text);
        if (!current().isSymbol("("))
            return expected(QStringLiteral("函数%1后的“(”").arg(name.text));
        ++pos_;
        FormulaNode n = node(callee ? FormulaNode::Kind::Call : FormulaNode::Kind::Modulo, name.position);
        if (callee)
            n.function = callee->function;
        // The position of the first token of each argument, used to quote the digits of ROUND and
        // TRUNCATE.
        std::vector<int> starts;
        for (;;) {
            starts.push_back(current().position);
            std::optional<FormulaNode> arg = parseExpression(depth + 1);
            if (!arg)
                return std::nullopt;
            n.operands.push_back(std::move(*arg));
            if (current().isSymbol(",")) {
                ++pos_;
                continue;
            }
            if (!current().isSymbol(")"))
                return expected(QStringLiteral("运算符、“,”或“)”"));
            break;
        }
        ++pos_;
        const int count = static_cast<int>(n.operands.size());
        const int minArgs = callee ? callee->minArgs : 2;
        const int maxArgs = callee ? callee->maxArgs : 2;
        if (count < minArgs || count > maxArgs) {
            // With min equal to max, it asks for that exact count. With max above min + 1, it asks
            // for at least min. Otherwise it names both counts, e.g. min 1 and max 2 give "1 or
            // 2".
            const QString wanted = minArgs == maxArgs ? QStringLiteral("应有%1个参数").arg(minArgs)
                             : maxArgs > minArgs + 1 ? QStringLiteral("至少要有%1个参数").arg(minArgs)
                                                     : QStringLiteral("应有%1或%2个参数").arg(minArgs).arg(maxArgs);
            return fail(fault(name.position, QStringLiteral("第%1个公式中函数“%2”有%3个参数，%4")
                                                 .arg(part_)
                                                 .arg(name.text)
                                                 .arg(count)
                                                 .arg(wanted)));
        }
        if (callee && (callee->function == FormulaFunction::Round || callee->function == FormulaFunction::Truncate) &&
            count == 2 && !placesInRange(n.operands[1])) {
            // The digits are the last argument: they end with the token before ")".
            const int start = starts.at(1);
            // pos_ has passed the ")", so pos_ - 2 is the last token of the digits.
            const FormulaToken& last = tokens_.at(pos_ - 2);
            const int end = last.position + static_cast<int>(last.text.size());
            return fail(fault(start, QStringLiteral("第%1个公式中函数%2的小数位数“%3”不对，应为-30到30的整数")
                                         .arg(part_)
                                         .arg(name.text)
                                         .arg(text_.mid(start - offset_, end - start).trimmed())));
        }
        return made(std::move(n), name.text);
    }

    // The digits of ROUND and TRUNCATE: a whole number from -30 to 30, as
    // digits with signs before them, which every server treats alike.
    static bool placesInRange(const FormulaNode& digits)
    {
        const FormulaNode* n = &digits;
        // Signs are peeled first, so "-+2" reaches 2, and -30 passes as well as 30.
        while (n->kind == FormulaNode::Kind::Negate || n->kind == FormulaNode::Kind::Plus)
            n = &n->operands.at(0);
        if (n->kind != FormulaNode::Kind::Number)
            return false;
        QString text = n->number;
        // Only plain digits count, so "2.0", "1e1" or "1+1" are refused.
        for (QChar c : text)
            if (!isFormulaDigit(c))
                return false;
        // Leading zeros are dropped: "007" becomes "7" and "000" becomes "0".
        while (text.size() > 1 && text.startsWith(QLatin1Char('0')))
            text.remove(0, 1);
        // The length test comes before toInt, so a long run of digits never reaches the
        // conversion.
        return text.size() <= 2 && text.toInt() <= 30;
    }

    // text_ holds only this expression; token positions add offset_ to reach the whole text.
    QString text_;
    int offset_;
    int part_;
    std::vector<FormulaToken> tokens_;
    // Index of the current token in tokens_.
    size_t pos_ = 0;
    RuleTextError error_;
};

}  // namespace

std::optional<FormulaNode> parseFormulaExpression(const QString& text, int offset, int part, RuleTextError* error)
{
    // A new parser is made for each expression; error is written only when the parse fails.
    FormulaParser parser(text, offset, part);
    return parser.parse(error);
}

}  // namespace rules
