/*
 * Reads the registration forms one host unit holds for one category and lays them out as text rows
 * for the page's grid. The column titles and widths live in one static list, so the grid's setup
 * and the rows built for it agree on the column count.
 */
#include "setup/HostUnitEntrants.h"

#include "db/Codes.h"

namespace setup::hostunits {

const QList<EntrantColumn>& entrantColumns()
{
    static const QList<EntrantColumn> columns = {
        {QStringLiteral("序号"), 36},     {QStringLiteral("参赛单位"), 150}, {QStringLiteral("组别"), 36},
        {QStringLiteral("联系电话"), 80}, {QStringLiteral("领队姓名"), 60}, {QStringLiteral("领队电话"), 80},
        {QStringLiteral("教练姓名"), 60}, {QStringLiteral("教练电话"), 80}, {QStringLiteral("参赛人数"), 60},
    };
    return columns;
}

QList<QStringList> entrantGridRows(const QList<EntrantForm>& forms)
{
    QList<QStringList> rows;
    // The sum is kept in qint64 so that adding many counts cannot overflow an int before it is
    // shown.
    qint64 total = 0;
    int number = 0;
    for (const EntrantForm& f : forms) {
        rows << QStringList{QString::number(++number), f.unitName, db::groupNameOrNumber(f.groupCode), f.phone,
                            f.leaderName, f.leaderPhone, f.coachName, f.coachPhone, QString::number(f.entrants)};
        total += f.entrants;
    }
    // The total row is as wide as the grid and blank except for its first and last cells. With
    // forms of 3 and 5 athletes, the rows are numbered 1 and 2 and the total row ends in 8.
    QStringList last(entrantColumns().size());
    last.first() = QStringLiteral("合计");
    last.last() = QString::number(total);
    rows << last;
    return rows;
}

std::optional<QList<EntrantForm>> readEntrantForms(db::Connection* connection, const QString& hostUnit,
                                                   const QString& category)
{
    db::ResultSet r = db::runQuery(connection,
                                   QStringLiteral("select xx, zb, lxdh, ldxm, lddh, jlxm, jldh, csrs from zvk_bmxxb "
                                                  "where dddw=? and mxlb=? order by zb, yhm"),
                                   {hostUnit, category});
    // A failed read gives nothing rather than an empty list, so the caller can tell it apart from
    // a unit with no forms.
    if (!r.isValid())
        return std::nullopt;
    QList<EntrantForm> forms;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        EntrantForm f;
        f.unitName = r.readText(QStringLiteral("xx"));
        f.groupCode = static_cast<int>(r.readInt(QStringLiteral("zb")));
        f.phone = r.readText(QStringLiteral("lxdh"));
        f.leaderName = r.readText(QStringLiteral("ldxm"));
        f.leaderPhone = r.readText(QStringLiteral("lddh"));
        f.coachName = r.readText(QStringLiteral("jlxm"));
        f.coachPhone = r.readText(QStringLiteral("jldh"));
        f.entrants = static_cast<int>(r.readInt(QStringLiteral("csrs")));
        forms << f;
    }
    return forms;
}

}  // namespace setup::hostunits
