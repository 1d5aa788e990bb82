#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Date and date-time texts as the program shows and writes them.
namespace db {

// The forms in which date-times are written as literals.
enum class SqlDateTimeForm { DateAndTime, DateOnly };

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD".
QString formatSqlDateTime(const QDateTime& value, SqlDateTimeForm form);
// Reads the server's "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD"); invalid on
// anything else, including the empty text.
QDateTime parseSqlDateTime(const QString& text);

// 1 January of the year 100 stands for "no date".
QDate emptyDate();
bool isEmptyDate(const QDate& date);

// "2026年1月5日" without leading zeros; empty for an invalid or empty date.
QString dateText(const QDate& date);
QDate parseDateText(const QString& text);

}  // namespace db
