/*
 * Builds one left-join query of the selected entries with their score records, its select list
 * extended by cj1..cjN, and turns each result row into a ScoreGridRow in the given order. Stored
 * score texts pass through storedScoreText so the grid shows them as the server shows them.
 * locked() then tells which rows already carry a stored score.
 */
#include "scoring/ScoreGridRows.h"

#include "scoring/EntrySelection.h"
#include "scoring/ScoreText.h"

namespace scoring {

bool ScoreGridRow::locked() const
{
    // A row without a valid record never locks; its scores are empty anyway.
    if (!valid)
        return false;
    // Any non-empty score among the N locks the row; all empty leaves it open.
    for (const QString& s : scores)
        if (!s.isEmpty())
            return true;
    return false;
}

std::optional<std::vector<ScoreGridRow>> readScoreGridRows(db::Connection* connection, const EntryFilters& filters,
                                                           const EntryScope& scope, const QString& orderClause,
                                                           int scoreCount)
{
    QString scoreColumns;
    // For scoreCount 3 this appends ", zvk_cjb.cj1, zvk_cjb.cj2, zvk_cjb.cj3"; zero or a negative
    // count adds no score columns.
    for (int k = 1; k <= scoreCount; ++k)
        scoreColumns += QStringLiteral(", zvk_cjb.cj%1").arg(k);
    // The condition's text carries placeholders bound from where.values; orderClause is appended
    // verbatim after it.
    const SqlCondition where = entryCondition(filters, scope);
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_bmxxb.xx, zvk_xsbm.zb, zvk_xsbm.yhm,"
                       " zvk_cjb.sfyx") +
            scoreColumns + QStringLiteral(" from ") + entryTables() +
            QStringLiteral(" left join zvk_cjb on zvk_cjb.yhm=zvk_xsbm.yhm and zvk_cjb.sfzh=zvk_xsbm.sfzh"
                           " and zvk_cjb.lbdm=zvk_xsbm.lbdm and zvk_cjb.mxxm=zvk_xsbm.mxxm where ") +
            where.text + QLatin1Char(' ') + orderClause,
        where.values);
    // A failed query gives nullopt, while a query matching nothing gives an empty vector.
    if (!r.isValid())
        return std::nullopt;
    std::vector<ScoreGridRow> rows;
    rows.reserve(static_cast<size_t>(r.rowCount()));
    QStringList columns;
    // The names read back must match the select list built above, cj1 first.
    for (int k = 1; k <= scoreCount; ++k)
        columns << QStringLiteral("cj%1").arg(k);
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        ScoreGridRow row;
        row.entryNumber = r.readText(QStringLiteral("sfzh"));
        row.name = r.readText(QStringLiteral("xsxm"));
        row.sex = r.readText(QStringLiteral("xb"));
        row.school = r.readText(QStringLiteral("xx"));
        row.groupCode = static_cast<int>(r.readInt(QStringLiteral("zb")));
        row.account = r.readText(QStringLiteral("yhm"));
        // Only a record whose sfyx reads exactly "Y" counts; entries without a joined record, or
        // with any other flag, are invalid.
        row.valid = r.readText(QStringLiteral("sfyx")) == QLatin1String("Y");
        for (const QString& c : columns)
            row.scores << (row.valid ? storedScoreText(r.readText(c)) : QString());
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace scoring
