/*
 * Builds the monospace boxes that notices appear in, and fills the notice list and a box through
 * the login connection; showNoticeOfEntry takes the number from a list entry, reads that notice
 * and lays it out for the box's width at that moment.
 */
#include "admin/NoticeTextBox.h"

#include "admin/NoticeLayout.h"
#include "admin/NoticeStore.h"
#include "app/Session.h"

#include <QSignalBlocker>
#include <QTextCursor>

namespace admin::notices {

QPlainTextEdit* makeNoticeTextBox(QWidget* parent, const QString& objectName, bool readOnly)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(objectName);
    box->setReadOnly(readOnly);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font(QStringLiteral("WenQuanYi Zen Hei Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(16);
    box->setFont(font);
    return box;
}

void showNoticeText(QPlainTextEdit* box, const QString& text)
{
    box->setPlainText(text);
    box->moveCursor(QTextCursor::Start);
    box->ensureCursorVisible();
}

void fillNoticeList(QListWidget* list)
{
    // Muted while it is cleared and refilled, so the list's handlers do not run on half-built
    // contents; a failed query leaves the list empty.
    const QSignalBlocker quiet(list);
    list->clear();
    const auto headings = listNotices(app::loginConnection());
    if (!headings)
        return;
    for (const NoticeHeading& heading : *headings)
        list->addItem(listEntryText(heading.number, heading.title));
}

std::optional<NoticeText> showNoticeOfEntry(QPlainTextEdit* box, const QString& entryText)
{
    bool isNumber = false;
    const int number = numberOfListEntry(entryText).toInt(&isNumber);
    // An entry whose text before the dot is not a number, or that has no dot, shows nothing, and
    // the box keeps its old text; the same happens when no notice has the number.
    if (!isNumber)
        return std::nullopt;
    const auto notice = readNotice(app::loginConnection(), number);
    if (notice)
        showNoticeText(box, layOutForPage(*notice, box->width()));
    return notice;
}

}  // namespace admin::notices
