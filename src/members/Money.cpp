#include "members/Money.h"

#include <QRegularExpression>

namespace members {

namespace {
// Reads "123", "123.4", "123.45" (and a leading "-" when allowed) into cents.
std::optional<Cents> readCents(const QString& text, bool allowNegative)
{
    static const QRegularExpression kForm(
        QRegularExpression::anchoredPattern(QStringLiteral("(-?)([0-9]{1,12})(?:\\.([0-9]{0,2}))?")));
    const QRegularExpressionMatch m = kForm.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool negative = !m.captured(1).isEmpty();
    if (negative && !allowNegative)
        return std::nullopt;
    QString decimals = m.captured(3);
    while (decimals.size() < 2)
        decimals += QLatin1Char('0');
    const Cents value = m.captured(2).toLongLong() * 100 + decimals.toLongLong();
    return negative ? -value : value;
}
}  // namespace

std::optional<Cents> parseAmount(const QString& text)
{
    std::optional<Cents> cents = readCents(text, false);
    if (!cents || *cents > kMaxCents)
        return std::nullopt;
    return cents;
}

Cents centsFromDecimal(const QString& text)
{
    // The server writes DECIMAL(10,2) with two decimals; sums may carry more
    // digits before the point but never more decimals.
    return readCents(text, true).value_or(0);
}

QString amountText(Cents cents)
{
    const Cents whole = (cents < 0 ? -cents : cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace members
