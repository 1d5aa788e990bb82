/*
 * Saves the unit's own form inside one transaction per call. runSave hands the work lambda to
 * db::runForOutcome, with Saved and Failed as the outcomes it is given, and repackages the result
 * as a FormSaveResult. Every save first calls lockOfferingVenue, which locks the venue row and
 * then the host unit's row in share mode. It next locks the unit's form row for update, decides
 * the outcome from what it read, and only then writes through insertEntryForm or updateEntryForm.
 * A statement that fails stores its error through the error pointer and ends the work with Failed.
 */
#include "registration/EntryFormSave.h"

#include "db/OutcomeTransaction.h"

namespace registration {

namespace {

// Locks the venue row of the category at hostUnit, then the host unit's row
// (the order of every transaction that locks both), against a change until
// the save ends; whether the host unit offers the
// category by the rule of the host-unit list (linked to an account, the
// venue forced or opted in). Nothing when the read fails.
std::optional<bool> lockOfferingVenue(db::Connection* c, const QString& category, const QString& hostUnit,
                                      db::DbError* error)
{
    db::ResultSet venue = c->query(
        QStringLiteral("select (qzcs='Y' OR (qzcs<>'Y' AND sfcy='Y')) as held from zvk_mxjsdw "
                       "where mxlb=? and dddw=? lock in share mode"),
        {category, hostUnit});
    if (!venue.isValid()) {
        *error = venue.error();
        return std::nullopt;
    }
    // No row, or a NULL condition, reads as 0.
    const bool held = venue.readInt(QStringLiteral("held")) == 1;
    db::ResultSet unit = c->query(
        QStringLiteral("select count(*) as n from zvk_dddw where dwmc=? and (user2<>'无' and user2 is not null) "
                       "lock in share mode"),
        {hostUnit});
    if (!unit.isValid()) {
        *error = unit.error();
        return std::nullopt;
    }
    // Both tests must pass: an opted-in venue whose host unit has user2 '无' counts 0 rows and
    // gives false.
    return held && unit.readInt(QStringLiteral("n")) > 0;
}

FormSaveResult runSave(db::Connection* connection, const std::function<FormSave(db::DbError*)>& work)
{
    const auto run = db::runForOutcome(connection, FormSave::Saved, FormSave::Failed, work);
    return {run.outcome, run.error};
}

}  // namespace

bool sameEditedColumns(const EntryFormRecord& stored, const EntryFormRecord& shown)
{
    // Only the columns of editedFormColumns are compared, host unit and lodging included; group,
    // csrs, user6 and the check-in flag are ignored.
    for (const FormColumn& c : editedFormColumns())
        if (c.value(stored) != c.value(shown))
            return false;
    return true;
}

QString hostUnitNotOfferedMessage()
{
    return QStringLiteral("所选定点单位已不再承办该模型类别的竞赛，请重新选择定点单位！");
}

FormSaveResult insertOwnEntryForm(db::Connection* connection, const QString& account, const QString& category,
                                  const EntryFormRecord& form)
{
    return runSave(connection, [&](db::DbError* error) {
        const std::optional<bool> offered = lockOfferingVenue(connection, category, form.hostUnit, error);
        if (!offered)
            return FormSave::Failed;
        // The insert tests the offering before it looks for an existing row, so HostUnitNotOffered
        // wins over ChangedElsewhere here.
        if (!*offered)
            return FormSave::HostUnitNotOffered;
        db::ResultSet existing = connection->query(
            QStringLiteral("select yhm from zvk_bmxxb where yhm=? and mxlb=? for update"), {account, category});
        if (!existing.isValid()) {
            *error = existing.error();
            return FormSave::Failed;
        }
        // Any row means another save created the form after the page showed none.
        if (existing.rowCount() > 0)
            return FormSave::ChangedElsewhere;
        const db::SqlStatus st = insertEntryForm(connection, account, category, form);
        if (!st.ok) {
            *error = st.error;
            return FormSave::Failed;
        }
        return FormSave::Saved;
    });
}

FormSaveResult updateOwnEntryForm(db::Connection* connection, const QString& account, const QString& category,
                                  const EntryFormRecord& shown, const EntryFormRecord& form)
{
    return runSave(connection, [&](db::DbError* error) {
        const std::optional<bool> offered = lockOfferingVenue(connection, category, form.hostUnit, error);
        if (!offered)
            return FormSave::Failed;
        db::ResultSet row = connection->query(
            QStringLiteral("select * from zvk_bmxxb where yhm=? and mxlb=? for update"), {account, category});
        if (!row.isValid()) {
            *error = row.error();
            return FormSave::Failed;
        }
        // The stored row is compared with shown, the form as the page loaded it, not with the new
        // values in form.
        if (row.rowCount() == 0 || !sameEditedColumns(entryFormFromRow(row), shown))
            return FormSave::ChangedElsewhere;
        // This test comes after the row test, so a form changed elsewhere is reported before a
        // closed host unit.
        if (!*offered)
            return FormSave::HostUnitNotOffered;
        const db::SqlStatus st = updateEntryForm(connection, account, category, form);
        if (!st.ok) {
            *error = st.error;
            return FormSave::Failed;
        }
        // An update that touched no row is reported as ChangedElsewhere, not as Saved.
        return st.rows > 0 ? FormSave::Saved : FormSave::ChangedElsewhere;
    });
}

}  // namespace registration
