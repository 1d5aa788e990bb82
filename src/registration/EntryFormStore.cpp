/*
 * Holds the SQL statements on registration forms (zvk_bmxxb) and the category tables the form area
 * reads, all run through db::runQuery or db::runSql. Results wrapped in std::optional come back
 * empty when the statement failed, so callers can tell a failed read from an empty answer.
 * editedFormColumns is the single ordered column list behind insertEntryForm, updateEntryForm and
 * the comparison in sameEditedColumns. venueClause appends the venue condition and its value last,
 * so every statement that uses it binds its own placeholders first.
 */
#include "registration/EntryFormStore.h"

#include "db/Codes.h"

#include <algorithm>

namespace registration {

namespace {
// " and dddw=?" with its value when the statement is held to a venue.
QString venueClause(const VenueScope& venue, QVariantList& values, const QString& column = QStringLiteral("dddw"))
{
    // Without a venue, values is left unchanged and no condition is added.
    if (!venue)
        return {};
    // The value is appended at the end, so the caller must already have pushed every earlier
    // placeholder's value.
    values << *venue;
    return QStringLiteral(" and %1=?").arg(column);
}

// Index i of this array is the column of EntryFormRecord::lodging[i], both when reading a row and
// when writing one.
const std::array<QString, 8> kLodgingColumns = {
    QStringLiteral("ldbzsrs"), QStringLiteral("ldbzsts"), QStringLiteral("ldgzsrs"), QStringLiteral("ldgzsts"),
    QStringLiteral("xsbzsrs"), QStringLiteral("xsbzsts"), QStringLiteral("xsgzsrs"), QStringLiteral("xsgzsts")};
}  // namespace

std::vector<CategoryRow> readEnabledCategories(db::Connection* connection)
{
    std::vector<CategoryRow> out;
    // Categories come back ordered by code, with only rows whose sfqy is 'Y'.
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select lbdm, lbmc, qsrq, jsrq from zvk_mxlb where sfqy='Y' order by lbdm"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc")),
                       r.readDateTime(QStringLiteral("qsrq")), r.readDateTime(QStringLiteral("jsrq"))});
    return out;
}

std::optional<CategoryRules> readCategoryRules(db::Connection* connection, const QString& category)
{
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select qsrq, jsrq, zdxzxm, hyz from zvk_mxlb where lbdm=?"), {category});
    // A category with no row gives nothing, the same as a failed read.
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    CategoryRules rules;
    rules.opensAt = r.readDateTime(QStringLiteral("qsrq"));
    rules.closesAt = r.readDateTime(QStringLiteral("jsrq"));
    rules.maxItemsPerAthlete = static_cast<int>(r.readInt(QStringLiteral("zdxzxm")));
    rules.usesMembership = r.readText(QStringLiteral("hyz"));
    return rules;
}

std::optional<QStringList> offeredHostUnits(db::Connection* connection, const QString& category)
{
    // Uses the same offering condition as lockOfferingVenue, so the list matches what a save will
    // accept; the join keeps only venues of this category, sorted by host unit name.
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select d.dwmc from zvk_dddw d join zvk_mxjsdw v on v.dddw=d.dwmc and v.mxlb=? "
                       "where (user2<>'无' and user2 is not null) "
                       "and (qzcs='Y' OR (qzcs<>'Y' AND sfcy='Y')) order by d.dwmc"),
        {category});
    if (!r.isValid())
        return std::nullopt;
    QStringList out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out << r.readText(QStringLiteral("dwmc"));
    return out;
}

std::optional<QList<int>> categoryGroupSets(db::Connection* connection, const QString& category)
{
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select distinct xmdyzb from zvk_mxxm where lbdm=?"), {category});
    if (!r.isValid())
        return std::nullopt;
    QList<int> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out << static_cast<int>(r.readInt(QStringLiteral("xmdyzb")));
    return out;
}

QList<int> groupsOfferedBySets(const QList<int>& sets)
{
    QList<int> out;
    // Groups follow the order of db::kGroupCodes, and each appears at most once however many sets
    // offer it; an empty sets list gives an empty result.
    for (int g : db::kGroupCodes)
        if (std::any_of(sets.begin(), sets.end(), [g](int s) { return db::groupSetOffers(s, g); }))
            out << g;
    return out;
}

EntryFormRecord entryFormFromRow(const db::ResultSet& r)
{
    EntryFormRecord f;
    f.unitName = r.readText(QStringLiteral("xx"));
    f.address = r.readText(QStringLiteral("xxdz"));
    f.postcode = r.readText(QStringLiteral("yb"));
    f.phone = r.readText(QStringLiteral("lxdh"));
    f.group = static_cast<int>(r.readInt(QStringLiteral("zb")));
    f.expectedAthletes = static_cast<int>(r.readInt(QStringLiteral("yjcsrs")));
    f.leaderNames = r.readText(QStringLiteral("ldxm"));
    f.leaderPhone = r.readText(QStringLiteral("lddh"));
    f.coachNames = r.readText(QStringLiteral("jlxm"));
    f.coachPhone = r.readText(QStringLiteral("jldh"));
    // Reads the eight lodging columns in kLodgingColumns order into lodging[0] through lodging[7].
    for (size_t i = 0; i < kLodgingColumns.size(); ++i)
        f.lodging[i] = static_cast<int>(r.readInt(kLodgingColumns[i]));
    f.hostUnit = r.readText(QStringLiteral("dddw"));
    f.athletes = static_cast<int>(r.readInt(QStringLiteral("csrs")));
    f.entries = static_cast<int>(r.readInt(QStringLiteral("user6")));
    f.checkInFlag = r.readText(QStringLiteral("user5"));
    return f;
}

