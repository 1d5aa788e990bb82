#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Database.h"

// The rules of an item that score entry works by: how many raw scores, in how
// many rounds, entered how, and under which titles.
namespace scoring {

enum EntryMode { Manual = 1, OnSite = 2, Both = 3 };

inline constexpr int kMaxRawScores = 10;

struct ScoreItemRules {
    QString categoryCode;  // lbdm
    QString itemCode;      // mxxm
    QString itemName;      // xmmc
    int scoreCount = 0;    // cjs
    int rounds = 0;        // lc
    int entryMode = 0;     // lrfs
    QString titleText;     // cjbt as stored

    // A score count the grid and the score record can hold (1..10).
    bool hasValidScoreCount() const { return scoreCount >= 1 && scoreCount <= kMaxRawScores; }
    // Manual, OnSite or Both.
    bool hasKnownEntryMode() const { return entryMode >= Manual && entryMode <= Both; }
    // The raw-score titles, score 1 first: the pieces before the first "|"
    // exactly as typed; always scoreCount of them, a missing one empty.
    QStringList rawTitles() const;
};

// The item's rules; nothing when the item cannot be read or does not exist.
std::optional<ScoreItemRules> readScoreItemRules(db::Connection* connection, const QString& categoryCode,
                                                 const QString& itemCode);

}  // namespace scoring
