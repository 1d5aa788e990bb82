#pragma once
#include <QList>
#include <QString>

#include <optional>

#include "db/Database.h"
#include "registration/AthleteAsRead.h"
#include "registration/EntryFormStore.h"

// Saving one athlete of the athlete entry dialog: the checks in the order the
// dialog reports them, the writes and the recount of the form's totals, all
// in one transaction that first locks the category's row, so that two
// clients can never give one entry number to two athletes and a stored
// athlete never leaves the totals behind. The dialog hands over what its boxes and item grid
// hold; nothing here touches a window.
namespace registration {

// One row of the dialog's item grid.
struct AthleteItemRow {
    QString code;  // 项目码
    QString name;  // 项目名称
    bool ticked = false;  // 选择
    QString remark;       // the 备注 cell as shown
    QString teammates;    // the 同组 cell as shown
    QString remarkRequired;     // plqz
    QString remarkHint;         // plqzts
    QString teammatesRequired;  // tzqz
    QString teammatesHint;      // tzqzts
    // Modify modes: the athlete's entry for the item as stored when the
    // dialog opened (empty code: not entered) and as edited since.
    QString storedCode, storedRemark, storedTeammates;
    QString editedCode, editedRemark, editedTeammates;
};

// Who acts, for the check that the logged-in account may write the unit's rows.
struct AthleteActor {
    QString account;
    QString role;      // db::UserRole
    QString hostUnit;  // the host unit the account runs; empty when none
};

struct AthleteSaveInput {
    int mode = 0;          // 1 to 4
    QString account;       // the unit account that owns the rows
    QString category;
    int group = 0;                // the form's group, written into new rows
    QString usesMembership;       // "Y": the member number is checked
    int maxItemsPerAthlete = 0;
    // The most athletes a unit's form may hold (the settings' maximum); an
    // add that would pass it is refused.
    int maxAthletesPerForm = 0;
    int currentYear = 0;          // for the member number's age
    AthleteActor actor;

    // Add modes: the boxes as typed.
    QString entryNumber, name, memberNumber, instructor, unitText, groupText;
    QString sex;  // athleteSexText
    // Modify modes: the kept values.
    QString storedEntryNumber, editedEntryNumber, editedMemberNumber, editedName, editedSex, editedInstructor;
    // Modify modes: the athlete as the dialog read him; the rows' stored*
    // members are his items as read.
    AthleteAsRead storedAthlete;

    QList<AthleteItemRow> rows;
};

enum class SaveStatus {
    Saved,
    Refused,  // a check failed: message holds its text; nothing written
    Failed,   // a statement failed or the unit's form is gone: everything rolled back
    // Modify modes: the athlete is no longer as the dialog read him (another
    // user changed or deleted him since); nothing written.
    ChangedElsewhere,
    // An item the save would enter him in was deleted, or is no longer open
    // to the form's group, since the dialog read its items: message names
    // it; nothing written.
    ItemGone,
};

// What a committed modify changed in one item row.
enum class ItemChange { None, Inserted, Deleted, Updated };

struct AthleteSaveResult {
    SaveStatus status = SaveStatus::Failed;
    QString message;       // the refusal text, or the reason of a failure
    db::DbError error;     // the failing statement's error, if any
    int sequence = 0;      // user3 of the athlete
    // Saved: the entry number the rows now carry, and per item row what was done.
    QString entryNumber;
    QList<ItemChange> changes;
    // Saved: the form's totals as recounted with the rows, and so committed.
    FormTotals totals;
};

// The checks that need no database, in the dialog's order (completeness,
// member number, the ticked rows' mandatory remark and teammates, at least
// one row); the first failure's text, nothing when all pass.
std::optional<QString> checkAthleteInput(const AthleteSaveInput& input);

// True when actor may write the rows of the unit account whose form names
// formHostUnit as its host unit: its own rows, or as a super user, or as the
// account running that host unit.
bool mayWriteForUnit(const AthleteActor& actor, const QString& account, const QString& formHostUnit);

// The texts of the checks made inside the transaction.
QString duplicateEntryNumberMessage();
QString itemLimitMessage(int maximum);
QString scoresExistMessage();
// code and name as the dialog's item grid shows them.
QString itemGoneMessage(const QString& code, const QString& name);

// Runs checkAthleteInput, then in one transaction: locks the category and
// the unit's form, checks the actor's right, (modify) that the athlete is
// as read, that every item he is newly entered in still exists and is open
// to the form's group (its row share-locked, so that an item delete waits
// for the save and then finds his entry), (add) the form's athlete limit
// counted afresh, the duplicate entry number, the item limit and (modify)
// existing scores, writes the rows and recounts the form's totals. A recount
// that fails rolls the rows back with it. The enrolment is the caller's,
// after the commit.
AthleteSaveResult saveAthlete(db::Connection* connection, const AthleteSaveInput& input);

}  // namespace registration
