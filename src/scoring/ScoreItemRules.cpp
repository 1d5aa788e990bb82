/*
 * Reads one item's row from zvk_mxxm into ScoreItemRules without checking its values, which the
 * has-methods leave to callers. The raw-score titles are derived on demand from the stored title
 * text through rules::splitScoreTitles.
 */
#include "scoring/ScoreItemRules.h"

#include "rules/ScoreRuleTexts.h"

namespace scoring {

QStringList ScoreItemRules::rawTitles() const
{
    QStringList titles = rules::splitScoreTitles(titleText).rawTitles;
    // A negative count clamps to zero and yields an empty list.
    const int count = std::max(0, scoreCount);
    // Pads with empty titles, then cuts: scoreCount 4 with titles A and B gives A, B, "", ""; six
    // titles keep only the first four.
    while (titles.size() < count)
        titles << QString();
    return titles.mid(0, count);
}

std::optional<ScoreItemRules> readScoreItemRules(db::Connection* connection, const QString& categoryCode,
                                                 const QString& itemCode)
{
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select lbdm, mxxm, xmmc, cjs, lc, lrfs, cjbt from zvk_mxxm where lbdm=? and mxxm=?"),
        {categoryCode, itemCode});
    // A failed query and an unknown item both give nullopt.
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    ScoreItemRules rules;
    rules.categoryCode = r.readText(QStringLiteral("lbdm"));
    rules.itemCode = r.readText(QStringLiteral("mxxm"));
    rules.itemName = r.readText(QStringLiteral("xmmc"));
    rules.scoreCount = static_cast<int>(r.readInt(QStringLiteral("cjs")));
    rules.rounds = static_cast<int>(r.readInt(QStringLiteral("lc")));
    rules.entryMode = static_cast<int>(r.readInt(QStringLiteral("lrfs")));
    rules.titleText = r.readText(QStringLiteral("cjbt"));
    return rules;
}

}  // namespace scoring
