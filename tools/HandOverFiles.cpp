#include "HandOverFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Removes the folders (deepest last in the list) that are empty.
void removeEmptyFolders(const QStringList& folders)
{
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        QDir().rmdir(*it);
}

}  // namespace

HandOverFiles::HandOverFiles(const QString& settingsPath)
    : settingsPath_(QFileInfo(settingsPath).absoluteFilePath()),
      folder_(QFileInfo(settingsPath).absolutePath())
{
}

QString HandOverFiles::caTarget() const { return QDir(folder_).filePath(QString::fromLatin1(kCaFileName)); }

bool HandOverFiles::makeFolder(QStringList* made) const
{
    QStringList missing;
    for (QString f = folder_; !QFileInfo::exists(f) && !QDir(f).isRoot(); f = QFileInfo(f).absolutePath())
        missing.prepend(f);
    const bool ok = QDir().mkpath(folder_);
    for (const QString& f : missing)
        if (QFileInfo(f).isDir())
            *made << f;
    return ok;
}

bool HandOverFiles::checkWritable(QString* error) const
{
    QStringList made;
    bool ok = makeFolder(&made);
    if (!ok) {
        *error = QStringLiteral("cannot make the folder %1 for the settings").arg(folder_);
    } else if (QFileInfo(settingsPath_).isDir()) {
        ok = false;
        *error = QStringLiteral("%1 is a folder, not a settings file").arg(settingsPath_);
    } else {
        QTemporaryFile probe(QDir(folder_).filePath(QStringLiteral(".tarvix-initdb-XXXXXX")));
        ok = probe.open();
        if (!ok)
            *error = QStringLiteral("cannot write into the folder %1 for the settings").arg(folder_);
    }
    removeEmptyFolders(made);
    return ok;
}

bool HandOverFiles::checkCa(const QString& caFile, QString* error) const
{
    QFile source(caFile);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the CA certificate %1").arg(caFile);
        return false;
    }
    QFile existing(caTarget());
    if (existing.exists() && !(existing.open(QIODevice::ReadOnly) && existing.readAll() == source.readAll())) {
        *error = QStringLiteral("%1 holds another CA certificate; write the settings into another folder")
                     .arg(caTarget());
        return false;
    }
    return true;
}

bool HandOverFiles::placeCa(const QString& caFile, QString* error)
{
    if (!checkCa(caFile, error))
        return false;
    if (QFileInfo::exists(caTarget()))
        return true;
    const bool folderMade = makeFolder(&madeFolders_);
    const bool copied = folderMade && QFile::copy(caFile, caTarget());
    if (QFileInfo::exists(caTarget()))
        madeFiles_ << caTarget();
    if (!copied)
        *error = QStringLiteral("cannot copy the CA certificate to %1").arg(caTarget());
    return copied;
}

bool HandOverFiles::writeSettings(const ClientConfiguration& config, QString* error)
{
    const bool existed = QFileInfo::exists(settingsPath_);
    const bool written = makeFolder(&madeFolders_) && saveClientConfiguration(config, settingsPath_);
    if (!existed && QFileInfo::exists(settingsPath_))
        madeFiles_ << settingsPath_;
    if (!written)
        *error = QStringLiteral("cannot write %1").arg(settingsPath_);
    return written;
}

QStringList HandOverFiles::removeWhatWasMade()
{
    QStringList left;
    for (const QString& file : std::as_const(madeFiles_))
        if (!QFile::remove(file) && QFileInfo::exists(file))
            left << file;
    removeEmptyFolders(madeFolders_);
    madeFiles_.clear();
    madeFolders_.clear();
    return left;
}
