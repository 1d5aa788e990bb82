#pragma once
#include <QString>
#include <array>

// Codes shared by every subsystem: groups, item group sets, roles and flags.
namespace db {

// A competition group is one bit; forms, entries and score records hold one.
enum class GroupCode : int {
    Primary = 1,      // 小学
    Junior = 2,       // 初中
    Senior = 4,       // 高中
    Middle = 8,       // 中学
    Preschool = 16,   // 幼儿
    Youth = 32,       // 青少年
    Open = 64,        // 公开
    Teen = 128,       // 少年
    YoungAdult = 256  // 青年
};

inline constexpr std::array<int, 9> kGroupCodes = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// The name of a group bit ("小学" for 1 ...); empty for any other value.
QString groupName(int code);
// As groupName, but a value outside the table is shown as its number.
QString groupNameOrNumber(int code);
// The bit of a group name; 0 when the name is not one of the table.
int groupCodeFromName(const QString& name);

// Item group sets that registration recognises; an item whose set is not one
// of these is offered to no group.
inline constexpr std::array<int, 39> kHandledGroupSets = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  15,  16,  17,  18,  19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 64, 96, 128, 192, 256, 320, 448};
bool isHandledGroupSet(int groupSet);
// True when an item of groupSet is offered to a form of group code.
bool groupSetOffers(int groupSet, int code);

// Account roles as stored in zvk_yhb.yhlx.
namespace UserRole {
inline const QString Unit = QStringLiteral("1");
inline const QString Judge = QStringLiteral("2");
inline const QString Super = QStringLiteral("3");
}  // namespace UserRole
// "单位用户", "裁判用户" or "超级用户"; empty for an unknown role.
QString roleText(const QString& role);

// Yes/no columns hold one letter.
namespace YesNoFlag {
inline const QString Yes = QStringLiteral("Y");
inline const QString No = QStringLiteral("N");
}  // namespace YesNoFlag

// zvk_bmxxb.user5: "Y" once checked in, empty otherwise.
namespace CheckInFlag {
inline const QString CheckedIn = QStringLiteral("Y");
inline const QString NotCheckedIn = QString();
}  // namespace CheckInFlag

}  // namespace db
