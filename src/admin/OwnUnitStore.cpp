/*
 * Reads and writes the account's own host unit, its venue per category and the form summaries.
 * readVenue and saveOwnHostUnit share venueOfRow, so a save compares the locked venue row field by
 * field with the VenueRecord the page read, and sameContacts does the same for the host unit's
 * contacts. Both summary reads come from one query with a swappable condition, and summaryColumns
 * and summaryGridRows turn its rows into the ten grid columns.
 */
#include "admin/OwnUnitStore.h"

#include "db/Codes.h"
#include "db/OutcomeTransaction.h"

namespace admin::ownunit {

namespace {
// %1 is the condition from readVenueSummary or readOwnSummary, whose bound value comes before the
// category. The inner join drops forms without entries in their own group; grouping by b.yhm keeps
// one row per form, so n counts that form's entries, and rows come out by group, then account.
const QString kSummarySelect = QStringLiteral(
    "select b.xx, b.zb, b.lxdh, b.ldxm, b.lddh, b.jlxm, b.jldh, b.csrs, count(*) as n "
    "from zvk_bmxxb b join zvk_xsbm x on x.yhm=b.yhm and x.lbdm=b.mxlb and x.zb=b.zb "
    "where %1 and b.mxlb=? "
    "group by b.xx, b.zb, b.lxdh, b.ldxm, b.lddh, b.jlxm, b.jldh, b.csrs, b.yhm order by b.zb, b.yhm");

std::optional<std::vector<SummaryRow>> readSummary(db::Connection* connection, const QString& condition,
                                                   const QVariantList& values)
{
    db::ResultSet r = db::runQuery(connection, kSummarySelect.arg(condition), values);
    // A failed query gives nothing, which the page can tell apart from a read with no rows, an
    // empty vector.
    if (!r.isValid())
        return std::nullopt;
    std::vector<SummaryRow> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        SummaryRow s;
        s.unitName = r.readText(QStringLiteral("xx"));
        s.group = static_cast<int>(r.readInt(QStringLiteral("zb")));
        s.phone = r.readText(QStringLiteral("lxdh"));
        s.leaderName = r.readText(QStringLiteral("ldxm"));
        s.leaderPhone = r.readText(QStringLiteral("lddh"));
        s.coachName = r.readText(QStringLiteral("jlxm"));
        s.coachPhone = r.readText(QStringLiteral("jldh"));
        s.athletes = static_cast<int>(r.readInt(QStringLiteral("csrs")));
        s.entries = static_cast<int>(r.readInt(QStringLiteral("n")));
        out.push_back(s);
    }
    return out;
}

// The five fields a save compares; the same reader serves readVenue and the locked row in
// saveOwnHostUnit, so both sides of the comparison are built alike.
VenueRecord venueOfRow(const db::ResultSet& r)
{
    VenueRecord v;
    v.announcement = r.readText(QStringLiteral("jsgg"));
    v.competitionAt = r.readDateTime(QStringLiteral("jsrq"));
    v.deadlineAt = r.readDateTime(QStringLiteral("jsbmjz"));
    v.participation = r.readText(QStringLiteral("sfcy"));
    v.forced = r.readText(QStringLiteral("qzcs"));
    return v;
}

// True only when all six contact columns equal what the page read.
bool sameContacts(const db::ResultSet& r, const HostUnitContacts& u)
{
    return r.readText(QStringLiteral("dwdz")) == u.address && r.readText(QStringLiteral("xxfz")) == u.unitHead &&
           r.readText(QStringLiteral("xxdh")) == u.unitPhone && r.readText(QStringLiteral("jsfz")) == u.competitionHead &&
           r.readText(QStringLiteral("jsdh")) == u.competitionPhone && r.readText(QStringLiteral("xxjj")) == u.profile;
}
}  // namespace

VenueRead readVenue(db::Connection* connection, const QString& category, const QString& hostUnit)
{
    VenueRead out;
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select jsgg, jsrq, jsbmjz, sfcy, xxcjlr, qzcs from zvk_mxjsdw where mxlb=? and dddw=?"),
        {category, hostUnit});
    if (!r.isValid())
        return out;
    // ok marks only that the query ran; exists then tells whether the host unit has a venue row
    // for the category, and venue stays default when it has none.
    out.ok = true;
    out.exists = r.rowCount() > 0;
    if (out.exists)
        out.venue = venueOfRow(r);
    return out;
}

