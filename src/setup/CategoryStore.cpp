#include "setup/CategoryStore.h"

#include "db/Codes.h"
#include "db/CollationKey.h"
#include "db/DateText.h"
#include "db/OutcomeTransaction.h"

#include <functional>

namespace setup {

namespace {

QString flag(bool yes) { return yes ? db::YesNoFlag::Yes : db::YesNoFlag::No; }

CategoryResult outcome(CategoryOutcome o, const db::DbError& error = {})
{
    CategoryResult r;
    r.outcome = o;
    r.error = error;
    return r;
}

CategoryResult failed(db::Connection* connection, const db::DbError& error = {})
{
    if (error.isSet())
        return outcome(CategoryOutcome::Failed, error);
    if (connection)
        return outcome(CategoryOutcome::Failed, connection->lastError());
    db::DbError none;
    none.kind = db::ErrorKind::NotConnected;
    return outcome(CategoryOutcome::Failed, none);
}

// Whether a category other than the one under except (none when empty) has
// code, as the server compares codes; nullopt when the query fails.
std::optional<bool> codeExists(db::Connection* connection, const QString& code, db::DbError* error,
                               const QString& except = {})
{
    db::ResultSet r =
        except.isEmpty()
            ? db::runQuery(connection, QStringLiteral("select count(*) from zvk_mxlb where lbdm=?"), {code})
            : db::runQuery(connection, QStringLiteral("select count(*) from zvk_mxlb where lbdm=? and lbdm<>?"),
                           {code, except});
    if (!r.isValid()) {
        *error = r.error();
        return std::nullopt;
    }
    return r.readInt(QStringLiteral("count(*)")) > 0;
}

// The web site's copy is kept on a best-effort basis: a failure there does
// not undo the category. False only when the server rolled the whole
// transaction back (a deadlock victim), so that it runs again.
bool mirror(db::Connection* connection, const QString& sql, const QVariantList& values)
{
    const db::SqlStatus st = db::runSql(connection, sql, values);
    return st.ok || !db::isRetryableTransactionError(st.error);
}

// The category under code as the page shows it. When locking, the row and
// its venues are locked for the rest of the transaction (and read as last
// committed, whatever the transaction read before).
struct CategoryRead {
    bool ok = false;  // false: a read failed, error says why
    std::optional<StoredCategory> found;
};

CategoryRead readStored(db::Connection* connection, const QString& code, bool locking, db::DbError* error)
{
    const QString lock = locking ? QStringLiteral(" for update") : QString();
    CategoryRead out;
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select qsrq, jsrq, zdxzxm, hyz, lbdm, lbmc, sfqy from zvk_mxlb where lbdm=?") + lock, {code});
    if (!r.isValid()) {
        *error = r.error();
        return out;
    }
    if (r.rowCount() == 0) {
        out.ok = true;
        return out;
    }
    StoredCategory c;
    c.record.code = r.readText(QStringLiteral("lbdm"));
    c.record.name = r.readText(QStringLiteral("lbmc"));
    c.record.enabled = r.readText(QStringLiteral("sfqy")) == db::YesNoFlag::Yes;
    c.record.opensAt = r.readDateTime(QStringLiteral("qsrq")).date();
    c.record.closesAt = r.readDateTime(QStringLiteral("jsrq")).date();
    c.record.maxCountedItems = static_cast<int>(r.readInt(QStringLiteral("zdxzxm")));
    c.record.usesMembership = r.readText(QStringLiteral("hyz")) == db::YesNoFlag::Yes;
    db::ResultSet v = db::runQuery(
        connection, QStringLiteral("select dddw, qzcs from zvk_mxjsdw where mxlb=? order by dddw") + lock, {code});
    if (!v.isValid()) {
        *error = v.error();
        return out;
    }
    for (v.seekRow(0); !v.atEnd(); v.nextRow())
        c.venues << VenueChoice{v.readText(QStringLiteral("dddw")), v.readText(QStringLiteral("qzcs")) == db::YesNoFlag::Yes};
    out.ok = true;
    out.found = c;
    return out;
}

// Runs work in one transaction (retried when the server picks it as a
// deadlock victim) and turns a failed commit into Failed.
CategoryResult inTransaction(db::Connection* connection, const std::function<CategoryResult()>& work)
{
    CategoryResult result;
    const auto run =
        db::runForOutcome(connection, CategoryOutcome::Done, CategoryOutcome::Failed, [&](db::DbError* error) {
            result = work();
            *error = result.error;
            return result.outcome;
        });
    return run.outcome == CategoryOutcome::Failed ? failed(connection, run.error) : result;
}

// Brings the venue rows of code in line with the list: new units are
// inserted, kept units get only their qzcs, units no longer listed go.
bool writeVenues(db::Connection* connection, const QString& code, const QList<VenueChoice>& venues, db::DbError* error)
{
    for (const VenueChoice& v : venues) {
        db::SqlStatus st = db::runSql(connection,
                                      QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values (?, ?, ?) "
                                                     "on duplicate key update qzcs=values(qzcs)"),
                                      {code, v.unit, flag(v.forced)});
        if (!st.ok) {
            *error = st.error;
            return false;
        }
    }
    QString sql = QStringLiteral("delete from zvk_mxjsdw where mxlb=?");
    QVariantList values{code};
    if (!venues.isEmpty()) {
        QStringList marks;
        for (const VenueChoice& v : venues) {
            marks << QStringLiteral("?");
            values << v.unit;
        }
        sql += QStringLiteral(" and dddw not in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    db::SqlStatus st = db::runSql(connection, sql, values);
    if (!st.ok) {
        *error = st.error;
        return false;
    }
    return true;
}

}  // namespace

QString categoryCodeFromBox(const QString& typed) { return typed.trimmed().toUpper(); }

std::optional<bool> categoryCodeInUse(db::Connection* connection, const QString& code)
{
    static const char* const kUses[] = {
        "zvk_mxxm where lbdm=?", "zvk_bmxxb where mxlb=?",  "zvk_xsbm where lbdm=?",  "zvk_cjb where lbdm=?",
        "zvk_hyxmsf where sflb=?", "zvk_hyjfmx where jflb=?", "zvk_cpzc where zclb=?",
    };
    QStringList tests;
    QVariantList values;
    for (const char* use : kUses) {
        tests << QStringLiteral("exists(select 1 from %1)").arg(QLatin1String(use));
        values << code;
    }
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select (%1) as used").arg(tests.join(QStringLiteral(" or "))),
                                   values);
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    return r.readInt(QStringLiteral("used")) != 0;
}

CategoryResult addCategory(db::Connection* connection, const CategoryRecord& c, const QList<VenueChoice>& venues,
                           const QDate& createdOn, bool mirrorToWeb)
{
    return inTransaction(connection, [&]() -> CategoryResult {
        db::DbError error;
        const std::optional<bool> exists = codeExists(connection, c.code, &error);
        if (!exists)
            return failed(connection, error);
        if (*exists)
            return outcome(CategoryOutcome::DuplicateCode);
        db::SqlStatus st = db::runSql(
            connection,
            QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {c.code, c.name, flag(c.enabled), db::dateOrNull(c.opensAt), db::dateOrNull(c.closesAt), c.maxCountedItems,
             flag(c.usesMembership), createdOn});
        // A code another client took since the check fails the write like
        // any refused statement.
        if (!st.ok)
            return failed(connection, st.error);
        if (mirrorToWeb &&
            !mirror(connection,
                    QStringLiteral("insert into cms_mxlb (mxlb, lbsm, sfxs) values (?, ?, ?) "
                                   "on duplicate key update lbsm=values(lbsm), sfxs=values(sfxs)"),
                    {c.code, c.name, flag(c.enabled)}))
            return failed(connection);
        if (!writeVenues(connection, c.code, venues, &error))
            return failed(connection, error);
        return outcome(CategoryOutcome::Done);
    });
}

std::optional<StoredCategory> readCategory(db::Connection* connection, const QString& code)
{
    db::DbError error;
    CategoryRead read = readStored(connection, code, false, &error);
    return read.ok ? read.found : std::nullopt;
}

CategoryResult modifyCategory(db::Connection* connection, const StoredCategory& seen, const CategoryRecord& c,
                              const QList<VenueChoice>& venues, bool mirrorToWeb)
{
    const QString oldCode = seen.record.code;
    // The server compares codes without letter case and trailing blanks: "b "
    // retyped as "B" is the same category, and nothing that names it changes.
    const bool codeChanges = db::collationKey(oldCode) != db::collationKey(c.code);
    return inTransaction(connection, [&]() -> CategoryResult {
        db::DbError error;
        // Locked first, so that no item, entry or assignment can be added
        // under the old code meanwhile, and so that the reads below see all
        // that was committed before the lock was granted.
        const CategoryRead now = readStored(connection, oldCode, true, &error);
        if (!now.ok)
            return failed(connection, error);
        if (now.found != seen)
            return outcome(CategoryOutcome::Changed);
        if (codeChanges) {
            const std::optional<bool> exists = codeExists(connection, c.code, &error, oldCode);
            if (!exists)
                return failed(connection, error);
            if (*exists)
                return outcome(CategoryOutcome::DuplicateCode);
            const std::optional<bool> used = categoryCodeInUse(connection, oldCode);
            if (!used)
                return failed(connection);
            if (*used)
                return outcome(CategoryOutcome::CodeInUse);
        }
        db::SqlStatus st = db::runSql(
            connection,
            QStringLiteral("update zvk_mxlb set lbdm=?, lbmc=?, sfqy=?, qsrq=?, jsrq=?, zdxzxm=?, hyz=? where lbdm=?"),
            {c.code, c.name, flag(c.enabled), db::dateOrNull(c.opensAt), db::dateOrNull(c.closesAt), c.maxCountedItems,
             flag(c.usesMembership), oldCode});
        // A code another client took since the check fails the write like
        // any refused statement.
        if (!st.ok)
            return failed(connection, st.error);
        if (st.rows == 0)
            return outcome(CategoryOutcome::Changed);
        if (mirrorToWeb && !mirror(connection, QStringLiteral("update cms_mxlb set mxlb=?, lbsm=?, sfxs=? where mxlb=?"),
                                   {c.code, c.name, flag(c.enabled), oldCode}))
            return failed(connection);
        // The venues belong to the category: they move with its code and keep
        // what their units entered for it.
        if (oldCode != c.code) {
            st = db::runSql(connection, QStringLiteral("update zvk_mxjsdw set mxlb=? where mxlb=?"),
                            {c.code, oldCode});
            if (!st.ok)
                return failed(connection, st.error);
        }
        if (!writeVenues(connection, c.code, venues, &error))
            return failed(connection, error);
        const CategoryRead written = readStored(connection, c.code, true, &error);
        if (!written.ok)
            return failed(connection, error);
        CategoryResult done = outcome(CategoryOutcome::Done);
        done.stored = written.found;
        return done;
    });
}

CategoryResult deleteCategory(db::Connection* connection, const StoredCategory& seen, bool mirrorToWeb)
{
    const QString code = seen.record.code;
    return inTransaction(connection, [&]() -> CategoryResult {
        db::DbError error;
        // Locked before its items and registrations are looked for (and
        // before any plain read, so that they see every row committed until
        // then), so that none can be added under it meanwhile.
        const CategoryRead now = readStored(connection, code, true, &error);
        if (!now.ok)
            return failed(connection, error);
        if (now.found != seen)
            return outcome(CategoryOutcome::Changed);
        db::ResultSet items = db::runQuery(
            connection, QStringLiteral("select count(*) from zvk_mxxm where lbdm=? lock in share mode"), {code});
        if (!items.isValid())
            return failed(connection, items.error());
        if (items.readInt(QStringLiteral("count(*)")) > 0)
            return outcome(CategoryOutcome::HasItems);
        const std::optional<QList<Holder>> holders = categoryHolders(connection, code, &error);
        if (!holders)
            return failed(connection, error);
        if (!holders->isEmpty()) {
            CategoryResult held = outcome(CategoryOutcome::InUse);
            held.holders = *holders;
            return held;
        }
        // Judges' assignments are rights in the category, not data of it:
        // they go with it, as its venues do.
        for (const char* sql : {"delete from zvk_cpzc where zclb=?", "delete from zvk_mxjsdw where mxlb=?"}) {
            const db::SqlStatus st = db::runSql(connection, QString::fromLatin1(sql), {code});
            if (!st.ok)
                return failed(connection, st.error);
        }
        const db::SqlStatus st = db::runSql(connection, QStringLiteral("delete from zvk_mxlb where lbdm=?"), {code});
        if (!st.ok)
            return failed(connection, st.error);
        if (st.rows == 0)
            return outcome(CategoryOutcome::Changed);
        if (mirrorToWeb && !mirror(connection, QStringLiteral("delete from cms_mxlb where mxlb=?"), {code}))
            return failed(connection);
        return outcome(CategoryOutcome::Done);
    });
}

}  // namespace setup

namespace setup {

bool isVenueTakenUp(const QString& qzcs, const QString& sfcy)
{
    return qzcs == db::YesNoFlag::Yes || sfcy == db::YesNoFlag::Yes;
}

}  // namespace setup
