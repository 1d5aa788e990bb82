#include "members/FeeEntrants.h"

namespace members {

std::optional<FeeMode> readFeeMode(db::Connection* connection, const QString& category)
{
    db::ResultSet r = db::runQuery(
        connection, QStringLiteral("select sffs from zvk_hyxmsf where sflb=? order by sffs limit 1"), {category});
    if (!r.isValid())
        return std::nullopt;
    if (r.atEnd())
        return FeeMode::None;
    switch (r.readInt(QStringLiteral("sffs"))) {
    case 1: return FeeMode::PerCategory;
    case 2: return FeeMode::PerItem;
    default: return FeeMode::None;
    }
}

std::optional<std::vector<FeeEntrant>> loadFeeEntrants(db::Connection* connection, const FeeEntrantFilter& filter)
{
    QVariantList values;
    // Entrants: one row per unit account and member number. F and Y are
    // summed per member in sub-selects of their own, so neither is
    // multiplied by the member's items or payments.
    QString entrants = QStringLiteral(
        "select e.yhm, e.hyh, min(e.sfzh) as sfzh, min(e.xsxm) as xsxm, min(e.xb) as xb, min(e.zb) as zb, "
        "min(e.user3) as seq, group_concat(distinct e.mxxm order by e.mxxm separator ',') as items "
        "from zvk_xsbm e where e.lbdm=? and e.hyh<>'' ");
    values << filter.category;
    if (!filter.account.isEmpty()) {
        entrants += QStringLiteral("and e.yhm=? ");
        values << filter.account;
    }
    if (!filter.memberNumber.isEmpty()) {
        entrants += QStringLiteral("and e.hyh=? ");
        values << filter.memberNumber;
    }
    if (filter.chargedEntriesOnly && filter.mode == FeeMode::PerItem)
        entrants += QStringLiteral(
            "and exists (select 1 from zvk_hyxmsf f where f.sflb=e.lbdm and f.sfxm=e.mxxm and f.sffs=2) ");
    entrants += QStringLiteral("group by e.yhm, e.hyh");

    QString fee;
    switch (filter.mode) {
    case FeeMode::PerCategory:
        fee = QStringLiteral("coalesce((select max(f.sfje) from zvk_hyxmsf f where f.sflb=c.lbdm and f.sffs=1), 0)");
        break;
    case FeeMode::PerItem:
        fee = QStringLiteral(
            "coalesce((select sum(f.sfje) from zvk_hyxmsf f where f.sflb=c.lbdm and f.sffs=2 and f.sfxm in "
            "(select x.mxxm from zvk_xsbm x where x.yhm=k.yhm and x.lbdm=c.lbdm and x.hyh=k.hyh)), 0)");
        break;
    case FeeMode::None: fee = QStringLiteral("0"); break;
    }
    const QString paid = filter.chargedEntriesOnly
                             ? QStringLiteral("and p.jflb=c.lbdm")
                             : QStringLiteral("and p.jflb=c.lbdm and p.jfnd=year(c.jsrq)");

    QString sql = QStringLiteral("select k.yhm, k.hyh, k.sfzh, k.xsxm, k.xb, k.zb, k.seq, k.items, "
                                 "b.xx, b.xxdz, b.lxdh, b.zb as fzb, b.csrs, b.user6, b.dddw, b.ldxm, b.lddh, "
                                 "b.jlxm, b.jldh, year(c.jsrq) as nd, "
                                 "coalesce(a.jfbz, 0) as s, coalesce(a.jfje, 0) as p, ") +
                  fee + QStringLiteral(" as f, coalesce((select sum(p.jfje) from zvk_hyjfmx p where p.hyh=k.hyh ") +
                  paid + QStringLiteral("), 0) as y from (") + entrants +
                  QStringLiteral(") k join zvk_bmxxb b on b.yhm=k.yhm and b.mxlb=? "
                                 "join zvk_mxlb c on c.lbdm=? "
                                 "left join zvk_hyjf a on a.hyh=k.hyh and a.jfnd=year(c.jsrq) ");
    values << filter.category << filter.category;
    if (!filter.hostUnit.isEmpty()) {
        sql += QStringLiteral("where b.dddw=? ");
        values << filter.hostUnit;
    }
    sql += QStringLiteral("order by k.yhm, k.seq, k.hyh");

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
        e.figures.annualStandard = centsFromDecimal(r.readText(QStringLiteral("s")));
        e.figures.paidInYear = centsFromDecimal(r.readText(QStringLiteral("p")));
        e.figures.categoryFee = centsFromDecimal(r.readText(QStringLiteral("f")));
        e.figures.paidForCategory = centsFromDecimal(r.readText(QStringLiteral("y")));
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace members
