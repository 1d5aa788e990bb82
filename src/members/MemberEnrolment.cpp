#include "members/MemberEnrolment.h"

namespace members {

namespace {
// The unit's entries of the category that may give a member: those with a
// member number, on the unit's form, in a category that uses membership.
const QString kEntrants = QStringLiteral(
    "from zvk_xsbm e "
    "join zvk_bmxxb b on b.yhm=e.yhm and b.mxlb=e.lbdm "
    "join zvk_mxlb c on c.lbdm=e.lbdm and c.hyz='Y' "
    "where e.yhm=? and e.lbdm=? and e.hyh<>'' ");

// Runs one statement in a transaction of its own, so a deadlock with another
// client enrolling the same athletes is retried instead of lost.
bool runRetried(db::Connection* connection, const QString& sql, const QVariantList& values, qint64* rows,
                db::DbError* firstError)
{
    const db::TransactionResult tx = db::runInTransaction(connection, [&] {
        db::SqlStatus st = connection->exec(sql, values);
        if (st.ok)
            *rows = st.rows;
        return st.ok;
    });
    if (!tx.committed && !firstError->isSet())
        *firstError = tx.error;
    return tx.committed;
}
}  // namespace

EnrolmentResult enrolEntrantsAsMembers(db::Connection* connection, const QString& account, const QString& category)
{
    EnrolmentResult result;
    // One row per member number: the entry with the smallest entry number
    // and, among that athlete's rows, the smallest item code gives the name
    // and sex. Both lookups run on the key of the entries.
    const QString members =
        QStringLiteral("insert into zvk_hyb (hyh, hyxz, sfzh, xm, xb, dw, rhrq, user3) "
                       "select e.hyh, ?, e.hyh, e.xsxm, e.xb, b.xx, curdate(), e.yhm "
                       "from (select x.hyh, min(x.sfzh) as sfzh from zvk_xsbm x "
                       "where x.yhm=? and x.lbdm=? and x.hyh<>'' group by x.hyh) k "
                       "join zvk_xsbm e on e.yhm=? and e.lbdm=? and e.sfzh=k.sfzh and e.hyh=k.hyh "
                       "join zvk_bmxxb b on b.yhm=e.yhm and b.mxlb=e.lbdm "
                       "join zvk_mxlb c on c.lbdm=e.lbdm and c.hyz='Y' "
                       "where e.mxxm=(select min(g.mxxm) from zvk_xsbm g "
                       "where g.yhm=e.yhm and g.lbdm=e.lbdm and g.sfzh=e.sfzh and g.hyh=e.hyh) "
                       "and not exists (select 1 from zvk_hyb h where h.hyh=e.hyh) "
                       "on duplicate key update hyh=zvk_hyb.hyh");
    result.membersOk =
        runRetried(connection, members, {QStringLiteral("个人会员"), account, category, account, category},
                   &result.membersAdded, &result.error);

    // The age is whole years in the fee year; a number whose characters 7
    // to 10 are no year has none and matches no standard.
    const QString accounts =
        QStringLiteral("insert into zvk_hyjf (hyh, jfnd, jfbz) "
                       "select t.hyh, t.nd, (select s.hfbz from zvk_hysfbz s "
                       "where s.bztj like concat('%/', t.age, '/%') "
                       "order by s.hfbz is null, s.hfbz, s.hyxz, s.hylx limit 1) "
                       "from (select distinct e.hyh as hyh, year(c.jsrq) as nd, "
                       "case when substring(e.hyh, 7, 4) regexp '^[0-9]{4}$' "
                       "then year(c.jsrq) - cast(substring(e.hyh, 7, 4) as signed) end as age ") +
        kEntrants +
        QStringLiteral("and c.jsrq is not null) t "
                       "where exists (select 1 from zvk_hysfbz s where s.bztj like concat('%/', t.age, '/%')) "
                       "and not exists (select 1 from zvk_hyjf j where j.hyh=t.hyh and j.jfnd=t.nd) "
                       "on duplicate key update jfbz=zvk_hyjf.jfbz");
    result.accountsOk = runRetried(connection, accounts, {account, category}, &result.accountsAdded, &result.error);
    return result;
}

}  // namespace members
