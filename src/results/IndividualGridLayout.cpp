/*
 * Builds the individual results grid and its data. individualGridLayout derives the title list,
 * raw-score count and composite count from the item's cjs and cjbt, and readIndividualGridLayout
 * fetches those from zvk_mxxm. queryIndividualRows uses the layout to choose the cj1..cjN and
 * cj11.. columns, and queryTeamRows lists team members. queryItemGroups, queryItemHostUnits and
 * queryItemSchools fill the filter lists from the item's entries. Filter clauses from
 * ResultsPageContext are combined with joinFilters, and their values are bound.
 */
#include "results/IndividualGridLayout.h"

#include "results/ScoreText.h"
#include "rules/ScoreRuleTexts.h"

namespace results {

IndividualGridLayout individualGridLayout(int scoreCount, const QString& titles, const QString& maskFlag)
{
    IndividualGridLayout layout;
    const rules::ScoreTitles split = rules::splitScoreTitles(titles);
    // Raw titles come before composite titles, matching the order cj1.. then cj11..
    layout.scoreTitles = split.rawTitles + split.compositeTitles;
    layout.rawScores = scoreCount;
    layout.maskFlag = maskFlag;
    // Padding happens only for 1..10 scores. For example, 3 scores with 2 titles pad to 3 titles,
    // leaving 0 composites, while 3 scores with 5 titles leave 2 composites.
    if (scoreCount > 0 && layout.scoreTitles.size() < scoreCount && scoreCount <= 10) {
        while (layout.scoreTitles.size() < scoreCount)
            layout.scoreTitles << QString();
    }
    layout.composites = static_cast<int>(layout.scoreTitles.size()) - scoreCount;
    return layout;
}

IndividualGridLayout missingItemLayout()
{
    IndividualGridLayout layout;
    // rawScores is 0, so readsRows() is false and queryIndividualRows returns an empty result set
    // without querying.
    layout.scoreTitles = QStringList{QString(), QString()};
    layout.rawScores = 0;
    layout.composites = 2;
    return layout;
}

IndividualGridLayout readIndividualGridLayout(db::Connection* connection, const QString& categoryCode,
                                              const QString& itemCode)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("SELECT cjs, cjbt, user1 FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"),
                                   {categoryCode, itemCode});
    // A failed query and a missing item both give the placeholder layout, and no error is passed
    // on.
    if (!r.isValid() || r.rowCount() == 0)
        return missingItemLayout();
    return individualGridLayout(static_cast<int>(r.readInt(QStringLiteral("cjs"))), r.readText(QStringLiteral("cjbt")),
                                r.readText(QStringLiteral("user1")));
}

db::ResultSet queryIndividualRows(db::Connection* connection, const IndividualGridLayout& layout,
                                  const ResultsPageContext& context)
{
    if (!layout.readsRows())
        return {};
    QStringList columns = {QStringLiteral("zvk_xsbm.sfzh"), QStringLiteral("zvk_xsbm.xsxm"), QStringLiteral("zvk_xsbm.xb"),
                           QStringLiteral("zvk_bmxxb.xx"), QStringLiteral("zvk_xsbm.zb")};
    // Columns follow the title order: cj1..cjN for raw scores, then cj11 onward for up to
    // compositesRead() composites.
    for (int i = 1; i <= layout.rawScores; ++i)
        columns << exactFloat(QStringLiteral("zvk_cjb.cj%1").arg(i));
    for (int i = 1; i <= layout.compositesRead(); ++i)
        columns << exactFloat(QStringLiteral("zvk_cjb.cj%1").arg(10 + i));
    columns << QStringLiteral("zvk_cjb.pm") << QStringLiteral("zvk_cjb.jjm") << QStringLiteral("zvk_xsbm.yhm");
    // The joined clause text follows the fixed sfyx='Y' condition, and its values are the only
    // bound parameters.
    const JoinedFilters filters =
        joinFilters({&context.categoryClause, &context.itemClause, &context.groupClause, &context.hostUnitClause,
                     &context.schoolClause, &context.genderClause});
    // Inner joins leave out entries that lack a registration form, an item row or a score record.
    const QString sql =
        QStringLiteral("SELECT %1 FROM zvk_xsbm "
                       "JOIN zvk_bmxxb ON zvk_bmxxb.yhm=zvk_xsbm.yhm AND zvk_bmxxb.mxlb=zvk_xsbm.lbdm "
                       "JOIN zvk_mxxm ON zvk_mxxm.lbdm=zvk_bmxxb.mxlb AND zvk_mxxm.mxxm=zvk_xsbm.mxxm "
                       "JOIN zvk_cjb ON zvk_cjb.yhm=zvk_xsbm.yhm AND zvk_cjb.sfzh=zvk_xsbm.sfzh "
                       "AND zvk_cjb.lbdm=zvk_xsbm.lbdm AND zvk_cjb.mxxm=zvk_xsbm.mxxm "
                       "WHERE zvk_cjb.sfyx='Y'%2 "
                       "ORDER BY zvk_cjb.pm, zvk_bmxxb.mxlb, zvk_xsbm.mxxm, zvk_xsbm.zb, zvk_bmxxb.xx, "
                       "zvk_xsbm.xb, zvk_xsbm.sfzh")
            .arg(columns.join(QStringLiteral(", ")), filters.text);
    return db::runQuery(connection, sql, filters.values);
}

