#pragma once
#include <QString>

// How a notice is laid out as plain text in the boxes that show it. The
// layout counts character cells: a blank is one cell, a Chinese character two
// (the GBK byte length), and a box's cell count comes from its pixel width.
namespace admin::notices {

struct NoticeText {
    QString title;
    QString body;
    QString closingLine;  // usually the date line
};

// Cells across a box of the given width: the integer part of width / 8.2.
int boxCells(int boxWidthPixels);

// The notice on a page's text box: the title centred over the box, the body,
// and the closing line starting 15 cells before the right edge.
QString layOutForPage(const NoticeText& notice, int boxWidthPixels);

// The notice in the reader window: the title centred over 72 cells and the
// closing line after 60 blanks.
QString layOutForReader(const NoticeText& notice);

// A list entry "12.标题" and the number back from it (the text before the
// first "."; empty when there is none).
QString listEntryText(int number, const QString& title);
QString numberOfListEntry(const QString& entryText);

}  // namespace admin::notices
