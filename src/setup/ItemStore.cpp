/*
 * Reads and writes model items in zvk_mxxm, each stored under its category row in zvk_mxlb. Reads
 * map each column of kColumns into a ModelItemRecord. Writes run inside inTransaction and lock the
 * category row first; a change or delete also locks the item row and compares it with the item the
 * user saw, so a write made by another client in between is refused as Changed. Results come back
 * as an ItemResult, carrying the database error when there is one.
 */
#include "setup/ItemStore.h"

#include "db/OutcomeTransaction.h"

#include <functional>

namespace setup {

namespace {

// The select list shared by every read, so readRecord can find each column by name.
const QString kColumns = QStringLiteral(
    "lbdm, lbmc, mxxm, xmmc, xmpl, plqz, plqzts, tzbz, tzqz, tzqzts, xmdyzb, bz, cjs, lc, lrfs, cjbt, cjgs, pmfs, "
    "pmfs1, pmfs2, jjbl1, jjbl2, jjbl3, sftt, hhtt, boytt, girltt, ljxzxm, user1");

ModelItemRecord readRecord(const db::ResultSet& r)
{
    ModelItemRecord m;
    // Columns are read by name, so the order in kColumns does not matter to this mapping.
    const auto text = [&](const char* c) { return r.readText(QLatin1String(c)); };
    const auto number = [&](const char* c) { return static_cast<int>(r.readInt(QLatin1String(c))); };
    m.categoryCode = text("lbdm");
    m.categoryName = text("lbmc");
    m.code = text("mxxm");
    m.name = text("xmmc");
    m.hasFrequency = text("xmpl");
    m.frequencyRequired = text("plqz");
    m.frequencyPrompt = text("plqzts");
    m.hasTeammates = text("tzbz");
    m.teammatesRequired = text("tzqz");
    m.teammatesPrompt = text("tzqzts");
    m.groupSet = number("xmdyzb");
    m.rules = text("bz");
    m.scoreCount = number("cjs");
    m.rounds = number("lc");
    m.entryMode = number("lrfs");
    m.titles = text("cjbt");
    m.formula = text("cjgs");
    m.rankingOrder = text("pmfs");
    m.rankScope = number("pmfs1");
    m.rankPartition = number("pmfs2");
    m.ratio1 = r.readReal(QStringLiteral("jjbl1"));
    m.ratio2 = r.readReal(QStringLiteral("jjbl2"));
    m.ratio3 = r.readReal(QStringLiteral("jjbl3"));
    m.teamEvent = text("sftt");
    m.mixedTeam = number("hhtt");
    m.boysTeam = number("boytt");
    m.girlsTeam = number("girltt");
    m.countsTowardLimit = text("ljxzxm");
    m.maskEntryNumber = text("user1");
    return m;
}

// Every rule column of the item, in the order of kRuleAssignments.
QVariantList ruleValues(const ModelItemRecord& m)
{
    // The order must match kRuleColumns position for position, because inserts and updates bind
    // these 26 values to those columns in order; a new column goes at the same place in both.
    return {m.name,        m.hasFrequency, m.frequencyRequired, m.frequencyPrompt, m.hasTeammates,
            m.teammatesRequired, m.teammatesPrompt, m.groupSet, m.scoreCount, m.rounds,
            m.entryMode,   m.titles,       m.formula,           m.rankingOrder,    m.rankScope,
            m.rankPartition, m.ratio1,     m.ratio2,            m.ratio3,          m.teamEvent,
            m.mixedTeam,   m.boysTeam,     m.girlsTeam,         m.rules,           m.countsTowardLimit,
            m.maskEntryNumber};
}

const QString kRuleColumns = QStringLiteral(
    "xmmc, xmpl, plqz, plqzts, tzbz, tzqz, tzqzts, xmdyzb, cjs, lc, lrfs, cjbt, cjgs, pmfs, pmfs1, pmfs2, "
    "jjbl1, jjbl2, jjbl3, sftt, hhtt, boytt, girltt, bz, ljxzxm, user1");

ItemResult itemOutcome(ItemOutcome o, const db::DbError& error = {})
{
    ItemResult r;
    r.outcome = o;
    r.error = error;
    return r;
}

ItemResult failedWith(const db::DbError& error) { return itemOutcome(ItemOutcome::Failed, error); }

// Takes a shared lock (or, when exclusive, a lock for update) on the
// category row for the rest of the transaction; nullopt (with the reason in
// result) when the read fails.
std::optional<bool> lockCategory(db::Connection* connection, const QString& categoryCode, ItemResult* result,
                                 bool exclusive = false)
{
    // The shared lock keeps the category row from being deleted or locked exclusively while an
    // item is added or changed; delete passes exclusive to take the update lock.
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select lbdm from zvk_mxlb where lbdm=? ") +
                                       (exclusive ? QStringLiteral("for update") : QStringLiteral("lock in share mode")),
                                   {categoryCode});
    if (!r.isValid()) {
        *result = failedWith(r.error());
        return std::nullopt;
    }
    // True when the category row exists; false makes callers answer CategoryGone.
    return r.rowCount() > 0;
}

// The item as stored now, locked for the rest of the transaction; the outer
// nullopt (with the reason in result) when the read fails, the inner one when
// there is no such item.
std::optional<std::optional<ModelItemRecord>> lockItem(db::Connection* connection, const ModelItemRecord& item,
                                                       ItemResult* result)
{
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select %1 from zvk_mxxm where lbdm=? and mxxm=? for update").arg(kColumns),
        {item.categoryCode, item.code});
    if (!r.isValid()) {
        *result = failedWith(r.error());
        return std::nullopt;
    }
    // The inner nullopt means there is no such item row.
    if (r.rowCount() == 0)
        return std::optional<ModelItemRecord>();
    r.seekRow(0);
    return std::optional<ModelItemRecord>(readRecord(r));
}

