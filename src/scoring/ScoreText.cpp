/*
 * Converts between score texts and numbers in three directions: parseScore reads a typed text,
 * typedScoreText formats a value as the 4-byte real it will be stored as, and storedScoreText
 * reshows a server text through db::floatText. All parsing and formatting uses std::from_chars and
 * std::to_chars, so no locale applies.
 */
#include "scoring/ScoreText.h"

#include "db/FloatText.h"

#include <charconv>
#include <cfloat>
#include <cmath>

namespace scoring {

std::optional<double> parseScore(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Refusing any character above 0x7f, full-width digits among them, leaves toLatin1 only ASCII
    // to convert.
    for (QChar c : trimmed)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    QByteArray bytes = trimmed.toLatin1();
    // from_chars takes no "+" of its own; a sign after it is refused.
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // begin is never at end here because the trimmed text is not empty: "+5" reads 5, while "+",
    // "++5" and "+-5" are refused.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '+' || *begin == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // ptr != end refuses trailing text such as "12.5x"; a value beyond FLT_MAX such as 1e39 is
    // refused because the column cannot hold it.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return std::nullopt;
    return value;
}

QString typedScoreText(double value)
{
    const float f = static_cast<float>(value);
    // Zero, negative zero and values that narrow to zero such as 1e-50 give "0"; a value that
    // narrows to infinity gives an empty text.
    if (f == 0.0f || !std::isfinite(f))
        return f == 0.0f ? QStringLiteral("0") : QString();
    char buffer[64];
    const float magnitude = std::fabs(f);
    // Plain digits for every score a competition gives; exponents only for
    // values no one types by hand.
    const auto format = magnitude >= 1e-6f && magnitude < 1e9f ? std::chars_format::fixed
                                                               : std::chars_format::general;
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 12.5 gives "12.5".
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, f, format);
    if (ec != std::errc())
        return QString::number(static_cast<double>(f));
    return QString::fromLatin1(buffer, static_cast<qsizetype>(ptr - buffer));
}

QString storedScoreText(const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    bool ok = false;
    const double v = stored.toDouble(&ok);
    // Text that does not read as a number comes back unchanged; "75.2300033569336" is narrowed to
    // a float before db::floatText shows it.
    return ok ? db::floatText(static_cast<float>(v)) : stored;
}

}  // namespace scoring
