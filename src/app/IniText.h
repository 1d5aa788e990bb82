#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace app {

// The text of an INI settings file as QSettings writes it, byte for byte, so
// that it can be written in one step: entries are "group/key" with a string,
// number or true/false; groups and keys sorted, a blank line between groups.
QByteArray iniText(const QList<std::pair<QString, QVariant>>& entries);

}  // namespace app
