/*
 * Builds exact-double select terms for score columns and reads score columns back as floats.
 */
#include "results/ScoreText.h"

namespace results {

QString exactFloat(const QString& column, const QString& alias)
{
    QString name = alias.isEmpty() ? column : alias;
    // Without an alias, "c.cj11" gives "c.cj11+0e0 AS cj11"; an alias is used whole.
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); alias.isEmpty() && dot >= 0)
        name = name.mid(dot + 1);
    return QStringLiteral("%1+0e0 AS %2").arg(column, name);
}

std::optional<float> readScore(const db::ResultSet& row, const QString& column)
{
    if (row.isNull(column) || !row.hasColumn(column))
        return std::nullopt;
    return static_cast<float>(row.readReal(column));
}

}  // namespace results
