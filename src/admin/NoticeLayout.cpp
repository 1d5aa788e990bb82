/*
 * Turns a notice into the plain text its boxes show, with the title and closing line indented by
 * blanks counted in character cells, and builds and parses the numbered list entries.
 */
#include "admin/NoticeLayout.h"

#include "db/GbkText.h"

namespace admin::notices {

namespace {
QString blanks(int count) { return count > 0 ? QString(count, QLatin1Char(' ')) : QString(); }

// Texts from older clients may carry "\r\n"; the boxes break lines at "\n".
QString plainLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

QString layOut(const NoticeText& notice, int titleIndent, int closingIndent)
{
    return blanks(titleIndent) + plainLines(notice.title) + QLatin1Char('\n') + plainLines(notice.body) +
           QLatin1Char('\n') + blanks(closingIndent) + plainLines(notice.closingLine);
}
}  // namespace

int boxCells(int boxWidthPixels)
{
    // width / 8.2 in whole numbers, so no rounding of 8.2 creeps in.
    return boxWidthPixels > 0 ? (boxWidthPixels * 10) / 82 : 0;
}

QString layOutForPage(const NoticeText& notice, int boxWidthPixels)
{
    const int n = boxCells(boxWidthPixels);
    const int titleLength = db::gbkByteLength(notice.title);
    return layOut(notice, (n - titleLength) / 2, n - 15);
}

QString layOutForReader(const NoticeText& notice)
{
    const int titleLength = db::gbkByteLength(notice.title);
    return layOut(notice, (72 - titleLength) / 2, 60);
}

QString listEntryText(int number, const QString& title)
{
    return QString::number(number) + QLatin1Char('.') + title;
}

QString numberOfListEntry(const QString& entryText)
{
    const qsizetype dot = entryText.indexOf(QLatin1Char('.'));
    // "12.标题" gives "12". An entry with no dot gives an empty string, which a caller's toInt
    // rejects.
    return dot < 0 ? QString() : entryText.left(dot);
}

}  // namespace admin::notices
