#pragma once
#include <QRect>
#include <QString>
#include <QWidget>

namespace ui {

// Gives a control the name it carries in the design; tests and the
// print captures find controls by that name.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Names a control and sets it at its design position in its parent.
template <typename W>
W* placed(W* widget, const QString& name, const QRect& geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

template <typename W>
W* placed(W* widget, const QString& name, QWidget* parent, int x, int y, int w, int h)
{
    widget->setParent(parent);
    return placed(widget, name, QRect(x, y, w, h));
}

}  // namespace ui