OwnHostSaveResult saveOwnHostUnit(db::Connection* connection, const QString& hostUnit, const HostUnitContacts& read,
                                  const HostUnitContacts& u, const std::optional<VenueChange>& venue)
{
    // Per the header, only Saved keeps the writes; any other outcome the lambda returns leaves
    // nothing written, and a failed statement's error comes back beside Failed.
    const auto run = db::runForOutcome(connection, OwnHostSave::Saved, OwnHostSave::Failed, [&](db::DbError* error) {
        // Copies the statement's error out to the caller and gives Failed.
        auto failed = [&](const db::DbError& why) {
            *error = why;
            return OwnHostSave::Failed;
        };
        // Both rows are locked and compared before anything is written, the
        // venue first: every transaction that locks a venue row and its host
        // unit's row takes them in that order (a unit's form save does, and
        // the write check of a host unit's account locks the host unit at the
        // first write), so two saves of them wait instead of deadlocking. The
        // venue is locked before the forms are counted, so the count and the
        // withdrawal see the same registrations.
        db::ResultSet row;
        if (venue) {
            row = connection->query(QStringLiteral("select jsgg, jsrq, jsbmjz, sfcy, qzcs from zvk_mxjsdw "
                                                   "where mxlb=? and dddw=? for update"),
                                    {venue->category, hostUnit});
            if (!row.isValid())
                return failed(row.error());
            // A missing row or any differing field, forced included, means the venue changed since
            // it was read.
            if (row.rowCount() == 0 || venueOfRow(row) != venue->read)
                return OwnHostSave::Changed;
        }
        db::ResultSet unit = connection->query(
            QStringLiteral("select dwdz, xxfz, xxdh, jsfz, jsdh, xxjj from zvk_dddw where dwmc=? for update"), {hostUnit});
        if (!unit.isValid())
            return failed(unit.error());
        // Checked even without a venue part, so contacts are never written over values the page
        // did not see.
        if (unit.rowCount() == 0 || !sameContacts(unit, read))
            return OwnHostSave::Changed;
        db::SqlStatus st = connection->exec(
            QStringLiteral("update zvk_dddw set dwdz=?, xxfz=?, xxdh=?, jsfz=?, jsdh=?, xxjj=? where dwmc=?"),
            {u.address, u.unitHead, u.unitPhone, u.competitionHead, u.competitionPhone, u.profile, hostUnit});
        // Zero rows updated counts as a failure, not as a save.
        if (!st.ok || st.rows == 0)
            return failed(st.error);
        // Without a venue part the contact update alone is the save.
        if (!venue)
            return OwnHostSave::Saved;
        // A forced venue is always held, whatever the radios say.
        const QString participation =
            row.readText(QStringLiteral("qzcs")) == db::YesNoFlag::Yes ? db::YesNoFlag::Yes : venue->participation;
        // Withdrawing is checked against every form of the category naming this host unit, with
        // entries or not; a single such form gives HasRegistrations and the contact update is not
        // kept either.
        if (participation == db::YesNoFlag::No) {
            db::ResultSet forms = connection->query(
                QStringLiteral("select count(*) as n from zvk_bmxxb where dddw=? and mxlb=?"), {hostUnit, venue->category});
            if (!forms.isValid())
                return failed(forms.error());
            if (forms.readInt(QStringLiteral("n")) > 0)
                return OwnHostSave::HasRegistrations;
        }
        // Writes the page's values over the row locked above and empties xxcjlr.
        st = connection->exec(QStringLiteral("update zvk_mxjsdw set jsgg=?, sfcy=?, jsrq=?, jsbmjz=?, xxcjlr='' "
                                             "where mxlb=? and dddw=?"),
                              {venue->announcement, participation, venue->competitionAt, venue->deadlineAt,
                               venue->category, hostUnit});
        if (!st.ok || st.rows == 0)
            return failed(st.error);
        return OwnHostSave::Saved;
    });
    return {run.outcome, run.error};
}

