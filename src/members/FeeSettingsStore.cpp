/*
 * Reads and writes the annual fee standards and the competition fees; a read returns nothing when
 * its query fails and an empty list when no row matches. Writes over something the user saw run
 * through runSeenRowWrite: in one transaction they lock the row (the standard's own row, or the
 * category's row in zvk_mxlb), read it again, and return Changed without writing when it differs
 * from what was seen. Amounts travel as decimal text, turned into Cents by centsFromDecimal and
 * back by amountText, so comparisons are in whole cents.
 */
#include "members/FeeSettingsStore.h"

#include "db/OutcomeTransaction.h"

#include <functional>

namespace members {

namespace {
// Reads the current row of r, so callers must first check that r is not past its end; the fields
// go in struct order: nature, type, fee, ages.
FeeStandard standardOf(const db::ResultSet& r)
{
    return {r.readText(QStringLiteral("hyxz")), r.readText(QStringLiteral("hylx")),
            centsFromDecimal(r.readText(QStringLiteral("hfbz"))), r.readText(QStringLiteral("bztj"))};
}
}  // namespace

std::optional<std::vector<FeeStandard>> loadFeeStandards(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz"));
    if (!r.isValid())
        return std::nullopt;
    std::vector<FeeStandard> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back(standardOf(r));
    return out;
}

namespace {
db::SqlStatus oneRow(db::SqlStatus status)
{
    // A statement that ran but touched no row becomes a failure: ok with rows 0 gives ok false,
    // and the status is otherwise returned as it was.
    if (status.ok && status.rows < 1)
        status.ok = false;
    return status;
}

// Runs work in one transaction, which commits only when it returns Done. A
// failure's error is the transaction's: the last statement's.
SeenRowWrite runSeenRowWrite(db::Connection* connection, const std::function<SeenRowOutcome()>& work)
{
    const auto run = db::runForOutcome(connection, SeenRowOutcome::Done, SeenRowOutcome::Failed,
                                       [&](db::DbError*) { return work(); });
    return {run.outcome, run.error};
}

// Runs write over the standard seen once its row is locked and found as seen.
SeenRowWrite overSeenStandard(db::Connection* connection, const FeeStandard& seen, const std::function<bool()>& write)
{
    return runSeenRowWrite(connection, [&] {
        // For update holds the row until the transaction ends, so no one can change it between
        // this comparison and the write.
        db::ResultSet r = connection->query(
            QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz where hyxz=? and hylx=? for update"),
            {seen.nature, seen.type});
        if (!r.isValid())
            return SeenRowOutcome::Failed;
        // A gone row (atEnd) and a different row both count as Changed. The comparison goes
        // through standardOf, so the fee is compared in cents and the age list as text.
        if (r.atEnd() || standardOf(r) != seen)
            return SeenRowOutcome::Changed;
        // A write that fails, or touches anything but exactly one row, ends as Failed and so is
        // not committed.
        return write() ? SeenRowOutcome::Done : SeenRowOutcome::Failed;
    });
}
}  // namespace

std::optional<FeeStandardRead> readFeeStandard(db::Connection* connection, const QString& nature, const QString& type,
                                               db::DbError* error)
{
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz where hyxz=? and hylx=?"),
        {nature, type});
    if (!r.isValid()) {
        // The error is copied out only when the caller gave a place for it.
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    FeeStandardRead out;
    if (!r.atEnd()) {
        out.found = true;
        out.standard = standardOf(r);
    }
    return out;
}

db::SqlStatus insertFeeStandard(db::Connection* connection, const FeeStandard& s)
{
    return oneRow(db::runSql(connection,
                             QStringLiteral("insert into zvk_hysfbz (hyxz, hylx, hfbz, bztj) values (?, ?, ?, ?)"),
                             {s.nature, s.type, amountText(s.fee), s.ages}));
}

SeenRowWrite updateFeeStandard(db::Connection* connection, const FeeStandard& seen, const FeeStandard& s)
{
    return overSeenStandard(connection, seen, [&] {
        // The where clause names the seen pair and the set clause the new one, so a change of
        // nature or type moves the row to its new key.
        const db::SqlStatus st = connection->exec(
            QStringLiteral("update zvk_hysfbz set hyxz=?, hylx=?, hfbz=?, bztj=? where hyxz=? and hylx=?"),
            {s.nature, s.type, amountText(s.fee), s.ages, seen.nature, seen.type});
        return st.ok && st.rows == 1;
    });
}

SeenRowWrite deleteFeeStandard(db::Connection* connection, const FeeStandard& seen)
{
    return overSeenStandard(connection, seen, [&] {
        const db::SqlStatus st = connection->exec(QStringLiteral("delete from zvk_hysfbz where hyxz=? and hylx=?"),
                                                  {seen.nature, seen.type});
        return st.ok && st.rows == 1;
    });
}

namespace {
// The list's rows: per category its item codes, mode and highest fee; for
// one category when given.
std::optional<std::vector<CompetitionFeeRow>> readCompetitionFeeList(db::Connection* connection,
                                                                     const QString& onlyCategory)
{
    // The same filter goes into both halves of the union, so the category is bound twice.
    // onlyCategory "C1" gives values C1, C1; an empty one adds no filter and binds no values.
    const QString one = onlyCategory.isEmpty() ? QString() : QStringLiteral("and f.sflb=? ");
    QVariantList values;
    if (!onlyCategory.isEmpty())
        values << onlyCategory << onlyCategory;
    // Each mode 2 category gives one row, with its item codes comma-joined in code order and its
    // highest fee. Mode 2 items count only if they exist in zvk_mxxm for that category. Mode 1
    // rows come through one by one, with empty items.
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral(
            "select f.sflb as code, c.lbmc as name, group_concat(f.sfxm order by f.sfxm separator ',') as items, "
            "f.sffs as mode, max(f.sfje) as fee from zvk_hyxmsf f "
            "join zvk_mxxm i on i.lbdm=f.sflb and i.mxxm=f.sfxm join zvk_mxlb c on c.lbdm=f.sflb "
            "where f.sffs=2 ") + one +
        QStringLiteral("group by f.sflb, c.lbmc, f.sffs "
                       "union all "
                       "select f.sflb, c.lbmc, '', f.sffs, f.sfje from zvk_hyxmsf f join zvk_mxlb c on c.lbdm=f.sflb "
                       "where f.sffs=1 ") + one + QStringLiteral("order by code"),
        values);
    if (!r.isValid())
        return std::nullopt;
    std::vector<CompetitionFeeRow> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("code")), r.readText(QStringLiteral("name")),
                       r.readText(QStringLiteral("items")), static_cast<int>(r.readInt(QStringLiteral("mode"))),
                       centsFromDecimal(r.readText(QStringLiteral("fee")))});
    return out;
}