// Locks the category (for update when exclusive, shared otherwise) and the
// item for the rest of the transaction. Nothing while the item is stored as
// seen; otherwise why the write may not go on.
std::optional<ItemResult> unlessAsSeen(db::Connection* connection, const ModelItemRecord& seen, bool exclusive)
{
    ItemResult refused;
    const std::optional<bool> categoryThere = lockCategory(connection, seen.categoryCode, &refused, exclusive);
    if (!categoryThere)
        return refused;
    if (!*categoryThere)
        return itemOutcome(ItemOutcome::CategoryGone);
    const auto now = lockItem(connection, seen, &refused);
    if (!now)
        return refused;
    // Any field that differs from the record the editor saw refuses the write as Changed.
    if (*now != seen)
        return itemOutcome(ItemOutcome::Changed);
    return std::nullopt;
}

// Runs work in one transaction, retried when the server picks it as a
// deadlock victim; a failed commit turns Done into Failed.
ItemResult inTransaction(db::Connection* connection, const std::function<ItemResult()>& work)
{
    ItemResult result;
    // Done is passed as the success outcome and Failed as the failure outcome; the lambda hands
    // the work's error over, so a failure is reported with its cause.
    const auto run = db::runForOutcome(connection, ItemOutcome::Done, ItemOutcome::Failed, [&](db::DbError* error) {
        result = work();
        *error = result.error;
        return result.outcome;
    });
    // When the transaction itself failed, its error replaces the work's result; otherwise the
    // work's own outcome, such as DuplicateCode, is returned.
    return run.outcome == ItemOutcome::Failed ? failedWith(run.error) : result;
}

}  // namespace

QList<ModelItemRecord> readCategoryItems(db::Connection* connection, const QString& categoryCode)
{
    QList<ModelItemRecord> out;
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select %1 from zvk_mxxm where lbdm=? order by mxxm").arg(kColumns), {categoryCode});
    // A category without items yields an empty list.
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out << readRecord(r);
    return out;
}

std::optional<ModelItemRecord> readModelItem(db::Connection* connection, const QString& categoryCode,
                                             const QString& itemCode)
{
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select %1 from zvk_mxxm where lbdm=? and mxxm=?").arg(kColumns),
                                   {categoryCode, itemCode});
    if (r.rowCount() == 0)
        return std::nullopt;
    r.seekRow(0);
    return readRecord(r);
}

