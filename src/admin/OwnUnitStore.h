#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "db/Database.h"

// What the personal page shows of the account's own units: the host unit it
// runs with its venue per category, where the account itself competes, and
// the summaries of the forms held at a venue or of the account's own form.
namespace admin::ownunit {

// A venue row of a category at a host unit (zvk_mxjsdw).
struct VenueRecord {
    QString announcement;    // jsgg
    QDateTime competitionAt; // jsrq
    QDateTime deadlineAt;    // jsbmjz
    QString participation;   // sfcy: "Y", "N" or empty
    QString forced;          // qzcs

    bool operator==(const VenueRecord&) const = default;
};
struct VenueRead {
    bool ok = false;  // false: the read failed
    bool exists = false;
    VenueRecord venue;
};
VenueRead readVenue(db::Connection* connection, const QString& category, const QString& hostUnit);

// The contact data of a host unit (zvk_dddw) as its own page edits them.
struct HostUnitContacts {
    QString address;           // dwdz
    QString unitHead;          // xxfz
    QString unitPhone;         // xxdh
    QString competitionHead;   // jsfz
    QString competitionPhone;  // jsdh
    QString profile;           // xxjj
};

// The venue part of a save: written only when the host unit holds the category.
struct VenueChange {
    QString category;
    VenueRecord read;  // the venue as the page read it
    QString announcement;
    QString participation;  // "Y", "N" or empty
    QDateTime competitionAt;
    QDateTime deadlineAt;
};

enum class OwnHostSave {
    Saved,
    HasRegistrations,  // "N" asked while units are registered here: nothing written
    Changed,           // the host unit or its venue is no longer as read, or gone: nothing written
    Failed,            // a statement failed or matched no row: nothing written
};
struct OwnHostSaveResult {
    OwnHostSave outcome = OwnHostSave::Failed;
    db::DbError error;
};
// Stores the host unit's contacts and, when given, its venue of the category,
// in one transaction: both or nothing. Each is written only over what the
// page read (read, venue->read), both rows locked first (the venue, then the
// host unit); withdrawing ("N") is refused while a form of the category names
// the host unit.
OwnHostSaveResult saveOwnHostUnit(db::Connection* connection, const QString& hostUnit, const HostUnitContacts& read,
                                  const HostUnitContacts& contacts, const std::optional<VenueChange>& venue);

// Where the account competes in a category: the host unit its form names,
// that unit's contacts and its venue of the category. Empty texts and
// invalid dates for what is not found; nothing when the read fails.
struct EntrantVenue {
    QString name, address, unitHead, unitPhone, competitionHead, competitionPhone, profile, region;
    QString announcement;
    QDateTime competitionAt, deadlineAt;
};
std::optional<EntrantVenue> readEntrantVenue(db::Connection* connection, const QString& account,
                                             const QString& category);

// One form of a summary with its entries in the form's own group.
struct SummaryRow {
    QString unitName;  // xx
    int group = 0;     // zb
    QString phone, leaderName, leaderPhone, coachName, coachPhone;
    int athletes = 0;  // csrs
    int entries = 0;   // entries of the form in its own group
};
// The forms held at hostUnit for the category that have entries in their group.
std::optional<std::vector<SummaryRow>> readVenueSummary(db::Connection* connection, const QString& hostUnit,
                                                        const QString& category);
// The account's own form of the category, when it has entries in its group.
std::optional<std::vector<SummaryRow>> readOwnSummary(db::Connection* connection, const QString& account,
                                                      const QString& category);

struct SummaryColumn {
    QString title;
    int width;
};
// The ten columns of the summary grids.
const QList<SummaryColumn>& summaryColumns();
// Rows 1..n of the forms, then "合计" with the sums of athletes and entries.
QList<QStringList> summaryGridRows(const std::vector<SummaryRow>& rows);

}  // namespace admin::ownunit
