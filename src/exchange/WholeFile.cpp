#include "exchange/WholeFile.h"

#include <QMutex>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

namespace {
// The umask belongs to the whole process: two writes that set it at once
// would each put back what the other set.
QMutex umaskLock;
}  // namespace

bool openNewFile(QSaveFile& file, bool privateFromStart)
{
    if (!privateFromStart)
        return file.open(QIODevice::WriteOnly);
    // Where the file system has no unnamed temporary files, the new file is
    // a named one beside the path, made with the umask's rights: with
    // none for others from the moment it exists, nobody else can open it
    // before its rights are set.
    const QMutexLocker lock(&umaskLock);
    const mode_t saved = ::umask(S_IRWXG | S_IRWXO);
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(saved);
    return opened;
}

bool commitWholeFile(QSaveFile& file, QString* reason)
{
    const auto failed = [&](const QString& why) {
        file.cancelWriting();
        if (reason)
            *reason = why;
        return false;
    };
    if (!file.flush())
        return failed(file.errorString());
    if (::fsync(file.handle()) != 0)
        return failed(qt_error_string(errno));
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes,
                    std::optional<QFileDevice::Permissions> permissions, QString* error)
{
    QSaveFile file(path);
    QString why;
    const auto failed = [&] {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    };
    if (!openNewFile(file, permissions.has_value())) {
        why = file.errorString();
        return failed();
    }
    // Before the first byte: the new file would take the old one's
    // permissions, or the umask's.
    if (permissions && !file.setPermissions(*permissions)) {
        why = file.errorString();
        file.cancelWriting();
        return failed();
    }
    if (file.write(bytes) != bytes.size()) {
        why = file.errorString();
        file.cancelWriting();
        return failed();
    }
    return commitWholeFile(file, &why) || failed();
}

}  // namespace exchange
