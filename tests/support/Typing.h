#pragma once
#include <QString>

class QWidget;

namespace testui {

// Types text into a widget one character at a time, as a keyboard would
// (QTest::keyClicks only knows ASCII).
void typeText(QWidget* widget, const QString& text);

// The child of root whose object name is name, or fails the test.
template <typename T>
T* findNamed(QWidget* root, const QString& name);

}  // namespace testui

#include <QWidget>
#include <QtTest>

template <typename T>
T* testui::findNamed(QWidget* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found)
        qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}
