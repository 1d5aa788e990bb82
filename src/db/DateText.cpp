/*
 * Converts dates to and from the database text form "YYYY-MM-DD[ HH:MM:SS]" and the display form
 * "Y年M月D日", and wraps dates in QVariants that are typed nulls when invalid. Parsed date-times are
 * built in UTC, so no local time-zone shift applies. January 1 of year 100 marks an empty date,
 * and isEmptyDate and dateText treat it like an invalid date.
 */
#include "db/DateText.h"

#include <QRegularExpression>

namespace db {

QString formatSqlDateTime(const QDateTime& value, SqlDateTimeForm form)
{
    // An invalid value gives an empty string.
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    // Each part is zero-padded, so year 100 gives "0100-01-01".
    QString date = QStringLiteral("%1-%2-%3")
                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'));
    if (form == SqlDateTimeForm::DateOnly)
        return date;
    return date + QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime parseSqlDateTime(const QString& text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(
            QStringLiteral(R"((\d{4})-(\d{2})-(\d{2})(?: (\d{2}):(\d{2}):(\d{2})(?:\.\d+)?)?)")));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Digits that match can still be out of range, as in "2023-02-30", so validity is checked.
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClock(date, time);
}

QDateTime wallClock(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

QVariant dateOrNull(const QDate& date)
{
    // An invalid date becomes a null QVariant that still carries the QDate type.
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

QVariant dateTimeOrNull(const QDateTime& value)
{
    return value.date().isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDateTime>());
}

QDate emptyDate() { return QDate(100, 1, 1); }

// Year 100 counts as empty whatever its month and day.
bool isEmptyDate(const QDate& date) { return !date.isValid() || date.year() == 100; }

QString dateText(const QDate& date)
{
    if (isEmptyDate(date))
        return {};
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QDate parseDateText(const QString& text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((\d{1,4})年(\d{1,2})月(\d{1,2})日)")));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // Out-of-range parts, as in "2023年2月30日", give an invalid QDate.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

}  // namespace db
