#pragma once
#include <QListWidget>
#include <QPlainTextEdit>
#include <optional>

#include "admin/NoticeLayout.h"

// A text box for a laid-out notice. Its font gives a blank about 8 pixels
// and a Chinese character exactly two blanks, which the notice layout's cell
// counting assumes.
namespace admin::notices {

QPlainTextEdit* makeNoticeTextBox(QWidget* parent, const QString& objectName, bool readOnly);

// Shows text with the caret at the start, so the title is in view.
void showNoticeText(QPlainTextEdit* box, const QString& text);

// Fills list with one entry per notice, the highest number first.
void fillNoticeList(QListWidget* list);
// Shows the notice of a list entry laid out for box, and gives it as read;
// none when the entry names no readable notice.
std::optional<NoticeText> showNoticeOfEntry(QPlainTextEdit* box, const QString& entryText);

}  // namespace admin::notices
