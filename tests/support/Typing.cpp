/*
 * Sends each character to the widget as a key press and release that carry only its text.
 */
#include "support/Typing.h"

#include <QApplication>
#include <QKeyEvent>

namespace testui {

void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate takes the next unit with it, so a character beyond the basic plane
        // arrives whole.
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString piece = text.mid(i, len);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, piece);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, piece);
        QApplication::sendEvent(widget, &release);
        i += len - 1;
    }
}

}  // namespace testui
