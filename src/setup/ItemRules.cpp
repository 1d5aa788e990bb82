#include "setup/ItemRules.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace setup {

namespace {
std::optional<double> parsePercent(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[ ]*([0-9]+(\\.[0-9]*)?|\\.[0-9]+)[ ]*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double v = text.trimmed().toDouble();
    if (!std::isfinite(v) || v < 0 || v > 100)
        return std::nullopt;
    return v;
}

ItemRuleCheck wrong(ItemRuleVerdict verdict, const QString& what)
{
    ItemRuleCheck c;
    c.verdict = verdict;
    c.detail.message = what;
    return c;
}
}  // namespace

std::optional<int> parseWholeNumber(const QString& text)
{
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
        return wrong(ItemRuleVerdict::WrongRules, QStringLiteral("成绩数应为1到10"));
    const std::optional<int> lc = parseWholeNumber(t.rounds);
    if (!lc || *lc < 1 || *cjs % *lc != 0)
        return wrong(ItemRuleVerdict::WrongRules, QStringLiteral("轮次应至少为1并能整除成绩数"));
    v.scoreCount = *cjs;
    v.rounds = *lc;

    const std::optional<double> r1 = parsePercent(t.ratio1), r2 = parsePercent(t.ratio2), r3 = parsePercent(t.ratio3);
    if (!r1 || !r2 || !r3)
        return wrong(ItemRuleVerdict::WrongRules, QStringLiteral("奖级比例应为0到100的数"));
    v.ratio1 = *r1;
    v.ratio2 = *r2;
    v.ratio3 = *r3;

    int* sizes[] = {&v.mixedTeam, &v.boysTeam, &v.girlsTeam};
    const QString* texts[] = {&t.mixedTeam, &t.boysTeam, &t.girlsTeam};
    for (int i = 0; i < 3; ++i) {
        if (!t.teamEvent && texts[i]->isEmpty()) {
            *sizes[i] = 0;
            continue;
        }
        const std::optional<int> n = parseWholeNumber(*texts[i]);
        if (!n)
            return wrong(ItemRuleVerdict::WrongRules, QStringLiteral("团体人数应为不小于0的整数"));
        *sizes[i] = *n;
    }

    const CompositeFormula formula = parseCompositeFormula(t.formula);
    if (!formula.isValid()) {
        ItemRuleCheck c = wrong(ItemRuleVerdict::WrongFormulaOrRanking, QString());
        c.detail = formula.error;
        return c;
    }
    if (!t.rankingOrder.isEmpty()) {
        const RankingOrder order = parseRankingOrder(t.rankingOrder);
        if (!order.isValid()) {
            ItemRuleCheck c = wrong(ItemRuleVerdict::WrongFormulaOrRanking, QString());
            c.detail = order.error;
            return c;
        }
    }

    const RuleTextError titles =
        checkScoreTitles(t.titles, v.scoreCount, static_cast<int>(formula.expressions.size()));
    if (titles.isSet()) {
        ItemRuleCheck c = wrong(ItemRuleVerdict::WrongRules, QString());
        c.detail = titles;
        return c;
    }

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

}  // namespace setup
