/*
 * Turns group bits into their names and back through one table, and tests item group sets.
 * groupSetOffers needs a set that is listed as handled and shares the group's bit. roleText gives
 * the display text of a stored role code.
 */
#include "db/Codes.h"

#include <algorithm>

namespace db {

namespace {
struct GroupEntry {
    int code;
    const char16_t* name;
};
// Each code is a distinct single bit, so a lookup by code or by name finds at most one entry.
constexpr GroupEntry kGroupNames[] = {
    {1, u"小学"}, {2, u"初中"}, {4, u"高中"},   {8, u"中学"},   {16, u"幼儿"},
    {32, u"青少年"}, {64, u"公开"}, {128, u"少年"}, {256, u"青年"},
};
}  // namespace

QString groupName(int code)
{
    for (const auto& entry : kGroupNames)
        if (entry.code == code)
            return QString::fromUtf16(entry.name);
    // A combination of bits, such as 3, names no group and gives an empty text.
    return {};
}

QString groupNameOrNumber(int code)
{
    QString name = groupName(code);
    return name.isEmpty() ? QString::number(code) : name;
}

int groupCodeFromName(const QString& name)
{
    for (const auto& entry : kGroupNames)
        if (name == QString::fromUtf16(entry.name))
            return entry.code;
    // No group has the value 0, so it marks a name that is not in the table.
    return 0;
}

bool isHandledGroupSet(int groupSet)
{
    return std::find(kHandledGroupSets.begin(), kHandledGroupSets.end(), groupSet) !=
           kHandledGroupSets.end();
}

bool groupSetOffers(int groupSet, int code)
{
    // Set 3 offers codes 1 and 2; set 33 shares bit 1 with code 1, but it is not handled, so it
    // offers nothing.
    return isHandledGroupSet(groupSet) && (groupSet & code) != 0;
}

QString roleText(const QString& role)
{
    if (role == UserRole::Unit)
        return QStringLiteral("单位用户");
    if (role == UserRole::Judge)
        return QStringLiteral("裁判用户");
    if (role == UserRole::Super)
        return QStringLiteral("超级用户");
    return {};
}

}  // namespace db
