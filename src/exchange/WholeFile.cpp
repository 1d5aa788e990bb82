#include "exchange/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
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

namespace {

// A name beside path that nothing holds yet.
QString freeNameBeside(const QString& path)
{
    const QFileInfo info(path);
    for (;;) {
        const QString name = info.dir().filePath(QStringLiteral(".%1.%2.new")
                                                     .arg(info.fileName())
                                                     .arg(QRandomGenerator::system()->generate(), 8, 16,
                                                          QLatin1Char('0')));
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

}  // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes,
                    std::optional<QFileDevice::Permissions> permissions, QString* error)
{
    QString why;
    const auto failed = [&] {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    };
    // With permissions, the new file is made under a name of its own and
    // renamed over the path only when complete: QSaveFile gives its new
    // file the permissions of the file at its path the moment it makes it,
    // before any can be set, and where the new file is a named one, a
    // file that holds a secret would be open to others for that while.
    // (The file a symbolic link points to is replaced, as QSaveFile does.)
    const QFileInfo at(path);
    const QString target = at.isSymLink() ? at.symLinkTarget() : path;
    if (permissions && QFileInfo::exists(target) && !QFileInfo(target).isWritable()) {
        why = QStringLiteral("Existing file %1 is not writable").arg(target);
        return failed();
    }
    const QString written = permissions ? freeNameBeside(target) : path;
    QSaveFile file(written);
    if (!openNewFile(file, permissions.has_value())) {
        why = file.errorString();
        return failed();
    }
    // Before the first byte: the new file would have the umask's.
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
    if (!commitWholeFile(file, &why))
        return failed();
    if (permissions && ::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0) {
        why = qt_error_string(errno);
        QFile::remove(written);
        return failed();
    }
    return true;
}

}  // namespace exchange
