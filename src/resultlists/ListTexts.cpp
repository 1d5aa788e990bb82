/*
 * Builds the texts the printed lists share: the footer date, the masked entry number, and the item
 * line, which itemLineText joins from the item title and a group part.
 */
#include "resultlists/ListTexts.h"

namespace resultlists {

QString footerDateText(const QDateTime& printedAt)
{
    const QDate d = printedAt.date();
    const QTime t = printedAt.time();
    // Month and day are not padded; hour, minute and second are zero-padded to two digits.
    return QStringLiteral("%1年%2月%3日 %4:%5:%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString maskEntryNumber(const QString& entryNumber, const QString& maskFlag)
{
    if (maskFlag != QStringLiteral("Y") || entryNumber.size() < 11)
        return entryNumber;
    QString masked = entryNumber;
    const qsizetype last = std::min<qsizetype>(16, masked.size());
    // This covers zero-based indices 10 to 15. An 18-character number keeps its last two
    // characters, while a 13-character one is starred from its 11th character to the end.
    for (qsizetype i = 10; i < last; ++i)
        masked[i] = QLatin1Char('*');
    return masked;
}

QString groupLineText(const QString& groupName, const QString& genderTitle)
{
    if (groupName.isEmpty() && genderTitle.isEmpty())
        return QString();
    if (genderTitle.isEmpty())
        return QStringLiteral("组别：") + groupName + QStringLiteral("组");
    return QStringLiteral("组别：") + groupName + genderTitle + QStringLiteral("子组");
}

QString teamGroupLineText(const QString& groupName)
{
    return groupName.isEmpty() ? QString() : QStringLiteral("组别：") + groupName + QStringLiteral("组团体");
}

QString itemLineText(const QString& itemTitle, const QString& groupText)
{
    // The four blanks are added even when the group text is empty.
    return QStringLiteral("项目：") + itemTitle + QStringLiteral("    ") + groupText;
}

}  // namespace resultlists
