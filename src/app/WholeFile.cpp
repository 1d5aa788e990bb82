#include "app/WholeFile.h"

#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace app {

bool writeWholeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                    QString* error)
{
    QSaveFile file(path);
    const auto failed = [&](const QString& why) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // Before the first byte: the new file takes the old one's permissions,
    // or the umask's, and may hold a password.
    if (!file.setPermissions(permissions))
        return failed(file.errorString());
    // commit() does not report an error of the last flush (it renames a
    // file cut short into place), so every byte is flushed and synced here
    // first, each step checked.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failed(file.errorString());
    if (::fsync(file.handle()) != 0)
        return failed(qt_error_string(errno));
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

}  // namespace app
