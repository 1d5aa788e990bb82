/*
 * Holds the program book as plain text with single line breaks inside and turns them into CR LF
 * when text leaves the box, through programBookText or a copy of the selection.
 */
#include "reports/ProgramBookTextBox.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

namespace reports {

namespace {
QString withCrLf(QString text)
{
    // selectedText() marks line breaks with U+2029, so they become '\n' before the CR LF
    // replacement.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
}  // namespace

ProgramBookTextBox::ProgramBookTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    QFont mono(QStringLiteral("WenQuanYi Zen Hei Mono"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(14);
    setFont(mono);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

QString ProgramBookTextBox::programBookText() const
{
    return withCrLf(toPlainText());
}

void ProgramBookTextBox::appendProgramBookText(const QString& text)
{
    // The document keeps one line break per line; CR LF comes back on copy.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // Always inserts at the end of the document; the user's own cursor stays where it was.
    end.insertText(plain);
}

QMimeData* ProgramBookTextBox::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(withCrLf(textCursor().selectedText()));
    return data;
}

}  // namespace reports
