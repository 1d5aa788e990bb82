/*
 * Counts, per registration form of a category, the score records that share the form's account and
 * category through a left join with zvk_cjb, and returns them with the form's stored athlete and
 * entry counts. An optional host unit narrows the forms.
 */
#include "scoring/ScoreProgress.h"

namespace scoring {

std::optional<std::vector<ProgressRow>> readScoreProgress(db::Connection* connection, const QString& categoryCode,
                                                          const QString& hostUnit)
{
    QVariantList values = {categoryCode};
    QString unitCondition;
    // An empty host unit adds no condition, so every form of the category is counted; otherwise
    // one more value is bound.
    if (!hostUnit.isEmpty()) {
        unitCondition = QStringLiteral(" and zvk_bmxxb.dddw=?");
        values << hostUnit;
    }
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select zvk_bmxxb.xx, zvk_bmxxb.csrs, zvk_bmxxb.user6, count(zvk_cjb.yhm) as n"
                       " from zvk_bmxxb left join zvk_cjb on zvk_bmxxb.yhm=zvk_cjb.yhm and zvk_bmxxb.mxlb=zvk_cjb.lbdm"
                       " where zvk_bmxxb.mxlb=?") +
            unitCondition +
            QStringLiteral(" group by zvk_bmxxb.yhm, zvk_bmxxb.xx, zvk_bmxxb.csrs, zvk_bmxxb.user6"
                           " order by zvk_bmxxb.xx, zvk_bmxxb.yhm"),
        values);
    if (!r.isValid())
        return std::nullopt;
    std::vector<ProgressRow> rows;
    // The braces fill school, athletes, entries and records in ProgressRow's declared order.
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        rows.push_back({r.readText(QStringLiteral("xx")), static_cast<int>(r.readInt(QStringLiteral("csrs"))),
                        static_cast<int>(r.readInt(QStringLiteral("user6"))),
                        static_cast<int>(r.readInt(QStringLiteral("n")))});
    return rows;
}

}  // namespace scoring
