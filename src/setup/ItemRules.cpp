/*
 * Checks the rule texts typed for an item in a fixed order and stops at the first problem,
 * returning a verdict, the box to fix and a detail message. When every check passes, it returns
 * the parsed numbers. The order is score count, rounds, the three ratios, team sizes, formula,
 * ranking order and titles. The message helpers turn a failed check into the refusal text the
 * editor shows.
 */
#include "setup/ItemRules.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace setup {

namespace {
std::optional<double> parsePercent(const QString& text)
{
    // Accepts digits with an optional fraction, or a fraction with a leading point, padded by
    // spaces: "12", "12.", ".5" and " 7.25 " pass, while "-1", "1e2" and "" do not.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[ ]*([0-9]+(\\.[0-9]*)?|\\.[0-9]+)[ ]*")));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double v = text.trimmed().toDouble();
    // The pattern allows any number of digits, so this bounds the value to 0..100; "100.5" is
    // refused.
    if (!std::isfinite(v) || v < 0 || v > 100)
        return std::nullopt;
    return v;
}

ItemRuleCheck wrong(ItemRuleVerdict verdict, ItemRuleBox box, const rules::RuleTextError& detail)
{
    ItemRuleCheck c;
    c.verdict = verdict;
    c.box = box;
    c.detail = detail;
    return c;
}

ItemRuleCheck wrong(ItemRuleVerdict verdict, ItemRuleBox box, const QString& what)
{
    // Position -1 marks a detail with no character position, so itemRuleReason names only the box.
    return wrong(verdict, box, rules::RuleTextError{0, -1, what});
}
}  // namespace

std::optional<int> parseWholeNumber(const QString& text)
{
    // Text longer than four characters is refused before parsing, which caps values at 9999 and
    // keeps toInt within range.
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toInt();
}

ItemRuleCheck checkItemRules(const ItemRuleTexts& t)
{
    ItemRuleValues v;
    const std::optional<int> cjs = parseWholeNumber(t.scoreCount);
    if (!cjs || *cjs < 1 || *cjs > 10)
        return wrong(ItemRuleVerdict::WrongRules, ItemRuleBox::ScoreCount, QStringLiteral("成绩数应为1到10"));
    const std::optional<int> lc = parseWholeNumber(t.rounds);
    // Rounds must divide the score count: with 6 scores, 1, 2, 3 or 6 rounds pass and 4 fails. A
    // rounds value of 0 is refused before the modulo runs.
    if (!lc || *lc < 1 || *cjs % *lc != 0)
        return wrong(ItemRuleVerdict::WrongRules, ItemRuleBox::Rounds, QStringLiteral("轮次应至少为1并能整除成绩数"));
    v.scoreCount = *cjs;
    v.rounds = *lc;

    double* ratios[] = {&v.ratio1, &v.ratio2, &v.ratio3};
    const QString* ratioTexts[] = {&t.ratio1, &t.ratio2, &t.ratio3};
    const ItemRuleBox ratioBoxes[] = {ItemRuleBox::Ratio1, ItemRuleBox::Ratio2, ItemRuleBox::Ratio3};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> r = parsePercent(*ratioTexts[i]);
        if (!r)
            return wrong(ItemRuleVerdict::WrongRules, ratioBoxes[i], QStringLiteral("奖级比例应为0到100的数"));
        *ratios[i] = *r;
    }

    int* sizes[] = {&v.mixedTeam, &v.boysTeam, &v.girlsTeam};
    const QString* texts[] = {&t.mixedTeam, &t.boysTeam, &t.girlsTeam};
    const ItemRuleBox sizeBoxes[] = {ItemRuleBox::MixedTeam, ItemRuleBox::BoysTeam, ItemRuleBox::GirlsTeam};
    for (int i = 0; i < 3; ++i) {
        // An empty size counts as 0 only when the item is no team event; for a team event an empty
        // box fails parseWholeNumber.
        if (!t.teamEvent && texts[i]->isEmpty()) {
            *sizes[i] = 0;
            continue;
        }
        const std::optional<int> n = parseWholeNumber(*texts[i]);
        if (!n)
            return wrong(ItemRuleVerdict::WrongRules, sizeBoxes[i], QStringLiteral("团体人数应为不小于0的整数"));
        *sizes[i] = *n;
    }

    const rules::CompositeFormula formula = rules::parseCompositeFormula(t.formula);
    if (!formula.isValid())
        return wrong(ItemRuleVerdict::WrongFormulaOrRanking, ItemRuleBox::Formula, formula.error);
    // An empty ranking order is allowed and is not parsed.
    if (!t.rankingOrder.isEmpty()) {
        const rules::RankingOrder order = rules::parseRankingOrder(t.rankingOrder);
        if (!order.isValid())
            return wrong(ItemRuleVerdict::WrongFormulaOrRanking, ItemRuleBox::RankingOrder, order.error);
    }

    // Titles are checked last because they depend on the checked score count and on how many
    // expressions the parsed formula holds.
    const rules::RuleTextError titles =
        rules::checkScoreTitles(t.titles, v.scoreCount, static_cast<int>(formula.expressions.size()));
    if (titles.isSet())
        return wrong(ItemRuleVerdict::WrongRules, ItemRuleBox::Titles, titles);

    ItemRuleCheck ok;
    ok.values = v;
    return ok;
}

QString itemRuleMessage(ItemRuleVerdict verdict)
{
    switch (verdict) {
    case ItemRuleVerdict::Valid:
        return QString();
    case ItemRuleVerdict::WrongRules:
        return QStringLiteral("项目规则不正确！");
    case ItemRuleVerdict::WrongFormulaOrRanking:
        return QStringLiteral("成绩公式或排名方式不正确！");
    }
    return QString();
}

QString itemRuleBoxName(ItemRuleBox box)
{
    switch (box) {
    case ItemRuleBox::None: return QString();
    case ItemRuleBox::ScoreCount: return QStringLiteral("成绩数");
    case ItemRuleBox::Rounds: return QStringLiteral("轮次");
    case ItemRuleBox::Ratio1: return QStringLiteral("奖级比例1");
    case ItemRuleBox::Ratio2: return QStringLiteral("奖级比例2");
    case ItemRuleBox::Ratio3: return QStringLiteral("奖级比例3");
    case ItemRuleBox::MixedTeam: return QStringLiteral("团体人数（混和）");
    case ItemRuleBox::BoysTeam: return QStringLiteral("团体人数（男）");
    case ItemRuleBox::GirlsTeam: return QStringLiteral("团体人数（女）");
    case ItemRuleBox::Titles: return QStringLiteral("成绩标题");
    case ItemRuleBox::Formula: return QStringLiteral("成绩公式");
    case ItemRuleBox::RankingOrder: return QStringLiteral("排序方式");
    }
    return QString();
}

QString itemRuleReason(const ItemRuleCheck& check)
{
    if (check.verdict == ItemRuleVerdict::Valid)
        return QString();
    QString where = QStringLiteral("请检查“%1”").arg(itemRuleBoxName(check.box));
    if (check.detail.position >= 0)
        where += QStringLiteral("第%1个字符").arg(check.detail.position + 1);
    return where + QStringLiteral("：") + check.detail.message;
}

QString itemRuleRefusal(const ItemRuleCheck& check)
{
    if (check.verdict == ItemRuleVerdict::Valid)
        return QString();
    return itemRuleMessage(check.verdict) + QLatin1Char('\n') + itemRuleReason(check);
}

}  // namespace setup
