/*
 * Handles a unit's account application and lists the units' audit status. submitApplication checks
 * the form in a fixed order: every required field, matching passwords, an existing account, then a
 * name held by another unit's data. Only then does it hash the password and insert an unaudited
 * unit account; the first failing check sets the result and its message. auditStatusRows reads the
 * unit accounts ordered by audit flag and then by newest application.
 */
#include "admin/AccountApplication.h"

#include "admin/AccountStore.h"
#include "db/Codes.h"
#include "db/PasswordHash.h"

namespace admin::application {

namespace {
SubmitOutcome outcome(Result result, const QString& message)
{
    SubmitOutcome o;
    o.result = result;
    o.message = message;
    return o;
}
}  // namespace

SubmitOutcome submitApplication(db::Connection* connection, const ApplicationForm& form, const QDateTime& serverNow)
{
    // remark is not in this list, so it may be left empty.
    for (const QString* required : {&form.userName, &form.password, &form.confirmation, &form.name, &form.telephone,
                                    &form.unit, &form.unitAddress, &form.unitTelephone, &form.email, &form.qq})
        if (required->isEmpty())
            return outcome(Result::Incomplete, kIncomplete);
    if (form.password != form.confirmation)
        return outcome(Result::PasswordsDiffer, kPasswordsDiffer);

    db::ResultSet count = db::runQuery(connection, QStringLiteral("select count(*) from zvk_yhb where yhm=?"),
                                       {form.userName});
    if (count.readInt(QStringLiteral("count(*)")) != 0)
        return outcome(Result::NameTaken, kNameTaken);
    // A name whose old forms, members or entries belong to another unit is
    // taken too; the same unit applying again gets its data back.
    db::DbError heldError;
    const std::optional<bool> held = accounts::nameHeldByAnotherUnit(connection, form.userName, form.unit, &heldError);
    // nullopt means the lookup itself failed; that becomes Failed with the database error
    // attached, not NameTaken.
    if (!held) {
        SubmitOutcome failed = outcome(Result::Failed, kFailed);
        failed.error = heldError;
        return failed;
    }
    if (*held)
        return outcome(Result::NameTaken, kNameTaken);

    const QString hash = db::passwords::hashPassword(form.password);
    // An empty hash counts as a failure before anything is written.
    if (hash.isEmpty())
        return outcome(Result::Failed, kFailed);
    // Two applicants choosing the same new name at once: the key on yhm lets
    // only the first insert through.
    db::SqlStatus st = db::runSql(
        connection,
        QStringLiteral("insert into zvk_yhb (yhm,mm,yhlx,xm,lxdh,gzdw,dwdz,dwdh,dzyj,qq,sfsh,sqrq,bz) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {form.userName, hash, db::UserRole::Unit, form.name, form.telephone, form.unit, form.unitAddress,
         form.unitTelephone, form.email, form.qq, db::YesNoFlag::No, serverNow, form.remark});
    if (!st.ok) {
        SubmitOutcome failed = outcome(Result::Failed, kFailed);
        failed.error = st.error;
        return failed;
    }
    return outcome(Result::Submitted, kSubmitted);
}

std::optional<QList<AuditRow>> auditStatusRows(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select gzdw,sfsh,sqrq from zvk_yhb where yhlx=? order by sfsh,sqrq desc"),
                                   {db::UserRole::Unit});
    // Returning nullopt separates a failed query from an empty list.
    if (!r.isValid())
        return std::nullopt;
    QList<AuditRow> rows;
    for (int i = 0; i < r.rowCount(); ++i) {
        r.seekRow(i);
        const QString applied = r.readText(QStringLiteral("sqrq"));
        // Keeps the text of sqrq before its first space, so a "date time" value is reduced to its
        // date.
        rows.append({r.readText(QStringLiteral("gzdw")), r.readText(QStringLiteral("sfsh")),
                     applied.section(QLatin1Char(' '), 0, 0)});
    }
    return rows;
}

}  // namespace admin::application