db::ResultSet queryTeamRows(db::Connection* connection, const ResultsPageContext& context)
{
    // Only the category, item and group filters apply to teams; host unit, school and sex filters
    // do not.
    const JoinedFilters filters = joinFilters({&context.categoryClause, &context.itemClause, &context.groupClause});
    // Member records are those with ttmch<>0. They are ordered by group, team rank, rank sum,
    // school, unit account and rank.
    const QString sql =
        QStringLiteral("SELECT zvk_cjb.sfzh, zvk_cjb.xsxm, zvk_cjb.xb, zvk_cjb.zb, zvk_cjb.yhm, zvk_bmxxb.xx, "
                       "zvk_cjb.pm, zvk_cjb.ttmch, zvk_cjb.ttmc, zvk_cjb.ttjj FROM zvk_cjb "
                       "JOIN zvk_bmxxb ON zvk_bmxxb.yhm=zvk_cjb.yhm AND zvk_bmxxb.mxlb=zvk_cjb.lbdm "
                       "JOIN zvk_xsbm ON zvk_xsbm.yhm=zvk_cjb.yhm AND zvk_xsbm.lbdm=zvk_cjb.lbdm "
                       "AND zvk_xsbm.mxxm=zvk_cjb.mxxm AND zvk_xsbm.sfzh=zvk_cjb.sfzh "
                       "WHERE zvk_cjb.ttmch<>0%1 "
                       "ORDER BY zvk_cjb.zb, zvk_cjb.ttmc, zvk_cjb.ttmch, zvk_bmxxb.xx, zvk_cjb.yhm, zvk_cjb.pm")
            .arg(filters.text);
    return db::runQuery(connection, sql, filters.values);
}

namespace {

// Entries of the item in the category joined to their unit's form there.
const QString kItemEntries =
    QStringLiteral("FROM zvk_xsbm JOIN zvk_bmxxb ON zvk_bmxxb.yhm=zvk_xsbm.yhm AND zvk_bmxxb.mxlb=zvk_xsbm.lbdm "
                   "WHERE zvk_xsbm.lbdm=? AND zvk_xsbm.mxxm=?");

// column is placed into the SQL text, so callers pass fixed expressions only.
QStringList distinctTexts(db::Connection* connection, const QString& column, const QString& categoryCode,
                          const QString& itemCode)
{
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("SELECT DISTINCT %1 AS v %2 ORDER BY v").arg(column, kItemEntries),
        {categoryCode, itemCode});
    QStringList values;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        const QString v = r.readText(QStringLiteral("v"));
        // The contains check keeps each text only once and keeps the server's order, scanning the
        // list for every row.
        if (!values.contains(v))
            values << v;
    }
    return values;
}

}  // namespace

QList<int> queryItemGroups(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    // Entries with a NULL group are left out, and the codes are read as integers.
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("SELECT DISTINCT zvk_xsbm.zb AS v %1 AND zvk_xsbm.zb IS NOT NULL ORDER BY v").arg(kItemEntries),
        {categoryCode, itemCode});
    QList<int> groups;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        groups << static_cast<int>(r.readInt(QStringLiteral("v")));
    return groups;
}

QStringList queryItemHostUnits(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    // COALESCE turns a NULL host unit into empty text, which then appears as its own entry in the
    // list.
    return distinctTexts(connection, QStringLiteral("COALESCE(zvk_bmxxb.dddw, '')"), categoryCode, itemCode);
}

QStringList queryItemSchools(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    return distinctTexts(connection, QStringLiteral("COALESCE(zvk_bmxxb.xx, '')"), categoryCode, itemCode);
}

}  // namespace results
