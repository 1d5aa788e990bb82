#pragma once
#include <QString>
#include <QStringList>

#include "db/Database.h"
#include "results/ResultsPageContext.h"

// The columns of the individual result grid for an item: 序号, 参赛编号,
// 姓名, 性别, 单位, 组别, one column per score title (raw scores, then
// composite scores), 名次, 奖级 and the hidden unit account.
namespace results {

struct IndividualGridLayout {
    QStringList scoreTitles;  // T titles
    int rawScores = 0;        // cjs: the first titles take cj1..cjN
    int composites = 0;       // K: the titles after them take cj11.. (none shown above 6)
    QString maskFlag;         // zvk_mxxm.user1

    bool readsRows() const { return rawScores >= 1 && rawScores <= 10; }
    int compositesRead() const { return composites >= 1 && composites <= 6 ? composites : 0; }
    int columnCount() const { return static_cast<int>(scoreTitles.size()) + 9; }
    int rankColumn() const { return static_cast<int>(scoreTitles.size()) + 6; }
    int awardColumn() const { return rankColumn() + 1; }
    int accountColumn() const { return rankColumn() + 2; }
};

// From the item's score count and titles text. Fewer titles than scores
// are padded with empty titles (no composite column then).
IndividualGridLayout individualGridLayout(int scoreCount, const QString& titles, const QString& maskFlag = {});
// An item that could not be read: one empty raw and one empty composite
// title, no rows.
IndividualGridLayout missingItemLayout();

// The item's layout read from zvk_mxxm.
IndividualGridLayout readIndividualGridLayout(db::Connection* connection, const QString& categoryCode,
                                              const QString& itemCode);

// The rows of the grid: entries of the item with a valid score record under
// the page's filters, by rank, then category, item, group, school, sex and
// entry number. Columns sfzh, xsxm, xb, xx, zb, cj1.., cj11.., pm, jjm, yhm.
db::ResultSet queryIndividualRows(db::Connection* connection, const IndividualGridLayout& layout,
                                  const ResultsPageContext& context);

// The members of complete teams under the category, item and group filters.
db::ResultSet queryTeamRows(db::Connection* connection, const ResultsPageContext& context);

// The group codes, host units and schools entered for the item in the
// category (for the filter lists), each in order.
QList<int> queryItemGroups(db::Connection* connection, const QString& categoryCode, const QString& itemCode);
QStringList queryItemHostUnits(db::Connection* connection, const QString& categoryCode, const QString& itemCode);
QStringList queryItemSchools(db::Connection* connection, const QString& categoryCode, const QString& itemCode);

}  // namespace results
