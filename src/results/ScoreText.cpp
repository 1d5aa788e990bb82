#include "results/ScoreText.h"

#include <charconv>
#include <cmath>

namespace results {

QString exactFloat(const QString& column, const QString& alias)
{
    QString name = alias.isEmpty() ? column : alias;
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

QString scoreText(std::optional<float> value)
{
    if (!value || !std::isfinite(*value))
        return QString();
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QString::number(static_cast<double>(*value), 'g', 9);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(r.ptr - buffer));
}

QString scoreText(double value) { return scoreText(std::optional<float>(static_cast<float>(value))); }

}  // namespace results
