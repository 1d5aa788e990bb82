/*
 * Lays out the printed score note as fixed lines of text joined by CR LF, and gives the font it is
 * printed in.
 */
#include "scoring/ScoreNote.h"

#include <QStringList>

namespace scoring {

QString composeScoreNote(const ScoreNote& note)
{
    QStringList lines;
    // Rules of '=', '-' and '=' with widths 29, 55 and 31 frame the note; the round text is
    // indented by 23 spaces.
    lines << QString(29, QLatin1Char('='));
    lines << note.categoryName;
    lines << QStringLiteral("项目：") + note.itemCode + QLatin1Char('.') + note.itemName;
    lines << QStringLiteral("参赛编号：") + note.entryNumber;
    lines << QStringLiteral("姓名:") + note.name + QStringLiteral("   性别:") + note.sex;
    lines << QStringLiteral("单位：") + note.school;
    lines << QString(23, QLatin1Char(' ')) + note.roundText;
    lines << QString(55, QLatin1Char('-'));
    // One line per score, title, full-width colon, space, then text; an empty list adds no lines.
    for (const ScoreNote::Score& s : note.scores)
        lines << s.title + QStringLiteral("： ") + s.text;
    // A blank line, the signature label and another blank line leave room to sign.
    lines << QString() << QStringLiteral("签名：") << QString();
    const QDate d = note.printedAt.date();
    const QTime t = note.printedAt.time();
    // The numbers are not zero-padded, so a time of five minutes past nine prints as 9:5 followed
    // by the seconds.
    lines << QStringLiteral("打印时间：%1/%2/%3 %4:%5:%6")
                 .arg(d.year())
                 .arg(d.month())
                 .arg(d.day())
                 .arg(t.hour())
                 .arg(t.minute())
                 .arg(t.second());
    lines << QString(31, QLatin1Char('='));
    // The join puts no line end after the last rule.
    return lines.join(QStringLiteral("\r\n"));
}

QFont scoreNoteFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(true);
    return font;
}

}  // namespace scoring
