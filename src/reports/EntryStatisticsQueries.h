#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

#include "scoring/EntryFilters.h"

// The filters of the statistics sub page and the statements they make. Each
// filter is a fixed column compared with a bound value, or no filter; a unit
// user's statements always carry the account's own host unit, whatever the
// filters hold.
namespace reports {

enum class CheckInFilter { All, CheckedIn, NotCheckedIn };

// The school row chosen in the school list: the values kept with the row.
struct SchoolRowFilter {
    QString account;   // yhm
    QString category;  // mxlb
    int group = 0;     // zb
    bool operator==(const SchoolRowFilter&) const = default;
};

struct EntryStatisticsFilters {
    // Until the first category choice of the run nothing is listed.
    bool categoryChosen = false;
    QString category;                 // empty: 全部
    std::optional<int> group;         // nothing: 全部
    QString item;                     // empty: 全部
    std::optional<QString> hostUnit;  // nothing: 全部
    QString sex;                      // empty: 全部
    CheckInFilter checkIn = CheckInFilter::All;
    std::optional<SchoolRowFilter> school;
};

// Who asks: a unit user is held to its host unit (an empty one: the forms
// that name none); every other role sees every form.
struct StatisticsAccess {
    bool heldToHostUnit = false;
    QString hostUnitName;
};
StatisticsAccess statisticsAccessOf(const QString& role, const QString& hostUnitName);
StatisticsAccess currentStatisticsAccess();

// A statement with its values; run it again on any connection.
struct SqlQuery {
    QString text;
    QVariantList values;
    bool isEmpty() const { return text.isEmpty(); }
};

// The forms under the category, group and host-unit filters, by mxlb, xx;
// nothing before the first category choice.
std::optional<SqlQuery> schoolListQuery(const EntryStatisticsFilters& filters, const StatisticsAccess& access);
// The entries joined with their form (same account, category and group)
// under all seven filters, by lbdm, mxxm, zb, xx, xb, sfzh.
std::optional<SqlQuery> athleteGridQuery(const EntryStatisticsFilters& filters, const StatisticsAccess& access);
// The same joined with the item as well, with its name xmmc.
std::optional<SqlQuery> studentExportQuery(const EntryStatisticsFilters& filters, const StatisticsAccess& access);

// The host units of the forms under the category filter (and the access), by name.
SqlQuery hostUnitListQuery(const EntryStatisticsFilters& filters, const StatisticsAccess& access);

// The counted entries of the participation statistics: the entries of the
// chosen category joined with their form (account and category), under the
// group and host-unit filters and the school row's account, and the access.
scoring::SqlCondition participationCondition(const EntryStatisticsFilters& filters, const StatisticsAccess& access);
inline const QString kParticipationTables =
    QStringLiteral("zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm");

}  // namespace reports
