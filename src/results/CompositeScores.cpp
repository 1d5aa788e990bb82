/*
 * Turns an item's stored composite formula into SQL assignments and applies them to all its score
 * records in one UPDATE. A second routine sets the six composite columns back to zero. Parsing and
 * rendering of the formula come from rules::parseCompositeFormula and rules::formulaText.
 */
#include "results/CompositeScores.h"

#include "rules/ScoreRuleTexts.h"

namespace results {

QString compositeAssignments(const QString& formula, QString* error)
{
    const rules::CompositeFormula parsed = rules::parseCompositeFormula(formula);
    if (!parsed.isValid()) {
        if (error)
            *error = parsed.error.message;
        return QString();
    }
    QStringList assignments;
    for (size_t i = 0; i < parsed.expressions.size(); ++i)
        assignments << QStringLiteral("cj%1=%2").arg(11 + static_cast<int>(i)).arg(rules::formulaText(parsed.expressions[i]));
    return assignments.join(QStringLiteral(", "));
}

RunOutcome computeCompositeScores(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    db::ResultSet item = db::runQuery(connection, QStringLiteral("SELECT cjgs FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"),
                                      {categoryCode, itemCode});
    // A failed query counts as a failure, while a missing item is a refusal.
    if (!item.isValid())
        return RunOutcome::failed(item.error());
    if (item.rowCount() == 0)
        return RunOutcome::refused(QStringLiteral("找不到当前项目。"));
    QString error;
    const QString assignments = compositeAssignments(item.readText(QStringLiteral("cjgs")), &error);
    // An empty result means the formula did not parse, and error then holds the parser's message.
    if (assignments.isEmpty())
        return RunOutcome::refused(error);
    // The rendered assignments become part of the SQL text; only the category and item are bound.
    // The count returned is the statement's affected rows.
    const db::SqlStatus st = db::runSql(
        connection, QStringLiteral("UPDATE zvk_cjb SET %1 WHERE lbdm=? AND mxxm=?").arg(assignments),
        {categoryCode, itemCode});
    return st.ok ? RunOutcome::doneWith(static_cast<int>(st.rows)) : RunOutcome::failed(st.error);
}

RunOutcome clearCompositeScores(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    const db::SqlStatus st = db::runSql(
        connection,
        QStringLiteral("UPDATE zvk_cjb SET cj11=0, cj12=0, cj13=0, cj14=0, cj15=0, cj16=0 WHERE lbdm=? AND mxxm=?"),
        {categoryCode, itemCode});
    return st.ok ? RunOutcome::doneWith(static_cast<int>(st.rows)) : RunOutcome::failed(st.error);
}

}  // namespace results
