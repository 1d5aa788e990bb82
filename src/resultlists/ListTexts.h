#pragma once
#include <QDateTime>
#include <QString>

// Texts shared by the printed result and award lists.
namespace resultlists {

// "2024年5月6日 09:05:00": the server time a list was printed at.
QString footerDateText(const QDateTime& printedAt);

// With the flag exactly "Y", characters 11 to 16 (counted from 1, as far as
// the number reaches) become "*"; otherwise the number is returned as it is.
QString maskEntryNumber(const QString& entryNumber, const QString& maskFlag);

// End of the item line of an individual list: "组别：初中男子组",
// "组别：初中组", "组别：女子组", or empty.
QString groupLineText(const QString& groupName, const QString& genderTitle);
// End of the item line of the team award list: "组别：初中组团体" or empty.
QString teamGroupLineText(const QString& groupName);

// "项目：" + item title + four blanks + the group text.
QString itemLineText(const QString& itemTitle, const QString& groupText);

}  // namespace resultlists
