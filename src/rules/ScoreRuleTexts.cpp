/*
 * Parses and checks the three rule texts of an item: score titles, composite formulas and ranking
 * order. Each parser walks the text part by part with a running offset, so an error can point at a
 * character of the whole text. Each parser stops at the first problem and clears what it has
 * built, so a result with an error carries no partial content. Composite expressions go to the
 * formula grammar for parsing and constant checks. Ranking terms are split into words here, and
 * their columns are checked by scoreColumnNumber; rankingText writes terms back in a form the
 * parser accepts.
 */
#include "rules/ScoreRuleTexts.h"

#include "rules/FormulaGrammar.h"

#include <optional>

namespace rules {

namespace {

const QChar kBar = QLatin1Char('|');
const QChar kComma = QLatin1Char(',');

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

RuleTextError makeError(int part, int position, const QString& message)
{
    return RuleTextError{part, position, message};
}

}  // namespace

// Accepts "cj" in any case followed by at least one ASCII digit, with no leading zero, within
// low..high: with 11..16, "CJ12" gives 12, while "cj012", "cj1a" and "cj17" give nothing. A digit
// run too long for int makes toInt give 0, which is refused whenever low is above 0.
std::optional<int> scoreColumnNumber(const QString& word, int low, int high)
{
    if (word.size() < 3 || word.left(2).compare(QLatin1String("cj"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString digits = word.mid(2);
    if (digits.startsWith(QLatin1Char('0')))
        return std::nullopt;
    for (QChar c : digits)
        if (!isAsciiDigit(c))
            return std::nullopt;
    const int n = digits.toInt();
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

// ---------------------------------------------------------------- score titles

ScoreTitles splitScoreTitles(const QString& text)
{
    ScoreTitles t;
    // Only the first ASCII bar splits the text; a later bar stays inside a composite title, where
    // checkScoreTitles reports it. An empty side still gives one empty title, so "a|" has one
    // empty composite title.
    const qsizetype bar = text.indexOf(kBar);
    t.hasSeparator = bar >= 0;
    t.rawTitles = (bar >= 0 ? text.left(bar) : text).split(kComma);
    if (bar >= 0)
        t.compositeTitles = text.mid(bar + 1).split(kComma);
    return t;
}

RuleTextError checkScoreTitles(const QString& text, int scoreCount, int formulaCount)
{
    if (text.isEmpty())
        return makeError(0, -1, QStringLiteral("成绩标题为空"));
    const ScoreTitles t = splitScoreTitles(text);
    const QStringList all = t.rawTitles + t.compositeTitles;
    // Titles are numbered across both lists: in "a,b|c" the composite title c is title 3.
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).trimmed().isEmpty())
            return makeError(i + 1, -1, QStringLiteral("第%1个成绩标题为空").arg(i + 1));
        if (all.at(i).contains(kBar))
            return makeError(i + 1, -1, QStringLiteral("第%1个成绩标题中多了“|”").arg(i + 1));
    }
    if (t.rawTitles.size() != scoreCount)
        return makeError(0, -1, QStringLiteral("成绩标题有%1个成绩，成绩数为%2").arg(t.rawTitles.size()).arg(scoreCount));
    // Without a bar compositeTitles is empty, so this check passes only when formulaCount is 0.
    if (t.compositeTitles.size() != formulaCount)
        return makeError(0, -1, QStringLiteral("成绩标题有%1个综合成绩，成绩公式有%2个")
                                    .arg(t.compositeTitles.size())
                                    .arg(formulaCount));
    return {};
}

// ---------------------------------------------------------------- composite formulas

CompositeFormula parseCompositeFormula(const QString& text)
{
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
    // offset is where part i starts in the whole text, advanced by each part's length plus one for
    // its bar: in "cj1|cj2" the second part starts at 4.
    int offset = 0;
    for (int i = 0; i < parts.size(); ++i) {
        // The parser reports failure through result.error. A returned tree is then checked for
        // constants, and that result replaces the error.
        std::optional<FormulaNode> node = parseFormulaExpression(parts.at(i), offset, i + 1, &result.error);
        if (node)
            result.error = checkFormulaConstants(*node, parts.at(i), offset, i + 1);
        if (result.error.isSet()) {
            // Dropping the expressions already parsed keeps the rule that expressions are empty
            // whenever error is set.
            result.expressions.clear();
            return result;
        }
        result.expressions.push_back(std::move(*node));
        offset += static_cast<int>(parts.at(i).size()) + 1;
    }
    return result;
}

// ---------------------------------------------------------------- ranking order

RankingOrder parseRankingOrder(const QString& text)
{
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
        // The start of each word in the whole text, used for error positions.
        QList<int> at;
        // Line breaks are not blanks, so "cj11\n" stays one word and fails as a column.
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
        // A term of blanks only, like the middle of "cj11,,cj12", is reported at the term's start.
        if (words.isEmpty()) {
            result.error = makeError(termNo, offset, QStringLiteral("第%1项排名方式为空").arg(termNo));
            result.terms.clear();
            return result;
        }
        RankTerm term;
        const std::optional<int> column = scoreColumnNumber(words.at(0), 11, 16);
        if (!column) {
            result.error = makeError(termNo, at.at(0),
                                     QStringLiteral("第%1项“%2”不是综合成绩列cj11～cj16").arg(termNo).arg(words.at(0)));
            result.terms.clear();
            return result;
        }
        term.column = *column;
        // With no second word, RankTerm's default ascending order stays.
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
        if (words.size() > 2) {
            result.error = makeError(termNo, at.at(2),
                                     QStringLiteral("第%1项多了“%2”").arg(termNo).arg(words.at(2)));
            result.terms.clear();
            return result;
        }
        result.terms.push_back(term);
        // For "cj11 desc,CJ12" the first term has length 9, so the second term starts at 10.
        offset += n + 1;
    }
    return result;
}

QString rankingText(const RankingOrder& order)
{
    QStringList terms;
    for (const RankTerm& t : order.terms)
        terms << QStringLiteral("cj%1 %2").arg(t.column).arg(t.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    return terms.join(QLatin1Char(','));
}

}  // namespace rules
