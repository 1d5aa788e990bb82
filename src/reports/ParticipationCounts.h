#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"
#include "reports/EntryStatisticsQueries.h"

// The participation counts of a category: units (distinct accounts), persons
// (distinct entry numbers) and entries, split by sex, per item and per form.
namespace reports {

struct ParticipationFigures {
    int units = 0, persons = 0;
    int maleUnits = 0, malePersons = 0;
    int femaleUnits = 0, femalePersons = 0;
    int entries = 0, maleEntries = 0, femaleEntries = 0;
};

struct ItemParticipation {
    QString code;
    QString name;
    ParticipationFigures figures;  // zeros for an item without counted entries
};

struct ItemParticipationTable {
    QList<ItemParticipation> items;              // every item of the category, by code
    std::optional<ParticipationFigures> totals;  // nothing when the count failed
};
// Nothing when the items cannot be read.
std::optional<ItemParticipationTable> readItemParticipation(db::Connection* connection,
                                                            const EntryStatisticsFilters& filters,
                                                            const StatisticsAccess& access);

struct FormParticipation {
    QString account;
    QString hostUnit;
    QString school;
    qint64 athletes = 0;  // csrs as stored
    qint64 entries = 0;   // user6 as stored
    ParticipationFigures figures;
};

struct FormParticipationTable {
    QList<FormParticipation> forms;  // forms with counted entries, by host unit and school
    int hostUnits = 0;               // distinct host units among them
    int accounts = 0;                // distinct accounts among them
    qint64 athletes = 0, entries = 0;  // sums of the stored totals
    std::optional<ParticipationFigures> totals;
};
std::optional<FormParticipationTable> readFormParticipation(db::Connection* connection,
                                                            const EntryStatisticsFilters& filters,
                                                            const StatisticsAccess& access);

}  // namespace reports
