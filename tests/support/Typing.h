#pragma once
#include <QString>

class QObject;
class QWidget;

namespace testui {

// Types text into a widget one character at a time, as a keyboard would
// (QTest::keyClicks only knows ASCII).
void typeText(QWidget* widget, const QString& text);

// The child of root whose object name is name; the test program stops when
// it is missing (every later step would only fail less clearly).
template <typename T>
T* findNamed(QObject* root, const QString& name);

}  // namespace testui

#include <QWidget>
#include <QtTest>

template <typename T>
T* testui::findNamed(QObject* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}
