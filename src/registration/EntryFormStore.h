#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "db/Database.h"

// The statements of registration forms (zvk_bmxxb) and of what the form area
// reads about its category. Every write names the owning unit account in its
// WHERE clause, so a unit only ever changes its own rows.
namespace registration {

// The venue a statement on a unit's form is held to. An account acting for
// the units registered at its host unit reaches only the forms that name that
// host unit: every read and write then carries the condition, so a form that
// moved to another venue is out of reach. Nothing: no such condition (the
// unit's own forms, or a super user).
using VenueScope = std::optional<QString>;

// An enabled category as the category list shows it.
struct CategoryRow {
    QString code;
    QString name;
    QDateTime opensAt;
    QDateTime closesAt;
};
std::vector<CategoryRow> readEnabledCategories(db::Connection* connection);

// What a category lays down for registering in it (zvk_mxlb).
struct CategoryRules {
    QDateTime opensAt;   // qsrq
    QDateTime closesAt;  // jsrq
    int maxItemsPerAthlete = 0;  // zdxzxm
    QString usesMembership;      // hyz
};
std::optional<CategoryRules> readCategoryRules(db::Connection* connection, const QString& category);

// The host units offered for a category: venues of the category whose host
// unit is linked to an account and that are forced or opted in, by name.
std::optional<QStringList> offeredHostUnits(db::Connection* connection, const QString& category);

// The item sets of the category's items (distinct), for the group choice.
std::optional<QList<int>> categoryGroupSets(db::Connection* connection, const QString& category);
// The groups a new form may choose: every group bit of a handled set.
QList<int> groupsOfferedBySets(const QList<int>& sets);

// The columns of a form that the form area edits.
struct EntryFormRecord {
    QString unitName;   // xx
    QString address;    // xxdz
    QString postcode;   // yb
    QString phone;      // lxdh
    int group = 0;      // zb (written by the insert only)
    int expectedAthletes = 0;  // yjcsrs
    QString leaderNames;  // ldxm
    QString leaderPhone;  // lddh
    QString coachNames;   // jlxm
    QString coachPhone;   // jldh
    // ldbzsrs, ldbzsts, ldgzsrs, ldgzsts, xsbzsrs, xsbzsts, xsgzsrs, xsgzsts
    std::array<int, 8> lodging{};
    QString hostUnit;   // dddw
    // Read only.
    int athletes = 0;   // csrs
    int entries = 0;    // user6
    QString checkInFlag;  // user5
};

struct FormRead {
    bool ok = false;      // false: the query failed
    bool exists = false;
    EntryFormRecord form;
};
FormRead readEntryForm(db::Connection* connection, const QString& account, const QString& category,
                       const VenueScope& venue = std::nullopt);
// The current row of a result of "select * from zvk_bmxxb".
EntryFormRecord entryFormFromRow(const db::ResultSet& row);

// A column the form's editors write, with its value in a record.
struct FormColumn {
    QString name;
    std::function<QVariant(const EntryFormRecord&)> value;
};
// xx, xxdz, yb, lxdh, yjcsrs, ldxm, lddh, jlxm, jldh, the eight lodging
// counts and dddw, in that order.
const std::vector<FormColumn>& editedFormColumns();

db::SqlStatus insertEntryForm(db::Connection* connection, const QString& account, const QString& category,
                              const EntryFormRecord& form);
// Changes the form's own columns; group and totals stay, the host unit too
// unless writeHostUnit (the check-in page keeps it), and the check-in flag
// unless one is given (only the check-in confirmation gives it). A status
// with rows 0 means the unit has no such form (within venue).
db::SqlStatus updateEntryForm(db::Connection* connection, const QString& account, const QString& category,
                              const EntryFormRecord& form, bool writeHostUnit = true,
                              const VenueScope& venue = std::nullopt,
                              const std::optional<QString>& checkInFlag = std::nullopt);

enum class FormDeleteOutcome { Deleted, HasEntries, Missing, Failed };
// One conditional statement: the form goes only while the unit has no entry
// in the category, so an athlete saved at the same moment is never orphaned.
// Missing also when the form lies outside venue.
FormDeleteOutcome deleteEntryForm(db::Connection* connection, const QString& account, const QString& category,
                                  db::DbError* error = nullptr, const VenueScope& venue = std::nullopt);

// Number of the unit's entries in the category; nothing when it cannot be read.
std::optional<qint64> countUnitEntries(db::Connection* connection, const QString& account, const QString& category);

struct FormTotals {
    int athletes = 0;  // csrs
    int entries = 0;   // user6
};
// Recounts csrs and user6 of the form in one statement and reads them back.
// Every change of a unit's entries runs it in its own transaction, so the
// totals are stored with the rows they count or not at all.
std::optional<FormTotals> recountEntryFormTotals(db::Connection* connection, const QString& account,
                                                 const QString& category);
// The stored csrs of the form (0 when there is no form); nothing when the
// read fails.
std::optional<int> readFormAthleteCount(db::Connection* connection, const QString& account, const QString& category);
// Whether the form exists within venue; nothing when the read fails.
std::optional<bool> formWithinVenue(db::Connection* connection, const QString& account, const QString& category,
                                    const VenueScope& venue);

// What the 默认 buttons fill from the unit's own account row.
enum class AccountDefault {
    UnitName,  // gzdw
    Address,   // dwdz
    Phone,     // dwdh
};
// Nothing when the read fails; empty when the account holds none.
std::optional<QString> readAccountDefault(db::Connection* connection, const QString& account, AccountDefault what);

// The host unit's announcement for the category (zvk_mxjsdw.jsgg); empty when none.
QString readHostUnitAnnouncement(db::Connection* connection, const QString& category, const QString& hostUnit);

}  // namespace registration
