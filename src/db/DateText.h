#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Date and date-time texts as the program shows and writes them.
namespace db {

// The forms in which date-times are written as literals.
enum class SqlDateTimeForm { DateAndTime, DateOnly };

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD".
QString formatSqlDateTime(const QDateTime& value, SqlDateTimeForm form);
// Reads the server's "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD") as wallClock
// of its fields; invalid on anything else, including the empty text.
QDateTime parseSqlDateTime(const QString& text);

// A date-time as the server keeps it: a date and a time of day, no moment
// of a time zone. Qt::UTC only carries the fields, so that no clock change
// of the client's zone moves or drops one (a day whose midnight the zone
// skips is still that day at 00:00). Invalid without a date.
QDateTime wallClock(const QDate& date, const QTime& time = QTime(0, 0));

// The value a statement takes for a date box that may hold none: NULL for
// no date (an invalid one, as an emptied box gives), the day otherwise.
QVariant dateOrNull(const QDate& date);
// The same for a date-time: NULL when it has no date at all. One that has a
// date but is no valid date-time is passed on, and the statement refuses it.
QVariant dateTimeOrNull(const QDateTime& value);

// 1 January of the year 100 stands for "no date".
QDate emptyDate();
bool isEmptyDate(const QDate& date);

// "2026年1月5日" without leading zeros; empty for an invalid or empty date.
QString dateText(const QDate& date);
QDate parseDateText(const QString& text);

}  // namespace db