FormRead readEntryForm(db::Connection* connection, const QString& account, const QString& category,
                       const VenueScope& venue)
{
    FormRead out;
    QVariantList values{account, category};
    // Called after account and category are in values, so the venue value binds to the last
    // placeholder.
    const QString held = venueClause(venue, values);
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select * from zvk_bmxxb where yhm=? and mxlb=?") + held,
                                   values);
    if (!r.isValid())
        return out;
    // ok means the query ran; with no matching row, exists stays false and form keeps its
    // defaults.
    out.ok = true;
    out.exists = r.rowCount() > 0;
    if (out.exists)
        out.form = entryFormFromRow(r);
    return out;
}

const std::vector<FormColumn>& editedFormColumns()
{
    // Built once on the first call, as a function-local static.
    static const std::vector<FormColumn> columns = [] {
        std::vector<FormColumn> c{
            {QStringLiteral("xx"), [](const EntryFormRecord& f) { return QVariant(f.unitName); }},
            {QStringLiteral("xxdz"), [](const EntryFormRecord& f) { return QVariant(f.address); }},
            {QStringLiteral("yb"), [](const EntryFormRecord& f) { return QVariant(f.postcode); }},
            {QStringLiteral("lxdh"), [](const EntryFormRecord& f) { return QVariant(f.phone); }},
            {QStringLiteral("yjcsrs"), [](const EntryFormRecord& f) { return QVariant(f.expectedAthletes); }},
            {QStringLiteral("ldxm"), [](const EntryFormRecord& f) { return QVariant(f.leaderNames); }},
            {QStringLiteral("lddh"), [](const EntryFormRecord& f) { return QVariant(f.leaderPhone); }},
            {QStringLiteral("jlxm"), [](const EntryFormRecord& f) { return QVariant(f.coachNames); }},
            {QStringLiteral("jldh"), [](const EntryFormRecord& f) { return QVariant(f.coachPhone); }},
        };
        for (size_t i = 0; i < kLodgingColumns.size(); ++i)
            c.push_back({kLodgingColumns[i], [i](const EntryFormRecord& f) { return QVariant(f.lodging[i]); }});
        // dddw must stay last, because updateEntryForm drops the last column to keep the host unit
        // unchanged.
        c.push_back({QStringLiteral("dddw"), [](const EntryFormRecord& f) { return QVariant(f.hostUnit); }});
        return c;
    }();
    return columns;
}

namespace {
QVariantList editedValues(const EntryFormRecord& f)
{
    QVariantList v;
    for (const FormColumn& c : editedFormColumns())
        v << c.value(f);
    return v;
}

QStringList editedColumns()
{
    QStringList names;
    for (const FormColumn& c : editedFormColumns())
        names << c.name;
    return names;
}
}  // namespace

