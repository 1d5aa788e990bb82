#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "results/ResultsPageContext.h"
#include "results/RunOutcome.h"

// Deleting score records, and reading and checking the hand corrections of
// individual and team results (results/CorrectionSave saves them).
namespace results {

// One score record of the current item.
struct RecordKey {
    QString unitAccount;  // yhm
    QString entryNumber;  // sfzh
};

// One unit's team in one group of the current item.
struct TeamKey {
    QString unitAccount;  // yhm
    int group = 0;        // zb
};

// count: records deleted (0 when it was gone already).
RunOutcome deleteResult(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                        const RecordKey& key);
// With no filter chosen, every record of the item of the units entered in
// the category; under a filter, exactly the records the individual grid
// lists (the same filters on the same columns).
RunOutcome deleteFilteredResults(db::Connection* connection, const ResultsPageContext& context);

// Typed values of the individual correction, checked.
struct ScoreCorrection {
    std::vector<double> scores;  // cj1.. in order
    int rank = 0;                // pm
    QString awardName;           // jjm
    int awardNumber = 0;         // jjh
};

// Typed values of the team correction, checked.
struct TeamCorrection {
    int rankSum = 0;    // ttmch
    int teamRank = 0;   // ttmc
    QString awardName;  // ttjj
};

// A decimal number ("12", "-3.5", ".5"; no exponent) that a 4-byte real holds.
std::optional<double> parseScoreCell(const QString& text);
// A whole number ("3", "-1") within 32 bits.
std::optional<int> parseWholeCell(const QString& text);
// Empty when GBK holds the text and it fits the award columns; else why not.
QString awardTextProblem(const QString& text);

// What is wrong with the cells, naming the column by its title; empty when
// every cell is fine and out holds the values.
QString checkScoreCorrection(const QStringList& scoreTitles, const QStringList& scoreCells, const QString& rank,
                             const QString& award, const QString& awardNumber, ScoreCorrection* out);
QString checkTeamCorrection(const QString& rankSum, const QString& teamRank, const QString& award,
                            TeamCorrection* out);

// The valid record with its entry and form, for the correction dialog:
// sfzh, xsxm, xb, xx, zb, cj1..cj<scoreCount>, pm, jjm, jjh.
db::ResultSet queryCorrectionRecord(db::Connection* connection, const QString& categoryCode, const QString& itemCode,
                                    const RecordKey& key, int scoreCount);
// The team's school, rank sum, team rank and award: xx, zb, ttmch, ttmc, ttjj, yhm.
db::ResultSet queryTeamCorrectionRecord(db::Connection* connection, const QString& categoryCode,
                                        const QString& itemCode, const TeamKey& key);

}  // namespace results
