/*
 * Deletes score records and checks correction input before it is written. The delete functions run
 * parameterised DELETE statements and report affected rows through RunOutcome; parseScoreCell and
 * parseWholeCell accept only plain decimal or whole-number text, and checkScoreCorrection and
 * checkTeamCorrection apply them field by field, returning the first problem as a message or an
 * empty string with the parsed values. The two query functions read back the single individual or
 * team record a correction shows.
 */
#include "results/ResultEdits.h"

#include "db/GbkText.h"
#include "results/ScoreText.h"

#include <QRegularExpression>
#include <cfloat>
#include <cmath>

namespace results {

namespace {
// Width of zvk_cjb.jjm and ttjj in characters.
constexpr int kAwardColumnLength = 20;

RunOutcome fromStatus(const db::SqlStatus& st)
{
    // Affected rows become the outcome's count; a failure carries the database error instead.
    return st.ok ? RunOutcome::doneWith(static_cast<int>(st.rows)) : RunOutcome::failed(st.error);
}
}  // namespace

RunOutcome deleteResult(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                        const RecordKey& key)
{
    // Category, item, unit account and entry number must all match.
    return fromStatus(db::runSql(connection,
                                 QStringLiteral("DELETE FROM zvk_cjb WHERE lbdm=? AND mxxm=? AND yhm=? AND sfzh=?"),
                                 {categoryCode, itemCode, key.unitAccount, key.entryNumber}));
}

RunOutcome deleteFilteredResults(db::Connection* connection, const ResultsPageContext& context)
{
    // Any clause not set to all switches to the filtered delete below.
    const bool filtered = !context.groupClause.isAll() || !context.hostUnitClause.isAll() ||
                          !context.schoolClause.isAll() || !context.genderClause.isAll();
    if (!filtered)
        // Every record of the item, valid or not, of the units entered in the category.
        return fromStatus(db::runSql(connection,
                                     QStringLiteral("DELETE FROM zvk_cjb WHERE lbdm=? AND mxxm=? AND yhm IN "
                                                    "(SELECT zvk_bmxxb.yhm FROM zvk_bmxxb WHERE zvk_bmxxb.mxlb=?)"),
                                     {context.categoryCode, context.itemCode, context.categoryCode}));
    // Under a filter exactly the records the grid lists: valid ones whose
    // entry and form meet the filters the grid applies, on the same columns.
    const JoinedFilters filters =
        joinFilters({&context.groupClause, &context.hostUnitClause, &context.schoolClause, &context.genderClause});
    // Values bind in text order: category and item for the outer WHERE, then each filter's values
    // for the placeholders filters.text adds inside EXISTS.
    QVariantList values = {context.categoryCode, context.itemCode};
    values += filters.values;
    return fromStatus(db::runSql(
        connection,
        QStringLiteral("DELETE FROM zvk_cjb WHERE zvk_cjb.lbdm=? AND zvk_cjb.mxxm=? AND zvk_cjb.sfyx='Y' AND EXISTS "
                       "(SELECT 1 FROM zvk_xsbm "
                       "JOIN zvk_bmxxb ON zvk_bmxxb.yhm=zvk_xsbm.yhm AND zvk_bmxxb.mxlb=zvk_xsbm.lbdm "
                       "JOIN zvk_mxxm ON zvk_mxxm.lbdm=zvk_bmxxb.mxlb AND zvk_mxxm.mxxm=zvk_xsbm.mxxm "
                       "WHERE zvk_xsbm.yhm=zvk_cjb.yhm AND zvk_xsbm.sfzh=zvk_cjb.sfzh "
                       "AND zvk_xsbm.lbdm=zvk_cjb.lbdm AND zvk_xsbm.mxxm=zvk_cjb.mxxm%1)")
            .arg(filters.text),
        values));
}

std::optional<double> parseScoreCell(const QString& text)
{
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\s*[+-]?(\d+(\.\d*)?|\.\d+)\s*)")));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // A long digit string passes the pattern yet can exceed FLT_MAX; such values are refused so
    // the result fits a float.
    if (!ok || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return std::nullopt;
    return v;
}

std::optional<int> parseWholeCell(const QString& text)
{
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral(R"(\s*[+-]?\d+\s*)")));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // toInt fails outside int range, e.g. "3000000000", which the pattern alone accepts.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString awardTextProblem(const QString& text)
{
    // The first character outside GBK is named in the message; length is counted in QString units
    // against the 20-character limit.
    if (const QString bad = db::firstNonGbkCharacter(text); !bad.isEmpty())
        return QStringLiteral("“%1”无法保存。").arg(bad);
    if (text.size() > kAwardColumnLength)
        return QStringLiteral("最多%1个字。").arg(kAwardColumnLength);
    return QString();
}

