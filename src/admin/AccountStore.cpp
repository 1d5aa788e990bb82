/*
 * Reads and writes the account rows of zvk_yhb through db::runQuery and db::runSql, mapping
 * columns to AccountDetails fields and back. readAccount runs a keyed select and hands the row to
 * accountOfRow. The writers bind values by position, so each value list must follow its
 * placeholder order exactly. countAccountsNamed and nameHeldByAnotherUnit report a failed query as
 * an empty optional, and they copy the query's error into the error pointer when one is given.
 */
#include "admin/AccountStore.h"

namespace admin::accounts {

std::optional<AccountDetails> readAccount(db::Connection* connection, const QString& userName)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select * from zvk_yhb where yhm=?"), {userName});
    if (!r.isValid())
        return std::nullopt;
    return accountOfRow(r);
}

AccountDetails accountOfRow(const db::ResultSet& r)
{
    AccountDetails a;
    // Every field is read by column name from the current row, so the result does not depend on
    // the column order that select * returns; yhm through sfsh are read as text and the two dates
    // as QDateTime.
    a.userName = r.readText("yhm");
    a.role = r.readText("yhlx");
    a.name = r.readText("xm");
    a.unit = r.readText("gzdw");
    a.unitAddress = r.readText("dwdz");
    a.unitPhone = r.readText("dwdh");
    a.phone = r.readText("lxdh");
    a.email = r.readText("dzyj");
    a.qq = r.readText("qq");
    a.remark = r.readText("bz");
    a.auditFlag = r.readText("sfsh");
    a.appliedAt = r.readDateTime("sqrq");
    a.lastLoginAt = r.readDateTime("dlrq");
    return a;
}

std::optional<qint64> countAccountsNamed(db::Connection* connection, const QString& userName, db::DbError* error)
{
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select count(*) from zvk_yhb where yhm=?"), {userName});
    if (!r.isValid()) {
        // error is optional: with a null pointer, the caller sees the failure only through the
        // empty result.
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    // The count is read under the label count(*), the name the select list gives that column.
    return r.readInt("count(*)");
}

db::SqlStatus insertAccount(db::Connection* connection, const AccountDetails& a, const QString& passwordHash,
                            const QDateTime& appliedAt)
{
    // Thirteen placeholders take thirteen values in the same order: the password hash goes second,
    // into mm, and appliedAt becomes sqrq; dlrq is not written, so lastLoginAt is ignored.
    return db::runSql(connection,
                      QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, dwdz, dwdh, lxdh, dzyj, qq, bz, "
                                     "sfsh, sqrq) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {a.userName, passwordHash, a.role, a.name, a.unit, a.unitAddress, a.unitPhone, a.phone,
                       a.email, a.qq, a.remark, a.auditFlag, appliedAt});
}

db::SqlStatus updateAccount(db::Connection* connection, const AccountDetails& a,
                            const std::optional<QString>& newPasswordHash)
{
    QString sql = QStringLiteral("update zvk_yhb set yhlx=?, xm=?, gzdw=?, dwdz=?, dwdh=?, lxdh=?, dzyj=?, qq=?, "
                                 "bz=?, sfsh=?");
    QVariantList values{a.role, a.name,  a.unit, a.unitAddress, a.unitPhone,
                        a.phone, a.email, a.qq,   a.remark,      a.auditFlag};
    // The mm clause goes after sfsh and before the where clause, and its value is appended at the
    // matching place, so the list keeps the placeholder order: 12 values with a new hash, 11
    // without.
    if (newPasswordHash) {
        sql += QStringLiteral(", mm=?");
        values << *newPasswordHash;
    }
    sql += QStringLiteral(" where yhm=?");
    values << a.userName;
    return db::runSql(connection, sql, values);
}

db::SqlStatus updateOwnAccount(db::Connection* connection, const AccountDetails& a, const QString& passwordHash)
{
    // yhlx and sfsh are not in this statement, so the role and the audit flag cannot change here,
    // while the password is always written.
    return db::runSql(connection,
                      QStringLiteral("update zvk_yhb set mm=?, xm=?, gzdw=?, dwdz=?, dwdh=?, lxdh=?, dzyj=?, qq=?, "
                                     "bz=? where yhm=?"),
                      {passwordHash, a.name, a.unit, a.unitAddress, a.unitPhone, a.phone, a.email, a.qq, a.remark,
                       a.userName});
}

std::optional<bool> nameHeldByAnotherUnit(db::Connection* connection, const QString& userName, const QString& unit,
                                          db::DbError* error)
{
    // Entries carry no unit of their own: they hold the name unless a form
    // or member under it shows the applicant's unit. Score records, which
    // nothing clears and no unit page lists, hold nothing.
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select (exists (select 1 from zvk_bmxxb where yhm=? and coalesce(xx,'')<>'' and xx<>?) or "
                       "exists (select 1 from zvk_hyb where user3=? and coalesce(dw,'')<>'' and dw<>?) or "
                       "(exists (select 1 from zvk_xsbm where yhm=?) and "
                       "not exists (select 1 from zvk_bmxxb where yhm=? and xx=?) and "
                       "not exists (select 1 from zvk_hyb where user3=? and dw=?))) as held"),
        {userName, unit, userName, unit, userName, userName, unit, userName, unit});
    // A result without exactly one row is treated as a failed query.
    if (!r.isValid() || r.rowCount() != 1) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    // held is read as an integer and any non-zero value means true: for example, a form under the
    // name whose xx names a different unit makes the first exists true and the whole expression 1.
    return r.readInt("held") != 0;
}

}  // namespace admin::accounts
