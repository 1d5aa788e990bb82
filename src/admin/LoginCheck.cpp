/*
 * Checks a login against the account table. It refuses early when unit logins are closed or a
 * field is empty, then reads the single row for the user name and role and verifies the typed
 * password against the stored value. A legacy clear password that matches is upgraded to a hash,
 * and approval is tested only after all that. recordLoginDate is meant for after a successful
 * check.
 */
#include "admin/LoginCheck.h"

#include "app/AccountWriteCheck.h"
#include "db/Codes.h"
#include "db/PasswordHash.h"

namespace admin::login {

namespace {
LoginOutcome refused(const QString& message)
{
    LoginOutcome o;
    o.message = message;
    return o;
}
}  // namespace

LoginOutcome checkLogin(db::Connection* connection, const QString& role, const QString& userName,
                        const QString& password, const QString& unitLoginOpen)
{
    if (role == db::UserRole::Unit && unitLoginOpen == db::YesNoFlag::No)
        return refused(kUnitLoginClosed);
    if (userName.isEmpty() || password.isEmpty())
        return refused(kFillInNameAndPassword);

    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select yhm,mm,gzdw,sfsh,sqrq from zvk_yhb where yhm=? and yhlx=?"),
                                   {userName, role});
    // Both no row and more than one row for the name and role count as a wrong name or password.
    if (!r.isValid() || r.rowCount() != 1) {
        // As slow as a wrong password, so the time taken does not tell
        // which user names exist.
        db::passwords::verifyPassword(QString(), password);
        return refused(kWrongNameOrPassword);
    }

    LoginOutcome o;
    o.userName = r.readText(QStringLiteral("yhm"));
    o.passwordHash = r.readText(QStringLiteral("mm"));
    o.unit = r.readText(QStringLiteral("gzdw"));
    o.identity = app::accountIdentityOfRow(r);
    const QString approved = r.readText(QStringLiteral("sfsh"));

    switch (db::passwords::verifyPassword(o.passwordHash, password)) {
    case db::passwords::Check::Mismatch:
        return refused(kWrongNameOrPassword);
    case db::passwords::Check::Match:
        break;
    case db::passwords::Check::LegacyMatch: {
        // Only the clear text just matched is replaced, so a password changed
        // meanwhile by another client stays as it is.
        const QString hash = db::passwords::hashPassword(password);
        // An empty hash leaves the clear password in the row; the login still goes on.
        if (!hash.isEmpty()) {
            db::SqlStatus st = db::runSql(connection, QStringLiteral("update zvk_yhb set mm=? where yhm=? and mm=? collate gbk_bin"),
                                          {hash, o.userName, o.passwordHash});
            // When the update touched no row, the outcome keeps the old value, so the session
            // holds what the row holds.
            if (st.ok && st.rows > 0)
                o.passwordHash = hash;
        }
        break;
    }
    }

    // The approval is tested only after the password matched, so kNotApproved is shown only to
    // someone who typed the right password.
    if (approved != db::YesNoFlag::Yes)
        return refused(kNotApproved);
    o.ok = true;
    return o;
}

void recordLoginDate(db::Connection* connection, const QString& userName, const QDateTime& serverNow)
{
    if (!serverNow.isValid())
        return;
    // The status of this write is not looked at; the login already counts as done.
    db::runSql(connection, QStringLiteral("update zvk_yhb set dlrq=? where yhm=?"), {serverNow, userName});
}

}  // namespace admin::login
