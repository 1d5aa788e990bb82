#include "exchange/WholeFile.h"

#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace exchange {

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
    if (!file.open(QIODevice::WriteOnly)) {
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