db::SqlStatus insertEntryForm(db::Connection* connection, const QString& account, const QString& category,
                              const EntryFormRecord& form)
{
    // The fixed columns are followed by the 18 edited ones (9 text and number columns, 8 lodging
    // counts, dddw), giving 22 columns and 22 placeholders; csrs starts at 0, and user6 is not
    // written.
    const QStringList columns = QStringList{QStringLiteral("yhm"), QStringLiteral("mxlb"), QStringLiteral("zb"),
                                            QStringLiteral("csrs")} +
                                editedColumns();
    QVariantList values{account, category, form.group, 0};
    values << editedValues(form);
    return db::runSql(connection,
                      QStringLiteral("insert into zvk_bmxxb (%1) values (%2)")
                          .arg(columns.join(QLatin1Char(',')),
                               QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                      values);
}

db::SqlStatus updateEntryForm(db::Connection* connection, const QString& account, const QString& category,
                              const EntryFormRecord& form, bool writeHostUnit, const VenueScope& venue,
                              const std::optional<QString>& checkInFlag)
{
    QStringList columns = editedColumns();
    QVariantList values = editedValues(form);
    // Dropping the last column and value removes dddw from the update.
    if (!writeHostUnit) {  // dddw is the last of them
        columns.removeLast();
        values.removeLast();
    }
    if (checkInFlag) {
        columns << QStringLiteral("user5");
        values << *checkInFlag;
    }
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral("=?");
    // The order of values matches the placeholders: the set values, then account and category,
    // then the venue. For example, 18 set values plus account, category and venue make 21.
    values << account << category;
    const QString held = venueClause(venue, values);
    return db::runSql(
        connection,
        QStringLiteral("update zvk_bmxxb set %1 where yhm=? and mxlb=?").arg(sets.join(QLatin1Char(','))) + held,
        values);
}

FormDeleteOutcome deleteEntryForm(db::Connection* connection, const QString& account, const QString& category,
                                  db::DbError* error, const VenueScope& venue)
{
    // account and category appear twice: once for the form row and once for the subquery on
    // zvk_xsbm.
    QVariantList values{account, category, account, category};
    const QString held = venueClause(venue, values);
    db::SqlStatus st = db::runSql(
        connection,
        QStringLiteral("delete from zvk_bmxxb where yhm=? and mxlb=? "
                       "and not exists (select 1 from zvk_xsbm where yhm=? and lbdm=?)") + held,
        values);
    if (!st.ok) {
        if (error)
            *error = st.error;
        return FormDeleteOutcome::Failed;
    }
    if (st.rows > 0)
        return FormDeleteOutcome::Deleted;
    // No row was deleted. A form outside the venue counts as Missing before any entries are
    // counted.
    if (venue) {
        const std::optional<bool> within = formWithinVenue(connection, account, category, venue);
        if (!within)
            return FormDeleteOutcome::Failed;
        if (!*within)
            return FormDeleteOutcome::Missing;
    }
    // These reads run after the delete as separate statements. Entries give HasEntries, and no
    // entries mean the form was absent.
    const std::optional<qint64> entries = countUnitEntries(connection, account, category);
    if (!entries)
        return FormDeleteOutcome::Failed;
    return *entries > 0 ? FormDeleteOutcome::HasEntries : FormDeleteOutcome::Missing;
}

std::optional<qint64> countUnitEntries(db::Connection* connection, const QString& account, const QString& category)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select count(*) as n from zvk_xsbm where yhm=? and lbdm=?"),
                                   {account, category});
    if (!r.isValid())
        return std::nullopt;
    return r.readInt(QStringLiteral("n"));
}

std::optional<FormTotals> recountEntryFormTotals(db::Connection* connection, const QString& account,
                                                 const QString& category)
{
    // csrs counts distinct sfzh and user6 counts every entry row: one athlete entered in two items
    // gives csrs 1 and user6 2.
    db::SqlStatus st = db::runSql(
        connection,
        QStringLiteral("update zvk_bmxxb set "
                       "csrs=(select count(distinct sfzh) from zvk_xsbm where yhm=? and lbdm=?), "
                       "user6=(select count(sfzh) from zvk_xsbm where yhm=? and lbdm=?) "
                       "where yhm=? and mxlb=?"),
        {account, category, account, category, account, category});
    // A form that does not exist updates no row and is reported as nothing, as a failed statement
    // is.
    if (!st.ok || st.rows == 0)
        return std::nullopt;
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select csrs, user6 from zvk_bmxxb where yhm=? and mxlb=?"),
                                   {account, category});
    if (!r.isValid() || r.rowCount() == 0)
        return std::nullopt;
    return FormTotals{static_cast<int>(r.readInt(QStringLiteral("csrs"))),
                      static_cast<int>(r.readInt(QStringLiteral("user6")))};
}

std::optional<int> readFormAthleteCount(db::Connection* connection, const QString& account, const QString& category)
{
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select csrs from zvk_bmxxb where yhm=? and mxlb=?"), {account, category});
    if (!r.isValid())
        return std::nullopt;
    return static_cast<int>(r.readInt(QStringLiteral("csrs")));
}

std::optional<bool> formWithinVenue(db::Connection* connection, const QString& account, const QString& category,
                                    const VenueScope& venue)
{
    QVariantList values{account, category};
    const QString held = venueClause(venue, values);
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select count(*) as n from zvk_bmxxb where yhm=? and mxlb=?") + held, values);
    if (!r.isValid())
        return std::nullopt;
    return r.readInt(QStringLiteral("n")) > 0;
}

std::optional<QString> readAccountDefault(db::Connection* connection, const QString& account, AccountDefault what)
{
    // Any value other than UnitName and Address selects dwdh. The column name comes only from
    // these literals, so no caller text is formatted into the SQL.
    const QString column = what == AccountDefault::UnitName  ? QStringLiteral("gzdw")
                           : what == AccountDefault::Address ? QStringLiteral("dwdz")
                                                             : QStringLiteral("dwdh");
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select %1 from zvk_yhb where yhm=?").arg(column), {account});
    if (!r.isValid())
        return std::nullopt;
    return r.readText(column);
}

QString readHostUnitAnnouncement(db::Connection* connection, const QString& category, const QString& hostUnit)
{
    return db::runQuery(connection, QStringLiteral("select jsgg from zvk_mxjsdw where mxlb=? and dddw=?"),
                        {category, hostUnit})
        .readText(QStringLiteral("jsgg"));
}

}  // namespace registration
