#include "registration/AthleteStore.h"

#include <functional>

namespace registration {

namespace {
std::optional<qint64> countOf(db::Connection* connection, const QString& sql, const QVariantList& values)
{
    db::ResultSet r = db::runQuery(connection, sql, values);
    if (!r.isValid())
        return std::nullopt;
    return r.readInt(QStringLiteral("n"));
}

// " and the form names the venue" for a delete held to one.
QString formAtVenue(const VenueScope& venue, const QString& account, const QString& category, QVariantList& values)
{
    if (!venue)
        return {};
    values << account << category << *venue;
    return QStringLiteral(" and exists (select 1 from zvk_bmxxb f where f.yhm=? and f.mxlb=? and f.dddw=?)");
}

// False only when venue is given and the form is known to lie outside it.
bool withinVenue(db::Connection* connection, const QString& account, const QString& category, const VenueScope& venue)
{
    return !venue || formWithinVenue(connection, account, category, venue).value_or(true);
}

AthleteDeleteOutcome outcomeOf(const db::SqlStatus& st, const std::function<std::optional<qint64>()>& scores,
                               db::DbError* error)
{
    if (!st.ok) {
        if (error)
            *error = st.error;
        return AthleteDeleteOutcome::Failed;
    }
    if (st.rows > 0)
        return AthleteDeleteOutcome::Deleted;
    const std::optional<qint64> n = scores();
    if (!n)
        return AthleteDeleteOutcome::Failed;
    return *n > 0 ? AthleteDeleteOutcome::HasScores : AthleteDeleteOutcome::Missing;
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

AthleteDeleteOutcome deleteAthlete(db::Connection* connection, const QString& account, const QString& category,
                                   const QString& entryNumber, db::DbError* error, const VenueScope& venue)
{
    QVariantList values{account, category, entryNumber, account, category, entryNumber};
    const QString held = formAtVenue(venue, account, category, values);
    const db::SqlStatus st = db::runSql(
        connection,
        QStringLiteral("delete from zvk_xsbm where yhm=? and lbdm=? and sfzh=? "
                       "and not exists (select 1 from zvk_cjb where yhm=? and lbdm=? and sfzh=?)") + held,
        values);
    if (st.ok && st.rows == 0 && !withinVenue(connection, account, category, venue))
        return AthleteDeleteOutcome::Missing;
    return outcomeOf(st, [&] { return countAthleteScores(connection, account, category, entryNumber); }, error);
}

AthleteDeleteOutcome deleteAllAthletes(db::Connection* connection, const QString& account, const QString& category,
                                       db::DbError* error, const VenueScope& venue)
{
    QVariantList values{account, category, account, category};
    const QString held = formAtVenue(venue, account, category, values);
    const db::SqlStatus st = db::runSql(
        connection,
        QStringLiteral("delete from zvk_xsbm where yhm=? and lbdm=? "
                       "and not exists (select 1 from zvk_cjb where yhm=? and lbdm=?)") + held,
        values);
    if (st.ok && st.rows == 0 && !withinVenue(connection, account, category, venue))
        return AthleteDeleteOutcome::Missing;
    return outcomeOf(st, [&] { return countUnitScores(connection, account, category); }, error);
}

}  // namespace registration
