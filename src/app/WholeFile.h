#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Files written all or nothing: the settings file and what is handed over
// with it hold secrets and are read by other programs, so a reader must
// never meet half a file, and a write that fails must leave the old one.
namespace app {

// Writes bytes to path through a new file in the same folder, with the
// given permissions from the start, renamed over path only once every byte
// is written and on disk. On failure (a full disk, a size limit, no right to
// write) path is as it was, the new file is gone and error says why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                    QString* error);

}  // namespace app
