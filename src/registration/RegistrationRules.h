#pragma once
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The rules of registration that need neither a window nor the database:
// registration periods, the athlete limit, totals, paging and the member
// number. The pages and dialogs call these and show what they return.
namespace registration {

inline constexpr int kAthletesPerPage = 20;

// True when the day of now (its date at 00:00) lies in the period: not
// before opens and not after closes, both compared with their time of day,
// by the date and time each holds (no time zone takes part).
// A missing bound (NULL in the database) counts as the earliest moment, so a
// missing closing bound refuses every day.
bool periodAdmits(const QDateTime& now, const QDateTime& opens, const QDateTime& closes);

// A bound as the period messages and the category list show it: the date
// ("2026年3月1日"), with the time of day when it is not midnight.
QString periodBoundText(const QDateTime& bound);
// "请在<opens>至<closes>间报名或修改！"
QString settingsPeriodMessage(const QDateTime& opens, const QDateTime& closes);
// "该模型类别报名日期：<opens>—<closes>，请在该时段报名或修改！"
QString categoryPeriodMessage(const QDateTime& opens, const QDateTime& closes);
// "<opens>-<closes>" for the category list.
QString categoryPeriodText(const QDateTime& opens, const QDateTime& closes);

// "12人（共30项）"
QString formatEntryFormTotals(int athletes, int entries);

// The number boxes of a registration form read as whole numbers, as they are
// stored.
struct FormNumbers {
    // The message that names the box holding no whole number; nothing when
    // every box was read.
    std::optional<QString> refusal;
    int expectedAthletes = 0;      // 预计参赛人数
    std::array<int, 8> lodging{};  // the eight lodging boxes
};
// Digits with blanks around them, within the columns' range. An empty (or
// blank) lodging box counts as 0 when emptyLodgingIsZero; otherwise, as
// every other box, it holds no whole number.
FormNumbers readFormNumbers(const QString& expectedAthletes, const std::array<QString, 8>& lodging,
                            bool emptyLodgingIsZero);

// Pages of 20 athletes, rounded up; 0 for none.
int athletePageCountFor(int athletes);
// The page a typed page number leads to, held to the pages that exist (page
// 1 when there are none); a fraction is dropped. Nothing for a text that is
// no number.
std::optional<int> typedPageNumber(const QString& text, int pageCount);
// The current page held to the pages that exist (1 when there are none).
int clampPage(int page, int pageCount);

// True when a form with that many athletes may take no more.
bool athleteLimitReached(int athletes, int maximum);
// "单个类别最多报名人数为<maximum>,不能再继续报名。"
QString athleteLimitMessage(int maximum);

// A member number (ID-card number) is 18 bytes long in GBK and its
// characters 7 to 10, the birth year, give an age above 0 and at most 100
// in currentYear.
bool memberNumberValid(const QString& text, int currentYear);

// Every blank removed (entry number, name, member number, instructor).
QString withoutBlanks(const QString& text);

}  // namespace registration
