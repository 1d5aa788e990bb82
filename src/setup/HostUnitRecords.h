#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Database.h"

// Reading and writing designated (host) units, zvk_dddw.
namespace setup::hostunits {

struct HostUnitRecord {
    QString name;              // dwmc, the key
    QString address;           // dwdz
    QString region;            // szqy
    QString unitHead;          // xxfz
    QString unitPhone;         // xxdh
    QString competitionHead;   // jsfz
    QString competitionPhone;  // jsdh
    QString profile;           // xxjj
    // user2. Nothing: keep the link the unit has (a modify whose link is not
    // among the offered accounts must not drop it).
    std::optional<QString> accountLink;

    bool operator==(const HostUnitRecord&) const = default;
};

// Adding needs everything but the profile and the link.
bool completeForAdd(const HostUnitRecord& record);
// Modifying needs the profile as well.
bool completeForModify(const HostUnitRecord& record);

// Changed: another user changed or deleted the unit since it was read, and
// nothing was written.
enum class SaveResult { Saved, NameTaken, LinkTaken, Changed, Failed };
struct SaveOutcome {
    SaveResult result = SaveResult::Failed;
    db::DbError error;  // set for Failed
    std::optional<HostUnitRecord> stored;  // when saved: the unit as it is now
};

// Inserts a new unit, its name without surrounding blanks. Refuses a name
// that exists and a link another unit holds; an absent or empty link is
// stored as "无". The checks and the insert run in one transaction.
SaveOutcome addHostUnit(db::Connection* connection, const HostUnitRecord& record);

// Updates the unit read as seen (its name stays) while it is still stored as
// seen. Refuses a link that another unit holds unless the unit has it already.
SaveOutcome modifyHostUnit(db::Connection* connection, const HostUnitRecord& seen, const HostUnitRecord& record);

// Deletes the unit read as seen, its row alone, while it is still stored as seen.
SaveOutcome deleteHostUnit(db::Connection* connection, const HostUnitRecord& seen);

// The unit's row; nothing when the read fails or finds no row.
std::optional<HostUnitRecord> readHostUnit(db::Connection* connection, const QString& name);

// Account combo entries: "无", then the link text of every audited unit account.
QStringList offeredAccountLinks(db::Connection* connection);

}  // namespace setup::hostunits
