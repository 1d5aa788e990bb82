/*
 * Adds, modifies and deletes host unit rows, each inside one transaction run by inTransaction, and
 * reads single rows and the account choices for the page. Modify and delete first lock the stored
 * row and compare it with the record the page read, answering Changed when they differ. Add and
 * modify check the account link against other units with a locking count. A successful add or
 * modify reads the row back under the same lock, so the page gets the stored values.
 */
#include "setup/HostUnitRecords.h"

#include "db/Codes.h"
#include "db/OutcomeTransaction.h"
#include "setup/HostUnitLink.h"

#include <functional>

namespace setup::hostunits {

namespace {
bool filled(const QString& text) { return !text.trimmed().isEmpty(); }

// Every Failed outcome carries an error: when the caller has none, a statement error is filled in,
// so the page always has a reason to show.
SaveOutcome failed(const db::DbError& error)
{
    SaveOutcome o;
    o.result = SaveResult::Failed;
    o.error = error;
    if (!o.error.isSet()) {
        o.error.kind = db::ErrorKind::Statement;
        o.error.message = QStringLiteral("no matching row");
    }
    return o;
}

db::DbError notConnected()
{
    db::DbError e;
    e.kind = db::ErrorKind::NotConnected;
    e.message = QStringLiteral("not connected");
    return e;
}

SaveOutcome outcome(SaveResult result)
{
    SaveOutcome o;
    o.result = result;
    return o;
}

const QString kUnitColumns = QStringLiteral("dwmc, dwdz, szqy, xxfz, xxdh, jsfz, jsdh, xxjj, user2");

// accountLink is always set from the row, so a record read here equals the page's seen record only
// when the stored link matches as well.
HostUnitRecord readRecord(const db::ResultSet& r)
{
    HostUnitRecord u;
    u.name = r.readText(QStringLiteral("dwmc"));
    u.address = r.readText(QStringLiteral("dwdz"));
    u.region = r.readText(QStringLiteral("szqy"));
    u.unitHead = r.readText(QStringLiteral("xxfz"));
    u.unitPhone = r.readText(QStringLiteral("xxdh"));
    u.competitionHead = r.readText(QStringLiteral("jsfz"));
    u.competitionPhone = r.readText(QStringLiteral("jsdh"));
    u.profile = r.readText(QStringLiteral("xxjj"));
    u.accountLink = r.readText(QStringLiteral("user2"));
    return u;
}

// The unit as stored now, locked for the rest of the transaction; the outer
// nullopt (with the reason in error) when the read fails, the inner one when
// there is no such unit.
std::optional<std::optional<HostUnitRecord>> lockUnit(db::Connection* c, const QString& name, db::DbError* error)
{
    db::ResultSet r = c->query(QStringLiteral("select %1 from zvk_dddw where dwmc=? for update").arg(kUnitColumns), {name});
    if (!r.isValid()) {
        *error = r.error();
        return std::nullopt;
    }
    // An empty inner optional marks a missing unit. Callers compare it with the seen record, so a
    // deleted unit reads as Changed.
    if (r.rowCount() == 0)
        return std::optional<HostUnitRecord>();
    return std::optional<HostUnitRecord>(readRecord(r));
}

// Number of units other than unitName holding link; locks what it reads so
// that two clients cannot hand out the same link at once.
std::optional<qint64> otherLinkHolders(db::Connection* c, const QString& link, const QString& unitName,
                                       db::DbError* error)
{
    db::ResultSet r = c->query(QStringLiteral("select count(*) as n from zvk_dddw where user2=? and dwmc<>? for update"),
                               {link, unitName});
    if (!r.isValid()) {
        *error = r.error();
        return std::nullopt;
    }
    return r.readInt(QStringLiteral("n"));
}
}  // namespace

// A field counts as filled only when something other than blanks remains after trimming; an
// unchosen region is empty and fails the check.
bool completeForAdd(const HostUnitRecord& r)
{
    return filled(r.name) && filled(r.address) && filled(r.unitHead) && filled(r.unitPhone) &&
           filled(r.competitionHead) && filled(r.competitionPhone) && filled(r.region);
}

bool completeForModify(const HostUnitRecord& r)
{
    return completeForAdd(r) && filled(r.profile);
}

namespace {
// Runs work in one transaction, again when the server picks it as a
// deadlock victim; a failed commit turns Saved into Failed.
SaveOutcome inTransaction(db::Connection* c, const std::function<SaveOutcome()>& work)
{
    if (!c)
        return failed(notConnected());
    SaveOutcome result;
    // work's outcome and error are copied out through result, so a successful run returns exactly
    // what work produced, including the stored record.
    const auto run = db::runForOutcome(c, SaveResult::Saved, SaveResult::Failed, [&](db::DbError* error) {
        result = work();
        *error = result.error;
        return result.result;
    });
    // When the run ends as Failed, its error is reported in place of work's result; otherwise
    // work's result is returned as it is.
    return run.outcome == SaveResult::Failed ? failed(run.error) : result;
}

// Saved, with the unit as it is stored now (read under the lock the write holds).
SaveOutcome saved(db::Connection* c, const QString& name)
{
    db::DbError error;
    // The row is read back rather than built from the input, so the page keeps what was stored,
    // such as the trimmed name. A missing row still gives Saved, with no stored record.
    const auto now = lockUnit(c, name, &error);
    if (!now)
        return failed(error);
    SaveOutcome o = outcome(SaveResult::Saved);
    o.stored = *now;
    return o;
}

SaveOutcome addInTransaction(db::Connection* c, const HostUnitRecord& typed)
{
    HostUnitRecord record = typed;
    // The name is trimmed before both the duplicate check and the insert, so " A " and "A" count
    // as the same unit.
    record.name = record.name.trimmed();
    db::ResultSet names = c->query(QStringLiteral("select count(*) as n from zvk_dddw where dwmc=?"), {record.name});
    if (!names.isValid())
        return failed(names.error());
    if (names.readInt(QStringLiteral("n")) != 0)
        return outcome(SaveResult::NameTaken);

    // An absent link, an empty one and "无" are all stored as "无". Only a real account link is
    // checked, and with no current link it is allowed only when no other unit holds it.
    const QString link = linksNoAccount(record.accountLink.value_or(QString())) ? kNoAccountLink
                                                                                : *record.accountLink;
    if (!linksNoAccount(link)) {
        db::DbError error;
        const auto holders = otherLinkHolders(c, link, record.name, &error);
        if (!holders)
            return failed(error);
        if (!linkAllowed(link, QString(), *holders))
            return outcome(SaveResult::LinkTaken);
    }

    db::SqlStatus st = c->exec(
        QStringLiteral("insert into zvk_dddw (dwmc, dwdz, szqy, xxfz, xxdh, jsfz, jsdh, xxjj, user2) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {record.name, record.address, record.region, record.unitHead, record.unitPhone, record.competitionHead,
         record.competitionPhone, record.profile, link});
    if (!st.ok)
        return failed(st.error);
    return saved(c, record.name);
}

SaveOutcome modifyInTransaction(db::Connection* c, const HostUnitRecord& seen, const HostUnitRecord& record)
{
    db::DbError error;
    const auto now = lockUnit(c, seen.name, &error);
    if (!now)
        return failed(error);
    // The whole record, link included, must match what the page read; any difference means another
    // user wrote the row in between.
    if (*now != seen)
        return outcome(SaveResult::Changed);
    const QString currentLink = seen.accountLink.value_or(QString());
    // With no choice in the combo, the record carries no link and the unit keeps the one it has.
    const QString link = record.accountLink.value_or(currentLink);

    // Keeping the current link or clearing it needs no count; only a different real link is
    // checked.
    if (!linksNoAccount(link) && link != currentLink) {
        const auto holders = otherLinkHolders(c, link, seen.name, &error);
        if (!holders)
            return failed(error);
        if (!linkAllowed(link, currentLink, *holders))
            return outcome(SaveResult::LinkTaken);
    }

    db::SqlStatus st = c->exec(
        QStringLiteral("update zvk_dddw set dwdz=?, szqy=?, xxfz=?, xxdh=?, jsfz=?, jsdh=?, xxjj=?, user2=? "
                       "where dwmc=?"),
        {record.address, record.region, record.unitHead, record.unitPhone, record.competitionHead,
         record.competitionPhone, record.profile, link, seen.name});
    if (!st.ok)
        return failed(st.error);
    // When no row is updated, the answer is Changed, the same as a mismatch.
    if (st.rows == 0)
        return outcome(SaveResult::Changed);
    return saved(c, seen.name);
}

SaveOutcome deleteInTransaction(db::Connection* c, const HostUnitRecord& seen)
{
    db::DbError error;
    const auto now = lockUnit(c, seen.name, &error);
    if (!now)
        return failed(error);
    if (*now != seen)
        return outcome(SaveResult::Changed);
    // The venues, forms and assignments that name the unit stay.
    db::SqlStatus st = c->exec(QStringLiteral("delete from zvk_dddw where dwmc=?"), {seen.name});
    if (!st.ok)
        return failed(st.error);
    if (st.rows == 0)
        return outcome(SaveResult::Changed);
    // Delete returns no stored record, since the row is gone.
    return outcome(SaveResult::Saved);
}
}  // namespace

SaveOutcome addHostUnit(db::Connection* c, const HostUnitRecord& record)
{
    return inTransaction(c, [&] { return addInTransaction(c, record); });
}

SaveOutcome modifyHostUnit(db::Connection* c, const HostUnitRecord& seen, const HostUnitRecord& record)
{
    return inTransaction(c, [&] { return modifyInTransaction(c, seen, record); });
}

SaveOutcome deleteHostUnit(db::Connection* c, const HostUnitRecord& seen)
{
    return inTransaction(c, [&] { return deleteInTransaction(c, seen); });
}

std::optional<HostUnitRecord> readHostUnit(db::Connection* c, const QString& name)
{
    db::ResultSet r = db::runQuery(c, QStringLiteral("select %1 from zvk_dddw where dwmc=?").arg(kUnitColumns), {name});
    if (r.rowCount() == 0)
        return std::nullopt;
    return readRecord(r);
}

QStringList offeredAccountLinks(db::Connection* c)
{
    // "无" comes first so the combo always offers clearing the link. After it comes each audited
    // account of the unit role, ordered by work unit and then user name.
    QStringList links{kNoAccountLink};
    db::ResultSet r =
        db::runQuery(c, QStringLiteral("select gzdw, yhm from zvk_yhb where yhlx=? and sfsh=? order by gzdw, yhm"),
                     {db::UserRole::Unit, db::YesNoFlag::Yes});
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        links << accountLinkText(r.readText(QStringLiteral("gzdw")), r.readText(QStringLiteral("yhm")));
    return links;
}

}  // namespace setup::hostunits
