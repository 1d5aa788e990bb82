/*
 * Reads a category's fee mode and lists its member entrants with their fee figures, each through
 * one parameterised query on the connection given. The mode that readFeeMode returns is what a
 * caller puts into FeeEntrantFilter, and loadFeeEntrants chooses the F expression it splices into
 * its statement from that mode. Each optional filter field adds one bound condition, its text and
 * its value appended together. Both functions return nothing when the query fails, so a caller can
 * tell a failed read from an empty one.
 */
#include "members/FeeEntrants.h"

namespace members {

std::optional<FeeMode> readFeeMode(db::Connection* connection, const QString& category)
{
    // Ordering by sffs with limit 1 takes the smallest mode among the category's rows, so a
    // category holding both mode 1 and mode 2 rows reads as PerCategory.
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select sffs from zvk_hyxmsf where sflb=? order by sffs limit 1"), {category});
    if (!r.isValid())
        return std::nullopt;
    // No fee row at all is a valid answer, not a failure, and gives None.
    if (r.atEnd())
        return FeeMode::None;
    switch (r.readInt(QStringLiteral("sffs"))) {
    case 1: return FeeMode::PerCategory;
    case 2: return FeeMode::PerItem;
    // Any stored sffs other than 1 or 2 also reads as None.
    default: return FeeMode::None;
    }
}

std::optional<std::vector<FeeEntrant>> loadFeeEntrants(db::Connection* connection, const FeeEntrantFilter& filter)
{
    // One row per unit account and member number, grouped in the outer
    // query itself: the server then never materialises a grouped derived
    // table per unit (a plan that brought MariaDB 10.11 down on the regional
    // workload). F and Y are summed per member in sub-selects of their own,
    // so neither is multiplied by the member's items or payments; the
    // account joins one row per member and year.
    QString fee;
    // F per mode: PerCategory takes the largest mode-1 amount of the category; PerItem adds the
    // mode-2 amounts of the items this member entered in the category under this unit account,
    // each item once because of the in test (items A at 30.00 and B at 20.00, A entered twice,
    // give 50.00); None charges 0. coalesce turns a missing row or an empty sum into 0.
    switch (filter.mode) {
    case FeeMode::PerCategory:
        fee = QStringLiteral("coalesce((select max(f.sfje) from zvk_hyxmsf f where f.sflb=e.lbdm and f.sffs=1), 0)");
        break;
    case FeeMode::PerItem:
        fee = QStringLiteral(
            "coalesce((select sum(f.sfje) from zvk_hyxmsf f where f.sflb=e.lbdm and f.sffs=2 and f.sfxm in "
            "(select x.mxxm from zvk_xsbm x where x.yhm=e.yhm and x.lbdm=e.lbdm and x.hyh=e.hyh)), 0)");
        break;
    case FeeMode::None: fee = QStringLiteral("0"); break;
    }
    // Columns of e and b outside the group key go through min or max so that each group yields one
    // row. Y sums the member's payment details for the category in the year of the category's end
    // date, the same year the annual account a is joined on. The trailing space lets the
    // conditions below be appended directly.
    QString sql =
        QStringLiteral(
            "select e.yhm, e.hyh, min(e.sfzh) as sfzh, min(e.xsxm) as xsxm, min(e.xb) as xb, min(e.zb) as zb, "
            "min(e.user3) as seq, group_concat(distinct e.mxxm order by e.mxxm separator ',') as items, "
            "max(b.xx) as xx, max(b.xxdz) as xxdz, max(b.lxdh) as lxdh, max(b.zb) as fzb, max(b.csrs) as csrs, "
            "max(b.user6) as user6, max(b.dddw) as dddw, max(b.ldxm) as ldxm, max(b.lddh) as lddh, "
            "max(b.jlxm) as jlxm, max(b.jldh) as jldh, year(c.jsrq) as nd, "
            "coalesce(max(a.jfbz), 0) as s, coalesce(max(a.jfje), 0) as p, ") +
        fee +
        QStringLiteral(" as f, coalesce((select sum(p.jfje) from zvk_hyjfmx p where p.hyh=e.hyh and p.jflb=e.lbdm "
                       "and p.jfnd=year(c.jsrq)), 0) as y "
                       "from zvk_xsbm e join zvk_bmxxb b on b.yhm=e.yhm and b.mxlb=e.lbdm "
                       "join zvk_mxlb c on c.lbdm=e.lbdm "
                       "left join zvk_hyjf a on a.hyh=e.hyh and a.jfnd=year(c.jsrq) "
                       "where e.lbdm=? and e.hyh<>'' ");
    // Values are bound by position, so each condition below appends its text and its value
    // together and in the same order.
    QVariantList values{filter.category};
    if (!filter.account.isEmpty()) {
        sql += QStringLiteral("and e.yhm=? ");
        values << filter.account;
    }
    if (!filter.memberNumber.isEmpty()) {
        sql += QStringLiteral("and e.hyh=? ");
        values << filter.memberNumber;
    }
    // A host unit of "" matches forms without one, because the column is compared through
    // coalesce.
    if (filter.hostUnit) {
        sql += QStringLiteral("and coalesce(b.dddw, '')=? ");
        values << *filter.hostUnit;
    }
    // Applies only under PerItem. Entries whose item has no mode-2 fee row are dropped before
    // grouping, so a member with no charged item yields no row at all.
    if (filter.chargedEntriesOnly && filter.mode == FeeMode::PerItem)
        sql += QStringLiteral(
            "and exists (select 1 from zvk_hyxmsf f where f.sflb=e.lbdm and f.sfxm=e.mxxm and f.sffs=2) ");
    // c.jsrq in the key keeps year(c.jsrq) single-valued per row. seq is the min(user3) alias, so
    // within an account the rows follow each member's smallest sequence.
    sql += QStringLiteral("group by e.yhm, e.hyh, e.lbdm, c.jsrq order by e.yhm, seq, e.hyh");

    db::ResultSet r = db::runQuery(connection, sql, values);
    if (!r.isValid())
        return std::nullopt;
    std::vector<FeeEntrant> out;
    out.reserve(r.rowCount());
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        FeeEntrant e;
        e.account = r.readText(QStringLiteral("yhm"));
        e.memberNumber = r.readText(QStringLiteral("hyh"));
        e.entryNumber = r.readText(QStringLiteral("sfzh"));
        e.name = r.readText(QStringLiteral("xsxm"));
        e.sex = r.readText(QStringLiteral("xb"));
        e.group = static_cast<int>(r.readInt(QStringLiteral("zb")));
        e.sequence = static_cast<int>(r.readInt(QStringLiteral("seq")));
        e.items = r.readText(QStringLiteral("items"));
        e.feeYear = static_cast<int>(r.readInt(QStringLiteral("nd")));
        e.unitName = r.readText(QStringLiteral("xx"));
        e.unitAddress = r.readText(QStringLiteral("xxdz"));
        e.telephone = r.readText(QStringLiteral("lxdh"));
        e.formGroup = static_cast<int>(r.readInt(QStringLiteral("fzb")));
        e.athleteCount = r.readText(QStringLiteral("csrs"));
        e.entryCount = r.readText(QStringLiteral("user6"));
        e.hostUnit = r.readText(QStringLiteral("dddw"));
        e.leaders = r.readText(QStringLiteral("ldxm"));
        e.leaderPhones = r.readText(QStringLiteral("lddh"));
        e.coaches = r.readText(QStringLiteral("jlxm"));
        e.coachPhones = r.readText(QStringLiteral("jldh"));
        // The four amounts arrive as decimal text, and centsFromDecimal turns each into Cents for
        // the MemberFeeFigures arithmetic.
        e.figures.annualStandard = centsFromDecimal(r.readText(QStringLiteral("s")));
        e.figures.paidInYear = centsFromDecimal(r.readText(QStringLiteral("p")));
        e.figures.categoryFee = centsFromDecimal(r.readText(QStringLiteral("f")));
        e.figures.paidForCategory = centsFromDecimal(r.readText(QStringLiteral("y")));
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace members
