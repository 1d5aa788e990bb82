#pragma once
#include <QString>
#include <QStringList>

#include "scoring/EntryFilters.h"
#include "scoring/EntrySortOrder.h"

namespace scoring {

// The state of the score-entry page, read by the timing screen, the upload,
// the progress window and the spreadsheet exchange. It lives as long as the
// page; showing the page resets the five filter slots only.
struct ScoreEntryFilters {
    scoring::EntryFilters entryFilters;  // category, item, group, school, sex
    QString orderClause = scoring::entrySortOrderClause(scoring::kFirstSortMode);
    scoring::FilterSlot progressSlot;  // the category again, for the progress window
    QString categoryCode;
    QString itemCode;
    int scoreCount = 0;  // cjs, 0 when the item's rules cannot be used
    int rounds = 0;      // lc
    int entryMode = 0;   // lrfs
    QStringList scoreTitles;
    int gridRow = 0;  // the grid's current data row; 0: none
};

}  // namespace scoring
