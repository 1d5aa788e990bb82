#include "members/FeeSettingsStore.h"

namespace members {

std::optional<std::vector<FeeStandard>> loadFeeStandards(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select hyxz, hylx, hfbz, bztj from zvk_hysfbz"));
    if (!r.isValid())
        return std::nullopt;
    std::vector<FeeStandard> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("hyxz")), r.readText(QStringLiteral("hylx")),
                       centsFromDecimal(r.readText(QStringLiteral("hfbz"))), r.readText(QStringLiteral("bztj"))});
    return out;
}

namespace {
db::SqlStatus oneRow(db::SqlStatus status)
{
    if (status.ok && status.rows < 1)
        status.ok = false;
    return status;
}
}  // namespace

db::SqlStatus insertFeeStandard(db::Connection* connection, const FeeStandard& s)
{
    return oneRow(db::runSql(connection,
                             QStringLiteral("insert into zvk_hysfbz (hyxz, hylx, hfbz, bztj) values (?, ?, ?, ?)"),
                             {s.nature, s.type, amountText(s.fee), s.ages}));
}

db::SqlStatus updateFeeStandard(db::Connection* connection, const QString& oldNature, const QString& oldType,
                                const FeeStandard& s)
{
    return oneRow(db::runSql(
        connection, QStringLiteral("update zvk_hysfbz set hyxz=?, hylx=?, hfbz=?, bztj=? where hyxz=? and hylx=?"),
        {s.nature, s.type, amountText(s.fee), s.ages, oldNature, oldType}));
}

db::SqlStatus deleteFeeStandard(db::Connection* connection, const QString& nature, const QString& type)
{
    return oneRow(db::runSql(connection, QStringLiteral("delete from zvk_hysfbz where hyxz=? and hylx=?"),
                             {nature, type}));
}

std::optional<std::vector<CompetitionFeeRow>> loadCompetitionFeeList(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral(
            "select f.sflb as code, c.lbmc as name, group_concat(f.sfxm order by f.sfxm separator ',') as items, "
            "f.sffs as mode, max(f.sfje) as fee from zvk_hyxmsf f "
            "join zvk_mxxm i on i.lbdm=f.sflb and i.mxxm=f.sfxm join zvk_mxlb c on c.lbdm=f.sflb "
            "where f.sffs=2 group by f.sflb, c.lbmc, f.sffs "
            "union all "
            "select f.sflb, c.lbmc, '', f.sffs, f.sfje from zvk_hyxmsf f join zvk_mxlb c on c.lbdm=f.sflb "
            "where f.sffs=1 order by code"));
    if (!r.isValid())
        return std::nullopt;
    std::vector<CompetitionFeeRow> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("code")), r.readText(QStringLiteral("name")),
                       r.readText(QStringLiteral("items")), static_cast<int>(r.readInt(QStringLiteral("mode"))),
                       centsFromDecimal(r.readText(QStringLiteral("fee")))});
    return out;
}

db::TransactionResult replaceCompetitionFees(db::Connection* connection, const CompetitionFeeSet& set)
{
    return db::runInTransaction(connection, [&] {
        db::ResultSet lock = connection->query(
            QStringLiteral("select lbdm from zvk_mxlb where lbdm=? for update"), {set.category});
        if (!lock.isValid() || lock.atEnd())
            return false;
        if (!connection->exec(QStringLiteral("delete from zvk_hyxmsf where sflb=?"), {set.category}).ok)
            return false;
        if (set.mode == FeeMode::PerCategory)
            return connection
                       ->exec(QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfxm, sfje) values (?, 1, '', ?)"),
                              {set.category, amountText(set.categoryFee)})
                       .rows == 1;
        if (set.mode != FeeMode::PerItem || set.itemFees.empty())
            return false;
        for (const auto& [item, fee] : set.itemFees)
            if (connection
                    ->exec(QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfxm, sfje) values (?, 2, ?, ?)"),
                           {set.category, item, amountText(fee)})
                    .rows != 1)
                return false;
        return true;
    });
}

db::SqlStatus deleteCompetitionFees(db::Connection* connection, const QString& category)
{
    return db::runSql(connection, QStringLiteral("delete from zvk_hyxmsf where sflb=?"), {category});
}

}  // namespace members
