/*
 * Reads the three lists of the check-in page, each as an optional vector: nothing when the query
 * failed, and an empty vector when it found no rows. Each statement gets an extra "and …dddw=?"
 * clause, with a matching bound value, only when a venue is given. A super user's reads therefore
 * span all venues.
 */
#include "checkin/CheckInStore.h"

namespace checkin {

namespace {
// Turns a result into code/name pairs using the given column names, walking from row 0 to the end.
std::optional<std::vector<CodeName>> codeNames(db::ResultSet r, const QString& code, const QString& name)
{
    if (!r.isValid())
        return std::nullopt;
    std::vector<CodeName> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(code), r.readText(name)});
    return out;
}
}  // namespace

std::optional<std::vector<CodeName>> readCheckInCompetitions(db::Connection* connection,
                                                             const registration::VenueScope& venue)
{
    // The venue's ? is the only placeholder in this statement, so it is the only bound value.
    QVariantList values;
    if (venue)
        values << *venue;
    // %1 becomes either the venue clause or nothing. Both the clause and the preceding text end in
    // a space, so "order by" is always separated.
    return codeNames(db::runQuery(connection,
                                  QStringLiteral("select distinct v.mxlb, m.lbmc from zvk_dddw d "
                                                 "join zvk_mxjsdw v on d.dwmc=v.dddw join zvk_mxlb m on v.mxlb=m.lbdm "
                                                 "where (v.sfcy='Y' or v.qzcs='Y') and m.sfqy='Y' %1"
                                                 "order by v.mxlb")
                                      .arg(venue ? QStringLiteral("and v.dddw=? ") : QString()),
                                  values),
                     QStringLiteral("mxlb"), QStringLiteral("lbmc"));
}

std::optional<std::vector<RegisteredUnit>> readRegisteredUnits(db::Connection* connection, const QString& category,
                                                                const registration::VenueScope& venue)
{
    // The category is bound first and the venue second, matching the order of the two
    // placeholders.
    QVariantList values{category};
    if (venue)
        values << *venue;
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select distinct b.xx, b.yhm from zvk_bmxxb b "
                                                  "join zvk_mxlb m on m.lbdm=b.mxlb "
                                                  "where m.sfqy='Y' and b.mxlb=? %1order by b.xx, b.yhm")
                                       .arg(venue ? QStringLiteral("and b.dddw=? ") : QString()),
                                   values);
    if (!r.isValid())
        return std::nullopt;
    std::vector<RegisteredUnit> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("xx")), r.readText(QStringLiteral("yhm"))});
    return out;
}

std::optional<std::vector<CodeName>> readUnitCategories(db::Connection* connection, const QString& account,
                                                        const registration::VenueScope& venue)
{
    QVariantList values{account};
    if (venue)
        values << *venue;
    // The account is bound first and the venue second, matching the placeholders; categories come
    // ordered by lbdm.
    return codeNames(db::runQuery(connection,
                                  QStringLiteral("select m.lbdm, m.lbmc from zvk_mxlb m "
                                                 "join zvk_bmxxb b on b.mxlb=m.lbdm "
                                                 "where m.sfqy='Y' and b.yhm=? %1order by m.lbdm")
                                      .arg(venue ? QStringLiteral("and b.dddw=? ") : QString()),
                                  values),
                     QStringLiteral("lbdm"), QStringLiteral("lbmc"));
}

}  // namespace checkin
