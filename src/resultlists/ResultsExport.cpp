/*
 * Builds the titles and rows of the individual and team results exports from a copied grid, and
 * reads the item names and team values they add. Each row starts with nine leading cells, six from
 * the grid and three from the item, followed by the grid's score columns, rank and award; team
 * rows also carry the coach and six team values. The two lookups fill caller-owned outputs and
 * report query failures through a DbError.
 */
#include "resultlists/ResultsExport.h"

#include "db/FloatText.h"
#include "results/ScoreText.h"

namespace resultlists {

namespace {

QStringList leadingTitles()
{
    return {QStringLiteral("序号"), QStringLiteral("参赛编号"), QStringLiteral("姓名"),   QStringLiteral("性别"),
            QStringLiteral("学校"), QStringLiteral("组别"),     QStringLiteral("模型类别"), QStringLiteral("项目"),
            QStringLiteral("项目名称")};
}

// Titles 成绩1 up to 成绩<count>; none for a count of 0 or less.
QStringList scoreTitles(int count)
{
    QStringList titles;
    for (int i = 1; i <= count; ++i)
        titles << QStringLiteral("成绩%1").arg(i);
    return titles;
}

// Grid titles past the first nine are score columns; fewer than nine titles count as 0.
int scoreColumnsOf(const GridCopy& grid) { return std::max(0, static_cast<int>(grid.titles.size()) - 9); }

// 序号 .. 组别, then the item; 序号 goes in as a number.
QVariantList leadingCells(const QStringList& cells, const ItemNames& item)
{
    QVariantList row;
    // cells.value returns an empty string for a short row, so a row with missing cells still gives
    // nine leading cells.
    row << cells.value(0);
    for (int c = 1; c <= 5; ++c)
        row << cells.value(c);
    row << item.categoryCode << item.itemCode << item.itemName;
    return row;
}

}  // namespace

TeamValues missingTeamValues()
{
    const QString zero = QStringLiteral("0");
    return {QString(), zero, zero, zero, zero, zero, QString()};
}

QString recordKey(const QString& unitAccount, const QString& entryNumber)
{
    // The newline between the parts keeps account "ab" with entry "c" apart from account "a" with
    // entry "bc".
    return unitAccount + QLatin1Char('\n') + entryNumber;
}

// k + 2 titles cover grid columns 6 through k + 7; with k = 3 that is columns 6 to 10 and titles
// 成绩1 to 成绩5.
QStringList resultsExportTitles(int scoreColumns) { return leadingTitles() + scoreTitles(scoreColumns + 2); }

QStringList teamResultsExportTitles(int scoreColumns)
{
    // k + 8 titles cover the k + 2 grid columns and the six team values after them.
    return leadingTitles() + QStringList{QStringLiteral("辅导员")} + scoreTitles(scoreColumns + 8);
}

std::vector<QVariantList> resultsExportRows(const GridCopy& grid, const ItemNames& item)
{
    const int k = scoreColumnsOf(grid);
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<size_t>(grid.rows.size()));
    for (const QStringList& cells : grid.rows) {
        QVariantList row = leadingCells(cells, item);
        for (int c = 6; c <= k + 7; ++c)
            row << cells.value(c);
        rows.push_back(row);
    }
    return rows;
}

std::vector<QVariantList> teamResultsExportRows(const GridCopy& grid, const ItemNames& item,
                                                const QHash<QString, TeamValues>& values)
{
    const int k = scoreColumnsOf(grid);
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<size_t>(grid.rows.size()));
    for (const QStringList& cells : grid.rows) {
        // A record gone since the grid was filled gets empty texts and zeros.
        const TeamValues v = values.value(recordKey(cells.value(k + 8), cells.value(1)), missingTeamValues());
        QVariantList row = leadingCells(cells, item);
        row << v.coach;
        for (int c = 6; c <= k + 7; ++c)
            row << cells.value(c);
        row << v.position << v.total1 << v.total2 << v.rankSum << v.teamRank << v.award;
        rows.push_back(row);
    }
    return rows;
}

bool lookUpItemNames(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                     ItemNames* names, db::DbError* error)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("SELECT lbdm, mxxm, xmmc FROM zvk_mxxm WHERE lbdm=? AND mxxm=?"),
                                   {categoryCode, itemCode});
    // On a failed query, names is left as it was and the error is copied only when a DbError is
    // given.
    if (!r.isValid()) {
        if (error)
            *error = r.error();
        return false;
    }
    *names = {r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("mxxm")), r.readText(QStringLiteral("xmmc"))};
    return true;
}

bool lookUpTeamValues(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                      QHash<QString, TeamValues>* values, db::DbError* error)
{
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("SELECT x.yhm, x.sfzh, x.fdy, c.ttpm, c.ttcj1+0e0 AS ttcj1, c.ttcj2+0e0 AS ttcj2, c.ttmch, "
                       "c.ttmc, c.ttjj FROM zvk_xsbm x JOIN zvk_cjb c ON c.yhm=x.yhm AND c.sfzh=x.sfzh "
                       "AND c.lbdm=x.lbdm AND c.mxxm=x.mxxm WHERE x.lbdm=? AND x.mxxm=?"),
        {categoryCode, itemCode});
    if (!r.isValid()) {
        if (error)
            *error = r.error();
        return false;
    }
    // A total never computed counts as 0, like one that was cleared.
    const auto total = [&](const QString& column) {
        const QString t = db::floatText(results::readScore(r, column));
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    // Entries are added to whatever the hash already holds, and a second row with the same key
    // replaces the first.
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        values->insert(recordKey(r.readText(QStringLiteral("yhm")), r.readText(QStringLiteral("sfzh"))),
                       {r.readText(QStringLiteral("fdy")), QString::number(r.readInt(QStringLiteral("ttpm"))),
                        total(QStringLiteral("ttcj1")), total(QStringLiteral("ttcj2")),
                        QString::number(r.readInt(QStringLiteral("ttmch"))),
                        QString::number(r.readInt(QStringLiteral("ttmc"))), r.readText(QStringLiteral("ttjj"))});
    }
    return true;
}

}  // namespace resultlists
