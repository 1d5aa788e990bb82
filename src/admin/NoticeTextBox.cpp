#include "admin/NoticeTextBox.h"

#include <QTextCursor>

namespace notices {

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

}  // namespace notices