ItemResult addModelItem(db::Connection* connection, const ModelItemRecord& m)
{
    return inTransaction(connection, [&]() -> ItemResult {
        ItemResult refused;
        // The shared lock keeps the category from vanishing between this check and the insert.
        const std::optional<bool> categoryThere = lockCategory(connection, m.categoryCode, &refused);
        if (!categoryThere)
            return refused;
        if (!*categoryThere)
            return itemOutcome(ItemOutcome::CategoryGone);
        db::ResultSet r = db::runQuery(
            connection, QStringLiteral("select count(*) from zvk_mxxm where lbdm=? and mxxm=?"), {m.categoryCode, m.code});
        if (!r.isValid())
            return failedWith(r.error());
        // Codes are counted within the category only, so the same item code may exist in another
        // category.
        if (r.readInt(QStringLiteral("count(*)")) > 0)
            return itemOutcome(ItemOutcome::DuplicateCode);
        QStringList marks;
        // The 3 key columns plus the 26 rule columns give 29 placeholders, matching the 29 values
        // bound below.
        const qsizetype columnCount = 3 + kRuleColumns.split(QStringLiteral(", ")).size();
        for (qsizetype i = 0; i < columnCount; ++i)
            marks << QStringLiteral("?");
        QVariantList values{m.categoryCode, m.categoryName, m.code};
        values += ruleValues(m);
        db::SqlStatus st = db::runSql(connection,
                                      QStringLiteral("insert into zvk_mxxm (lbdm, lbmc, mxxm, %1) values (%2)")
                                          .arg(kRuleColumns, marks.join(QLatin1Char(','))),
                                      values);
        // A code another client inserted since the count fails the insert
        // like any refused statement.
        if (!st.ok)
            return failedWith(st.error);
        return itemOutcome(ItemOutcome::Done);
    });
}

ItemResult modifyModelItem(db::Connection* connection, const ModelItemRecord& seen, const ModelItemRecord& m)
{
    QStringList assignments;
    for (const QString& column : kRuleColumns.split(QStringLiteral(", ")))
        assignments << column + QStringLiteral("=?");
    QVariantList values = ruleValues(m);
    // The where clause takes the seen item's category and code, appended after the 26 rule values,
    // so the key is the one the user loaded, not the editor's.
    values << seen.categoryCode << seen.code;
    return inTransaction(connection, [&]() -> ItemResult {
        if (const std::optional<ItemResult> refused = unlessAsSeen(connection, seen, false))
            return *refused;
        ItemResult refused;
        db::SqlStatus st = db::runSql(
            connection,
            QStringLiteral("update zvk_mxxm set %1 where lbdm=? and mxxm=?").arg(assignments.join(QStringLiteral(", "))),
            values);
        if (!st.ok)
            return failedWith(st.error);
        // No row updated after the lock check is reported as Changed.
        if (st.rows == 0)
            return itemOutcome(ItemOutcome::Changed);
        // Rereads the row after the update so the caller gets the values as stored.
        const auto written = lockItem(connection, seen, &refused);
        if (!written)
            return refused;
        ItemResult done = itemOutcome(ItemOutcome::Done);
        done.stored = *written;
        return done;
    });
}

ItemResult deleteModelItem(db::Connection* connection, const ModelItemRecord& seen)
{
    return inTransaction(connection, [&]() -> ItemResult {
        if (const std::optional<ItemResult> refused = unlessAsSeen(connection, seen, true))
            return *refused;
        db::DbError error;
        // An item that still has holders is not deleted; the holders go back in the result so the
        // caller can list them.
        const std::optional<QList<Holder>> holders = itemHolders(connection, seen.categoryCode, seen.code, &error);
        if (!holders)
            return failedWith(error);
        if (!holders->isEmpty()) {
            ItemResult held = itemOutcome(ItemOutcome::InUse);
            held.holders = *holders;
            return held;
        }
        db::SqlStatus st = db::runSql(connection, QStringLiteral("delete from zvk_mxxm where lbdm=? and mxxm=?"),
                                      {seen.categoryCode, seen.code});
        if (!st.ok)
            return failedWith(st.error);
        if (st.rows == 0)
            return itemOutcome(ItemOutcome::Changed);
        return itemOutcome(ItemOutcome::Done);
    });
}

// Drops surrounding spaces and upper-cases letters: " ab1 " becomes "AB1".
QString itemCodeFromBox(const QString& typed) { return typed.trimmed().toUpper(); }

QString ratioText(double value)
{
    // FLOAT keeps about seven digits; more would show its binary noise.
    return QString::number(value, 'g', 7);
}

}  // namespace setup

