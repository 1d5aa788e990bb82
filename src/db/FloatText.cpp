/*
 * Produces the text the server would show for a float. std::to_chars rounds the value to six
 * significant digits in scientific form. The digits and the decimal exponent are then read out of
 * that text, trailing zeros are dropped, and the digits are laid out either plainly or in exponent
 * form depending on the exponent. The optional overload turns a missing value into empty text.
 */
#include "db/FloatText.h"

#include <charconv>
#include <cmath>

namespace db {

namespace {
// The server writes plain digits for decimal exponents from -15 to 14.
constexpr int kLowestPlainExponent = -15;
constexpr int kHighestPlainExponent = 14;
}  // namespace

QString floatText(float value)
{
    if (!std::isfinite(value))
        return QString();
    // -0.0f compares equal to 0.0f, so negative zero also reads "0", not "-0".
    if (value == 0.0f)
        return QStringLiteral("0");
    // The exact value of the float rounded to six significant digits:
    // "7.94300e+01".
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::scientific, 5);
    if (ec != std::errc())
        return QString();
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    QByteArray digits;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    // The exponent ("e+01", "e-16") ends where to_chars stopped writing.
    int exponent = 0;
    if (p < end) {
        const char* e = p + 1;
        const bool below = e < end && *e == '-';
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        std::from_chars(e, end, exponent);
        if (below)
            exponent = -exponent;
    }
    // At least one digit is kept: "1.00000e+02" leaves "1" with exponent 2, which the branch below
    // pads to "100".
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray text = negative ? QByteArray("-") : QByteArray();
    if (exponent < kLowestPlainExponent || exponent > kHighestPlainExponent) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += '.' + digits.mid(1);
        text += 'e' + QByteArray::number(exponent);
    } else if (exponent < 0) {
        // With exponent -5 and digits "1", this gives "0." + "0000" + "1" = "0.00001".
        text += "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
        text += digits + QByteArray(exponent + 1 - digits.size(), '0');
    } else {
        // "7.94300e+01" gives digits "7943" and exponent 1, so the point falls after two digits:
        // "79.43".
        text += digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    }
    return QString::fromLatin1(text);
}

QString floatText(std::optional<float> value) { return value ? floatText(*value) : QString(); }

}  // namespace db
