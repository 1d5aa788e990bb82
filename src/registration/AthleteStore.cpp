/*
 * Deletes one athlete's entry rows, or all of a unit's rows in a category, and counts their score
 * records. Both public deletes pass a conditional delete statement, its values and a score counter
 * to deleteAndRecount. That function locks the category and form, deletes, and recounts the form's
 * totals inside db::runForOutcome. The step where the work stopped becomes the
 * AthleteDeleteOutcome. The two score counters are public too and share countOf.
 */
#include "registration/AthleteStore.h"

#include "db/OutcomeTransaction.h"

#include <functional>

namespace registration {

namespace {
// Returns the integer column "n" of the first result, or nothing when the query fails, so every
// statement given here must alias its count as n.
std::optional<qint64> countOf(db::Connection* connection, const QString& sql, const QVariantList& values)
{
    db::ResultSet r = db::runQuery(connection, sql, values);
    if (!r.isValid())
        return std::nullopt;
    return r.readInt(QStringLiteral("n"));
}

// Runs the delete and the recount of the unit's form in one transaction.
// The category and then the form are locked first, in the order every save
// of the category takes them, so a save and a delete wait for each other
// instead of deadlocking. With a venue the form must name it.
AthleteDeleteResult deleteAndRecount(db::Connection* connection, const QString& account, const QString& category,
                                     const VenueScope& venue, const QString& deleteSql, const QVariantList& values,
                                     const std::function<std::optional<qint64>()>& scores)
{
    // The work's own failures leave their error to the transaction: the
    // last statement's.
    AthleteDeleteResult out;
    // The lambda's return value names the outcome of the work. The outcome and error of the
    // helper's result are copied into out once it returns.
    const auto run = db::runForOutcome(
        connection, AthleteDeleteOutcome::Deleted, AthleteDeleteOutcome::Failed, [&](db::DbError*) {
            // Cleared at the start of the work so totals are only ever set together with a Deleted
            // outcome.
            out = AthleteDeleteResult{};
            // Locks the category row; if the lock query fails, the work ends as Failed.
            if (!connection->query(QStringLiteral("select lbdm from zvk_mxlb where lbdm=? for update"), {category})
                     .isValid())
                return AthleteDeleteOutcome::Failed;
            QVariantList formValues{account, category};
            QString held;
            // With a venue the form must also match dddw, so a form naming another venue reads as
            // Missing, just like an absent form.
            if (venue) {
                formValues << *venue;
                held = QStringLiteral(" and dddw=?");
            }
            const db::ResultSet form = connection->query(
                QStringLiteral("select yhm from zvk_bmxxb where yhm=? and mxlb=?") + held + QStringLiteral(" for update"),
                formValues);
            if (!form.isValid())
                return AthleteDeleteOutcome::Failed;
            if (form.rowCount() == 0)
                return AthleteDeleteOutcome::Missing;
            const db::SqlStatus st = connection->exec(deleteSql, values);
            if (!st.ok)
                return AthleteDeleteOutcome::Failed;
            // Zero rows deleted means either no rows existed or the not-exists clause held them
            // back for scores. The count decides: n=3 gives HasScores, n=0 gives Missing.
            if (st.rows == 0) {
                const std::optional<qint64> n = scores();
                if (!n)
                    return AthleteDeleteOutcome::Failed;
                return *n > 0 ? AthleteDeleteOutcome::HasScores : AthleteDeleteOutcome::Missing;
            }
            // Recounted after the delete inside the same transaction, so the totals returned are
            // those of the rows left.
            const std::optional<FormTotals> totals = recountEntryFormTotals(connection, account, category);
            if (!totals)
                return AthleteDeleteOutcome::Failed;
            out.totals = *totals;
            return AthleteDeleteOutcome::Deleted;
        });
    out.outcome = run.outcome;
    out.error = run.error;
    return out;
}
}  // namespace

std::optional<qint64> countAthleteScores(db::Connection* connection, const QString& account, const QString& category,
                                         const QString& entryNumber)
{
    return countOf(connection, QStringLiteral("select count(*) as n from zvk_cjb where yhm=? and lbdm=? and sfzh=?"),
                   {account, category, entryNumber});
}

std::optional<qint64> countUnitScores(db::Connection* connection, const QString& account, const QString& category)
{
    return countOf(connection, QStringLiteral("select count(*) as n from zvk_cjb where yhm=? and lbdm=?"),
                   {account, category});
}

AthleteDeleteResult deleteAthlete(db::Connection* connection, const QString& account, const QString& category,
                                  const QString& entryNumber, const VenueScope& venue)
{
    // Six placeholders: the three keys for the delete, then the same three again for the
    // not-exists subquery.
    return deleteAndRecount(
        connection, account, category, venue,
        QStringLiteral("delete from zvk_xsbm where yhm=? and lbdm=? and sfzh=? "
                       "and not exists (select 1 from zvk_cjb where yhm=? and lbdm=? and sfzh=?)"),
        {account, category, entryNumber, account, category, entryNumber},
        [&] { return countAthleteScores(connection, account, category, entryNumber); });
}

AthleteDeleteResult deleteAllAthletes(db::Connection* connection, const QString& account, const QString& category,
                                      const VenueScope& venue)
{
    // Four placeholders: account and category for the delete, then again for the subquery.
    return deleteAndRecount(connection, account, category, venue,
                            QStringLiteral("delete from zvk_xsbm where yhm=? and lbdm=? "
                                           "and not exists (select 1 from zvk_cjb where yhm=? and lbdm=?)"),
                            {account, category, account, category},
                            [&] { return countUnitScores(connection, account, category); });
}

}  // namespace registration