// The fees as the list shows them; the category's name is not the fees'.
bool sameListRow(const CompetitionFeeRow& a, const CompetitionFeeRow& b)
{
    // Leaves out categoryName, which comes from zvk_mxlb and not from the fee rows.
    return a.category == b.category && a.items == b.items && a.mode == b.mode && a.fee == b.fee;
}

// Locks the category row: every writer of a category's fees takes it first.
// False when the query failed; found tells whether the category is there.
bool lockCategory(db::Connection* connection, const QString& category, bool* found)
{
    db::ResultSet lock =
        connection->query(QStringLiteral("select lbdm from zvk_mxlb where lbdm=? for update"), {category});
    *found = lock.isValid() && !lock.atEnd();
    return lock.isValid();
}
}  // namespace

std::optional<std::vector<CompetitionFeeRow>> loadCompetitionFeeList(db::Connection* connection)
{
    return readCompetitionFeeList(connection, QString());
}

std::optional<std::vector<StoredCompetitionFee>> loadCategoryFees(db::Connection* connection, const QString& category)
{
    // Ordered by item and then mode, so two reads of the same rows compare equal element by
    // element in replaceCompetitionFees.
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select sffs, sfxm, sfje from zvk_hyxmsf where sflb=? order by sfxm, sffs"),
        {category});
    if (!r.isValid())
        return std::nullopt;
    std::vector<StoredCompetitionFee> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({static_cast<int>(r.readInt(QStringLiteral("sffs"))), r.readText(QStringLiteral("sfxm")),
                       centsFromDecimal(r.readText(QStringLiteral("sfje")))});
    return out;
}

SeenRowWrite replaceCompetitionFees(db::Connection* connection, const CompetitionFeeSet& set,
                                    const std::optional<std::vector<StoredCompetitionFee>>& seen)
{
    return runSeenRowWrite(connection, [&] {
        bool found = false;
        // A missing category ends as Failed, not Changed, since there is no category to attach
        // fees to.
        if (!lockCategory(connection, set.category, &found) || !found)
            return SeenRowOutcome::Failed;
        if (seen) {
            const std::optional<std::vector<StoredCompetitionFee>> now = loadCategoryFees(connection, set.category);
            if (!now)
                return SeenRowOutcome::Failed;
            if (*now != *seen)
                return SeenRowOutcome::Changed;
        }
        // All old rows of the category go first, so the inserts below make up the whole new set;
        // any later failure rolls this delete back.
        if (!connection->exec(QStringLiteral("delete from zvk_hyxmsf where sflb=?"), {set.category}).ok)
            return SeenRowOutcome::Failed;
        if (set.mode == FeeMode::PerCategory) {
            const db::SqlStatus st =
                connection->exec(QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfxm, sfje) values (?, 1, '', ?)"),
                                 {set.category, amountText(set.categoryFee)});
            return st.rows == 1 ? SeenRowOutcome::Done : SeenRowOutcome::Failed;
        }
        // A mode other than PerCategory or PerItem, or PerItem with no items, writes nothing and
        // fails, which also undoes the delete.
        if (set.mode != FeeMode::PerItem || set.itemFees.empty())
            return SeenRowOutcome::Failed;
        // Each item gets its own mode 2 row; the first insert that does not add exactly one row
        // fails the whole set.
        for (const auto& [item, fee] : set.itemFees)
            if (connection
                    ->exec(QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfxm, sfje) values (?, 2, ?, ?)"),
                           {set.category, item, amountText(fee)})
                    .rows != 1)
                return SeenRowOutcome::Failed;
        return SeenRowOutcome::Done;
    });
}

SeenRowWrite deleteCompetitionFees(db::Connection* connection, const CompetitionFeeRow& seen)
{
    return runSeenRowWrite(connection, [&] {
        bool found = false;
        if (!lockCategory(connection, seen.category, &found))
            return SeenRowOutcome::Failed;
        const std::optional<std::vector<CompetitionFeeRow>> now =
            found ? readCompetitionFeeList(connection, seen.category) : std::vector<CompetitionFeeRow>{};
        if (!now)
            return SeenRowOutcome::Failed;
        // Exactly one list row must match. A category now holding both a mode 1 and a mode 2 row
        // reads as two rows and counts as Changed.
        if (now->size() != 1 || !sameListRow(now->front(), seen))
            return SeenRowOutcome::Changed;
        const db::SqlStatus st = connection->exec(QStringLiteral("delete from zvk_hyxmsf where sflb=?"), {seen.category});
        return st.ok ? SeenRowOutcome::Done : SeenRowOutcome::Failed;
    });
}

}  // namespace members