std::optional<EntrantVenue> readEntrantVenue(db::Connection* connection, const QString& account,
                                             const QString& category)
{
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select d.dwmc, d.dwdz, d.xxfz, d.xxdh, d.jsfz, d.jsdh, d.xxjj, d.szqy, v.jsgg, v.jsrq, v.jsbmjz "
                       "from zvk_bmxxb b join zvk_mxjsdw v on v.mxlb=b.mxlb and v.dddw=b.dddw "
                       "join zvk_dddw d on d.dwmc=b.dddw where b.yhm=? and b.mxlb=?"),
        {account, category});
    if (!r.isValid())
        return std::nullopt;
    EntrantVenue v;
    v.name = r.readText(QStringLiteral("dwmc"));
    v.address = r.readText(QStringLiteral("dwdz"));
    v.unitHead = r.readText(QStringLiteral("xxfz"));
    v.unitPhone = r.readText(QStringLiteral("xxdh"));
    v.competitionHead = r.readText(QStringLiteral("jsfz"));
    v.competitionPhone = r.readText(QStringLiteral("jsdh"));
    v.profile = r.readText(QStringLiteral("xxjj"));
    v.region = r.readText(QStringLiteral("szqy"));
    v.announcement = r.readText(QStringLiteral("jsgg"));
    // The texts are read whatever the row count; only the dates wait for a row, so without one
    // they stay default-constructed, invalid QDateTime values.
    if (r.rowCount() > 0) {
        v.competitionAt = r.readDateTime(QStringLiteral("jsrq"));
        v.deadlineAt = r.readDateTime(QStringLiteral("jsbmjz"));
    }
    return v;
}

std::optional<std::vector<SummaryRow>> readVenueSummary(db::Connection* connection, const QString& hostUnit,
                                                        const QString& category)
{
    // The host unit binds the condition's placeholder, the category the b.mxlb one.
    return readSummary(connection, QStringLiteral("b.dddw=?"), {hostUnit, category});
}

std::optional<std::vector<SummaryRow>> readOwnSummary(db::Connection* connection, const QString& account,
                                                      const QString& category)
{
    // The same query keyed by the account's own form instead of the venue.
    return readSummary(connection, QStringLiteral("b.yhm=?"), {account, category});
}

const QList<SummaryColumn>& summaryColumns()
{
    // Built once on first call; its order is the order of the texts in each row of
    // summaryGridRows.
    static const QList<SummaryColumn> columns = {
        {QStringLiteral("序号"), 40},      {QStringLiteral("参赛单位"), 200}, {QStringLiteral("组别"), 40},
        {QStringLiteral("联系电话"), 100}, {QStringLiteral("领队姓名"), 60},  {QStringLiteral("领队电话"), 100},
        {QStringLiteral("教练姓名"), 60},  {QStringLiteral("教练电话"), 100}, {QStringLiteral("参赛人数"), 80},
        {QStringLiteral("参赛人项"), 80},
    };
    return columns;
}

QList<QStringList> summaryGridRows(const std::vector<SummaryRow>& rows)
{
    QList<QStringList> out;
    // Sums in qint64 so many forms cannot overflow an int total.
    qint64 athletes = 0;
    qint64 entries = 0;
    int number = 0;
    for (const SummaryRow& s : rows) {
        out << QStringList{QString::number(++number), s.unitName, db::groupNameOrNumber(s.group), s.phone,
                           s.leaderName, s.leaderPhone, s.coachName, s.coachPhone, QString::number(s.athletes),
                           QString::number(s.entries)};
        athletes += s.athletes;
        entries += s.entries;
    }
    // Ten empty texts with the label in column 0 and the sums under 参赛人数 and 参赛人项, columns 8 and
    // 9; forms of 5 and 3 athletes give 8. With no forms the result is only this row, with 0 and
    // 0.
    QStringList last(summaryColumns().size());
    last[0] = QStringLiteral("合计");
    last[8] = QString::number(athletes);
    last[9] = QString::number(entries);
    out << last;
    return out;
}

}  // namespace admin::ownunit
