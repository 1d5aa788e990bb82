/*
 * Formats the program book's text: notice blocks, the athlete-list heading, one block per
 * registration form, and the athlete entries inside it. Widths are counted in GBK bytes, so the
 * padding adds up to fixed columns.
 */
#include "reports/ProgramBookText.h"

#include "db/GbkText.h"

namespace reports {

QString noticeBlock(const Notice& n)
{
    return n.title + kLineBreak + n.text + kLineBreak + n.signature + kLineBreak + kLineBreak;
}

QString athleteListHeading()
{
    return QString(38, QLatin1Char(' ')) + QStringLiteral("运动员名单") + kLineBreak;
}

// Name, gap and trailing blanks come to 10 columns for names of 2, 4, 6 or 8 bytes: for example 6
// plus 4 blanks, or a 2-byte name plus 8 blanks. Other lengths shift the columns.
QString athleteEntry(const QString& name, const QString& sex)
{
    const QString tail = QLatin1Char('(') + sex + QLatin1Char(')');
    switch (db::gbkByteLength(name)) {
    case 4: {
        // The first two bytes, or the whole characters within them: the
        // entry keeps its width either way.
        const QString first = db::truncateToGbkBytes(name, 2);
        return first + QStringLiteral("  ") + name.mid(first.size()) + tail + QStringLiteral("    ");
    }
    case 6: return name + tail + QStringLiteral("    ");
    case 8: return name + tail + QStringLiteral("  ");
    default: return name + tail + QString(8, QLatin1Char(' '));
    }
}

QString formBlock(int number, const ProgramBookForm& form, const QList<ProgramBookAthlete>& athletes)
{
    QString text = QString::number(number) + QLatin1Char('.') + form.school + QLatin1Char('(') + form.athleteCount +
                   QLatin1Char(')') + kLineBreak;
    text += QStringLiteral("领  队：") + form.leaders + kLineBreak;
    text += QStringLiteral("教  练：") + form.coaches + kLineBreak;
    // j counts from 1 so that each fifth entry ends a line and each following line opens with 8
    // blanks, the width of "队  员：". With 12 athletes, lines hold 5, 5 and 2.
    for (int j = 1; j <= athletes.size(); ++j) {
        const ProgramBookAthlete& a = athletes.at(j - 1);
        if (j == 1)
            text += QStringLiteral("队  员：");
        else if (j % 5 == 1)
            text += QString(8, QLatin1Char(' '));
        text += athleteEntry(a.name, a.sex);
        if (j % 5 == 0)
            text += kLineBreak;
    }
    // When the count is a multiple of 5, this break follows the line's own break and leaves an
    // empty line.
    return text + kLineBreak;
}

}  // namespace reports
