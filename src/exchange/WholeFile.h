#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QSaveFile;

// Files written all or nothing: a reader must never meet half a file, and a
// write that fails must leave what stood at the path and say so.
namespace exchange {

// Opens file (a new file beside its path) for writing. With
// privateFromStart, the new file has rights for its owner only from the
// moment it exists, on every file system, until the caller sets others.
bool openNewFile(QSaveFile& file, bool privateFromStart);

// Puts what was written to file at its path: every byte flushed and synced,
// then the new file renamed over the old one. False, with the new file gone
// and the path as it was, when any step fails; reason says why. QSaveFile's
// own commit() does not report a failure of its last flush (it renames a
// file cut short into place), hence this.
bool commitWholeFile(QSaveFile& file, QString* reason);

// Writes bytes to path through a new file in the same folder, renamed over
// path only once every byte is written and on disk; with permissions, the
// new file has them from the start (it may hold a password), and no others
// at any moment, whatever the rights of the file it replaces. On failure (a
// full disk, a size limit, no right to write) path is as it was, the new
// file is gone and error says why, naming the path.
bool writeWholeFile(const QString& path, const QByteArray& bytes,
                    std::optional<QFileDevice::Permissions> permissions, QString* error);

}  // namespace exchange
