#pragma once
#include <QString>

namespace ui {

// Gives widget the object name the design and the tests know it by and
// returns it; a nullptr name leaves it unnamed.
template <typename W>
W* named(W* widget, const char* name)
{
    if (name)
        widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

}  // namespace ui
