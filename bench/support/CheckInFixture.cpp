/*
 * Extends the regional fixture so that every unit account holds a form in the large form's
 * category, all registered at one host unit. The host unit and its linked account are read first.
 * The inserts and updates then run in order, each stopping the program on failure, and the form
 * count is read back last.
 */
#include "support/CheckInFixture.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {
// Runs one statement. Any failure prints the error and exits with code 1, so no later step sees a
// half-built fixture.
void run(db::Connection* c, const QString& sql, const QVariantList& values)
{
    const db::SqlStatus st = c->exec(sql, values);
    if (!st.ok) {
        std::fprintf(stderr, "check-in fixture: %s\n", qPrintable(st.error.message));
        std::exit(1);
    }
}
}  // namespace

CheckInWorkload addCheckInForms(db::Connection* c, const RegionalData& data)
{
    CheckInWorkload w;
    w.category = data.largeFormCategory;
    // The host unit defaults to the fixture's first host unit. A large form that names one
    // overrides it, and the last such form wins.
    w.hostUnit = data.hostUnits.value(0);
    for (const RegionalForm& f : data.forms)
        if (f.account == data.largeFormAccount && f.category == data.largeFormCategory && !f.hostUnit.isEmpty())
            w.hostUnit = f.hostUnit;
    const QString link =
        c->query(QStringLiteral("select user2 from zvk_dddw where dwmc=?"), {w.hostUnit}).readText(QStringLiteral("user2"));
    // user2 splits at the first bar: for example "A|B|C" gives hostAccountUnit "A" and hostAccount
    // "B|C".
    w.hostAccountUnit = link.section(QLatin1Char('|'), 0, 0);
    w.hostAccount = link.section(QLatin1Char('|'), 1);

    // The not-exists guards make both inserts add nothing on a repeated call, so forms and host
    // rows are never duplicated.
    run(c, QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy) select ?, ?, 'Y', 'Y' from dual "
                          "where not exists (select 1 from zvk_mxjsdw where mxlb=? and dddw=?)"),
        {w.category, w.hostUnit, w.category, w.hostUnit});
    run(c, QStringLiteral("update zvk_bmxxb set dddw=? where mxlb=?"), {w.hostUnit, w.category});
    // This adds one form for each account with yhlx '1' that has none in the category, taking
    // columns from its zvk_yhb row and fixed values for the rest.
    run(c,
        QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, xxdz, yb, lxdh, zb, yjcsrs, csrs, user6, ldxm, lddh, jlxm, "
                       "jldh, ldbzsrs, ldbzsts, ldgzsrs, ldgzsts, xsbzsrs, xsbzsts, xsgzsrs, xsgzsts, dddw) "
                       "select y.yhm, ?, y.gzdw, y.dwdz, '210000', y.dwdh, 1, 10, 0, 0, '王老师', '13900000001', "
                       "'李老师', '13900000002', 1, 2, 1, 2, 0, 0, 0, 0, ? from zvk_yhb y "
                       "where y.yhlx='1' and not exists (select 1 from zvk_bmxxb b where b.yhm=y.yhm and b.mxlb=?)"),
        {w.category, w.hostUnit, w.category});
    run(c, QStringLiteral("update zvk_bmxxb set user5='Y' where yhm=? and mxlb=?"), {data.largeFormAccount, w.category});
    w.forms = static_cast<int>(c->query(QStringLiteral("select count(*) as n from zvk_bmxxb where mxlb=?"), {w.category})
                                   .readInt(QStringLiteral("n")));
    return w;
}

}  // namespace bench