QString checkScoreCorrection(const QStringList& scoreTitles, const QStringList& scoreCells, const QString& rank,
                             const QString& award, const QString& awardNumber, ScoreCorrection* out)
{
    ScoreCorrection values;
    // Cells are checked in order, so the message names the first bad one; an empty title falls
    // back to "成绩N" with N from 1.
    for (int i = 0; i < scoreCells.size(); ++i) {
        const std::optional<double> v = parseScoreCell(scoreCells.at(i));
        if (!v) {
            const QString title = scoreTitles.value(i).isEmpty() ? QStringLiteral("成绩%1").arg(i + 1) : scoreTitles.value(i);
            return QStringLiteral("“%1”须为数字。").arg(title);
        }
        values.scores.push_back(*v);
    }
    // out is written only after every field passes, so a failed check leaves *out unchanged.
    const std::optional<int> r = parseWholeCell(rank);
    if (!r)
        return QStringLiteral("“排名”须为整数。");
    if (const QString problem = awardTextProblem(award); !problem.isEmpty())
        return QStringLiteral("“奖级”") + problem;
    const std::optional<int> n = parseWholeCell(awardNumber);
    if (!n)
        return QStringLiteral("“奖号”须为整数。");
    values.rank = *r;
    values.awardName = award;
    values.awardNumber = *n;
    if (out)
        *out = values;
    return QString();
}

QString checkTeamCorrection(const QString& rankSum, const QString& teamRank, const QString& award,
                            TeamCorrection* out)
{
    const std::optional<int> sum = parseWholeCell(rankSum);
    if (!sum)
        return QStringLiteral("“名次和”须为整数。");
    const std::optional<int> place = parseWholeCell(teamRank);
    if (!place)
        return QStringLiteral("“团体名次”须为整数。");
    if (const QString problem = awardTextProblem(award); !problem.isEmpty())
        return QStringLiteral("“团体奖级”") + problem;
    if (out)
        *out = {*sum, *place, award};
    return QString();
}

db::ResultSet queryCorrectionRecord(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                                    const RecordKey& key, int scoreCount)
{
    // Columns come in a fixed order: five entry columns, at most ten raw scores (cj1..cj10)
    // through exactFloat even if scoreCount is larger, then pm, jjm and jjh.
    QStringList columns = {QStringLiteral("zvk_xsbm.sfzh"), QStringLiteral("zvk_xsbm.xsxm"), QStringLiteral("zvk_xsbm.xb"),
                           QStringLiteral("zvk_bmxxb.xx"), QStringLiteral("zvk_xsbm.zb")};
    for (int i = 1; i <= scoreCount && i <= 10; ++i)
        columns << exactFloat(QStringLiteral("zvk_cjb.cj%1").arg(i));
    columns << QStringLiteral("zvk_cjb.pm") << QStringLiteral("zvk_cjb.jjm") << QStringLiteral("zvk_cjb.jjh");
    // Only valid ('Y') records that still join to an entry, its unit and its item are returned;
    // otherwise the result has no row.
    return db::runQuery(
        connection,
        QStringLiteral("SELECT %1 FROM zvk_xsbm "
                       "JOIN zvk_bmxxb ON zvk_bmxxb.yhm=zvk_xsbm.yhm AND zvk_bmxxb.mxlb=zvk_xsbm.lbdm "
                       "JOIN zvk_mxxm ON zvk_mxxm.lbdm=zvk_bmxxb.mxlb AND zvk_mxxm.mxxm=zvk_xsbm.mxxm "
                       "JOIN zvk_cjb ON zvk_cjb.yhm=zvk_xsbm.yhm AND zvk_cjb.sfzh=zvk_xsbm.sfzh "
                       "AND zvk_cjb.lbdm=zvk_xsbm.lbdm AND zvk_cjb.mxxm=zvk_xsbm.mxxm "
                       "WHERE zvk_cjb.sfyx='Y' AND zvk_cjb.lbdm=? AND zvk_cjb.mxxm=? AND zvk_cjb.yhm=? "
                       "AND zvk_cjb.sfzh=?")
            .arg(columns.join(QStringLiteral(", "))),
        {categoryCode, itemCode, key.unitAccount, key.entryNumber});
}

db::ResultSet queryTeamCorrectionRecord(db::Connection* connection, const QString& categoryCode,
                                        const QString& itemCode, const TeamKey& key)
{
    // DISTINCT folds records of the unit and group that share these values into one row; records
    // whose ttmch is 0 are left out.
    return db::runQuery(connection,
                        QStringLiteral("SELECT DISTINCT zvk_bmxxb.xx, zvk_cjb.zb, zvk_cjb.ttmch, zvk_cjb.ttmc, "
                                       "zvk_cjb.ttjj, zvk_cjb.yhm FROM zvk_cjb "
                                       "JOIN zvk_bmxxb ON zvk_bmxxb.yhm=zvk_cjb.yhm AND zvk_bmxxb.mxlb=zvk_cjb.lbdm "
                                       "WHERE zvk_cjb.lbdm=? AND zvk_cjb.mxxm=? AND zvk_cjb.yhm=? AND zvk_cjb.zb=? "
                                       "AND zvk_cjb.ttmch<>0"),
                        {categoryCode, itemCode, key.unitAccount, key.group});
}

}  // namespace results
