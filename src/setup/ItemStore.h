#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"
#include "setup/DeleteHolders.h"

// Reading and writing the items of a category (zvk_mxxm).
namespace setup {

struct ModelItemRecord {
    QString categoryCode;       // lbdm
    QString categoryName;       // lbmc
    QString code;               // mxxm
    QString name;               // xmmc
    QString hasFrequency;       // xmpl
    QString frequencyRequired;  // plqz
    QString frequencyPrompt;    // plqzts
    QString hasTeammates;       // tzbz
    QString teammatesRequired;  // tzqz
    QString teammatesPrompt;    // tzqzts
    int groupSet = 0;           // xmdyzb
    QString rules;              // bz
    int scoreCount = 0;         // cjs
    int rounds = 0;             // lc
    int entryMode = 0;          // lrfs
    QString titles;             // cjbt
    QString formula;            // cjgs
    QString rankingOrder;       // pmfs
    int rankScope = 0;          // pmfs1
    int rankPartition = 0;      // pmfs2
    double ratio1 = 0, ratio2 = 0, ratio3 = 0;  // jjbl1..jjbl3
    QString teamEvent;          // sftt
    int mixedTeam = 0;          // hhtt
    int boysTeam = 0;           // boytt
    int girlsTeam = 0;          // girltt
    QString countsTowardLimit;  // ljxzxm
    QString maskEntryNumber;    // user1

    bool operator==(const ModelItemRecord&) const = default;
};

enum class ItemOutcome {
    Done,
    DuplicateCode,
    CategoryGone,  // the category was deleted or got another code meanwhile
    Changed,       // another user changed or deleted the item since it was read: nothing written
    InUse,         // entries or score records name the item (delete refused): holders says which
    Failed,
};

inline const QString kCategoryGoneText = QStringLiteral("该模型类别已不存在，请刷新后重试！");

struct ItemResult {
    ItemOutcome outcome = ItemOutcome::Failed;
    db::DbError error;  // for Failed; unset when no row matched
    QList<Holder> holders;                  // for InUse
    std::optional<ModelItemRecord> stored;  // after a change: the item as it is now
};

// The items of a category ordered by code; empty when the query fails.
QList<ModelItemRecord> readCategoryItems(db::Connection* connection, const QString& categoryCode);
std::optional<ModelItemRecord> readModelItem(db::Connection* connection, const QString& categoryCode,
                                             const QString& itemCode);

// Adding and modifying hold the category row (shared) until they commit, so
// that its code cannot change nor the category go while an item is written
// under it; CategoryGone when it has gone already.
// Refused as DuplicateCode when the category already has the code.
ItemResult addModelItem(db::Connection* connection, const ModelItemRecord& item);
// Rewrites every rule of the item read as seen, while it is still stored as
// seen (Changed otherwise); its category, category name and code stay.
ItemResult modifyModelItem(db::Connection* connection, const ModelItemRecord& seen, const ModelItemRecord& item);
// Deletes the item read as seen while it is still stored as seen; refused
// while entries or score records name it. The category row is held until the
// end, as registration holds it while it writes entries.
ItemResult deleteModelItem(db::Connection* connection, const ModelItemRecord& seen);

// The item code as stored: without surrounding blanks, upper-cased.
QString itemCodeFromBox(const QString& typed);

// A FLOAT column's value as the lists show it ("12.5", "30").
QString ratioText(double value);

}  // namespace setup
