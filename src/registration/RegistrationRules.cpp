/*
 * Holds the rules and texts that the registration code shares. They cover whether today falls in a
 * registration period, how period bounds are written, how a form's expected and lodging numbers
 * are read, how athlete pages are counted and clamped, the athlete limit, the member number test
 * and blank removal. Each function takes values and returns a result, keeping no state between
 * calls.
 */
#include "registration/RegistrationRules.h"

#include "db/DateText.h"
#include "db/GbkText.h"
#include "ui/NumberBox.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace registration {

namespace {
// A bound or a clock as the server wrote it, its date before its time of
// day: compared so, no time zone moves one (nor drops a day whose local
// midnight does not exist). Nothing for a NULL bound.
using Written = std::pair<QDate, QTime>;
// A bound whose date is invalid, such as a NULL read into QDateTime, gives nothing and counts as
// missing.
std::optional<Written> written(const QDateTime& value)
{
    if (!value.date().isValid())
        return std::nullopt;
    return Written{value.date(), value.time()};
}
}  // namespace

bool periodAdmits(const QDateTime& now, const QDateTime& opens, const QDateTime& closes)
{
    if (!now.date().isValid())
        return false;
    // now is cut to midnight of its day, so an opening bound written at 9:00 refuses that whole
    // day, while a closing bound at 12:00 admits all of its day.
    const Written today{now.date(), QTime(0, 0)};
    // A missing opening bound is the earliest moment; a missing closing
    // bound refuses every day.
    const std::optional<Written> from = written(opens);
    if (from && today < *from)
        return false;
    const std::optional<Written> to = written(closes);
    return to && !(*to < today);
}

// An invalid bound gives empty text. The time is added only when it is not midnight, so 9:05
// appends " 9:05" and 0:00 shows the date alone.
QString periodBoundText(const QDateTime& bound)
{
    if (!bound.date().isValid())
        return {};
    QString text = db::dateText(bound.date());
    if (bound.time() != QTime(0, 0))
        text += QLatin1Char(' ') + bound.time().toString(QStringLiteral("H:mm"));
    return text;
}

QString settingsPeriodMessage(const QDateTime& opens, const QDateTime& closes)
{
    return QStringLiteral("请在") + periodBoundText(opens) + QStringLiteral("至") + periodBoundText(closes) +
           QStringLiteral("间报名或修改！");
}

QString categoryPeriodMessage(const QDateTime& opens, const QDateTime& closes)
{
    return QStringLiteral("该模型类别报名日期：") + periodBoundText(opens) + QStringLiteral("—") +
           periodBoundText(closes) + QStringLiteral("，请在该时段报名或修改！");
}

QString categoryPeriodText(const QDateTime& opens, const QDateTime& closes)
{
    return periodBoundText(opens) + QLatin1Char('-') + periodBoundText(closes);
}

QString formatEntryFormTotals(int athletes, int entries)
{
    // For example, 3 athletes and 5 entries give "3人（共5项）".
    return QString::number(athletes) + QStringLiteral("人（共") + QString::number(entries) + QStringLiteral("项）");
}

FormNumbers readFormNumbers(const QString& expectedAthletes, const std::array<QString, 8>& lodging,
                            bool emptyLodgingIsZero)
{
    // The first number that is not whole stops the read with a refusal naming its field, the
    // expected count first. A lodging box skipped as blank keeps the value FormNumbers gives it.
    FormNumbers out;
    const std::optional<int> expected = ui::wholeNumber(expectedAthletes);
    if (!expected) {
        out.refusal = ui::notWholeNumberMessage(QStringLiteral("预计参赛人数"));
        return out;
    }
    out.expectedAthletes = *expected;
    for (size_t i = 0; i < lodging.size(); ++i) {
        if (emptyLodgingIsZero && lodging[i].trimmed().isEmpty())
            continue;
        const std::optional<int> n = ui::wholeNumber(lodging[i]);
        if (!n) {
            out.refusal = ui::notWholeNumberMessage(QStringLiteral("住宿人数和天数"));
            return out;
        }
        out.lodging[i] = *n;
    }
    return out;
}

int athletePageCountFor(int athletes)
{
    // Rounds up: with k athletes per page, k+1 athletes give 2 pages, and 0 or fewer give 0.
    return athletes <= 0 ? 0 : (athletes + kAthletesPerPage - 1) / kAthletesPerPage;
}

// A page count below 1 is treated as 1. Page 7 of 3 gives 3, and page 0 gives 1.
int clampPage(int page, int pageCount) { return std::max(1, std::min(page, std::max(1, pageCount))); }

std::optional<int> typedPageNumber(const QString& text, int pageCount)
{
    bool ok = false;
    // Text that is not a number, or is infinite or NaN, gives nothing. "2.9" truncates to 2, and
    // the value is clamped to ±1e9 first so the int cast cannot overflow.
    const double n = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    const double whole = std::trunc(std::clamp(n, -1e9, 1e9));
    return clampPage(static_cast<int>(whole), pageCount);
}

// Reaching the maximum already refuses, so with a maximum of 10 the tenth athlete is the last one
// accepted.
bool athleteLimitReached(int athletes, int maximum) { return athletes >= maximum; }

QString athleteLimitMessage(int maximum)
{
    return QStringLiteral("单个类别最多报名人数为") + QString::number(maximum) + QStringLiteral(",不能再继续报名。");
}

bool memberNumberValid(const QString& text, int currentYear)
{
    // The number must be 18 bytes in GBK, and bytes 6 to 9 must be digits read as a birth year.
    // The age is currentYear minus that year and must be from 1 to 100, so the current year itself
    // gives 0 and is refused.
    const std::optional<QByteArray> bytes = db::toGbk(text);
    if (!bytes || bytes->size() != 18)
        return false;
    const QByteArray birth = bytes->mid(6, 4);
    for (char ch : birth)
        if (ch < '0' || ch > '9')
            return false;
    const int age = currentYear - birth.toInt();
    return age > 0 && age <= 100;
}

QString withoutBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // QChar::isSpace drops every whitespace character, inside the text as well as at its ends.
    for (QChar ch : text)
        if (!ch.isSpace())
            out += ch;
    return out;
}

}  // namespace registration
