/*
 * Turns a cell's number into the text the user sees: a plain decimal, or a date, time, date-time
 * or elapsed time chosen by the cell's number format. builtInShape maps a built-in format index,
 * and formatShape scans a format code, to a NumberShape; dateText then renders a serial number in
 * that shape against the 1900 or 1904 epoch. Each returns nothing when the number has no faithful
 * text.
 */
#include "exchange/CellTexts.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace exchange {

std::optional<QString> numberText(double value)
{
    // From 1e15 up a number has 16 or more digits before the point, more than the 15 kept, so it
    // gets no text, as do NaN and infinities.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return std::nullopt;
    if (value == std::trunc(value))  // whole numbers below 1e15 are exact as they stand
        return QString::number(static_cast<qint64>(value));
    // Round to 15 significant digits first, as Excel shows the number.
    char rounded15[32];
    // For example, 0.1 + 0.2 is stored as 0.30000000000000004; "%.15g" gives "0.3", and strtod
    // turns that back into the double nearest 0.3.
    std::snprintf(rounded15, sizeof rounded15, "%.15g", value);
    const double rounded = std::strtod(rounded15, nullptr);
    // The fixed form of the smallest numbers runs to some 330 characters.
    char buffer[400];
    // to_chars in fixed form without a precision writes the shortest digits that read back as the
    // same double, so the rounded value prints as "0.3" and never in exponent form.
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

NumberShape builtInShape(unsigned formatIndex)
{
    switch (formatIndex) {
    case 14: case 15: case 16: case 17:
        return NumberShape::Date;
    case 22:
        return NumberShape::DateTime;
    case 18: case 19: case 20: case 21: case 45: case 47:
        return NumberShape::Time;
    case 46:  // [h]:mm:ss
        return NumberShape::Duration;
    // Chinese Excel: yyyy"年"m"月", m"月"d"日", yyyy"年"m"月"d"日", ...
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return NumberShape::Date;
    // ... and h"时"mm"分", 上午/下午h"时"mm"分"ss"秒", ...
    case 32: case 33: case 34: case 35: case 55: case 56:
        return NumberShape::Time;
    default:
        return NumberShape::Plain;
    }
}

NumberShape formatShape(QStringView code)
{
    bool year = false, month = false, day = false, hour = false, second = false, elapsed = false;
    auto startsWith = [&code](qsizetype at, QLatin1StringView word) {
        return code.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        switch (code[i].unicode()) {
        case u'"': {  // quoted text
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
            break;
        }
        case u'\\':  // the next character as it stands
        case u'_':   // the width of the next character
        case u'*':   // the next character repeated
            ++i;
            break;
        case u';':  // the first section, for positive numbers, decides
            i = code.size();
            break;
        case u'[': {  // colour, condition, locale; [h], [mm], [ss] are elapsed time
            const qsizetype end = code.indexOf(u']', i + 1);
            const QStringView inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            // Only a bracket whose contents repeat one character, such as [h] or [mm], can mark
            // elapsed time; [Red] or [>100] mixes characters and is skipped whole.
            if (!inside.isEmpty() && inside.count(inside.front()) == inside.size()) {
                const char16_t c = QChar::toLower(inside.front().unicode());
                elapsed = elapsed || c == u'h' || c == u'm' || c == u's';
            }
            i = end < 0 ? code.size() : end;
            break;
        }
        case u'A': case u'a':
            // Jumping past AM/PM keeps its M from counting as a month.
            if (startsWith(i, QLatin1StringView("AM/PM")))
                i += 4;
            else if (startsWith(i, QLatin1StringView("A/P")))
                i += 2;
            break;
        case u'Y': case u'y': year = true; break;
        case u'M': case u'm': month = true; break;
        case u'D': case u'd': day = true; break;
        case u'H': case u'h': hour = true; break;
        case u'S': case u's': second = true; break;
        default: break;
        }
    }
    // For example, "[h]:mm:ss" sets elapsed, hour, month and second but neither year nor day, so
    // it is a Duration.
    if (elapsed && !year && !day)
        return NumberShape::Duration;
    // An m beside h or s counts minutes, otherwise months.
    const bool time = hour || second;
    // "mm:ss" has an s, so its m counts minutes and the shape is Time; "m/yy" has no h or s and is
    // a Date.
    const bool date = year || day || (month && !time);
    if (date && time)
        return NumberShape::DateTime;
    if (date)
        return NumberShape::Date;
    return time ? NumberShape::Time : NumberShape::Plain;
}

std::optional<QString> dateText(double serial, NumberShape shape, bool epoch1904)
{
    if (shape == NumberShape::Plain)
        return std::nullopt;
    // 1900 dates count 1900-02-29, a day that never was, as serial 60.
    const QDate epoch = epoch1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
    const double lastDay = epoch1904 ? 2957003.0 : 2958465.0;  // 9999-12-31
    if (!(serial >= 0 && serial < lastDay + 1))
        return std::nullopt;
    // Rounding to whole seconds first means a serial a hair below midnight, such as 0.99999999,
    // becomes 86400 seconds: day 1 at 00:00:00 in DateTime, rather than 23:59:59.
    const qint64 seconds = std::llround(serial * 86400.0);
    // Durations keep every hour: 1.5 gives 129600 seconds and "36:00:00".
    if (shape == NumberShape::Duration)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // A Date takes the floor of the serial, so it never rounds up into the next day; the other
    // shapes take days from the rounded seconds.
    qint64 days = shape == NumberShape::Date ? static_cast<qint64>(std::floor(serial)) : seconds / 86400;
    const qint64 ofDay = seconds % 86400;
    // Rounding can push a serial just under lastDay + 1 one day past the last, which is turned
    // away here.
    if (days > lastDay)
        return std::nullopt;
    if (!epoch1904 && shape != NumberShape::Time) {
        // With the 1899-12-31 epoch, serial 60 is the nonexistent 1900-02-29 and gets no text;
        // serial 61 drops to 60 days and reads as 1900-03-01. Time alone skips this because it
        // uses no day.
        if (days == 60)
            return std::nullopt;
        if (days > 60)
            --days;
    }
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(ofDay / 3600, 2, 10, QLatin1Char('0'))
                             .arg(ofDay / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(ofDay % 60, 2, 10, QLatin1Char('0'));
    if (shape == NumberShape::Time)
        return time;
    const QString date = epoch.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return shape == NumberShape::Date ? date : date + QLatin1Char(' ') + time;
}

}  // namespace exchange
