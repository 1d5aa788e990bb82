#pragma once
#include <QString>
#include <optional>

// Amounts of money: DECIMAL(10,2) in the database, whole cents here, so that
// sums and comparisons are exact.
namespace members {

using Cents = qint64;

// The largest amount a DECIMAL(10,2) column holds: 99999999.99.
inline constexpr Cents kMaxCents = 9'999'999'999;

// A typed amount: digits with at most two decimals, not negative, within
// DECIMAL(10,2). Blanks around it are ignored. Nothing for "", "abc", "-1",
// "1.234", "1e3" or "100000000".
std::optional<Cents> parseAmount(const QString& text);

// The text the database gives for a DECIMAL ("12.50", "-3.00", "7"); empty
// or unreadable text counts as 0.
Cents centsFromDecimal(const QString& text);

// "80.00", "-12.50": two decimals, for lists, grids and bound values.
QString amountText(Cents cents);

}  // namespace members
